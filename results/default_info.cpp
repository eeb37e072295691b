// The ".DVI" file of default variable information, the changes the Default
// Variable Information dialog applies, and its macro lines.

#include "results/default_info.h"

#include <cerrno>

#include "core/byte_io.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "model/program_units.h"

namespace kyv {

namespace {

bool UnitsDiffer(const TDefaultVarInfo& a, const TDefaultVarInfo& b) { return a.Units != b.Units; }
// Style and digit count are compared as a pair, since callers copy or write both together even
// when just one of them changed.
bool FormatDiffers(const TDefaultVarInfo& a, const TDefaultVarInfo& b) {
  return a.DisplayStyle != b.DisplayStyle || a.Digits != b.Digits;
}

// Turns the first character of a name into a table index from 0 to 25, ignoring case: "x1" gives
// 'X' - 'A' = 23. An empty name or one that starts with anything but A to Z gives -1, which must
// not be used as an index.
int LetterOf(const std::string& name) {
  if (name.empty()) return -1;
  char c = name.front();
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

}  // namespace

std::string EncodeDviFile(const TDefaultVarInfoTable& table) {
  TByteWriter w;
  w.ShortString("DVI_1", 10);
  WriteDefaultVarInfo(w, table);
  return std::string(w.Bytes());
}

bool DecodeDviFile(std::string_view bytes, TDefaultVarInfoTable& table) {
  return DecodeDefaultVarInfoFile(bytes, table);
}

bool StoreDviFile(const std::string& path, const TDefaultVarInfoTable& table) {
  return WriteFileAtomically(path, EncodeDviFile(table));
}

bool LoadDviFile(const std::string& path, TDefaultVarInfoTable& table) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    // errno has to be read right after the failed read, before another call can overwrite it.
    ShowIOErrorMessage(IOResultFromErrno(errno));
    return false;
  }
  if (!DecodeDviFile(bytes, table)) {
    // The path goes into the message arguments before the text is fetched and shown.
    Err.MessageArgs[0] = path;
    ShowMessageBox(GetMessageText(kMsgBadDviFile), 0, true);
    return false;
  }
  return true;
}

// Compares the two tables letter by letter and copies just the fields that differ, so a variable
// keeps its own settings wherever the default stayed the same. If T's guess goes from 1 to 300,
// each listed variable starting with T or t gets 300, while its limits, format and units stay.
void ApplyDefaultInfoChanges(TProgramUnit& unit, const TDefaultVarInfoTable& now,
                             const TDefaultVarInfoTable& before) {
  for (int16_t index : unit.ListedOrder) {
    // Variable indices count from 1, so anything outside 1 to VariableCount() is skipped before
    // the lookup.
    if (index <= 0 || index > unit.VariableCount()) continue;
    TVariableRecord& v = unit.Variable(index);
    const int letter = LetterOf(v.Name);
    if (letter < 0) continue;
    const TDefaultVarInfo& n = now[letter];
    const TDefaultVarInfo& b = before[letter];
    if (n.Guess != b.Guess) v.Guess = n.Guess;
    if (n.Lower != b.Lower) v.Lower = n.Lower;
    if (n.Upper != b.Upper) v.Upper = n.Upper;
    if (FormatDiffers(n, b)) {
      v.Format = n.DisplayStyle;
      v.Digits = n.Digits;
    }
    if (UnitsDiffer(n, b)) v.Units = n.Units;
  }
}

// Builds at most one line per letter, in order A to Z, and an empty list when the tables agree.
// For T with style 1 and digits changed from 4 to 3, the line is "DEFVARINFO T   DISPLAY=F3".
std::vector<std::string> DefaultInfoMacroLines(const TDefaultVarInfoTable& now,
                                               const TDefaultVarInfoTable& before) {
  std::vector<std::string> lines;
  // Guess and limits are written in this one format, whatever display style the letter itself has.
  const int32_t automatic = PackDisplayFormat(kStyleAutomatic, 4);
  for (int letter = 0; letter < 26; ++letter) {
    const TDefaultVarInfo& n = now[letter];
    const TDefaultVarInfo& b = before[letter];
    std::string change;
    if (n.Guess != b.Guess) change += "  GUESS=" + FormatValue(automatic, n.Guess);
    if (n.Lower != b.Lower) change += "  LOWER=" + FormatValue(automatic, n.Lower);
    if (n.Upper != b.Upper) change += "  UPPER=" + FormatValue(automatic, n.Upper);
    if (FormatDiffers(n, b)) {
      switch (n.DisplayStyle) {
        case 0: change += "   DISPLAY=E" + std::to_string(n.Digits); break;
        case 1: change += "   DISPLAY=F" + std::to_string(n.Digits); break;
        case 2: change += "   DISPLAY=H0"; break;
        default: change += "   DISPLAY=A" + std::to_string(n.Digits); break;
      }
    }
    if (UnitsDiffer(n, b)) change += "  UNITS='" + n.Units + "'";
    // Each part of the change starts with its own blanks, so none is added after the letter.
    if (!change.empty()) lines.push_back("DEFVARINFO " + std::string(1, static_cast<char>('A' + letter)) + change);
  }
  return lines;
}

}  // namespace kyv
