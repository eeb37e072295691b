// $COMMON links and $IMPORT values at compile time, and the values of the
// Diagram's inputs and drop-down lines.

#include "compiler/common_import.h"

#include <cerrno>
#include <deque>
#include <vector>

#include "compiler/index_ranges.h"
#include "compiler/statement_reader.h"
#include "compiler/user_calls.h"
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
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"
#include "model/warnings.h"
#include "platform/user_interface.h"

namespace kyv {

namespace {

// Gives variables their links or values from outside the equations: from the main program, from a
// file or the clipboard, and from the Diagram. HandleCommonStatement and ImportValues split their
// lists into items, expand ranges into names and handle one name at a time, stopping once Err
// holds an error. Variables of a unit that get a value or a link here leave the order of unknowns
// and are marked kOrderFixed. The lookups work on Model.CurrentProgramUnit, so whoever switches it
// must put it back.
std::string TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return std::string(text.substr(i));
}

std::string Trim(std::string_view text) {
  // A carriage return is removed at the end only, where a line of a file may carry it.
  std::string s = TrimLeft(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// The end of the next $COMMON item: the first list separator outside brackets.
std::size_t FindCommonItemEnd(const std::string& text) {
  int32_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    // In "x[1,2],y" the separator at 3 lies inside the brackets, so the item ends at 6. Without a
    // separator the length of the text is returned, which the callers take as the last item.
    if (depth <= 0 && text[i] == Chars.ListSeparator) return i;
  }
  return text.size();
}

// The names an item stands for: itself, or the elements of its range.
bool ItemNames(const std::string& item, std::vector<std::string>& names) {
  if (item.find("..") == std::string::npos) {
    names.push_back(item);
    return true;
  }
  return ExpandIndexRangeItem(item, names);
}

// Fixes a variable of the current unit: placed in the display order, given,
// and not solved for.
int32_t FixVariable(const std::string& name) {
  const int32_t index = FindOrAddVariable(name, Compile.StatementStart);
  if (index <= 0) return 0;
  AddToVariableOrder(index, name);
  RemoveFromVariableOrder(index);
  // Set after both calls on the order, so that the fixed mark is what remains. ImportValues takes
  // a result of 0 as the sign to stop.
  Model.CurrentProgramUnit->Variable(index).Order = kOrderFixed;
  return index;
}

// Ties a variable of the unit to the main program's variable of the same name, creating either one
// where it does not exist yet. CommonSource keeps the number in the main program, CommonVariables
// the number in the unit; the two numbers need not agree.
void LinkUnitVariable(TProgramUnit& unit, const std::string& name) {
  TProgramUnit* main = Model.MainProgramUnit;
  Model.CurrentProgramUnit = main;
  int32_t source = FindVariableIndex(name);
  if (source <= 0) source = AddVariable(name);
  // Switched back before the result is tested, so that a failed lookup in the main program does
  // not leave that program current.
  Model.CurrentProgramUnit = &unit;
  if (source <= 0) return;
  int32_t index = FindVariableIndex(name);
  if (index <= 0) index = AddVariable(name);
  if (index <= 0) return;
  unit.CommonVariables.push_back(static_cast<int16_t>(index));
  TVariableRecord& v = unit.Variable(index);
  v.CommonSource = static_cast<int16_t>(source);
  RemoveFromVariableOrder(index);
  v.Order = kOrderFixed;
}

// A local of the open Function or Procedure that stands for the variable of
// the same name: its local number is minus that variable's number.
void LinkRoutineVariable(TRoutineRecord& routine, const std::string& name) {
  int32_t index = FindVariableIndex(name);
  if (index <= 0) index = AddVariable(name);
  if (index <= 0) return;
  // A variable named twice gets one local: variable 7 is looked for as local number -7.
  for (const auto& local : routine.Locals)
    if (local && local->LocalNumber == -index) return;
  const TVariableRecord& v = Model.CurrentProgramUnit->Variable(index);
  routine.HeaderText.clear();
  routine.UsesCommon = 1;
  auto local = std::make_unique<TLocalVariableRecord>();
  InitLocalVariableRecord(*local, Compile.CurrentRoutineIndex, -index, v.Name);
  local->Units = v.Units;
  local->FormatStyle = v.Format;
  local->Digits = static_cast<uint8_t>(v.Digits);
  local->IsString = v.IsString;
  local->Attributes = v.Attributes;
  routine.Locals.push_back(std::move(local));
}

}  // namespace

// True means that the statement was a $COMMON and is dealt with, also when it set an error; false
// leaves it to other handlers. The statement itself is not changed.
bool HandleCommonStatement(std::string& statement) {
  const std::string text = Trim(statement);
  if (text.empty() || text[0] != '$' || UpperCase(std::string_view(text).substr(1, 6)) != "COMMON")
    return false;
  if (Compile.LibraryLoading) {
    SetError(kErrCommonInLibrary);
    return true;
  }
  std::string items;
  // All blanks go, also those inside brackets: "$COMMON a, b[1..2]" leaves "a,b[1..2]".
  for (char c : text.substr(7))
    if (c != ' ' && c != '\t') items += c;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  // Inside an open Function or Procedure the names become locals of that routine, and the unit's
  // own links stay as they are.
  if (Compile.CurrentRoutineIndex > 0) {
    TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex);
    while (routine && !items.empty() && Err.CalcErrorCode <= 0) {
      const std::size_t end = FindCommonItemEnd(items);
      const std::string item = items.substr(0, end);
      items = end < items.size() ? items.substr(end + 1) : std::string();
      if (item.empty()) continue;
      std::vector<std::string> names;
      if (!ItemNames(item, names)) break;
      for (const std::string& name : names) LinkRoutineVariable(*routine, name);
    }
    return true;
  }
  // The main program has nothing to link to, so there the statement is accepted without effect.
  if (!unit || unit == Model.MainProgramUnit) return true;
  if (unit->HasEquations) {
    SetError(kErrCommonAfterEquations, std::string(unit->IsSubprogram ? "Subprogram " : "Module ") +
                                           CutToCharacters(unit->Name, kNameLength));
    return true;
  }
  while (!items.empty() && Err.CalcErrorCode <= 0) {
    const std::size_t end = FindCommonItemEnd(items);
    const std::string item = items.substr(0, end);
    items = end < items.size() ? items.substr(end + 1) : std::string();
    if (item.empty()) continue;
    std::vector<std::string> names;
    if (!ItemNames(item, names)) break;
    for (const std::string& name : names) LinkUnitVariable(*unit, name);
  }
  Model.CurrentProgramUnit = unit;
  return true;
}

// Reads the source's name first, then loads all its lines, and only then walks the list of names,
// giving each the next value. Variables set before an error keep their values.
void ImportValues(const std::string& arguments) {
  std::string rest = TrimLeft(arguments);
  const bool quoted = !rest.empty() && rest[0] == '\'';
  // One less than the separator's place is its offset in rest. The comparison with the size below
  // covers a source that no names follow.
  std::size_t cut = static_cast<std::size_t>(FindTopLevelSeparator(rest) - 1);
  std::string source;
  if (quoted) {
    // A quoted name keeps its blanks and apostrophes.
    source = DirectiveFileName(rest, false, cut);
  } else {
    source = Trim(rest.substr(0, cut));
  }
  std::string items = cut < rest.size() ? Trim(rest.substr(cut + 1)) : std::string();

  // An unquoted name ending in "$" is a string variable that holds the file's name; in quotes the
  // same text is the name itself.
  if (!quoted && !source.empty() && source.back() == '$') {
    const int32_t index = FindVariableIndex(source);
    TProgramUnit* main = Model.MainProgramUnit;
    if (index <= 0 || !main || index > main->VariableCount()) {
      SetError(kErrBadFileName, source, "$Import");
      return;
    }
    // A string variable's Value is the number under which its text is stored.
    source = GetStringValue(static_cast<int32_t>(main->Variable(index).Value));
  }

  const bool clipboard = UpperCase(source) == "CLIPBOARD";
  std::deque<std::string> lines;
  if (clipboard) {
    for (const std::string& line : TextLines(platform::UI().ClipboardText()))
      lines.push_back(Trim(line));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Blank lines at the end are gone by now, so a clipboard of nothing but blanks counts as
    // having no text.
    if (lines.empty()) {
      SetError(kErrNoClipboardText);
      return;
    }
  } else {
    const std::string path = FindFileInLibraryPath(PathFromText(source));
    if (path.empty()) {
      SetError(kErrFileNotFound, source);
      return;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
      // errno is read at once, before another library call can change it.
      const int32_t io = IOResultFromErrno(errno);
      SetError(IOFailureMessage(io, kErrReadFailed), std::to_string(io), source);
      return;
    }
    // Another program may have written UTF-8: the values are Windows-1252 text.
    std::string unheld;
    const std::string text = DecodeTextFile(bytes, source, unheld);
    // Only a warning: the import goes on with the decoded text.
    if (!unheld.empty()) AddWarning(unheld);
    for (const std::string& line : TextLines(WithoutTextModelEnd(text))) {
      // A value cut at a zero byte, or one that carries it, is no value
      // that the file gives.
      if (line.find('\0') != std::string::npos) {
        SetError(kErrZeroByteInText, source, std::to_string(lines.size() + 1));
        return;
      }
      lines.push_back(Trim(line));
    }
  }
  const std::string sourceName = clipboard ? std::string("Clipboard") : source;

  std::string current;
  bool started = false;
  auto nextValue = [&](std::string& token) -> bool {
    while (Trim(current).empty()) {
      // Values run on over line ends, but once a line has been taken, an empty one ends the data:
      // "1 2", "3" gives three values, while "1 2", "", "3" gives two and fails on the third.
      if (lines.empty() || (started && lines.front().empty())) {
        if (clipboard && Compile.CheckMode)
          Err.CalcErrorCode = kErrCancelled;
        else
          SetError(kErrEndOfData, sourceName);
        return false;
      }
      current = lines.front();
      lines.pop_front();
      started = true;
    }
    current = TrimLeft(current);
    // What is left of the line stays in current for the next call.
    SplitFirstToken(current, token);
    return true;
  };

  while (!items.empty() && Err.CalcErrorCode <= 0) {
    const std::size_t end = static_cast<std::size_t>(FindTopLevelSeparator(items) - 1);
    const std::string item = Trim(items.substr(0, end));
    items = end < items.size() ? TrimLeft(items.substr(end + 1)) : std::string();
    if (item.empty()) continue;
    std::vector<std::string> names;
    if (!ItemNames(item, names)) return;
    for (const std::string& name : names) {
      std::string token;
      // Fetched before the variable is touched, so that a name without a value is neither added
      // nor fixed.
      if (!nextValue(token)) return;
      const int32_t index = FixVariable(name);
      if (index <= 0) return;
      TVariableRecord& v = Model.CurrentProgramUnit->Variable(index);
      // Strings take the token as it stands, without reading it as a number.
      if (v.IsString || name.back() == '$') {
        v.Value = StoreStringValue(token);
        v.IsString = 1;
        continue;
      }
      bool ok = false;
      const Extended value = StrToValue(token, ok);
      if (!ok) {
        // Counts the leading characters that could belong to a number, to point at the first that
        // could not: "12x4" stops at 2 and reports place 3.
        std::size_t bad = 0;
        while (bad < token.size() &&
               (std::isdigit(static_cast<unsigned char>(token[bad])) ||
                std::string("+-eE").find(token[bad]) != std::string::npos ||
                token[bad] == Chars.DecimalSeparator))
          ++bad;
        SetError(kErrIllegalCharacter, std::to_string(bad + 1), token, sourceName);
        return;
      }
      v.Value = value;
    }
  }
}

void ApplyDiagramInputs() {
  // Cleared before the early returns, so that statements from an earlier run do not stay queued
  // when the Diagram takes no part.
  Reader.DiagramStatementQueue.clear();
  if (!Diagram.Shown || !Solver.UseDiagramInput) return;
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  for (TDiagramTextItem& item : Diagram.TextItems) {
    if (item.Kind != dkInput) continue;
    const int32_t index = item.VarIndex;
    if (index <= 0 || index > unit->VariableCount()) continue;
    TVariableRecord& v = unit->Variable(index);
    // A negative order means that the variable is already specified. The Diagram's value is
    // refused and the items after this one are not applied.
    if (v.Order < 0) {
      unit->LastEquation = nullptr;
      SetError(kErrAlreadySpecified, v.Name);
      Err.CalcErrorText = GetMessageText(kErrAlreadySpecified);
      return;
    }
    // Without a valid selection the item keeps the value it has.
    if (item.DropDown && item.DropDown->Selected >= 0 &&
        item.DropDown->Selected < static_cast<int32_t>(item.DropDown->Lines.size())) {
      const std::string line = item.DropDown->Lines[item.DropDown->Selected];
      item.Value = StoreStringValue(line);
      item.Text = CutToCharacters(line, 255);
      // Behind "//" a drop-down line may carry statements: with ";" as separator, "Water // a=1;
      // b=2" queues "a=1" and "b=2".
      const std::size_t slashes = line.find("//");
      if (slashes != std::string::npos) {
        std::string rest = line.substr(slashes + 2);
        for (std::size_t p; (p = rest.find(" =?")) != std::string::npos;) rest.erase(p, 1);
        const char sep = Chars.EquationSeparator;
        while (!(rest = TrimLeft(rest)).empty()) {
          std::size_t at = rest.find(sep);
          // Where the separator is ":", a CALL takes the rest of the line as one statement, since
          // a colon within it would otherwise cut it in two.
          if (sep == ':' && UpperCase(std::string_view(rest).substr(0, 4)) == "CALL")
            at = std::string::npos;
          Compile.CurrentLineNumber = -99;
          const std::string statement = rest.substr(0, at);
          if (statement.find("=?") == std::string::npos)
            Reader.DiagramStatementQueue.push_back(statement);
          rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
        }
        Compile.CurrentLineNumber = 0;
      }
    }
    // For a drop-down line this is the number of the string just stored, otherwise the item's own
    // value.
    v.Value = item.Value;
    v.Mark = 1;
    AddToVariableOrder(index, v.Name);
    RemoveFromVariableOrder(index);
    v.Order = kOrderFixed;
  }
}

}  // namespace kyv
