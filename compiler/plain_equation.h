// Most equations of a large model hold only names (with subscripts of
// digits at most), numbers, + - * / ^, parentheses and one "=". For those the
// syntax check and the postfix pass are one walk over the text, without the
// recognizers that only functions, strings and special names need.
// Anything else goes the general way.
#pragma once

#include <string>

namespace kyv {

// Compiles the blank-stripped text of the main program's equation into
// CurrentEquation as CheckEquationSyntax and InfixToPostfix would, and
// returns true; returns false, having changed nothing, when the text is
// not of the plain form (or is in error), so that the general path, with
// its messages, takes it.
bool CompilePlainForm(const std::string& text);

// Off, every equation takes the general path (for comparing the two).
extern bool PlainFormEnabled;

}  // namespace kyv
