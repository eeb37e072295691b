// A heap sort that carries a tag with each value, for the interpolation in
// tables that needs to know where each sorted value came from.

#include "core/sort_with_tags.h"

namespace kyv {

namespace {

// Sifts the value at `at` down the heap of positions 1..end.
void SiftDown(Extended* values, int32_t* tags, int32_t at, int32_t end) {
  const Extended value = values[at];
  const int32_t tag = tags[at];
  int32_t child = 2 * at;
  while (child <= end) {
    if (child < end && values[child] < values[child + 1]) ++child;
    if (!(value < values[child])) break;
    values[at] = values[child];
    tags[at] = tags[child];
    at = child;
    child = 2 * at;
  }
  values[at] = value;
  tags[at] = tag;
}

}  // namespace

void HeapSortWithTags(int32_t n, Extended* values, int32_t* tags) {
  if (n < 2) return;
  for (int32_t at = n / 2; at >= 1; --at) SiftDown(values, tags, at, n);
  for (int32_t end = n; end > 1; --end) {
    const Extended largest = values[1];
    const int32_t tag = tags[1];
    values[1] = values[end];
    tags[1] = tags[end];
    values[end] = largest;
    tags[end] = tag;
    SiftDown(values, tags, 1, end - 1);
  }
}

}  // namespace kyv
