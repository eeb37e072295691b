// Conversion between the engine's Windows-1252 text and UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kyv {

std::string Cp1252ToUtf8(std::string_view text);
// Characters that Windows-1252 cannot hold become "?".
std::string Utf8ToCp1252(std::string_view text);

// Whether the bytes are UTF-8 throughout: no stray continuation byte, no
// overlong form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The bytes of a text file (a model, an included file) as the engine's
// Windows-1252. A file that is UTF-8 throughout, with or without its
// byte-order mark, or UTF-16 behind its byte-order mark, is decoded, and
// each character that Windows-1252 cannot hold becomes "?" and is counted
// in `unheld`; any other file is taken byte for byte, as Windows-1252 text.
std::string TextFileToCp1252(std::string_view bytes, int32_t& unheld);
// A text file that a user or another program wrote, as the engine's
// Windows-1252 text: decoded as TextFileToCp1252 does. When characters were
// read as "?", `warning` gets the text the model reader shows of it (733,
// naming `fileName`); otherwise it is emptied.
std::string DecodeTextFile(std::string_view bytes, const std::string& fileName, std::string& warning);
// The bytes of a text file that the readers above read back as `cp1252`:
// the text byte for byte, as the program's files have always been, unless
// those bytes would read as UTF-8 ("\xC3\xA9" is "\xC3\xA9" in Windows-1252 but
// "\xE9" in UTF-8); such a text is written in UTF-8.
std::string TextFileBytes(std::string cp1252);
// Whether a text file's bytes are its Windows-1252 text as they stand (no
// byte-order mark, no byte above 0x7F), as the one above takes them: the
// model reader then keeps them where they were read.
bool TextFileIsCp1252AsIs(std::string_view bytes);

}  // namespace kyv
