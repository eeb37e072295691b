// Installs the main window's commands for variable information, defaults and
// the Residuals window, and the ".VAR" files they read.

#include "app/ui/variable_info_commands.h"

#include <QAction>
#include <QMdiArea>
#include <filesystem>

#include "app/session.h"
#include "app/ui/command_table.h"
#include "app/ui/equations_window.h"
#include "app/ui/find_dialogs.h"
#include "app/ui/main_window.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "printing/residuals_print.h"
#include "printing/ui/print_dialog.h"
#include "results/ui/debug_window.h"
#include "results/ui/default_info_dialog.h"
#include "results/ui/residuals_window.h"
#include "results/ui/var_info_dialog.h"
#include "results/var_info_file.h"
#include "solver/min_max.h"

namespace kyv {

// Connects the main window's commands, and hooks of the Residuals, Debug, Find and Min/Max parts,
// to the variable information dialogs. InstallVariableInfoCommands does the wiring; several hooks
// boil an equation or a setup down to a list of variable numbers and hand it to
// RunVariableInfoForEquation. The Residuals window is installed on the way and serves the Find,
// Copy and Print hooks. Variable Info hides the Solution and Residuals windows only when
// RunVariableInfoCommand returns true.
void TKYV_D::VariableInformation1Click() {
  // The values shown there no longer belong to these guesses and names.
  if (!RunVariableInfoCommand(this, Session.ModelFileName)) return;
  for (int slot : {wsSolution, wsResiduals})
    if (TGForm* form = WindowSlots[slot]) form->Hide();
}

// The connections and hooks keep plain pointers to the main window and the Residuals window, so
// both have to live for as long as a hook can be called. EquationForm is looked up at each call
// instead, since it may be null.
void InstallVariableInfoCommands(TKYV_D& main) {
  TKYV_D* window = &main;
  if (CommandBuilt("VariableInformation1"))
    TDebugForm::OpenVariableInformation = [window] {
      window->RunCommand([window] { window->VariableInformation1Click(); });
    };

  if (CommandBuilt("DefaultInfo1"))
    if (QAction* item = main.Item("DefaultInfo1"))
      QObject::connect(item, &QAction::triggered, window, [window] {
        TDVarInfoDlg dialog(window);
        dialog.exec();
      });

  TResidualForm* residuals = InstallResidualsWindow(main.MdiArea);
  residuals->ShowEquationText = [window](int32_t start, int32_t end) {
    if (!window->EquationForm) return;
    window->EquationForm->ShowRange(start, end);
    ActiveChildForm = window->EquationForm;
    window->EquationForm->Editor->setFocus();
  };
  residuals->CallSourceText = [window](const TEquationRecord& e) -> std::string {
    if (!window->EquationForm || e.SourceLine <= 0) return std::string(e.WrittenText());
    std::string line = window->EquationForm->LineText(e.SourceLine - 1);
    // Offsets found in this upper-case copy are used on the original line, which works because
    // only a to z change and the length stays the same.
    std::string upper = line;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    const std::size_t call = upper.find("CALL");
    if (call == std::string::npos) return line;
    // The piece starts one character before CALL, if there is one, and ends before the next ';'.
    // In "x=1; call F(a:b); y=2" CALL is found at 5, so from is 4, end is 16 and the result is "
    // call F(a:b)".
    const std::size_t from = call > 0 ? call - 1 : 0;
    const std::size_t end = line.find(';', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
  };
  residuals->ShowVariableInfoFor = [window](TEquationRecord& e) {
    std::vector<int32_t> variables;
    for (std::size_t i = 0; i + 1 < e.Code.size(); ++i) {
      if (e.Code[i] == op::kVariable) variables.push_back(e.Code[i + 1]);
      // Steps over the operand of an opcode that has one, so that an index equal to kVariable is
      // not read as an opcode.
      if (op::HasIndexWord(e.Code[i])) ++i;
    }
    return RunVariableInfoForEquation(window, variables);
  };
  // Min/Max's bounds are edited in Variable Information on the independent
  // variables.
  MinMaxHooks.EditBounds = [window] {
    std::vector<int32_t> variables;
    for (int16_t v : MinMaxSetup.Independent)
      if (v > 0) variables.push_back(v);
    if (!variables.empty()) RunVariableInfoForEquation(window, variables);
  };
  // A click on a variable or an equation of the Debug window opens the
  // dialog on those variables.
  TDebugForm::ShowVariableInfo = [window](TProgramUnit& unit, int32_t variable, bool atLower) {
    RunVariableInfoOnVariable(window, unit, variable, atLower);
  };
  TDebugForm::ShowEquationVariableInfo = [window](TProgramUnit&,
                                                  const std::vector<int32_t>& variables) {
    RunVariableInfoForEquation(window, variables);
  };
  if (CommandBuilt("Residuals1"))
    if (QAction* item = main.Item("Residuals1"))
      QObject::connect(item, &QAction::triggered, window, [window, residuals] {
        residuals->Show();
        window->MdiArea->setActiveSubWindow(residuals);
        residuals->raise();
        residuals->FormActivate();
        RecordMacroLine("Show Residuals");
      });
  if (main.FindDialog)
    main.FindDialog->ResidualFind = [residuals](const std::string& text, bool fromCursor,
                                                uint8_t& firstSearch, bool whole, bool matchCase) {
      bool notFound = false;
      // A hit sets firstSearch to 0, so later searches run from the cursor even when fromCursor is
      // false; a miss leaves it as it was.
      residuals->Find(text, fromCursor || firstSearch == 0, notFound, whole, matchCase);
      if (!notFound) firstSearch = 0;
    };
  if (QAction* copy = main.Item("Copy1")) {
    QObject::connect(copy, &QAction::triggered, window, [residuals] {
      if (ActiveChildForm == residuals) residuals->CopytoClip();
    });
  }
  PrintWindows[wsResiduals] = {
      [] { return Compile.SolutionAvailable; },
      [residuals] { return residuals->Shown(); },
      [residuals] {
        // Rebuilt first, so that the print does not show a report left from an earlier display.
        residuals->Rebuild();
        PrintResidualsReport(residuals->Report);
      },
      {}};
}

}  // namespace kyv
