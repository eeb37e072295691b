// Checks of the stop criteria and the integration settings that the solvers use.

#include "core/stop_criteria.h"

#include <cmath>

namespace kyv {

TStopCriteria StopCriteria;
TStopCriteria DefaultStopCriteria;
TIntegrationSettings IntegrationSettings;

bool StopCriteriaUsable(const TStopCriteria& s) {
  const auto positive = [](Extended x) { return std::isfinite(x) && x > 0; };
  return positive(s.RelativeResidual) && positive(s.ChangeInVariables) && s.MaxIterations >= 1;
}

bool IntegrationSettingsUsable(const TIntegrationSettings& s) {
  return std::isfinite(s.MaxStepsReciprocal) && std::isfinite(s.MinStepsReciprocal) &&
         std::isfinite(s.ReduceAbove) && std::isfinite(s.IncreaseBelow) &&
         std::isfinite(s.FixedStep);
}

}  // namespace kyv
