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
  EXPECT_NEAR(static_cast<double>(c.X[11]), 0.1, 1E-15);
  EXPECT_EQ(c.X[30], 2.0L);
  EXPECT_EQ(c.Y[30], 5.0L);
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
  PlaceEquationOnPlot(plot, "Y=3\xB7" "exp(X)", 3);
  ASSERT_EQ(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[0].Rect, (TSmallRect{80, 52, 999, 999}));
  EXPECT_EQ(plot.TextItems[1].Rect, (TSmallRect{80, 64, 999, 999}));
  EXPECT_EQ(plot.TextItems[1].LegendCurve, 3);
  EXPECT_EQ(plot.TextItems[1].FontSize, 11);
  EXPECT_EQ(plot.TextItems[1].Opaque, 1);
  Options = TOptions{};
}

}  // namespace
}  // namespace kyv
