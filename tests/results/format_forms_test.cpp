// Operator forms of the typesetter with a fixed-pitch face: every character
// is size div 2 wide and size + 3 high (13 pixels: 6 wide, 16 high).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixed_pitch_metrics.h"
#include "results/format_forms.h"

namespace kyv::testing {
namespace {

using kyv::testing::FixedPitch;

const std::string kSpacedMinus = std::string(" ") + kFmtMinus + " ";
const std::string kTimes = std::string(" ") + static_cast<char>(183) + " ";

struct FormatForms : ::testing::Test {
  FixedPitch metrics;
  TFormatLayout layout;
  void SetUp() override {
    layout.Metrics = &metrics;
    SetupFormatLayout(layout, 0);
  }
  TFormatChain V(const std::string& name) { return NewFormatItem(layout, name, 13, 0); }
  TFormatChain Op(int32_t code, TFormatChain a, TFormatChain b) {
    return OperatorForm(layout, code, std::move(a), std::move(b), false);
  }
  static std::vector<std::string> Texts(const TFormatItem* chain) {
    std::vector<std::string> out;
    for (const TFormatItem* it = chain; it != nullptr; it = it->Next.get()) {
      if (it->Size > 0) out.push_back(it->Kind == 3 ? "[(]" : it->Kind == 4 ? "[)]" : it->Text);
    }
    return out;
  }
};

TEST_F(FormatForms, ParenthesesOnlyWhereTheOperatorNeedsThem) {
  // q = (p + r)*s
  TFormatChain e1 = Op(7, V("q"), Op(8, Op(5, V("p"), V("r")), V("s")));
  EXPECT_EQ(Texts(e1.get()), (std::vector<std::string>{"q", "  =  ", "(", "p", " + ", "r", ")",
                                                        kTimes, "s"}));
  // q = p - r*s
  TFormatChain e2 = Op(7, V("q"), Op(6, V("p"), Op(8, V("r"), V("s"))));
  EXPECT_EQ(Texts(e2.get()),
            (std::vector<std::string>{"q", "  =  ", "p", kSpacedMinus, "r", kTimes, "s"}));
  // q = p - (r + s)
  TFormatChain e3 = Op(7, V("q"), Op(6, V("p"), Op(5, V("r"), V("s"))));
  EXPECT_EQ(Texts(e3.get()), (std::vector<std::string>{"q", "  =  ", "p", kSpacedMinus, "(", "r",
                                                        " + ", "s", ")"}));
  // -(a + b)
  TFormatChain e4 = UnaryMinusForm(layout, Op(5, V("a"), V("b")));
  EXPECT_EQ(Texts(e4.get()), (std::vector<std::string>{std::string(1, kFmtMinus), "(", "a",
                                                        " + ", "b", ")"}));
}

TEST_F(FormatForms, OperatorsAndOperandsFollowEachOtherOnOneLine) {
  TFormatChain sum = Op(5, V("p"), V("r"));
  const TFormatItem* p = sum->Next.get();
  const TFormatItem* plus = p->Next.get();
  const TFormatItem* r = plus->Next.get();
  EXPECT_EQ(plus->Rect.left, 6 + 2);       // width of p, plus a unit, plus a unit
  EXPECT_EQ(plus->Width, 3 * 6 + 1);
  EXPECT_EQ(r->Rect.left, 6 + 1 + 19 + 1);  // w, the operator, a unit
  EXPECT_EQ(plus->Group, 5);
  EXPECT_EQ(sum->Rect, (TFormatRect{0, 0, 27 + 6, 16}));
  TFormatChain assign = OperatorForm(layout, 7, V("x"), V("y"), true);
  EXPECT_EQ(assign->Next->Next->Text, " := ");
}

TEST_F(FormatForms, ExponentSmallerAndRaised) {
  // y = x^3: three sizes smaller at seven eighths, centre 3 units below x's top.
  TFormatChain power = PowerForm(layout, V("x"), V("3"));
  const TFormatItem* x = power->Next.get();
  const TFormatItem* three = x->Next.get();
  EXPECT_EQ(three->Size, 10);
  EXPECT_EQ(three->Width, 5);
  EXPECT_EQ(three->Rect.left, x->Rect.right);
  EXPECT_EQ((three->Rect.top + three->Rect.bottom) / 2, x->Rect.top + 3);
  EXPECT_EQ(three->Group, -12);
  // The exponent takes no part in the height of what it raises.
  EXPECT_EQ(GetChainHeight(power.get()), 16);

  // cos(t)^2: the exponent stands right after the name.
  TFormatChain call = NewFormatItem(layout, "cos", 13, 1);
  call->FunctionHead = true;
  int32_t left = 18;
  for (const char* part : {"(", "t", ")"}) {
    TFormatChain item = V(part);
    OffsetItemChain(item.get(), left);
    left += 6;
    AppendItemChain(call, std::move(item));
  }
  TFormatChain cos2 = PowerForm(layout, std::move(call), V("2"));
  EXPECT_EQ(Texts(cos2.get()), (std::vector<std::string>{"cos", "2", "(", "t", ")"}));
  const TFormatItem* two = cos2->Next->Next.get();
  EXPECT_EQ(two->Rect.left, 18);
  EXPECT_EQ(two->Next->Rect.left, 18 + 5);

  // A sum raised is parenthesised, and so is a sum that is raised to a power.
  TFormatChain grouped = PowerForm(layout, Op(5, V("a"), V("b")), Op(5, V("m"), V("n")));
  const std::vector<std::string> texts = Texts(grouped.get());
  EXPECT_EQ(texts.front(), "(");  // the base's own line height: text parentheses
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ")"), 1);
  EXPECT_EQ(texts.back(), "[)]");  // the smaller exponent's: drawn ones
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "[(]"), 1);
}

TEST_F(FormatForms, FractionsStackExceptSingleDigits) {
  TFormatChain half = FractionForm(layout, V("1"), V("2"), false);
  EXPECT_EQ(Texts(half.get()), (std::vector<std::string>{"1", " / ", "2"}));
  EXPECT_EQ(half->Next->Next->Group, 11);
  EXPECT_EQ(half->Next->Next->Rect.left, 6 + 1);
  EXPECT_EQ(FractionForm(layout, V("a"), V("b"), true)->Next->Next->Text, " / ");

  // a over b · c: the bar spans the wider part plus 4 units, both centred.
  TFormatChain frac = FractionForm(layout, V("a"), Op(8, V("b"), V("c")), false);
  const TFormatItem* a = frac->Next.get();
  const TFormatItem* bar = a->Next.get();
  ASSERT_EQ(bar->Kind, 1);
  const int32_t wd = 6 + 19 + 1 + 6;  // b, the dot with its unit, a unit, c
  EXPECT_EQ(bar->Width, 4 + wd);
  EXPECT_EQ(a->Rect.left, (4 + wd - 6) / 2);
  EXPECT_LT(a->Rect.bottom, bar->Rect.top + 16);
  const TFormatItem* denominator = bar->Next.get();
  EXPECT_EQ(denominator->Rect.top, bar->Rect.top + 16 - 5);
  EXPECT_EQ(denominator->Rect.left, 2);
  // The centre line is the bar's, so "q = a/(b c)" puts "=" on the bar.
  TFormatChain eq = Op(7, V("q"), std::move(frac));
  TFormatItem* head = eq.get();
  const TFormatItem* equals = head->Next->Next.get();
  const TFormatItem* drawn_bar = equals->Next->Next->Next.get();
  EXPECT_EQ((equals->Rect.top + equals->Rect.bottom) / 2, drawn_bar->Rect.top + 9);
}

}  // namespace
}  // namespace kyv::testing
