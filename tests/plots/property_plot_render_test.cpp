// Default property plots drawn with the pinned fonts and compared with the
// references that plot_reference_tool made (nearly exact: they hold text).

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "plots/plot_geometry.h"
#include "plots/property_plot_assembly.h"
#include "plots/property_plot_scenes.h"
#include "plots/ui/plot_renderer.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

TEST(PropertyPlotRender, DefaultPlotsMatchTheirReferences) {
  testing::PinPlotFonts();
  testing::EnsureQApplication();
  testing::SceneOptions();
  for (const auto& scene : testing::kPropertyScenes) {
    SCOPED_TRACE(scene.Name);
    auto plot = scene.Make();
    ASSERT_NE(plot, nullptr);
    const QImage actual = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
    const QString reference = QStringLiteral(KYV_PLOT_REFERENCES "/%1.png").arg(scene.Name);
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << reference.toStdString();
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        if (actual.pixel(x, y) != expected.pixel(x, y)) ++differing;
    const bool same = differing <= actual.width() * actual.height() / 200;
    if (!same) actual.save(QStringLiteral("%1-actual.png").arg(scene.Name));
    EXPECT_TRUE(same) << differing << " pixels differ; actual written to "
                      << QDir::currentPath().toStdString();
  }
}

// The stock plots a new user draws first: as drawn, no text item covers
// another, and every isoline label lies inside the frame, off its lines.
TEST(PropertyPlotRender, LabelsNeitherMeetNorLeaveTheFrame) {
  testing::PinPlotFonts();
  testing::EnsureQApplication();
  testing::SceneOptions();
  const std::pair<const char*, uint8_t> plots[] = {
      {"Steam_IAPWS", kPlotTS}, {"Air", kPlotTS}, {"R134a", kPlotPH}, {"AirH2O", kPlotPsy}, {"Water", kPlotTS}};
  for (const auto& [name, type] : plots) {
    SCOPED_TRACE(name);
    auto plot = testing::DefaultPropertyPlot(name, type);
    ASSERT_NE(plot, nullptr);
    (void)testing::RenderScene(*plot);
    const TPlotFrame& f = plot->Frame;
    const QRect frame = QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)).normalized();
    std::vector<QRect> boxes;
    int labels = 0;
    for (const TPlotTextItem& t : plot->TextItems) {
      const QRect box = QRect(QPoint(t.Rect.Left, t.Rect.Top), QPoint(t.Rect.Right, t.Rect.Bottom)).normalized();
      for (const QRect& other : boxes)
        EXPECT_FALSE(box.adjusted(1, 1, -1, -1).intersects(other.adjusted(1, 1, -1, -1)))
            << "\"" << t.Text << "\" meets another item";
      boxes.push_back(box);
      // The isoline labels are the 9-point items.
      if (t.FontSize != 9) continue;
      ++labels;
      EXPECT_TRUE(frame.adjusted(1, 1, -1, -1).contains(box)) << "\"" << t.Text << "\" leaves the frame";
    }
    EXPECT_GE(labels, 4);
  }
}

// The pixels that a text item adds to the drawn plot: the plot drawn with it
// and without it, compared.
std::vector<QPoint> InkOf(TMPR& plot, std::size_t item, const QImage& whole) {
  const float shown = plot.TextItems[item].Visibility;
  plot.TextItems[item].Visibility = -1;
  const QImage without = testing::RenderScene(plot).convertToFormat(QImage::Format_ARGB32);
  plot.TextItems[item].Visibility = shown;
  std::vector<QPoint> ink;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      if (whole.pixel(x, y) != without.pixel(x, y)) ink.emplace_back(x, y);
  return ink;
}

// The line a label names: the property curve of its colour whose value it shows.
int OwnLine(const TMPR& plot, const TPlotTextItem& t) {
  const double value = std::strtod(t.Text.c_str(), nullptr);
  for (std::size_t k = 0; k < plot.Curves.size(); ++k) {
    const TPlotCurve& c = plot.Curves[k];
    if (c.TableKind < 0 && c.Color == t.Color && c.ParameterValue != kNoParameter &&
        std::fabs(static_cast<double>(c.ParameterValue) - value) <= 0.01 * std::max(std::fabs(value), 0.01))
      return static_cast<int>(k);
  }
  return -1;
}

// A curve as drawn, point by point every pixel or so.
std::vector<QPointF> CurvePixels(const TMPR& plot, const TPlotCurve& c) {
  const TAxisScale sx = CurveAxis(c, plot.Frame, 1), sy = CurveAxis(c, plot.Frame, 2);
  std::vector<QPointF> out;
  for (int i = 0; i < c.PointCount(); ++i) {
    const QPointF p(ValueToPixel(sx, c.X[i]), ValueToPixel(sy, c.Y[i]));
    if (!out.empty()) {
      const QPointF from = out.back();
      const int n = static_cast<int>(std::max(std::fabs(p.x() - from.x()), std::fabs(p.y() - from.y())));
      for (int k = 1; k < n && n < 5000; ++k) out.push_back(from + (p - from) * (static_cast<double>(k) / n));
    }
    out.push_back(p);
  }
  return out;
}

double Distance(const std::vector<QPoint>& ink, const std::vector<QPointF>& line) {
  double best = 1E9;
  for (const QPoint& a : ink)
    for (const QPointF& b : line) best = std::min(best, std::hypot(a.x() - b.x(), a.y() - b.y()));
  return best;
}

// The cycle of a Rankine plant between 8000 and 10 kPa, as the Arrays
// window's s[i] and T[i] lay it over the plot.
void OverlayCycle(TMPR& plot) {
  TPlotCurve cycle;
  cycle.TableKind = 3;
  cycle.X = {0.6493L, 0.6593L, 3.2062L, 5.7450L, 6.7240L, 6.7240L, 0.6493L};
  cycle.Y = {45.81L, 46.10L, 295.0L, 295.0L, 480.0L, 45.81L, 45.81L};
  cycle.Symbol = 1;
  cycle.SymbolSize = 6;
  cycle.LineType = 1;
  cycle.Color = 2;
  cycle.CurveNumber = static_cast<int16_t>(plot.Curves.size() + 1);
  const TPlotCurve& first = plot.Curves.front();
  cycle.XMin = first.XMin, cycle.XMax = first.XMax, cycle.YMin = first.YMin, cycle.YMax = first.YMax;
  plot.Curves.push_back(cycle);
  RespreadIsolineLabels(plot);
}

// Every isoline label off the dome's lines and off the cycle laid over the
// plot, with a white box only where it crosses a line; each isentrope's label
// nearer its own line than the others; the quality labels inside the dome and
// in order across it.
TEST(PropertyPlotRender, LabelsStandBesideTheirOwnLinesAndHideNothing) {
  testing::PinPlotFonts();
  testing::EnsureQApplication();
  testing::SceneOptions();
  // Placed by their drawn size, as the program places them.
  InstallPlotTextMeasure();
  struct TUninstall {
    ~TUninstall() { MeasurePlotText = nullptr; }
  } uninstall;
  const auto steam = [](TPropPlotModel& m) {
    for (int k = 1; k <= 6; ++k) m.FirstChecks[k] = false;
    m.FirstChecks[1] = m.FirstChecks[2] = true;
    m.FirstTexts[1] = "8000";
    m.FirstTexts[2] = "10";
  };
  struct Case {
    const char* name;
    uint8_t type;
    std::function<void(TPropPlotModel&)> choose;
    bool overlay;
  } cases[] = {{"Steam_IAPWS", kPlotTS, steam, true}, {"R134a", kPlotPH, {}, false}, {"R134a", kPlotTS, {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.type == kPlotPH ? " P-h" : " T-s"));
    auto plot = testing::DefaultPropertyPlot(c.name, c.type, c.choose);
    ASSERT_NE(plot, nullptr);
    if (c.overlay) OverlayCycle(*plot);
    const QImage whole = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
    if (::testing::Test::HasFailure() || std::getenv("KYV_SAVE_LABEL_PLOTS"))
      whole.save(QStringLiteral("labels-%1-%2.png").arg(c.name).arg(c.type));
    const TPlotFrame& f = plot->Frame;
    const QRect inside = QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)).normalized().adjusted(2, 2, -2, -2);
    // The dome: the saturated liquid line, then the vapour line backwards.
    QPolygonF dome;
    for (std::size_t k = 0; k < plot->Curves.size(); ++k) {
      const TPlotCurve& curve = plot->Curves[k];
      if (curve.TableKind >= 0 || curve.ParameterValue != kNoParameter) continue;
      std::vector<QPointF> line = CurvePixels(*plot, curve);
      if (!dome.isEmpty() && QLineF(dome.back(), line.front()).length() > QLineF(dome.back(), line.back()).length())
        std::reverse(line.begin(), line.end());
      for (const QPointF& p : line) dome << p;
    }
    // The plot's own lines: a label is read as naming the nearest of them.
    std::vector<std::vector<QPointF>> lines, laidOver;
    for (const TPlotCurve& curve : plot->Curves) {
      lines.push_back(curve.TableKind < 0 ? CurvePixels(*plot, curve) : std::vector<QPointF>{});
      if (curve.TableKind >= 0) laidOver.push_back(CurvePixels(*plot, curve));
    }
    int labels = 0;
    std::vector<std::pair<Extended, double>> qualities;
    for (std::size_t i = 0; i < plot->TextItems.size(); ++i) {
      const TPlotTextItem& t = plot->TextItems[i];
      if (t.FontSize != 9) continue;
      ++labels;
      SCOPED_TRACE(t.Text);
      const int own = OwnLine(*plot, t);
      ASSERT_GE(own, 0);
      std::vector<QPoint> ink = InkOf(*plot, i, whole);
      ASSERT_FALSE(ink.empty());
      std::vector<QPoint> letters;  // the text itself, not its white box
      for (const QPoint& p : ink)
        if (whole.pixel(p) != qRgb(255, 255, 255)) letters.push_back(p);
      ASSERT_FALSE(letters.empty());
      const TPlotCurve& mine = plot->Curves[own];
      const double toOwn = Distance(letters, lines[own]);
      bool crosses = Distance(ink, lines[own]) <= 1.5;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        if (static_cast<int>(k) == own || lines[k].empty()) continue;
        const TPlotCurve& other = plot->Curves[k];
        const double d = Distance(ink, lines[k]);
        crosses = crosses || d <= 1.5;
        // The dome's lines stay in sight: no label lies over them.
        if (other.ParameterValue == kNoParameter) {
          EXPECT_GT(d, 1.5) << "over a saturation line";
        }
        // Of the isentropes of a P-h plot, the one a label names is the
        // nearest: each value beside its own line.
        if (c.type == kPlotPH && mine.Color == 12 && other.Color == mine.Color &&
            other.TableKind == mine.TableKind) {
          EXPECT_LE(toOwn, Distance(letters, lines[k]) + 2)
              << "nearer to the line of " << other.ParameterValue;
        }
      }
      // The lines and markers laid over the plot stay in sight.
      for (const auto& line : laidOver) EXPECT_GT(Distance(ink, line), 2) << "over the laid-over curve";
      // A white box only where the label crosses a line.
      if (!crosses) {
        EXPECT_EQ(t.Opaque, 0);
      }
      QPoint sum;
      for (const QPoint& p : letters) sum += p;
      const QPointF centre = QPointF(sum) / static_cast<double>(letters.size());
      EXPECT_TRUE(inside.contains(centre.toPoint()));
      if (mine.Color == 14) {
        EXPECT_TRUE(dome.containsPoint(centre, Qt::OddEvenFill)) << "outside the dome";
        qualities.emplace_back(mine.ParameterValue, centre.x());
      }
    }
    // The quality labels read in order across the dome.
    std::sort(qualities.begin(), qualities.end());
    for (std::size_t k = 1; k < qualities.size(); ++k)
      EXPECT_LT(qualities[k - 1].second, qualities[k].second) << "quality " << static_cast<double>(qualities[k].first);
    EXPECT_EQ(qualities.size(), 4u);
    EXPECT_GE(labels, c.overlay ? 6 : 8);
  }
}

// The pixels of a curve that a reader sees as its own: those more than two
// pixels from every other curve (a liquid isobar runs under the dome's line).
std::vector<QPointF> OwnVisiblePixels(const TMPR& plot, int own) {
  const TPlotFrame& f = plot.Frame;
  const QRect frame = QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)).normalized();
  std::vector<bool> taken(static_cast<std::size_t>(frame.width() + 1) * (frame.height() + 1), false);
  const auto cell = [&](int x, int y) {
    return static_cast<std::size_t>(y - frame.top()) * (frame.width() + 1) + (x - frame.left());
  };
  for (std::size_t k = 0; k < plot.Curves.size(); ++k) {
    if (static_cast<int>(k) == own) continue;
    for (const QPointF& p : CurvePixels(plot, plot.Curves[k]))
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const QPoint q(static_cast<int>(std::lround(p.x())) + dx, static_cast<int>(std::lround(p.y())) + dy);
          if (frame.contains(q)) taken[cell(q.x(), q.y())] = true;
        }
  }
  std::vector<QPointF> visible;
  for (const QPointF& p : CurvePixels(plot, plot.Curves[static_cast<std::size_t>(own)])) {
    const QPoint q = p.toPoint();
    if (frame.contains(q) && !taken[cell(q.x(), q.y())]) visible.push_back(p);
  }
  return visible;
}

// Measured as drawn, every isoline label of a property plot stands beside a
// part of its own line that is seen as that line: none where no line runs, or
// where its line runs under another (a liquid isobar of a T-s plot lies along
// the saturated liquid line).
TEST(PropertyPlotRender, MeasuredLabelsTouchTheSeenPartOfTheirOwnLines) {
  testing::PinPlotFonts();
  testing::EnsureQApplication();
  testing::SceneOptions();
  InstallPlotTextMeasure();
  struct TUninstall {
    ~TUninstall() { MeasurePlotText = nullptr; }
  } uninstall;
  const auto isobars = [](TPropPlotModel& m) {
    for (int k = 1; k <= 6; ++k) m.FirstChecks[k] = false;
    m.FirstChecks[1] = m.FirstChecks[2] = m.FirstChecks[3] = true;
    m.FirstTexts[1] = "8000";
    m.FirstTexts[2] = "3500";
    m.FirstTexts[3] = "10";
  };
  struct Case {
    const char* name;
    uint8_t type;
    std::function<void(TPropPlotModel&)> choose;
  } cases[] = {{"Steam_IAPWS", kPlotTS, isobars}, {"Steam_IAPWS", kPlotTS, {}}, {"Steam_IAPWS", kPlotTV, {}},
               {"Steam_IAPWS", kPlotPV, {}},      {"Steam_IAPWS", kPlotPH, {}}, {"Steam_IAPWS", kPlotHS, {}},
               {"R134a", kPlotPH, {}},            {"Air", kPlotTS, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type) + (c.choose ? " 8000, 3500, 10 kPa" : ""));
    auto plot = testing::DefaultPropertyPlot(c.name, c.type, c.choose);
    ASSERT_NE(plot, nullptr);
    const QImage whole = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
    int labels = 0;
    for (std::size_t i = 0; i < plot->TextItems.size(); ++i) {
      const TPlotTextItem& t = plot->TextItems[i];
      if (t.FontSize != 9) continue;
      SCOPED_TRACE(t.Text);
      const int own = OwnLine(*plot, t);
      ASSERT_GE(own, 0);
      ++labels;
      std::vector<QPoint> letters;
      for (const QPoint& p : InkOf(*plot, i, whole))
        if (whole.pixel(p) != qRgb(255, 255, 255)) letters.push_back(p);
      ASSERT_FALSE(letters.empty());
      // The measured box stands a few pixels clear of the letters.
      EXPECT_LE(Distance(letters, OwnVisiblePixels(*plot, own)), 13);
    }
    EXPECT_GE(labels, 4);
    if (::testing::Test::HasFailure())
      whole.save(QStringLiteral("measured-labels-%1-%2.png").arg(c.name).arg(c.type));
  }
}

// Labels spread again after a curve is laid over a drawn plot leave nothing
// of their last drawing behind: the plot looks as it does when every label
// is measured afresh (a stale box would blank the lines under an opaque
// label). The curve laid over runs through every label, so each moves.
TEST(PropertyPlotRender, LabelsMovedOffALaidOverCurveLeaveNoBoxBehind) {
  testing::PinPlotFonts();
  testing::EnsureQApplication();
  testing::SceneOptions();
  const auto steam = [](TPropPlotModel& m) {
    for (int k = 1; k <= 6; ++k) m.FirstChecks[k] = false;
    m.FirstChecks[1] = m.FirstChecks[2] = true;
    m.FirstTexts[1] = "12000";
    m.FirstTexts[2] = "10";
  };
  auto plot = testing::DefaultPropertyPlot("Steam_IAPWS", kPlotTS, steam);
  ASSERT_NE(plot, nullptr);
  (void)testing::RenderScene(*plot);
  // A zigzag through the middle of every label as drawn.
  const TPlotCurve& first = plot->Curves.front();
  const TAxisScale sx = CurveAxis(first, plot->Frame, 1), sy = CurveAxis(first, plot->Frame, 2);
  TPlotCurve zigzag;
  zigzag.TableKind = 3;
  zigzag.LineType = 1;
  zigzag.Color = 2;
  zigzag.XMin = first.XMin, zigzag.XMax = first.XMax, zigzag.YMin = first.YMin, zigzag.YMax = first.YMax;
  zigzag.CurveNumber = static_cast<int16_t>(plot->Curves.size() + 1);
  int moved = 0;
  std::vector<TSmallRect> before;
  for (const TPlotTextItem& t : plot->TextItems) {
    before.push_back(t.Rect);
    if (t.FontSize != 9) continue;
    for (const int dy : {-4, 4}) {
      zigzag.X.push_back(PixelToValue(sx, (t.Rect.Left + t.Rect.Right) / 2 + dy * 2));
      zigzag.Y.push_back(PixelToValue(sy, (t.Rect.Top + t.Rect.Bottom) / 2 + dy));
    }
  }
  plot->Curves.push_back(zigzag);
  RespreadIsolineLabels(*plot);
  for (std::size_t i = 0; i < plot->TextItems.size(); ++i)
    if (plot->TextItems[i].FontSize == 9 && !(plot->TextItems[i].Rect == before[i])) ++moved;
  EXPECT_GE(moved, 4);
  const QImage after = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
  for (TPlotTextItem& t : plot->TextItems) t.Rect.Right = t.Rect.Bottom = 999;
  const QImage afresh = testing::RenderScene(*plot).convertToFormat(QImage::Format_ARGB32);
  int differing = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) differing += after.pixel(x, y) != afresh.pixel(x, y) ? 1 : 0;
  if (differing > 0) after.save(QStringLiteral("labels-moved-after-drawing.png"));
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace kyv
