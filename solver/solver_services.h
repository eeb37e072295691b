#pragma once
// What the solver offers the application core and the compiler: its state
// flags, the settings records the reset restores, and the calls that hand a
// compiled model over for solving.

#include <array>
#include <cstdint>
#include <string>

#include "app/kyv_types.h"

namespace kyv {

struct TEquationRecord;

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
};

extern TUncertaintySettings UncertaintySettings;

// The integration step control of the Tolerances dialog.
struct TIntegrationSettings {
  int32_t StepCheckInterval = 5;
  Extended MaxStepsReciprocal = 0.0005L;
  Extended MinStepsReciprocal = 0.02L;
  Extended ReduceAbove = 0.001L;
  Extended IncreaseBelow = 1E-5L;
  Extended FixedStep = -0.004L;    // positive: fixed step; negative: variable step
  bool Extrapolate = false;
};

extern TIntegrationSettings IntegrationSettings;

// Solves the compiled main program with its Modules and Subprograms; reports
// its own failures and leaves CalcErrorCode positive on failure.
void SolveEquations();

// The first pass over the current program unit: solves every equation that
// holds a single unknown, until a pass changes nothing.
void SolveSingleUnknownEquations(int32_t mode);

// Blocks every program unit; error 26 for more than 10000 unknowns in a unit.
void BlockAllProgramUnits();

// Solves every run of the current Parametric table.
void SolveTable();

// Runs the code of an equation of the current program unit (routineIndex 0)
// or of a statement of routine routineIndex, and returns its residual, left
// side minus right side; leaves its scale and relative residual in the
// record. An evaluation that stops at once on an error returns -999, one that
// ends with an error pending 1.0: callers look at CalcErrorCode.
Extended EvaluateEquation(TEquationRecord& equation, int32_t routineIndex = 0);

// Gives each integration variable of the current unit its slot; returns the
// number of integrals and leaves the number of slots in slotCount.
int32_t CountIntegrationVariables(int32_t& slotCount);

// Frees the incidence lists of every program unit and makes the main program current.
void FreeIncidenceLists();

// Reads "UNITS.TXT" from the program folder.
void LoadUnitsFile();

// Restores the Min/Max and uncertainty settings of a new model.
void ResetMinMaxSetup();
void ResetUncertaintySettings();

}  // namespace kyv
