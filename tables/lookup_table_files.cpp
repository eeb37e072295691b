#include "tables/lookup_table_files.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "core/byte_io.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "tables/table_model.h"

namespace kyv {

std::string (*EncodeLookupTableBody)() = nullptr;

namespace {

constexpr int32_t kEmptyStringCell = 32766;
constexpr int32_t kIoWriteFault = 29;

char StyleLetter(int32_t style) {
  switch (style) {
    case 0: return 'E';
    case 1: return 'F';
    case 2: return 'N';
    case 3: return 'A';
    case 4: return 'S';
    default: return 0;
  }
}

std::string CellText(const TTableColumn& column, int32_t row) {
  const Extended value =
      row - 1 < column.ValueCount() ? column.Values[row - 1] : EmptyValue;
  if (column.IsString || column.FormatStyle == 4) {
    if (!std::isfinite(static_cast<double>(value)) || value >= kEmptyStringCell) return "' '";
    return "'" + GetStringValue(static_cast<int32_t>(std::lround(static_cast<double>(value)))) + "'";
  }
  return FormatNumber(PackDisplayFormat(0, 8), value);
}

}  // namespace

std::string LookupTableText(const TTableEntry& table, bool csv) {
  const int32_t rows = table.RowCount;
  const int32_t cols = static_cast<int32_t>(table.Columns.size());
  std::string out;
  if (!csv) {
    out += std::to_string(rows) + " " + std::to_string(-cols) + "\r\n";
    for (const auto& column : table.Columns) {
      const char letter = StyleLetter(column->FormatStyle);
      std::string line;
      if (letter) line += letter;
      line += std::to_string(column->FormatDigits) + " ";
      const std::size_t cr = column->Header.find('\r');
      line += cr == std::string::npos ? column->Header
                                      : column->Header.substr(0, cr) + " " + column->Header.substr(cr + 1);
      out += line + "\r\n";
    }
  }
  const std::string after = csv ? std::string(1, Chars.ListSeparator) : std::string("\t");
  for (int32_t row = 1; row <= rows; ++row) {
    for (const auto& column : table.Columns) out += CellText(*column, row) + after;
    out += "\r\n";
  }
  return out;
}

bool SaveLookupTableFile(const std::string& fileName) {
  const TTableDisplay& display = Tables.Display(tkLookup);
  if (!display.Shown) return false;
  const std::string ext = UpperCase(fileName.substr(fileName.find_last_of('.') == std::string::npos
                                                        ? fileName.size()
                                                        : fileName.find_last_of('.'))).substr(0, 4);
  std::string bytes;
  if (ext == ".LKT") {
    if (!EncodeLookupTableBody) return false;
    TByteWriter w;
    w.ShortString("W" + Startup.VersionText, 15);
    w.Raw(EncodeLookupTableBody());
    const TTableEntry& t = *display.Shown;
    w.I16(0);
    w.I16(0);
    w.I16(static_cast<int16_t>(t.WindowWidth));
    w.I16(static_cast<int16_t>(t.WindowHeight));
    bytes = w.Bytes();
  } else {
    bytes = LookupTableText(*display.Shown, ext == ".CSV");
  }
  if (!WriteFileAtomically(NormalizeSeparators(fileName), bytes)) {
    ShowIOErrorMessage(errno == EACCES || errno == EPERM ? 5 : kIoWriteFault);
    return false;
  }
  return true;
}

}  // namespace kyv
