// The Tables menu commands on the table store: new Parametric and Lookup
// tables, runs, rows, columns and deletions; the dialogs only collect choices.

#include "tables/table_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "platform/user_interface.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"

namespace kyv {

namespace {

// Null unless the kind's window exists, even if Shown still points at an entry, so one null test
// covers both cases for the callers.
TTableEntry* Displayed(int32_t kind) {
  TTableDisplay& d = Tables.Display(kind);
  return d.Exists ? d.Shown : nullptr;
}

// A negative stored count reads as 0, so the clamps and the R + n arithmetic of the commands start
// from a real row count.
int32_t Rows(int32_t kind) { return std::max(Tables.TableRows[kind], 0); }

// The names come in list order, so caption i belongs to tab i + 1; the choosers rely on this when
// they turn a picked caption into a tab number.
std::vector<std::string> TabCaptions(int32_t kind) {
  std::vector<std::string> names;
  for (const auto& e : Tables.List(static_cast<TTableKind>(kind))) names.push_back(e->Name);
  return names;
}

// Tabs count from 1 and the dialogs' choice lists from 0: tab 3 is choice 2. A current tab of 0
// also gives choice 0 rather than -1.
int32_t CurrentTabIndex(int32_t kind) { return std::max(Tables.Display(kind).CurrentTab - 1, 0); }

// Both hooks are optional and are tested before the call. The view is told of the loaded table
// first, so the repaint follows the new layout.
void Relayout(int32_t kind) {
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(kind);
}

// Text of blanks alone gives an empty string, which the callers treat as no entry at all.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Equations that read the Parametric table or step INTEGRAL are shown again
// from the table once their text is gone, so a changed table shows through.
void ReleaseParametricEquationTexts() {
  ReleaseTableValueEquationTexts();
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get())
    if (!e->Extras().Integrals.empty()) e->Text.clear();
}

// Only the last character is tested, so a name such as X[3] counts as an array element.
bool IsArrayElement(const std::string& name) { return !name.empty() && name.back() == ']'; }

TVarItem ItemOf(const TProgramUnit& unit, int32_t index) {
  return {unit.Variable(index).Name, index, false};
}

// The displayed table's variables into the table list, out of the variable list.
void FillTableListFromTable(TNewTableModel& m) {
  // VarList must already be filled, with TableList empty at that time, so that each column's
  // variable can be found there and moved across. Called before FillVarList, this would find
  // nothing to take out of the variable list.
  m.TableList.clear();
  if (const TTableEntry* e = Displayed(tkParametric)) {
    const TProgramUnit* unit = Model.CurrentProgramUnit;
    for (const auto& c : e->Columns) {
      auto it = std::find_if(m.VarList.begin(), m.VarList.end(),
                             [&](const TVarItem& v) { return v.Index == c->Variable; });
      if (it != m.VarList.end()) {
        m.TableList.push_back({it->Name, it->Index, false});
        // The variable leaves the variable list, so it can't be offered a second time while it is
        // a column.
        m.VarList.erase(it);
      } else if (unit && c->Variable >= 1 && c->Variable <= unit->VariableCount()) {
        // The variable exists but VarList does not offer it, for instance an array element while
        // ShowArrayVars is off. Its column must still be listed, since InsertModeOK drops the
        // columns that TableList lacks.
        m.TableList.push_back(ItemOf(*unit, c->Variable));
      } else {
        // A column whose number is not a variable of the program unit is listed under its own
        // header. The index is kept, because InsertModeOK matches columns by it.
        m.TableList.push_back({c->Header, c->Variable, false});
      }
    }
  }
}

// Moves the selected items of `from` into `to`, at the insert position when given.
void MoveSelected(std::vector<TVarItem>& from, std::vector<TVarItem>& to, int32_t position) {
  // The selected items are collected first and keep their relative order, however scattered they
  // were. They arrive unselected, and the target's own selection is cleared too.
  std::vector<TVarItem> moved;
  for (auto it = from.begin(); it != from.end();) {
    if (it->Selected) {
      moved.push_back(*it);
      moved.back().Selected = false;
      it = from.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& v : to) v.Selected = false;
  // The position is the number of items that stay in front: 2 in a list of five puts the moved
  // items third, and 9 is cut to 5, the end. A position of 0 or less appends.
  if (position >= 1) {
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(position), to.size());
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
  } else {
    to.insert(to.end(), moved.begin(), moved.end());
  }
}

// Copies name, format and string type from the variable into the column. The index is the
// variable's 1-based number, and it is what later ties the column to its variable.
void BindColumn(TTableColumn& c, const TVariableRecord& v, int32_t index) {
  c.Variable = index;
  c.Header = CutToCharacters(v.Name, 30);
  c.FormatStyle = v.Format;
  c.FormatDigits = static_cast<uint8_t>(v.Digits);
  c.IsString = v.IsString ? 1 : 0;
}

// Rebuilds the displayed table's columns in the order of TableList. A column whose variable is
// still listed is moved with its values, a new variable gets a fresh column, and a column no
// longer listed is released when the new chain replaces the old one.
bool InsertModeOK(TNewTableModel& m) {
  TTableEntry* e = Displayed(tkParametric);
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!e || !unit) return false;
  // Marks may remain from an earlier call, so they are cleared first. With columns X, Y, Z and the
  // list Z, X, W the marks become X = 2, Y = 0, Z = 1: W finds no column and gets a new one, and Y
  // is dropped.
  for (auto& c : e->Columns) c->Mark = 0;
  for (std::size_t i = 0; i < m.TableList.size(); ++i)
    for (auto& c : e->Columns)
      if (c->Variable == m.TableList[i].Index) c->Mark = static_cast<int32_t>(i + 1);
  const int32_t rows = Rows(tkParametric);
  std::vector<TableColumnPtr> chain;
  std::vector<int16_t> variables;
  for (std::size_t i = 0; i < m.TableList.size(); ++i) {
    const int32_t number = static_cast<int32_t>(i + 1);
    // Columns taken by earlier passes have been moved out of the vector, so the pointer is tested
    // before its mark is read.
    auto old = std::find_if(e->Columns.begin(), e->Columns.end(),
                            [&](const TableColumnPtr& c) { return c && c->Mark == number; });
    TableColumnPtr column;
    if (old != e->Columns.end()) {
      column = std::move(*old);
    } else {
      // NewTableColumn takes one more than the number of rows: a table of 10 runs passes 11.
      column = NewTableColumn(rows + 1, TableKindToWindowSlot(tkParametric));
      if (!column) {
        SetError(kErrNotEnoughMemory);
        ShowMessageBox(GetMessageText(kErrNotEnoughMemory), 0, true);
        return false;
      }
      const int32_t index = m.TableList[i].Index;
      if (index < 1 || index > unit->VariableCount()) return false;
      BindColumn(*column, unit->Variable(index), index);
    }
    // Column numbers are positions in the table, so a moved column is renumbered along with the
    // new ones.
    column->Number = number;
    variables.push_back(static_cast<int16_t>(column->Variable));
    chain.push_back(std::move(column));
  }
  // The columns, ParametricVariables and TableCols describe the same table and are replaced
  // together, in the same order. NewParametricTable later reads ParametricVariables to build a
  // table with the same columns.
  e->Columns = std::move(chain);
  Tables.ParametricVariables = variables;
  Tables.TableCols[tkParametric] = static_cast<int32_t>(variables.size());
  return true;
}

}  // namespace

// ---- New Parametric Table and Insert/Delete Vars ------------------------------------

bool TNewTableModel::AddEnabled() const {
  return std::any_of(VarList.begin(), VarList.end(), [](const TVarItem& v) { return v.Selected; });
}

bool TNewTableModel::RemoveEnabled() const {
  return std::any_of(TableList.begin(), TableList.end(), [](const TVarItem& v) { return v.Selected; });
}

bool NewTableAvailable() {
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  return unit && unit->VariableCount() > 0;
}

// Lists the variables that can still be added. Whatever is in m.TableList is left out, so
// TableList must hold its intended contents before the call: empty when a table is about to be
// read in, the user's choices when only the array filter changes.
void FillVarList(TNewTableModel& m) {
  m.VarList.clear();
  const TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  auto listed = [&](int32_t index) {
    return std::any_of(m.TableList.begin(), m.TableList.end(),
                       [index](const TVarItem& v) { return v.Index == index; });
  };
  // The equations' variables in display order, then the model's others (the
  // columns of Parametric tables no equation names).
  std::vector<int32_t> order(unit->ListedOrder.begin(), unit->ListedOrder.end());
  // The marks count from 0 and variables from 1, hence i - 1 below. Variables already in the
  // display order are not appended again.
  const std::vector<bool> inModel = ModelVariableMarks(*unit);
  for (int32_t i = 1; i <= unit->VariableCount(); ++i)
    if (inModel[i - 1] && std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  for (int32_t index : order) {
    if (index < 1 || index > unit->VariableCount()) continue;
    const std::string& name = unit->Variable(index).Name;
    // Nameless variables and those whose name begins with @ are never offered.
    if (name.empty() || name[0] == '@') continue;
    if (IsArrayElement(name) && !m.ShowArrayVars) continue;
    if (listed(index)) continue;
    m.VarList.push_back(ItemOf(*unit, index));
  }
}

// Prepares the dialog for either a new table or a change of the displayed table's variables. Only
// the model is filled here; the table itself changes in NewTableOK.
void NewTableOpen(TNewTableModel& m, bool insertMode, bool tableChoiceEnabled, int32_t insertPosition) {
  m.InsertMode = insertMode;
  m.TableChoiceEnabled = tableChoiceEnabled;
  m.InsertPosition = insertPosition;
  const bool exists = Tables.Display(tkParametric).Exists;
  // An undo is made only when there is a window to restore. UndoMade records that, so Cancel
  // disposes of an undo only if this dialog made one.
  m.UndoMade = exists && MakeUndo(tkParametric);
  m.TableList.clear();
  // Runs while TableList is empty, so that in insert mode FillTableListFromTable finds the
  // columns' variables in VarList and moves them over.
  FillVarList(m);
  if (insertMode) {
    m.Caption = "Insert/Delete Variables";
    m.TableNames = TabCaptions(tkParametric);
    m.TableChoice = CurrentTabIndex(tkParametric);
    FillTableListFromTable(m);
  } else {
    m.Caption = "New Parametric Table";
    // The suggestion is the tab count plus one: with two tables it is Table 3. It may already be
    // in use, since tabs can be deleted; NewTableOK deals with a name that exists.
    m.TableName = exists ? "Table " + std::to_string(Tables.List(tkParametric).size() + 1) : "Table 1";
  }
}

// Rebuilds the variable list from the model, so selections in it are lost. The table list stays,
// with any array elements already chosen.
void NewTableShowArrayVars(TNewTableModel& m, bool show) {
  m.ShowArrayVars = show;
  FillVarList(m);
}

void NewTableAdd(TNewTableModel& m) { MoveSelected(m.VarList, m.TableList, m.InsertPosition); }

// Removed variables go to the end of the variable list, not back to their place in the display
// order; the next FillVarList restores that order.
void NewTableRemove(TNewTableModel& m) { MoveSelected(m.TableList, m.VarList, -1); }

// Both positions count from 0, and the target is the item's final position: moving 0 to 2 in A B C
// D gives B C A D. A target outside the list is clamped, while a bad source leaves the list as it
// is.
void NewTableMoveWithin(TNewTableModel& m, int32_t from, int32_t to) {
  const int32_t n = static_cast<int32_t>(m.TableList.size());
  if (from < 0 || from >= n) return;
  to = std::clamp(to, 0, n - 1);
  TVarItem item = m.TableList[from];
  m.TableList.erase(m.TableList.begin() + from);
  m.TableList.insert(m.TableList.begin() + to, item);
}

void NewTableChooseTable(TNewTableModel& m, int32_t tab) {
  if (tab < 0 || tab >= static_cast<int32_t>(m.TableNames.size())) return;
  TabControl1Change(tkParametric, tab + 1);
  // The tab change can be refused when a cell being edited can't be committed, so the choice is
  // read back from the display instead of being taken from the argument.
  m.TableChoice = CurrentTabIndex(tkParametric);
  m.UndoMade = MakeUndo(tkParametric);
  m.TableList.clear();
  FillVarList(m);
  FillTableListFromTable(m);
}

// Carries out the dialog in either mode. Both end the same way: equation texts that depend on the
// table are released, the displayed state is stored into its entry, and the view is laid out
// again.
TNewTableResult NewTableOK(TNewTableModel& m) {
  if (m.TableList.empty()) return TNewTableResult::Failed;
  if (m.InsertMode) {
    if (!InsertModeOK(m)) return TNewTableResult::Failed;
    AppState.ModelSaved = false;
  } else {
    std::string name = Trimmed(m.TableName);
    if (name.empty()) {
      platform::UI().Beep();
      return TNewTableResult::EmptyName;
    }
    if (Tables.Display(tkParametric).Exists) {
      // The displayed table is stored in its entry before the new tab takes its place.
      MultipleTableRefresh(tkParametric);
      int32_t tab = 0;
      // A name in use is not refused but extended: a second Table 1 becomes Table 1(copy). The
      // extended name is also the one recorded in the macro and returned in the model.
      if (ExistingName(tkParametric, name, tab)) name += "(copy)";
    }
    const int32_t runs = std::clamp(m.Runs, 1, kMaxParametricRuns);
    std::vector<int16_t> variables;
    for (const auto& v : m.TableList) variables.push_back(static_cast<int16_t>(v.Index));
    platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
    if (!NewTable(tkParametric, runs, static_cast<int32_t>(variables.size()), name, variables))
      return TNewTableResult::Failed;
    // The run range starts as the whole new table, using the clamped count and not the one typed.
    Tables.ParametricRunRange = {1, runs};
    AppState.ModelSaved = false;
    m.TableName = name;
    if (Automation.MacroRecording) {
      // Gives a line such as NewTable 'Heat'  Runs=10 T P, with the variables in column order.
      std::string line = "NewTable '" + name + "'" + "  Runs=" + std::to_string(runs) + " ";
      for (const auto& v : m.TableList) line += v.Name + " ";
      RecordMacroLine(line);
    }
  }
  ReleaseParametricEquationTexts();
  MultipleTableRefresh(tkParametric);
  Relayout(tkParametric);
  return TNewTableResult::Done;
}

// The choices lived only in the model, so there is nothing to restore and the undo is simply
// dropped.
void NewTableCancel(TNewTableModel& m) {
  if (m.UndoMade) DisposeUndo(tkParametric);
  m.UndoMade = false;
}

// Makes a table with the columns of ParametricVariables as they stand. The list is copied first,
// so what NewTable reads can't change if the shared list is reassigned during the call. Unlike
// NewTableOK, it neither records a macro line nor lays out the view.
bool NewParametricTable(int32_t runs, const std::string& name) {
  runs = std::clamp(runs, 1, kMaxParametricRuns);
  const std::vector<int16_t> variables = Tables.ParametricVariables;
  if (!NewTable(tkParametric, runs, static_cast<int32_t>(variables.size()), name, variables))
    return false;
  Tables.ParametricRunRange = {1, runs};
  AppState.ModelSaved = false;
  ReleaseParametricEquationTexts();
  MultipleTableRefresh(tkParametric);
  return true;
}

// ---- Runs, rows and columns -----------------------------------------------------------

std::string TInsertRunsModel::StartText() const { return Insert ? "At top" : "From the top"; }
std::string TInsertRunsModel::EndText() const { return Insert ? "At bottom" : "From the bottom"; }
std::string TInsertColsModel::StartText() const { return Insert ? "At left" : "From left"; }
std::string TInsertColsModel::EndText() const { return Insert ? "At right" : "From right"; }

// Serves both kinds: anything but Parametric gets the Lookup wording. The undo is made at opening,
// and again when another table is chosen, so it belongs to the table on display.
void InsertRunsOpen(TInsertRunsModel& m, int32_t kind) {
  Err.CalcErrorCode = 0;
  m.Kind = kind;
  MakeUndo(kind);
  const bool runs = kind == tkParametric;
  m.Caption = runs ? "Insert or Delete Parametric Table Runs" : "Insert or Delete Lookup Table Rows";
  m.InsertText = runs ? "Insert Runs" : "Insert Rows";
  m.DeleteText = runs ? "Delete Runs" : "Delete Rows";
  m.AfterText = runs ? "After run" : "After row";
  m.CountText = runs ? "No. of runs" : "No. of rows";
  m.TableNames = TabCaptions(kind);
  m.TableChoice = CurrentTabIndex(kind);
}

void InsertRunsChooseTable(TInsertRunsModel& m, int32_t tab) {
  if (tab < 0 || tab >= static_cast<int32_t>(m.TableNames.size())) return;
  TabControl1Change(m.Kind, tab + 1);
  m.TableChoice = CurrentTabIndex(m.Kind);
  MakeUndo(m.Kind);
}

namespace {

// The displayed table goes; the window goes with its last table.
void DeleteShownTable(int32_t kind) {
  // The undo belongs to the table about to go, so it is dropped before the deletion. If other tabs
  // remain, the first one is then displayed.
  DisposeUndo(kind);
  DeleteSingleTable(kind, Tables.Display(kind).CurrentTab);
  if (Tables.Display(kind).Exists) TabControl1Change(kind, 1);
  AppState.ModelSaved = false;
}

bool ConfirmTableDeletion() {
  return ShowMessageBox(GetMessageText(kMsgDeletesTable), 2, true) == platform::mrOk;
}

}  // namespace

// Turns the dialog's choice into a signed count n, negative for deletion, and p, the number of
// rows in front of the change. With 10 rows, deleting 3 from the bottom gives n = -3 and p = 7, so
// rows 8 to 10 go.
TReshapeResult InsertRunsOK(TInsertRunsModel& m) {
  const int32_t kind = m.Kind;
  if (!Displayed(kind)) return TReshapeResult::Refused;
  const int32_t R = Rows(kind);
  if (m.Mode == pmAfter && (m.After < 0 || m.After > R)) {
    platform::UI().Beep();
    return TReshapeResult::BadAfter;
  }
  int32_t n = std::max(m.Count, 1);
  if (!m.Insert) n = -n;
  int32_t p = 0;
  if (m.Mode == pmEnd) p = m.Insert ? R : std::max(R + n, 0);
  else if (m.Mode == pmAfter) p = m.After;
  // A deletion is cut to the rows that follow p. With 10 rows, deleting 5 after row 8 becomes n =
  // -2, rows 9 and 10; after row 10 it becomes 0 and neither call below is made. An insertion
  // never meets this condition.
  if (n - p < -R) n = p - R;
  // Removing every row means deleting the table, so the user is asked first. Past this point at
  // least one row remains, which the clamp of the run range needs.
  if (R + n == 0) {
    if (!ConfirmTableDeletion()) return TReshapeResult::Kept;
    DeleteShownTable(kind);
    return TReshapeResult::TableDeleted;
  }
  bool done = true;
  if (n > 0) done = InsertRows(kind, p, n);
  else if (n < 0) done = DeleteTableRows(kind, p + 1, p - n);
  if (!done) return TReshapeResult::Refused;
  if (kind == tkParametric) {
    auto& range = Tables.ParametricRunRange;
    // The range now ends at the last run, and its start is pulled inside: with 10 runs and a range
    // of 9 to 10, deleting 3 leaves 7 to 7. The entry gets the same numbers, so the tab and the
    // shared range agree.
    range[1] = R + n;
    range[0] = std::clamp(range[0], 1, range[1]);
    if (TTableEntry* e = Displayed(kind)) {
      e->FirstRun = range[0];
      e->LastRun = range[1];
    }
  }
  AppState.ModelSaved = false;
  MultipleTableRefresh(kind);
  Relayout(kind);
  return TReshapeResult::Done;
}

void InsertRunsCancel(TInsertRunsModel& m) { DisposeUndo(m.Kind); }

// No undo is made here or when another table is chosen; InsertColsOK makes it once the position
// has been accepted.
void InsertColsOpen(TInsertColsModel& m) {
  Err.CalcErrorCode = 0;
  m.TableNames = TabCaptions(tkLookup);
  m.TableChoice = CurrentTabIndex(tkLookup);
}

void InsertColsChooseTable(TInsertColsModel& m, int32_t tab) {
  if (tab < 0 || tab >= static_cast<int32_t>(m.TableNames.size())) return;
  TabControl1Change(tkLookup, tab + 1);
  m.TableChoice = CurrentTabIndex(tkLookup);
}

TReshapeResult InsertColsOK(TInsertColsModel& m) {
  if (!Displayed(tkLookup)) return TReshapeResult::Refused;
  const int32_t C = std::max(Tables.TableCols[tkLookup], 0);
  if (m.Mode == pmAfter && (m.After < 0 || m.After > C)) {
    platform::UI().Beep();
    return TReshapeResult::BadAfter;
  }
  MakeUndo(tkLookup);
  int32_t n = std::max(m.Count, 1);
  if (!m.Insert) n = -n;
  int32_t p = 0;
  if (m.Mode == pmEnd) p = m.Insert ? C : std::max(C + n, 0);
  else if (m.Mode == pmAfter) p = m.After;
  // Cuts a deletion to the columns that follow p: with 4 columns, deleting 2 after column 3 leaves
  // n = -1. After the last column n becomes 0, which InsertLookupColumns answers with 0, so the
  // result is Refused.
  if (n - p < -C) n = p - C;
  if (C + n == 0) {
    if (!ConfirmTableDeletion()) return TReshapeResult::Kept;
    DeleteShownTable(tkLookup);
    return TReshapeResult::TableDeleted;
  }
  if (InsertLookupColumns(p, n) == 1) return TReshapeResult::Done;
  Undo(tkLookup);
  return TReshapeResult::Refused;
}

// Inserts n columns after the first p, or deletes -n of them when n is negative. Returns 1 when
// the table was processed and 0 when there is no table, n is 0 or the column limit would be
// passed; in those cases the columns are untouched.
int32_t InsertLookupColumns(int32_t p, int32_t n) {
  TTableEntry* e = Displayed(tkLookup);
  if (!e || n == 0) return 0;
  const int32_t C = static_cast<int32_t>(e->Columns.size());
  if (C + n > kMaxLookupColumns) {
    Err.MessageArgs[0] = std::to_string(kMaxLookupColumns);
    ShowMessageBox(GetMessageText(kMsgColumnLimit), 0, true);
    return 0;
  }
  p = std::clamp(p, 0, C);
  if (n < 0) {
    // The end is capped at the column count: p = 2 and n = -3 in a table of 4 columns erases the
    // third and fourth.
    const int32_t last = std::min(p - n, C);
    e->Columns.erase(e->Columns.begin() + p, e->Columns.begin() + last);
  } else {
    const int32_t rows = Rows(tkLookup);
    std::vector<TableColumnPtr> made;
    for (int32_t i = 1; i <= n; ++i) {
      TableColumnPtr c = NewTableColumn(rows + 1, TableKindToWindowSlot(tkLookup));
      if (!c) {
        SetError(kErrNotEnoughMemory);
        ShowMessageBox(GetMessageText(kErrNotEnoughMemory), 0, true);
        // Columns made before the failure are still inserted below, and the count is taken from
        // what is really there.
        break;
      }
      // The name carries the column's new number: two columns inserted after column 2 are New 3
      // and New 4. Columns pushed to the right keep their headers.
      c->Header = CutToCharacters("New " + std::to_string(p + i), 30);
      c->FormatStyle = 3;
      c->FormatDigits = 3;
      c->IsString = 0;
      made.push_back(std::move(c));
    }
    e->Columns.insert(e->Columns.begin() + p, std::make_move_iterator(made.begin()),
                      std::make_move_iterator(made.end()));
  }
  // A Lookup column's Number and Variable are both its position, so every column is renumbered
  // after an insertion or deletion, and TableCols follows from the same count.
  int32_t number = 0;
  for (auto& c : e->Columns) {
    c->Number = ++number;
    c->Variable = number;
  }
  Tables.TableCols[tkLookup] = number;
  AppState.ModelSaved = false;
  MultipleTableRefresh(tkLookup);
  Relayout(tkLookup);
  ReleaseLookupEquationTexts();
  return 1;
}

// ---- Alter Parametric Table Values ------------------------------------------------------

namespace {

void FillColumns(TAlterParametricModel& m) {
  m.Columns.clear();
  if (const TTableEntry* e = Displayed(tkParametric))
    for (const auto& c : e->Columns) {
      std::string name, units;
      ColumnHeaderInfo(tkParametric, *c, name, units);
      m.Columns.push_back(name);
    }
  // Column counts from 0 in the model and from 1 in the table calls, hence the + 1 at each use; -1
  // stands for a table without columns.
  m.Column = m.Columns.empty() ? -1 : 0;
}

// Shows the value of run 1, whatever the chosen run range, and leaves the field blank when that
// cell is empty. A string column can only be cleared by this dialog, so setting values is switched
// off for it.
void FillFirstValue(TAlterParametricModel& m) {
  m.FirstValue.clear();
  const TTableColumn* c = DisplayedColumn(tkParametric, m.Column + 1);
  if (!c) return;
  if (!c->Values.empty() && c->Values[0] != EmptyValue)
    m.FirstValue = FormatValue(ColumnFormatWord(tkParametric, *c), c->Values[0]);
  bool found = false;
  const bool isString = StrVarType(tkParametric, m.Column + 1, found) && found;
  m.SetValuesEnabled = !isString;
  if (isString) m.SetValues = false;
}

bool ReadNumber(const std::string& text, Extended& value) {
  int32_t errorPos = 0;
  StrToFloatLocale(text, value, errorPos);
  // Blank text is refused separately, so an empty field can't pass as a number even if the parser
  // reports no error position.
  return errorPos == 0 && !Trimmed(text).empty();
}

}  // namespace

void AlterParametricOpen(TAlterParametricModel& m) {
  // The displayed state is stored before the undo is made, and UndoTab notes which tab the undo
  // belongs to, so that Cancel can return to it.
  MultipleTableRefresh(tkParametric);
  MakeUndo(tkParametric);
  m.UndoTab = Tables.Display(tkParametric).CurrentTab;
  m.TableNames = TabCaptions(tkParametric);
  m.TableChoice = CurrentTabIndex(tkParametric);
  FillColumns(m);
  m.FirstRun = std::max(Tables.ParametricRunRange[0], 1);
  m.LastRun = std::max(Tables.ParametricRunRange[1], m.FirstRun);
  FillFirstValue(m);
}

void AlterParametricChooseTable(TAlterParametricModel& m, int32_t tab) {
  if (tab < 0 || tab >= static_cast<int32_t>(m.TableNames.size())) return;
  TabControl1Change(tkParametric, tab + 1);
  m.TableChoice = CurrentTabIndex(tkParametric);
  MakeUndo(tkParametric);
  m.UndoTab = Tables.Display(tkParametric).CurrentTab;
  FillColumns(m);
  // Another table starts with all its runs chosen, whereas opening the dialog takes over the
  // current run range.
  m.FirstRun = 1;
  m.LastRun = std::max(Rows(tkParametric), 1);
  FillFirstValue(m);
}

void AlterParametricChooseColumn(TAlterParametricModel& m, int32_t column) {
  m.Column = column;
  FillFirstValue(m);
}

// Every check comes before the first change, so a fault leaves the table as it was. The two
// numbers are read only when values are to be set; clearing ignores those fields.
TFillFault AlterParametricApply(TAlterParametricModel& m) {
  Extended first = 0, second = 0;
  if (m.SetValues) {
    if (!ReadNumber(m.FirstValue, first)) {
      platform::UI().Beep();
      return TFillFault::FirstValue;
    }
    if (!ReadNumber(m.IncOrLast, second)) {
      platform::UI().Beep();
      return TFillFault::IncOrLast;
    }
  }
  if (m.Column < 0 || !DisplayedColumn(tkParametric, m.Column + 1)) {
    platform::UI().Beep();
    return TFillFault::NoColumn;
  }
  FillTable(m.Column + 1, m.FirstRun, m.LastRun, m.SetValues, first, second, m.Mode);
  // FillTable clamps the range, so the fields take back the runs that were really used.
  m.FirstRun = Tables.ParametricRunRange[0];
  m.LastRun = Tables.ParametricRunRange[1];
  return TFillFault::None;
}

void AlterParametricCancel(TAlterParametricModel& m) {
  TTableDisplay& d = Tables.Display(tkParametric);
  if (!d.Exists) return;
  // The undo was made for UndoTab, so that tab has to be on display before it is applied.
  if (m.UndoTab >= 1 && m.UndoTab != d.CurrentTab) TabControl1Change(tkParametric, m.UndoTab);
  Undo(tkParametric);
  DisposeUndo(tkParametric);
  // The sums are worked out again after the restored values are in place.
  if (d.SumRows > 0 && d.Shown)
    for (const auto& c : d.Shown->Columns) FillSumAvg(c->Number);
  MultipleTableRefresh(tkParametric);
  Relayout(tkParametric);
}

namespace {

// 10^n, exact for the n used here.
Extended PowerOfTen(int32_t n) {
  Extended p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// The decimal places that make x a whole number of at most 15 digits, within
// the rounding of its reading; -1 when there are none.
int32_t DecimalPlaces(Extended x) {
  // Returns the smallest count that fits: 0.25 gives 0.25, 2.5 and then 25, so 2; zero gives 0 at
  // once. The tolerance grows with the scaled value, as the error of a decimal fraction held in
  // binary does.
  for (int32_t places = 0; places <= 15; ++places) {
    const Extended scaled = x * PowerOfTen(places);
    if (std::fabs(scaled) >= 1E15L) return -1;
    if (std::fabs(scaled - std::nearbyint(scaled)) <=
        std::fabs(scaled) * 64 * std::numeric_limits<Extended>::epsilon())
      return places;
  }
  return -1;
}

}  // namespace

// Computes first + increment * steps in whole numbers where both are short decimals, so that only
// the final division rounds. From -0.3 in steps of 0.1, step 3 is (-3 + 3) / 10, exactly 0. In
// other cases the plain sum is returned.
Extended SeriesValue(Extended first, Extended increment, int32_t steps) {
  const Extended plain = first + increment * steps;
  if (!std::isfinite(plain)) return plain;
  const int32_t a = DecimalPlaces(first);
  const int32_t b = DecimalPlaces(increment);
  if (a < 0 || b < 0) return plain;
  const Extended scale = PowerOfTen(std::max(a, b));
  const Extended start = std::nearbyint(first * scale);
  const Extended added = std::nearbyint(increment * scale) * steps;
  // Whole numbers below 2^64 add exactly; beyond that the plain sum is as good.
  if (std::fabs(start) >= 1.8E19L || std::fabs(added) >= 1.8E19L || std::fabs(start + added) >= 1.8E19L)
    return plain;
  return (start + added) / scale;
}

bool FillTable(int32_t column, int32_t firstRun, int32_t lastRun, bool setValues, Extended first,
               Extended incOrLast, int32_t mode) {
  TTableDisplay& d = Tables.Display(tkParametric);
  TTableColumn* c = DisplayedColumn(tkParametric, column);
  if (!c) return false;
  const int32_t runs = Rows(tkParametric);
  // Brings the range inside the table: with 10 runs, 8 to 15 becomes 8 to 10, and 6 to 4 becomes 6
  // to 6. With no runs it becomes 1 to 1, and the loops then stop at have, which is 0.
  firstRun = std::clamp(firstRun, 1, std::max(runs, 1));
  lastRun = std::max(std::min(lastRun, runs), firstRun);
  Tables.ParametricRunRange = {firstRun, lastRun};
  d.Shown->FirstRun = firstRun;
  d.Shown->LastRun = lastRun;
  const int32_t tab = d.CurrentTab;
  const int32_t have = std::min(runs, c->ValueCount());
  if (!setValues) {
    for (int32_t r = firstRun; r <= lastRun && r <= have; ++r) {
      // Removing an input makes the run's computed results stale, so they are emptied too. A cell
      // that was not an input is just emptied, and the rest of its run stays.
      if (c->Entered[r - 1]) {
        c->Entered[r - 1] = 0;
        ClearTableRun(tab, r);
      }
      c->Values[r - 1] = EmptyValue;
    }
  } else {
    Extended v = first;
    Extended step = incOrLast;
    // For a last value the step is spread over the intervals: 0 to 1 over runs 1 to 5 gives 0.25.
    // A single run has no interval, so the division is skipped and the cell simply gets the first
    // value.
    if (mode == fmLastValue && firstRun < lastRun) step = (incOrLast - first) / (lastRun - firstRun);
    for (int32_t r = firstRun; r <= lastRun && r <= have; ++r) {
      // At the top of each pass v is already the value for run r; the end of the pass prepares the
      // next one. With a multiplier, 2 and 3 give 2, 6, 18.
      c->Values[r - 1] = v;
      c->Entered[r - 1] = 1;
      ClearTableRun(tab, r);
      // Steps are counted rather than added, so a last value, or 0 inside the series, is met
      // exactly instead of through accumulated round-off.
      if (mode == fmMultiplier) v *= step;
      else v = SeriesValue(first, step, r + 1 - firstRun);
    }
  }
  // Clearing results can change other columns than the filled one, so all the sums are renewed,
  // not just this column's.
  if (d.SumRows > 0)
    for (const auto& col : d.Shown->Columns) FillSumAvg(col->Number);
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(tkParametric);
  return true;
}

// ---- Delete Tables --------------------------------------------------------------------------

int32_t TDeleteTablesModel::SelectedCount() const {
  return static_cast<int32_t>(std::count(Selected.begin(), Selected.end(), true));
}

std::string TDeleteTablesModel::Caption() const {
  static const char* const kWords[] = {"", " Parametric ", " Lookup ", " Arrays ", " Integral "};
  const int32_t n = SelectedCount();
  const char* word = Kind >= 1 && Kind <= 4 ? kWords[Kind] : "";
  return "Delete " + std::to_string(n) + word + " table" + (n != 1 ? "s" : "");
}

// Offers the tabs of a Parametric or Lookup window with the displayed one preselected. Item i
// stands for tab i + 1, the link DeleteTablesApply depends on. On false both lists are left empty.
bool DeleteTablesOpen(TDeleteTablesModel& m, int32_t kind) {
  m.Kind = kind;
  m.Items.clear();
  m.Selected.clear();
  if (kind != tkParametric && kind != tkLookup) return false;
  const auto& list = Tables.List(static_cast<TTableKind>(kind));
  if (list.empty() || !Tables.Display(kind).Exists) return false;
  int32_t n = 0;
  for (const auto& e : list) m.Items.push_back(std::to_string(++n) + ". " + e->Name);
  m.Selected.assign(m.Items.size(), false);
  const int32_t shown = Tables.Display(kind).CurrentTab;
  if (shown >= 1 && shown <= n) m.Selected[shown - 1] = true;
  return true;
}

void DeleteTablesApply(const TDeleteTablesModel& m) {
  Err.CalcErrorCode = 0;
  const int32_t kind = m.Kind;
  MultipleTableRefresh(kind);
  // Goes from the last tab to the first, because a deletion shifts the numbers of the tabs behind
  // it: with 2 and 4 selected, removing 4 first leaves 2 where it was.
  for (int32_t i = static_cast<int32_t>(m.Selected.size()); i >= 1; --i) {
    if (!m.Selected[i - 1]) continue;
    // The window goes with its last table, after which there is nothing left to delete.
    if (!Tables.Display(kind).Exists) break;
    DisposeUndo(kind);
    DeleteSingleTable(kind, i);
    if (Err.CalcErrorCode != 0) break;
  }
  AppState.ModelSaved = false;
  // If tables remain, the first is displayed, since the one shown before may be gone.
  if (Tables.Display(kind).Exists && !Tables.List(static_cast<TTableKind>(kind)).empty())
    TabControl1Change(kind, 1);
}

// ---- New Lookup Table -----------------------------------------------------------------------

void NewLookupOpen(TNewLookupModel& m) {
  m.Title = "Lookup 1";
  m.UndoMade = false;
  if (Tables.Display(tkLookup).Exists) {
    m.UndoMade = MakeUndo(tkLookup);
    m.Title = "Lookup " + std::to_string(Tables.List(tkLookup).size() + 1);
  }
}

// Unlike NewTableOK, this refuses a name already in use instead of extending it, and reports an
// empty title with the same message. Nothing has changed at that point, so the user can correct
// the title and try again.
bool NewLookupOK(TNewLookupModel& m) {
  const std::string title = Trimmed(m.Title);
  int32_t tab = 0;
  if (title.empty() || (Tables.Display(tkLookup).Exists && ExistingName(tkLookup, title, tab))) {
    Err.MessageArgs[0] = "Lookup Table";
    ShowMessageBox(GetMessageText(kMsgBadTableName), 0, true);
    return false;
  }
  if (Tables.Display(tkLookup).Exists) MultipleTableRefresh(tkLookup);
  const int32_t rows = std::clamp(m.Rows, 1, kMaxLookupRows);
  const int32_t cols = std::clamp(m.Columns, 1, kMaxLookupColumns);
  if (!NewTable(tkLookup, rows, cols, title)) return false;
  // The clamped sizes are recorded, giving a line such as NewLookup 'Cp'  Rows=5  Cols=2.
  RecordMacroLine("NewLookup '" + title + "'  Rows=" + std::to_string(rows) + "  Cols=" + std::to_string(cols));
  m.Title = title;
  AppState.ModelSaved = false;
  MultipleTableRefresh(tkLookup);
  Relayout(tkLookup);
  return true;
}

void NewLookupCancel(TNewLookupModel& m) {
  if (m.UndoMade) DisposeUndo(tkLookup);
  m.UndoMade = false;
}

}  // namespace kyv
