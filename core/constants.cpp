// Reads, sorts and writes the named constants of "Constants.txt", which the
// compiler and the Constants dialog use.

#include "core/constants.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"
#include "core/startup_state.h"
#include "core/text_helpers.h"
#include "core/unit_system.h"

namespace kyv {

TConstantsState Constants;
std::vector<TConstantRecord>& ConstantList = Constants.ConstantList;

namespace {

constexpr std::size_t kFieldRoom = 30;
constexpr std::size_t kDescriptionRoom = 255;
constexpr std::size_t kLineRoom = 255;

constexpr const char* kHeader =
    "//Name [tab] Description [tab] SIValue [tab] SIUnits [tab] EngValue [tab], EngUnits";

std::string ConstantsPath() {
  std::string path = AppState.ProgramDir + "/" + kConstantsFileName;
  std::string found = FindFileNoCase(path);
  return found.empty() ? path : found;
}

std::string TrimBlanks(std::string s, bool leading, bool trailing) {
  if (trailing)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  if (leading) s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}

enum class ParseResult { Ok, FormatError, NameError, ConversionError };

ParseResult ParseConstantLine(const std::string& line, TConstantRecord& c) {
  auto tab = line.find('\t');
  if (tab == std::string::npos) return ParseResult::FormatError;
  c.Name = CutText(line.substr(0, tab), kFieldRoom);
  if (c.Name.empty() || c.Name.back() != '#') return ParseResult::NameError;

  // Fields 2 to 5 end at the next tab; the sixth is the rest of the line.
  std::string fields[5];
  std::size_t from = tab + 1;
  for (int i = 0; i < 4; ++i) {
    auto next = line.find('\t', from);
    if (next == std::string::npos) return ParseResult::FormatError;
    fields[i] = TrimBlanks(line.substr(from, next - from), true, true);
    from = next + 1;
  }
  fields[4] = TrimBlanks(line.substr(from), true, true);

  c.Description = CutText(fields[0], kDescriptionRoom);
  c.SIValueText = CutText(fields[1], kFieldRoom);
  c.SIUnits = CutText(fields[2], kFieldRoom);
  c.EnglishValueText = CutText(fields[3], kFieldRoom);
  c.EnglishUnits = CutText(fields[4], kFieldRoom);

  bool ok = false;
  c.SIValue = StrToValue(c.SIValueText, ok);
  if (!ok) return ParseResult::FormatError;
  if (!c.EnglishValueText.empty() && c.EnglishValueText[0] == '?') {
    if (!StartupHooks.ConvertUnits) return ParseResult::FormatError;
    Extended factor = 1;
    std::string factorText;
    ClearError();
    StartupHooks.ConvertUnits(c.SIUnits, c.EnglishUnits, factor, factorText);
    // A factor that could not be found would make the English value the SI
    // value: the converter's own message says why instead.
    if (Err.CalcErrorCode > 0) return ParseResult::ConversionError;
    c.EnglishValue = c.SIValue * factor;
    c.EnglishValueText = FormatNumber(PackDisplayFormat(0, 6), c.EnglishValue);
  } else {
    c.EnglishValue = StrToValue(c.EnglishValueText, ok);
    if (!ok) return ParseResult::FormatError;
  }
  return ParseResult::Ok;
}

int CompareOrdinal(const std::string& a, const std::string& b) {
  std::string x = UpperCase(a), y = UpperCase(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareBy(TConstantColumn column, const TConstantRecord& a, const TConstantRecord& b) {
  switch (column) {
    case TConstantColumn::Name: return CompareOrdinal(a.Name, b.Name);
    case TConstantColumn::Description: return CompareOrdinal(a.Description, b.Description);
    case TConstantColumn::Value: {
      Extended x = ConstantValue(a), y = ConstantValue(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case TConstantColumn::Units: return CompareOrdinal(ConstantUnits(a), ConstantUnits(b));
  }
  return 0;
}

}  // namespace

Extended ConstantValue(const TConstantRecord& c) {
  return UnitSystem.English ? c.EnglishValue : c.SIValue;
}

const std::string& ConstantValueText(const TConstantRecord& c) {
  return UnitSystem.English ? c.EnglishValueText : c.SIValueText;
}

const std::string& ConstantUnits(const TConstantRecord& c) {
  return UnitSystem.English ? c.EnglishUnits : c.SIUnits;
}

void SortConstantList(TConstantColumn column, int32_t direction) {
  std::stable_sort(ConstantList.begin(), ConstantList.end(),
                   [&](const TConstantRecord& a, const TConstantRecord& b) {
                     return CompareBy(column, a, b) * direction < 0;
                   });
}

void LoadConstantsFile() {
  ConstantList.clear();
  std::string path = FindFileNoCase(AppState.ProgramDir + "/" + kConstantsFileName);
  Constants.ConstantsFileFound = !path.empty();
  if (path.empty()) return;

  // Not through a file stream: the first one of a process makes its locale,
  // which cost every start of the program 5 % of its start-up.
  std::vector<std::string> lines;
  if (!ReadTextLines(path, lines)) {
    ShowIOErrorMessage(IOResultFromErrno(errno));
    return;
  }
  for (std::string& line : lines) {
    line = CutText(line, kLineRoom);
    if (line.compare(0, 2, "//") == 0) continue;
    TConstantRecord c;
    ParseResult result = ParseConstantLine(line, c);
    if (result != ParseResult::Ok) {
      std::string text;
      if (result == ParseResult::ConversionError) {
        text = GetMessageText(Err.CalcErrorCode);
      } else if (result == ParseResult::NameError) {
        text = GetMessageText(kErrConstantName);
      } else {
        SetError(kErrConstantsFormat, line);
        text = GetMessageText(kErrConstantsFormat);
      }
      // The box is shown while the code still stands, so that a batch run
      // can say which message it was.
      ShowMessageBox(text, 4, true);
      ClearError();
      return;
    }
    ConstantList.push_back(std::move(c));
  }
  if (ConstantList.size() > 1) SortConstantList(TConstantColumn::Description, 1);
}

bool StoreConstantsFile() {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& c : ConstantList)
    text += c.Name + '\t' + c.Description + '\t' + c.SIValueText + '\t' + c.SIUnits + '\t' +
            c.EnglishValueText + '\t' + c.EnglishUnits + '\n';
  // Replacing the file through a temporary one keeps the old constants when
  // the write fails part way.
  if (!WriteFileAtomically(ConstantsPath(), text)) {
    ShowIOErrorMessage(IOResultFromErrno(errno));
    return false;
  }
  return true;
}

}  // namespace kyv
