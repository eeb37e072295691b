// The plot geometry without a canvas: scales and their numbers, pens, bars,
// splines, dashes and the marks of text items.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "plots/plot_geometry.h"
#include "plots/plot_text.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

TAxisScale XAxis(Extended min, Extended max, Extended interval, bool log = false, bool minor = false) {
  TAxisScale s;
  s.Min = min, s.Max = max, s.Interval = interval, s.Log = log, s.LogMinor = minor;
  s.Origin = 100, s.Span = 400;
  return s;
}

// Values of the shown ticks, and of the labelled ones.
void Shown(const TAxisScale& s, std::vector<Extended>& shown, std::vector<Extended>& labelled) {
  std::vector<TScaleTick> ticks;
  ScaleTicks(s, ticks);
  shown.clear(), labelled.clear();
  for (const TScaleTick& t : ticks) {
    EXPECT_EQ(t.Pixel, ValueToPixel(s, t.Value));
    if (t.Shown) shown.push_back(t.Value);
    if (t.Labelled) labelled.push_back(t.Value);
  }
}

TEST(PlotScales, LinearTicks) {
  std::vector<Extended> shown, labelled;
  Shown(XAxis(0, 10, 2), shown, labelled);
  EXPECT_EQ(shown, (std::vector<Extended>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(labelled, shown);

  std::vector<TScaleTick> ticks;
  ScaleTicks(XAxis(0.5L, 10, 2), ticks);
  ASSERT_GE(ticks.size(), 6u);
  EXPECT_EQ(ticks[0].Value, 0);  // Round(0.25) x 2, left of the frame
  EXPECT_FALSE(ticks[0].Labelled);
  Shown(XAxis(0.5L, 10, 2), shown, labelled);
  EXPECT_EQ(labelled, (std::vector<Extended>{2, 4, 6, 8, 10}));

  ScaleTicks(XAxis(0, 10, 0), ticks);
  EXPECT_TRUE(ticks.empty());
  // A tiny interval stops at the cap instead of running for ever.
  ScaleTicks(XAxis(0, 1, 1E-9L), ticks);
  EXPECT_EQ(ticks.size(), static_cast<std::size_t>(kMaxScaleTicks));
}

TEST(PlotScales, LogTicksAndTheirNumbers) {
  std::vector<Extended> shown, labelled;
  Shown(XAxis(1, 1000, 0, true), shown, labelled);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_NEAR(static_cast<double>(shown[1]), 10, 1E-12);
  EXPECT_NEAR(static_cast<double>(shown[2]), 100, 1E-12);
  EXPECT_EQ(shown[3], 1000);
  EXPECT_EQ(labelled.size(), 4u);

  Shown(XAxis(1, 1000, 0, true, true), shown, labelled);
  ASSERT_EQ(shown.size(), 28u);  // 1..9, 10..90, 100..900, 1000
  EXPECT_NEAR(static_cast<double>(shown[1]), 2, 1E-12);
  EXPECT_NEAR(static_cast<double>(shown[10]), 20, 1E-12);
  ASSERT_EQ(labelled.size(), 4u);
  EXPECT_NEAR(static_cast<double>(labelled[2]), 100, 1E-12);

  Shown(XAxis(1, 10, 0, true, true), shown, labelled);
  ASSERT_EQ(labelled.size(), 4u);  // one decade: 1, 2, 5, 10
  EXPECT_NEAR(static_cast<double>(labelled[1]), 2, 1E-12);
  EXPECT_NEAR(static_cast<double>(labelled[2]), 5, 1E-12);
  EXPECT_EQ(labelled[3], 10);
}

TEST(PlotScales, ValuesToPixelsAndBack) {
  const TAxisScale x = XAxis(0, 10, 2);
  EXPECT_EQ(ValueToPixel(x, 5), 300);
  EXPECT_EQ(ValueToPixel(x, 0.0125L), 100);  // 0.5 pixel: halves go to even
  EXPECT_EQ(ValueToPixel(x, 0.0375L), 102);  // 1.5 pixels
  EXPECT_EQ(ValueToPixel(x, -0.0125L), 100);  // -0.5, -1.5 and -2.5 pixels
  EXPECT_EQ(ValueToPixel(x, -0.0375L), 98);
  EXPECT_EQ(ValueToPixel(x, -0.0625L), 98);
  EXPECT_EQ(ValueToPixel(x, 0.0625L - 1E-12L), 102);  // just short of 2.5 pixels
  EXPECT_EQ(ValueToPixel(x, 1E30L), kPixelLimit);
  EXPECT_EQ(ValueToPixel(x, -1E30L), -kPixelLimit);
  EXPECT_EQ(ValueToPixel(XAxis(3, 3, 1), 3), kPixelLimit);  // 0/0
  EXPECT_NEAR(static_cast<double>(PixelToValue(x, 300)), 5, 1E-15);
  TAxisScale y = XAxis(1, 1000, 0, true);
  y.Origin = 400, y.Span = -300;
  EXPECT_EQ(ValueToPixel(y, 10), 300);
  EXPECT_NEAR(static_cast<double>(PixelToValue(y, 200)), 100, 1E-9);
}

TEST(PlotScales, NumbersWithPowersOfTen) {
  struct Case {
    const char* label;
    bool power;
    const char* mantissa;
    bool times;
    const char* exponent;
  } cases[] = {{"1.00E+03", true, "1.00", true, "3"},
               {"1E-05", true, "", false, "-5"},
               {"-1E+12", true, "-", false, "12"},
               {"2.5", false, "2.5", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TScaleLabelParts p = SplitScaleLabel(c.label);
    EXPECT_EQ(p.PowerOfTen, c.power);
    EXPECT_EQ(p.Mantissa, c.mantissa);
    EXPECT_EQ(p.Times, c.times);
    EXPECT_EQ(p.Exponent, c.exponent);
  }
  TAxisScale s = XAxis(0, 1, 1);
  s.Format = 0;
  s.Digits = 2;
  EXPECT_EQ(ScaleLabel(s, 1000), "1.00E+03");
  s.Format = 1;
  EXPECT_EQ(ScaleLabel(s, 2.5L), "2.5");
}

// A log axis whose scale starts at 0 reaches far below 1: its decades show as
// powers of ten where the automatic format would round them to "0".
TEST(PlotScales, SmallDecadesOfALogAxisAreNotZero) {
  TAxisScale s = XAxis(0, 1000, 0, true);
  s.Format = 3;
  s.Digits = 2;
  std::vector<TScaleTick> ticks;
  ScaleTicks(s, ticks);
  int labelled = 0;
  for (const TScaleTick& t : ticks) {
    if (!t.Labelled || t.Value <= 0) continue;
    ++labelled;
    const std::string label = ScaleLabel(s, t.Value);
    EXPECT_NE(label.find_first_of("123456789"), std::string::npos) << static_cast<double>(t.Value) << " " << label;
  }
  EXPECT_GE(labelled, 8);
  EXPECT_EQ(ScaleLabel(s, 1E-5L), "1E-05");
  EXPECT_EQ(ScaleLabel(s, 100), "100");
  EXPECT_EQ(ScaleLabel(s, 0.5L), "0.5");
}

// The automatic numbers of a linear axis read for any magnitude: fixed-point
// would print tiny ticks as "0" and huge ones as forty digits.
TEST(PlotScales, AutomaticNumbersTakeExponentsWhereFixedPointFails) {
  const struct {
    Extended min, max, interval, value;
    const char* label;
  } cases[] = {
      {1E-6L, 4E-6L, 5E-7L, 1.5E-6L, "1.5E-06"},
      {0, 1.6E41L, 2E40L, 8E40L, "8.0E+40"},
      {0, 1.6E41L, 2E40L, 0, "0"},
      {1E-20L, 4E-20L, 5E-21L, 2.5E-20L, "2.5E-20"},
      {1E-300L, 4E-300L, 1E-300L, 3E-300L, "3E-300"},
      {0, 4E20L, 1E20L, 3E20L, "3E+20"},
      {0, 10, 2, 4, "4"},
      {0, 1, 0.2L, 0.4L, "0.4"},
      {-1E6L, 1E6L, 5E5L, -5E5L, "-500000"},
  };
  for (const auto& c : cases) {
    TAxisScale s = XAxis(c.min, c.max, c.interval);
    s.Format = 3;
    s.Digits = 3;
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ScaleLabel(s, c.value), c.label);
  }
  // A log axis of huge values shows powers of ten, not rows of zeros.
  TAxisScale log = XAxis(1, 1E40L, 0, true);
  log.Format = 3;
  log.Digits = 0;
  EXPECT_EQ(ScaleLabel(log, 1E20L), "1E+20");
  EXPECT_EQ(ScaleLabel(log, 1000), "1000");
}

// Every number of a linear axis in the automatic format reads as its tick:
// the digits count significant figures, and a step finer than they reach
// still shows its decimals, so that no two ticks read alike.
TEST(PlotScales, AutomaticNumbersShowTheStepsDecimals) {
  const struct {
    Extended min, max, interval;
    int16_t digits;
    std::vector<const char*> labels;  // of the ticks from min to max
  } cases[] = {
      // One significant digit, as an X-Y-Z plot of integer columns had it.
      {0, 4, 0.5L, 1, {"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4"}},
      {18, 18.012L, 0.002L, 3, {"18", "18.002", "18.004", "18.006", "18.008", "18.01", "18.012"}},
      {100, 100.5L, 0.1L, 3, {"100", "100.1", "100.2", "100.3", "100.4", "100.5"}},
      {0, 1, 0.25L, 3, {"0", "0.25", "0.5", "0.75", "1"}},
      // Past a million the numbers take exponents, with the mantissa digits
      // that the half steps need.
      {-1850996, -1850994, 0.5L, 3,
       {"-1.8509960E+06", "-1.8509955E+06", "-1.8509950E+06", "-1.8509945E+06", "-1.8509940E+06"}},
      // Steps the digits already show keep their short numbers.
      {260, 380, 20, 3, {"260", "280", "300", "320", "340", "360", "380"}},
      {0, 1, 0.2L, 3, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<double>(c.min) << " to " << static_cast<double>(c.max));
    TAxisScale s = XAxis(c.min, c.max, c.interval);
    s.Format = 3;
    s.Digits = c.digits;
    std::vector<TScaleTick> ticks;
    ScaleTicks(s, ticks);
    std::vector<std::string> labels;
    for (const TScaleTick& t : ticks)
      if (t.Labelled) labels.push_back(ScaleLabel(s, t.Value));
    EXPECT_EQ(labels, std::vector<std::string>(c.labels.begin(), c.labels.end()));
  }
}

TEST(PlotPens, WidthsStylesBarsAndDashes) {
  for (int t : {1, 2, 4}) EXPECT_EQ(PlotPenWidth(t, 1, false), 1) << t;
  for (int t : {3, 5, 6}) EXPECT_EQ(PlotPenWidth(t, 1, false), 2) << t;
  EXPECT_EQ(PlotPenWidth(3, 4, false), 7);
  EXPECT_EQ(PlotPenWidth(15, 4, true), 2);
  EXPECT_EQ(PlotPenStyle(5), TPlotPenStyle::Dotted);
  EXPECT_EQ(PlotPenStyle(6), TPlotPenStyle::Dashed);
  EXPECT_EQ(BarHalfWidth({50, 0, 450, 300}, 10), 15);

  // Nine 3-pixel segments in a row dash as one 27-pixel line: 5 on, 3 off.
  const TDashPattern dots = DashPatternOf(2, 1);
  TDashState state;
  std::vector<std::pair<Extended, Extended>> dashes;
  for (int k = 0; k < 9; ++k)
    DashSegment(3 * k, 0, 3 * k + 3, 0, dots, state, [&](Extended a, Extended, Extended b, Extended) {
      if (!dashes.empty() && std::fabs(dashes.back().second - a) < 1E-9L) dashes.back().second = b;
      else dashes.emplace_back(a, b);
    });
  ASSERT_EQ(dashes.size(), 4u);
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(dashes[i].first), 8.0 * i, 1E-9);
    EXPECT_NEAR(static_cast<double>(dashes[i].second), std::min(8.0 * i + 5, 27.0), 1E-9);
  }
}

TEST(PlotSplines, ThinningAndCoefficients) {
  TPlotCurve c;
  for (int i = 0; i < 1000; ++i) {
    c.X.push_back(1000 - i);  // decreasing x
    c.Y.push_back(std::sin(i / 100.0L));
  }
  TSplineWork w;
  PrepareSpline(c, 200, w);
  EXPECT_LE(w.N, 201);
  EXPECT_EQ(w.X[0], 1);
  EXPECT_EQ(w.X[w.N - 1], 1000);
  PrepareSpline(c, 205, w);
  EXPECT_LE(w.N, 206);
  EXPECT_GT(w.N, 201);

  c.X = {0, 2};
  c.Y = {1, 5};
  PrepareSpline(c, 200, w);
  SplineCoeffs(w);
  EXPECT_EQ(SplineEval(w, 0.5L), 2);
  EXPECT_EQ(SplineEval(w, 1.5L), 4);

  // Through three points the third derivatives at the ends are those of
  // the cubic through the points (zero): the parabola y = x^2.
  c.X = {2, 1, 0};
  c.Y = {4, 1, 0};
  PrepareSpline(c, 200, w);
  SplineCoeffs(w);
  EXPECT_NEAR(static_cast<double>(SplineEval(w, 0.5L)), 0.25, 1E-15);
  EXPECT_NEAR(static_cast<double>(SplineEval(w, 1.5L)), 2.25, 1E-15);
  EXPECT_NEAR(static_cast<double>(w.B[0]), 0, 1E-15);
  EXPECT_NEAR(static_cast<double>(w.C[0]), 1, 1E-15);
  EXPECT_NEAR(static_cast<double>(w.D[0]), 0, 1E-15);

  // Four points of a cubic are reproduced exactly.
  c.X = {0, 1, 2, 3};
  c.Y = {0, 1, 8, 27};
  PrepareSpline(c, 200, w);
  SplineCoeffs(w);
  EXPECT_NEAR(static_cast<double>(SplineEval(w, 2.5L)), 15.625, 1E-12);
}

TEST(PlotTextMarks, RunsOfMarkedText) {
  using K = TTextMarkKind;
  std::vector<TTextMark> m;
  ParseTextMarks("x_1_2 = 5", ',', m);
  EXPECT_EQ(m, (std::vector<TTextMark>{{K::Text, 0, false, "x"}, {K::Text, -1, false, "1,2"},
                                       {K::Text, 0, false, " = 5"}}));
  ParseTextMarks("\\sa\\nb", ';', m);
  EXPECT_EQ(m, (std::vector<TTextMark>{{K::Text, 0, true, "a"}, {K::Text, 0, false, "b"}}));
  EXPECT_EQ(PlotTextToUtf8(m[0].Text, true), "\xCE\xB1");  // alpha
  ParseTextMarks("m\\u2\\ x\\\x01v\\.", ',', m);
  EXPECT_EQ(m, (std::vector<TTextMark>{{K::Text, 0, false, "m"}, {K::Text, 1, false, "2"},
                                       {K::Text, 0, false, " x"}, {K::AccentStart, 0, false, ""},
                                       {K::Text, 0, false, "v"}, {K::Dot, 0, false, ""}}));
  EXPECT_EQ(PlotTextToUtf8("\xB0" "C", false), "\xC2\xB0" "C");
  EXPECT_EQ(SymbolCharToUtf8('D'), "\xCE\x94");
  EXPECT_EQ(SymbolCharToUtf8(0xB1), "\xC2\xB1");
}

class PlotVariableText : public testing::ModelTest {};

TEST_F(PlotVariableText, ALinkedItemShowsNameValueAndUnits) {
  const int32_t t = AddVariable("T");
  Main().Variable(t).Value = 300;
  Main().Variable(t).Units = "K";
  TPlotTextItem item;
  item.Text = "~";
  item.LinkedVariable = static_cast<int16_t>(t);
  EXPECT_EQ(ItemDisplayText(item), "T=300 [K]");
  item.ShowName = 0;
  Main().Variable(t).Units.clear();
  EXPECT_EQ(ItemDisplayText(item), "300 [ ]");
  item.Text = "Temperature";
  EXPECT_EQ(ItemDisplayText(item), "Temperature");  // neither "~" nor always refresh
  item.LinkedVariable = 99;
  item.AlwaysRefresh = 1;
  EXPECT_EQ(ItemDisplayText(item), "Temperature");
}

}  // namespace
}  // namespace kyv
