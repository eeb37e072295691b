// Reads the head, string cells and lookup columns of a table body, for model
// files, lookup files and stored Parametric tables.

#include "tables/table_body_reader.h"

#include <algorithm>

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
  // The string lies within its room: a longer length byte was not written so.
  const std::size_t length = static_cast<uint8_t>(bytes[0]);
  if (length > static_cast<std::size_t>(room) - 1) return false;
  text.assign(bytes.substr(1, length));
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

}  // namespace kyv
