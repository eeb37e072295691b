// A plot printed onto a 600-dpi page: its scale, centring, place on the
// page, text items measured anew on paper and colours without colour.

#include <gtest/gtest.h>

#include <QImage>

#include "core/options.h"
#include "plots/plot_scenes.h"
#include "plots/ui/plot_print.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Prints plots through a QPainter onto a white 4800 x 6000 image and checks the placement
// PrintPlot returns, the plot it leaves behind and the pixels it draws. The first two tests hold
// the scale and centring against the page's dpi and margins; the last looks for dark and red
// pixels. The page's callback writes into the fixture, which shows how many lines were reserved.
// Options is global, so it is saved before and put back after each test.
class PlotPrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Fonts are read when the QApplication is made, so pinning them afterwards would come too
    // late.
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
  void SetUp() override { saved = Options; }
  void TearDown() override { Options = saved; }
  TPlotPrintPage Page() {
    TPlotPrintPage page;
    page.PageWidth = 4800;  // 8 inches at 600 dpi
    page.PageHeight = 6000;
    page.LeftMargin = 300;
    page.RightMargin = 300;
    page.LineHeight = 100;
    page.Dpi = 600;
    // Returns the line after the reservation; the plot's first line is that less n. The lambda
    // holds the fixture, which must outlive the page.
    page.AdvanceLines = [this](int32_t n) {
      reserved = n;
      line += n;
      return line;
    };
    return page;
  }
  QImage image{4800, 6000, QImage::Format_RGB32};
  int32_t reserved = 0, line = 10;
  TOptions saved;
};

TEST_F(PlotPrintTest, ASmallPlotPrintsAtEightSeventhsOfItsScreenSize) {
  auto plot = testing::BasePlot(80, 40, 280, 190);
  plot->Curves = {testing::SceneCurve(10, 10, 100)};
  image.fill(Qt::white);
  QPainter painter(&image);
  const TPlotPrintPlacement at = PrintPlot(painter, *plot, Page());
  // About 7.143: the 200 x 150 plot becomes 1428 wide and takes lround(10.71 + 2) = 13 lines.
  EXPECT_NEAR(static_cast<double>(at.Scale), 600.0 * 8 / 7 / 96, 1E-9);
  EXPECT_EQ(at.Lines, std::lround(150 * at.Scale / 100 + 2));
  EXPECT_EQ(reserved, at.Lines);
  EXPECT_EQ(at.PageY, (10 + at.Lines - at.Lines + 2) * 100);
  const int w = at.Frame.Right - at.Frame.Left;
  EXPECT_EQ(w, static_cast<int>(std::trunc(200 * at.Scale)));
  // Centred between the left margin and the page's right edge; the right margin does not enter.
  EXPECT_EQ(at.Frame.Left, (4800 + 300 - w) / 2);
}

TEST_F(PlotPrintTest, AWidePlotTakesNinetyFivePercentOfThePrintableWidthAndStaysOnScreenAsItWas) {
  auto plot = testing::BasePlot(20, 40, 1020, 300);
  plot->Curves = {testing::SceneCurve(10, 10, 100)};
  plot->TextItems.push_back(testing::SceneText("Fixed", 100, 60));
  plot->TextItems.back().Rect = {100, 60, 130, 70};  // a fixed size, too small for the text
  const TMPR before = *plot;
  image.fill(Qt::white);
  QPainter painter(&image);
  const TPlotPrintPlacement at = PrintPlot(painter, *plot, Page());
  // At 8/7 the plot would be some 7143 wide on a page of 4800, so the width rules: 0.95 x 3900 /
  // 1000 = 3.705.
  EXPECT_NEAR(static_cast<double>(at.Scale), 0.95 * (4800 - 600 - 300) / 1000.0, 1E-9);
  EXPECT_EQ(plot->TextItems[0].Rect, before.TextItems[0].Rect);
  EXPECT_EQ(plot->Descriptor.PlotRect, before.Descriptor.PlotRect);
  const int w = at.Frame.Right - at.Frame.Left;
  EXPECT_EQ(at.Frame.Left, (4800 + 300 - w) / 2);
}

TEST_F(PlotPrintTest, WithoutColourCurvesPrintBlack) {
  Options.PrintInColor = 0;
  auto plot = testing::BasePlot(80, 40, 280, 190);
  TPlotCurve c = testing::SceneCurve(2, 10, 100);
  c.Y = {50, 50};  // a flat red line across the middle
  c.Color = 9;
  c.LineType = 3;
  plot->Curves = {c};
  image.fill(Qt::white);
  QPainter painter(&image);
  const TPlotPrintPlacement at = PrintPlot(painter, *plot, Page());
  painter.end();
  const int x = (at.Frame.Left + at.Frame.Right) / 2;
  int dark = 0, red = 0;
  // One column through the middle crosses the flat curve; five pixels are left out at each end to
  // miss the frame lines.
  for (int y = at.Frame.Top + 5; y < at.Frame.Bottom - 5; ++y) {
    const QColor p = image.pixelColor(x, y);
    if (p.red() < 80 && p.green() < 80 && p.blue() < 80) ++dark;
    if (p.red() > 150 && p.green() < 80) ++red;
  }
  EXPECT_GT(dark, 0);
  EXPECT_EQ(red, 0);
}

}  // namespace
}  // namespace kyv
