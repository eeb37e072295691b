// Conversion between the engine's Windows-1252 text and UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kyv {

// A character that Windows-1252 has no byte for is held in the engine's
// text as this mark (a byte Windows-1252 leaves undefined) and its code
// point in kUnheldDigits hexadecimal digits, so that a name with Greek,
// Cyrillic or Chinese letters reaches the file system, a window or another
// program as it was typed, and two such names never become one.
inline constexpr char kUnheldMark = '\x81';
inline constexpr std::size_t kUnheldDigits = 6;

// Engine text as UTF-8: each mark with its code point becomes the character.
std::string Cp1252ToUtf8(std::string_view text);
// UTF-8 as engine text; a byte that is no UTF-8 becomes "?".
std::string Utf8ToCp1252(std::string_view text);
// Whether Windows-1252 has a byte for the character (else the engine's
// text holds it as the mark and its code point).
bool HeldByCp1252(char32_t cp);
// The character a mark at `at` holds; 0 where no mark with its code point
// stands there.
char32_t UnheldCharacterAt(std::string_view text, std::size_t at);
bool HoldsUnheldCharacters(std::string_view text);
// Characters, not bytes: a mark with its code point is one. The string
// functions count and cut text so (STRINGLEN, COPY$, STRINGPOS).
std::size_t TextCharacterCount(std::string_view text);
// The byte where character `characters` (0-based) begins; the size for one
// past the end.
std::size_t TextCharacterOffset(std::string_view text, std::size_t characters);
// The text for a file whose form is Windows-1252 alone (the macro log): each
// character it cannot hold as "?".
std::string UnheldAsQuestionMarks(std::string_view text);
// The same, counting the characters so replaced in `unheld`: for the
// records that hold Windows-1252 alone and draw it byte by byte (the
// Diagram's texts, entries and hot areas).
std::string Cp1252Only(std::string_view text, int32_t& unheld);
std::string Utf8ToCp1252Only(std::string_view text);

// Whether the bytes are UTF-8 throughout: no stray continuation byte, no
// overlong form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The bytes of a text file (a model, an included file) as the engine's
// Windows-1252. A file that is UTF-8 throughout, with or without its
// byte-order mark, UTF-8 but for a few stray bytes (each its Windows-1252
// letter), or UTF-16 behind its byte-order mark, is decoded (a
// character that Windows-1252 cannot hold as its mark and code point); a
// UTF-16 unit that is no character becomes "?" and is counted in `unheld`;
// any other file is taken byte for byte, as Windows-1252 text.
std::string TextFileToCp1252(std::string_view bytes, int32_t& unheld);
// A text file that a user or another program wrote, as the engine's
// Windows-1252 text: decoded as TextFileToCp1252 does. When characters were
// read as "?", `warning` gets the text the model reader shows of it (733,
// naming `fileName`); otherwise it is emptied.
// `cp1252Only` keeps Windows-1252 alone (Cp1252Only), and counts what it
// replaced in the warning too.
std::string DecodeTextFile(std::string_view bytes, const std::string& fileName,
                           std::string& warning, bool cp1252Only = false);
// Where a text file was read as UTF-8 although some of its bytes are not
// (each such byte is its Windows-1252 letter), the warning that says so and
// names the first line holding one; otherwise empty. DecodeTextFile adds it
// to its own warning.
std::string StrayBytesWarning(std::string_view bytes, const std::string& fileName);
// The bytes of a text file that the readers above read back as `cp1252`:
// the text byte for byte, as the program's files have always been, unless
// those bytes would read as UTF-8 ("\xC3\xA9" is "\xC3\xA9" in Windows-1252 but
// "\xE9" in UTF-8) or it holds a character Windows-1252 cannot; such a text
// is written in UTF-8.
std::string TextFileBytes(std::string cp1252);
// Whether a text file's bytes are its Windows-1252 text as they stand (no
// byte-order mark, no byte above 0x7F), as the one above takes them: the
// model reader then keeps them where they were read.
bool TextFileIsCp1252AsIs(std::string_view bytes);

}  // namespace kyv
