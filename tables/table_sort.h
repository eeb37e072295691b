// Sorting a range of rows of a Parametric or Lookup table by one column,
// that column alone or every column with it.
#pragma once

#include <cstdint>

namespace kyv {

struct TSortModel {
  int32_t Kind = 0;
  int32_t Column = 0;
  bool Descending = false;
  bool AllColumns = false;
  int32_t TopRow = 1;
  int32_t BottomRow = 1;
};

// The dialog's start: rows 1 to the last, ascending, this column.
TSortModel SortOpen(int32_t kind, int32_t column);

// Sorts with an undo copy first. A cell moves with its entered flag, and
// with All Columns a row's border and colour move with it. An empty cell
// sorts after every number; a string column by string-table order.
// False when nothing moved (a range of one row, no such column).
bool SortColumn(const TSortModel& model);

}  // namespace kyv
