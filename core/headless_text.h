// How a message reads where nobody can answer it: used by the command-line
// tool, the macro log and the automation service.
#pragma once

#include <string>

namespace kyv {

// A message as it is said where nobody can answer it (a command-line run,
// a macro's log, an automation client): a closing question that offers a
// choice ("...  Update guess values and continue?") is dropped with the
// blanks before it, and the statement before it kept. Any other text, and a
// text that is nothing but such a question, is returned as it is.
std::string WithoutClosingQuestion(const std::string& text);

}  // namespace kyv
