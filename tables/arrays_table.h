// The Arrays table: after a solution, every array of the current program
// unit as one column and every first index as one row, rebuilt from the
// variables each time. Columns the user formatted or coloured keep their
// format, colour and place across rebuilds; new arrays follow them.
#pragma once

#include <cstdint>

namespace kyv {

// Rebuilds the Arrays table from the current program unit's array
// elements; no arrays, no Arrays window. With `show` and the Arrays-window
// preference on, the window comes forward (and, while a macro is recorded,
// asks where to save the table's results).
void BuildArraysTable(bool show);

// Writes each shown element's value into its column and row.
void FillArraysTable();

}  // namespace kyv
