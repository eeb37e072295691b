// The main window's commands that open the smaller tools: the array grid
// and Function Information, the stored Parametric table, the manual.

#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QUrl>
#include <filesystem>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include "app/ui/equations_window.h"
#include "app/ui/function_info_dialog.h"
#include "app/ui/insert_array_dialog.h"
#include "app/ui/main_window.h"
#include "compiler/compile_driver.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/files.h"
#include "files/stored_table.h"
#include "platform/user_interface.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "platform/qt/qt_text.h"
#include "app/session.h"

namespace kyv {

void TKYV_D::InsertModifyArray1Click() {
  if (!EquationForm) return;
  {
    TBusyScope busy;
    if (!busy.Acquired()) return;
    ClearError();
    Compile.CheckOnlyCompile = true;
    CheckEquations(true);
    Compile.CheckOnlyCompile = false;
  }
  QPlainTextEdit* editor = EquationForm->Editor;
  editor->document()->clearUndoRedoStacks();
  if (Err.CalcErrorCode == 0) {
    TInsertArrayDlg dlg(this);
    dlg.ReadLines = [editor] {
      std::vector<std::string> lines;
      for (const QString& line : editor->toPlainText().split('\n')) lines.push_back(FromQString(line));
      return lines;
    };
    dlg.WriteLines = [editor](const std::vector<std::string>& lines) {
      QString text;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += ToQString(lines[i]);
      }
      QTextCursor cursor(editor->document());
      cursor.select(QTextCursor::Document);
      cursor.insertText(text);
    };
    const int average = QFontMetrics(editor->font()).averageCharWidth();
    const int width = editor->viewport()->width();
    dlg.LineFits = [average, width](std::size_t length) {
      return static_cast<long>(length) * (average + 2) <= width;
    };
    dlg.FormActivate();
    dlg.exec();
  }
  Compile.EquationsCompiled = false;
}

void TKYV_D::FunctionInfo1Click() {
  // Made once: it keeps its list and selection from one showing to the next.
  static QPointer<TFuncInfoDlg> dialog;
  if (!dialog) {
    dialog = new TFuncInfoDlg(this);
    dialog->PasteIntoEquations = [this](const std::string& text) {
      if (!EquationForm) return;
      EquationForm->Editor->insertPlainText(ToQString(text));
      ShowForm(wsEquations);
    };
  }
  dialog->FormActivate();
  dialog->exec();
}

namespace {

constexpr const char* kParFilter = "Parametric table files (*.par)";

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

}  // namespace

void TKYV_D::StoreParametricTable1Click() {
  const TTableDisplay& d = Tables.Display(tkParametric);
  if (!d.Exists || !d.Shown || !WindowSlots[wsParametric]) return;
  const QString name = QFileDialog::getSaveFileName(this, "Store Parametric Table in File",
                                                    ToQString(d.Shown->Name + ".par"), kParFilter);
  if (name.isEmpty()) return;
  std::string path = FromQString(name);
  if (std::filesystem::path(path).extension().empty()) path += ".PAR";
  const QRect place = WindowSlots[wsParametric]->geometry();
  if (!StoreTable(path, Session.ModelFileName, {place.top(), place.left(), place.width(), place.height()}))
    ShowMessageBox("Error in writing " + path, 0, true);
  AddLibraryFolder(FolderOf(path));
}

void TKYV_D::RetrieveParametricTable1Click() {
  TBusyScope busy;
  if (!busy.Acquired()) return;
  const QString name = QFileDialog::getOpenFileName(this, "Retrieve Parametric Table from File", {},
                                                    kParFilter);
  if (name.isEmpty()) return;
  const std::string path = FromQString(name);
  AddLibraryFolder(FolderOf(path));
  ClearError();
  TStoredTablePlace place;
  if (!RetrieveTable(path, Session.ModelFileName, place)) {
    if (Err.CalcErrorCode > 0 && Err.CalcErrorCode != 370 && Err.CalcErrorCode != 374)
      ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    return;
  }
  ShowTableWindow(tkParametric);
  RecordMacroLine("Show Parametric");
  if (TGForm* form = WindowSlots[wsParametric]; form && place.Width > 0 && place.Height > 0)
    form->setGeometry(place.Left, place.Top, place.Width, place.Height);
}

void TKYV_D::KYVManualAcrobat1Click() {
  const std::string manual =
      FindFileNoCase((std::filesystem::path(AppState.ProgramDir) / "KYV_MANUAL.PDF").string());
  if (manual.empty()) {
    platform::UI().Beep();
    return;
  }
  // The desktop opens it with the user's viewer; no command line is made.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(manual)))) {
    Err.MessageArgs[0] = "The Adobe ACROBAT program";
    ShowMessageBox(GetMessageText(256), 4, true);
    if (QAction* item = Item("KYVManualAcrobat1")) item->setEnabled(false);
  }
}

}  // namespace kyv
