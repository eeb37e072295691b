// Cleaning and checking an equation's text before it becomes code, and the
// name services the whole compiler uses: subscripts evaluated into names,
// user-given names validated, whole words, integer bounds, and respelling
// names in the Equations window.
//
// Positions are 0-based indexes into the text unless noted. Every check
// leaves its failure in CalcErrorCode; the text may then be partly rewritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kyv {

struct TLocalVariableRecord;

// Removes control characters and the blanks that do not separate two name
// characters; a blank between two names is message 9 (244 for an IF outside
// a Function). Blanks inside single quotes stay. A leading blank moves
// StatementStart on by one so that positions stay true.
void StripEquationBlanks(std::string& text, std::size_t maxLength = 255);

// Refuses (16) a statement as typed where an operand begins with a
// character beyond ASCII: a name begins with a letter from A to Z, and "é"
// is refused as "α" is, not read as one of the codes the compiler writes
// into its text (which the statement does not hold yet). True when refused.
bool RefuseOtherLetterAtOperand(std::string_view text);

// The check and the rewrite: "left=right" becomes "(left)=(right)" plus the
// end mark, with signs folded into the unary-minus character.
void CheckEquationSyntax(std::string& text, std::size_t maxLength = 255);

// Each quoted string's contents become "&" characters (kept in
// Statement.HiddenStrings) so that checks do not look inside strings; an odd
// quote is message 343. Restoring puts the contents back in order.
void HideQuotedStrings(std::string& text, std::size_t maxLength = 255);
void RestoreQuotedStrings(std::string& text, std::size_t maxLength = 255);

// Evaluates the subscript that opens at text[bracket] term by term and writes
// each computed term back as an integer, so that T[1+2] becomes T[3]. A term
// of digits alone stays as written. holdsName tells whether a variable took
// part (the caller may defer such a subscript to run time). Returns the error
// code (0 on success).
int32_t ExpandIndexExpression(std::string& text, std::size_t maxLength, std::size_t bracket,
                              bool& holdsName);

// The integer value of text[first..last] (inclusive): unsigned integers and
// names of variables fixed by an earlier equation, with + - * /; rounded to
// the nearest integer, halves to even.
int32_t EvaluateIndexExpression(std::string_view text, std::size_t first, std::size_t last);

// The value of a SUM, PRODUCT or DUPLICATE bound; -1 with message 227 when a
// part has no known value.
int32_t EvaluateIntegerText(std::string_view text, std::string_view commandName);

// Upper-cases a user-given variable name and checks it (messages 16, 18),
// expanding its subscripts.
void ValidateVariableName(std::string& name);

// The word at `position` of `text` stands alone: the characters around it
// are in `delimiters` (or the text ends there, or ".." precedes it).
bool IsWholeWord(std::string_view word, std::string_view text, std::size_t position,
                 std::string_view delimiters);

// The local of the routine being compiled with this upper-case name, or null.
const TLocalVariableRecord* FindLocal(std::string_view upperName);

// The name is a string: it ends in "$", or holds "$" before "[" or the list separator.
bool IsStringName(std::string_view name);

// The expression text gives a string: a quoted text, a string name, or a call
// of a function whose name ends in "$". Compared values of such expressions
// are compared as texts without regard to case.
bool IsStringExpression(std::string_view text);

// Moves `position` to the next list separator outside parentheses and
// brackets (found false when the text ends first) and returns the
// parenthesis depth there.
int32_t NextListSeparator(std::string_view text, std::size_t& position, bool& found);

// The kinds of name that NormalizeNameCase respells.
enum class TNameKind { Function = 1, Variable = 2, AsStored = 3, Keyword = 4 };

// Respells, in the Equations window, the occurrence of a name nearest to the
// text offset `textPosition` (in the line that holds it) as the preferences
// ask: a function name or keyword in lower or upper case, a variable name as
// stored, or as given.
void NormalizeNameCase(std::string_view asWritten, std::string_view spelling,
                       int32_t textPosition, TNameKind kind);

// Complex mode: "m<a" becomes PolarToRect(m,a); "x_r" and "x_i" on the right
// become Real(x) and Imag(x).
void RewritePolarNotation(std::string& text);
void RewritePartSuffixes(std::string& text, std::string_view suffix);

}  // namespace kyv
