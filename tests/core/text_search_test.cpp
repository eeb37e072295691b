// The search in a character buffer: direction, case and whole words.

#include "core/text_search.h"

#include <gtest/gtest.h>

namespace kyv {
namespace {

TEST(SearchBuf, FindsTheNextOrPreviousOccurrenceAsItsOptionsSay) {
  constexpr uint16_t down = kSearchDown;
  constexpr uint16_t caseOn = kSearchMatchCase;
  constexpr uint16_t word = kSearchWholeWord;
  struct Case {
    const char* buffer;
    int32_t selStart, selLength;
    const char* text;
    uint16_t options;
    int32_t found;
  } cases[] = {
      {"x = 1\r\ny = 2", 0, 0, "\r\n", down, 5},
      {"x = 1\ny = 2", 0, 0, "\r\n", down, -1},
      {"", 0, 0, "\r\n", down, -1},
      {"abc ABC abc", 0, 0, "ABC", down, 0},
      {"abc ABC abc", 0, 0, "ABC", down | caseOn, 4},
      {"abc ABC abc", 0, 1, "abc", down, 4},  // from the end of the selection
      {"abc ABC abc", 0, 0, "", down, -1},
      {"T1 = T12 + T1", 0, 0, "T1", down | word, 11},  // a word at the start is skipped
      {"a T12 T1 b", 0, 0, "T1", down | word, 6},
      {"abc abc abc", 8, 0, "abc", 0, 4},  // backward from the selection start
      {"abc", 1, 0, "abc", 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchBuf(c.buffer, c.selStart, c.selLength, c.text, c.options), c.found)
        << c.buffer << " / " << c.text << " / " << c.options;
}

}  // namespace
}  // namespace kyv
