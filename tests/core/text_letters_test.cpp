#include "core/text_letters.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_codec.h"
#include "core/text_helpers.h"

namespace kyv {
namespace {

// Engine text is UTF-8 as it stands.
std::string E(std::string_view utf8) { return std::string(utf8); }

TEST(TextLetters, CutsCountLettersAndNeverSplitOne) {
  struct Case {
    const char* text;
    std::size_t characters;
    const char* cut;
  };
  for (const Case& c : {Case{"x_length1", 7, "x_lengt"}, Case{"x_длина1", 7, "x_длина"},
                        Case{"x_μήκος1", 7, "x_μήκος"}, Case{"x_长度长度长1", 7, "x_长度长度长"},
                        Case{"x_\U0001D70B\U0001D70B1", 3, "x_\U0001D70B"}, Case{"abc", 5, "abc"},
                        Case{"Жук", 0, ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(CutToCharacters(E(c.text), c.characters)), c.cut);
    EXPECT_EQ(LongerThanCharacters(E(c.text), c.characters),
              TextCharacterCount(E(c.text)) > c.characters);
  }
  // A store of so many bytes takes whole letters: "Жук" is 6 bytes.
  EXPECT_EQ(std::string(CutText(E("Жук"), 5)), "Жу");
  EXPECT_EQ(std::string(CutText(E("Жук"), 6)), "Жук");
  std::string padded = E("  Жук  ");
  TrimShortStr(padded, 3);
  EXPECT_EQ(std::string(padded), "Ж");
  std::string replaced = E("aa");
  ReplaceAllStr("a", E("Ω"), replaced, 3);
  EXPECT_EQ(std::string(replaced), "Ω");
}

TEST(TextLetters, SearchesMatchWholeLettersOnly) {
  struct Case {
    const char* text;
    const char* what;
    std::size_t position;  // 1-based character, 0 for none
  };
  for (const Case& c : {Case{"DT9", "9", 3}, Case{"ΔT9", "9", 3}, Case{"Ω", "3", 0},
                        Case{"Ω", "A9", 0}, Case{"ЖЖук", "ук", 3}, Case{"温度9", "9", 3},
                        Case{"\U0001D70Bx\U0001D70B", "\U0001D70B", 1}, Case{"a1D70B", "1D70B", 2},
                        Case{"\U0001D70B", "1D70B", 0}, Case{"", "a", 0}}) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.what);
    EXPECT_EQ(TextPosition(E(c.text), E(c.what)), c.position);
  }
  // From a later character, and from a byte inside a letter.
  const std::string pi2 = E("\U0001D70Bx\U0001D70B");
  EXPECT_EQ(TextPosition(pi2, E("\U0001D70B"), 2), 3u);
  EXPECT_EQ(TextFind(pi2, E("\U0001D70B"), 1), 5u);
  EXPECT_EQ(TextRFind(pi2, E("\U0001D70B")), 5u);
  EXPECT_EQ(TextRFind(E("Ω3"), "3"), 2u);
  EXPECT_EQ(TextRFind(E("Ω"), "3"), std::string::npos);
  EXPECT_EQ(TextFindNoCase(E("xЖУК"), E("жук")), 1u);
  // A typed U+0081 is a letter of its own, not the mark of the digits after it.
  const std::string typed = E("\u00810003A9");
  EXPECT_EQ(TextCharacterCount(typed), 7u);
  EXPECT_EQ(std::string(typed), "\u00810003A9");
  EXPECT_NE(typed, E("Ω"));
  EXPECT_EQ(TextPosition(typed, "3"), 5u);
}

TEST(TextLetters, CaseChangesEveryScriptAndKeepsByteSizes) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  for (const Case& c : {Case{"abc", "ABC"}, Case{"éÿœ", "ÉŸŒ"}, Case{"привет ёж", "ПРИВЕТ ЁЖ"},
                        Case{"ωμέγα ς", "ΩΜΈΓΑ Σ"}, Case{"āőž", "ĀŐŽ"}, Case{"բարեւ", "ԲԱՐԵՒ"},
                        Case{"ａｂｃ", "ＡＢＣ"}, Case{"ა", "Ა"},
                        Case{"\U00010428", "\U00010400"}, Case{"中文 1", "中文 1"}}) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(std::string(TextUpper(E(c.lower))), c.upper);
    EXPECT_EQ(TextUpper(E(c.lower)).size(), E(c.lower).size());
    EXPECT_TRUE(SameText(E(c.lower), E(c.upper)));
    EXPECT_EQ(CompareLettersNoCase(E(c.lower), E(c.upper)), 0);
  }
  EXPECT_EQ(std::string(TextLower(E("ПРИВЕТ Ω1"))), "привет ω1");
  EXPECT_EQ(TextPosition(LowerCase(E("Ω")), E("ω")), 1u);
  // What would change a letter's size or make it ASCII keeps its case.
  EXPECT_EQ(std::string(TextUpper(E("µıſ"))), "µıſ");
  EXPECT_FALSE(SameText(E("Жук"), E("жуки")));
  EXPECT_FALSE(SameText(E("Жук"), E("Жак")));
  // Order: case aside, letters by their code point, a shorter text first.
  EXPECT_LT(CompareLettersNoCase(E("альфа"), E("БЕТА")), 0);
  EXPECT_GT(CompareLettersNoCase(E("жуки"), E("ЖУК")), 0);
  EXPECT_LT(CompareLettersNoCase("apple", "Banana"), 0);
}

}  // namespace
}  // namespace kyv
