// The edit commands of the table windows: the entries of TTableCommands
// (pop-up menus and keys) and the main window's Edit menu for a table
// window, each handing the window's selection to the table engine.
#pragma once

#include <string_view>

namespace kyv {

class TTableForm;

// Fills TableCommands; called once when the table windows are installed.
void InstallTableEditCommands();

// The Edit menu's items ("Undo1", "Cut1", "Copy1", "Paste1", "Clear1",
// "SelectAll1") for a table window: whether the item is enabled, and the
// command itself (false for an item that is not a table command).
bool TableEditItemEnabled(TTableForm& form, std::string_view item);
bool TableEditItem(TTableForm& form, std::string_view item);

// The window's commands as the Edit menu and the pop-up menus reach them.
void TableCopy(TTableForm& form);
void TablePaste(TTableForm& form);
void TableCut(TTableForm& form);
void TableDelete(TTableForm& form);
void TableUndo(TTableForm& form);
void TableSelectAll(TTableForm& form);
void TableAlterValues(TTableForm& form, int column);
void TableSort(TTableForm& form, int column);
void TableFormat(TTableForm& form, int column);
// The tab dialog for the tab at `index` (0-based) of a Parametric or Lookup window.
void TableTabInfo(TTableForm& form, int index);

}  // namespace kyv
