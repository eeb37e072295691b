// The displayed table written as a delimited text file: a line of column
// headers, then one line per data row. The SAVETABLE macro command, the
// lookup and arrays saves of macros and the SaveArrays line write it.
#pragma once

#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

// The fixed-width scientific form of the text tables: a blank or "-", one
// digit, ".", width - 9 decimals, "E", the exponent's sign and four digits
// (width 14: " 1.50000E+0000").
std::string FixedWidthNumber(Extended value, int32_t width);

// The text SaveTable writes for the kind's displayed table: tabs between
// fields, or the list separator when the upper-cased file name holds ".CSV".
std::string TableFileText(int32_t kind, const std::string& fileName);

// Writes (or, with `append` and an existing file, appends) the displayed
// table. A failed write keeps the old file, shows the file-error box and
// returns false with CalcErrorCode 100 for a macro to stop on.
bool SaveTable(int32_t kind, const std::string& fileName, bool append);

}  // namespace kyv
