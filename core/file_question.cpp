#include "core/file_question.h"

#include "core/automation_state.h"

namespace kyv {

TFileQuestionHook FileQuestionHook;

std::string AskFileName(const TFileQuestion& question) {
  if (!FileQuestionHook || Automation.MacroRunning) return {};
  return FileQuestionHook(question);
}

}  // namespace kyv
