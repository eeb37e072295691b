#include "solver/solver_services.h"

#include "compiler/compile_driver.h"

namespace kyv {

// The table runs and the units file are the solver's own work and take
// these bodies' place.
void SolveTable() {}
void LoadUnitsFile() {}

int32_t CountIntegrationVariables(int32_t& slotCount) {
  slotCount = 0;
  return 0;
}

void InstallSolveSteps() {
  CompileSteps.BlockUnits = &BlockAllProgramUnits;
  CompileSteps.CountIntegrationSlots = &CountIntegrationVariables;
  CompileSteps.SolveModel = &SolveEquations;
}

}  // namespace kyv
