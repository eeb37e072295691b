// The table windows' edit commands from pop-up menus, keys and the Edit menu,
// handing the selection to the table engine.

#include "tables/ui/table_edit_commands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QPointer>
#include <QTabBar>

#include "core/app_state.h"
#include "core/errors.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "tables/alter_values.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/table_layout.h"
#include "tables/table_model.h"
#include "tables/table_sort.h"
#include "tables/ui/table_dialogs.h"
#include "tables/ui/table_print.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

// Carries out the edit commands of a table window by turning the window's selection or clicked
// column into a call to the table engine for that kind. Two routes lead here: the TableCommands
// hooks that InstallTableEditCommands fills, and the item names that TableEditItem matches. A
// command first checks that its table is displayed or that its kind allows the change, and
// commands that need settled cells commit the open entry and stop if it is refused. Rectangles go
// out through Sel, and a new selection comes back through SetSel.
bool ListKind(int32_t kind) { return kind == tkParametric || kind == tkLookup; }

// The corners are inclusive, as QRect's right() and bottom() name the last column and row: cell
// column 3, row 2 alone gives {3, 2, 3, 2}.
TTableRect Sel(const TTableForm& f) {
  return {f.Selection.left(), f.Selection.top(), f.Selection.right(), f.Selection.bottom()};
}

// A top row below 1 stands for "nothing selected" and is kept as a rectangle at row -1.
// TableEditItemEnabled recognises that state by its top row. The current cell stays where it was.
void SetSel(TTableForm& f, const TTableRect& r) {
  if (r.Top < 1) {
    f.Selection = QRect(QPoint(1, -1), QPoint(1, -1));
    f.Grid->viewport()->update();
    return;
  }
  f.SelectRange(r.Left, r.Top, r.Right, r.Bottom);
}

bool Displayed(int32_t kind) {
  const TTableDisplay& d = Tables.Display(kind);
  return d.Exists && d.Shown;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

}  // namespace

void TableCopy(TTableForm& f) {
  if (!Displayed(f.Kind) || !f.CommitEdit()) return;
  // Shift is read from the keyboard at the moment of the call, so the same command gives the plain
  // copy or the one with names and units, whichever route called it.
  const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
  CopytoClip(f.Kind, Sel(f), shift);
  // The selection shrinks to its top left cell after the copy. The lower bound of 1 covers a
  // cleared selection, whose top is -1.
  f.SelectCell(std::max(f.Selection.left(), 1), std::max(f.Selection.top(), 1));
}

void TablePaste(TTableForm& f) {
  if (!ListKind(f.Kind) || !Displayed(f.Kind) || !f.CommitEdit()) return;
  // The paste starts at the current cell, not at the corner of the selection, and the engine takes
  // the row before the column.
  Paste(f.Kind, std::max(f.CurRow, 1), std::max(f.CurCol, 1));
  RegisterEdit(f.Kind);
  f.Grid->viewport()->update();
}

void TableCut(TTableForm& f) {
  if (!ListKind(f.Kind) || !Displayed(f.Kind) || !f.CommitEdit()) return;
  const TTableRect r = Sel(f);
  Cut1Click(f.Kind, r);
  SetSel(f, ClearSelection());
}

void TableDelete(TTableForm& f) {
  if (!Displayed(f.Kind)) return;
  // Typing is open to the Parametric and Lookup kinds alone, so the other kinds have no entry to
  // commit before the clear.
  if (ListKind(f.Kind) && !f.CommitEdit()) return;
  Clear(f.Kind, Sel(f));
}

void TableUndo(TTableForm& f) {
  // An entry still being typed is dropped, not committed: a value the engine refuses would
  // otherwise stand in the way of the undo.
  if (f.Editing()) f.CancelEdit();
  Undo(f.Kind);
}

void TableSelectAll(TTableForm& f) {
  if (!Displayed(f.Kind)) return;
  SetSel(f, SelectAll(f.Kind));
}

void TableAlterValues(TTableForm& f, int column) {
  if (!ListKind(f.Kind) || !Displayed(f.Kind)) return;
  MakeUndo(f.Kind);
  if (!f.CommitEdit()) return;
  // Typing is turned off while the dialog runs, so that no cell entry starts in the table being
  // altered.
  const bool editing = f.EditingAllowed;
  f.EditingAllowed = false;
  TAlterValuesModel model;
  // The model takes the selection here, before the next line clears it. The last argument is the
  // last grid row without the header: 10 runs and a sum row make 12 grid rows, so 11 is passed.
  if (AlterValuesOpen(model, f.Kind, column, Sel(f), f.GridRowCount() - 1)) {
    SetSel(f, ClearSelection());
    TTableChgDlg dlg(model, DialogParent());
    dlg.exec();
  }
  // The kind was checked at the top, so typing comes back on even where a range selection had
  // turned it off before the command.
  f.EditingAllowed = editing || ListKind(f.Kind);
  f.Grid->viewport()->update();
}

void TableSort(TTableForm& f, int column) {
  if (!ListKind(f.Kind) || !Displayed(f.Kind) || !f.CommitEdit()) return;
  TTableColumn* c = DisplayedColumn(f.Kind, column);
  if (!c) return;
  // The header's first line ends at a carriage return; with none, find gives npos and substr keeps
  // the whole text. "T\r[C]" in a table named "Table 1" gives "Sort T in Table 1".
  const std::string caption =
      "Sort " + c->Header.substr(0, c->Header.find('\r')) + " in " + Tables.Display(f.Kind).Shown->Name;
  TSortForm dlg(caption, SortOpen(f.Kind, column), DialogParent());
  if (dlg.exec() == QDialog::Accepted) f.Grid->viewport()->update();
}

void TableFormat(TTableForm& f, int column) {
  if (!Displayed(f.Kind) || !DisplayedColumn(f.Kind, column) || !f.CommitEdit()) return;
  MakeUndo(f.Kind);
  TFormatColumnModel model;
  if (!FormatColumnOpen(model, f.Kind, column, Sel(f), f.ColWidth(column))) return;
  TFormatTableDlg dlg(model, DialogParent());
  const int result = dlg.exec();
  // The kind is kept so that the last steps can look the window up anew and pass over it when
  // there is none.
  const int32_t kind = f.Kind;
  if (result == QDialog::Accepted) {
    bool widths = false;
    FormatColumnApply(dlg.Model, widths);
    // The window grows or shrinks with the column: from 80 to 100 pixels makes it 20 wider. With
    // several columns formatted at once one difference would not describe the change, so the
    // window keeps its size.
    if (widths && !model.Several()) f.resize(f.width() + dlg.Model.Width - model.OldWidth, f.height());
  } else if (result == TFormatTableDlg::kDelete) {
    DeleteColumn(kind, column);
  }
  AppState.ModelSaved = false;
  MultipleTableRefresh(kind);
  if (TTableForm* form = TableWindow(kind)) {
    form->UpdateScrollBars();
    form->Grid->viewport()->update();
  }
}

void TableTabInfo(TTableForm& f, int index) {
  const int32_t kind = f.Kind;
  if (!ListKind(kind) || !Displayed(kind)) return;
  // The tab bar counts from 0 and CurrentTab from 1, hence the + 1.
  if (index + 1 != Tables.Display(kind).CurrentTab) f.TabControl1Change(index);
  // The change of tab may have been refused. The calls after the dialog name only the kind and so
  // act on the displayed table, which would then be the wrong one.
  if (index + 1 != Tables.Display(kind).CurrentTab) return;
  const int32_t tabs = static_cast<int32_t>(Tables.List(static_cast<TTableKind>(kind)).size());
  TTabInfoDlg dlg(DialogParent());
  dlg.setWindowTitle(ToQString(TabInfoCaption(kind, index)));
  dlg.TitleEdit->setText(ToQString(Tables.Display(kind).Shown->Name));
  dlg.TitleEdit->selectAll();
  dlg.SpinPos->setMaximum(std::max(tabs, 1));
  dlg.SpinPos->setValue(index + 1);
  // With a single table there is no other position to move it to.
  dlg.SpinPos->setEnabled(tabs > 1);
  const int result = dlg.exec();
  if (result == QDialog::Accepted)
    ApplyTabInfo(kind, FromQString(dlg.TitleEdit->text()), dlg.SpinPos->value());
  else if (result == TTabInfoDlg::kDuplicate)
    DuplicateTable(kind);
  else if (result == TTabInfoDlg::kDelete)
    DeleteTab(kind);
}

bool TableEditItemEnabled(TTableForm& f, std::string_view item) {
  if (!Displayed(f.Kind)) return false;
  const bool list = ListKind(f.Kind);
  // One cell is enough here; only a cleared selection, with its top at -1, fails the test.
  const bool multi = f.Selection.top() >= 1;
  if (item == "Undo1") return list && UndoAvailable(f.Kind);
  if (item == "Copy1") return multi;
  if (item == "Cut1") return list && multi;
  if (item == "Paste1") return list && !platform::UI().ClipboardText().empty();
  if (item == "Clear1") return list && multi;
  if (item == "SelectAll1") return true;
  return false;
}

// Nothing here asks TableEditItemEnabled: the commands make their own checks, so a call for a
// disabled item is harmless only as far as those go.
bool TableEditItem(TTableForm& f, std::string_view item) {
  if (item == "Undo1") TableUndo(f);
  else if (item == "Copy1") TableCopy(f);
  else if (item == "Cut1") TableCut(f);
  else if (item == "Paste1") TablePaste(f);
  else if (item == "Clear1") TableDelete(f);
  else if (item == "SelectAll1") TableSelectAll(f);
  else return false;
  return true;
}

void InstallTableEditCommands() {
  TTableCommands& c = TableCommands;
  c.Cut = &TableCut;
  c.Copy = &TableCopy;
  c.Paste = &TablePaste;
  c.Delete = &TableDelete;
  c.AlterValues = [](TTableForm& f, int32_t column) { TableAlterValues(f, column); };
  c.FormatColumn = [](TTableForm& f, int32_t column) { TableFormat(f, column); };
  c.Sort = [](TTableForm& f, int32_t column) { TableSort(f, column); };
  c.InsertRow = [](TTableForm& f, int32_t row, bool below) {
    if (!ListKind(f.Kind) || !f.CommitEdit()) return;
    // From the row pop-up the selection is the row (or rows) clicked.
    const int32_t top = std::max(f.Selection.top(), 1);
    // Keeps bottom at or below top when the selection is cleared and both its rows are -1.
    const int32_t bottom = std::max(f.Selection.bottom(), top);
    (void)row;
    // The engine is given the row after which the new one comes. With rows 3 to 5 selected,
    // "below" passes 5 and "above" passes 2; above row 1 it passes 0.
    InsertRows(f.Kind, below ? bottom : top - 1, 1);
  };
  c.DeleteRows = [](TTableForm& f) {
    if (!ListKind(f.Kind) || !f.CommitEdit()) return;
    DeleteRowsCommand(f.Kind, Sel(f));
  };
  c.DeleteColumn = [](TTableForm& f, int32_t column) {
    if (!ListKind(f.Kind) || !f.CommitEdit()) return;
    TTableRect r = Sel(f);
    const int32_t rows = Tables.TableRows[f.Kind];
    // A selection that covers all data rows is kept, so several whole columns go together.
    // Anything less is replaced by the clicked column: with 10 rows, a selection of rows 1 to 3
    // becomes {column, 1, column, 10}.
    if (!(r.Top <= 1 && r.Bottom >= rows)) r = {column, 1, column, rows};
    Clear(f.Kind, r);
  };
  c.PrintSelection = [](TTableForm& f) { PrintSelection1Click(f); };
  c.TabInfo = [](TTableForm& f, int32_t index) { TableTabInfo(f, index); };
}

}  // namespace kyv
