/*
 * Defines two separate global objects of one type, both default-initialised.
 */
#include "solver/stop_criteria.h"

namespace kyv {

TStopCriteria StopCriteria;
TStopCriteria DefaultStopCriteria;

}  // namespace kyv
