// The file question that engine code asks; the windows install the dialog.

#include "core/file_question.h"

#include "core/automation_state.h"

namespace kyv {

TFileQuestionHook FileQuestionHook;

std::string AskFileName(const TFileQuestion& question) {
  if (!FileQuestionHook || Automation.MacroRunning) return {};
  return FileQuestionHook(question);
}

}  // namespace kyv
