// The state shared by model files, macros and printing, and the recording
// of macro lines that every window feeds.

#include "core/automation_state.h"

namespace kyv {

TAutomationState Automation;

void RecordMacroLine(const std::string& line) {
  if (Automation.MacroRecording && Automation.AppendMacroLine) Automation.AppendMacroLine(line);
}

}  // namespace kyv
