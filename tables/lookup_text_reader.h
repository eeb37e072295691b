// The two text forms of a lookup file, read the same way by every path that
// opens one: the Lookup window (menu, macro, directive) and the table
// functions that name a file.
//
// The text form: a line with the row and column counts, a column-information
// line per column when the column count is negative, then a line per row.
// The CSV form: a line per row and nothing else. A line ends at CR LF, LF CR,
// LF or CR; lines of nothing but blanks at the end are no rows. A file in
// UTF-8 is read as its Windows-1252 text. A row's cells end at a tab
// or the list separator (two in a row give an empty cell) or, once begun, at
// a blank; cells missing at the end of a line are empty. A cell in single
// quotes is text, a quote inside it doubled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TLookupTextColumn {
  // From the column-information line: the name and, after a carriage
  // return, the units with their brackets ("Flow\r[kg/s]"); empty without one.
  std::string Heading;
  // The same, whole: the name, and the units without their brackets.
  std::string Name, Units;
  bool Described = false;  // it had a column-information line
  uint8_t FormatStyle = 3;
  uint8_t FormatDigits = 3;
  // A text column: declared "S" or holding a quoted cell. Its values are
  // string-table numbers, a number written in it read as its text.
  bool IsString = false;
  std::vector<Extended> Values;  // one per row; EmptyValue for an empty cell
};

struct TLookupText {
  int32_t Rows = 0;
  std::vector<TLookupTextColumn> Columns;
  // What was read but not kept whole: a heading longer than a column's
  // heading holds, cut (message 814).
  std::vector<std::string> Notes;
  // Characters of a UTF-8 file that Windows-1252 cannot hold, read as "?"
  // (message 733); empty when there were none.
  std::string Unheld;
};

// The room of a column's heading: name, carriage return and units.
inline constexpr std::size_t kLookupHeadingRoom = 30;

// Reads the bytes of a lookup text file; `csv` for the CSV form. False with
// the error pending: 153 (counts that the file does not hold), 162 (an open
// quote or text after a closing quote), 860 (text in a column of numbers:
// row, column, file name and the text), 861 (the same at the start of a CSV
// file: column, file name and the text), 890 (more columns than a table has).
bool ReadLookupText(std::string_view bytes, const std::string& fileName, bool csv, TLookupText& out);

// A text cell as the text forms write it: in single quotes, a quote inside
// doubled. The empty cell is "' '".
std::string QuotedLookupText(std::string_view text);

}  // namespace kyv
