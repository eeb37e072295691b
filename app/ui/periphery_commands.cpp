// The main window's commands that open the smaller tools: the array grid
// and Function Information.

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include "app/ui/equations_window.h"
#include "app/ui/function_info_dialog.h"
#include "app/ui/insert_array_dialog.h"
#include "app/ui/main_window.h"
#include "compiler/compile_driver.h"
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

}  // namespace kyv
