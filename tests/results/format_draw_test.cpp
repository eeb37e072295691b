// What one item and one chain put on the display list, with a fixed-pitch
// face: every character is size div 2 wide and size + 3 high.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixed_pitch_metrics.h"
#include "results/format_draw.h"

namespace kyv::testing {
namespace {

using kyv::testing::FixedPitch;

// Checks the drawing operations that a canvas collects for single strings and for whole item
// chains. A canvas made on a layout appends text, line and arc operations to its list in drawing
// order, and the tests read that list back. Texts are reduced to string, position, size and style,
// so an expected drawing can be written as a plain list.
struct Drawn {
  std::string text;
  int32_t x, y, size, style;
  bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> Texts(const TFormatCanvas& canvas) {
  std::vector<Drawn> out;
  for (const TFormatDrawOp& op : canvas.Ops) {
    if (op.Kind == TFormatDrawOp::Op::Text) out.push_back({op.Text, op.X, op.Y, op.Size, op.Style});
  }
  return out;
}

struct FormatDraw : ::testing::Test {
  FixedPitch metrics;
  TFormatLayout layout;
  void SetUp() override {
    // The metrics must be in place before the setup, because the line height of 16 is the face's
    // 13 + 3.
    layout.Metrics = &metrics;
    SetupFormatLayout(layout, 0);  // 13 pixels, line height 16
  }
};

TEST_F(FormatDraw, SubscriptMinusAndNumberExponent) {
  TFormatCanvas canvas(layout);
  canvas.DrawUnderScoreString("X_1", 13, false, false, false, 0, 0);
  // The subscript two sizes smaller, one unit right and a third of the line lower.
  EXPECT_EQ(Texts(canvas), (std::vector<Drawn>{{"X", 0, 0, 13, 0}, {"1", 7, 5, 11, 0}}));

  // Without subscripts the underscore is kept and the name is one run of text.
  layout.DisplaySubscripts = false;
  TFormatCanvas plain(layout);
  plain.DrawUnderScoreString("X_1", 13, false, false, false, 0, 0);
  EXPECT_EQ(Texts(plain), (std::vector<Drawn>{{"X_1", 0, 0, 13, 0}}));
  layout.DisplaySubscripts = true;

  TFormatCanvas minus(layout);
  const std::string dash(1, kFmtMinus);
  minus.DrawUnderScoreString("a" + dash + "b", 13, false, false, false, 0, 0);
  // The minus is a run of its own with one unit on either side: 6 + 1 = 7, then 7 + 6 + 1 = 14.
  EXPECT_EQ(Texts(minus),
            (std::vector<Drawn>{{"a", 0, 0, 13, 0}, {dash, 7, 0, 13, 0}, {"b", 14, 0, 13, 0}}));

  TFormatCanvas number(layout);
  // With 19 here the E is drawn as a power of ten. Three units separate the parts: "1.5" ends at
  // 18, "x" starts at 21 and ends at 26, "10" runs from 29 to 41, and the exponent starts at 44.
  number.DrawUnderScoreString("1.5E" + dash + "5", 13, false, false, false, 19, 0);
  EXPECT_EQ(Texts(number), (std::vector<Drawn>{{"1.5", 0, 0, 13, 0},
                                              {"x", 21, 1, 11, 0},
                                              {"10", 29, 0, 13, 0},
                                              {dash, 44, -3, 10, 0},
                                              {"5", 50, -3, 10, 0}}));
}

TEST_F(FormatDraw, NestedDrawnParenthesesAreSquareOutsideRoundInside) {
  TFormatChain chain = NewFormatItem(layout, "a", 13, 0);
  TFormatChain below = NewFormatItem(layout, "b", 13, 0);
  // Moving b down by 30 makes the chain 30 + 16 = 46 high, more than one line, so its parentheses
  // are drawn as shapes and not as text.
  ShiftChainV(below.get(), 30);
  AppendItemChain(chain, std::move(below));
  ParenthesizeChain(layout, chain);
  ParenthesizeChain(layout, chain);
  TFormatCanvas canvas(layout);
  // The depth is passed by reference and must be back at 0 once each opened parenthesis has been
  // closed.
  int32_t depth = 0;
  canvas.DrawFormattedEqn(chain.get(), 10, 20, depth);
  EXPECT_EQ(depth, 0);
  std::vector<TFormatDrawOp::Op> shapes;
  for (const TFormatDrawOp& op : canvas.Ops) {
    if (op.Kind != TFormatDrawOp::Op::Text) shapes.push_back(op.Kind);
  }
  using O = TFormatDrawOp::Op;
  EXPECT_EQ(shapes, (std::vector<O>{O::Line, O::Line, O::Line, O::LeftArc, O::RightArc,
                                    O::Line, O::Line, O::Line}));
  // The outer bracket's vertical stroke is as tall as what it encloses.
  EXPECT_EQ(canvas.Ops[1].Y2 - canvas.Ops[1].Y, 46);
  // The chain starts at 10 and each of the two parentheses moves its content 9 units to the right.
  EXPECT_EQ(Texts(canvas)[0], (Drawn{"a", 10 + 9 + 9, 20, 13, 0}));
}

TEST_F(FormatDraw, SignsUseTheSymbolFace) {
  TFormatChain integral(new TFormatItem);
  integral->Kind = 8;
  integral->Size = 20;
  TFormatChain pi(new TFormatItem);
  // Neither item is given a text; the character comes from its kind, and in the Symbol face "p" is
  // the letter pi and 0xF2 the integral sign.
  pi->Kind = 13;
  pi->Size = 13;
  pi->Rect = {12, 0, 20, 16};
  AppendItemChain(integral, std::move(pi));
  TFormatCanvas canvas(layout);
  int32_t depth = 0;
  canvas.DrawFormattedEqn(integral.get(), 0, 10, depth);
  // Both signs stand a little above the origin of 10, the one of size 20 by two units and the one
  // of size 13 by one.
  EXPECT_EQ(Texts(canvas),
            (std::vector<Drawn>{{"\xF2", 0, 8, 20, 5}, {"p", 12, 9, 13, 5}}));
}

}  // namespace
}  // namespace kyv::testing
