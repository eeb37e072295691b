// The coordinate readout's values, formats and captions.

#include <gtest/gtest.h>

#include <cmath>

#include "core/number_format.h"
#include "core/unit_system.h"
#include "plots/plot_readout.h"

namespace kyv {
namespace {

// Checks how a cursor position becomes the readout's text. PrepareReadout fills a TReadout from
// the plot's curves, and ReadoutText turns a pixel into captions and values with it, so the tests
// prepare again after changing the curves. The helpers below give curves with chosen ranges and a
// frame 300 wide and 200 high, which lets the expected values be worked out by hand. Number
// format, band interpolation, clamping and axis labels are also tested on their own.
TEST(PlotReadout, FormatByTheAxisMaximum) {
  struct Case {
    Extended maximum;
    int32_t style, digits;
  } cases[] = {
      {100, kStyleFixed, 2},        {1000, kStyleFixed, 1}, {1, kStyleFixed, 5},
      {0.5L, kStyleFixed, 5},       {1E5L, kStyleFixed, 0}, {-100, kStyleFixed, 2},
      {0.00005L, kStyleExponential, 4}, {2E6L, kStyleExponential, 4}, {0.1L, kStyleExponential, 4},
  };
  for (const Case& c : cases) {
    // One integer carries both style and digits. The sign of the maximum does not count (-100
    // gives two digits as 100 does), and 0.1 is already exponential while 0.5 is still fixed.
    const int32_t f = ReadoutFormat(c.maximum);
    EXPECT_EQ(FormatStyle(f), c.style) << static_cast<double>(c.maximum);
    EXPECT_EQ(FormatDigits(f), c.digits) << static_cast<double>(c.maximum);
  }
}

TPlotCurve Curve(Extended xmin, Extended xmax, Extended ymin, Extended ymax) {
  TPlotCurve c;
  c.XMin = xmin, c.XMax = xmax, c.YMin = ymin, c.YMax = ymax;
  return c;
}

TMPR Plot() {
  TMPR plot;
  plot.Frame = {100, 400, 300, 100};  // left, right, bottom, top
  return plot;
}

TEST(PlotReadout, LogarithmicAxisReadsItsEndsAndGeometricMiddle) {
  TMPR plot = Plot();
  plot.Curves = {Curve(1, 1000, 0, 100)};
  plot.Curves[0].XLog = 1;
  TReadout r;
  ASSERT_TRUE(PrepareReadout(plot, r));
  EXPECT_EQ(ReadoutText(plot, r, {100, 300}), "X=1   Y=0");
  EXPECT_EQ(ReadoutText(plot, r, {400, 100}), "X=1000   Y=100");
  // Halfway along the x axis is 10^1.5 = 31.62, not 500; y lies 50 of 200 pixels above the bottom,
  // hence 25.
  EXPECT_EQ(ReadoutText(plot, r, {250, 250}), "X=31.62   Y=25");
}

TEST(PlotReadout, RightAxisShownOnlyWhereItDiffersFromTheLeft) {
  TMPR plot = Plot();
  TPlotCurve second = Curve(0, 10, 0, 100);
  // On the right axis but with the left one's range, so a second value would only repeat the
  // first.
  second.YAxis = 2;
  plot.Curves = {Curve(0, 10, 0, 100), second};
  TReadout r;
  PrepareReadout(plot, r);
  EXPECT_EQ(ReadoutText(plot, r, {250, 200}), "X=5   Y=50");
  TPlotCurve third = Curve(0, 10, 0, 1000);
  third.YAxis = 2;
  plot.Curves.push_back(third);
  PrepareReadout(plot, r);
  EXPECT_EQ(ReadoutText(plot, r, {250, 200}), "X=5   Y1=50   Y2=500");
  plot.Curves[1].XAxis = 2;
  plot.Curves[1].XMax = 20;
  PrepareReadout(plot, r);
  EXPECT_EQ(ReadoutText(plot, r, {250, 200}), "X1=5   X2=10    Y1=50   Y2=500");
  EXPECT_FALSE(PrepareReadout(TMPR{}, r));
}

// A 2 x 2 band grid over x 0..2 and y 0..2 whose nodes hold x + 10 y.
TPlotCurve BandCurve() {
  TPlotCurve c = Curve(0, 2, 0, 2);
  c.Kind = 5;
  const int n = 2;
  // The count 2 leads both arrays, followed by 0 and 2. X then carries the nine node values with y
  // running fastest: 0, 10, 20, 1, 11, 21, 2, 12, 22.
  c.X = {Extended(n), 0, 2};
  c.Y = {Extended(n), 0, 2};
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) c.X.push_back(i + 10 * j);
  return c;
}

TEST(PlotReadout, BandValueInterpolatesAlsoOnTheAxesAndTheGridEdges) {
  const TPlotCurve c = BandCurve();
  struct Case {
    Extended x, y;
  } cases[] = {{0.3L, 1.2L}, {0, 0}, {0, 1.6L}, {2, 2}, {1.9L, 0.1L}, {0.6L, 0}};
  // Since x + 10 y is linear, interpolation must return it exactly between nodes too: (0.3, 1.2)
  // gives 12.3. The point (2, 2) has no cell beyond it and must still give 22.
  for (const Case& k : cases)
    EXPECT_NEAR(static_cast<double>(BandValueAt(c, k.x, k.y)), static_cast<double>(k.x + 10 * k.y), 1E-9)
        << static_cast<double>(k.x) << "," << static_cast<double>(k.y);
  TMPR plot = Plot();
  plot.Curves = {c};
  TReadout r;
  PrepareReadout(plot, r);
  EXPECT_EQ(ReadoutText(plot, r, {250, 200}), "X=1   Y=1   Z=11");
  EXPECT_EQ(ReadoutText(plot, r, {100, 300}), "X=0   Y=0   Z=0");
}

TEST(PlotReadout, ClampKeepsTheCrosshairInTheFrame) {
  const TPlotFrame f{100, 400, 300, 100};
  EXPECT_EQ(ClampToPlotFrame({50, 500}, f, 0, 0), (TPixelPoint{100, 300}));
  EXPECT_EQ(ClampToPlotFrame({450, 20}, f, 0, 0), (TPixelPoint{400, 100}));
  EXPECT_EQ(ClampToPlotFrame({150, 150}, f, 40, 60), (TPixelPoint{150, 150}));
  // With 40 and 60 the point stops at (60, 40), not at the frame's corner (100, 100): nonzero
  // arguments let the crosshair out to the left and above.
  EXPECT_EQ(ClampToPlotFrame({10, 10}, f, 40, 60), (TPixelPoint{60, 40}));
}

TEST(PlotReadout, PropertyPlotAxesTakeTheirPropertyLabels) {
  std::string label = "X=", units;
  ReadoutAxisLabel(-41, 1, label, units);
  EXPECT_EQ(label, "h=");
  EXPECT_EQ(units.front(), ' ');
  label = "Y=", units.clear();
  ReadoutAxisLabel(-51, 2, label, units);
  EXPECT_EQ(label, "w=");
  EXPECT_EQ(units, " ");
  label = "Y=", units.clear();
  // This kind has no label of its own here, so caption and units stay as passed in.
  ReadoutAxisLabel(-73, 2, label, units);
  EXPECT_EQ(label, "Y=");
  EXPECT_EQ(units, "");
}

// The readout writes units as the axis titles show them: the degree sign and
// a raised 3, not "C" and "m^3".
TEST(PlotReadout, UnitsReadAsTheAxesWriteThem) {
  // UnitSystem is global. The checks below are all EXPECT, which go on after a failure, so the
  // restore at the end is reached.
  const TUnitSystem saved = UnitSystem;
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 0;
  std::string label, units;
  ReadoutAxisLabel(-11, 2, label, units);
  EXPECT_EQ(units,
            " \u00B0"
            "C");
  // The units still hold the temperature's text; the call replaces it and does not append.
  ReadoutAxisLabel(-21, 1, label, units);
  EXPECT_EQ(units, " m\u00B3/kg");
  UnitSystem.AbsTemperature = 1;
  ReadoutAxisLabel(-11, 2, label, units);
  EXPECT_EQ(units, " K");
  UnitSystem = saved;
}

}  // namespace
}  // namespace kyv
