// Layout items of the Formatted Equations window measured with a fixed-pitch
// face: every character is size div 2 wide and size + 3 high.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixed_pitch_metrics.h"
#include "results/format_items.h"

namespace kyv::testing {
namespace {

using kyv::testing::FixedPitch;

// Each test gets its own metrics and layout. The layout holds only a pointer to the metrics, a
// member of the same object, so both live equally long; the pointer is set before
// SetupFormatLayout runs.
struct Fixture : ::testing::Test {
  FixedPitch metrics;
  TFormatLayout layout;
  void SetUp() override {
    layout.Metrics = &metrics;
    SetupFormatLayout(layout, 0);  // 10 points: 13 pixels, line height 16
  }
};

using FormatItems = Fixture;

TEST_F(FormatItems, BaseSizeLineHeightAndStep) {
  EXPECT_EQ(layout.BaseSize, 13);
  EXPECT_EQ(layout.LineHeight, 16);
  EXPECT_EQ(layout.LineStep, 13);
  EXPECT_EQ(FormatBaseSize(6, false, 10), 24);
  EXPECT_EQ(FormatBaseSize(9, true, 30), 12);   // printer: unknown index is 9 points
  EXPECT_EQ(FormatBaseSize(9, false, 30), 28);  // window: unchanged, at most 28
}

TEST_F(FormatItems, ItemWidthsOfSubscriptsDashesAndAccents) {
  struct Case {
    std::string text;
    int32_t size;
    int32_t width;
    int32_t height;
  };
  // Widths follow from size div 2: in X_1 the name at size 13 takes 6 and the subscript at size 11
  // takes 5, so 6 + 5 + 1 = 12. An item keeps 30 characters, so 40 letters measure 180 and not
  // 240.
  const std::vector<Case> cases{
      {"X", 13, 6, 16},
      {"X_1", 13, 6 + 5 + 1, 16},       // subscript two sizes smaller, plus one unit
      {"a-b", 13, 3 * 6 + 2, 16},       // the dash becomes 150, one unit each side
      {"x\\.", 13, 6, 16},              // the dot accent takes no room
      {"u\\_", 13, 6 + 1, 16},           // the bar accent: no subscript, no backslash
      {"q", 12, 6, 16},                 // a height of 15 is drawn 16
      {std::string(40, 'w'), 13, 30 * 6, 16},
  };
  for (const Case& c : cases) {
    TFormatChain item = NewFormatItem(layout, c.text, c.size, 0);
    EXPECT_EQ(item->Width, c.width) << c.text;
    EXPECT_EQ(item->Height, c.height) << c.text;
    EXPECT_EQ(item->Rect, (TFormatRect{0, 0, c.width, c.height})) << c.text;
  }
  EXPECT_EQ(NewFormatItem(layout, "a-b", 13, 0)->Text, std::string("a") + kFmtMinus + "b");
}

TEST(FormatText, MarkExponentsAndReplace) {
  // Code 5 opens an exponent and code 6 closes it, but an exponent that runs to the end gets no
  // close. The literals are split because a hex escape would swallow a following digit or a letter
  // from a to f.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"x^2", "x\x05" "2"},
      {"x^2*y", "x\x05" "2\x06*y"},
      {"[a^(b)]", "a\x05" "b"},
      {"e^n-1", "e\x05" "n\x06-1"},
      {"a^b^c", "a\x05" "b\x05" "c"},
  };
  for (const auto& [in, out] : cases) {
    std::string t = in;
    MarkExponents(t, 30, true);
    EXPECT_EQ(t, out) << in;
  }
  std::string off = "[x^2]";
  MarkExponents(off, 30, false);
  EXPECT_EQ(off, "x^2");

  std::string name = "T[1,2]";
  ReplaceCharacter(name, 30, '[', "_");
  EXPECT_EQ(name, "T_1,2]");
  std::string grow = "a.b.c";
  // The result is exactly 7 characters, the limit passed in, so nothing is cut. The inserted dots
  // are not replaced again.
  ReplaceCharacter(grow, 7, '.', "..");
  EXPECT_EQ(grow, "a..b..c");
}

TEST_F(FormatItems, ExponentsDoNotCountTowardHeightOrCentre) {
  TFormatChain base = NewFormatItem(layout, "x", 13, 0);
  TFormatChain exponent = NewFormatItem(layout, "3", 10, 0);
  // The exponent is 13 high and is moved to -8 through 5. If it counted, the chain would be 24
  // high with its centre at 4; the expected 16 and 8 come from the base alone.
  exponent->Group = -12;
  ShiftChainV(exponent.get(), -8);
  AppendItemChain(base, std::move(exponent));
  EXPECT_EQ(GetChainHeight(base.get()), 16);
  EXPECT_EQ(ChainCentreLine(base.get(), 99, 1), 8);
  EXPECT_EQ(GetChainWidth(layout, base.get()), 6);
  EXPECT_EQ(ChainCentreLine(nullptr, 99, 1), 99);
}

TEST_F(FormatItems, WidestFractionBarSetsTheCentreLine) {
  TFormatChain chain = NewFormatItem(layout, "a", 13, 0);
  std::vector<TFormatItem*> bars;
  for (int32_t width : {10, 30, 30}) {
    TFormatChain bar(new TFormatItem);
    bar->Kind = 1;
    bar->Size = 13;
    bar->Width = width;
    bar->Rect = {0, width, width, width + 3};
    bars.push_back(bar.get());
    AppendItemChain(chain, std::move(bar));
  }
  // Each bar's top equals its width, so the result tells which bar was used: 30 + 9 = 39, where
  // the narrow one would give 19. That bar is then marked by Kind -1.
  EXPECT_EQ(ChainCentreLine(chain.get(), 0, 1), 30 + 9);
  EXPECT_EQ(bars[0]->Kind, 1);
  EXPECT_EQ(bars[1]->Kind, -1);  // the first of equal widths
  EXPECT_EQ(bars[2]->Kind, 1);
}

TEST_F(FormatItems, ParenthesesAreTextOnOneLineAndDrawnWhenTaller) {
  TFormatChain line = NewFormatItem(layout, "p+r", 13, 0);
  ParenthesizeChain(layout, line);
  // The chain now starts with an item of Size -1 whose Rect covers the whole group; the opening
  // sign, the old items moved right and the closing sign follow it.
  ASSERT_EQ(line->Size, -1);
  const TFormatItem* open = line->Next.get();
  EXPECT_EQ(open->Text, "(");
  EXPECT_EQ(open->Width, 7);  // one unit wider than measured
  EXPECT_EQ(open->Next->Rect.left, 7);
  const TFormatItem* close = LastItem(line.get());
  EXPECT_EQ(close->Text, ")");
  EXPECT_EQ(close->Rect.left, 7 + 18 + 1);
  EXPECT_EQ(line->Rect, (TFormatRect{0, 0, 7 + 18 + 1 + 6, 16}));

  TFormatChain tall = NewFormatItem(layout, "a", 13, 0);
  TFormatChain below = NewFormatItem(layout, "b", 13, 0);
  ShiftChainV(below.get(), 30);
  AppendItemChain(tall, std::move(below));
  ParenthesizeChain(layout, tall);
  ParenthesizeChain(layout, tall);  // nested: the outer pair encloses the inner
  const TFormatItem* outer = tall->Next.get();
  EXPECT_EQ(outer->Kind, 3);
  EXPECT_EQ(outer->Height, 46);
  EXPECT_EQ(outer->Width, 9);  // 46 div 5
  EXPECT_EQ(outer->Next->Size, -1);
  EXPECT_EQ(outer->Next->Next->Kind, 3);
  EXPECT_EQ(outer->Next->Next->Width, 9);
  EXPECT_EQ(LastItem(tall.get())->Kind, 4);
  EXPECT_EQ(LastItem(tall.get())->Rect.bottom, 46);

  TFormatChain small = NewFormatItem(layout, "a", 13, 0);
  TFormatChain lower = NewFormatItem(layout, "b", 13, 0);
  ShiftChainV(lower.get(), 4);
  AppendItemChain(small, std::move(lower));
  // The two letters span 0 to 20, and 20 div 5 would be only 4, so the minimum width applies.
  ParenthesizeChain(layout, small);
  EXPECT_EQ(small->Next->Width, 7);  // at least 7 units
}

TEST_F(FormatItems, PrintedLinesAdvanceByHalfStepsAndBreakPages) {
  layout.Printing = true;
  layout.LineStep = 10;
  layout.PageHeight = 100;
  int32_t pages = 0;
  layout.NewPage = [](void* c) {
    ++*static_cast<int32_t*>(c);
    return 2;  // the header took two lines
  };
  layout.NewPageContext = &pages;
  AdvanceLine(layout, 11);  // 12: three half steps
  EXPECT_EQ(layout.LineCursor, 15);
  layout.LineCursor = 80;
  // 80 + 10 = 90 is still less than the page height of 100, yet the page breaks here. The cursor
  // restarts below the two header lines, at 20, before the 10 is added.
  AdvanceLine(layout, 10);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(layout.LineCursor, 2 * 10 + 10);

  // On screen nothing is rounded to half steps: the 11 units are added as they are.
  layout.Printing = false;
  layout.LineCursor = 0;
  AdvanceLine(layout, 11);
  EXPECT_EQ(layout.LineCursor, 11);
}

TEST(FormatText, SymbolFaceDrawsInUnicode) {
  EXPECT_EQ(SymbolFaceToUnicode('a'), U'α');
  EXPECT_EQ(SymbolFaceToUnicode('D'), U'Δ');
  EXPECT_EQ(SymbolFaceToUnicode('p'), U'π');
  EXPECT_EQ(SymbolFaceToUnicode(242), U'∫');
  EXPECT_EQ(SymbolFaceToUnicode(229), U'∑');
  EXPECT_EQ(SymbolFaceToUnicode(213), U'∏');
  EXPECT_EQ(SymbolFaceToUnicode(182), U'∂');
  EXPECT_EQ(SymbolFaceToUnicode(165), U'∞');
  EXPECT_EQ(SymbolFaceToUnicode('1'), U'1');
  EXPECT_EQ(AnsiToUnicode(150), U'–');
  EXPECT_EQ(AnsiToUnicode(183), U'·');
}

}  // namespace
}  // namespace kyv::testing
