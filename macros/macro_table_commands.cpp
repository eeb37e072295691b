// The macro commands that build, fill, solve and save tables and write the
// Solution window to a file. They work on the engine's table store, so a
// macro played with nobody at the screen changes the same tables a window
// would show.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "macros/macro_commands.h"
#include "macros/macro_language.h"
#include "model/compile_state.h"
#include "model/solve_state.h"
#include "model/variables.h"
#include "results/debug_report.h"
#include "results/solution_text.h"
#include "solver/solve_table.h"
#include "tables/lookup_table_files.h"
#include "tables/table_cells.h"
#include "tables/table_commands.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"
#include "tables/table_save.h"

namespace kyv {

namespace {

constexpr std::size_t kNameRoom = 30;

const char* KindName(int32_t kind) {
  switch (kind) {
    case tkParametric: return "Parametric";
    case tkLookup: return "Lookup";
    case tkArrays: return "Arrays";
    default: return "Integral";
  }
}

std::string NextItem(std::string& rest) {
  std::string item;
  SplitMacroItem(rest, item);
  return item;
}

// A name's first kNameRoom characters: a letter held as the mark and its
// code is one of them, and is never cut.
std::string NameRoom(const std::string& text) { return CutToCharacters(text, kNameRoom); }

// Quote marks gone (343 pending for an odd count), cut to a name's room.
std::string TableName(std::string item) {
  RemoveQuoteMarks(item);
  return NameRoom(item);
}

// A name with one quote mark at each end loses them; other names stay.
std::string WithoutEnclosingQuotes(const std::string& item) {
  if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'') return item.substr(1, item.size() - 2);
  return item;
}

bool Whole(const std::string& text, int& value) {
  std::string t = text;
  StripBlanks(t);
  if (t.empty()) return false;
  std::size_t used = 0;
  try {
    const long n = std::stol(t, &used, 10);
    if (used != t.size() || n < INT32_MIN || n > INT32_MAX) return false;
    value = static_cast<int>(n);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// A number written with a point, whatever the locale.
bool PlainNumber(const std::string& text, Extended& value) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && p == end;
}

bool SelectTable(int32_t kind, const std::string& name) {
  int32_t tab = 0;
  return ExistingName(kind, name, tab) && TabControl1Change(kind, tab);
}

// A composed text from a catalogue message: shown in window play, logged
// in file play.
void ComposedMessage(int32_t code, const std::string& a1 = {}, const std::string& a2 = {},
                     const std::string& a3 = {}) {
  SetError(code, a1, a2, a3);
  const std::string text = GetMessageText(code);
  Err.CalcErrorCode = 0;
  MacroMessage(text);
}

}  // namespace

// ---- Solve Table ------------------------------------------------------------------

bool MacroSolveTable(const std::string& upper) {
  std::string log;
  // What held each constrained run, as the SOLVE command logs it, taken
  // while the run's values stand.
  std::vector<std::string> constrained;
  const bool taken = RunSolveTableMacro(upper, log, [&constrained](int32_t run) {
    const std::string prefix = "Run " + std::to_string(run) + ": ";
    const TConstrainedLines lines = ConstrainedLines();
    for (const std::string& text : lines.Variables)
      constrained.push_back(prefix + "Constrained variable: " + text);
    for (const std::string& text : lines.Equations)
      constrained.push_back(prefix + "Constrained equation: " + text);
  });
  if (!taken) return false;
  if (!log.empty()) MacroLogWrite(log);
  for (const std::string& line : constrained) MacroOutcomeWrite(line);
  return true;
}

// ---- Saving -----------------------------------------------------------------------

namespace {

// Whether a save line's first item was meant as a table's name: it is
// quoted (a file name would be so only when it holds a blank) and a file
// stands after it, so taking it for the file would refuse the line for what
// follows rather than for the table it names.
bool NamesMissingTable(const std::string& nameItem, const std::string& afterName) {
  if (nameItem.empty() || (nameItem.front() != '\'' && nameItem.front() != '"')) return false;
  std::string tail = UpperCase(afterName);
  StripBlanks(tail);
  return !tail.empty() && tail != "APPEND" && tail != "/APPEND";
}

}  // namespace

int ParseSaveCommand(const char* keyword, const std::string& trimmed, std::string& fileName, bool& append) {
  std::string rest = trimmed;
  if (UpperCase(NextItem(rest)).rfind(keyword, 0) != 0) return -1;
  const std::string key = keyword;
  const int32_t kind = key == "SAVETABLE" ? tkParametric : key == "SAVELOOK" ? tkLookup : 0;
  if (kind != 0) {
    if (!Tables.Display(kind).Exists) return -1;
    const std::string nameItem = NextItem(rest);
    int32_t tab = 0;
    std::string name = nameItem;
    RemoveQuoteMarks(name);
    if (ExistingName(kind, name, tab)) {
      TabControl1Change(kind, tab);
    } else if (NamesMissingTable(nameItem, rest)) {
      SetError(kind == tkLookup ? kErrNoSuchLookupTable : kErrNoParametricTable, name);
      return 0;
    } else {
      // A line that names no table ("SaveTable FILE  /APPEND", as recorded)
      // saves the displayed one, and its first item is the file: what
      // follows it is checked as the file's rest, so that an unquoted name
      // with a blank is refused rather than cut to another file.
      if (Err.CalcErrorCode == kErrUnmatchedQuotes) ClearError();
      rest = trimmed;
      NextItem(rest);
    }
  }
  append = false;
  if (!TakeMacroFileItem(rest, fileName)) return 0;
  // After the name only the request to append may stand.
  std::string tail = UpperCase(rest);
  StripBlanks(tail);
  if (tail == "APPEND" || tail == "/APPEND")
    append = true;
  else if (!NothingAfterFileItem(fileName, rest))
    return 0;
  if (fileName.size() <= 3) return 0;
  return 1;
}

bool MacroSaveCommand(const char* keyword, const std::string& trimmed) {
  std::string file;
  bool append = false;
  const int found = ParseSaveCommand(keyword, trimmed, file, append);
  if (found < 0) return false;
  if (found == 0) return true;
  const std::string key = keyword;
  if (key == "SAVESOL") {
    MacroLogWrite("Saving Solution Window to file " + file);
    // What the variables hold after a failed solve, or before any solve,
    // is no solution: the file is left as it was.
    if (!SolutionToSave()) {
      Err.CalcErrorCode = kErrComposed;
      Err.CalcErrorText = NoSolutionToSaveText();
      return true;
    }
    SaveSolution(PathFromText(file), append);
    NameFileInFailure(file);
    return true;
  }
  const int32_t kind = key == "SAVETABLE" ? tkParametric : key == "SAVELOOK" ? tkLookup : tkArrays;
  MacroLogWrite(std::string("Saving ") + KindName(kind) + " Table to file " + file);
  if (!Tables.Display(kind).Exists) {
    // Nothing to write: an empty file would pass for a saved table.
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = CatalogueTextWith(kErrNoTableToSave, KindName(kind));
    return true;
  }
  // A Lookup table goes in the form of its file's name, which OPENLOOK and
  // $OPENLOOKUP read back; appended, it is a results file as the others are.
  if (kind == tkLookup && !append) {
    SaveLookupTableFile(PathFromText(file));
    NameFileInFailure(file);
    return true;
  }
  SaveTable(kind, PathFromText(file), append);
  NameFileInFailure(file);
  return true;
}

// ---- New Parametric table ------------------------------------------------------------

bool MacroNewTable(const std::string& trimmed) {
  const std::string upper = UpperCase(trimmed);
  const std::size_t blank = upper.find(' ');
  if (blank == std::string::npos) {
    SetError(kErrNewTableFormat);
    return true;
  }
  std::string rest = upper.substr(blank + 1);
  const std::string name = NameRoom(WithoutEnclosingQuotes(NextItem(rest)));
  if (name.empty()) return true;
  std::string runsItem = NextItem(rest);
  if (runsItem.rfind("ROW", 0) == 0 || runsItem.rfind("RUN", 0) == 0) runsItem = NextItem(rest);
  int runs = 0;
  if (!runsItem.empty() && !MacroWholeNumber(runsItem, "The number of runs of NEWTABLE", runs)) return true;
  if (runs <= 0) return true;
  MacroLogWrite("Creating Parametric Table '" + name + "' with " + std::to_string(runs) +
                " rows and variables " + rest);
  std::vector<int16_t> variables;
  while (!rest.empty()) {
    const std::string item = NextItem(rest);
    if (item.empty()) break;
    const int32_t index = FindOrAddVariable(NameRoom(item), 0);
    if (index <= 0) break;
    variables.push_back(static_cast<int16_t>(index));
  }
  if (Err.CalcErrorCode > 0 || variables.empty()) return true;
  const std::vector<int16_t> before = Tables.ParametricVariables;
  Tables.ParametricVariables = variables;
  if (!NewParametricTable(runs, name)) Tables.ParametricVariables = before;
  return true;
}

// ---- Alter values -----------------------------------------------------------------------

bool MacroAlterValues(const std::string& trimmed) {
  const std::string line = UpperCase(trimmed);
  if (!Tables.Display(tkParametric).Exists) {
    SetError(kErrNoParametricWindow);
    return true;
  }
  Extended value = 1;
  int firstRow = 1;
  int lastRow = Tables.TableRows[tkParametric];
  std::string rest = line;
  NextItem(rest);
  const std::string name = TableName(NextItem(rest));
  if (Err.CalcErrorCode > 0) return true;
  if (!SelectTable(tkParametric, name)) {
    SetError(kErrNoParametricWindow);
    return true;
  }
  const std::string variable = NameRoom(NextItem(rest));
  const int32_t index = variable.empty() ? 0 : FindOrAddVariable(variable, 0);
  const auto& columns = Tables.ParametricVariables;
  const auto at = std::find(columns.begin(), columns.end(), static_cast<int16_t>(index));
  if (index <= 0 || at == columns.end()) {
    if (Err.CalcErrorCode > 0) ClearError();
    SetError(kErrNotInParametricTable, "Variable " + variable);
    MacroLogWrite(GetMessageText(kErrNotInParametricTable) + " " + trimmed);
    ClearError();
    return true;
  }
  const int32_t column = static_cast<int32_t>(at - columns.begin()) + 1;
  bool found = false;
  if (StrVarType(tkParametric, column, found)) {
    // A series of numbers would land in the column as text indexes.
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = CatalogueTextWith(kErrAlterTextColumn, variable);
    return true;
  }
  std::string log = "Altering values for " + variable + "  ";
  enum { kNone, kAdd, kMultiply } operation = kNone;
  Extended step = 0;
  auto bad = [&] { SetError(kErrUnrecognizedCommand, CutToCharacters(trimmed, 120)); };
  while (!rest.empty()) {
    const std::string item = NextItem(rest);
    if (item == "ROWS") continue;
    if (item.find("..") != std::string::npos) {
      const std::size_t dots = item.find("..");
      if (!Whole(item.substr(0, dots), firstRow) || !Whole(item.substr(dots + 2), lastRow)) return bad(), true;
      log += std::to_string(firstRow) + ".." + std::to_string(lastRow) + "  ";
    } else if (item == "FIRST") {
      const std::string v = NextItem(rest);
      if (!TryStrToFloatLocale(v, value)) return bad(), true;
      log += "First=" + v + "  ";
    } else if (item == "CLEAR") {
      operation = kAdd;
      value = EmptyValue;
      step = 0;
      log += "Clear ";
    } else if (item == "LAST") {
      const std::string v = NextItem(rest);
      Extended last = 0;
      if (!TryStrToFloatLocale(v, last)) return bad(), true;
      if (lastRow == firstRow) {
        Err.CalcErrorCode = kErrComposed;
        Err.CalcErrorText = CatalogueText(kErrAlterLastRow);
        return true;
      }
      operation = kAdd;
      step = (last - value) / static_cast<Extended>(lastRow - firstRow);
      log += "Last=" + v + "  ";
    } else if (item.rfind("INC", 0) == 0) {
      const std::string v = NextItem(rest);
      if (!TryStrToFloatLocale(v, step)) return bad(), true;
      operation = kAdd;
      log += "Inc=" + v + "  ";
    } else if (item.rfind("MULT", 0) == 0) {
      const std::string v = NextItem(rest);
      if (!PlainNumber(v, step)) return bad(), true;
      operation = kMultiply;
      log += "Mult=" + v + "  ";
    }
  }
  if (operation == kNone) {
    MacroLogPut(log);
    return true;
  }
  // Rows beyond the table (or the Sum row) are not the column's runs.
  const int32_t rows = Tables.TableRows[tkParametric];
  // Added steps are counted from the first value, as the Alter Values dialog
  // does: a series through zero meets 0.
  const Extended first = value;
  for (int row = firstRow; row <= lastRow; ++row) {
    if (row >= 1 && row <= rows) SetmyCell(tkParametric, 0, 1, 1, column, row, value);
    if (value == EmptyValue) continue;
    value = operation == kMultiply ? value * step : SeriesValue(first, step, row + 1 - firstRow);
  }
  MacroLogWrite(log);
  return true;
}

// ---- Cells -------------------------------------------------------------------------------

namespace {

// A value written whole in quote marks, each quote mark in it doubled, as
// the recorder writes a text that holds blanks, separators or quote marks.
bool UnquotedValue(const std::string& value, std::string& text) {
  if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') return false;
  text.clear();
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\'') {
      if (i + 2 >= value.size() || value[i + 1] != '\'') return false;
      ++i;
    }
    text += value[i];
  }
  return true;
}

}  // namespace

bool MacroCellAssignment(const std::string& trimmed) {
  // The value is the whole rest of the line, in the case it is written in (a
  // string cell takes it as typed); the rest of the line is read in upper case.
  std::string written = trimmed;
  NextItem(written);
  while (!written.empty() && static_cast<unsigned char>(written.back()) <= ' ') written.pop_back();
  std::string rest = UpperCase(trimmed);
  const std::string item = NextItem(rest);
  const int32_t kind = item.rfind("PARAMETRIC[", 0) == 0 ? tkParametric : tkLookup;
  const std::string inside = item.substr(item.find('[') + 1);
  const char sep = Chars.ListSeparator;
  const std::size_t s1 = inside.find(sep);
  if (s1 == std::string::npos) return false;
  const std::size_t s2 = inside.find(sep, s1 + 1);
  if (s2 == std::string::npos || inside.size() <= s2 + 1) return false;
  const std::string name = WithoutEnclosingQuotes(inside.substr(0, s1));
  const std::string rowText = inside.substr(s1 + 1, s2 - s1 - 1);
  const std::string columnText = inside.substr(s2 + 1, inside.size() - s2 - 2);
  int32_t tab = 0;
  int row = 0;
  int column = 0;
  if (!Tables.Display(kind).Exists || !ExistingName(kind, name, tab) || !Whole(rowText, row) ||
      !Whole(columnText, column))
    return false;
  // A value in quote marks is their text exactly; any other is the text as
  // written, as older recorders wrote every value.
  std::string valueText = written;
  const bool quoted = UnquotedValue(written, valueText);
  int32_t rows = 0;
  int32_t columns = 0;
  MultipleTableRowsCols(kind, tab, rows, columns);
  if (row < 1 || row > rows) {
    ComposedMessage(kErrRowRange, std::to_string(row), KindName(kind));
    return true;
  }
  if (column < 1 || column > columns) {
    ComposedMessage(kErrColumnRange, std::to_string(column), KindName(kind));
    return true;
  }
  // The column's type is that of the named table, which need not be shown.
  bool isString = false;
  if (const TTableEntry* table = AddressedTable(kind, tab))
    if (column <= static_cast<int32_t>(table->Columns.size())) isString = table->Columns[column - 1]->IsString;
  Extended value = EmptyValue;
  if (isString && quoted) {
    value = StoreExactStringValue(valueText);
  } else if (valueText.empty()) {
    value = EmptyValue;
  } else if (isString) {
    value = StoreStringValue(valueText);
  } else if (!TryStrToFloatLocale(valueText, value)) {
    ComposedMessage(kErrNonNumericCell, std::to_string(row), std::to_string(column),
                    KindName(kind));
    return true;
  }
  SetmyCell(kind, tab, 1, 1, column, row, value);
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(kind);
  MacroLogWrite("");
  return true;
}

// ---- Lookup tables -----------------------------------------------------------------------

bool MacroNewLookup(const std::string& upper) {
  std::string rest = upper;
  NextItem(rest);
  const std::string name = NameRoom(WithoutEnclosingQuotes(NextItem(rest)));
  if (name.empty()) return true;
  int rows = 0;
  int columns = 0;
  while (!rest.empty()) {
    const std::string item = NextItem(rest);
    if (item == "ROWS" && !MacroWholeNumber(NextItem(rest), "The ROWS of NEWLOOK", rows)) return true;
    if (item == "COLS" && !MacroWholeNumber(NextItem(rest), "The COLS of NEWLOOK", columns)) return true;
  }
  if (rows < 1 || rows > kMaxLookupRows || columns < 1 || columns > kMaxLookupColumns) {
    Err.CalcErrorCode = kErrComposed;
    Err.CalcErrorText = CatalogueTextWith(kErrNewLookSize, std::to_string(kMaxLookupRows),
                                          std::to_string(kMaxLookupColumns));
    return true;
  }
  if (!NewTable(tkLookup, rows, columns, name)) return true;
  MultipleTableRefresh(tkLookup);
  MacroLogWrite("New Lookup Table '" + name + "' with " + std::to_string(rows) + " rows and " +
                std::to_string(columns) + " columns.");
  return true;
}

bool MacroOpenLookup(const std::string& trimmed) {
  std::string rest = trimmed;
  NextItem(rest);
  // The name keeps its case: another case is matched only where the name
  // as written does not exist.
  std::string name;
  if (!TakeMacroFileItem(rest, name) || !NothingAfterFileItem(name, rest)) return true;
  const std::string file = FindFileInLibraryPath(PathFromText(name));
  if (file.empty()) {
    SetError(kErrNotFound, name);
    MacroMessage(GetMessageText(kErrNotFound));
    return true;
  }
  MacroLogWrite("Opening Lookup File " + name);
  OpenLookupTableFile(file);
  for (const std::string& note : LookupFileNotes) MacroLogWrite(note);
  return true;
}

// ---- Paste -------------------------------------------------------------------------------

bool MacroPaste(const std::string& upper) {
  std::string rest = upper;
  NextItem(rest);
  int32_t kind = 0;
  int row = 1;
  int column = 1;
  while (!rest.empty()) {
    const std::string item = NextItem(rest);
    RemoveQuoteMarks(rest);
    if (Err.CalcErrorCode > 0) return true;
    int32_t tab = 0;
    if (item == "PARAMETRIC" || item == "LOOKUP") {
      const int32_t k = item == "PARAMETRIC" ? tkParametric : tkLookup;
      if (Tables.Display(k).Exists) kind = k;
    } else if (kind != 0 && ExistingName(kind, item, tab)) {
      TabControl1Change(kind, tab);
    } else if (item.size() > 1 && (item[0] == 'R' || item[0] == 'C') &&
               (std::isdigit(static_cast<unsigned char>(item[1])) || item[1] == Chars.DecimalSeparator)) {
      if (!MacroWholeNumber(item.substr(1), item[0] == 'R' ? "The row of PASTE" : "The column of PASTE",
                            item[0] == 'R' ? row : column))
        return true;
    }
  }
  if (kind != 0) Paste(kind, row, column);
  return true;
}

}  // namespace kyv
