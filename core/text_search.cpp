// A search for text in a character buffer, forward or backward, with or
// without case, for whole words or not.

#include "core/text_search.h"

#include <string>

#include "core/text_helpers.h"

namespace kyv {

// Looks for a string in a byte buffer, starting at one edge of a selection and trying one start
// offset after another until a match or the end of the count. The whole-word option jumps between
// word starts using the delimiter test here, which compares unsigned values, so bytes from 0x80 up
// count as delimiters.
bool IsWordDelimiter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_');
}

int32_t SearchBuf(std::string_view buffer, int32_t selStart, int32_t selLength,
                  std::string_view text, uint16_t options) {
  const auto length = static_cast<int32_t>(buffer.size());
  const auto textLength = static_cast<int32_t>(text.size());
  if (length <= 0) return -1;
  const bool down = (options & kSearchDown) != 0;
  const int32_t step = down ? 1 : -1;
  int32_t start = 0;
  int32_t n = 0;
  if (down) {
    start = selStart + selLength;
    // Counts the start offsets left to try: with 10 bytes, start 4 and a 3-byte text, n is 4, for
    // offsets 4 to 7.
    n = length - start - textLength + 1;
    if (n < 0 || textLength == 0) return -1;
  } else {
    // A backward match must end at or before the selection's start.
    start = selStart - textLength;
    n = start + 1;
  }
  if (start < 0 || start > length) return -1;
  const bool matchCase = (options & kSearchMatchCase) != 0;
  const bool wholeWord = (options & kSearchWholeWord) != 0;
  // The loop compares by index, so UpperCase must keep the byte count.
  const std::string wanted = matchCase ? std::string(text) : UpperCase(text);
  auto mapped = [&](int32_t i) { return matchCase ? buffer[i] : UpperChar(buffer[i]); };
  // Positions outside the buffer read as blanks, so a word touching its end still counts as whole.
  auto at = [&](int32_t i) { return i >= 0 && i < length ? buffer[i] : ' '; };

  int32_t p = start;
  // Moves p to the first character of the next word in the search direction.
  auto nextWordStart = [&]() {
    if (down) {
      while (n > 0 && !IsWordDelimiter(at(p))) { p += step; --n; }
      while (n > 0 && IsWordDelimiter(at(p))) { p += step; --n; }
    } else {
      while (n > 0 && IsWordDelimiter(at(p))) { p += step; --n; }
      while (n > 0 && !IsWordDelimiter(at(p))) { p += step; --n; }
      // The loop stops one before the word's first letter, so go back onto it.
      p -= step;
      ++n;
    }
    return n > 0;
  };
  while (n > 0) {
    if (wholeWord && !nextWordStart()) return -1;
    bool match = p >= 0 && p + textLength <= length;
    for (int32_t i = 0; match && i < textLength; ++i) match = mapped(p + i) == wanted[i];
    if (match && !(wholeWord && n != 0 && !IsWordDelimiter(at(p + textLength)))) return p;
    p += step;
    --n;
  }
  return -1;
}

}  // namespace kyv
