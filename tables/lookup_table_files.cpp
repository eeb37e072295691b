#include "tables/lookup_table_files.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "core/byte_io.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "model/lookup_files.h"
#include "platform/user_interface.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

std::string (*EncodeLookupTableBody)() = nullptr;
bool (*ReadLookupFileColumns)(const std::string& fileName, TLookupFile& file) = nullptr;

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

std::string CheckLookupTableName(const std::string& fileName) {
  std::string name = NormalizeSeparators(fileName);
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name = name.substr(0, name.find(name.substr(dot)));
  int32_t tab = 0;
  if (ExistingName(tkLookup, name, tab)) {
    Err.MessageArgs[0] = "Lookup";
    Err.MessageArgs[1] = name;
    if (ShowMessageBox(GetMessageText(655), 2, true) != platform::mrOk) {
      Err.CalcErrorCode = kErrCancelled;
      return {};
    }
    DeleteSingleTable(tkLookup, tab);
  }
  return name;
}

int32_t OpenLookupTableFile(const std::string& fileName) {
  if (!ReadLookupFileColumns) return 99;
  // A missing binary file is left for the caller to report by name.
  const std::size_t dot = fileName.find_last_of('.');
  if (dot != std::string::npos && UpperCase(fileName.substr(dot)) == ".LKT" &&
      !std::filesystem::exists(fileName)) {
    SetError(374, fileName);
    return 0;
  }
  TLookupFile file;
  if (!ReadLookupFileColumns(fileName, file)) return Err.CalcErrorCode == 374 ? 0 : Err.CalcErrorCode;
  const std::string name = CheckLookupTableName(fileName);
  if (name.empty()) return 0;
  Tables.NewTableKind = tkLookup;
  Tables.TableRows[tkLookup] = file.RowCount;
  Tables.TableCols[tkLookup] = static_cast<int32_t>(file.Columns.size());
  // The first Lookup table brings its window with it, so that the tab is
  // the displayed table that LOOKUP and the cell services address.
  const bool made = Tables.Display(tkLookup).Exists ? MultipleTableSetup(tkLookup, name)
                                                    : CreateTableWindow(tkLookup, name);
  if (!made) return Err.CalcErrorCode > 0 ? Err.CalcErrorCode : 99;
  TTableEntry* table = Tables.Display(tkLookup).Shown;
  if (!table) return 99;
  table->RowCount = file.RowCount;
  for (std::size_t c = 0; c < file.Columns.size() && c < table->Columns.size(); ++c) {
    const TLookupColumn& from = file.Columns[c];
    TTableColumn& to = *table->Columns[c];
    to.Header = (from.Units.empty() ? from.Name : from.Name + "\r[" + from.Units + "]").substr(0, 30);
    to.FormatStyle = from.Style;
    to.FormatDigits = static_cast<uint8_t>(from.Digits);
    to.IsString = from.Style == 4;
    for (std::size_t r = 0; r < from.Values.size() && r < to.Values.size(); ++r) to.Values[r] = from.Values[r];
  }
  table->SourceFile = fileName;
  table->SourceFileDate = GetFileDate(fileName);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(tkLookup);
  return 0;
}

}  // namespace kyv
