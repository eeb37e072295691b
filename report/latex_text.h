// Names, numbers and equation text into LaTeX mathematics. Each pass is a
// search-and-replace over the whole text; passes hand text to each other
// through control characters that the later passes leave alone.
#pragma once

#include <string>
#include <string_view>

namespace kyv::latex {

// Marker characters shared by the passes.
inline constexpr char kMarkTemp = '\x0B';
inline constexpr char kMarkFunction = '\x0C';
inline constexpr char kMarkDollar = '\x0E';     // "$" .. "}" protected: 14 to 19
inline constexpr char kMarkPercent = '\x0F';
inline constexpr char kMarkHash = '\x10';
inline constexpr char kMarkAmpersand = '\x11';
inline constexpr char kMarkOpenBrace = '\x12';
inline constexpr char kMarkCloseBrace = '\x13';
// "~", "^" and "_" of a comment that print as themselves: 20 to 22.
inline constexpr char kMarkTilde = '\x14';
inline constexpr char kMarkCaret = '\x15';
inline constexpr char kMarkUnderscore = '\x16';
inline constexpr char kMarkInfinity = '\x17';
inline constexpr char kMarkListSeparator = '\x18';
inline constexpr char kMarkStringConstant = '\x19';
inline constexpr char kMarkBackQuote = '\x1A';
inline constexpr char kMarkBackslash = '\x1B';
inline constexpr char kMarkKeptOpenBrace = '\x1C';
inline constexpr char kMarkKeptCloseBrace = '\x1D';
inline constexpr char kMarkBracket = '\x1E';
inline constexpr char kMarkSlash = '\x1F';

// Math mode: text inside a math environment. Text mode: comment lines, where
// each piece of mathematics a pass makes gets "$" signs of its own.
enum class TMode { Math, Text };

// The characters that end a name, and those that end a power or subscript
// operand: fixed, whatever the decimal separator.
const std::string& WordBreakChars();
const std::string& ExponentBreakChars();
// The ten digits and the decimal separator.
bool IsLatexNumberChar(char c);
// Case-insensitive search from `from`.
std::size_t FindNoCase(const std::string& text, const std::string& what, std::size_t from);
// Every `from` replaced by `to`.
void ReplaceChars(std::string& text, char from, const std::string& to);
// A name of the Greek table, in any case.
bool IsGreekName(const std::string& name);

void ConvertGreekLetters(std::string& text, TMode mode);
// `op` is "^" for powers or "|" for superscripts inside names.
void ConvertSuperscripts(std::string& text, char op, TMode mode);
void ConvertSubscripts(std::string& text, TMode mode);
void ConvertArrayBrackets(std::string& text);
// `suffix` "_dot", "_bar" or "_hat"; `command` "\dot", "\dot " and the like.
void ConvertAccent(std::string& text, const std::string& suffix, const std::string& command,
                   TMode mode);
// All three accents with the commands "\dot" + `tail` and so on.
void ConvertAccents(std::string& text, const std::string& tail, TMode mode);
void ProtectSpecialChars(std::string& text);
void RestoreSpecialChars(std::string& text);
// Escapes "$", "%", "#", "&", "{" and "}".
std::string EscapeSpecialChars(std::string text);
// A character of a text run (a string, a table cell) as LaTeX prints it as
// typed: the ten characters LaTeX reserves are escaped, the others kept.
std::string TextChar(char c);
// A letter of engine text (one UTF-8 sequence) as TextChar sets it.
std::string TextLetter(std::string_view letter);
// A letter that the report's input encoding sets only in math mode
// (plus-minus, the micro sign, times, divide, the superior figures, not).
bool IsMathOnlyLetter(char32_t cp);
std::string EscapeText(const std::string& text);
// Product form "\times 10^{..}" or E form "\mbox{E..}".
void ConvertENotation(std::string& text, bool productForm);
void ItalicizeWords(std::string& text);
void ConvertARing(std::string& text, TMode mode);

// Tidies an exponent text: up to two leading "+" go, "-0" loses its "0",
// then a leading "0" goes.
std::string TidyExponent(std::string exponent);

// The letters that Windows-1252 lacks (held in the engine's text by its
// mark) as commands the report's TeX sets in text and in math alike: Greek
// as the mathematical letters, Cyrillic in the T2A encoding, a run of such
// letters in one word. A letter it has no command for becomes "?" and is
// added once to `notSet`; `cyrillic` says whether the text now needs T2A.
std::string SetUnheldLetters(std::string_view text, std::string& notSet, bool& cyrillic);
// The preamble's definition of the command that sets such a run of Cyrillic
// letters: in text as a word of the text's size, in math at the size of its
// place, so that a subscript is set small as a Latin one is.
std::string CyrillicWordDefinition();

// A variable's name in a solution entry.
std::string NameToLatex(const std::string& name);
// A table column's name (the part before a CR) as "$" + name + "$".
std::string HeaderToLatex(const std::string& columnName);

}  // namespace kyv::latex
