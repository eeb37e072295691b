// The edit operations of a table window on the table store: the clipboard
// text, cut, delete (rows, columns, the whole table), inserting rows,
// selecting, and the one-step undo. The window passes its selection; the
// operations work on the table the kind's window displays, so macros and
// tests drive them without a window.
#pragma once

#include <cstdint>
#include <string>

#include "tables/table_model.h"

namespace kyv {

// A selection in grid cells, inclusive: data rows from 1 (the Parametric
// Sum row is the row after the last run), data columns from 1. The empty
// selection is left 1, top -1, right 1, bottom -1.
struct TTableRect {
  int32_t Left = 1;
  int32_t Top = -1;
  int32_t Right = 1;
  int32_t Bottom = -1;
  bool operator==(const TTableRect&) const = default;
};

// ---- Clipboard ----------------------------------------------------------------

// The clipboard text of a selection: cells as displayed, tabs between
// cells, CR LF between rows and none after the last; with `headers` a line
// of names and a line of units first.
std::string TableSelectionText(int32_t kind, TTableRect selection, bool headers);

// Records the Copy macro line and puts TableSelectionText on the clipboard.
void CopytoClip(int32_t kind, TTableRect selection, bool headers);

// Pastes tab-separated text into the displayed table from a start cell.
// False when a field was no number (message 248 shown, the rest not pasted).
bool PasteText(int32_t kind, const std::string& text, int32_t startRow, int32_t startColumn);

// Paste of the clipboard's text with its undo copy and macro line.
bool Paste(int32_t kind, int32_t startRow, int32_t startColumn);

// Copy, then empty the selected cells (Parametric and Lookup).
void Cut1Click(int32_t kind, TTableRect selection);

// ---- Deleting and inserting -----------------------------------------------------

enum class TClearResult { Nothing, RowsDeleted, ColumnsDeleted, TableDeleted, Refused };

// The Delete command: whole rows, whole columns or the whole table (after
// the question), by the selection; anything else does nothing. Arrays and
// Integral tables only beep.
TClearResult Clear(int32_t kind, TTableRect selection);

// Deletes the rows first..last of the displayed table (no undo copy); false
// when memory ran out, with the table unchanged.
bool DeleteTableRows(int32_t kind, int32_t first, int32_t last);

// Deletes one column; the last column takes its table (and the window with
// its last table).
void DeleteColumn(int32_t kind, int32_t column);

// Inserts n empty rows after row `after` (0: before the first), with an
// undo copy. False when memory ran out, with the table unchanged.
bool InsertRows(int32_t kind, int32_t after, int32_t n);

// The pop-up's Delete Rows: Clear for part of the rows; for all of them the
// question and, on Yes, the table goes.
TClearResult DeleteRowsCommand(int32_t kind, TTableRect selection);

TTableRect SelectAll(int32_t kind);
TTableRect ClearSelection();

// ---- Undo ---------------------------------------------------------------------

// A copy of the displayed Parametric or Lookup table; the old copy goes.
// False (and no copy) when memory ran out.
bool MakeUndo(int32_t kind);
// Exchanges the displayed table and the copy, so a second Undo redoes.
// False when there is no copy for the displayed table.
bool Undo(int32_t kind);
void DisposeUndo(int32_t kind);
bool UndoAvailable(int32_t kind);

// ---- Equations that read tables ------------------------------------------------

// Releases the stored text of every equation of the current program unit
// that holds a lookup operation (after the Lookup columns or tabs changed).
void ReleaseLookupEquationTexts();
// The same for the equations holding a TABLEVALUE operation (the
// Parametric columns changed).
void ReleaseTableValueEquationTexts();

// ---- Helpers shared by the table dialogs ------------------------------------

// The name and units of a column as its header shows them (units in
// brackets, empty when none).
void ColumnHeaderInfo(int32_t kind, const TTableColumn& column, std::string& name,
                      std::string& units);

// The displayed table's column by number; null when there is none.
TTableColumn* DisplayedColumn(int32_t kind, int32_t column);

}  // namespace kyv
