// The compiler's "$" directives: preference switches, units, the private
// flag, and the requests carried out after the solve.

#include "compiler/directives.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "compiler/char_scan.h"
#include "compiler/common_import.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "compiler/lookup_sources.h"
#include "compiler/statement_reader.h"
#include "core/app_state.h"
#include "core/errors.h"
#include "core/file_question.h"
#include "core/files.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/reference_states.h"
#include "core/string_values.h"
#include "core/tab_width.h"
#include "core/text_helpers.h"
#include "core/unit_system.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/diagram_model.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"
#include "model/warnings.h"
#include "tables/lookup_table_files.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Recognises statements that begin with "$" and either applies them at once or records them in
// CompileRequests for later. HandleDirective filters on the first character, and
// HandleDirectiveRest matches the keyword and passes the statement to one handler, in upper case
// for switches and units, as written where names and files matter. Handlers change shared state
// directly: Options, UnitSystem, Tables, the current program unit or routine, and Err, through
// which failures are reported. Two of them switch Model.CurrentProgramUnit to the main program for
// a variable lookup and put it back. When a "?" in $OPENLOOKUP is answered by a dialog, the source
// text itself is rewritten, and the reader's positions must move with it.
constexpr long double kRadianAngleFactor = 1.0L;

std::string TrimLeft(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return std::string(text.substr(i));
}

std::string Trim(std::string_view text) {
  std::string s = TrimLeft(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string After(std::string_view text, std::size_t from) {
  // A start at or past the end gives an empty string, where substr would throw for one past it, so
  // callers may pass blank + 1 or close + 1 unchecked.
  return from < text.size() ? std::string(text.substr(from)) : std::string();
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr shortens the prefix length to the text, so a text shorter than the prefix simply
  // compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool InRoutineBody() { return Compile.CurrentRoutineIndex > 0; }

// "ON" or "OFF" after the first blank, blanks removed; anything else changes nothing.
void Switch(const std::string& upper, uint8_t& field) {
  // The value starts after the first blank, not at a fixed column, because a keyword is matched by
  // its beginning: "WARNINGS ON" sets the field just as "WARN ON" does.
  const std::size_t blank = upper.find(' ');
  if (blank == std::string::npos) return;
  std::string word;
  for (char c : upper.substr(blank + 1))
    if (c != ' ' && c != '\t') word += c;
  if (word == "ON") field = 1;
  if (word == "OFF") field = 0;
}

void SetArraysWindow(const std::string& upper) {
  Switch(upper, Options.UseArraysWindow);
  // Tests the present setting, not a change of it, so arrays tables still there from earlier are
  // disposed of even when the option was off before this directive.
  if (!Options.UseArraysWindow && Tables.Display(tkArrays).Exists) DisposeAll(tkArrays);
}

// The Parametric window follows at once, as it does for the Preferences box.
void SetSumRow(const std::string& upper) {
  const uint8_t before = Options.TableSumRow;
  Switch(upper, Options.TableSumRow);
  TTableDisplay& d = Tables.Display(tkParametric);
  // With the setting unchanged, or no Parametric table on show, there is nothing to bring up to
  // date; the option itself has already been stored.
  if (Options.TableSumRow == before || !d.Exists || !d.Shown) return;
  d.SumRows = Options.TableSumRow ? 1 : 0;
  d.Shown->SumRows = d.SumRows;
  // The sums are filled in before the hook below tells the window, so that it finds finished
  // values.
  if (d.SumRows)
    for (const auto& column : d.Shown->Columns) FillSumAvg(column->Number);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(tkParametric);
}

void SetUnits(const std::string& upper) {
  // From the keyword's second letter on, so its first word matches nothing.
  const std::string words = Trim(After(upper, 1));
  std::size_t i = 0;
  while (i < words.size()) {
    // Without a further blank, find gives npos and min cuts it to the length; i then becomes size
    // + 1, which ends the loop. Two blanks in a row give an empty word, which is skipped.
    const std::size_t end = std::min(words.find(' ', i), words.size());
    const std::string w = words.substr(i, end - i);
    i = end + 1;
    if (w.empty()) continue;
    ApplyUnitWord(UnitSystem, w, TUnitWordUse::Directive);
  }
  // Worked out after the last word, because the angle unit may stand anywhere in the list. It also
  // runs when no word was recognised, which keeps the factor in step with Radians.
  UnitSystem.AngleFactor = UnitSystem.Radians ? kRadianAngleFactor : kDegreeAngleFactor;
}

void SetPrivate() {
  // The routine is tested first, so inside a routine body its own record is marked and not the
  // program unit. In the main program the directive has no effect but still counts as handled.
  if (InRoutineBody()) {
    if (TRoutineRecord* routine = Routine(Compile.CurrentRoutineIndex)) routine->Private = 1;
  } else if (Model.CurrentProgramUnit && Model.CurrentProgramUnit != Model.MainProgramUnit) {
    Model.CurrentProgramUnit->Private = 1;
  }
}

void SetComplexMode(const std::string& upper) {
  const uint8_t before = Options.ComplexMode;
  Switch(upper, Options.ComplexMode);
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  main->ComplexMode = Options.ComplexMode;
  // Equations compiled in the other mode must be converted by a fresh Check.
  const bool compiledBefore = Compile.ReusableEquations != nullptr;
  // The message and the cancel come only when the mode really changed and equations from an
  // earlier compile are held for reuse; repeating the same setting lets the compile go on.
  if (Options.ComplexMode != before && compiledBefore) {
    ShowMessageBox(GetMessageText(kMsgComplexModeChanged), 1, false);
    Err.CancelRequested = true;
  }
}

// A word naming a string variable of the main program: minus its number, 0
// when it is no string variable name or cannot be made.
int32_t MainStringVariable(const std::string& word) {
  // The one "$" must be the last character with at least one before it: "T$" passes, "$" and
  // "A$B$" do not.
  if (word.size() < 2 || word.back() != '$' || word.find('$') != word.size() - 1) return 0;
  TProgramUnit* saved = Model.CurrentProgramUnit;
  // The lookup works on the current unit, so the main program stands in for it during the call. It
  // is restored before the result is tested, so a failed lookup leaves the same unit current. The
  // index is returned positive; RecordSaveLookup negates it.
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  const int32_t index = FindOrAddVariable(word, Compile.StatementStart);
  Model.CurrentProgramUnit = saved;
  if (index <= 0) return 0;
  Model.MainProgramUnit->Variable(index).IsString = 1;
  return index;
}

std::string UpperExtension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "run.1/data" has no extension, while
  // "run.1/data.txt" gives ".TXT", dot included.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return UpperCase(name.substr(dot));
}

void RecordSaveLookup(const std::string& statement) {
  if (InRoutineBody()) {
    SetError(kErrNotInMainBody, "$SaveLookup");
    return;
  }
  const auto& tabs = Tables.List(tkLookup);
  // Position 8 is the last letter of "$SAVELOOK", the part that was matched, so the search passes
  // over the rest of the keyword and stops at the blank before the arguments.
  const std::size_t blank = statement.find(' ', 8);
  if (tabs.empty() || blank == std::string::npos) {
    SetError(kErrSaveLookup);
    return;
  }
  std::string rest = TrimLeft(After(statement, blank + 1));

  // One number holds either kind of table reference: 0 and up is a position in the Lookup list,
  // below 0 is minus the number of a string variable. Variable numbers start at 1 here, so the two
  // ranges cannot meet.
  int32_t reference = 0;
  if (!rest.empty() && rest[0] == '\'') {
    const std::size_t close = rest.find('\'', 1);
    if (close == std::string::npos) {
      SetError(kErrSaveLookup);
      return;
    }
    const std::string name = rest.substr(1, close - 1);
    rest = TrimLeft(After(rest, close + 1));
    int32_t found = -1;
    for (std::size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i] && SameText(tabs[i]->Name, name)) {
        found = static_cast<int32_t>(i);
        break;
      }
    // An empty name in quotes stands for the table when there is exactly one; with two or more it
    // is an error.
    if (found < 0 && name.empty() && tabs.size() == 1) found = 0;
    if (found < 0) {
      SetError(kErrNoSuchLookupTable, name);
      return;
    }
    reference = found;
  } else {
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string word = rest.substr(0, end);
    rest = TrimLeft(After(rest, end));
    const int32_t index = MainStringVariable(UpperCase(word));
    if (index == 0) {
      // Clears a code the variable lookup may have left before this directive's own error is set.
      Err.CalcErrorCode = 0;
      SetError(kErrNotStringVariable, "Lookup table name", word);
      return;
    }
    reference = -index;
  }

  std::string entry;
  if (!rest.empty() && rest[0] == '?') {
    entry = "?" + std::to_string(Compile.CurrentLineNumber);
  } else if (!rest.empty() && rest[0] == '\'') {
    std::size_t used = 0;
    entry = Trim(DirectiveFileName(rest, true, used));
    if (entry.empty()) {
      SetError(kErrSaveLookup);
      return;
    }
    // The extension is compared in upper case while the entry keeps its letters: "Run1" becomes
    // "Run1.LKT", and "Run1.csv" stays as written.
    const std::string ext = UpperExtension(entry);
    if (ext.empty())
      entry += ".LKT";
    else if (ext != ".LKT" && ext != ".TXT" && ext != ".CSV") {
      SetError(kErrSaveLookupExtension);
      return;
    }
  } else {
    const std::string word = Trim(rest);
    if (word.size() < 2 || word.back() != '$') {
      SetError(kErrDirectiveFileName, "$SaveLookup directive");
      return;
    }
    // The variable is recorded by name; its value is not read here.
    entry = word;
  }
  // Reached after every check has passed, so a rejected directive leaves no request behind.
  CompileRequests.SaveLookupRequested = true;
  CompileRequests.SaveLookupRequests.emplace_back(entry, reference);
}

// The chosen file replaces the "?" where the directive was written, so that
// the next compile does not ask again.
void WriteChosenLookupFile(const std::string& directive, const std::string& chosen) {
  // Unquoted, a blank would split the path at the next compile.
  const std::string inserted =
      (chosen.find(' ') == std::string::npos ? chosen : "'" + chosen + "'") + " ";
  // A queued statement is looked for in the diagram's drop-downs, not in the equations text. The
  // first selected line that contains the directive is rewritten, and the search stops there.
  if (Reader.StatementFromQueue) {
    for (TDiagramTextItem& item : Diagram.TextItems) {
      if (!item.DropDown) continue;
      TDropDown& list = *item.DropDown;
      if (list.Selected < 0 || list.Selected >= static_cast<int32_t>(list.Lines.size())) continue;
      std::string& line = list.Lines[static_cast<std::size_t>(list.Selected)];
      if (UpperCase(line).find(directive) == std::string::npos) continue;
      line = AnswerFileQuestion(line, inserted);
      return;
    }
    return;
  }
  if (Compile.IncludeFileActive || Compile.StatementStart < 0) return;
  TEquationDocument& doc = EquationDocument();
  const int32_t lineNumber = doc.LineFromChar(Compile.StatementStart);
  const std::string before = doc.LineText(lineNumber);
  const std::string after = AnswerFileQuestion(before, inserted);
  // Without a "?" to answer, the text, the reader's position and the saved flag stay untouched.
  if (after == before) return;
  doc.ReplaceLine(lineNumber, after);
  // The reader goes on in the new text: everything after the line moved.
  const int32_t shift = static_cast<int32_t>(after.size()) - static_cast<int32_t>(before.size());
  // Answering "?" with "T.LKT" and its blank lengthens the line by 5, so both positions move on by
  // 5. StatementStart stays, as the change lies behind it. Without the shift the reader would
  // resume inside the old statement.
  Reader.ReadPosition += shift;
  Compile.StatementEnd += shift;
  TakeEquationText(doc);
  doc.SetLineOffset(lineNumber, doc.LineOffset(lineNumber) + shift);
  AppState.ModelSaved = false;
}

// "$OPENLOOKUP file [target$]": loads the file into the Lookup window at
// once (unless it is shown and unchanged) and gives the target the table's name.
void OpenLookup(const std::string& text) {
  if (InRoutineBody()) {
    SetError(kErrNotInMainBody, "$OpenLookup");
    return;
  }
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return;
  const std::string args = TrimLeft(After(text, blank + 1));
  // A quoted name keeps its blanks and apostrophes.
  const bool quoted = !args.empty() && args[0] == '\'';
  std::size_t split = std::min(args.find(' '), args.size());
  // For a quoted name DirectiveFileName also moves split to where the name ends, so this must run
  // before the target is cut off. Unquoted, "DATA.LKT T$" splits at 8 into "DATA.LKT" and "T$".
  std::string file = quoted ? DirectiveFileName(args, false, split) : args.substr(0, split);
  std::string target = Trim(After(args, split));
  const bool stringName = target.size() > 1 && target.find('$') == target.size() - 1;
  // A target that is neither a string name such as "T$" nor an element such as "T$[2]" is dropped;
  // the file is still opened.
  if (!stringName && target.find("$[") == std::string::npos) target.clear();

  if (!quoted && !file.empty() && file[0] == '?') {
    // While drop-downs are being restored or inputs updated no dialog may appear; the directive
    // ends without loading and without an error.
    if (Diagram.RestoringDropDowns || UpdatingInputs) return;
    file = AskFileName({"Open Lookup File", "LKT", kLookupFileFilter, false});
    if (file.empty()) {
      SetError(kErrCancelled);
      return;
    }
    AddLibraryFolder(std::filesystem::path(file).parent_path().string());
    WriteChosenLookupFile("$" + UpperCase(std::string_view(text).substr(1)), TextFromPath(file));
  } else if (!quoted && file.size() > 1 &&
             (file.back() == '$' || file.find("$[") != std::string::npos)) {
    // An unquoted name of this form is read as a string variable, whose Value is the number under
    // which its text is stored. If no such variable is found, the word itself remains as the file
    // name.
    const int32_t index = FindVariableIndex(file);
    if (index > 0 && Model.MainProgramUnit && index <= Model.MainProgramUnit->VariableCount())
      file = PathFromText(
          GetStringValue(static_cast<int32_t>(Model.MainProgramUnit->Variable(index).Value)));
  } else {
    file = PathFromText(file);
  }
  if (file.empty()) return;

  auto& tabs = Tables.List(tkLookup);
  std::string tableName;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (!tabs[i] || !SameText(tabs[i]->SourceFile, file)) continue;
    // A table already loaded from this file is kept if the file's date is unchanged; otherwise it
    // is deleted, and the empty tableName leads to a fresh load. The loop is left either way, so
    // the list is not walked on after a deletion.
    if (LookupFileDate(file) == tabs[i]->SourceFileDate) {
      tableName = tabs[i]->Name;
    } else {
      DeleteSingleTable(tkLookup, tabs[i]->TabNumber);
    }
    break;
  }
  if (tableName.empty()) {
    const int32_t result = OpenLookupTableFile(file);
    // Notes become warnings before the error tests, so they are kept even when the load failed.
    for (const std::string& note : LookupFileNotes) AddWarning(note);
    if (Err.CalcErrorCode > 0) return;
    if (result != 0) {
      // The returned code is used only if the load set none of its own.
      if (Err.CalcErrorCode == 0) Err.CalcErrorCode = result;
      return;
    }
    if (const TTableEntry* shown = Tables.Display(tkLookup).Shown) tableName = shown->Name;
  }
  if (target.empty() || tableName.empty()) return;
  TProgramUnit* saved = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  const int32_t index = FindOrAddVariable(target, Compile.StatementStart);
  if (index > 0) {
    TVariableRecord& v = Model.MainProgramUnit->Variable(index);
    v.Value = StoreStringValue(tableName);
    v.IsString = 1;
    // The target gets its value during the compile, so it is taken out of the variable order
    // before Order is overwritten with the fixed mark.
    RemoveFromVariableOrder(index);
    v.Order = kOrderFixed;
  }
  Model.CurrentProgramUnit = saved;
}

}  // namespace

std::string AnswerFileQuestion(const std::string& line, const std::string& replacement) {
  const std::size_t mark = line.find(" ?");
  if (mark == std::string::npos || line.find("??") != std::string::npos) return line;
  // The blank before the "?" stays and the "?" goes: "$OPENLOOKUP ? T$" with "A.LKT " gives
  // "$OPENLOOKUP A.LKT  T$". The doubled blank does no harm, as the target is trimmed.
  return line.substr(0, mark + 1) + replacement + line.substr(mark + 2);
}

// Every statement passes here: most leave on their first character, in a
// call that makes no frame for the rest.
[[gnu::noinline]] static bool HandleDirectiveRest(std::string& statement);

bool HandleDirective(std::string& statement) {
  const std::size_t first = FirstNotOf(statement, ' ', '\t');
  if (first == std::string::npos || statement[first] != '$') return false;
  return HandleDirectiveRest(statement);
}

static bool HandleDirectiveRest(std::string& statement) {
  const std::string text = Trim(statement);
  if (text.empty() || text[0] != '$') return false;
  const std::string upper = UpperCase(std::string_view(text).substr(1));

  // Matched by prefix, first hit wins, so "$SAVELOOKUP" is found through "SAVELOOK". No entry here
  // begins another; a new one that does must stand after the longer word.
  static constexpr std::array<std::string_view, 15> kKeywords = {
      "WARN", "LOCAL", "CHECKUNITS", "UNITS", "PRIVATE", "TABWIDTH", "SAVELOOK",
      "INTEGRAL", "EXPORT", "IMPORT", "OPENLOOK", "ARRAY", "COMPLEX", "SUMROW", "REFERENCE"};
  std::string_view keyword;
  for (std::string_view k : kKeywords)
    if (StartsWith(upper, k)) {
      keyword = k;
      break;
    }
  // An unknown "$" word is not an error here: false leaves the statement to the handlers that
  // follow.
  if (keyword.empty()) return false;

  if (keyword == "WARN") Switch(upper, Options.DisplayWarnings);
  else if (keyword == "LOCAL") Switch(upper, Options.ShowLocalValues);
  else if (keyword == "CHECKUNITS") Switch(upper, Options.AutoCheckUnits);
  else if (keyword == "ARRAY") SetArraysWindow(upper);
  else if (keyword == "SUMROW") SetSumRow(upper);
  else if (keyword == "COMPLEX") SetComplexMode(upper);
  else if (keyword == "UNITS") SetUnits(upper);
  else if (keyword == "PRIVATE") SetPrivate();
  else if (keyword == "TABWIDTH") HandleTabWidthDirective(upper);
  else if (keyword == "REFERENCE") HandleReferenceDirective(upper);
  else if (keyword == "SAVELOOK") RecordSaveLookup(text);
  else if (keyword == "INTEGRAL") {
    const std::size_t blank = text.find(' ');
    // A single field, so a later $INTEGRAL directive replaces an earlier one, whereas exports add
    // up in a list.
    if (blank != std::string::npos) CompileRequests.IntegralTableRequest = TrimLeft(After(text, blank + 1));
  } else if (keyword == "EXPORT") {
    CompileRequests.ExportRequests.push_back(TrimLeft(After(text, 7)));
  } else if (keyword == "IMPORT") {
    // Both "$IMPORT" and "$EXPORT" are 7 characters long, hence the 7. The import is carried out
    // now, so its values are there for the statements that follow.
    ImportValues(TrimLeft(After(text, 7)));
  } else if (keyword == "OPENLOOK") {
    OpenLookup(text);
  }
  return true;
}

}  // namespace kyv
