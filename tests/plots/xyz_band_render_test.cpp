// Colour-band plots drawn by the plot drawing pass: pixels probed inside
// band polygons and legend boxes, in colour and printed without colour.

#include <gtest/gtest.h>

#include <QImage>

#include "core/options.h"
#include "plots/plot_geometry.h"
#include "plots/plot_scenes.h"
#include "plots/ui/xyz_band_painter.h"
#include "plots/xyz_contours.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class XYZBandRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
    InstallXYZPlotDrawing();
  }
  void SetUp() override {
    saved_ = Options;
    testing::SceneOptions();
  }
  void TearDown() override { Options = saved_; }
  TOptions saved_;
};

// z = 12x - 1.5 across the plot: -1.5 at the left edge to 10.5 at the right.
std::unique_ptr<TMPR> RampBands(uint8_t legend) {
  auto plot = testing::BasePlot();
  TPlotCurve c = testing::SceneCurve(2, 1, 1);
  c.Kind = 5;
  XYZGrid g;
  g.Nx = g.Ny = 12;
  g.Values.resize(13 * 13);
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) g.At(i, j) = i - 1.5;
  StoreBandGrid(c, g, XYZRange{0, 1, 0, 1}, 0, 10, 2);
  plot->Curves = {c};
  plot->Descriptor.BandLegend = legend;
  return plot;
}

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

TEST_F(XYZBandRenderTest, BandsAreFilledWithTheirColours) {
  auto plot = RampBands(0);
  const QImage image = testing::RenderScene(*plot);
  const TAxisScale ax = CurveAxis(plot->Curves[0], plot->Frame, 1);
  const TAxisScale ay = CurveAxis(plot->Curves[0], plot->Frame, 2);
  const int y = ValueToPixel(ay, 0.5);
  struct Probe {
    Extended Z;
    QRgb Colour, Grey;
  };
  const Probe probes[] = {
      {-1, Rgb(0, 0, 128), Rgb(0, 0, 0)},        // below the minimum
      {1, Rgb(1, 0, 255), Rgb(1, 1, 1)},           // band 1
      {3, Rgb(51, 0, 205), Rgb(51, 51, 51)},       // band 2
      {5, Rgb(102, 0, 154), Rgb(102, 102, 102)},   // band 3
      {10.25, Rgb(255, 0, 1), Rgb(255, 255, 255)},  // above the maximum
  };
  TPlotPaintFlags printing;
  printing.DrawingToCanvas = true;
  const QImage paper = testing::RenderScene(*plot, printing);
  for (const Probe& probe : probes) {
    const int x = ValueToPixel(ax, (probe.Z + 1.5) / 12);
    EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, probe.Colour & 0xFFFFFF) << static_cast<double>(probe.Z);
    EXPECT_EQ(paper.pixel(x, y) & 0xFFFFFF, probe.Grey & 0xFFFFFF) << static_cast<double>(probe.Z);
  }
  // Nothing is painted right of the frame without the legend.
  const int right = plot->Frame.Right;
  EXPECT_EQ(image.pixel(right + 30, plot->Frame.Top + 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(XYZBandRenderTest, LegendBoxesRunFromTheLowestBand) {
  auto plot = RampBands(1);
  const QImage image = testing::RenderScene(*plot);
  const int x = plot->Frame.Right + 30, top = plot->Frame.Top;
  EXPECT_EQ(image.pixel(x, top + 10) & 0xFFFFFF, Rgb(0, 0, 128) & 0xFFFFFF);
  EXPECT_EQ(image.pixel(x, top + 6 * 20 + 10) & 0xFFFFFF, Rgb(255, 0, 1) & 0xFFFFFF);
  // Values are written to the right of the bar.
  int inked = 0;
  for (int yy = top; yy < top + 150; ++yy)
    for (int xx = x + 20; xx < image.width(); ++xx)
      if ((image.pixel(xx, yy) & 0xFFFFFF) != 0xFFFFFF) ++inked;
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace kyv
