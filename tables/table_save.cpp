// Writes the displayed table as a delimited text file, for the SAVETABLE
// macro command, the other table saves of macros and the SaveArrays line.

#include "tables/table_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/char_conventions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/windows1252_file.h"
#include "core/write_failure.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

std::string FixedWidthNumber(Extended value, int32_t width) {
  const int decimals = std::max(width - 9, 0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", decimals, value);
  std::string text(buffer);
  // The platform writes at least two exponent digits; the file form has four.
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return text;  // inf or nan: no number to write
  std::string mantissa = text.substr(0, e);
  for (char& ch : mantissa)
    if (ch == ',') ch = '.';
  const char sign = text[e + 1] == '-' ? '-' : '+';
  std::string digits = text.substr(e + 2);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  if (mantissa.front() != '-') mantissa.insert(mantissa.begin(), ' ');
  return mantissa + "E" + sign + digits;
}

std::string TableFileText(int32_t kind, const std::string& fileName) {
  TTableDisplay& d = Tables.Display(kind);
  if (kind < tkParametric || kind > tkIntegral || !d.Exists || !d.Shown) return {};
  const TTableEntry& table = *d.Shown;
  const char delimiter =
      UpperCase(fileName).find(".CSV") != std::string::npos ? Chars.ListSeparator : '\t';
  const int32_t rows = std::max(Tables.TableRows[kind], 0);
  const int32_t cols =
      std::min(std::max(Tables.TableCols[kind], 0), static_cast<int32_t>(table.Columns.size()));
  std::string out;
  out.reserve(static_cast<std::size_t>(rows + 1) * cols * 16);
  for (int32_t c = 0; c < cols; ++c) {
    if (c > 0) out += delimiter;
    for (char ch : table.Columns[c]->Header)
      if (ch != '\r') out += ch;
  }
  out += "\r\n";
  std::vector<bool> isString(cols);
  for (int32_t c = 0; c < cols; ++c) {
    const TTableColumn& col = *table.Columns[c];
    isString[c] = col.IsString || FormatStyle(ColumnFormatWord(kind, col)) == kStyleString;
  }
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      if (c > 0) out += delimiter;
      const TTableColumn& col = *table.Columns[c];
      const Extended v = r <= col.ValueCount() ? col.Values[r - 1] : EmptyValue;
      if (isString[c]) {
        const int32_t count = StringValueCount();
        if (v >= 1 && v <= count) out += StringValueTable.Entries[static_cast<int32_t>(v) - 1];
      } else {
        out += FixedWidthNumber(v, 14);
      }
    }
    out += "\r\n";
  }
  return out;
}

bool SaveTable(int32_t kind, const std::string& fileName, bool append) {
  std::string bytes;
  // Appending goes to the file the library path finds; a new file goes
  // where the name says.
  const std::string existing = append ? FindFileInLibraryPath(fileName) : std::string();
  if (!existing.empty() && !ReadWholeFile(existing, bytes)) bytes.clear();
  errno = 0;
  if (WriteFileAtomically(existing.empty() ? fileName : existing,
                          Windows1252FileBytesAppended(bytes, TableFileText(kind, fileName))))
    return true;
  const int error = errno;
  const int32_t code =
      error != 0 ? WriteFailureCode(error, existing.empty() ? fileName : existing) : 1;
  ShowIOErrorMessage(code);
  // The same text stays pending for a macro caller, which stops with it.
  int32_t message = 0;
  Err.CalcErrorText = IOErrorText(code, &message);
  Err.CalcErrorCode = kErrComposed;
  Err.ComposedFrom = message;
  return false;
}

}  // namespace kyv
