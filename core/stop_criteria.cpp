#include "core/stop_criteria.h"

namespace kyv {

TStopCriteria StopCriteria;
TStopCriteria DefaultStopCriteria;
TIntegrationSettings IntegrationSettings;

}  // namespace kyv
