// Small text helpers on the engine's Windows-1252 strings. Positions are
// 1-based where the callers count that way (as noted).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kyv {

// Cuts a text to at most `max` bytes.
std::string CutText(std::string text, std::size_t max);

// Windows-1252 case mapping (ASCII and the accented letters). Upper-casing
// runs for every name the compiler reads, so it is one inline table load.
extern const std::array<unsigned char, 256> kUpperCaseMap;
inline char UpperChar(char c) {
  return static_cast<char>(kUpperCaseMap[static_cast<unsigned char>(c)]);
}
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// Replaces every occurrence of `pattern` (exact case), searching again from
// the start after each replacement; the result is cut at `max`. A replacement
// that holds its own pattern is put in once and not searched again.
void ReplaceAllStr(std::string_view pattern, std::string_view replacement, std::string& text,
                   std::size_t max = 255);

// Replaces every occurrence of `pattern` without regard to case; the text put
// in is not searched again.
std::string ReplaceAllNoCase(std::string_view pattern, std::string_view replacement,
                             std::string_view text);

// Removes blanks and control characters at both ends; cuts at `max`.
void TrimShortStr(std::string& text, std::size_t max = 255);
// Deletes every blank.
void StripBlanks(std::string& text);
std::string IntToShortStr(int32_t value, std::size_t max = 255);

// Deletes every single quote; a count other than 0 or 2 leaves code 343.
void RemoveQuoteMarks(std::string& text);
// The text between a first and a last single quote, else the text unchanged.
std::string StripEnclosingQuotes(std::string_view text);
// When the character at 1-based `position` lies inside a pair of single
// quotes (the quotes count as inside), replaces it by character 160.
bool MaskCharInQuotes(std::string& text, std::size_t position);

// Cuts the first token off `text`: it ends at a tab, line feed, blank, "=" or
// the list separator met outside brackets and quotes.
void SplitFirstToken(std::string& text, std::string& token);

}  // namespace kyv

namespace kyv {
// Puts a text on the clipboard; an empty text, or a clipboard that refuses, gives false.
bool CopyTextToClipboard(const std::string& text);
}  // namespace kyv
