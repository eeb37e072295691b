// VARINFO and DEFVARINFO: the guess, limits, display format and units of
// one variable, or of the defaults new variables of one initial letter take.
// Both read the trimmed line, so names and units keep their case.

#include <algorithm>

#include "core/default_var_info.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"

namespace kyv {

namespace {

constexpr std::size_t kUnitsRoom = 30;

// The fields both commands set.
struct TInfoFields {
  Extended* Guess;
  Extended* Lower;
  Extended* Upper;
  uint8_t* Style;
  int16_t* Digits;
  std::string* Units;
};

// The error numbers of the two commands.
struct TInfoErrors {
  int32_t Conversion;  // a value that does not read
  int32_t Instruction; // a bare item that does not read
  bool UnitsInParentheses;
};

// One guess or limit. An empty item ends the command without a message.
Extended ParseMacroLimit(const std::string& item, const std::string& line, int32_t conversionError, bool& stop,
                         bool& ok) {
  ok = false;
  if (item.empty()) {
    stop = true;
    return -1;
  }
  const std::string upper = UpperCase(item);
  ok = true;
  if (upper.rfind("-INF", 0) == 0) return -InfiniteValue;
  if (upper.rfind("INF", 0) == 0) return InfiniteValue;
  Extended value = 0;
  if (TryStrToFloatLocale(item, value)) return value;
  ok = false;
  SetError(conversionError, CutToCharacters(line, 120));
  stop = true;
  return -1;
}

void ApplyFormat(const std::string& format, uint8_t& style, int16_t& digits) {
  const char letter = format[0];
  if (letter == 'F' || letter == 'E') {
    style = letter == 'F' ? 1 : 0;
    if (format.size() > 1) {
      const char d = format[1];
      digits = static_cast<int16_t>(d >= '0' && d <= '9' ? d - '0' : -1);
    }
  } else if (letter == 'H') {
    style = 2;
  } else {
    style = 3;
    digits = 3;
  }
}

// Reads the items of `rest` into the fields; the log line is ended by the caller.
void ApplyInfoItems(std::string rest, const std::string& line, const TInfoFields& f, const TInfoErrors& errors,
                    std::string& log) {
  bool stop = false;
  // The units end the line without the blanks the other items carry: an
  // item logged after them is set apart by those blanks first.
  bool unitsLast = false;
  std::size_t mark = log.size();
  auto separate = [&] {
    if (unitsLast && log.size() > mark) log.insert(mark, "  ");
    unitsLast = unitsLast && log.size() == mark;
  };
  while (!rest.empty() && !stop && Err.CalcErrorCode <= 0) {
    separate();
    mark = log.size();
    std::string item;
    SplitMacroItem(rest, item);
    const std::string key = UpperCase(item);
    bool ok = false;
    if (key == "GUESS" || key == "LOWER" || key == "UPPER") {
      std::string value;
      SplitMacroItem(rest, value);
      const Extended x = ParseMacroLimit(value, line, errors.Conversion, stop, ok);
      if (!ok) continue;
      Extended* field = key == "GUESS" ? f.Guess : key == "LOWER" ? f.Lower : f.Upper;
      *field = x;
      log += (key == "GUESS" ? "Guess=" : key == "LOWER" ? "Lower=" : "Upper=") + value + "  ";
    } else if (key == "DISPLAY") {
      std::string format;
      SplitMacroItem(rest, format);
      format = UpperCase(format);
      if (format.empty()) continue;
      ApplyFormat(format, *f.Style, *f.Digits);
      log += "Format=" + format + "  ";
    } else if (key == "UNITS") {
      if (!rest.empty() && rest[0] == '\'') {
        const std::size_t close = rest.find('\'', 1);
        if (close == std::string::npos) {
          SetError(kErrUnmatchedQuotes, errors.UnitsInParentheses ? "(" + line + ")" : line);
          break;
        }
        *f.Units = rest.substr(1, std::min(close - 1, kUnitsRoom));
        rest = rest.substr(close + 1);
        const std::size_t next = rest.find_first_not_of(' ');
        rest = next == std::string::npos ? std::string() : rest.substr(next);
      } else {
        // Unquoted units are one item, so that the items after them still count.
        std::string units;
        SplitMacroItem(rest, units);
        *f.Units = units.substr(0, kUnitsRoom);
      }
      log += "Units=" + *f.Units;
      separate();
      mark = log.size();
      unitsLast = true;
    } else {
      const Extended x = ParseMacroLimit(item, line, errors.Conversion, stop, ok);
      if (!ok) {
        if (!item.empty()) SetError(errors.Instruction, CutToCharacters(line, 120));
        continue;
      }
      *f.Guess = x;
      log += "Guess=" + item + "  ";
    }
  }
  separate();
}

}  // namespace

bool MacroVarInfo(const std::string& trimmed) {
  const std::size_t blank = trimmed.find(' ');
  if (blank == std::string::npos) return true;
  std::string rest = trimmed.substr(blank + 1);
  std::string name;
  SplitMacroItem(rest, name);
  TProgramUnit* unit = Model.MainProgramUnit;
  const std::size_t slash = name.find('/');
  if (slash != std::string::npos) {
    const std::string unitName = UpperCase(name.substr(0, slash));
    unit = nullptr;
    for (const auto& u : Model.ProgramUnitList)
      if (u && UpperCase(u->Name) == unitName) unit = u.get();
    if (!unit) return true;
    name = name.substr(slash + 1);
  }
  if (!unit || name.empty()) return true;
  TProgramUnit* const before = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = unit;
  const int32_t index = FindOrAddVariable(name, 0);
  if (index > 0) {
    TVariableRecord& v = unit->Variable(index);
    std::string log = "Setting VarInfo for " + v.Name + ":";
    const TInfoFields fields{&v.Guess, &v.Lower, &v.Upper, &v.Format, &v.Digits, &v.Units};
    ApplyInfoItems(rest, trimmed, fields, {362, 363, true}, log);
    MacroLogWrite(log);
    // The log names each item the line gave.
    if (unit == Model.MainProgramUnit && log.find("Guess=") != std::string::npos)
      GiveMainGuess(index, Compile.EquationsCompiled);
  }
  Model.CurrentProgramUnit = before;
  return true;
}

bool MacroDefVarInfo(const std::string& trimmed) {
  const std::size_t blank = trimmed.find(' ');
  if (blank == std::string::npos) return true;
  std::string rest = trimmed.substr(blank + 1);
  std::string first;
  SplitMacroItem(rest, first);
  const char letter = first.empty() ? ' ' : UpperChar(first[0]);
  if (letter < 'A' || letter > 'Z') {
    SetError(kErrUnrecognizedCommand, CutToCharacters(trimmed, 120));
    return true;
  }
  TDefaultVarInfo& entry = DefaultVarInfoTable[static_cast<std::size_t>(letter - 'A')];
  std::string log = std::string("Setting Default VarInfo for ") + letter + "  ";
  const TInfoFields fields{&entry.Guess, &entry.Lower, &entry.Upper, &entry.DisplayStyle, &entry.Digits, &entry.Units};
  ApplyInfoItems(rest, trimmed, fields, {364, 365, false}, log);
  MacroLogWrite(log);
  return true;
}

}  // namespace kyv
