// Engine text (UTF-8) and the Windows-1252 and UTF-16 forms of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kyv {

// Engine text: UTF-8, valid by construction (every reader decodes into it).
// A letter is one UTF-8 sequence; count, cut and search it with
// core/text_letters.h.
using Utf8Text = std::string;

// Windows-1252 is the form of some stored fields and files. Files written
// by earlier builds may hold a character Windows-1252 has no byte for as
// this mark (a byte Windows-1252 leaves undefined) and kUnheldDigits
// hexadecimal digits of its code point; the readers below take it back as
// the letter.
inline constexpr char kUnheldMark = '\x81';
inline constexpr std::size_t kUnheldDigits = 6;

// Windows-1252 bytes (a stored field) as engine text; a mark with its code
// point is the letter.
Utf8Text Cp1252ToUtf8(std::string_view cp1252);
// Engine text as the Windows-1252 bytes of a stored field: a character
// Windows-1252 has no byte for as the mark and its code point, as the
// fields have held it; a byte that is no UTF-8 becomes "?".
std::string Utf8ToCp1252(std::string_view text);
// Whether Windows-1252 has a byte for the character.
bool HeldByCp1252(char32_t cp);
// Whether the text holds a character Windows-1252 has no byte for.
bool HoldsUnheldCharacters(std::string_view text);
// Whether any byte of the text is 0x80 or above, read a vector at a time:
// for long texts (a statement, a file).
bool HoldsHighBytes(std::string_view text);
// The code point of the UTF-8 letter that begins at byte `at`, 0 where none
// does (`bytes` gets its length then 1).
char32_t LetterAt(std::string_view text, std::size_t at, std::size_t& bytes);
char32_t LetterAt(std::string_view text, std::size_t at);
// The UTF-8 bytes of one code point, added to `out`.
void AppendLetter(std::string& out, char32_t cp);
// Characters, not bytes: a UTF-8 sequence is one. The string functions
// count and cut text so (STRINGLEN, COPY$, STRINGPOS).
std::size_t TextCharacterCount(std::string_view text);
// The byte where character `characters` (0-based) begins; the size for one
// past the end.
std::size_t TextCharacterOffset(std::string_view text, std::size_t characters);
// The text for a record whose form is Windows-1252 alone (the macro log, the
// Diagram's texts): each character it cannot hold as "?", still UTF-8.
Utf8Text UnheldAsQuestionMarks(std::string_view text);
// The same, counting the characters so replaced in `unheld`.
Utf8Text Cp1252Only(std::string_view text, int32_t& unheld);
// Engine text as Windows-1252 bytes, each character it cannot hold as "?":
// for the records drawn byte by byte (a symbol font's codes).
std::string Utf8ToCp1252Only(std::string_view text);

// Whether the bytes are UTF-8 throughout: no stray continuation byte, no
// overlong form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The bytes of a text file (a model, an included file) as engine text. A
// file that is UTF-8 throughout, with or without its byte-order mark, UTF-8
// but for a few stray bytes (each its Windows-1252 letter), or UTF-16 behind
// its byte-order mark, is decoded; a UTF-16 unit that is no character
// becomes "?" and is counted in `unheld`; any other file is Windows-1252,
// each byte its character but for the mark with its code point, which is
// the letter (as Cp1252ToUtf8 reads it).
Utf8Text TextFileToUtf8(std::string_view bytes, int32_t& unheld);
// A text file that a user or another program wrote, as engine text: decoded
// as TextFileToUtf8 does. When characters were
// read as "?", `warning` gets the text the model reader shows of it (733,
// naming `fileName`); otherwise it is emptied.
// `cp1252Only` keeps Windows-1252 alone (Cp1252Only), and counts what it
// replaced in the warning too.
Utf8Text DecodeTextFile(std::string_view bytes, const std::string& fileName, std::string& warning,
                        bool cp1252Only = false);
// Where a text file was read as UTF-8 although some of its bytes are not
// (each such byte is its Windows-1252 letter), the warning that says so and
// names the first line holding one; otherwise empty. DecodeTextFile adds it
// to its own warning.
std::string StrayBytesWarning(std::string_view bytes, const std::string& fileName);
// The bytes of a text file that the readers above read back as `text`: its
// Windows-1252 bytes, as the program's files have always been, unless the
// text holds a character Windows-1252 cannot or those bytes would read back
// as other letters (as UTF-8, say); such a text is written in UTF-8.
std::string TextFileBytes(const Utf8Text& text);
// Whether a text file's bytes are its text as they stand (no
// byte-order mark, no byte above 0x7F), as the one above takes them: the
// model reader then keeps them where they were read.
bool TextFileIsCp1252AsIs(std::string_view bytes);

}  // namespace kyv
