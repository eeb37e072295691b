// The state of the last solve and the optimisation and uncertainty settings
// of the model: read by the compiler, the solver, the results and the
// windows alike.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "core/kyv_types.h"

namespace kyv {

struct TSolverState {
  int32_t CurrentTableRun = 0;     // the Parametric run being solved, 0 outside table runs
  int32_t TableRunNumber = 0;      // the table run in progress, 0 outside table runs
  int32_t DegreesOfFreedom = 0;    // unknowns minus equations, left by the count report
  bool DebugWindowOffered = false;
  bool FirstPassDone = false;
  bool MinMaxMode = false;
  bool TrigFunctionsUsed = false;
  bool UseDiagramInput = true;     // the compile takes the Diagram's input fields
  bool UncertaintyRunning = false;
  bool UncertaintyShown = false;   // Parametric cells show value and uncertainty
  // The last solve reached the stop criteria.
  bool SolutionConverged = false;
  // The residual check after the last single solve found an equation that
  // misses the tolerance (message 54): callers that show no box report it.
  bool Constrained = false;
  // The last Solve or Min/Max command ended without a solution: the values
  // are guesses, a last iterate or what an earlier model left.
  bool LastSolveFailed = false;
  // Milliseconds of the solver's clock (solver/newton.h): the start of the
  // solve, the last progress redraw and the end of the Newton solving.
  int64_t SolveStartTick = 0;
  int64_t LastProgressTime = 0;
  int64_t CompletionTick = 0;
};

extern TSolverState Solver;

// The Min/Max dialog's settings.
struct TMinMaxSetup {
  bool Maximize = false;
  int16_t Variable = 0;
  int16_t MaxIterations = 400;
  Extended Tolerance = 0.0001L;
  int16_t Algorithm = 2;
  std::array<int16_t, 10> Independent{};
};

extern TMinMaxSetup MinMaxSetup;

struct TMeasuredVariable {
  int32_t Variable = -1;
  Extended Uncertainty = 0;
  int32_t SecondIndex = 0;
  bool Relative = false;
};

// The uncertainty-propagation dialog's settings.
struct TUncertaintySettings {
  std::array<bool, 2> Flags{};
  std::array<int32_t, 4> Values{};
  std::array<TMeasuredVariable, 31> Measured{};
  // Measured variable -> the variable whose value is its uncertainty, for
  // variables not (or not yet) in Measured.
  std::map<int32_t, int32_t> Sources;
};

extern TUncertaintySettings UncertaintySettings;

// Restores the Min/Max and uncertainty settings of a new model.
void ResetMinMaxSetup();
void ResetUncertaintySettings();

}  // namespace kyv
