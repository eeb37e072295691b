// The Tables menu's commands on the Parametric and Lookup tables: each makes
// its dialog for one use. Installed by the program's start-up.
#pragma once

class QWidget;

namespace kyv {

class TKYV_D;

void InstallTableMenuCommands(TKYV_D* main);

// The commands themselves, for the menu and for tests.
void NewParametricTableCommand(QWidget* owner);
void InsertDeleteVarsCommand(QWidget* owner);
void AlterParametricValuesCommand(QWidget* owner);
void InsertDeleteRunsCommand(QWidget* owner, int kind);
void InsertDeleteLookupColsCommand(QWidget* owner);
void DeleteTablesCommand(QWidget* owner, int kind);
void NewLookupTableCommand(QWidget* owner);
void OpenLookupTableCommand(QWidget* owner);
void SaveLookupTableCommand(QWidget* owner);

}  // namespace kyv
