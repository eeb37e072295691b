/*
 * Checks how a curve fit is drawn on a plot: MakeFittedCurve appends a curve sampled from the
 * fit's coefficients to plot.Curves, and PlaceEquationOnPlot appends the equation to
 * plot.TextItems, as one item or as several lines. The text tests set the global
 * Options.PlotTextSize[0] first and put Options back to its defaults as their last step.
 */
#include "plots/curve_fit_plot.h"

#include <gtest/gtest.h>

#include "core/options.h"

namespace kyv {
namespace {

TEST(CurveFitPlotTest, FittedCurveHas31PointsItsFitTypeAndLogAxisGuards) {
  TMPR plot;
  TPlotCurve source;
  source.TableKind = 2;
  source.X = {-1, 0, 2};
  source.Y = {1, 2, 3};
  source.Symbol = 3;
  source.XLog = 1;
  plot.Curves.push_back(source);
  TCurveFit fit;
  fit.FitType = kCurveFitPolynomial;
  fit.Order = 1;
  fit.Coefficients = {1, 2};
  // The result is the 1-based number of the new curve, so number 2 sits at Curves[1].
  const int32_t number = MakeFittedCurve(plot, source, fit);
  EXPECT_EQ(number, 2);
  ASSERT_EQ(plot.Curves.size(), 2u);
  const TPlotCurve& c = plot.Curves[1];
  EXPECT_EQ(c.CurveNumber, 2);
  EXPECT_EQ(c.TableKind, 2 - 1000);
  EXPECT_EQ(c.Symbol, 0);
  EXPECT_EQ(c.LineType, 1);
  ASSERT_EQ(c.X.size(), 31u);
  // x from -1 to 2 in steps of 0.1: the eleven at or below 0 become 0.1.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(c.X[i], 0.1L) << i;
  // This x is computed, -1 + 11 * 0.1, and not replaced by the guard, so it carries rounding and
  // needs a tolerance.
  EXPECT_NEAR(static_cast<double>(c.X[11]), 0.1, 1E-15);
  EXPECT_EQ(c.X[30], 2.0L);
  EXPECT_EQ(c.Y[30], 5.0L);
  // Y is taken at the guarded x of 0.1, not at -1: 1 + 2 * 0.1 = 1.2.
  EXPECT_EQ(c.Y[0], 1.2L);

  fit.FitType = kCurveFitExponential;
  MakeFittedCurve(plot, source, fit);
  EXPECT_EQ(plot.Curves[2].TableKind, 2 - 2000);
}

TEST(CurveFitPlotTest, ASecondEquationGoesTwelvePixelsLower) {
  TMPR plot;
  plot.Frame.Left = 50;
  plot.Frame.Top = 40;
  Options.PlotTextSize[0] = 12;
  PlaceEquationOnPlot(plot, "Y=1 + 2\xB7X", 2);
  // The literal is split because e is a hexadecimal digit: in one piece, the escape would take it
  // in.
  PlaceEquationOnPlot(plot, "Y=3\xB7" "exp(X)", 3);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  // The frame's corner 50, 40 moves by 30 and 12 to 80, 52; the second equation goes 12 below the
  // first, to 64.
  EXPECT_EQ(plot.TextItems[0].Rect, (TSmallRect{80, 52, 999, 999}));
  EXPECT_EQ(plot.TextItems[1].Rect, (TSmallRect{80, 64, 999, 999}));
  EXPECT_EQ(plot.TextItems[1].LegendCurve, 3);
  EXPECT_EQ(plot.TextItems[1].FontSize, 11);
  EXPECT_EQ(plot.TextItems[1].Opaque, 1);
  Options = TOptions{};
}

// An equation wider than the frame is broken before its terms into lines
// that each end inside the frame; the next equation goes below them all.
TEST(CurveFitPlotTest, ALongEquationIsBrokenIntoLinesWithinTheFrame) {
  TMPR plot;
  plot.Frame = {50, 350, 300, 40};
  Options.PlotTextSize[0] = 12;
  const std::string equation =
      "Y=1.23456E-05 + 2.34567\xB7X - 3.45678E-02\xB7X\\u2\\ + 4.56789\xB7X\\u3\\ - 5.6789\xB7X\\u4\\ + 6.789\xB7X\\u5\\";
  PlaceEquationOnPlot(plot, equation, 2);
  ASSERT_GE(plot.TextItems.size(), 2u);
  std::string joined;
  int previousTop = 0;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    const TPlotTextItem& t = plot.TextItems[i];
    SCOPED_TRACE(t.Text);
    int32_t w = 0, h = 0;
    PlotTextSize(t, w, h);
    EXPECT_EQ(t.Rect.Left, 80);
    EXPECT_LE(t.Rect.Left + w, 350);
    EXPECT_EQ(t.LegendCurve, i == 0 ? 2 : 0);
    EXPECT_EQ(t.Opaque, 1);
    if (i > 0) {
      EXPECT_GE(t.Rect.Top - previousTop, h);
    }
    previousTop = t.Rect.Top;
    // The blank at a break is in neither line, so it is put back here before the comparison.
    joined += (i == 0 ? "" : " ") + t.Text;
  }
  // Broken only before a term: the lines read as the equation.
  EXPECT_EQ(joined, equation);
  EXPECT_EQ(plot.TextItems[1].Text.substr(0, 2), "- ");
  const std::size_t lines = plot.TextItems.size();
  PlaceEquationOnPlot(plot, "Y=3\xB7" "exp(X)", 3);
  ASSERT_EQ(plot.TextItems.size(), lines + 1);
  EXPECT_GT(plot.TextItems.back().Rect.Top, plot.TextItems[lines - 1].Rect.Top);
  Options = TOptions{};
}

}  // namespace
}  // namespace kyv
