// Writes and reads ".VAR" variable-information files, and the macro line of
// the Variable Information dialog.

#include "results/var_info_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/char_conventions.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/var_info_lines.h"
#include "model/variable_lookup.h"
#include "model/variables.h"
#include "model/warnings.h"
#include "platform/user_interface.h"
#include "results/display_format.h"

namespace kyv {

char VarFileDecimalSeparator = 0;

namespace {

constexpr std::size_t kUnitsRoom = 30;
constexpr std::size_t kLineRoom = 255;

const int32_t kLimitFormat = PackDisplayFormat(kNumberExponential, 4);

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

char StyleLetter(int32_t style) {
  switch (style) {
    case 0: return 'E';
    case 1: return 'F';
    case 2: return 'N';
    case 3: return 'A';
    case 4: return 'S';
    default: return 'E';
  }
}

std::string FileNamePart(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string NameField(const TProgramUnit& unit, const TVariableRecord& v) {
  std::string name = Upper(v.UpperName.empty() ? v.Name : v.UpperName);
  if (&unit == Model.MainProgramUnit) return name;
  return Upper(unit.Name) + "/" + name;
}

std::string FirstField(const std::string& line) { return line.substr(0, line.find('\t')); }

}  // namespace

namespace {

// The shown text when it reads back to the value, else the exponential form
// with as many digits as reading back exactly needs: a guess at its limit
// must not read back beyond it.
std::string ExactText(const std::string& shown, Extended x) {
  if (!std::isfinite(x) || std::fabs(x) >= InfiniteValue || TextReadsBackAs(shown, x)) return shown;
  for (int32_t digits = 5; digits <= 16; ++digits) {
    const std::string text = FormatNumber(PackDisplayFormat(kNumberExponential, digits), x);
    if (TextReadsBackAs(text, x)) return text;
  }
  // The number formatter stops short of the 21 digits an extended real may need.
  return ExactNumberText(x);
}

std::string LimitText(Extended x) { return ExactText(FormatNumber(kLimitFormat, x), x); }

}  // namespace

std::string VarInfoLimitText(Extended x) {
  if (std::fabs(x) >= 9.99E3998L || !std::isfinite(x)) return FormatNumber(kLimitFormat, x);
  const Extended size = std::fabs(x);
  const bool plain = x == 0 || (size >= 1E-4L && size < 1E6L);
  for (int32_t digits = 0; digits <= 18; ++digits) {
    const std::string text = plain ? FormatValue(PackDisplayFormat(kNumberFixed, digits), x)
                                   : FormatNumber(PackDisplayFormat(kNumberExponential, digits), x);
    if (TextReadsBackAs(text, x)) return text;
  }
  return ExactNumberText(x);
}

std::string VarInfoGuessText(const TVariableRecord& v) {
  const Extended x = v.Guess;
  const int32_t format = PackDisplayFormat(v.Format, v.Digits);
  return ExactText(v.Format == kNumberAutomatic ? FormatValue(format, x) : FormatNumber(format, x), x);
}

std::string VarInfoLine(const TProgramUnit& unit, const TVariableRecord& v) {
  std::string line = NameField(unit, v) + '\t';
  if (v.IsString)
    line += GetStringValue(static_cast<int32_t>(std::nearbyint(v.Value)));
  else
    line += VarInfoGuessText(v);
  line += '\t' + LimitText(v.Lower);
  line += '\t' + LimitText(v.Upper);
  line += '\t';
  line += StyleLetter(v.Format);
  line += std::to_string(v.Digits);
  line += '\t' + std::to_string(v.Attributes);
  line += '\t' + v.Units;
  return line;
}

namespace {

}  // namespace

bool SaveVariableInfoFile(const std::string& path, const TProgramUnit& unit,
                          const std::string& modelFileName) {
  std::vector<std::string> lines;
  std::string bytes, unheld;
  // The lines kept are written back as Windows-1252, as the new ones are.
  if (ReadWholeFile(path, bytes))
    lines = TextLines(DecodeTextFile(bytes, TextFromPath(path), unheld));
  for (int16_t index : unit.ListedOrder) {
    if (index <= 0 || index > unit.VariableCount()) continue;
    const std::string line = VarInfoLine(unit, unit.Variable(index));
    const std::string key = FirstField(line);
    auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind("//", 0) != 0 && l.find('\t') != std::string::npos && FirstField(l) == key;
    });
    if (same != lines.end()) *same = line;
    else lines.push_back(line);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  if (!lines.empty() && lines.front().rfind("//", 0) == 0) lines.erase(lines.begin());
  if (Upper(std::filesystem::path(modelFileName).extension().string()) == ".KYV")
    lines.insert(lines.begin(), "//" + TextFromPath(modelFileName));
  if (lines.empty()) return true;
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return WriteFileAtomically(path, TextFileBytes(std::move(out)));
}

bool ParseLimitValue(std::string& rest, Extended& value) {
  const std::size_t tab = rest.find('\t');
  std::string field;
  if (tab != std::string::npos) {
    field = rest.substr(0, tab);
    rest = CutToCharacters(rest.substr(tab + 1), kLineRoom);
  }
  // INF is what the Variable Information dialog takes, and what people type.
  const std::string upper = Upper(field);
  if (upper == "-INFINITY" || upper == "-INF") {
    value = -InfiniteValue;
    return true;
  }
  if (upper == "INFINITY" || upper == "INF") {
    value = InfiniteValue;
    return true;
  }
  for (char separator : {'.', ','}) {
    const std::size_t at = field.find(separator);
    if (at == std::string::npos) continue;
    VarFileDecimalSeparator = separator;
    field[at] = Chars.DecimalSeparator;
    break;
  }
  int32_t errorPos = 0;
  Extended read = 0;
  StrToFloatLocale(field, read, errorPos);
  if (errorPos != 0 || field.empty()) {
    value = 1;
    BeepOnce();
    return false;
  }
  value = read;
  return true;
}

namespace {

// Reads the fields after the name as the reader applies them, in order; false
// when a field did not read, which ends the reading of the file (the fields
// before it still apply).
bool ParseVarInfoFields(std::string rest, bool isString, TVarInfoFields& f) {
  Extended value = 0;
  if (isString) {
    const std::size_t end = rest.find('\t');
    f.HasStringValue = true;
    f.StringValue = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  } else {
    if (!ParseLimitValue(rest, value)) return false;
    f.HasGuess = true;
    f.Guess = value;
  }
  if (!ParseLimitValue(rest, value)) return false;
  f.HasLower = true;
  f.Lower = value;
  if (!ParseLimitValue(rest, value)) return false;
  f.HasUpper = true;
  f.Upper = value;

  // Format: style letter, one digit; the rest of the field is skipped.
  std::size_t end = rest.find('\t');
  std::string format = rest.substr(0, end);
  rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  if (!format.empty()) {
    switch (format[0]) {
      case 'A': f.Style = 3; break;
      case 'E': f.Style = 0; break;
      case 'F': f.Style = 1; break;
      case 'N': f.Style = 2; break;
      case 'S': f.Style = 4; break;
      default: break;
    }
    if (format.size() > 1) {
      if (format[1] < '0' || format[1] > '9') return false;
      f.Digits = static_cast<int16_t>(format[1] - '0');
    }
  }

  end = rest.find('\t');
  std::string attributes = rest.substr(0, end);
  rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
  if (!attributes.empty() && attributes[0] == '-') attributes.erase(0, 1);
  if (attributes.empty() || attributes[0] < '0' || attributes[0] > '9') {
    f.Attributes = 1;
  } else {
    int32_t word = 0;
    bool ok = false;
    StrToIntChecked(attributes, word, ok);
    if (!ok || word > 32767) return false;
    f.Attributes = static_cast<int16_t>(word);
  }
  f.HasAttributes = true;
  f.HasUnits = true;
  f.Units = CutToCharacters(rest, kUnitsRoom);
  return true;
}

// The MODULE or SUBPROGRAM of this upper-case name, if the model has it.
TProgramUnit* NamedUnit(const std::string& upperName) {
  for (auto& unit : Model.ProgramUnitList)
    if (unit && unit.get() != Model.MainProgramUnit && unit->UpperName == upperName) return unit.get();
  return nullptr;
}

int32_t FindUnitVariableIndex(const TProgramUnit& unit, const std::string& name) {
  const int32_t slot = FindVariableSlot(unit, UpperCase(CutToCharacters(name, kNameLength)));
  return slot > 0 ? std::max<int32_t>(unit.VariableHash[slot], 0) : 0;
}

}  // namespace

void LoadVariableInfoFile(const std::string& path, bool applyToAll, bool checkModel,
                          const std::string& modelFileName, bool ctrlHeld, TVarInfoKeep keep) {
  const std::string found = FindFileInLibraryPath(path);
  if (found.empty()) {
    Err.MessageArgs[0] = TextFromPath(path);
    Err.CalcErrorCode = kErrFileNotFound;
    ShowMessageBox(GetMessageText(kErrFileNotFound), 0, true);
    return;
  }
  std::string bytes;
  if (!ReadWholeFile(found, bytes)) {
    ShowIOErrorMessage(IOResultFromErrno(errno));
    return;
  }
  TProgramUnit* current = Model.CurrentProgramUnit;
  if (!current) return;
  const std::string unitName =
      current == Model.MainProgramUnit ? std::string("MAIN") : Upper(current->Name);
  // Read for the main program while a model is compiled or opened, a line
  // of a MODULE or SUBPROGRAM reaches that unit, wherever the file is given;
  // read inside a unit, or by a dialog, only the unit's own lines count.
  const bool otherUnits = current == Model.MainProgramUnit && keep != TVarInfoKeep::No;
  const std::string fileName = FileNamePart(path);
  // Another program may have written UTF-8: the lines are Windows-1252 text.
  std::string unheld;
  const std::vector<std::string> lines =
      TextLines(DecodeTextFile(bytes, TextFromPath(path), unheld));
  if (!unheld.empty()) {
    // An included file is read by every compile: its warning is the compile's.
    if (keep == TVarInfoKeep::ThisCompile) {
      AddWarning(unheld);
    } else {
      AddVarInfoNote(unheld);
      ShowMessageBox(unheld, 4, true);
    }
  }
  // A line that does not read is left out with a message naming it; the
  // lines after it are read all the same.
  std::vector<std::string> refused;
  const auto refuse = [&](std::size_t number, const std::string& line) {
    Err.MessageArgs = {std::to_string(number), fileName, CutToCharacters(line, kArgumentLength),
                       ""};
    refused.push_back(GetMessageText(kWarnVarLineNotRead));
    Err.MessageArgs = {};
  };
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    const std::string& line = lines[number - 1];
    if (line.rfind("//", 0) == 0) {
      const std::string named = line.substr(2);
      if (checkModel && Upper(FileNamePart(named)) != Upper(FileNamePart(modelFileName))) {
        Err.MessageArgs[0] = named;
        if (ShowMessageBox(GetMessageText(kMsgSavedWithOtherModel), 6, true) == platform::mrNo)
          return;
      }
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      if (line.find_first_not_of(" \t") != std::string::npos) refuse(number, line);
      continue;
    }
    std::string name = line.substr(0, tab);
    std::string rest = CutToCharacters(line.substr(tab + 1), kLineRoom);
    if (Chars.DecimalSeparator != VarFileDecimalSeparator) {
      const char from = Chars.DecimalSeparator == '.' ? ';' : ',';
      const char to = Chars.DecimalSeparator == '.' ? ',' : ';';
      std::replace(name.begin(), name.end(), from, to);
    }
    const std::size_t slash = name.find('/');
    const std::string lineUnit = slash == std::string::npos ? "MAIN" : Upper(name.substr(0, slash));
    TProgramUnit* unit = current;
    // The key under which the main program keeps a line of a unit not made yet.
    std::string unitPrefix;
    if (lineUnit != unitName) {
      if (!otherUnits || lineUnit == "MAIN") continue;
      unit = NamedUnit(lineUnit);
      if (!unit) {
        unit = current;
        unitPrefix = lineUnit + "/";
      }
    }
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const int32_t index = unitPrefix.empty() ? FindUnitVariableIndex(*unit, name) : 0;
    const bool exists = index > 0 && index <= unit->VariableCount();
    // A text model's variables are made only as its equations are compiled:
    // the line waits for the variable.
    const bool waits = !exists && applyToAll && keep != TVarInfoKeep::No;
    if (!exists && !waits) continue;
    TVariableRecord* v = exists ? &unit->Variable(index) : nullptr;
    if (v && !applyToAll && v->Order == 0) continue;

    TVarInfoFields fields;
    if (!ParseVarInfoFields(std::move(rest), v ? v->IsString != 0 : IsStringVariableName(name),
                            fields)) {
      refuse(number, line);
      continue;
    }
    if (v) ApplyVarInfoFields(*v, fields, ctrlHeld);
    if (v && fields.HasGuess && unit == Model.MainProgramUnit) GiveMainGuess(index, false);
    if (keep != TVarInfoKeep::No) {
      TVarInfoEntry& entry =
          unit->VarInfoEntries[unitPrefix + UpperCase(CutToCharacters(name, kNameLength))];
      entry.File = fileName;
      entry.FromOpen = keep == TVarInfoKeep::UntilCompiled;
      entry.Pending = waits;
      if (waits) entry.Fields = std::move(fields);
    }
  }
  if (refused.empty()) return;
  // As the characters a file could not hold are told: a file an $INCLUDE
  // reads is the compile's warning, one read otherwise is said at once.
  if (keep == TVarInfoKeep::ThisCompile) {
    for (const std::string& text : refused) AddWarning(text);
    return;
  }
  std::string shown;
  for (const std::string& text : refused) {
    if (keep == TVarInfoKeep::UntilCompiled) AddVarInfoNote(text);
    shown += (shown.empty() ? "" : "\n") + text;
  }
  ShowMessageBox(shown, 4, true);
}

std::string VarInfoChangeText(const TVariableRecord& now, const TVariableRecord& before) {
  std::string text;
  if (now.Guess != before.Guess)
    text += " GUESS=" + FormatNumber(PackDisplayFormat(now.Format, now.Digits), now.Guess);
  if (now.Lower != before.Lower) text += " LOWER=" + VarInfoLimitText(now.Lower);
  if (now.Upper != before.Upper) text += " UPPER=" + VarInfoLimitText(now.Upper);
  // A hidden variable is recorded as H, which the VARINFO line reads back; an
  // empty DISPLAY= would make the line read its next item as the format.
  if ((now.Format != before.Format || now.Digits != before.Digits) && now.Format != kFormatString) {
    text += " DISPLAY=";
    if (now.Format == 0 || now.Format == 1 || now.Format == 3)
      text += std::string(1, StyleLetter(now.Format)) + std::to_string(now.Digits);
    else
      text += "H" + std::to_string(now.Digits);
  }
  if (now.Units != before.Units) text += " UNITS='" + now.Units + "'";
  return text;
}

std::string VarInfoMacroLine(const TProgramUnit& unit, const TVariableRecord& now,
                             const TVariableRecord& before) {
  const std::string change = VarInfoChangeText(now, before);
  if (change.empty()) return {};
  std::string name = now.Name;
  if (&unit != Model.MainProgramUnit) name = unit.Name + "/" + name;
  return "VARINFO  " + name + "  " + change;
}

}  // namespace kyv
