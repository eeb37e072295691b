#pragma once
// The Parametric table the X-Y-Z plot tests draw from: z = x + 2y over a
// 6 x 6 grid of x and y from 0 to 1, one point per run.

#include <cstdint>
#include <vector>

#include "core/kyv_types.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv::testing {

// Makes the table on the variables given (x, y and z first; any further
// columns are left empty) and fills its 36 runs.
inline bool MakeXYZGridTable(const std::vector<int16_t>& vars) {
  if (!NewTable(tkParametric, 36, static_cast<int32_t>(vars.size()), "Table 1", vars)) return false;
  for (int32_t r = 1; r <= 36; ++r) {
    const Extended x = ((r - 1) % 6) / 5.0L, y = ((r - 1) / 6) / 5.0L;
    SetmyCell(tkParametric, 0, -1, 0, 1, r, x);
    SetmyCell(tkParametric, 0, -1, 0, 2, r, y);
    SetmyCell(tkParametric, 0, -1, 0, 3, r, x + 2 * y);
  }
  return true;
}

}  // namespace kyv::testing
