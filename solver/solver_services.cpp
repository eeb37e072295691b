#include "solver/solver_services.h"

#include "app/program_units.h"

namespace kyv {

TSolverState Solver;
TMinMaxSetup MinMaxSetup;
TUncertaintySettings UncertaintySettings;
TIntegrationSettings IntegrationSettings;

// The table runs and the units file are the solver's own work and take
// these bodies' place.
void SolveTable() {}
void LoadUnitsFile() {}

int32_t CountIntegrationVariables(int32_t& slotCount) {
  slotCount = 0;
  return 0;
}

void ResetMinMaxSetup() { MinMaxSetup = TMinMaxSetup{}; }

void ResetUncertaintySettings() { UncertaintySettings = TUncertaintySettings{}; }

}  // namespace kyv
