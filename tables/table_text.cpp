// A table as lines of text and back, for the export file of a model.

#include "tables/table_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

constexpr int32_t kErrTableRead = 153;

std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

}  // namespace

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
  std::snprintf(buffer, sizeof buffer, "%20.14LE", value);
  return buffer;
}

bool ParseExportReal(std::string_view text, long double& value) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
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
      out += std::to_string(static_cast<int16_t>(c.FormatDigits + 256 * c.FormatFlags)) + "\r\n";
    }
  }
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t i = 0; i < columns; ++i) {
      const TTableColumn& c = *table.Columns[i];
      const int entered =
          kind == tkLookup || row >= static_cast<int32_t>(c.Entered.size()) ? 0 : c.Entered[row];
      const long double value = row < c.ValueCount() ? c.Values[row] : EmptyValue;
      out += std::to_string(entered) + " " + ExportReal(value) + "\r\n";
    }
  return out;
}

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
      const std::string text = lines.Next(line) ? Trimmed(line) : std::string();
      const std::size_t blank = text.find(' ');
      if (blank == std::string::npos || !ParseExportInt(text.substr(0, blank), flag) ||
          !ParseExportReal(text.substr(blank + 1), value)) {
        SetError(kErrTableRead);
        return false;
      }
      if (value > 9.98E98L && value < 1E99L) value = EmptyValue;
      if (c.ValueCount() <= row) c.Values.resize(row + 1, EmptyValue);
      if (static_cast<int32_t>(c.Entered.size()) <= row) c.Entered.resize(row + 1, 0);
      c.Values[row] = value;
      c.Entered[row] = flag != 0 ? 1 : 0;
    }
  return true;
}

namespace {

constexpr int32_t kErrOpenQuote = 162;
constexpr int32_t kErrNoNumber = 355;

// One field of a text table from `pos` on: leading blanks and separators are
// skipped (a tab ends an empty field), line ends count as blanks.
std::string NextField(std::string_view text, std::size_t& pos) {
  const char separator = Chars.ListSeparator;
  auto blank = [&](char c) { return c == ' ' || c == '\r' || c == '\n' || c == separator; };
  while (pos < text.size() && blank(text[pos])) ++pos;
  std::string field;
  bool quoted = false;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\'') {
      quoted = !quoted;
      field += c;
      ++pos;
      continue;
    }
    if (!quoted && (c == '\t' || blank(c))) {
      ++pos;  // the character that ends the field is taken with it
      break;
    }
    field += c;
    ++pos;
  }
  return field;
}

// Moves past the rest of the current line.
void SkipLine(std::string_view text, std::size_t& pos) {
  if (pos > 0 && text[pos - 1] == '\n') return;
  if (pos > 0 && text[pos - 1] == '\r') {
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return;
  }
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
}

}  // namespace

bool ReadTableText(int32_t kind, std::string_view text, const std::string& sourceName) {
  TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists || !d.Shown) return true;
  TTableEntry& table = *d.Shown;
  const int32_t rows = std::max(Tables.TableRows[kind], 0);
  const int32_t columns =
      std::min(std::max(Tables.TableCols[kind], 0), static_cast<int32_t>(table.Columns.size()));
  std::size_t pos = 0;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t i = 0; i < columns; ++i) {
      TTableColumn& c = *table.Columns[i];
      const std::string field = NextField(text, pos);
      long double value = EmptyValue;
      if (!field.empty() && field.front() == '\'') {
        if (field.size() < 2 || field.back() != '\'') {
          SetError(kErrOpenQuote);
          return false;
        }
        // "' '" is how an empty string cell is written.
        const std::string text = field.substr(1, field.size() - 2);
        value = text == " " ? EmptyValue : StoreStringValue(text);
        c.FormatStyle = 4;
        c.IsString = 1;
      } else if (!field.empty()) {
        bool ok = false;
        value = StrToValue(field, ok);
        if (!ok) {
          SetError(kErrNoNumber, "in row " + std::to_string(row + 1), sourceName);
          return false;
        }
      }
      if (c.ValueCount() <= row) c.Values.resize(row + 1, EmptyValue);
      c.Values[row] = value;
    }
    SkipLine(text, pos);
  }
  return true;
}

}  // namespace kyv
