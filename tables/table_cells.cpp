// Reading and writing table cells by kind and tab, and switching a table
// window's table, for the solver, macros and windows.

#include "tables/table_cells.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "platform/user_interface.h"
#include "tables/lookup_text_reader.h"
#include "tables/table_edit.h"

namespace kyv {

namespace {

// The Parametric and Lookup kinds keep many tables in a list, told apart by tab number. The other
// valid kinds have at most one table, owned by the display itself, so list code must not run for
// them.
bool ListKind(int32_t kind) { return kind == tkParametric || kind == tkLookup; }
bool ValidKind(int32_t kind) { return kind >= tkParametric && kind <= tkIntegral; }

// The view hooks may be unset, so each is tested before it is called and the table code also works
// without a window attached.
void Repaint(int32_t kind) {
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(kind);
}

// The entry of a tab number in the kind's list; null when there is none.
TTableEntry* ListEntry(int32_t kind, int32_t tab) {
  // The search goes by the stored tab number and not by position, because an entry just added
  // holds no number until SetMultipleTableList gives it one.
  if (!ListKind(kind)) return nullptr;
  for (const auto& entry : Tables.List(static_cast<TTableKind>(kind)))
    if (entry && entry->TabNumber == tab) return entry.get();
  return nullptr;
}

// Gives the column with this number, or null. The position is tried first and the scan finds a
// column whose number and position differ.
TTableColumn* FindColumn(TTableEntry& table, int32_t number) {
  auto& columns = table.Columns;
  // Columns are numbered by position, so the direct look is the usual hit.
  if (number >= 1 && number <= static_cast<int32_t>(columns.size()) &&
      columns[number - 1]->Number == number)
    return columns[number - 1].get();
  for (auto& c : columns)
    if (c->Number == number) return c.get();
  return nullptr;
}

// While a table is displayed its live counts are in Tables; the entry's own copy is brought up to
// date by MultipleTableRefresh and may lag until then. Callers that may meet either case should
// ask here and not read RowCount directly.
int32_t RowsOf(int32_t kind, const TTableEntry& table) {
  return IsDisplayed(kind, &table) ? Tables.TableRows[kind] : table.RowCount;
}

int32_t ColsOf(int32_t kind, const TTableEntry& table) {
  return IsDisplayed(kind, &table) ? Tables.TableCols[kind] : table.ColCount;
}

int32_t SumRowsOf(int32_t kind, const TTableEntry& table) {
  return IsDisplayed(kind, &table) ? Tables.Display(kind).SumRows : table.SumRows;
}

bool IsEmpty(Extended v) { return v == EmptyValue; }
// Cells shown blank: anything within a hair of the empty mark.
bool ShowsEmpty(Extended v) { return v / EmptyValue > 0.99999L; }

// The uncertainty shown beside a Parametric cell; false when none.
bool CellUncertainty(const TTableColumn& column, int32_t row, int32_t rows, Extended value,
                     Extended& u) {
  // Run uncertainties belong to the displayed table's last analysis, so without them no cell gets
  // one. The row after the last run is the sum row, whose figure FillSumAvg has already worked
  // out.
  const TTableDisplay& d = Tables.Display(tkParametric);
  if (!Solver.UncertaintyShown || d.RunUncertainties.empty()) return false;
  if (row == rows + 1) {
    u = column.SumUncertainty;
    return true;
  }
  const TVariableRecord* v = MainVariable(column.Variable);
  if (!v || v->MeasuredOrder < 0 || IsEmpty(v->Uncertainty)) return false;
  // A positive order takes the variable's one uncertainty for all runs; order zero takes the run's
  // own entry, and a run without one shows none.
  if (v->MeasuredOrder > 0) {
    u = v->Uncertainty;
  } else {
    if (row < 1 || row > static_cast<int32_t>(d.RunUncertainties.size())) return false;
    u = d.RunUncertainties[row - 1];
    if (IsEmpty(u)) return false;
  }
  // A relative uncertainty is a fraction of the cell: 0.05 beside a value of 200 gives 10.
  if (v->Relative) u *= value;
  return true;
}

// The number as a macro line writes it: the column's own digits, kept whole.
std::string EchoNumber(int32_t format, Extended value) {
  if (FormatStyle(format) == kStyleAutomatic) return FormatValue(format, value);
  return FormatNumber(format, value);
}

// A cell's text as a macro line writes it: whole, and quoted (each quote
// mark doubled) where a blank, a separator, a quote mark or "//" in it would
// end it or change it when the line is played; other texts stay as older
// recorders wrote them.
std::string EchoText(const std::string& text) {
  // An empty text is not plain either: it goes out quoted, so that the line still has something
  // after its equals sign.
  const bool plain = !text.empty() && text.find("//") == std::string::npos &&
                     std::none_of(text.begin(), text.end(), [](char c) {
                       // The cast matters where char is signed: letters above 127 would be
                       // negative there, count as blanks, and get quotes they do not need.
                       return static_cast<unsigned char>(c) <= ' ' || c == Chars.ListSeparator ||
                              std::string_view(",;='[]").find(c) != std::string_view::npos;
                     });
  return plain ? text : QuotedLookupText(text);
}

std::string EchoCell(int32_t kind, const TTableColumn& c, Extended value) {
  const int32_t format = ColumnFormatWord(kind, c);
  const bool isString = c.IsString || FormatStyle(format) == kStyleString;
  if (!isString) return EchoNumber(format, value);
  if (IsEmpty(value)) return {};
  const Extended r = std::nearbyint(value);
  // A text cell holds a string-table number. It is rounded, so 2.9999 finds string 3; a value
  // below 1 or past the end of the table becomes index 0.
  const int32_t index = value >= 1 && r <= StringValueCount() ? static_cast<int32_t>(r) : 0;
  return EchoText(WholeStringValue(index));
}

// Counted in characters: a letter held as the mark and its code is one, and
// is shown whole or not at all.
void Cut(std::string& text, int32_t maxLength) {
  // A negative length means no limit.
  if (maxLength >= 0) text = CutToCharacters(std::move(text), static_cast<std::size_t>(maxLength));
}

// The name ends at the carriage return before the units: "Flow\r[kg/s]" gives "Flow". Without a
// carriage return, find gives npos and substr keeps the whole header.
std::string HeaderName(const std::string& header) {
  return header.substr(0, header.find('\r'));
}

}  // namespace

// ---- Windows and tabs -------------------------------------------------------------

TableColumnPtr NewTableColumn(int32_t n, int32_t windowTag) {
  ClearError();
  auto column = std::make_unique<TTableColumn>();
  // One cell more than asked for, and a negative count is taken as zero, so a column has at least
  // one cell. MultipleTableSetup asks for rows + 1, which leaves room for the sum row and one cell
  // beyond it.
  const std::size_t count = static_cast<std::size_t>(std::max(n, 0)) + 1;
  try {
    column->Values.assign(count, EmptyValue);
    column->Entered.assign(count, windowTag == 4 ? 0 : 1);
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory);
    ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    return nullptr;
  }
  return column;
}

// Finds the table a caller means by tab number. Tab 0, the current tab and a number that no entry
// has all give the displayed table, so a wrong number is not reported here. The result is null for
// an invalid kind, or when there is no window and no entry matches.
TTableEntry* AddressedTable(int32_t kind, int32_t tab) {
  if (!ValidKind(kind)) return nullptr;
  TTableDisplay& d = Tables.Display(kind);
  if (tab >= 1 && tab != d.CurrentTab)
    if (TTableEntry* entry = ListEntry(kind, tab)) return entry;
  return d.Exists ? d.Shown : nullptr;
}

bool IsDisplayed(int32_t kind, const TTableEntry* table) {
  const TTableDisplay& d = Tables.Display(kind);
  return d.Exists && table && d.Shown == table;
}

// Resizing keeps the formats of the rows that stay and gives added rows the default one.
void ManageRowInfo(TTableEntry& table, int32_t gridRows) {
  if (gridRows < 0) gridRows = 0;
  if (table.RowInfoCount() != gridRows) table.RowInfo.resize(gridRows);
}

// Builds a table from the live counts in Tables and, for a Parametric table, from
// ParametricVariables, so the caller must set these first. The table joins the list or the display
// after all its columns are made; a failure before that frees it and leaves the list as it was.
bool MultipleTableSetup(int32_t kind, const std::string& name) {
  if (!ValidKind(kind)) return false;
  TTableDisplay& d = Tables.Display(kind);
  const int32_t rows = std::max(Tables.TableRows[kind], 0);
  const int32_t cols = std::max(Tables.TableCols[kind], 0);
  DisposeUndo(kind);
  d.SumRows = kind == tkParametric && Options.TableSumRow ? 1 : 0;
  auto table = std::make_unique<TTableEntry>();
  table->Name = name;
  const int32_t tag = TableKindToWindowSlot(kind);
  for (int32_t i = 1; i <= cols; ++i) {
    TableColumnPtr column = NewTableColumn(rows + 1, tag);
    if (!column) {
      SetError(kErrNotEnoughMemory);
      ShowMessageBox(GetMessageText(kErrNotEnoughMemory), 0, true);
      return false;
    }
    column->Number = i;
    switch (kind) {
      case tkParametric: {
        const int32_t index =
            i <= static_cast<int32_t>(Tables.ParametricVariables.size())
                ? Tables.ParametricVariables[i - 1]
                : 0;
        const TProgramUnit* unit = Model.CurrentProgramUnit;
        // A Parametric column stands for a variable of the current program unit. With fewer
        // variables than columns, or an index outside the unit, the whole table is refused.
        if (index <= 0 || !unit || index > unit->VariableCount()) {
          platform::UI().Beep();
          return false;
        }
        const TVariableRecord& v = unit->Variable(index);
        column->Variable = index;
        column->Header = CutToCharacters(v.Name, 30);
        column->FormatStyle = v.Format;
        column->FormatDigits = static_cast<uint8_t>(v.Digits);
        column->IsString = v.IsString ? 1 : 0;
        break;
      }
      case tkLookup:
        column->Header = "Column" + std::to_string(i);
        column->FormatStyle = static_cast<uint8_t>(kStyleAutomatic);
        column->FormatDigits = 4;
        column->Variable = i;
        break;
      default:
        column->Variable = i;
        break;
    }
    table->Columns.push_back(std::move(column));
  }
  // Forget any entry still being typed, or the next RegisterEdit would write it into the new
  // table.
  d.EditRow = d.EditCol = -1;
  d.EditText.clear();
  d.PendingValue = EmptyValue;
  d.EditRejected = false;
  d.EditIsString = false;
  // One format for each grid row: the heading, the runs and the sum row if shown. Ten runs with a
  // sum row need 12.
  table->RowInfo.assign(rows + 1 + d.SumRows, TRowInfo{});
  if (ListKind(kind)) {
    auto& list = Tables.List(static_cast<TTableKind>(kind));
    list.push_back(std::move(table));
    // The entry is held by pointer, so Shown stays good when the list grows. It must be set before
    // SetMultipleTableList, which works on the displayed entry.
    d.Shown = list.back().get();
    SetMultipleTableList(kind);
  } else {
    d.OwnTable = std::move(table);
    d.Shown = d.OwnTable.get();
    d.Shown->RowCount = rows;
    d.Shown->ColCount = cols;
    d.Shown->GridRowCount = rows + 1;
    d.Shown->GridColCount = cols + 1;
    d.Shown->LastRun = rows;
  }
  return true;
}

// Gives the newly added table its tab number, counts and starting view, and makes it the current
// tab. It does nothing unless the displayed table is the last in the list.
void SetMultipleTableList(int32_t kind) {
  if (!ListKind(kind)) return;
  TTableDisplay& d = Tables.Display(kind);
  auto& list = Tables.List(static_cast<TTableKind>(kind));
  if (!d.Shown) return;
  // The entry is already the list's last when the setup made it.
  if (list.empty() || list.back().get() != d.Shown) return;
  TTableEntry& e = *d.Shown;
  e.TabNumber = static_cast<int32_t>(list.size());
  e.RowCount = Tables.TableRows[kind];
  e.ColCount = Tables.TableCols[kind];
  e.GridRowCount = e.RowCount + 1 + d.SumRows;
  e.GridColCount = e.ColCount + 1;
  e.SumRows = d.SumRows;
  e.LeftCol = e.TopRow = 1;
  e.SourceFile.clear();
  e.FirstRun = 1;
  e.LastRun = e.RowCount;
  e.SourceFileDate = 0;
  e.Selection = {1, 1, 1, 1};
  e.EditCol = e.EditRow = -1;
  d.CurrentTab = e.TabNumber;
  // The run range and the variable list describe the displayed Parametric table, so they are set
  // again whenever another one takes its place.
  if (kind == tkParametric) {
    Tables.ParametricRunRange = {e.FirstRun, e.LastRun};
    Tables.ParametricVariables.clear();
    for (const auto& c : e.Columns) Tables.ParametricVariables.push_back(static_cast<int16_t>(c->Variable));
  }
}

// Opens the window of a kind with its first table, sized by the live counts. The display is reset
// before the setup, so a single-table kind loses its old table here; the hooks run after the
// setup, when there is a table to draw.
bool CreateTableWindow(int32_t kind, const std::string& name) {
  if (!ValidKind(kind)) return false;
  Tables.NewTableKind = kind;
  TTableDisplay& d = Tables.Display(kind);
  d = TTableDisplay{};
  d.Exists = true;
  if (!MultipleTableSetup(kind, name)) {
    // A window without its table is of no use: take back what was made.
    if (ListKind(kind) && d.Shown) {
      auto& list = Tables.List(static_cast<TTableKind>(kind));
      if (!list.empty() && list.back().get() == d.Shown) list.pop_back();
    }
    d = TTableDisplay{};
    if (Tables.List(static_cast<TTableKind>(kind)).empty()) {
      Tables.TableRows[kind] = kNoTableRows;
      Tables.TableCols[kind] = 0;
    }
    return false;
  }
  if (TableViewHooks.WindowCreated) TableViewHooks.WindowCreated(kind);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  return true;
}

// Adds a table to an open window, or opens the window with it. For a single-table kind the old
// table goes first. False when an entry being typed is refused or the table cannot be made.
bool NewTable(int32_t kind, int32_t rows, int32_t columns, const std::string& name,
              const std::vector<int16_t>& variables) {
  if (!ValidKind(kind)) return false;
  TTableDisplay& d = Tables.Display(kind);
  if (d.Exists) {
    // The entry being typed belongs to the old table, so it is committed while that is still
    // displayed; a refused one stops the command before anything changes.
    if (!RegisterEdit(kind)) return false;
    // The old table's counts must be saved in its entry now, since the live ones are overwritten
    // below.
    MultipleTableRefresh(kind);
  }
  const int32_t oldRows = Tables.TableRows[kind];
  const int32_t oldCols = Tables.TableCols[kind];
  const std::vector<int16_t> oldVariables = Tables.ParametricVariables;
  Tables.TableRows[kind] = rows;
  Tables.TableCols[kind] = columns;
  if (kind == tkParametric) Tables.ParametricVariables = variables;
  if (!d.Exists || !ListKind(kind)) {
    if (d.Exists) DisposeAll(kind);
    // DisposeAll has reset the live counts, and CreateTableWindow takes the size from them, so
    // they are set again.
    Tables.TableRows[kind] = rows;
    Tables.TableCols[kind] = columns;
    return CreateTableWindow(kind, name);
  }
  if (!MultipleTableSetup(kind, name)) {
    // Back to the table that was displayed.
    Tables.TableRows[kind] = oldRows;
    Tables.TableCols[kind] = oldCols;
    Tables.ParametricVariables = oldVariables;
    auto& list = Tables.List(static_cast<TTableKind>(kind));
    if (!list.empty() && list.back()->TabNumber == 0) list.pop_back();
    // TabControl1Change first saves the live counts into the displayed entry. That is why they are
    // put back before this call; otherwise the old table would take on the size of the one that
    // failed.
    TabControl1Change(kind, d.CurrentTab);
    return false;
  }
  AppState.ModelSaved = false;
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  return true;
}

// Saves the live state of the displayed table into its list entry. It must run before the live
// counts are changed for another table, or the entry keeps stale ones.
void MultipleTableRefresh(int32_t kind) {
  if (!ListKind(kind)) return;
  TTableDisplay& d = Tables.Display(kind);
  TTableEntry* e = ListEntry(kind, d.CurrentTab);
  // The current tab and the displayed entry must agree; between two tables they may not, and the
  // counts would then land in the wrong entry.
  if (!d.Exists || !e || e != d.Shown) return;
  if (TableViewHooks.StoreGridState) TableViewHooks.StoreGridState(kind);
  e->RowCount = Tables.TableRows[kind];
  e->ColCount = Tables.TableCols[kind];
  e->GridRowCount = e->RowCount + 1 + d.SumRows;
  e->GridColCount = e->ColCount + 1;
  e->SumRows = d.SumRows;
  e->EditCol = d.EditCol;
  e->EditRow = d.EditRow;
  if (kind == tkParametric) {
    e->FirstRun = Tables.ParametricRunRange[0];
    e->LastRun = Tables.ParametricRunRange[1];
  }
}

// Shows another table of the kind, or another value page of the Integral table. The old table is
// saved and its typed entry committed before Shown moves; a refused entry gives false and leaves
// the old table displayed.
bool TabControl1Change(int32_t kind, int32_t tab) {
  if (!ValidKind(kind)) return false;
  TTableDisplay& d = Tables.Display(kind);
  if (!d.Exists) return false;
  if (kind == tkIntegral) {
    // Tab t (1-based here) shows value page t - 1 of every column.
    if (d.Shown) {
      for (auto& c : d.Shown->Columns) {
        if (c->PageValues.empty()) continue;
        if (tab < 1 || tab > static_cast<int32_t>(c->PageValues.size())) break;
        const auto& page = c->PageValues[tab - 1];
        // The shorter of page and column limits the copy; cells beyond it keep their values.
        std::copy_n(page.begin(), std::min(page.size(), c->Values.size()), c->Values.begin());
      }
      d.CurrentTab = tab;
    }
    Repaint(kind);
    return true;
  }
  if (!ListKind(kind)) return false;
  MultipleTableRefresh(kind);
  if (!RegisterEdit(kind)) return false;
  TTableEntry* e = ListEntry(kind, tab);
  if (!e) return false;
  // Undo is kept when the same tab is only loaded again.
  if (tab != d.CurrentTab) DisposeUndo(kind);
  d.CurrentTab = tab;
  d.Shown = e;
  Tables.TableRows[kind] = e->RowCount;
  Tables.TableCols[kind] = e->ColCount;
  // The sum row follows the option as it is now, not as it was when the table was last shown, so
  // the grid size and row formats are fitted to it again.
  d.SumRows = kind == tkParametric && Options.TableSumRow ? 1 : 0;
  e->SumRows = d.SumRows;
  e->GridRowCount = e->RowCount + 1 + d.SumRows;
  e->GridColCount = e->ColCount + 1;
  ManageRowInfo(*e, e->GridRowCount);
  d.EditRow = d.EditCol = -1;
  d.EditText.clear();
  if (kind == tkParametric) {
    Tables.ParametricRunRange = {e->FirstRun, e->LastRun};
    Tables.ParametricVariables.clear();
    for (const auto& c : e->Columns) Tables.ParametricVariables.push_back(static_cast<int16_t>(c->Variable));
    // FillSumAvg works on the displayed table and the live row count, so the sums wait until both
    // have been switched.
    if (d.SumRows)
      for (const auto& c : e->Columns) FillSumAvg(c->Number);
  }
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  Repaint(kind);
  return true;
}

// Gives the live counts for tab 0, the current tab and a tab that no entry has; another table's
// counts come from its entry.
void MultipleTableRowsCols(int32_t kind, int32_t tab, int32_t& rows, int32_t& columns) {
  rows = ValidKind(kind) ? Tables.TableRows[kind] : kNoTableRows;
  columns = ValidKind(kind) ? Tables.TableCols[kind] : 0;
  if (tab == 0 || !ValidKind(kind) || tab == Tables.Display(kind).CurrentTab) return;
  if (const TTableEntry* e = ListEntry(kind, tab)) {
    rows = e->RowCount;
    columns = e->ColCount;
  }
}

// Names are compared without regard to case, and the first match in list order wins. The tab is 0
// when there is none.
bool ExistingName(int32_t kind, const std::string& name, int32_t& tab) {
  tab = 0;
  if (!ListKind(kind)) return false;
  const std::string upper = UpperCase(name);
  for (const auto& e : Tables.List(static_cast<TTableKind>(kind)))
    if (UpperCase(e->Name) == upper) {
      tab = e->TabNumber;
      return true;
    }
  return false;
}

namespace {

// The window goes with its last table.
void ReleaseWindow(int32_t kind) {
  // The window may still commit or paint while it goes: it finds no table.
  DisposeUndo(kind);
  // The old display, with a table it owns, lives on in this local until the function returns, so
  // it is freed after the window hook has run.
  TTableDisplay gone = std::move(Tables.Display(kind));
  Tables.Display(kind) = TTableDisplay{};
  Tables.TableRows[kind] = kNoTableRows;
  Tables.TableCols[kind] = 0;
  if (kind == tkParametric) Tables.ParametricVariables.clear();
  if (TableViewHooks.WindowDisposed) TableViewHooks.WindowDisposed(kind);
}

}  // namespace

// Removes one table and closes the gap in the tab numbers; the last one takes the window with it.
// For a single-table kind the tab number is ignored.
void DeleteSingleTable(int32_t kind, int32_t tab) {
  if (!ValidKind(kind)) return;
  TTableDisplay& d = Tables.Display(kind);
  if (!ListKind(kind)) {
    if (d.Exists) ReleaseWindow(kind);
    return;
  }
  auto& list = Tables.List(static_cast<TTableKind>(kind));
  auto it = std::find_if(list.begin(), list.end(),
                         [tab](const TableEntryPtr& e) { return e->TabNumber == tab; });
  if (it == list.end()) return;
  if (d.Exists && tab == d.CurrentTab && list.size() > 1) {
    // Show a table that stays before this one goes; a refused edit goes with it.
    d.EditRow = d.EditCol = -1;
    d.EditText.clear();
    TabControl1Change(kind, tab == 1 ? 2 : 1);
    it = std::find_if(list.begin(), list.end(),
                      [tab](const TableEntryPtr& e) { return e->TabNumber == tab; });
  }
  const bool wasShown = it->get() == d.Shown;
  if (wasShown) {
    // Cleared before the entry is erased, so that Shown does not point at freed memory.
    d.Shown = nullptr;
    d.CurrentTab = 0;
  }
  list.erase(it);
  if (list.empty()) {
    ReleaseWindow(kind);
    return;
  }
  // The displayed table moves down with its tab: with tab 3 displayed and tab 2 deleted, it
  // becomes tab 2.
  if (d.CurrentTab >= tab) --d.CurrentTab;
  int32_t n = 0;
  // Tab numbers must match list positions again, because a new table is numbered by the size of
  // the list. With 1 and 3 left as they were, the next one would be a second 3.
  for (auto& e : list) e->TabNumber = ++n;
  // Only when the table shown could not be left: show the first that stays.
  if (wasShown) TabControl1Change(kind, 1);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  Repaint(kind);
}

// The window goes first, so that nothing displayed still points at an entry when the list is
// emptied.
void DisposeAll(int32_t kind) {
  if (!ValidKind(kind)) return;
  if (Tables.Display(kind).Exists) ReleaseWindow(kind);
  if (ListKind(kind)) {
    auto& list = Tables.List(static_cast<TTableKind>(kind));
    while (!list.empty()) list.pop_back();
  }
}

// ---- Cells ------------------------------------------------------------------------

int32_t ColumnFormatWord(int32_t kind, const TTableColumn& column) {
  // Columns tied to a variable use its present format, so a change to the variable shows at once;
  // the column's own format serves when there is no such variable.
  if (kind == tkParametric || kind == tkIntegral)
    if (const TVariableRecord* v = MainVariable(column.Variable))
      return PackDisplayFormat(v->Format, v->Digits);
  return PackDisplayFormat(column.FormatStyle, column.FormatDigits);
}

Extended GetMyCell(int32_t kind, int32_t tab, int32_t row, int32_t wanted, uint8_t& entered,
                   int32_t maxLength, std::string& text, int32_t column) {
  TTableEntry* table = AddressedTable(kind, tab);
  if (!table) return row == -3 ? -1 : EmptyValue;
  // For row -3 the text is input: a heading to look for, without regard to case. It comes back cut
  // and in capitals, and the result is the column's number, or -1 when no heading matches.
  if (row == -3) {
    Cut(text, maxLength);
    text = UpperCase(text);
    for (const auto& c : table->Columns)
      if (UpperCase(HeaderName(c->Header)) == text) return c->Number;
    return -1;
  }
  TTableColumn* c = FindColumn(*table, column);
  if (!c) return EmptyValue;
  if (row == -1) {
    text = HeaderName(c->Header);
    Cut(text, maxLength);
    return -1;
  }
  // The table's name. The column was looked up above, so even this request needs one that exists.
  if (row == -2) {
    text = table->Name;
    Cut(text, maxLength);
    return -2;
  }
  const int32_t format = ColumnFormatWord(kind, *c);
  const bool isString = kind == tkParametric || kind == tkIntegral
                            ? FormatStyle(format) == kFormatString || c->IsString
                            : c->IsString != 0;
  // Text and entered keep what the caller put in them here, so the caller must set them first.
  if (row < 1 || row > c->ValueCount()) return EmptyValue;
  switch (kind) {
    case tkParametric: entered = c->Entered[row - 1]; break;
    case tkLookup: entered = 1; break;
    default: entered = 0; break;
  }
  // The caller wanted the other type of cell: the result is -999 with the error pending, and the
  // text is left as it was.
  if ((wanted == kWantString && !isString) || (wanted == kWantNumber && isString)) {
    SetError(kErrFormatMismatch);
    return -999;
  }
  const Extended v = c->Values[row - 1];
  // The blank test here is looser than IsEmpty, and the stored value is returned as it is even
  // when the text is blank.
  if (ShowsEmpty(v)) {
    text.clear();
  } else {
    text = FormatValue(format, v);
    Extended u;
    if (kind == tkParametric && !text.empty() &&
        CellUncertainty(*c, row, RowsOf(kind, *table), v, u))
      text += "\u00B1" + FormatValue(format, u);
  }
  Cut(text, maxLength);
  return v;
}

// Empties the calculated cells of one run, in every column, and keeps the entered ones. The sums
// of the columns it touches are emptied too, as they no longer hold.
void ClearTableRun(int32_t tab, int32_t run) {
  TTableEntry* table = AddressedTable(tkParametric, tab);
  if (!table) return;
  const int32_t cols = ColsOf(tkParametric, *table);
  const bool sums = SumRowsOf(tkParametric, *table) > 0;
  const int32_t rows = RowsOf(tkParametric, *table);
  for (int32_t i = 1; i <= cols; ++i) {
    TTableColumn* c = FindColumn(*table, i);
    if (!c || run < 1 || run > c->ValueCount() || c->Entered[run - 1] != 0) continue;
    c->Values[run - 1] = EmptyValue;
    // Cells count from 0, so the index equal to the number of runs is the sum row: with 10 runs,
    // Values[10].
    if (sums && rows < c->ValueCount()) c->Values[rows] = EmptyValue;
  }
  AppState.ModelSaved = false;
  Repaint(tkParametric);
}

// Writes one cell and updates what depends on it: the entered mark, the run's results, the
// column's sum, the solution and the macro being recorded. A Parametric cell written with mode 0
// keeps its entered mark, and a mode above 0 also clears the run's calculated cells.
void SetmyCell(int32_t kind, int32_t tab, int32_t sumUpdate, int32_t mode, int32_t column,
               int32_t row, Extended value) {
  TTableEntry* table = AddressedTable(kind, tab);
  if (!table) return;
  TTableColumn* c = FindColumn(*table, column);
  if (!c || row < 1 || row > c->ValueCount()) {
    BeepOnce();
    return;
  }
  const Extended old = c->Values[row - 1];
  c->Values[row - 1] = value;
  // An unchanged value ends here, before the entered mark, repaint and macro line.
  if (value == old) return;
  const int32_t rows = RowsOf(kind, *table);
  if (kind == tkParametric) {
    // The mark must be set before ClearTableRun runs, or a value just typed into a calculated cell
    // would be emptied along with the old results.
    if (mode != 0) c->Entered[row - 1] = IsEmpty(value) ? 0 : 1;
    // The run of the table written, wherever it is displayed.
    if (IsEmpty(value) || mode > 0) ClearTableRun(table->TabNumber, row);
    if (sumUpdate > 0 && SumRowsOf(kind, *table) > 0 && row <= rows && rows < c->ValueCount()) {
      Extended& sum = c->Values[rows];
      // The sum moves by the difference: 100 becomes 105 when 20 is changed to 25. If any of the
      // three is empty the sum is emptied and stays so until FillSumAvg adds up the column.
      sum = !IsEmpty(old) && !IsEmpty(value) && !IsEmpty(sum) ? sum + (value - old) : EmptyValue;
    }
  } else {
    c->Entered[row - 1] = 1;
    // An entered value of a table the equations may read: their solution
    // was found with the old one.
    if (kind == tkLookup && mode > 0) {
      Compile.SolutionAvailable = false;
      Compile.StringsNotKept.clear();
    }
  }
  Repaint(kind);
  AppState.ModelSaved = false;
  if (!Automation.MacroRecording) return;
  const std::string place = "['" + table->Name + "'," + std::to_string(row) +
                            Chars.ListSeparator + std::to_string(column) + "]=";
  // Parametric values written with mode 0 or below leave no macro line, while a changed Lookup
  // cell is recorded in any mode.
  if (kind == tkParametric && mode > 0)
    RecordMacroLine("Parametric" + place + EchoCell(kind, *c, value));
  else if (kind == tkLookup)
    RecordMacroLine("Lookup" + place + EchoCell(kind, *c, value));
}

// Adds up a column of the displayed Parametric table into its sum row, skipping empty cells. A
// text column gets an empty sum.
void FillSumAvg(int32_t column) {
  TTableDisplay& d = Tables.Display(tkParametric);
  if (!d.Exists || !d.Shown || !Options.TableSumRow || d.SumRows == 0) return;
  TTableColumn* c = FindColumn(*d.Shown, column);
  if (!c) return;
  // The sum is stored at index rows, so the count is held to one less than the cells there are.
  const int32_t rows = std::min(Tables.TableRows[tkParametric], c->ValueCount() - 1);
  if (rows < 0) return;
  Extended sum = EmptyValue;
  Extended squares = 0;
  const bool isString = c->IsString || FormatStyle(ColumnFormatWord(tkParametric, *c)) == kFormatString;
  if (!isString) {
    const bool uncertain = Solver.UncertaintyShown && !d.RunUncertainties.empty();
    for (int32_t r = 1; r <= rows; ++r) {
      const Extended v = c->Values[r - 1];
      if (IsEmpty(v)) continue;
      // The sum starts as empty and not as zero, so a column of blank cells has a blank sum.
      sum = IsEmpty(sum) ? v : sum + v;
      Extended u;
      if (uncertain && CellUncertainty(*c, r, rows, v, u)) squares += u * u;
    }
    // Independent uncertainties combine as the root of the sum of squares: 3 and 4 give 5.
    c->SumUncertainty = uncertain ? std::sqrt(squares) : 0;
  }
  c->Values[rows] = sum;
  c->Entered[rows] = 0;
}

void FollowVariableSpelling() {
  for (const TableEntryPtr& table : Tables.List(tkParametric)) {
    if (!table) continue;
    for (const auto& c : table->Columns) {
      const TVariableRecord* v = c ? MainVariable(c->Variable) : nullptr;
      if (!v) continue;
      const std::string name = CutToCharacters(v->Name, 30);
      // The heading follows the variable's name when they differ in case alone; a heading with
      // other words is left as it is.
      if (name != c->Header && UpperCase(name) == UpperCase(c->Header)) c->Header = name;
    }
  }
}

// Tells whether a column of the displayed table holds text; found is false when there is no such
// table or column.
bool StrVarType(int32_t kind, int32_t column, bool& found) {
  found = false;
  TTableEntry* table = AddressedTable(kind, 0);
  if (!table) return false;
  TTableColumn* c = FindColumn(*table, column);
  if (!c) return false;
  found = true;
  // For a Lookup column the format style decides, and asking also brings the stored flag into line
  // with it.
  if (kind == tkLookup) c->IsString = c->FormatStyle == kFormatString ? 1 : 0;
  return c->IsString != 0;
}

// Keeps the typed text aside; the cell itself changes when RegisterEdit commits it. Rows past the
// last run, such as the sum row, take no entry.
void GridSetEditText(int32_t kind, int32_t row, int32_t column, const std::string& text) {
  if (!ValidKind(kind) || row > Tables.TableRows[kind]) return;
  TTableDisplay& d = Tables.Display(kind);
  d.EditText = text;
  d.EditRow = row;
  d.EditCol = column;
  bool found = false;
  d.EditIsString = StrVarType(kind, column, found);
}

std::string GridGetEditText(int32_t kind, int32_t row, int32_t column) {
  if (!ValidKind(kind)) return {};
  const TTableDisplay& d = Tables.Display(kind);
  // After a refusal the editor gets back the text as typed, so that it can be corrected and not
  // typed again.
  if (d.EditRejected && d.EditRow == row && d.EditCol == column) return d.EditText;
  std::string text;
  uint8_t entered = 0;
  GetMyCell(kind, 0, row, kWantEither, entered, 255, text, column);
  return text;
}

namespace {

// Why the entry stays in its cell: every command that needs the cell stops
// on it, and a refusal said only by a beep leaves the user guessing, so each
// command the user gives says it, however soon after the last box. The
// commits that follow by themselves give no second box: the box's own taking
// of the focus, and the table window's losing the activation within a second
// of it (a click elsewhere, the activation coming back after the box).
void ReportRefusedEntry(TTableDisplay& d, int32_t row, int32_t col, bool leaving) {
  const uint32_t now = platform::UI().TickCount();
  // Unsigned subtraction stays right when the tick counter wraps round to zero.
  if (d.RefusalShowing || (leaving && d.RefusalReported && now - d.LastRefusalTick <= 1000)) {
    BeepOnce();
    return;
  }
  d.RefusalReported = true;
  d.RefusalShowing = true;
  Err.MessageArgs[0] = CutToCharacters("'" + d.EditText + "'", 60);
  Err.MessageArgs[1] = "row " + std::to_string(row) + " column " + std::to_string(col);
  ShowMessageBox(GetMessageText(kMsgTypedNotNumber), 0, true);
  d.RefusalShowing = false;
  // Read again after the box closes, so the time it stood open does not use up the second.
  d.LastRefusalTick = platform::UI().TickCount();
}

}  // namespace

// Commits the typed entry to its cell. True when it was taken or there was none; false when it is
// no number, and then the entry stays pending, so callers must stop before they leave the cell.
bool RegisterEdit(int32_t kind, bool leaving) {
  if (!ValidKind(kind)) return true;
  TTableDisplay& d = Tables.Display(kind);
  d.EditRejected = false;
  if (d.Exists && d.EditRow >= 1 && d.EditCol >= 1 && d.EditCol <= Tables.TableCols[kind]) {
    const int32_t row = d.EditRow;
    const int32_t col = d.EditCol;
    bool found = false;
    if (StrVarType(kind, col, found)) {
      std::string text = d.EditText;
      // Leading blanks are dropped and trailing ones kept; a text of nothing but blanks becomes
      // empty and clears the cell.
      text.erase(0, text.find_first_not_of(' ') == std::string::npos
                        ? text.size()
                        : text.find_first_not_of(' '));
      std::string current;
      uint8_t entered = 0;
      GetMyCell(kind, 0, row, kWantEither, entered, 255, current, col);
      // An entry that changes the cell can be taken back by Undo.
      if (current != text) MakeUndo(kind);
      const Extended value = text.empty() ? EmptyValue : StoreStringValue(text);
      SetmyCell(kind, d.CurrentTab, kind, 1, col, row, value);
    } else {
      std::string text = d.EditText;
      // Blanks inside a number are dropped as well, so "1 250" is read as 1250.
      text.erase(std::remove_if(text.begin(), text.end(),
                                [](char ch) { return ch == ' ' || ch == '\0'; }),
                 text.end());
      Extended value = EmptyValue;
      if (!text.empty()) {
        int32_t errorPos = 0;
        StrToFloatLocale(text, value, errorPos);
        if (errorPos != 0) {
          d.EditRejected = true;
          if (TableViewHooks.SelectCell) TableViewHooks.SelectCell(kind, row, col);
          ReportRefusedEntry(d, row, col, leaving);
          return false;
        }
      }
      std::string current;
      uint8_t entered = 0;
      GetMyCell(kind, 0, row, kWantEither, entered, 255, current, col);
      // The typed text is compared with the cell as shown, not with its value. A cell left as it
      // was, showing 3.142 for 3.14159, keeps its full precision.
      if (current != d.EditText) {
        // Undo must copy the table before the cell is written.
        MakeUndo(kind);
        SetmyCell(kind, d.CurrentTab, kind, 1, col, row, value);
      }
    }
  }
  d.EditRow = -1;
  d.EditText.clear();
  d.EditIsString = false;
  return true;
}

}  // namespace kyv
