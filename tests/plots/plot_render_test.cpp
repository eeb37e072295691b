// The drawing pass into a fixed picture: pixels probed where the geometry
// puts them, and whole pictures compared with the references that
// plot_reference_tool made (exact without text, nearly so with it).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <string>

#include "core/options.h"
#include "platform/qt/metafile_player.h"
#include "plots/plot_geometry.h"
#include "plots/plot_scenes.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Fonts are read once, when the executable's one QApplication is made: they
// are pinned before any suite of it makes that, so that the pictures come
// out alike whether a test runs alone or after the others.
[[maybe_unused]] const bool kPlotFontsPinnedAtStart = (testing::PinPlotFonts(), true);

class PlotRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::PinPlotFonts();
    testing::EnsureQApplication();
  }
  void SetUp() override {
    saved_ = Options;
    testing::SceneOptions();
  }
  void TearDown() override { Options = saved_; }
  TOptions saved_;
};

bool IsWhite(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// Pixels of the picture, within the rectangle, that are not white.
int Inked(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!IsWhite(image.pixel(x, y))) ++n;
  return n;
}

TEST_F(PlotRenderTest, TicksLieAtTheirValuesPixels) {
  auto plot = testing::BasePlot();
  TPlotCurve c = testing::SceneCurve(2, 10, 100);
  c.LineType = 0;  // no line, no symbol: axes and border only
  plot->Curves = {c};
  const QImage image = testing::RenderScene(*plot);
  const TAxisScale x = CurveAxis(c, plot->Frame, 1), y = CurveAxis(c, plot->Frame, 2);
  for (Extended v : {2.0L, 4.0L, 6.0L, 8.0L}) {
    const int px = ValueToPixel(x, v);
    EXPECT_FALSE(IsWhite(image.pixel(px, 400 - 3))) << "lower tick at " << static_cast<double>(v);
    EXPECT_FALSE(IsWhite(image.pixel(px, 40 + 3))) << "upper tick mirrors it";
    EXPECT_TRUE(IsWhite(image.pixel(px, 400 - 8))) << "6 points long";
  }
  for (Extended v : {25.0L, 50.0L, 75.0L}) {
    const int py = ValueToPixel(y, v);
    EXPECT_FALSE(IsWhite(image.pixel(80 + 3, py)));
    EXPECT_FALSE(IsWhite(image.pixel(560 - 3, py)));
  }
  // Inside the frame, away from the ticks, nothing is drawn.
  EXPECT_EQ(Inked(image, QRect(90, 50, 460, 340)), 0);
  // The numbers sit below the frame and left of it.
  EXPECT_GT(Inked(image, QRect(70, 405, 500, 25)), 0);
  EXPECT_GT(Inked(image, QRect(20, 30, 58, 380)), 0);

  // Outward ticks: below the frame, and the numbers move down with them.
  plot->Descriptor.MajorTickLength = -6;
  const QImage out = testing::RenderScene(*plot);
  EXPECT_FALSE(IsWhite(out.pixel(ValueToPixel(x, 4), 400 + 4)));
  EXPECT_TRUE(IsWhite(out.pixel(ValueToPixel(x, 4), 400 - 3)));
  auto firstInkedRow = [](const QImage& im) {
    for (int row = 402; row < 479; ++row)
      for (int col = 100; col < 540; ++col)
        if (!IsWhite(im.pixel(col, row)) && (col - 80) % 96 > 1 && (col - 80) % 96 < 95) return row;
    return -1;
  };
  EXPECT_GT(firstInkedRow(out), firstInkedRow(image));

  // Interval 0: neither ticks nor numbers.
  plot->Curves[0].XInterval = 0;
  const QImage none = testing::RenderScene(*plot);
  EXPECT_EQ(Inked(none, QRect(70, 402, 500, 70)), 0);
  EXPECT_TRUE(IsWhite(none.pixel(ValueToPixel(x, 4), 400 - 3)));
}

TEST_F(PlotRenderTest, BarsSymbolStepsAndPens) {
  auto bars = testing::BarScene();
  bars->Curves[0].YErrorBars = 0;
  const QImage image = testing::RenderScene(*bars);
  const TAxisScale x = CurveAxis(bars->Curves[0], bars->Frame, 1);
  const int centre = ValueToPixel(x, 5);
  const int row = 395;
  int left = centre, right = centre;
  while (!IsWhite(image.pixel(left - 1, row))) --left;
  while (!IsWhite(image.pixel(right + 1, row))) ++right;
  EXPECT_EQ(right - left + 1, 30);  // 10 bars in 400 pixels

  // Symbol 25 is symbol 4; a symbol every third point.
  auto plot = testing::BasePlot();
  TPlotCurve c;
  for (int i = 1; i <= 10; ++i) c.X.push_back(i), c.Y.push_back(1);
  c.XMax = 11, c.YMax = 2, c.LineType = 0, c.SymbolSize = 10, c.SymbolStep = 3;
  c.Symbol = 25;
  plot->Curves = {c};
  const QImage stepped = testing::RenderScene(*plot);
  c.Symbol = 4;
  plot->Curves = {c};
  EXPECT_EQ(testing::RenderScene(*plot), stepped);
  const TAxisScale sx = CurveAxis(c, plot->Frame, 1), sy = CurveAxis(c, plot->Frame, 2);
  for (int i = 1; i <= 10; ++i) {
    const QRect around(ValueToPixel(sx, i) - 6, ValueToPixel(sy, 1) - 6, 13, 13);
    EXPECT_EQ(Inked(stepped, around) > 0, (i - 1) % 3 == 0) << "point " << i;
  }

  // A thick line is two pixels wide, a solid one one; on paper without
  // colour every curve is black.
  c.SymbolStep = 0;
  c.X = {0, 11};
  c.Y = {1, 1};
  c.Color = 2;
  for (int type : {1, 3}) {
    c.LineType = static_cast<int16_t>(type);
    plot->Curves = {c};
    const QImage line = testing::RenderScene(*plot);
    const int y = ValueToPixel(sy, 1);
    EXPECT_EQ(Inked(line, QRect(300, y - 4, 1, 9)), type == 1 ? 1 : 2) << "line type " << type;
    EXPECT_NE(line.pixel(300, y) & 0xFFFFFF, 0u);
  }
  TPlotPaintFlags printing;
  printing.DrawingToCanvas = true;
  const QImage paper = testing::RenderScene(*plot, printing);
  EXPECT_EQ(paper.pixel(300, ValueToPixel(sy, 1)) & 0xFFFFFF, 0u);
}

// A marker at a point on the frame is drawn whole, on both sides of the
// frame line; a bar still ends at the frame.
TEST_F(PlotRenderTest, AMarkerOnTheFrameIsDrawnWhole) {
  auto plot = testing::BasePlot();
  TPlotCurve c = testing::SceneCurve(3, 10, 100);
  c.X = {2, 5, 10};
  c.Y = {50, 100, 50};
  c.LineType = 0, c.Symbol = 2, c.SymbolSize = 10, c.SymbolStep = 1, c.Color = 2;
  plot->Curves = {c};
  const QImage image = testing::RenderScene(*plot);
  // Points on the top edge (320, 40) and on the right edge (560, 220): the
  // outer halves of their markers lie outside the frame.
  EXPECT_GT(Inked(image, QRect(314, 31, 13, 7)), 0) << "above the frame";
  EXPECT_GT(Inked(image, QRect(562, 214, 7, 13)), 0) << "right of the frame";
  // Without markers nothing is drawn there.
  plot->Curves[0].Symbol = 0;
  const QImage bare = testing::RenderScene(*plot);
  EXPECT_EQ(Inked(bare, QRect(314, 31, 13, 7)), 0);
  EXPECT_EQ(Inked(bare, QRect(562, 214, 7, 13)), 0);
}

TEST_F(PlotRenderTest, TextItemsKeepInsideAndLegendsAreOpaque) {
  auto plot = testing::XYScene();
  plot->TextItems = {testing::SceneText("Moved", -20, 100)};
  (void)testing::RenderScene(*plot);
  const TPlotTextItem& item = plot->TextItems[0];
  EXPECT_EQ(item.Rect.Left, 0);
  const int width = item.Rect.Right - item.Rect.Left;
  (void)testing::RenderScene(*plot);
  EXPECT_EQ(plot->TextItems[0].Rect.Right - plot->TextItems[0].Rect.Left, width);

  // An opaque legend over the grid clears the grid under its sample and text.
  plot->TextItems = {testing::SceneText("Flow", 300, 150, 2)};
  plot->TextItems[0].Opaque = 1;
  plot->Curves[1].LineType = 0;
  plot->Curves[1].Symbol = 0;
  const QImage image = testing::RenderScene(*plot);
  const TSmallRect r = plot->TextItems[0].Rect;
  const QRect behind(r.Left - 25, r.Top, 20, r.Bottom - r.Top);
  EXPECT_EQ(Inked(image, behind), 0);
  plot->TextItems[0].Opaque = 0;
  EXPECT_GT(Inked(testing::RenderScene(*plot), behind), 0);  // the grid shows through
}

// The opaque label of a property plot's line blanks that line, not a curve
// laid over the plot from a table: the overlay runs through the label's box.
TEST_F(PlotRenderTest, AnOverlayRunsThroughTheLabelsOfAPropertyPlot) {
  auto plot = testing::BasePlot();
  TPlotCurve isobar = testing::SceneCurve(2, 10, 100);
  isobar.Kind = 1;
  isobar.TableKind = -73;
  isobar.Y = {50, 50};
  TPlotCurve cycle = testing::SceneCurve(2, 10, 100);
  cycle.TableKind = 1;
  cycle.CurveNumber = 2;
  cycle.Y = {60, 60};
  plot->Curves = {isobar, cycle};
  plot->TextItems = {testing::SceneText(" 100 kPa ", 260, 0)};
  plot->TextItems[0].Opaque = 1;
  // The first drawing lays the frame out; the axis follows it.
  (void)testing::RenderScene(*plot);
  const TAxisScale y = CurveAxis(plot->Curves[1], plot->Frame, 2);
  const int row = ValueToPixel(y, 60);
  // The label's box centred on the overlay's row.
  plot->TextItems[0].Rect.Top = static_cast<int16_t>(
      row - (plot->TextItems[0].Rect.Bottom - plot->TextItems[0].Rect.Top) / 2);
  plot->TextItems[0].Rect.Right = plot->TextItems[0].Rect.Bottom = 999;
  const QImage image = testing::RenderScene(*plot);
  const TSmallRect box = plot->TextItems[0].Rect;
  ASSERT_LT(box.Top, row);
  ASSERT_GT(box.Bottom, row);
  const QRect along(box.Left, row, box.Right - box.Left + 1, 1);
  EXPECT_EQ(Inked(image, along), along.width());
}

TEST_F(PlotRenderTest, DrawingObjectsAndPictures) {
  auto plot = testing::BasePlot();
  TPlotCurve c = testing::SceneCurve(2, 10, 100);
  c.LineType = 0;
  plot->Curves = {c};
  TDrawingObject box = NewDrawingObject(plot->Objects, okRectangle);
  box.Rect = {100, 100, 160, 140};
  box.FillStyle = 1;
  box.FillColor = 0x0000FF;  // red, in the stored colour order
  plot->Objects.push_back(box);
  TDrawingObject line = NewDrawingObject(plot->Objects, okLine);
  line.Rect = {200, 300, 300, 300};
  line.ArrowStyle = 1;
  plot->Objects.push_back(line);
  QImage bitmap(20, 10, QImage::Format_RGB32);
  bitmap.fill(QColor(0, 0, 255));
  TDrawingObject picture = NewDrawingObject(plot->Objects, okPicture);
  picture.Rect = {400, 100, 420, 110};
  picture.Picture = BitmapEmf(bitmap);
  plot->Objects.push_back(picture);

  const QImage image = testing::RenderScene(*plot);
  EXPECT_EQ(image.pixel(130, 120) & 0xFFFFFF, 0xFF0000u);  // filled red
  EXPECT_EQ(image.pixel(100, 120) & 0xFFFFFF, 0u);         // its black outline
  EXPECT_EQ(image.pixel(250, 300) & 0xFFFFFF, 0u);
  EXPECT_GT(Inked(image, QRect(290, 295, 10, 11)), Inked(image, QRect(240, 295, 10, 11)));  // the head
  EXPECT_EQ(image.pixel(410, 105) & 0xFFFFFF, 0x0000FFu);
  EXPECT_TRUE(IsWhite(image.pixel(430, 105)));

  // On paper at four times the screen's scale the picture is four times as big.
  TPlotPaintFlags printing;
  printing.PlotScale = 4;
  printing.DrawingToCanvas = true;
  Options.PrintInColor = 1;
  const QImage paper = testing::RenderScene(*plot, printing);
  EXPECT_EQ(paper.pixel(475, 135) & 0xFFFFFF, 0x0000FFu);
  EXPECT_TRUE(IsWhite(paper.pixel(485, 145)));
}

// Pixels that differ by more than 32 in some channel.
int DifferingPixels(const QImage& a, const QImage& b, QImage* diff) {
  int n = 0;
  if (diff) *diff = QImage(a.size(), QImage::Format_ARGB32), diff->fill(Qt::white);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 32 || std::abs(qGreen(p) - qGreen(q)) > 32 ||
          std::abs(qBlue(p) - qBlue(q)) > 32) {
        ++n;
        if (diff) diff->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  return n;
}

TEST_F(PlotRenderTest, ScenesMatchTheirReferences) {
  for (const auto& scene : testing::kScenes) {
    SCOPED_TRACE(scene.Name);
    auto plot = scene.Make();
    const QImage actual = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
    const QString reference = QStringLiteral(KYV_PLOT_REFERENCES "/%1.png").arg(scene.Name);
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << reference.toStdString();
    ASSERT_EQ(actual.size(), expected.size());
    QImage diff;
    const int differing = DifferingPixels(actual, expected, &diff);
    const bool same = scene.HasText ? differing <= actual.width() * actual.height() / 200 : actual == expected;
    if (!same) {
      actual.save(QStringLiteral("%1-actual.png").arg(scene.Name));
      diff.save(QStringLiteral("%1-difference.png").arg(scene.Name));
    }
    EXPECT_TRUE(same) << differing << " pixels differ; actual and difference written to "
                      << QDir::currentPath().toStdString();
  }
}

}  // namespace
}  // namespace kyv
