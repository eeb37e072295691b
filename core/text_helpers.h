// Small text helpers on the engine's Windows-1252 strings. Positions are
// 1-based where the callers count that way (as noted).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kyv {

// Cuts a text to at most `max` bytes, back to the start of a letter it
// would split (a store of so many bytes); a limit in characters is
// CutToCharacters (core/text_letters.h).
std::string CutText(std::string text, std::size_t max);

// ASCII case mapping of one byte (a byte of a UTF-8 letter stays), for a
// byte compared with a keyword's: upper-casing runs for every name the
// compiler reads, so it is one inline table load. Text is cased letter by
// letter (every script) by the functions after it.
extern const std::array<unsigned char, 256> kUpperCaseMap;
inline char UpperChar(char c) {
  return static_cast<char>(kUpperCaseMap[static_cast<unsigned char>(c)]);
}
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// Whether n bytes at a and at b are the same, compared from the end a word
// at a time, the last word overlapping the one before where n is no
// multiple of it: the names of one array differ in their last characters,
// and the compiler and the name table compare names at every reference.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  auto sameAt = [a, b]<typename Word>(std::size_t at, Word) {
    Word x;
    Word y;
    std::memcpy(&x, a + at, sizeof(Word));
    std::memcpy(&y, b + at, sizeof(Word));
    return x == y;
  };
  if (n >= 8) {
    for (std::size_t end = n; end >= 8; end -= 8)
      if (!sameAt(end - 8, uint64_t{})) return false;
    return n % 8 == 0 || sameAt(0, uint64_t{});
  }
  if (n >= 4) return sameAt(n - 4, uint32_t{}) && sameAt(0, uint32_t{});
  for (std::size_t i = n; i > 0; --i)
    if (a[i - 1] != b[i - 1]) return false;
  return true;
}

// Replaces every occurrence of `pattern` (exact case), searching again from
// the start after each replacement; the result is cut at `max` bytes (as
// CutText). A replacement
// that holds its own pattern is put in once and not searched again.
void ReplaceAllStr(std::string_view pattern, std::string_view replacement, std::string& text,
                   std::size_t max = 255);

// Replaces every occurrence of `pattern` without regard to case; the text put
// in is not searched again.
std::string ReplaceAllNoCase(std::string_view pattern, std::string_view replacement,
                             std::string_view text);

// Removes blanks and control characters at both ends; cuts at `max` bytes
// (as CutText).
void TrimShortStr(std::string& text, std::size_t max = 255);
// Deletes every blank.
void StripBlanks(std::string& text);

// Deletes every single quote; a count other than 0 or 2 leaves code 343.
void RemoveQuoteMarks(std::string& text);
// The text between a first and a last single quote, else the text unchanged.
// The file name a directive's text starts with: a name in quote marks runs
// to the mark that is followed by a blank, the list separator or the end
// (so that blanks and a single apostrophe belong to it), a doubled mark in
// it read as one; any other name runs to `stops` (a blank and the list
// separator; none: the whole text). `used` gets the length taken, marks
// and all. A quote mark that never closes leaves the rest of the text as
// the name, without its opening mark.
std::string DirectiveFileName(std::string_view text, bool wholeText, std::size_t& used);
std::string StripEnclosingQuotes(std::string_view text);
// When the character at 1-based `position` lies inside a pair of single
// quotes (the quotes count as inside), replaces it by character 160.
bool MaskCharInQuotes(std::string& text, std::size_t position);

// Cuts the first token off `text`: it ends at a tab, line feed, blank, "=" or
// the list separator met outside brackets and quotes. A token that ends
// before the text does is cut to `room` characters.
void SplitFirstToken(std::string& text, std::string& token, std::size_t room = 255);

}  // namespace kyv

namespace kyv {
// Puts a text on the clipboard; an empty text, or a clipboard that refuses, gives false.
bool CopyTextToClipboard(const std::string& text);
}  // namespace kyv
