// A table as lines of text and back, for the export file of a model.

#include "tables/table_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Turns the displayed table of a kind into lines of text and reads the cell lines back into it.
// WriteTable writes a size line, then column lines for Parametric and Lookup tables, then one line
// per cell, row by row. ReadTable takes cell lines alone, so the caller must first have sized the
// table and moved the shared TTextLines past the size and column lines. Both walk rows and columns
// in the same order, and that order is the only thing that ties a line to its cell.
std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

}  // namespace

// Blank lines are kept: "a", CR LF, CR LF, "b" gives "a", "" and "b". A line end that closes the
// text adds no empty line after it.
bool TTextLines::Next(std::string& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  line.assign(text_.substr(pos_, end - pos_));
  if (end < text_.size() && text_[end] == '\r') ++end;
  if (end < text_.size() && text_[end] == '\n') ++end;
  pos_ = end;
  return true;
}

std::string ExportReal(long double value) {
  // The program's own numbers carry a point whatever the user's locale: the
  // C library formats with the "C" numeric locale the program keeps.
  char buffer[64];
  // 20 is a minimum width: 1.5 fills it exactly as 1.50000000000000E+00, while a minus sign makes
  // 21 characters. Readers must therefore split at the blank, not at a fixed column.
  std::snprintf(buffer, sizeof buffer, "%20.14LE", value);
  return buffer;
}

// The number must take up the whole trimmed text, so "1.5x" fails. On failure `value` keeps what
// it held.
bool ParseExportReal(std::string_view text, long double& value) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  // strtold sets errno but never clears it; an old ERANGE would refuse a good number.
  errno = 0;
  const long double v = std::strtold(t.c_str(), &end);
  if (end != t.c_str() + t.size() || errno == ERANGE) return false;
  value = v;
  return true;
}

bool ParseExportInt(std::string_view text, int32_t& value) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  // Where long has 64 bits, strtol accepts numbers that int32_t can't hold, hence the explicit
  // limits beside ERANGE.
  if (end != t.c_str() + t.size() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

std::string WriteTable(int32_t kind) {
  const TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists || !d.Shown) return "0 0\r\n";
  const TTableEntry& table = *d.Shown;
  const int32_t rows = std::max(Tables.TableRows[kind], 0);
  const int32_t columns =
      std::min(std::max(Tables.TableCols[kind], 0), static_cast<int32_t>(table.Columns.size()));
  std::string out = std::to_string(rows) + " " + std::to_string(columns) + "\r\n";
  if (rows <= 0) return out;
  for (int32_t i = 0; i < columns; ++i) {
    const TTableColumn& c = *table.Columns[i];
    if (kind == tkParametric) {
      const int32_t v = i < static_cast<int32_t>(Tables.ParametricVariables.size())
                            ? Tables.ParametricVariables[i]
                            : c.Variable;
      out += std::to_string(v) + "\r\n";
    } else if (kind == tkLookup) {
      std::string name = c.Header;
      if (auto cr = name.find('\r'); cr != std::string::npos) name.erase(cr, 1);
      out += name + "\r\n";
      out += std::to_string(c.FormatStyle) + "\r\n";
      // Digits and flags share one signed 16-bit number: digits 3 with flags 1 gives 259, and with
      // flags 128 the sum 32771 is written as -32765.
      out += std::to_string(static_cast<int16_t>(c.FormatDigits + 256 * c.FormatFlags)) + "\r\n";
    }
  }
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t i = 0; i < columns; ++i) {
      const TTableColumn& c = *table.Columns[i];
      // Lookup cells have no entered flag to export and write 0, as does a row past the end of
      // Entered; the line keeps its two fields.
      const int entered =
          kind == tkLookup || row >= static_cast<int32_t>(c.Entered.size()) ? 0 : c.Entered[row];
      const long double value = row < c.ValueCount() ? c.Values[row] : EmptyValue;
      out += std::to_string(entered) + " " + ExportReal(value) + "\r\n";
    }
  return out;
}

// Without a displayed table this succeeds and consumes no line. On a bad line it stops at once,
// and the cells read before it keep their new values.
bool ReadTable(int32_t kind, TTextLines& lines) {
  TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists || !d.Shown) return true;
  TTableEntry& table = *d.Shown;
  const int32_t rows = std::max(Tables.TableRows[kind], 0);
  const int32_t columns =
      std::min(std::max(Tables.TableCols[kind], 0), static_cast<int32_t>(table.Columns.size()));
  std::string line;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t i = 0; i < columns; ++i) {
      TTableColumn& c = *table.Columns[i];
      int32_t flag = 0;
      long double value = 0;
      // A missing line becomes an empty text, which has no blank and so takes the same error path
      // as a malformed one.
      const std::string text = lines.Next(line) ? Trimmed(line) : std::string();
      const std::size_t blank = text.find(' ');
      if (blank == std::string::npos || !ParseExportInt(text.substr(0, blank), flag) ||
          !ParseExportReal(text.substr(blank + 1), value)) {
        SetError(kErrLookupRead);
        return false;
      }
      if (value > 9.98E98L && value < 1E99L) value = EmptyValue;
      // Columns may be shorter than the table; they grow as rows arrive, filled with empty cells.
      if (c.ValueCount() <= row) c.Values.resize(row + 1, EmptyValue);
      if (static_cast<int32_t>(c.Entered.size()) <= row) c.Entered.resize(row + 1, 0);
      c.Values[row] = value;
      c.Entered[row] = flag != 0 ? 1 : 0;
    }
  return true;
}

}  // namespace kyv
