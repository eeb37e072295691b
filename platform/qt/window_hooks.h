// What the main window asks of the other windows, which each window installs
// when it is made: the main window's commands reach them only through these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kyv {

// What the calculation commands need of windows and dialogs that later work
// provides. Each is set by the window concerned; an unset one is skipped as
// if its window did not exist.
struct TCalculationHooks {
  // The Diagram window: commit the value being typed (false: refused, with
  // the Diagram's message), refresh its inputs, repaint its outputs.
  std::function<bool()> CommitDiagramInput;
  std::function<bool()> DiagramHasInput;
  std::function<bool()> DiagramHasInputOrOutput;
  std::function<void()> RefreshDiagramInputs;
  std::function<void()> RepaintDiagrams;
  // The Solution window has a variable to show, and its caption.
  std::function<bool()> SolutionHasVariables;
  std::function<void(const std::string& caption)> SetSolutionCaption;
  // The Parametric table: commit the cell being edited (the Lookup table's
  // too; false: refused), drop its undo store, repaint, head its columns.
  std::function<bool()> CommitTableEdit;
  std::function<void()> DisposeTableUndo;
  std::function<void()> RepaintParametricGrid;
  std::function<void(const std::vector<std::string>& headings)> SetParametricHeadings;
  // Dialogs of the table and optimisation commands; true when ended with OK.
  std::function<bool()> RunSolveTableDialog;
  std::function<bool()> CheckMinMaxFreedom;
  std::function<bool()> RunMinMaxTableDialog;
  // Before the uncertainty compile: reset each variable's mark of the dialog.
  std::function<void()> PrepareUncertainty;
  // The uncertainty dialog; the main-program variable whose uncertainty was
  // determined, 0 without OK.
  std::function<int32_t()> RunUncertaintyDialog;
  // A fresh column of uncertainty values for the table runs.
  std::function<void()> PrepareUncertaintyTable;
  std::function<void()> ShowUncertaintyColumns;
  // Shows the Debug window in its units-check mode for the main program.
  std::function<void()> ShowUnitsCheck;
  // Commands of other subsystems that the main window's menu reaches.
  std::function<void()> VariableInformation;
};

extern TCalculationHooks CalculationHooks;

// What the other windows do when the preferences change; each is set by the
// window concerned and skipped while unset.
struct TPreferencesHooks {
  // The Sum-row preference changed while the Parametric table window exists.
  std::function<void(bool on)> SumRowChanged;
  // The autosave interval in minutes, 0 when autosave is off.
  std::function<void(int minutes)> AutosaveChanged;
  // Solution, Residuals, Formatted Equations, Diagram, table, plot and
  // Equations windows take the new settings.
  std::function<void()> RefreshWindows;
};

extern TPreferencesHooks PreferencesHooks;

}  // namespace kyv
