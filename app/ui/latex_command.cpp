// File > Create LaTeX/PDF Report.

#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/session.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "compiler/compile_driver.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "platform/qt/qt_text.h"
#include "report/ui/make_latex_dialog.h"

namespace kyv {

void TKYV_D::CreateLaTEXreport1Click() {
  // The report checks and saves the model: with the value being typed.
  if (!Automation.MacroRunning && !CommitTypedEntries()) return;
  const bool solution = Compile.SolutionAvailable;
  auto clearUndo = [this] {
    if (EquationForm) EquationForm->Editor->document()->clearUndoRedoStacks();
  };
  ClearError();
  CheckEquations(true);
  if (Err.CalcErrorCode != 0) {
    clearUndo();
    return;
  }
  if (!Session.ModelFileName.empty() && SessionHooks.SaveModelFile) {
    // A copy beside the model, written as the autosave writes: no backup,
    // and the model keeps its saved state. It is the autosave copy, and goes
    // with it when the model is replaced or the program ends.
    const bool saved = AppState.ModelSaved;
    SessionHooks.SaveModelFile(NameAutoSaveCopy(Session.ModelFileName), false, false, true);
    AppState.ModelSaved = saved;
  }
  Compile.SolutionAvailable = solution;
  {
    TMakeLatexDlg dialog(this);
    if (EquationForm) {
      // The report reads lines ended by CR, as the model file keeps them.
      std::string text = FromQString(EquationForm->Editor->toPlainText());
      std::string withCr;
      for (char c : text) {
        if (c == '\n') withCr += '\r';
        withCr += c;
      }
      dialog.EquationText = withCr;
    }
    dialog.exec();
  }
  clearUndo();
}

}  // namespace kyv
