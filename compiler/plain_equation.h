// Most equations of a large model hold only names (with subscripts of
// digits at most), numbers, + - * / ^, parentheses and one "=". For those the
// blank strip, the syntax check and the postfix pass are one walk over the
// text, without the recognizers that only functions, strings and special
// names need.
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

// The blank strip and the walk of CompilePlainForm in one: true, with the
// blanks taken out of `text` as StripEquationBlanks(text, maxLength) takes
// them, when the text is of the plain form for the main program; then
// CompileReadPlainEquation(text) does the rest of CompilePlainForm once
// the equation's record is made. False, with `text` as it was, where the
// blank strip or the general path must decide.
bool ReadPlainEquation(std::string& text, std::size_t maxLength);
bool CompileReadPlainEquation(const std::string& text);

// Off, every equation takes the general path (for comparing the two).
extern bool PlainFormEnabled;

}  // namespace kyv
