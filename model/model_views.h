// What the reset of a model asks of the windows that show it. The desktop's
// main window implements this; without windows (tests, command-line tools)
// there is nothing on screen to reset, so the defaults do nothing.
#pragma once

#include <string>

namespace kyv {

class TModelViews {
 public:
  virtual ~TModelViews() = default;

  // The main window's selection values, the Help menu's added entries, the
  // Save entry's caption and a window caption without a file name.
  virtual void ResetMainWindow(const std::string& /*saveCaption*/) {}
  // Empties the Equations window with the caret at its start.
  virtual void ClearEquationsText() {}
  // Hides the Diagram window and shows its reset buttons.
  virtual void ResetDiagramWindow() {}
  // Empties the Parametric and Lookup windows and frees the Arrays and Integral ones.
  virtual void DisposeTableWindows() {}
  // Forgets the plot window's current plot and closes it.
  virtual void ResetPlotWindow() {}
  // Scrolls the Solution, Residuals and Formatted Equations windows to their
  // origin and hides them; frees the Debug window.
  virtual void HideResultWindows() {}
  // Forgets what dialogs remember of the last model (the Insert Array bounds).
  virtual void ForgetDialogSettings() {}
  // Makes the Equations window the active document window.
  virtual void ActivateEquationsWindow() {}
};

// The views in force; never null.
TModelViews& ModelViews();
// Installs `views` (not owned); nullptr restores the ones without windows.
void SetModelViews(TModelViews* views);

}  // namespace kyv
