// The Tables menu's commands on the Parametric and Lookup tables, each making
// its dialog for one use.

#include "app/ui/table_menu_commands.h"

#include <QAction>
#include <filesystem>

#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "compiler/compile_driver.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/files.h"
#include "model/compile_state.h"
#include "platform/qt/qt_text.h"
#include "tables/lookup_table_files.h"
#include "tables/table_cells.h"
#include "tables/table_commands.h"
#include "tables/table_edit.h"
#include "tables/ui/linear_regression_dialogs.h"
#include "tables/ui/table_command_dialogs.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

// The Parametric dialogs list the variables of the checked equations; a
// failed check leaves its message and no dialog.
bool EquationsChecked() {
  // The result below is read from Err.CalcErrorCode, so an error left by an earlier command must
  // go first or it would count as a failed check.
  ClearError();
  // The flag is raised just around this one call; left set, it would still be in force for the
  // next compile.
  Compile.CheckOnlyCompile = true;
  CheckEquations(true);
  Compile.CheckOnlyCompile = false;
  return Err.CalcErrorCode == 0 && NewTableAvailable();
}

// A kind without a window has nothing being edited and counts as committed. False means the window
// refused the edit, and the commands here then stop before they change or read the table.
bool CommitTableEdit(int32_t kind) {
  TTableForm* form = TableWindow(kind);
  return !form || form->CommitEdit();
}

// A reshaped table shows its new runs and columns without scrolling, as far
// as the main window leaves room.
void Refit(int32_t kind) {
  // A hidden window is left alone, so callers that also show the window must do that first.
  if (TTableForm* form = TableWindow(kind); form && form->isVisible()) form->FitToTable();
}

// The cell edit is committed before the equations are checked, and the dialog is made after both,
// so it starts from settled values and a fresh variable list. The menu commands pass -1 as the
// position; a column number from 0 up comes from the InsertColumn hook, which makes its own
// dialog.
void RunVarsDialog(QWidget* owner, bool insertMode, bool tableChoice, int32_t position) {
  if (!CommitTableEdit(tkParametric) || !EquationsChecked()) return;
  if (insertMode && !Tables.Display(tkParametric).Exists) return;
  TNewTableDlg dialog(insertMode, tableChoice, position, owner);
  if (dialog.exec() == QDialog::Accepted) {
    ShowTableWindow(tkParametric);
    Refit(tkParametric);
  }
}

// The order matters: SaveLookupTableCommand turns the chosen filter's number, counted from 1, into
// an extension by this order.
constexpr const char* kLookupFilter =
    "Lookup tables (*.lkt)|*.lkt|Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv|All files (*)|*";

}  // namespace

void NewParametricTableCommand(QWidget* owner) { RunVarsDialog(owner, false, true, -1); }

void InsertDeleteVarsCommand(QWidget* owner) { RunVarsDialog(owner, true, true, -1); }

// The dialog's result is not looked at: the table window is brought up after Cancel too.
void AlterParametricValuesCommand(QWidget* owner) {
  if (!Tables.Display(tkParametric).Exists || !CommitTableEdit(tkParametric)) return;
  TAlterValuesDlg dialog(owner);
  dialog.exec();
  ShowTableWindow(tkParametric);
}

void InsertDeleteRunsCommand(QWidget* owner, int kind) {
  if (!Tables.Display(kind).Exists || !CommitTableEdit(kind)) return;
  TInsertRunsDlg dialog(kind, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  // Reached after OK alone, so a cancelled dialog leaves the saved state as it was.
  AppState.ModelSaved = false;
  Refit(kind);
}

void InsertDeleteLookupColsCommand(QWidget* owner) {
  if (!Tables.Display(tkLookup).Exists || !CommitTableEdit(tkLookup)) return;
  TInsertColsDlg dialog(owner);
  if (dialog.exec() == QDialog::Accepted) Refit(tkLookup);
}

void DeleteTablesCommand(QWidget* owner, int kind) {
  if (!Tables.Display(kind).Exists || !CommitTableEdit(kind)) return;
  TDeleteTableDlg dialog(kind, owner);
  // Known once the dialog is constructed; with no table to list it is never opened.
  if (!dialog.HasTables) return;
  if (dialog.exec() != QDialog::Accepted) return;
  // Equations may name the tables that went.
  DiscardCompiledEquations();
  if (kind == tkParametric) AppState.ModelSaved = false;
}

void NewLookupTableCommand(QWidget* owner) {
  if (!CommitTableEdit(tkLookup)) return;
  TNewLookupDlg dialog(owner);
  if (dialog.exec() == QDialog::Accepted) ShowTableWindow(tkLookup);
}

void OpenLookupTableCommand(QWidget* owner) {
  TFileRequest request;
  request.Title = "Open Lookup Table";
  request.DefaultExt = ".LKT";
  request.Filter = kLookupFilter;
  request.Multiple = true;
  TFileAnswer answer;
  if (!FileDialogRunner()(owner, request, answer)) return;
  // Each file is handled by itself with the error cleared before and after, so one that fails does
  // not keep the rest from being opened.
  for (const std::string& name : answer.Names) {
    ClearError();
    const int32_t result = OpenLookupTableFile(name);
    if (result == 0 && Err.CalcErrorCode == kErrFileNotFound) {
      // The message text takes the file's name from this argument, so it is set before
      // GetMessageText is called.
      Err.MessageArgs[0] = TextFromPath(name);
      ShowMessageBox(GetMessageText(kErrFileNotFound), 0, true);
      ClearError();
      continue;
    }
    for (const std::string& note : LookupFileNotes) ShowMessageBox(note, 4, false);
    // A macro gets a line just for a file that opened without an error, so playing it back does
    // not repeat a failed open.
    if (result == 0 && Err.CalcErrorCode == 0)
      RecordMacroLine("OpenLookup " + RecordedFileItem(name));
    // A read that failed left its message for us to show.
    if (Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrCancelled)
      ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    ClearError();
  }
  // Shown once for the whole selection, whatever became of the single files; a cancelled file
  // dialog has already returned.
  ShowTableWindow(tkLookup);
}

void SaveLookupTableCommand(QWidget* owner) {
  const TTableDisplay& d = Tables.Display(tkLookup);
  // The shown table is needed as well as the display, since its name is the suggested file name
  // below.
  if (!d.Exists || !d.Shown || !CommitTableEdit(tkLookup)) return;
  MultipleTableRefresh(tkLookup);
  TFileRequest request;
  request.Title = "Save Lookup Table";
  request.DefaultExt = ".LKT";
  request.Filter = kLookupFilter;
  request.Save = true;
  request.FileName = ToQString(d.Shown->Name);
  TFileAnswer answer;
  if (!FileDialogRunner()(owner, request, answer) || answer.Names.empty()) return;
  std::string path = answer.Names.front();
  // A typed extension is kept, and any text after the last dot counts as one: "run.5" gets nothing
  // added.
  if (std::filesystem::path(path).extension().empty()) {
    static const char* const kExtensions[] = {".LKT", ".TXT", ".CSV"};
    const int index = answer.FilterIndex;
    // Filter 2 gives kExtensions[1], ".TXT"; filter 4 (all files) or a number outside 1 to 3 gives
    // ".LKT".
    path += index >= 1 && index <= 3 ? kExtensions[index - 1] : ".LKT";
  }
  // Its box said why nothing was written.
  if (!SaveLookupTableFile(path)) {
    ClearError();
    return;
  }
  if (TTableForm* form = TableWindow(tkLookup))
    form->setWindowTitle(ToQString("Lookup Table: ") + PathToQString(path));
}

void InstallTableMenuCommands(TKYV_D* main) {
  // An item the main window does not have is skipped. With main as the context object, Qt drops
  // the connection when the window is destroyed; the inner lambda copies the command, so nothing
  // refers to this function's locals after it returns.
  auto bind = [main](const char* item, auto command) {
    if (QAction* action = main->Item(item))
      QObject::connect(action, &QAction::triggered, main,
                       [main, command] { main->RunCommand([main, command] { command(main); }); });
  };
  bind("NewParametricTable1", [](QWidget* w) { NewParametricTableCommand(w); });
  bind("InsertDeleteVars1", [](QWidget* w) { InsertDeleteVarsCommand(w); });
  bind("AlterValues1", [](QWidget* w) { AlterParametricValuesCommand(w); });
  bind("InsertDeleteRuns1", [](QWidget* w) { InsertDeleteRunsCommand(w, tkParametric); });
  bind("InsertDeleteLookupRows1", [](QWidget* w) { InsertDeleteRunsCommand(w, tkLookup); });
  bind("InsertDeleteLookupCols1", [](QWidget* w) { InsertDeleteLookupColsCommand(w); });
  bind("DeleteParametricTable1", [](QWidget* w) { DeleteTablesCommand(w, tkParametric); });
  bind("DeleteLookupTable1", [](QWidget* w) { DeleteTablesCommand(w, tkLookup); });
  bind("NewLookupTable1", [](QWidget* w) { NewLookupTableCommand(w); });
  bind("OpenLookupTable1", [](QWidget* w) { OpenLookupTableCommand(w); });
  bind("SaveLookupTable1", [](QWidget* w) { SaveLookupTableCommand(w); });
  bind("LinearRegression1", [](QWidget* w) { LinearRegressionCommand(w); });
  // The table pop-up's Insert Column items: a Parametric table takes new
  // variables after the column, a Lookup table one new column.
  TableCommands.InsertColumn = [main](TTableForm& form, int32_t column, bool right) {
    if (!form.CommitEdit()) return;
    // The new column goes after this position: right of column 3 gives 3, left of it gives 2. Left
    // of column 0 gives -1, which is raised to 0 below.
    const int32_t position = right ? column : column - 1;
    if (form.Kind == tkParametric) {
      if (!EquationsChecked()) return;
      TNewTableDlg dialog(true, false, std::max(position, 0), main);
      if (dialog.exec() == QDialog::Accepted) {
        ShowTableWindow(tkParametric);
        Refit(tkParametric);
      }
    } else if (form.Kind == tkLookup) {
      // Taken before the insertion, while the table still has its old columns.
      MakeUndo(tkLookup);
      // The window is fitted again when the one column asked for was really added; any other count
      // leaves its size alone.
      if (InsertLookupColumns(std::max(position, 0), 1) == 1) Refit(tkLookup);
    }
  };
}

}  // namespace kyv
