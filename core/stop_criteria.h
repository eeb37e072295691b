// When the solvers stop iterating: the current stop criteria and the stored
// default; and the step control of the integrals, set in the same dialog.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

struct TStopCriteria {
  Extended RelativeResidual = 1E-6L;   // stop when the largest relative residual is below it
  Extended ChangeInVariables = 1E-9L;  // may stop when the largest change of a variable is below it
  int32_t MaxIterations = 250;         // message 57 when the count exceeds it
  int32_t MaxTimeSeconds = 3600;       // message 50 when the elapsed time exceeds it

  static constexpr int kStoredSize = 28;
};

extern TStopCriteria StopCriteria;
extern TStopCriteria DefaultStopCriteria;

// Whether the solvers can work with the criteria: both tolerances positive
// numbers and at least one iteration. A file holding others is damaged:
// every solve would stop at once with a message that blames the equations.
bool StopCriteriaUsable(const TStopCriteria& s);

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

// Whether the integration can step with the settings: every fraction and
// threshold a number (the step fraction is negative by design for a
// variable step).
bool IntegrationSettingsUsable(const TIntegrationSettings& s);

}  // namespace kyv
