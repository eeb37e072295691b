// Writes a Lookup table to its file in the binary ".LKT", ".CSV" or text
// form, for the Tables menu, macros and the end-of-run directives.

#include "tables/lookup_table_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/automation_state.h"
#include "core/byte_io.h"
#include "core/char_conventions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "core/windows1252_file.h"
#include "core/write_failure.h"
#include "platform/user_interface.h"
#include "tables/lookup_text_reader.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

void (*EncodeLookupTableBody)(TByteWriter& w) = nullptr;
std::vector<std::string> LookupFileNotes;

namespace {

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

bool IsTextColumn(const TTableColumn& column) { return column.IsString || column.FormatStyle == 4; }

// `empty` is an empty numeric cell's text, formatted once for the table:
// formatting 9.99E3998 anew cost 16 µs a cell, 1.6 s for 100,000 rows.
std::string CellText(const TTableColumn& column, int32_t row, const std::string& empty) {
  const Extended value =
      row - 1 < column.ValueCount() ? column.Values[row - 1] : EmptyValue;
  if (value == EmptyValue && !IsTextColumn(column)) return empty;
  if (IsTextColumn(column)) {
    // Every value past the table of strings (the empty value among them) is an empty cell.
    if (!std::isfinite(static_cast<double>(value)) || value > StringValueCount()) return "' '";
    return QuotedLookupText(WholeStringValue(static_cast<int32_t>(std::lround(static_cast<double>(value)))));
  }
  // Rounded to eight digits, the largest values would be written past the
  // largest number, which no reader could take back: they are written as
  // the largest eight-digit value below it.
  constexpr Extended kLargestWritten = 1.18973149E+4932L;
  if (std::isfinite(value) && std::fabs(value) > kLargestWritten)
    return FormatNumber(PackDisplayFormat(0, 8), value < 0 ? -kLargestWritten : kLargestWritten);
  return FormatNumber(PackDisplayFormat(0, 8), value);
}

// What a cell holds that the text forms cannot: a line end in a text (it
// would end the row) or a value that is no number. Empty when every cell
// can be written.
std::string UnwritableCell(const TTableEntry& table) {
  for (std::size_t i = 0; i < table.Columns.size(); ++i) {
    const TTableColumn& column = *table.Columns[i];
    for (int32_t row = 1; row <= table.RowCount && row <= column.ValueCount(); ++row) {
      const Extended value = column.Values[row - 1];
      std::string what;
      if (IsTextColumn(column)) {
        if (std::isfinite(static_cast<double>(value)) && value <= StringValueCount() &&
            WholeStringValue(static_cast<int32_t>(std::lround(static_cast<double>(value)))).find_first_of("\r\n") !=
                std::string::npos)
          what = "a line end";
      } else if (std::isnan(value)) {
        what = "a value that is not a number";
      }
      if (!what.empty()) {
        Err.MessageArgs[1] = "row " + std::to_string(row) + ", column " + std::to_string(i + 1) +
                             " of the Lookup table " + table.Name;
        Err.MessageArgs[2] = what;
        return what;
      }
    }
  }
  return {};
}

// Shows why nothing was written, and leaves the same text pending for a
// macro or directive caller to stop on.
bool SaveRefused(const std::string& text, int32_t message) {
  ShowMessageBox(text, 0, true);
  Err.CalcErrorCode = kErrComposed;
  Err.CalcErrorText = text;
  Err.ComposedFrom = message;
  return false;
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
  const std::string empty = FormatNumber(PackDisplayFormat(0, 8), EmptyValue);
  for (int32_t row = 1; row <= rows; ++row) {
    for (const auto& column : table.Columns) out += CellText(*column, row, empty) + after;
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
    EncodeLookupTableBody(w);
    const TTableEntry& t = *display.Shown;
    w.I16(0);
    w.I16(0);
    w.I16(static_cast<int16_t>(t.WindowWidth));
    w.I16(static_cast<int16_t>(t.WindowHeight));
    if (const TFieldOverflow* overflow = w.Overflow())
      return SaveRefused(FieldOverflowText(TextFromPath(fileName), *overflow), kMsgNotSaved);
    bytes = w.Take();
  } else {
    const auto pending = Err.MessageArgs;
    // The CSV form is its rows: a table without any would come back as no
    // table at all.
    const bool noRows = ext == ".CSV" && display.Shown->RowCount <= 0;
    if (noRows) {
      Err.MessageArgs[1] = "the Lookup table " + display.Shown->Name;
      Err.MessageArgs[2] = "no rows";
    }
    if (noRows || !UnwritableCell(*display.Shown).empty()) {
      Err.MessageArgs[0] =
          CutToCharacters(TextFromPath(std::filesystem::path(fileName).filename().string()), 120);
      const std::string text = GetMessageText(kMsgCellNotWritable);
      Err.MessageArgs = pending;
      return SaveRefused(text, kMsgCellNotWritable);
    }
    bytes = Windows1252FileBytes(LookupTableText(*display.Shown, ext == ".CSV"));
  }
  const std::string path = NormalizeSeparators(fileName);
  if (!WriteFileAtomically(path, bytes)) {
    int32_t message = 0;
    const std::string text = IOErrorText(WriteFailureCode(errno, path), &message);
    return SaveRefused(text, message);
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
    // With nobody to answer, the default Cancel would end the run as if a
    // user had cancelled it: the stop is said for what it is.
    if (Automation.MacroRunning ||
        dynamic_cast<platform::HeadlessUserInterface*>(&platform::UI()) != nullptr) {
      SetError(kMsgBadTableName, "Lookup Table");
      return {};
    }
    Err.MessageArgs[0] = "Lookup";
    Err.MessageArgs[1] = name;
    if (ShowMessageBox(GetMessageText(kAskReplaceTable), 2, true) != platform::mrOk) {
      Err.CalcErrorCode = kErrCancelled;
      return {};
    }
    DeleteSingleTable(tkLookup, tab);
  }
  return name;
}

namespace {

// The text and CSV forms into a new Lookup table.
bool ReadLookupTextTable(std::string_view bytes, const std::string& fileName, bool csv) {
  TLookupText text;
  const bool read = ReadLookupText(bytes, fileName, csv, text);
  LookupFileNotes = std::move(text.Notes);
  if (!text.Unheld.empty()) LookupFileNotes.insert(LookupFileNotes.begin(), text.Unheld);
  if (!read) return false;
  const int32_t columns = static_cast<int32_t>(text.Columns.size());
  if (!NewTable(tkLookup, text.Rows, columns, "")) {
    if (Err.CalcErrorCode <= 0) SetError(kErrLookupRead);
    return false;
  }
  TTableEntry& table = *Tables.Display(tkLookup).Shown;
  for (int32_t i = 0; i < columns && i < static_cast<int32_t>(table.Columns.size()); ++i) {
    TLookupTextColumn& from = text.Columns[i];
    TTableColumn& column = *table.Columns[i];
    if (from.Described) {
      column.Header = from.Heading;
      column.FormatDigits = from.FormatDigits;
    }
    if (from.Described || from.IsString) column.FormatStyle = from.FormatStyle;
    column.IsString = from.IsString ? 1 : 0;
    if (column.ValueCount() < text.Rows) column.Values.resize(text.Rows, EmptyValue);
    std::copy(from.Values.begin(), from.Values.end(), column.Values.begin());
  }
  return true;
}

}  // namespace

int32_t (*DecodeLookupTableBody)(const std::string& bytes, const std::string& fileName) = nullptr;

int32_t OpenLookupTableFile(const std::string& fileName) {
  LookupFileNotes.clear();
  const std::size_t dot = fileName.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : UpperCase(fileName.substr(dot)).substr(0, 4);
  std::string path = FindFileNoCase(NormalizeSeparators(fileName));
  if (path.empty()) path = NormalizeSeparators(fileName);
  // A missing file, of any form, is left for the caller to report by name.
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) {
    SetError(kErrFileNotFound, TextFromPath(fileName));
    return 0;
  }
  std::string bytes;
  errno = 0;
  if (!ReadWholeFile(path, bytes)) {
    const int32_t code = IOResultFromErrno(errno == 0 ? ENOENT : errno);
    ShowIOErrorMessage(code);
    return code;
  }
  auto& list = Tables.List(tkLookup);
  const std::size_t before = list.size();
  bool read = false;
  if (ext == ".LKT") {
    if (!DecodeLookupTableBody) return 99;
    read = DecodeLookupTableBody(bytes, fileName) != 0;
  } else {
    read = ReadLookupTextTable(bytes, TextFromPath(fileName), ext == ".CSV");
  }
  const bool made = list.size() > before;
  // A file read only in part leaves no table behind: its message says why.
  if (!read) {
    if (made) DeleteSingleTable(tkLookup, static_cast<int32_t>(list.size()));
    return Err.CalcErrorCode > 0 ? Err.CalcErrorCode : kErrLookupRead;
  }
  if (!made) return 0;
  const std::string name = CheckLookupTableName(TextFromPath(fileName));
  if (name.empty()) {
    DeleteSingleTable(tkLookup, static_cast<int32_t>(list.size()));
    return 0;
  }
  TTableEntry* table = Tables.Display(tkLookup).Shown;
  if (!table) return 99;
  table->Name = name;
  table->SourceFile = fileName;
  table->SourceFileDate = GetFileDate(path);
  MultipleTableRefresh(tkLookup);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(tkLookup);
  return 0;
}

}  // namespace kyv
