// Letters of the engine's text. A letter is one UTF-8 sequence: every count,
// limit, cut, position, search, comparison and case change of engine text
// goes through here, so that a Greek, Cyrillic or Chinese letter is one
// character like a Latin one and no cut splits it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kyv {

// The bytes of the letter that begins at byte `at`: 1 to 4, 0 at the end.
std::size_t LetterBytesAt(std::string_view text, std::size_t at);
// Whether byte `at` begins a letter (the end of the text does): false on a
// UTF-8 continuation byte.
bool IsLetterStart(std::string_view text, std::size_t at);
// The byte where the letter that holds byte `at` begins: where a cut at `at`
// must go back to so as not to split it.
std::size_t LetterStartAt(std::string_view text, std::size_t at);

// The text cut to at most `characters` letters.
std::string CutToCharacters(std::string text, std::size_t characters);
std::string_view CutToCharacters(std::string_view text, std::size_t characters);
// Whether the text has more than `characters` letters (a limit's test,
// without counting a long text to its end).
bool LongerThanCharacters(std::string_view text, std::size_t characters);

// The byte offset of the first match of `what` at or after byte `from` that
// begins and ends on a letter's edge, or npos. `from` inside a letter starts
// at its next one.
std::size_t TextFind(std::string_view text, std::string_view what, std::size_t from = 0);
// The same without regard to case (UpperLetter's), letter by letter.
std::size_t TextFindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);
// The last such match that begins at or before byte `before`, or npos.
std::size_t TextRFind(std::string_view text, std::string_view what,
                      std::size_t before = std::string_view::npos);
// The 1-based character position of the first match of `what` at or after
// character `fromCharacter` (1-based), 0 where there is none.
std::size_t TextPosition(std::string_view text, std::string_view what,
                         std::size_t fromCharacter = 1);

// Unicode's simple case mapping of one character, for the scripts a model
// is written in: Latin (Latin-1, Latin Extended-A and -B, Latin Extended
// Additional), Greek and Greek Extended, Cyrillic with its supplement and
// Extended-B, Armenian, Georgian (Mkhedruli, Mtavruli, Asomtavruli and
// Nuskhuri), Glagolitic, full-width Latin and Deseret. A character outside
// them, and one whose other case would read as a plain ASCII letter (the
// dotless i, the long s) or leave or enter Windows-1252 (the micro sign,
// the florin) keeps its case. ASCII maps as ever.
char32_t UpperLetter(char32_t cp);
char32_t LowerLetter(char32_t cp);

// The text with each letter's case changed. Its byte size may change (a
// few letters' other case takes another number of UTF-8 bytes).
std::string TextUpper(std::string_view text);
std::string TextLower(std::string_view text);
// Upper-cases `n` bytes of engine text in place (a name's key, a fixed
// store): a letter whose upper case takes other bytes keeps its case.
void UpperLettersInPlace(char* text, std::size_t n);
// Whether two texts are the same but for the case of their letters.
bool SameLettersNoCase(std::string_view a, std::string_view b);
// An order of texts without regard to case: by the upper case of each
// letter's code point, then by length. -1, 0 or 1.
int CompareLettersNoCase(std::string_view a, std::string_view b);

}  // namespace kyv
