// An in-place heap sort that carries a tag with each value, for callers that
// need to know where each sorted value came from (the nearest rows of a
// table, a table's rows sorted by one column).
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

// Sorts values[1..n] ascending and moves tags[1..n] with them. Both arrays
// are 1-based: entry 0 is not touched. Fewer than two values are left as
// they are. Tags are 32-bit so that tables beyond 32767 rows keep their row
// numbers.
void HeapSortWithTags(int32_t n, Extended* values, int32_t* tags);

}  // namespace kyv
