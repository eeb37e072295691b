#include "core/automation_state.h"

namespace kyv {

TAutomationState Automation;

void RecordMacroLine(const std::string& line) {
  if (Automation.MacroRecording && Automation.AppendMacroLine) Automation.AppendMacroLine(line);
}

}  // namespace kyv
