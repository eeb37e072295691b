// The file dialog that engine code asks for: $OPENLOOKUP and $SAVELOOKUP
// with "?" in place of a file name. The windows install the dialog; without
// them, or while a macro runs with nobody at the screen, the question counts
// as cancelled.
#pragma once

#include <functional>
#include <string>

namespace kyv {

struct TFileQuestion {
  std::string Title;
  std::string DefaultExt;
  // "Description|patterns|..." pairs, the first one chosen.
  std::string Filter;
  bool Save = false;
};

// Shows the dialog and gives the chosen path, "" on Cancel.
using TFileQuestionHook = std::function<std::string(const TFileQuestion&)>;
extern TFileQuestionHook FileQuestionHook;

// The chosen path, or "" when the user cancelled or could not be asked.
std::string AskFileName(const TFileQuestion& question);

}  // namespace kyv
