// Statements that begin with "$" and change how the model is compiled,
// solved or shown: the switches of the preferences, the unit system, the
// private flag, and the requests carried out after the solve ($SAVELOOKUP,
// $EXPORT, $INTEGRALTABLE). $INCLUDE is the reader's; $COMMON the units'.
#pragma once

#include <string>

namespace kyv {

// The first handler of every statement; true when it was a directive (also
// one whose argument was missing or not recognised). Errors are left in
// CalcErrorCode with MessageArgs.
bool HandleDirective(std::string& statement);

// The filter of the dialogs that $OPENLOOKUP and $SAVELOOKUP open for "?".
inline constexpr const char* kLookupFileFilter =
    "KYV Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|"
    "CSV data files (*.CSV)|*.CSV|All types (*.*)|*.*";

// A line whose " ?" stands for a file chosen in a dialog, with `replacement`
// in place of the "?"; the line as it was when it has no " ?" or holds "??".
std::string AnswerFileQuestion(const std::string& line, const std::string& replacement);

}  // namespace kyv
