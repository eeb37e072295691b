// The state of the last solve and the resets of the Min/Max and uncertainty
// settings.

#include "model/solve_state.h"

namespace kyv {

TSolverState Solver;
TMinMaxSetup MinMaxSetup;
TUncertaintySettings UncertaintySettings;

void ResetMinMaxSetup() { MinMaxSetup = TMinMaxSetup{}; }

void ResetUncertaintySettings() { UncertaintySettings = TUncertaintySettings{}; }

}  // namespace kyv
