// The count report of Check and Solve.
#pragma once

#include <cstdint>
#include <string>

#include "model/program_units.h"

namespace kyv {

// The count report of Check and Solve, in French when the user's language
// is French. tableCount: the variables the Parametric table sets in the run
// being checked. Leaves the degrees of freedom in Solver.DegreesOfFreedom.
std::string BuildCheckReport(const TProgramUnit& unit, int32_t tableCount);

}  // namespace kyv
