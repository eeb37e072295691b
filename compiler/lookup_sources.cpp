// Resolves the table argument of table functions to a Lookup tab, the
// Parametric table or a lookup file, loading and reloading files.

#include "compiler/lookup_sources.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/warnings.h"
#include "tables/lookup_text_reader.h"
#include "tables/table_body_reader.h"
#include "tables/table_model.h"

namespace kyv {

namespace fs = std::filesystem;

namespace {

// These two go into Err.CalcErrorContext when FindLookupColumn is asked for a table whose window
// does not exist.
constexpr int32_t kHelpParametric = 6;
constexpr int32_t kHelpLookup = 8;

// The I/O result codes the messages quote.
constexpr int32_t kIOFileNotFound = 2;
// LoadLookupFile compares CalcErrorCode with this one to tell a failure of the text reader that
// needs the file's name added.
constexpr int32_t kIOReadPastEnd = 100;

// The last dot of the file name decides, and dots in folder names do not count. The result keeps
// its dot and is upper case: "runs.v1/data.csv" gives ".CSV", "runs.v1/data" gives an empty
// string.
std::string Extension(std::string_view name) {
  const std::string base = fs::path(std::string(name)).filename().string();
  const std::size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : UpperCase(base.substr(dot));
}

// Takes a plain name such as "FILE$" and an array element such as "FILE$[2]", where the "$" stands
// before the bracket.
bool IsStringVariableName(std::string_view name) {
  return (!name.empty() && name.back() == '$') ||
         (!name.empty() && name.back() == ']' && name.find("$[") != std::string_view::npos);
}

// The text a string variable of the current unit holds now; the name itself
// when it holds none.
std::string StringVariableText(std::string_view name) {
  const int32_t index = FindVariableIndex(name);
  if (index <= 0 || !Model.CurrentProgramUnit) return std::string(name);
  const TVariableRecord& v = Model.CurrentProgramUnit->Variable(index);
  const auto& entries = StringValueTable.Entries;
  // The variable's number is a 1-based index into the string table. Written as !(>= 1), the test
  // turns away a NaN as well, which "< 1" would let through to the index below.
  if (!v.IsString || !(v.Value >= 1) || v.Value > static_cast<Extended>(entries.size()))
    return std::string(name);
  // Adding a half before the cut rounds to the nearest entry: 3 becomes 3.5, then 3, and reads
  // entries[2].
  return entries[static_cast<std::size_t>(v.Value + 0.5L) - 1];
}

// The existing file a lookup name means: as given (or through the library
// folders), else in the program folder, the default file folder and the
// additional user-library folder. Empty when there is none.
std::string LocateLookupFile(const std::string& name) {
  const std::string normal = NormalizeSeparators(name);
  // "CLIPBOARD" counts as found without being a file: only a file of that name is taken.
  std::string found = FindFileInLibraryPath(normal);
  if (found == normal) found = FindFileNoCase(normal);
  // The path is made absolute and normalized so that OpenLookupSource can recognize a file already
  // loaded under another spelling.
  if (!found.empty()) return fs::absolute(found).lexically_normal().string();
  // A name that carries a folder is not tried under the other folders; only a bare file name is.
  if (normal.find('/') != std::string::npos) return {};
  const std::string folders[] = {AppState.ProgramDir, AppState.FolderSettings[0],
                                 AppState.FolderSettings[1]};
  for (const std::string& folder : folders) {
    // An empty setting would leave the bare name, which means the working directory and not a
    // configured folder.
    if (folder.empty()) continue;
    std::string found = FindFileNoCase((fs::path(folder) / normal).string());
    if (!found.empty()) return fs::absolute(found).lexically_normal().string();
  }
  return {};
}

// Matches by address alone, without reading through the pointer, so a file that is no longer in
// the list is simply not found. After the erase a caller must not use its reference to the record.
void Unlink(const TLookupFile* file) {
  auto& list = LookupFiles.LookupFileList;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == file) {
      list.erase(it);
      return;
    }
}

// A .LKT file: a 16-byte header, then the table body.
bool ReadLookupTableFile(const std::string& bytes, TLookupFile& file, const std::string& name) {
  constexpr std::size_t kHeaderSize = 16;
  TByteReader r(bytes);
  r.Raw(kHeaderSize);
  TTableBodyHead head;
  const std::string damage = LookupFileDamage(bytes);
  // The order matters: the damage check comes first, and the head must be read before the columns
  // that are laid out by it.
  if (damage.empty() && ReadTableBodyHead(r, head) && ReadLookupColumns(r, head, file)) return true;
  SetError(kErrReadFailed, damage.empty() ? std::string("999") : damage, name);
  return false;
}

}  // namespace

// 25569 is the number of days from 1899-12-30 to 1970-01-01, where the system's clock starts. Noon
// on 1970-01-01 is 43200 seconds, so 0.5 + 25569 = 25569.5.
double LookupFileDate(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  const double seconds = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
  return seconds / 86400.0 + 25569.0;
}

// Only the tab's name is upper-cased here, so a caller passing mixed case finds nothing. The first
// tab has code -1, which leaves 0 free to mean none; of two tabs with the same name the first
// wins.
int32_t FindLookupTableTab(std::string_view upperName) {
  const auto& tabs = Tables.List(tkLookup);
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i] && UpperCase(tabs[i]->Name) == upperName)
      return op::LookupTabCode(static_cast<int32_t>(i));
  return 0;
}

// Tries the cheapest meaning first: a Lookup tab, the Parametric table, the text of a string
// variable, then a file. A tab therefore hides a file of the same name. For a file the code
// returned is its number in the list.
int32_t OpenLookupSource(std::string_view tableName, TLookupFile** fileOut) {
  if (fileOut) *fileOut = nullptr;
  std::string given(tableName);
  std::string upper = UpperCase(given);
  if (int32_t code = FindLookupTableTab(upper)) return code;
  if (upper == "PARAMETRIC") return op::kParametricTable;
  if (IsStringVariableName(upper)) {
    given = StringVariableText(given);
    upper = UpperCase(given);
    if (int32_t code = FindLookupTableTab(upper)) return code;
  }
  if (Extension(given).empty()) given += ".LKT";
  given = PathFromText(given);
  if (TLookupFile* file = FindLoadedLookupFile(given)) {
    ReloadLookupFileIfChanged(*file);
    if (!file->Loaded && Err.CalcErrorCode <= 0) LoadLookupFile(*file, file->Path, file->Number);
    if (Err.CalcErrorCode > 0) return 0;
    if (fileOut) *fileOut = file;
    return file->Number;
  }
  const std::string path = LocateLookupFile(given);
  if (path.empty()) {
    // The message quotes the argument as the equation has it, so for a string variable it shows
    // the variable's name.
    SetError(kErrNotFound, std::string(tableName));
    return 0;
  }
  // The same file named another way is the loaded one.
  if (TLookupFile* file = FindLoadedLookupFile(path)) {
    if (fileOut) *fileOut = file;
    return file->Number;
  }
  TLookupFile& file = AddLookupFile(path);
  // The record is listed before it is read, because loading needs its number. A failed load must
  // take it out again, or later lookups would find a file without data.
  if (!LoadLookupFile(file, path, file.Number) || Err.CalcErrorCode > 0) {
    Unlink(&file);
    return 0;
  }
  if (fileOut) *fileOut = &file;
  return file.Number;
}

// The extension chooses the reader: .LKT is the binary table, anything else is read as text.
// Number, path, date and the Loaded mark are set only after a successful read.
bool LoadLookupFile(TLookupFile& file, const std::string& name, int32_t number) {
  std::string path = name;
  if (Extension(path).empty()) path += ".LKT";
  if (Extension(path) == ".LKT") {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
      if (!fs::exists(path))
        SetError(kErrNotFound, TextFromPath(name));
      else
        SetError(kErrIO, std::to_string(5), TextFromPath(name));
      Unlink(&file);
      return false;
    }
    if (!ReadLookupTableFile(bytes, file, TextFromPath(name))) return false;
  } else if (!ReadTextLookupFile(path, file)) {
    // These codes do not say which file failed, so they become one composed message with its name.
    // Other codes, such as a file not found, pass through unchanged.
    if (Err.CalcErrorCode == kErrComposed || Err.CalcErrorCode == kIOReadPastEnd ||
        Err.CalcErrorCode == kErrLookupRead) {
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = CatalogueTextWith(kErrReadingLookupFile, TextFromPath(name));
    }
    return false;
  }
  file.Number = number;
  file.Path = path;
  file.Loaded = true;
  file.FromLibrary = Compile.LibraryLoading;
  // ReloadLookupFileIfChanged and LookupFileChangedOnDisk compare this with the date on disk.
  file.FileDate = LookupFileDate(path);
  return true;
}

bool ReadTextLookupFile(const std::string& name, TLookupFile& file) {
  const std::string found = FindFileNoCase(name);
  if (found.empty()) {
    SetError(kErrNotFound, TextFromPath(name));
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(found, bytes)) {
    ShowIOErrorMessage(kIOFileNotFound);
    return false;
  }
  // The reader of the Lookup window: a file reads the same whichever way it is opened.
  TLookupText text;
  const bool read = ReadLookupText(bytes, TextFromPath(name), Extension(name) == ".CSV", text);
  // Added before the result is tested, so the warning also appears when the read fails.
  if (!text.Unheld.empty()) AddWarning(text.Unheld);
  if (!read) return false;
  const int32_t columns = static_cast<int32_t>(text.Columns.size());
  file.RowCount = text.Rows;
  file.ColumnCount = columns;
  // Starts from fresh columns, so nothing of an earlier load stays behind.
  file.Columns.assign(static_cast<std::size_t>(columns), TLookupColumn{});
  for (int32_t c = 0; c < columns; ++c) {
    TLookupTextColumn& from = text.Columns[c];
    TLookupColumn& column = file.Columns[c];
    column.Number = c + 1;
    // A column without a name of its own is called by its position: c = 2 gives "Column3".
    column.Name = from.Described && !from.Name.empty() ? CutToCharacters(from.Name, kNameLength)
                                                       : "Column" + std::to_string(c + 1);
    column.Units = CutToCharacters(from.Units, kNameLength);
    // A string column takes its style even when the file does not describe it; digits come only
    // from a description. Otherwise the column keeps its defaults.
    if (from.Described || from.IsString) column.Style = from.FormatStyle;
    if (from.Described) column.Digits = from.FormatDigits;
    column.Values = std::move(from.Values);
  }
  return true;
}

void ReloadLookupFileIfChanged(TLookupFile& file) {
  const double now = LookupFileDate(file.Path);
  // A date of 0 means the file cannot be found, and the data in memory then stays in use. Any
  // other difference counts, an older date too.
  if (now == 0 || now == file.FileDate) return;
  file.Columns.clear();
  file.Loaded = false;
  LoadLookupFile(file, file.Path, file.Number);
  // The remembered runs of the routines that read tables no longer hold.
  ++Routines.TableChanges;
}

// Only reports and loads nothing. A file that has disappeared does not count as changed, in
// agreement with ReloadLookupFileIfChanged.
bool LookupFileChangedOnDisk() {
  for (const auto& file : LookupFiles.LookupFileList) {
    if (!file || !file->Loaded) continue;
    const double now = LookupFileDate(file->Path);
    if (now != 0 && now != file->FileDate) return true;
  }
  return false;
}

// With a file given, tableCode is not looked at. Names are compared without regard to case, and
// the first match gives the number.
int32_t FindLookupColumn(std::string_view name, const TLookupFile* file, int32_t tableCode) {
  const std::string upper = UpperCase(name);
  if (file) {
    for (const TLookupColumn& column : file->Columns)
      if (UpperCase(column.Name) == upper) return column.Number;
  } else {
    const bool parametric = tableCode == op::kParametricTable;
    const int32_t kind = parametric ? tkParametric : tkLookup;
    const TTableDisplay& display = Tables.Display(kind);
    if (!display.Exists) {
      SetError(kErrTableMissing, parametric ? "Parametric" : "Lookup");
      Err.CalcErrorContext = parametric ? kHelpParametric : kHelpLookup;
      return 0;
    }
    const TTableEntry* table = display.Shown;
    const auto& tabs = Tables.List(static_cast<TTableKind>(kind));
    // Lookup tabs have negative codes: -3 becomes tab 3, which is tabs[2]. A code outside the list
    // leaves the table the window is showing.
    const int32_t tab = tableCode < 0 ? -tableCode : tableCode;
    if (!parametric && tab >= 1 && tab <= static_cast<int32_t>(tabs.size())) table = tabs[tab - 1].get();
    if (table) {
      for (const TableColumnPtr& column : table->Columns) {
        // Only the header up to its first carriage return is the name; without one, find gives
        // npos and substr keeps it whole.
        const std::string header = column->Header.substr(0, column->Header.find('\r'));
        if (UpperCase(header) == upper) return column->Number;
      }
    }
  }
  SetError(kErrColumnNotFound, std::string(name));
  return 0;
}

// "#3" gives 3 without a check that the table has such a column. A "#" with no readable number
// after it is an error and is not tried as a name.
Extended GetLookupColumnArg(int32_t stringIndex, const TLookupFile* file, int32_t tableCode) {
  const std::string& text = GetStringValue(stringIndex);
  if (!text.empty() && text[0] == '#') {
    bool ok = false;
    const Extended value = StrToValue(text.substr(1), ok);
    if (ok) return value;
    SetError(kErrUnexpected, text);
    return EmptyValue;
  }
  return FindLookupColumn(text, file, tableCode);
}

}  // namespace kyv
