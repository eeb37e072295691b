#include "model/solve_state.h"

namespace kyv {

TSolverState Solver;
TMinMaxSetup MinMaxSetup;
TUncertaintySettings UncertaintySettings;

void ResetMinMaxSetup() { MinMaxSetup = TMinMaxSetup{}; }

void ResetUncertaintySettings() { UncertaintySettings = TUncertaintySettings{}; }

}  // namespace kyv
