#pragma once
// State of the model-file, macro and printing code that the rest of the
// program reads or resets.

namespace kyv {

struct TAutomationState {
  bool MacroPlaying = false;   // a macro runs from a file or the macro window
  bool Printing = false;       // output goes to the printer
  // A macro runs from the command line or a DDE command runs: nobody is at
  // the screen, so no message box is shown and questions take their default.
  bool MacroRunning = false;
};

extern TAutomationState Automation;

}  // namespace kyv
