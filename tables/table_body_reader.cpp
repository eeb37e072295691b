// Reads the head, string cells and lookup columns of a table body, for model
// files, lookup files and stored Parametric tables.

#include "tables/table_body_reader.h"

#include <algorithm>

#include "core/number_format.h"
#include "core/string_values.h"

namespace kyv {

namespace {
constexpr std::size_t kNameRoom = 30;
constexpr std::size_t kStringHeaderRoom = 15;
constexpr int32_t kMaxStringRoom = 256;
}  // namespace

bool ReadTableBodyHead(TByteReader& r, TTableBodyHead& head) {
  head = TTableBodyHead{};
  int32_t n = r.I16();
  if (!r.Ok()) return false;
  if (n == 0) return true;
  head.Strings = n < 0;
  if (head.Strings) {
    n = -n;
    r.Raw(1 + kStringHeaderRoom);
  }
  int32_t rows = r.I16();
  const bool formats = rows < 0;
  if (formats) rows = -rows;
  if (formats) {
    if (static_cast<std::size_t>(rows) * 4 > r.Remaining()) return false;
    head.RowInfo.resize(rows);
    for (auto& info : head.RowInfo) {
      info.Border = r.U8();
      info.Spare = r.U8();
      info.Colour = r.I16();
    }
  }
  // Every column takes at least its name, values and flags: counts that the
  // rest of the file cannot hold are refused before anything is made.
  if (!r.Ok() || static_cast<uint64_t>(n) * (1 + kNameRoom + 11ull * rows) > r.Remaining())
    return false;
  head.Columns = n;
  head.Rows = rows;
  return true;
}

bool ReadCellString(TByteReader& r, std::string& text) {
  const int32_t room = r.I32();
  if (!r.Ok() || room < 1 || room > kMaxStringRoom ||
      static_cast<std::size_t>(room) > r.Remaining())
    return false;
  std::string_view bytes = r.Raw(static_cast<std::size_t>(room));
  // The writer sizes the room to the string: a length byte that says more
  // or less than the room holds was not written so.
  const std::size_t length = static_cast<uint8_t>(bytes[0]);
  if (length != static_cast<std::size_t>(room) - 1) return false;
  text = TextOfStored(bytes.substr(1, length));
  return true;
}

bool ReadLookupColumns(TByteReader& r, const TTableBodyHead& head, TLookupFile& target) {
  const int32_t n = head.Columns;
  const int32_t rows = head.Rows;
  target.RowCount = rows;
  target.ColumnCount = n;
  target.Columns.assign(n, {});
  for (int32_t i = 0; i < n; ++i) {
    TLookupColumn& c = target.Columns[i];
    c.Number = i + 1;
    std::string name = r.ShortString(kNameRoom);
    if (auto lf = name.find('\n'); lf != std::string::npos) name.resize(lf);
    name = TextOfStored(name);
    if (auto cr = name.find('\r'); cr != std::string::npos) {
      c.Units = name.substr(cr + 1);
      name.resize(cr);
    }
    c.Name = name;
    c.Values.resize(rows);
    for (auto& v : c.Values) v = r.Ext();
    r.Raw(rows);
    c.Style = r.U8();
    c.Digits = r.U8();
    r.U8();
    if (c.Style == 4 && head.Strings)
      for (auto& v : c.Values) {
        std::string text;
        if (!ReadCellString(r, text)) return false;
        // An empty cell is written as an empty string; its value says which.
        if (text.empty() && v == EmptyValue) continue;
        v = StoreExactStringValue(text);
      }
    if (!r.Ok()) return false;
  }
  return true;
}

namespace {

constexpr std::size_t kLookupFileHeader = 16;
constexpr std::size_t kWindowRectangle = 8;
constexpr uint8_t kMaxStyle = 4;

// An 80-bit value as the processor stores a number: NaN, and the encodings
// with the integer bit wrong for the exponent, come from no calculation.
bool WrittenNumber(std::string_view ten) {
  const auto* b = reinterpret_cast<const uint8_t*>(ten.data());
  const int32_t exponent = (b[9] & 0x7F) << 8 | b[8];
  const bool integerBit = (b[7] & 0x80) != 0;
  if (exponent == 0) return !integerBit;
  if (!integerBit) return false;
  if (exponent != 0x7FFF) return true;
  // Of the largest exponent only the two infinities are numbers.
  if ((b[7] & 0x7F) != 0) return false;
  for (int i = 0; i < 7; ++i)
    if (b[i] != 0) return false;
  return true;
}

}  // namespace

std::string LookupFileDamage(std::string_view bytes) {
  TByteReader r(bytes);
  const std::string_view header = r.Raw(kLookupFileHeader);
  if (!r.Ok() || static_cast<uint8_t>(header[0]) >= kLookupFileHeader) return "(Lookup table header)";
  TTableBodyHead head;
  const std::size_t stringHeaderAt = r.Position() + 2;
  if (!ReadTableBodyHead(r, head) || head.Columns == 0 ||
      (head.Strings && static_cast<uint8_t>(bytes[stringHeaderAt]) > kStringHeaderRoom))
    return "(Lookup table header)";
  bool stringColumn = false;
  for (int32_t i = 1; i <= head.Columns; ++i) {
    const std::string section = "(Lookup table column " + std::to_string(i) + ")";
    const std::string_view name = r.Raw(1 + kNameRoom);
    if (!r.Ok() || static_cast<uint8_t>(name[0]) > kNameRoom) return section;
    for (int32_t row = 0; row < head.Rows; ++row) {
      const std::string_view number = r.Raw(10);
      if (!r.Ok() || !WrittenNumber(number)) return section;
    }
    for (int32_t row = 0; row < head.Rows; ++row)
      if (r.U8() > 1) return section;
    const uint8_t style = r.U8();
    r.U8();
    r.U8();
    if (!r.Ok() || style > kMaxStyle) return section;
    if (style != kStyleString) continue;
    // The writer gives the texts of string columns exactly when there are any.
    stringColumn = true;
    if (!head.Strings) return section;
    for (int32_t row = 0; row < head.Rows; ++row) {
      std::string text;
      if (!ReadCellString(r, text)) return section;
    }
  }
  if (head.Strings && !stringColumn) return "(Lookup table header)";
  if (r.Remaining() != kWindowRectangle) return "(Lookup table window)";
  return {};
}

}  // namespace kyv
