// The Variable Information dialog's table on the active print job: a header
// line, a rule, then one line per listed variable.
#pragma once

#include <cstdint>
#include <vector>

namespace kyv {

struct TProgramUnit;

// The variables (indexes of the unit) in the dialog's row order.
void PrintVariableInfoTable(const TProgramUnit& unit, const std::vector<int32_t>& rows);

}  // namespace kyv
