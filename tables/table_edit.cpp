// The edit operations of a table window on the table store: clipboard text,
// cut, delete, insert, select and the one-step undo.

#include "tables/table_edit.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "platform/user_interface.h"
#include "tables/table_cells.h"

namespace kyv {

namespace {

// Only Parametric and Lookup tables can be edited: paste, cut, row changes and the undo copy turn
// the other kinds away, so Arrays and Integral windows are left with copying and selecting.
bool ListKind(int32_t kind) { return kind == tkParametric || kind == tkLookup; }
// Relies on the kind constants running without a gap from tkParametric to tkIntegral. It also
// guards the index into gUndo.
bool ValidKind(int32_t kind) { return kind >= tkParametric && kind <= tkIntegral; }

// Null for an invalid kind, a missing window or a window with nothing shown, so one null test by
// the caller covers all three.
TTableEntry* Displayed(int32_t kind) {
  if (!ValidKind(kind)) return nullptr;
  TTableDisplay& d = Tables.Display(kind);
  return d.Exists ? d.Shown : nullptr;
}

// The counts are held per kind, not per table, and describe the displayed table. A negative count
// is read as 0, so loops over rows or columns do nothing.
int32_t Rows(int32_t kind) { return std::max(Tables.TableRows[kind], 0); }
int32_t Cols(int32_t kind) { return std::max(Tables.TableCols[kind], 0); }

void Repaint(int32_t kind) {
  if (TableViewHooks.Repaint) TableViewHooks.Repaint(kind);
}

// For edits that change the number of rows or columns: the view hears of the new layout before it
// is painted. Either hook may be unset. Edits that change cell values only call Repaint.
void Relayout(int32_t kind) {
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(kind);
  Repaint(kind);
}

// Brings Number back to 1..n in chain order after a column is erased or the chain is exchanged.
// Deleting column 2 of 4 turns the old columns 3 and 4 into 2 and 3. In Lookup and Arrays tables
// Variable is the column number itself and follows; in a Parametric table it names a model
// variable and must stay.
void RenumberColumns(int32_t kind, TTableEntry& table) {
  int32_t n = 0;
  for (auto& c : table.Columns) {
    c->Number = ++n;
    if (kind == tkLookup || kind == tkArrays) c->Variable = n;
  }
  // ParametricVariables mirrors the columns of the displayed table, in order, so another table's
  // columns must not overwrite it.
  if (kind == tkParametric && IsDisplayed(kind, &table)) {
    Tables.ParametricVariables.clear();
    for (const auto& c : table.Columns)
      Tables.ParametricVariables.push_back(static_cast<int16_t>(c->Variable));
  }
}

// Does nothing unless the Parametric window shows sum rows. It uses each column's Number, so after
// a change to the chain RenumberColumns has to run first.
void RefreshSums(int32_t kind) {
  if (kind != tkParametric || Tables.Display(kind).SumRows == 0) return;
  if (TTableEntry* e = Displayed(kind))
    for (const auto& c : e->Columns) FillSumAvg(c->Number);
}

// The entry of a kind's list that is displayed, for its tab number.
int32_t CurrentTab(int32_t kind) { return Tables.Display(kind).CurrentTab; }

std::string MacroSource(int32_t kind, const TTableEntry& table) {
  switch (kind) {
    case tkParametric: return "ParametricTable '" + table.Name + "'";
    case tkLookup: return "LookupTable '" + table.Name + "'";
    case tkArrays: return "ArraysTable";
    default: return "IntegralTable '" + table.Name + "'";
  }
}

// Removes the table the window shows; the window goes with its last table.
void DeleteDisplayedTable(int32_t kind) {
  // The undo copy goes first because it points at the entry about to be deleted. Deleting a whole
  // table therefore cannot be undone from here.
  DisposeUndo(kind);
  DeleteSingleTable(kind, CurrentTab(kind));
  // If the window still has tables, its first tab becomes the displayed one.
  if (Tables.Display(kind).Exists && ListKind(kind)) TabControl1Change(kind, 1);
  AppState.ModelSaved = false;
}

// The undo copy of one window: the column chain and the counts, valid only
// while the same table of the window is displayed.
struct TUndoCopy {
  // Only compared with the displayed entry, never followed, and does not own it.
  const TTableEntry* Table = nullptr;
  int32_t Tab = 0;
  int32_t Rows = 0;
  int32_t Columns = 0;
  // Deep copies of the columns, owned by the undo copy until Undo exchanges them with the table's
  // own.
  std::vector<TableColumnPtr> Chain;
};

// One slot per window, indexed directly by kind, so the kind must have passed ValidKind.
std::array<TUndoCopy, 5> gUndo;

void OutOfMemory() {
  SetError(kErrOutOfMemory);
  ShowMessageBox(GetMessageText(kErrOutOfMemory), 0, true);
}

// New value and flag blocks for every column at once, so that a failure
// leaves every column as it was. `make` fills one column's new blocks.
template <typename F>
bool Reblock(TTableEntry& table, int32_t newRows, F&& make) {
  // Two cells more than there are rows: 10 rows give blocks of 12. Every cell starts empty with
  // flag 0, so `make` writes only the cells that differ from that.
  const std::size_t size = static_cast<std::size_t>(newRows) + 2;
  std::vector<std::vector<Extended>> values;
  std::vector<std::vector<uint8_t>> flags;
  try {
    // All allocation happens in this block, before any column is touched. Keep `make` free of
    // allocation, or a failure halfway would leave columns of different lengths.
    values.resize(table.Columns.size());
    flags.resize(table.Columns.size());
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
      values[i].assign(size, EmptyValue);
      flags[i].assign(size, 0);
    }
  } catch (const std::bad_alloc&) {
    OutOfMemory();
    return false;
  }
  for (std::size_t i = 0; i < table.Columns.size(); ++i) {
    // `make` reads the column's old blocks, so it must run before the swaps. Afterwards the old
    // blocks sit in the local vectors and are freed on return.
    make(*table.Columns[i], values[i], flags[i]);
    table.Columns[i]->Values.swap(values[i]);
    table.Columns[i]->Entered.swap(flags[i]);
  }
  return true;
}

// Strips spaces only, not tabs or line ends. Text of nothing but spaces becomes empty, which
// PasteText takes as an empty cell.
std::string TrimBlanks(std::string s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

// ---- Helpers ------------------------------------------------------------------

TTableColumn* DisplayedColumn(int32_t kind, int32_t column) {
  // Columns count from 1. Null means no table or a column outside it, which Cut1Click uses as its
  // stop at the right edge.
  TTableEntry* e = Displayed(kind);
  if (!e || column < 1 || column > static_cast<int32_t>(e->Columns.size())) return nullptr;
  return e->Columns[column - 1].get();
}

void ColumnHeaderInfo(int32_t kind, const TTableColumn& c, std::string& name,
                      std::string& units) {
  if (kind == tkParametric || kind == tkIntegral) {
    const TVariableRecord* v = MainVariable(c.Variable);
    name = v ? v->Name : c.Header;
    units = v ? v->Units : std::string();
    // Units ending in '$' name a string variable, and its text is shown instead. The brackets are
    // added after this, and only if something is left to enclose.
    if (!units.empty() && units.back() == '$') units = ResolveStringVariable(units);
    if (!units.empty()) units = "[" + units + "]";
    return;
  }
  // The other kinds keep both parts in one string, split at the carriage return: "T\rC" gives the
  // name "T" and the units "C". Without one, the whole header is the name and the units are empty.
  const std::size_t cr = c.Header.find('\r');
  name = c.Header.substr(0, cr);
  units = cr == std::string::npos ? std::string() : c.Header.substr(cr + 1);
}

void ReleaseLookupEquationTexts() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get()) {
    bool reads = false;
    ForEachCode(*e, [&](int32_t code, int32_t) {
      // A range test, so the Lookup opcodes must stay contiguous from kLookup to kLookupRow. The
      // callback runs for each code of the equation and a single hit is enough, hence the `|=`.
      reads |= code >= op::kLookup && code <= op::kLookupRow;
    });
    if (reads) e->Text.clear();
  }
}

void ReleaseTableValueEquationTexts() {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  for (TEquationRecord* e = unit->FirstEquation.get(); e; e = e->Next.get()) {
    bool reads = false;
    // Same scan as for the Lookup functions, but for a single opcode.
    ForEachCode(*e, [&](int32_t code, int32_t) { reads |= code == op::kTableValue; });
    if (reads) e->Text.clear();
  }
}

// ---- Clipboard ----------------------------------------------------------------

std::string TableSelectionText(int32_t kind, TTableRect sel, bool headers) {
  TTableEntry* e = Displayed(kind);
  if (!e) return {};
  // The sum rows lie below the runs and can be copied with them.
  const int32_t lastRow = Rows(kind) + Tables.Display(kind).SumRows;
  // The selection is cut to the table. The empty rectangle of ClearSelection has Bottom -1, which
  // ends up below the top of 1, so no row is written.
  const int32_t left = std::max(sel.Left, 1);
  const int32_t right = std::min(sel.Right, Cols(kind));
  const int32_t top = std::max(sel.Top, 1);
  const int32_t bottom = std::min(sel.Bottom, lastRow);
  std::string out;
  if (right < left) return out;
  // Only a capacity guess of 12 characters a cell; longer text still fits. The cast comes first so
  // that the product is formed in the wider type.
  if (bottom >= top) out.reserve(static_cast<std::size_t>(bottom - top + 1) * (right - left + 1) * 12);
  if (headers) {
    std::string names, units;
    for (int32_t c = left; c <= right; ++c) {
      std::string name, unit;
      ColumnHeaderInfo(kind, *e->Columns[c - 1], name, unit);
      if (c > left) {
        names += '\t';
        units += '\t';
      }
      names += name;
      units += unit;
    }
    // Headers take two lines, names and then units, even when no column has units.
    out += names + "\r\n" + units + "\r\n";
  }
  std::string text;
  for (int32_t r = top; r <= bottom; ++r) {
    // Line ends separate the rows and none follows the last one, so the text has exactly as many
    // lines as rows were copied.
    if (r > top) out += "\r\n";
    for (int32_t c = left; c <= right; ++c) {
      if (c > left) out += '\t';
      uint8_t entered = 0;
      GetMyCell(kind, 0, r, kWantEither, entered, 255, text, c);
      out += text;
    }
  }
  return out;
}

void CopytoClip(int32_t kind, TTableRect sel, bool headers) {
  TTableEntry* e = Displayed(kind);
  if (!e) return;
  // The macro line holds the selection as it was passed in, before TableSelectionText cuts it to
  // the table. Cut1Click comes through here too, so a cut is recorded as a copy.
  if (Automation.MacroRecording)
    RecordMacroLine("Copy " + MacroSource(kind, *e) + " R" + std::to_string(sel.Top) + " C" +
                    std::to_string(sel.Left) + ":R" + std::to_string(sel.Bottom) + " C" +
                    std::to_string(sel.Right));
  platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
  platform::UI().SetClipboardText(TableSelectionText(kind, sel, headers));
}

// Walks the text field by field: a tab moves one column right, a line end moves to startColumn of
// the next row. Fields right of the last column are read and dropped, and text below the last row
// is ignored, so the table never grows. False means a field was not a number; cells filled before
// it keep their new values. The undo copy is the caller's task.
bool PasteText(int32_t kind, const std::string& text, int32_t startRow, int32_t startColumn) {
  TTableEntry* e = Displayed(kind);
  if (!e || !ListKind(kind)) return true;
  startRow = std::max(startRow, 1);
  startColumn = std::max(startColumn, 1);
  const int32_t rows = Rows(kind);
  // The smaller of the count and the chain length, so that indexing Columns stays in bounds.
  const int32_t cols = std::min(Cols(kind), static_cast<int32_t>(e->Columns.size()));
  int32_t row = startRow;
  int32_t col = startColumn;
  std::string field;
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool ok = true;
  // Indexed by column number from 1, entry 0 unused. Only the columns marked here get their sums
  // recalculated.
  std::vector<bool> touched(e->Columns.size() + 1, false);
  // `i <= n` rather than `<` lets an empty last field be read: in "1<tab>" the second field starts
  // at i = n = 2 and empties the cell to the right.
  while (row <= rows && i <= n) {
    // One field: up to a tab, a line end or the end of the text.
    std::size_t j = i;
    while (j < n && text[j] != '\t' && text[j] != '\n') ++j;
    field.assign(text, i, j - i);
    // Lines may end in CR LF or LF alone; the CR must not become part of a string value or spoil a
    // number.
    if (j < n && text[j] == '\n' && !field.empty() && field.back() == '\r') field.pop_back();
    const bool lineEnds = j >= n || text[j] == '\n';
    // A line end at the very end of the text starts no new row. Without this test, pasting "5"
    // followed by a line end would also empty the cell below.
    if (j >= n && field.empty() && col == startColumn && row > startRow) break;
    if (col <= cols) {
      TTableColumn& c = *e->Columns[col - 1];
      bool found = false;
      const bool isString = StrVarType(kind, col, found);
      if (isString) {
        // The text as Copy gave it: its blanks and quote marks are the cell's.
        c.Values[row - 1] = StoreExactStringValue(field);
        c.Entered[row - 1] = 1;
      } else {
        // A Parametric cell copied with its uncertainty pastes its value.
        std::string number = field.substr(0, field.find("\u00B1"));
        // With a decimal separator other than the point, the first comma is turned into a point
        // before conversion: "1,5" becomes "1.5".
        if (Chars.DecimalSeparator != '.')
          if (auto p = number.find(','); p != std::string::npos) number[p] = '.';
        number = TrimBlanks(number);
        // A blank field empties its cell instead of leaving the old value.
        if (number.empty()) {
          c.Values[row - 1] = EmptyValue;
          c.Entered[row - 1] = 0;
        } else {
          Extended value = 0;
          int32_t errorPos = 0;
          StrToFloatLocale(number, value, errorPos);
          // The bad cell is emptied and the paste stops there. The column is marked here because
          // the break skips the marking below. The message gives the row and column of the table,
          // not of the pasted text. The steps after the loop still run, so sums and view match
          // what was pasted.
          if (errorPos != 0) {
            c.Values[row - 1] = EmptyValue;
            c.Entered[row - 1] = 0;
            touched[col] = true;
            Err.MessageArgs[0] = CutToCharacters("'" + field + "'", 120);
            Err.MessageArgs[1] = "row " + std::to_string(row) + " column " + std::to_string(col);
            ShowMessageBox(GetMessageText(kErrPasteNotNumber), 0, true);
            ok = false;
            break;
          }
          c.Values[row - 1] = value;
          c.Entered[row - 1] = 1;
        }
      }
      touched[col] = true;
    }
    if (j >= n) break;
    i = j + 1;
    if (lineEnds) {
      ++row;
      col = startColumn;
    } else {
      ++col;
    }
  }
  // The Sum row must not show the sums of the values before the paste.
  if (kind == tkParametric && Tables.Display(kind).SumRows > 0)
    for (int32_t c = 1; c < static_cast<int32_t>(touched.size()); ++c)
      if (touched[c]) FillSumAvg(c);
  AppState.ModelSaved = false;
  // A solution found with the Lookup table's old values is none.
  if (kind == tkLookup) {
    Compile.SolutionAvailable = false;
    Compile.StringsNotKept.clear();
  }
  Repaint(kind);
  return ok;
}

bool Paste(int32_t kind, int32_t startRow, int32_t startColumn) {
  TTableEntry* e = Displayed(kind);
  if (!e || !ListKind(kind)) return false;
  // Taken before the clipboard is read, so even an empty clipboard replaces the earlier undo copy.
  MakeUndo(kind);
  const std::string text = platform::UI().ClipboardText();
  bool ok = true;
  if (!text.empty()) {
    platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
    ok = PasteText(kind, text, startRow, startColumn);
  }
  // A paste stopped by a bad field is not recorded. The start cell is raised to at least 1, as
  // PasteText does, so the line names the cell really used.
  if (ok && Automation.MacroRecording)
    RecordMacroLine(std::string("Paste ") + (kind == tkParametric ? "Parametric '" : "Lookup '") +
                    e->Name + "' R" + std::to_string(std::max(startRow, 1)) + " C" +
                    std::to_string(std::max(startColumn, 1)));
  return ok;
}

void Cut1Click(int32_t kind, TTableRect sel) {
  TTableEntry* e = Displayed(kind);
  if (!e || !ListKind(kind)) return;
  MakeUndo(kind);
  // The copy must come before the cells are emptied, or the clipboard would receive blanks.
  CopytoClip(kind, sel, false);
  const int32_t top = std::max(sel.Top, 1);
  for (int32_t c = std::max(sel.Left, 1); c <= sel.Right; ++c) {
    TTableColumn* col = DisplayedColumn(kind, c);
    if (!col) break;
    // The selection may reach into the sum rows; the column's own value count ends the loop before
    // them.
    for (int32_t r = top; r <= sel.Bottom && r <= col->ValueCount(); ++r) {
      col->Values[r - 1] = EmptyValue;
      col->Entered[r - 1] = 0;
    }
  }
  RefreshSums(kind);
  AppState.ModelSaved = false;
  Repaint(kind);
}

// ---- Deleting and inserting -----------------------------------------------------

bool DeleteTableRows(int32_t kind, int32_t first, int32_t last) {
  TTableEntry* e = Displayed(kind);
  const int32_t rows = Rows(kind);
  // `first` and `last` are inclusive rows counted from 1 and are cut to the table, so sum rows in
  // a selection drop out. A range with nothing left returns false. No undo copy is made here;
  // Clear makes it beforehand.
  first = std::max(first, 1);
  last = std::min(last, rows);
  if (!e || !ListKind(kind) || last < first) return false;
  const int32_t count = last - first + 1;
  const int32_t newRows = rows - count;
  const bool ok = Reblock(*e, newRows, [&](TTableColumn& c, std::vector<Extended>& v,
                                           std::vector<uint8_t>& f) {
    // A column may hold fewer values than the table has rows; the missing ones stay empty in the
    // new blocks.
    const int32_t have = std::min(rows, c.ValueCount());
    for (int32_t r = 1; r < first && r <= have; ++r) {
      v[r - 1] = c.Values[r - 1];
      f[r - 1] = c.Entered[r - 1];
    }
    // Rows below the gap move up by count. Deleting rows 3 to 5 of 10 gives count 3, and old row 6
    // goes to index 6 - 3 - 1 = 2, which is row 3.
    for (int32_t r = last + 1; r <= have; ++r) {
      v[r - count - 1] = c.Values[r - 1];
      f[r - count - 1] = c.Entered[r - 1];
    }
  });
  if (!ok) return false;
  Tables.TableRows[kind] = newRows;
  if (kind == tkParametric) {
    auto& range = Tables.ParametricRunRange;
    // The end of the run range drops by count wherever the deleted rows lay, but not below 1
    // unless no rows remain. Deleting 3 of 10 runs turns 1..10 into 1..7, and 4..5 into 2..2
    // because the start is cut to the new end.
    range[1] = std::min(std::max(range[1] - count, 1), newRows);
    range[0] = std::min(range[0], range[1]);
  }
  TTableDisplay& d = Tables.Display(kind);
  // Borders and colours stay with their rows (row r's are RowInfo[r - 1]).
  if (static_cast<int32_t>(e->RowInfo.size()) >= last)
    e->RowInfo.erase(e->RowInfo.begin() + (first - 1), e->RowInfo.begin() + last);
  ManageRowInfo(*e, newRows + 1 + d.SumRows);
  RefreshSums(kind);
  AppState.ModelSaved = false;
  MultipleTableRefresh(kind);
  Relayout(kind);
  return true;
}

bool InsertRows(int32_t kind, int32_t after, int32_t n) {
  TTableEntry* e = Displayed(kind);
  if (!e || !ListKind(kind) || n < 1) return false;
  const int32_t rows = Rows(kind);
  // 0 inserts before the first row and the row count appends; anything outside is moved to the
  // nearer end.
  after = std::clamp(after, 0, rows);
  // The result is not tested: if memory for the copy is short, the insertion goes on without an
  // undo.
  MakeUndo(kind);
  const int32_t newRows = rows + n;
  // New Parametric cells count as not entered, while new Lookup cells carry the entered flag
  // although their value is empty.
  const uint8_t emptyFlag = kind == tkParametric ? 0 : 1;
  const bool ok = Reblock(*e, newRows, [&](TTableColumn& c, std::vector<Extended>& v,
                                           std::vector<uint8_t>& f) {
    const int32_t have = std::min(rows, c.ValueCount());
    for (int32_t r = 1; r <= after && r <= have; ++r) {
      v[r - 1] = c.Values[r - 1];
      f[r - 1] = c.Entered[r - 1];
    }
    // The new rows get only their flag, since Reblock has already made their values empty. With 5
    // rows, after = 2 and n = 3, rows 3 to 5 are new and old row 3 goes to index 3 + 3 - 1 = 5,
    // which is row 6.
    for (int32_t r = after + 1; r <= after + n; ++r) f[r - 1] = emptyFlag;
    for (int32_t r = after + 1; r <= have; ++r) {
      v[r + n - 1] = c.Values[r - 1];
      f[r + n - 1] = c.Entered[r - 1];
    }
  });
  if (!ok) return false;
  Tables.TableRows[kind] = newRows;
  // A run range that reached the last run keeps reaching it: adding 5 runs to 10 turns 1..10 into
  // 1..15, while 1..8 stays as it is.
  if (kind == tkParametric && Tables.ParametricRunRange[1] == rows)
    Tables.ParametricRunRange[1] = newRows;
  TTableDisplay& d = Tables.Display(kind);
  if (static_cast<int32_t>(e->RowInfo.size()) >= after)
    e->RowInfo.insert(e->RowInfo.begin() + after, n, TRowInfo{});
  ManageRowInfo(*e, newRows + 1 + d.SumRows);
  RefreshSums(kind);
  AppState.ModelSaved = false;
  MultipleTableRefresh(kind);
  Relayout(kind);
  return true;
}

// Removes one column without an undo copy or a question; Clear does both where needed. Later
// columns move down by one number, so a caller deleting several must go from right to left.
void DeleteColumn(int32_t kind, int32_t column) {
  TTableEntry* e = Displayed(kind);
  if (!e || column < 1 || column > static_cast<int32_t>(e->Columns.size())) return;
  e->Columns.erase(e->Columns.begin() + (column - 1));
  Tables.TableCols[kind] = std::max(Tables.TableCols[kind] - 1, 0);
  RenumberColumns(kind, *e);
  ReleaseLookupEquationTexts();
  AppState.ModelSaved = false;
  // A table cannot stay without columns. The entry is not used after this call, because the call
  // deletes it.
  if (e->Columns.empty()) {
    DeleteDisplayedTable(kind);
    return;
  }
  MultipleTableRefresh(kind);
  Relayout(kind);
}

// Acts only on whole rows, whole columns or the whole table; a selection of some cells returns
// Nothing and changes no value. The result tells the caller which of these happened.
TClearResult Clear(int32_t kind, TTableRect sel) {
  TTableEntry* e = Displayed(kind);
  if (!e) return TClearResult::Nothing;
  if (!ListKind(kind)) {
    BeepOnce();
    return TClearResult::Nothing;
  }
  MakeUndo(kind);
  const int32_t rows = Rows(kind);
  const int32_t cols = Cols(kind);
  // The comparisons allow a selection larger than the table, such as one from SelectAll that
  // includes the sum rows.
  const bool allColumns = sel.Left <= 1 && sel.Right >= cols;
  const bool allRows = sel.Top <= 1 && sel.Bottom >= rows;
  // The rectangle of ClearSelection ends here, as it has a coordinate of -1.
  if (sel.Top < 1 || sel.Left < 1) return TClearResult::Nothing;
  if (allColumns && allRows) {
    Err.CalcErrorContext = 0;
    if (ShowMessageBox(GetMessageText(kind == tkParametric ? kAskDeleteParametricTable
                                                           : kAskDeleteLookupTable),
                       2, false) != platform::mrOk)
      return TClearResult::Refused;
    DeleteDisplayedTable(kind);
    return TClearResult::TableDeleted;
  }
  if (allColumns) {
    return DeleteTableRows(kind, sel.Top, sel.Bottom) ? TClearResult::RowsDeleted
                                                      : TClearResult::Nothing;
  }
  if (allRows) {
    // From right to left, because each deletion renumbers the columns to its right; going upward
    // would skip every second one. At least one column remains, since the case of all columns was
    // handled above.
    for (int32_t c = std::min(sel.Right, cols); c >= sel.Left; --c) DeleteColumn(kind, c);
    return TClearResult::ColumnsDeleted;
  }
  return TClearResult::Nothing;
}

TClearResult DeleteRowsCommand(int32_t kind, TTableRect sel) {
  if (!Displayed(kind) || !ListKind(kind)) return TClearResult::Nothing;
  // Widened to the full width, so that Clear takes its whole-row branch whatever columns were
  // selected. Only the case of every row is handled here, with its own question that must be
  // answered Yes.
  sel.Left = 1;
  sel.Right = Cols(kind);
  if (!(sel.Top <= 1 && sel.Bottom >= Rows(kind))) return Clear(kind, sel);
  if (ShowMessageBox(CatalogueText(kAskDeleteWholeTable), 6, false) != platform::mrYes)
    return TClearResult::Refused;
  MakeUndo(kind);
  DeleteDisplayedTable(kind);
  return TClearResult::TableDeleted;
}

TTableRect SelectAll(int32_t kind) {
  if (!Displayed(kind)) return ClearSelection();
  // At least one cell by one, even for a table without rows or columns.
  return {1, 1, std::max(Cols(kind), 1), std::max(Rows(kind) + Tables.Display(kind).SumRows, 1)};
}

// Bottom lies above row 1, so loops over this selection run zero times and Clear turns it away.
TTableRect ClearSelection() { return {1, -1, 1, -1}; }

// ---- Undo ---------------------------------------------------------------------

bool MakeUndo(int32_t kind) {
  // The old copy is dropped before anything can fail, so a failed attempt leaves no undo rather
  // than an outdated one.
  DisposeUndo(kind);
  TTableEntry* e = Displayed(kind);
  if (!e || !ListKind(kind)) return false;
  TUndoCopy copy;
  // Built in a local and moved into the slot only when complete. Running out of memory gives false
  // without a message, and the edit is left to its caller.
  try {
    copy.Chain.reserve(e->Columns.size());
    for (const auto& c : e->Columns) copy.Chain.push_back(std::make_unique<TTableColumn>(*c));
  } catch (const std::bad_alloc&) {
    return false;
  }
  copy.Table = e;
  copy.Tab = CurrentTab(kind);
  copy.Rows = Tables.TableRows[kind];
  copy.Columns = Tables.TableCols[kind];
  gUndo[kind] = std::move(copy);
  return true;
}

bool UndoAvailable(int32_t kind) {
  if (!ValidKind(kind)) return false;
  const TUndoCopy& u = gUndo[kind];
  // The first test matters when there is neither a copy nor a displayed table: two null pointers
  // would otherwise compare equal. The tab must match as well as the entry.
  return u.Table && u.Table == Displayed(kind) && u.Tab == CurrentTab(kind);
}

bool Undo(int32_t kind) {
  if (!UndoAvailable(kind)) return false;
  TUndoCopy& u = gUndo[kind];
  TTableEntry& e = *Displayed(kind);
  // Exchanged, not copied back: the slot now holds the state before the undo, so a second Undo
  // brings the edit back.
  e.Columns.swap(u.Chain);
  std::swap(Tables.TableRows[kind], u.Rows);
  std::swap(Tables.TableCols[kind], u.Columns);
  // INTEGRAL links name Parametric columns by position, so they follow the
  // exchanged chain without change.
  if (kind == tkParametric) {
    RenumberColumns(kind, e);
    // The number format is held both in the column and in its variable, so the variable takes over
    // that of the exchanged columns.
    for (const auto& c : e.Columns)
      if (TVariableRecord* v = MainVariable(c->Variable)) {
        v->Format = c->FormatStyle;
        v->Digits = c->FormatDigits;
      }
    auto& range = Tables.ParametricRunRange;
    const int32_t rows = Rows(kind);
    // After the swap u.Rows is the row count before the undo, so a range that ended on the last
    // run follows it. Undoing an insertion of 5 runs into 10 finds 15 == u.Rows and sets the end
    // to 10; undoing again takes it back to 15.
    if (range[1] == u.Rows || range[1] > rows) range[1] = rows;
    range[0] = std::min(range[0], std::max(range[1], 1));
  }
  ManageRowInfo(e, Rows(kind) + 1 + Tables.Display(kind).SumRows);
  RefreshSums(kind);
  AppState.ModelSaved = false;
  MultipleTableRefresh(kind);
  Relayout(kind);
  return true;
}

void DisposeUndo(int32_t kind) {
  // Assigning an empty copy frees the saved columns and clears the table pointer, which makes
  // UndoAvailable false.
  if (ValidKind(kind)) gUndo[kind] = TUndoCopy{};
}

}  // namespace kyv
