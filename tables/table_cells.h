// The services by which the rest of the program reads and writes table cells
// and switches a table window between its tables. A call addresses a table
// by kind and tab; tab 0, or a number that is not a tab of the kind's list,
// means the displayed table. Failures follow the engine's rule: a pending
// CalcErrorCode, never an exception.
#pragma once

#include <cstdint>
#include <string>

#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "tables/table_model.h"

namespace kyv {

// What GetMyCell is asked for.
inline constexpr int32_t kWantNumber = 0;
inline constexpr int32_t kWantString = 1;
inline constexpr int32_t kWantEither = 2;

// ---- Windows and tabs -------------------------------------------------------------

// A new column for a table of n - 1 rows: n + 1 values, all empty; entered
// flags 0 for a Parametric window (tag 4), else 1.
TableColumnPtr NewTableColumn(int32_t n, int32_t windowTag);

// Makes the kind's window state (NewTableKind = kind) with one table of
// TableRows x TableCols (Parametric columns bound to ParametricVariables).
// False, with the window left out, when a column could not be made.
bool CreateTableWindow(int32_t kind, const std::string& name = {});

// A new table of rows x columns in the kind's window: a new tab for
// Parametric and Lookup (the displayed one is stored first), the window's
// one table for Arrays and Integral. Creates the window when there is none.
// Parametric columns are bound to `variables` (1-based main-program indices).
bool NewTable(int32_t kind, int32_t rows, int32_t columns, const std::string& name,
              const std::vector<int16_t>& variables = {});

// Builds the displayed table's columns afresh from TableRows and TableCols
// and, for Parametric and Lookup, appends its entry as a new tab.
bool MultipleTableSetup(int32_t kind, const std::string& name);

// Appends the displayed table's entry to the kind's list as its last tab and
// makes it the current tab.
void SetMultipleTableList(int32_t kind);

// Stores the displayed table's state into its entry.
void MultipleTableRefresh(int32_t kind);

// Makes tab `tab` the displayed table (the Integral window: copies that
// tab's value pages into the columns). False when the cell being edited
// could not be committed; the current tab then stays.
bool TabControl1Change(int32_t kind, int32_t tab);

// Rows and columns of a tab (the displayed table's from TableRows/TableCols).
void MultipleTableRowsCols(int32_t kind, int32_t tab, int32_t& rows, int32_t& columns);

// The tab of a table name, compared without regard to case.
bool ExistingName(int32_t kind, const std::string& name, int32_t& tab);

// Deletes one tab; the last one takes the window with it.
void DeleteSingleTable(int32_t kind, int32_t tab);

// Deletes every table of the kind and its window.
void DisposeAll(int32_t kind);

// The table a call addresses: entry `tab` when it exists and is not the
// current tab, else the displayed table; null without either.
TTableEntry* AddressedTable(int32_t kind, int32_t tab);
// Whether `table` is the displayed table of the kind.
bool IsDisplayed(int32_t kind, const TTableEntry* table);

// Keeps one row-information entry per grid row, new ones without border
// or colour.
void ManageRowInfo(TTableEntry& table, int32_t gridRows);

// ---- Cells ------------------------------------------------------------------------

// The value of a cell and its text cut to maxLength. Row -1: the column's
// name (result -1); row -2: the table's name (result -2); row -3: the first
// column whose name matches the text, which is upper-cased (result its
// number, -1 for none). A missing column gives EmptyValue; a string asked of
// a numeric column, or a number of a string column, -999 with code 247.
Extended GetMyCell(int32_t kind, int32_t tab, int32_t row, int32_t wanted, uint8_t& entered,
                   int32_t maxLength, std::string& text, int32_t column);

// Writes a cell. mode 1 for the user's entries and macro assignments (the
// cell becomes an input), 0 for computed results; sumUpdate > 0 keeps the
// Sum row in step (table runs pass -1).
void SetmyCell(int32_t kind, int32_t tab, int32_t sumUpdate, int32_t mode, int32_t column,
               int32_t row, Extended value);

// Empties the computed cells of a run of a Parametric table (and their sums).
void ClearTableRun(int32_t tab, int32_t run);

// The Sum of a column of the displayed Parametric table, while the Sum row is on.
void FillSumAvg(int32_t column);

// A column holds strings; found false when there is no such column.
bool StrVarType(int32_t kind, int32_t column, bool& found);

// Every Parametric column takes its variable's name as the compile now spells
// it. A column made before the equations named its variable (a macro line,
// upper-cased whole, from another program) keeps that line's spelling, which
// a save, an export and a plot's curve would show beside the window's own.
void FollowVariableSpelling();

// The grid's edit of a data cell: the typed text, and the text the editor
// starts with.
void GridSetEditText(int32_t kind, int32_t row, int32_t column, const std::string& text);
std::string GridGetEditText(int32_t kind, int32_t row, int32_t column);

// Commits the cell being edited. False when its text is no number: the cell
// stays selected with its text for the user to mend. `leaving`: the commit
// of a table window losing the activation, which follows by itself what the
// user did elsewhere, and so says again no refusal just said.
bool RegisterEdit(int32_t kind, bool leaving = false);

// The display-format word of a column (a Parametric or Integral column takes
// its variable's).
int32_t ColumnFormatWord(int32_t kind, const TTableColumn& column);

}  // namespace kyv
