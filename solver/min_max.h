// Optimisation: the freedom check, the driver and the search methods. Every
// trial point fixes the independent variables and solves the rest of the
// model; the methods minimise the signed objective (sign -1 maximises).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

inline constexpr int32_t kErrEvaluationLimit = 65;
inline constexpr int32_t kMaxIndependent = 10;

// The evaluation state that the methods share with the driver.
struct TMinMaxRun {
  int32_t Calls = 0;       // objective evaluations, gradient solves included
  Extended Sign = 1;       // +1 minimises, -1 maximises
  Extended Best = 0;       // best signed value, EmptyValue before the first
  std::array<Extended, kMaxIndependent> BestPoint{};
  int32_t Count = 0;       // independent variables in use
  Extended FirstGuess = 0; // of a single independent variable
  double SolveSeconds = 0; // spent in the model solves, for benchmarks
  // The bounds of a single independent variable as the search began, and
  // those left out of it because they could not be solved (0 lower, 1 upper).
  Extended Lower = 0;
  Extended Upper = 0;
  std::array<bool, 2> BoundLeftOut{};
  // How a search that failed ended: the model holds the best point found,
  // solved again from the guesses, or no point could be shown at all.
  bool FailedAtBest = false;
  bool FailedAlone = false;
};

extern TMinMaxRun MinMaxRun;

// What the windows provide: the dialog (true with OK; tableMode for Min/Max
// Table). Unset: the stored setup is used as it stands, as a macro does.
struct TMinMaxHooks {
  std::function<bool(bool tableMode)> Dialog;
  // The bounds editor for the independent variables (Variable Information).
  std::function<void()> EditBounds;
};

extern TMinMaxHooks MinMaxHooks;

// The choices a MINIMIZE or MAXIMIZE macro line makes in place of the
// dialog's. While Given is set, the Min/Max command takes them after its
// compile and freedom check: the names are looked up then (652 for one that
// is not a variable), and the method, tolerance and call limit stay those
// last chosen in the dialog.
struct TMinMaxLine {
  bool Given = false;
  bool Maximize = false;
  std::string Objective;
  std::vector<std::string> Independents;
};

extern TMinMaxLine MinMaxLine;

// The MINIMIZE or MAXIMIZE macro line that replays the setup's objective and
// independent variables; empty when the setup names no objective.
std::string MinMaxMacroLine();

// True when the main program has 1 to 10 degrees of freedom; otherwise
// leaves 385 or 386 pending after asking about the Debug window.
bool CheckMinMaxFreedom(bool tableMode, int32_t tableInputs = 0);

// The independent variables of the setup have finite, ordered bounds; a
// guess outside them moves to the midpoint. False asks 240 (Yes: the bounds
// editor).
bool ValidateBounds();

// Optimises with MinMaxSetup on the main program. On return CalcErrorCode
// holds the outcome and the model the solution at the final point.
void RunMinMax();

// The Min/Max step of a solve: in a table run the optimisation alone;
// otherwise the freedom check, the macro line or the dialog (or the stored
// setup) and the optimisation. False ends the solve at once.
bool MinMaxStep();

// The Parametric columns entered in a run's row whose variable occurs in
// the equations: they are inputs, not degrees of freedom.
int32_t CountTableInputs(int32_t run);

// The variables the dialog offers as objective and independent variables:
// the unknowns, or in table mode the Parametric columns left empty in the
// first run's row.
std::vector<int16_t> MinMaxCandidates(bool tableMode);

// "Select n independent variable(s)": too few chosen for the degrees of freedom.
std::string SelectIndependentText(int32_t count);

// The number of independent variables the setup names (leading non-zero entries).
int32_t SetupIndependentCount();

}  // namespace kyv
