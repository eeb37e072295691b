// Writes a Lookup table to its file in the binary ".LKT", ".CSV" or text
// form, for the Tables menu, macros and the end-of-run directives.

#include "tables/lookup_table_files.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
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
#include "core/number_format.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "platform/user_interface.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace kyv {

void (*EncodeLookupTableBody)(TByteWriter& w) = nullptr;
std::vector<std::string> LookupFileNotes;

namespace {

constexpr int32_t kEmptyStringCell = 32766;
constexpr int32_t kIoWriteFault = 29;
constexpr int32_t kMsgNameTaken = 641;
constexpr int32_t kMsgNotSaved = 811;
constexpr int32_t kMsgHeadingCut = 814;
// A column's heading: its name, a carriage return and its units in brackets.
constexpr std::size_t kHeadingRoom = 30;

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
    EncodeLookupTableBody(w);
    const TTableEntry& t = *display.Shown;
    w.I16(0);
    w.I16(0);
    w.I16(static_cast<int16_t>(t.WindowWidth));
    w.I16(static_cast<int16_t>(t.WindowHeight));
    if (const TFieldOverflow* overflow = w.Overflow())
      return SaveRefused(FieldOverflowText(fileName, *overflow), kMsgNotSaved);
    bytes = w.Take();
  } else {
    bytes = LookupTableText(*display.Shown, ext == ".CSV");
  }
  if (!WriteFileAtomically(NormalizeSeparators(fileName), bytes)) {
    int32_t message = 0;
    const std::string text = IOErrorText(errno == EACCES || errno == EPERM ? 5 : kIoWriteFault, &message);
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
      SetError(kMsgNameTaken, "Lookup Table");
      return {};
    }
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

namespace {

constexpr int32_t kErrLookupRead = 153;

// The lines of a text, each without its line end (CR LF, LF or CR), and
// where each begins.
struct TLines {
  std::vector<std::string_view> Text;
  std::vector<std::size_t> Start;
};

TLines SplitLines(std::string_view bytes) {
  TLines lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    lines.Text.push_back(bytes.substr(pos, end - pos));
    lines.Start.push_back(pos);
    if (end < bytes.size() && bytes[end] == '\r') ++end;
    if (end < bytes.size() && bytes[end] == '\n') ++end;
    pos = end;
  }
  return lines;
}

// The header line of the text form: two whole numbers.
bool ParseCounts(std::string_view line, int32_t& rows, int32_t& columns) {
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  while (items.size() < 3) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size()) break;
    const std::size_t from = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    items.push_back(line.substr(from, pos - from));
  }
  if (items.size() != 2) return false;
  auto whole = [](std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data() + (!text.empty() && text[0] == '+'), end, value);
    return ec == std::errc() && ptr == end;
  };
  return whole(items[0], rows) && whole(items[1], columns);
}

// A heading cut to the room a column's heading has is said, not kept quiet.
void NoteCutHeading(const std::string& fileName, int32_t column, const std::string& cut) {
  const auto pending = Err.MessageArgs;
  std::string shown = cut;
  std::replace(shown.begin(), shown.end(), '\r', ' ');
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  Err.MessageArgs = {std::to_string(column), fileName.substr(0, 120), std::to_string(kHeadingRoom), shown};
  LookupFileNotes.push_back(GetMessageText(kMsgHeadingCut));
  Err.MessageArgs = pending;
}

// A column-information line: the format letter, the digit count, a blank,
// the name and, after " [", the units.
void TakeColumnInformation(std::string line, TTableColumn& column, int32_t number, const std::string& fileName) {
  std::size_t first = 0;
  while (first < line.size() && static_cast<unsigned char>(line[first]) <= ' ') ++first;
  line.erase(0, first);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
  if (line.empty()) return;
  switch (std::toupper(static_cast<unsigned char>(line[0]))) {
    case 'E': column.FormatStyle = 0; break;
    case 'F': column.FormatStyle = 1; break;
    // The writer's letter of the third style; read back as what it was.
    case 'N': column.FormatStyle = 2; break;
    case 'S': column.FormatStyle = 4; break;
    default: column.FormatStyle = 3; break;
  }
  column.IsString = column.FormatStyle == 4 ? 1 : 0;
  // The digits run to the blank before the name; a missing count is 3.
  std::size_t nameAt = 3;
  if (line.size() > 1 && std::isdigit(static_cast<unsigned char>(line[1]))) {
    std::size_t end = 1;
    int32_t digits = 0;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) && digits < 100)
      digits = digits * 10 + (line[end++] - '0');
    column.FormatDigits = static_cast<uint8_t>(std::min(digits, 99));
    nameAt = end + 1;
  } else {
    column.FormatDigits = 3;
  }
  const std::string text = nameAt < line.size() ? line.substr(nameAt) : std::string();
  const std::size_t units = text.find(" [");
  std::string heading = text;
  if (units != std::string::npos) {
    std::string name = text.substr(0, units);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    heading = name + "\r" + text.substr(units + 1);
  }
  column.Header = CutText(heading, kHeadingRoom);
  if (column.Header.size() < heading.size()) NoteCutHeading(fileName, number, column.Header);
}

// The text and CSV forms into a new Lookup table. The counts of the header
// must fit the file: every row a line of its own, every cell at least a
// character, so that a damaged header cannot ask for more than the file holds.
bool ReadLookupText(std::string_view bytes, const std::string& fileName, bool csv) {
  const TLines lines = SplitLines(bytes);
  int32_t rows = 0, columns = 0;
  std::size_t first = 0;  // the first line after the header
  if (csv) {
    const std::string_view line = lines.Text.empty() ? std::string_view() : lines.Text[0];
    // A separator inside a quoted string belongs to the string.
    columns = 1;
    bool quoted = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
      if (line[i] == '\'')
        quoted = !quoted;
      else if (!quoted && line[i] == Chars.ListSeparator)
        ++columns;
    rows = static_cast<int32_t>(lines.Text.size());
  } else {
    if (lines.Text.empty() || !ParseCounts(lines.Text[0], rows, columns))
      return SetError(kErrLookupRead), false;
    first = 1;
    // A negative count asks for the rows to be counted.
    const int64_t information = columns < 0 ? -static_cast<int64_t>(columns) : 0;
    const int64_t rest = static_cast<int64_t>(lines.Text.size()) - 1 - information;
    if (rows < 0) rows = static_cast<int32_t>(std::clamp<int64_t>(rest, 0, INT32_MAX));
  }
  const int64_t width = std::abs(static_cast<int64_t>(columns));
  const int64_t lineCount = static_cast<int64_t>(lines.Text.size()) - static_cast<int64_t>(first);
  const int64_t information = columns < 0 ? width : 0;
  const std::size_t dataLine = first + static_cast<std::size_t>(std::min(information, lineCount));
  const std::size_t dataStart = dataLine < lines.Start.size() ? lines.Start[dataLine] : bytes.size();
  const int64_t dataBytes = static_cast<int64_t>(bytes.size() - dataStart);
  if (width == 0 || information > lineCount || rows > lineCount - information ||
      width * rows > dataBytes + rows)
    return SetError(kErrLookupRead), false;
  if (!NewTable(tkLookup, rows, static_cast<int32_t>(width), "")) {
    if (Err.CalcErrorCode <= 0) SetError(kErrLookupRead);
    return false;
  }
  TTableEntry& table = *Tables.Display(tkLookup).Shown;
  for (int64_t i = 0; i < information; ++i) {
    const std::string_view line = lines.Text[first + i];
    // An empty line ends the reading: the table keeps its columns, unread.
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    if (i < static_cast<int64_t>(table.Columns.size()))
      TakeColumnInformation(std::string(line), *table.Columns[i], static_cast<int32_t>(i + 1), fileName);
  }
  return ReadTableText(tkLookup, bytes.substr(dataStart), fileName);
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
    SetError(374, fileName);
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
    read = ReadLookupText(bytes, fileName, ext == ".CSV");
  }
  const bool made = list.size() > before;
  // A file read only in part leaves no table behind: its message says why.
  if (!read) {
    if (made) DeleteSingleTable(tkLookup, static_cast<int32_t>(list.size()));
    return Err.CalcErrorCode > 0 ? Err.CalcErrorCode : kErrLookupRead;
  }
  if (!made) return 0;
  const std::string name = CheckLookupTableName(fileName);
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
