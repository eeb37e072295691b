#include "substances/basic/core/substance_context.h"

namespace kyv {

TSubstanceContext SubstanceContext;

void InvalidateLastStates() {
  SubstanceState.WaterLastState.fill(-999);
  SubstanceState.WaterLastState[9] = 0;
  SubstanceContext.HighAccuracyLastState.fill(-999);
  SubstanceContext.HighAccuracyLastState[9] = 0;
}

void ResetSubstanceContext() {
  for (auto& record : SubstanceContext.GasTransportCache) record.reset();
  for (auto& user : SubstanceContext.UserGasRecords) user = {};
  SubstanceContext.IdealGasConstructions = 0;
  SubstanceContext.GasFileOpens = 0;
  InvalidateLastStates();
}

}  // namespace kyv
