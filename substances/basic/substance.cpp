// The substance root's answers where a family offers no surface tension,
// expansion coefficient, fugacity or plot curve, and the shared substance state.

#include "substances/basic/substance.h"

#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

TSubstanceState SubstanceState{SubstanceContext.WaterLastState};

Extended TSubstance::SurfaceTension(TPropertyInputs&) {
  SetError(kErrNoData, "Surface tension");
  return kNotAvailable;
}

Extended TSubstance::VolExpCoef(TPropertyInputs&) {
  SetError(kErrNoData, "VolExpCoef");
  return kNotAvailable;
}

Extended TSubstance::Fugacity(TPropertyInputs&) {
  SetError(kErrNoData, "Fugacity");
  return kNotAvailable;
}

void TSubstance::PlotCurve(int32_t, int32_t&, TPlotValueList& values, int32_t&,
                           std::vector<Extended>&, std::vector<Extended>&) {
  for (int k = 1; k <= 10; ++k) values[k] = 0;
}

}  // namespace kyv
