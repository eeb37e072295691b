// X-Y-Z plots without pixels: thinning, the interpolation grid, contour
// segments, band polygons and colours, and the band and surface records.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/options.h"
#include "plots/surface_sample.h"
#include "plots/xyz_contours.h"
#include "plots/xyz_grid.h"
#include "plots/xyz_plot_build.h"
#include "plots/xyz_text_items.h"

namespace kyv {
namespace {

// Scattered points over the unit square from a fixed low-discrepancy walk.
XYZPoints Scattered(int n, double (*f)(double, double)) {
  XYZPoints p;
  for (int k = 0; k < n; ++k) {
    const double x = std::fmod(0.5 + k * 0.6180339887498949, 1.0);
    const double y = std::fmod(0.5 + k * 0.7548776662466927, 1.0);
    p.X.push_back(x);
    p.Y.push_back(y);
    p.Z.push_back(f(x, y));
  }
  return p;
}

double Wave(double x, double y) { return std::sin(3 * x) * std::cos(2 * y) + x; }

TEST(XYZThinning, CountsCellsAndFirstPointInACell) {
  const XYZRange unit;
  XYZPoints p = Scattered(393, Wave);
  EXPECT_EQ(ThinXYZPoints(p, unit, 20), 0);
  EXPECT_EQ(p.Count(), 393u);  // below r*r - 6: used as it is

  p = Scattered(394, Wave);
  EXPECT_EQ(ThinXYZPoints(p, unit, 20), 0);
  EXPECT_LE(p.Count(), 400u);
  EXPECT_LT(p.Count(), 394u);

  // Two points in one cell: the first in the rows stays; a point on the
  // maximum belongs to the last cell rather than being dropped.
  XYZPoints q;
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b) {
      q.X.push_back(a / 4.0);
      q.Y.push_back(b / 4.0);
      q.Z.push_back(a * 10 + b);
    }
  q.X.push_back(0.01);
  q.Y.push_back(0.01);
  q.Z.push_back(-1);
  EXPECT_EQ(ThinXYZPoints(q, unit, 5), 0);
  ASSERT_EQ(q.Count(), 25u);
  EXPECT_EQ(q.Z.front(), 0);  // cell (1, 1): the earlier point
  EXPECT_EQ(q.Z.back(), 44);  // the corner at both maxima

  // Too few occupied cells.
  XYZPoints crowd;
  for (int k = 0; k < 30; ++k) {
    crowd.X.push_back(0.001 * k);
    crowd.Y.push_back(0.001 * k);
    crowd.Z.push_back(k);
  }
  EXPECT_EQ(ThinXYZPoints(crowd, unit, 5), kXYZNotEnoughData);
}

TEST(XYZThinning, GridSizesByPlotKind) {
  EXPECT_EQ(XYZGridIntervals(6, 30, 41), 100);
  EXPECT_EQ(XYZGridIntervals(5, 20, 41), 39);
  EXPECT_EQ(XYZGridIntervals(5, 41, 41), 50);
  EXPECT_EQ(XYZGridIntervals(4, 20, 41), 74);
  EXPECT_EQ(XYZGridIntervals(4, 41, 41), 100);
}

TEST(XYZInterpolation, ReproducesEveryPointAtEverySmoothing) {
  const XYZRange range{0, 2, -1, 1};
  XYZPoints p = Scattered(120, Wave);
  for (auto& x : p.X) x *= 2;
  for (auto& y : p.Y) y = 2 * y - 1;
  // One point on a grid node: (0.6, 0.4) is node (3, 7) of a 10 x 10 grid.
  p.X.push_back(0.6);
  p.Y.push_back(0.4);
  p.Z.push_back(7);
  for (int position = 0; position <= 5; ++position) {
    const double c = position / 50.0;
    const XYZInterpolation r = InterpolateXYZGrid(p, range, c, 10, 10, false, 0, 0);
    ASSERT_EQ(r.Result, 0) << position;
    EXPECT_NEAR(r.Z.At(3, 7), 7, 1e-9 * 8) << position;
    // Reproduction at the points themselves: refit on a grid through one point.
    for (std::size_t k = 0; k < p.Count(); k += 17) {
      XYZRange one{p.X[k] - 1, p.X[k] + 1, p.Y[k] - 1, p.Y[k] + 1};
      XYZPoints shifted = p;
      // Normalised coordinates differ from the plot's, but the interpolant
      // through the same normalised points must still hit z at node (1, 1).
      const XYZInterpolation s = InterpolateXYZGrid(shifted, one, c, 2, 2, false, 0, 0);
      ASSERT_EQ(s.Result, 0);
      EXPECT_NEAR(s.Z.At(1, 1), p.Z[k], 1e-9 * 8) << position << " point " << k;
    }
  }
}

TEST(XYZInterpolation, SymmetricDataGiveASymmetricGrid) {
  XYZPoints p;
  for (int k = 0; k < 40; ++k) {
    const double x = std::fmod(0.3 + k * 0.6180339887498949, 0.5);
    const double y = std::fmod(0.1 + k * 0.7548776662466927, 1.0);
    for (double xx : {x, 1 - x}) {
      p.X.push_back(xx);
      p.Y.push_back(y);
      p.Z.push_back(std::cos(6 * (xx - 0.5)) + y);
    }
  }
  const XYZInterpolation r = InterpolateXYZGrid(p, XYZRange{}, 0.04, 20, 20, false, 0, 0);
  ASSERT_EQ(r.Result, 0);
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) EXPECT_NEAR(r.Z.At(i, j), r.Z.At(20 - i, j), 1e-12 * 3);
}

TEST(XYZInterpolation, RepeatedPointsAreMergedElseSingular) {
  XYZPoints p = Scattered(30, Wave);
  p.X.push_back(p.X[3]);
  p.Y.push_back(p.Y[3]);
  p.Z.push_back(99);
  EXPECT_EQ(InterpolateXYZGrid(p, XYZRange{}, 0.02, 10, 10, false, 0, 0).Result, kXYZSingular);
  MergeRepeatedXYZPoints(p, XYZRange{});
  ASSERT_EQ(p.Count(), 30u);
  EXPECT_EQ(p.Z[3], Wave(p.X[3], p.Y[3]));  // the first one stays
  EXPECT_EQ(InterpolateXYZGrid(p, XYZRange{}, 0.02, 10, 10, false, 0, 0).Result, 0);
}

TEST(XYZInterpolation, AbortStopsWithoutAGrid) {
  const XYZPoints p = Scattered(200, Wave);
  int calls = 0;
  const XYZInterpolation r = InterpolateXYZGrid(p, XYZRange{}, 0.02, 50, 50, false, 0, 0, [&](int percent) {
    ++calls;
    return percent >= 30;  // Abort pressed during the decomposition
  });
  EXPECT_EQ(r.Result, -1);
  EXPECT_TRUE(r.Z.Values.empty());
  EXPECT_GT(calls, 1);
}

TEST(XYZInterpolation, SurfaceColours) {
  XYZPoints p = Scattered(60, Wave);
  // A colour column with one value everywhere.
  p.Colour.assign(p.Count(), 4.0);
  const XYZInterpolation r = InterpolateXYZGrid(p, XYZRange{}, 0.02, 10, 10, true, 4, 4);
  ASSERT_EQ(r.Result, 0);
  for (double v : r.Colour.Values) EXPECT_NEAR(v, 0.5, 1e-9);
}

XYZGrid Ramp(int n) {  // z = i along x
  XYZGrid g;
  g.Nx = g.Ny = n;
  g.Values.resize(static_cast<std::size_t>(n + 1) * (n + 1));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) g.At(i, j) = i;
  return g;
}

TEST(XYZContours, SegmentsLevelsAndNumbering) {
  const XYZRange range{0, 4, 0, 2};
  std::vector<Extended> xs, ys;
  // A level between nodes cuts every cell of its column once per triangle.
  ContourSegments(Ramp(4), range, 1.5, xs, ys);
  ASSERT_EQ(xs.size(), 16u);  // 4 cells x 2 triangles x 2 points
  for (Extended x : xs) EXPECT_DOUBLE_EQ(static_cast<double>(x), 1.5);
  // A level on a column of nodes, with lower values on one side and higher
  // on the other, is drawn once along the column, by the triangles below it.
  ContourSegments(Ramp(4), range, 2, xs, ys);
  ASSERT_EQ(xs.size(), 16u);
  for (Extended x : xs) EXPECT_DOUBLE_EQ(static_cast<double>(x), 2);

  // Only where the surface crosses the level: a flat stretch at the level, and
  // a surface that comes down to it and no lower, have no line.
  XYZGrid flat;
  flat.Nx = flat.Ny = 1;
  flat.Values = {5, 5, 5, 5};
  ContourSegments(flat, XYZRange{0, 1, 0, 1}, 5, xs, ys);
  EXPECT_TRUE(xs.empty());
  XYZGrid bowl;  // z = x*y + x^2 over 0..1: zero along x = 0, positive elsewhere
  bowl.Nx = bowl.Ny = 20;
  bowl.Values.assign(21 * 21, 0);
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) bowl.At(i, j) = (i / 20.0) * (j / 20.0) + (i / 20.0) * (i / 20.0);
  EXPECT_EQ(ContourLines(bowl, XYZRange{0, 1, 0, 1}, 0, 0.5L, 0.5L).size(), 1u);
  ContourSegments(bowl, XYZRange{0, 1, 0, 1}, 0, xs, ys);
  EXPECT_TRUE(xs.empty());

  // A level crossing in every triangle (a checkerboard) stops at two points
  // per node, which a curve record can count.
  XYZGrid checker;
  checker.Nx = checker.Ny = 100;
  checker.Values.assign(101 * 101, 0);
  for (int i = 0; i <= 100; ++i)
    for (int j = 0; j <= 100; ++j) checker.At(i, j) = (i + j) % 2 == 0 ? 0 : 10;
  ContourSegments(checker, XYZRange{0, 1, 0, 1}, 5, xs, ys);
  EXPECT_EQ(xs.size(), 2u * 101 * 101);
  EXPECT_LE(xs.size(), static_cast<std::size_t>(kMaxCurvePoints));

  // A peak of 10 in the middle meets six triangles; a node of 20 in a
  // corner meets one, so level 15 gives a single segment and is dropped.
  XYZGrid peak;
  peak.Nx = peak.Ny = 2;
  peak.Values.assign(9, 0);
  peak.At(1, 1) = 10;
  peak.At(2, 0) = 20;
  const XYZRange square{0, 1, 0, 1};
  ContourSegments(peak, square, 15, xs, ys);
  EXPECT_EQ(xs.size(), 2u);
  const auto lines = ContourLines(peak, square, 5, 15, 5);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Level, 5);
  EXPECT_EQ(lines[1].Level, 10);
  EXPECT_EQ(lines[0].CurveNumber, 1);
  EXPECT_EQ(lines[1].CurveNumber, 2);
  EXPECT_TRUE(ContourLines(peak, square, 15, 15, 5).empty());
  // The level label sits at the middle point of the line.
  const TPlotFrame frame{100, 500, 400, 0};
  const ContourLine& line = lines[0];
  const std::size_t m = ContourLabelPoint(line);
  EXPECT_EQ(m, line.X.size() / 2 - 1);
  const LabelPosition at = ContourLabelPosition(line, square, frame, 10);
  EXPECT_EQ(at.Left, std::lround(static_cast<double>(line.X[m]) * 400) + 100);
  EXPECT_EQ(at.Top, std::lround(static_cast<double>(line.Y[m]) * -400) + 400 - 6);

  // No level inside the data, or an interval that never advances.
  EXPECT_TRUE(ContourLines(Ramp(4), range, 10, 20, 1).empty());
  EXPECT_TRUE(ContourLines(Ramp(4), range, 0, 4, 0).empty());
  EXPECT_TRUE(ContourLines(Ramp(4), range, 0, 4, -1).empty());
}

// Table data of z = x*y + x^2 on a 5 x 5 grid, as Solve Table fills it from
// n = TableRun#: z is 0 only along x = 0, and the fitted surface ripples
// between the points, below the data's least value too.
XYZPoints RippleGrid() {
  XYZPoints points;
  for (int n = 1; n <= 25; ++n) {
    const int x = (n - 1) / 5, y = n - 1 - 5 * x;
    points.X.push_back(x);
    points.Y.push_back(y);
    points.Z.push_back(x * y + x * x);
  }
  return points;
}

// A "0" line must not follow the ripples off x = 0.
TEST(XYZContours, NoLineOfALevelTheDataOnlyTouch) {
  const XYZPoints points = RippleGrid();
  TPlotCurve curve;
  curve.XMin = 0, curve.XMax = 4, curve.YMin = 0, curve.YMax = 4;
  XYZPlotRequest request;
  request.ZMin = 0, request.ZMax = 32, request.DZ = 4;
  const XYZPlotResult result = BuildXYZCurves(curve, points, request);
  ASSERT_EQ(result.Message, 0);
  ASSERT_FALSE(result.Lines.empty());
  for (const ContourLine& line : result.Lines) {
    SCOPED_TRACE(static_cast<double>(line.Level));
    if (line.Level != 0) continue;
    for (Extended x : line.X) EXPECT_LT(x, 0.01L);
  }
  // The levels the data cross are drawn: 4 meets x = 2 at y = 0.
  EXPECT_EQ(result.Lines.front().Level, 4);
}

// A level whose line ends at the frame is named inside it: the label's box
// covers no part of the frame.
TEST(XYZContours, LabelsStayInsideTheFrame) {
  TMPR plot;
  plot.Frame = {100, 500, 400, 50};
  ContourLine atCorner;  // a short line in the top right corner
  atCorner.Level = 30;
  atCorner.X = {0.98L, 1, 1, 1};
  atCorner.Y = {1, 0.98L, 0.98L, 0.97L};
  ContourLine atLeft;  // and one at the bottom left
  atLeft.Level = 1000;
  atLeft.X = {0, 0, 0, 0.01L};
  atLeft.Y = {0, 0.01L, 0.01L, 0};
  AddContourLabels(plot, {atCorner, atLeft}, XYZRange{0, 1, 0, 1});
  ASSERT_EQ(plot.TextItems.size(), 2u);
  for (const TPlotTextItem& t : plot.TextItems) {
    SCOPED_TRACE(t.Text);
    int32_t w = 0, h = 0;
    PlotTextSize(t, w, h);
    EXPECT_GE(t.Rect.Left - 2, 100);
    EXPECT_LE(t.Rect.Left + w + 3, 500);
    EXPECT_GE(t.Rect.Top - 1, 50);
    EXPECT_LE(t.Rect.Top + h + 2, 400);
  }
  // Away from the frame a label keeps its place at the line's middle point.
  ContourLine middle;
  middle.Level = 5;
  middle.X = {0.4L, 0.5L, 0.5L, 0.6L};
  middle.Y = {0.5L, 0.5L, 0.5L, 0.5L};
  AddContourLabels(plot, {middle}, XYZRange{0, 1, 0, 1});
  const LabelPosition at = ContourLabelPosition(middle, XYZRange{0, 1, 0, 1}, plot.Frame, Options.PlotTextSize[1]);
  EXPECT_EQ(plot.TextItems.back().Rect.Left, at.Left);
  EXPECT_EQ(plot.TextItems.back().Rect.Top, at.Top);
}

// A band curve over the unit square with the given node values.
TPlotCurve BandCurve(const XYZGrid& g, Extended zMin, Extended zMax, Extended dz) {
  TPlotCurve curve;
  curve.Kind = 5;
  StoreBandGrid(curve, g, XYZRange{}, zMin, zMax, dz);
  return curve;
}

TEST(XYZBands, CountsColoursAndLegend) {
  const TPlotCurve curve = BandCurve(Ramp(2), 0, 10, 2);
  EXPECT_EQ(curve.X.size(), 9u + 3);
  EXPECT_EQ(curve.X[3 + 1 * 3 + 2], 1);  // node (1, 2)
  BandGrid g;
  ASSERT_TRUE(ReadBandGrid(curve, g));
  EXPECT_EQ(g.BandCount, 5);
  EXPECT_EQ(BandColour(1, 5), (BandRgb{1, 0, 255}));
  EXPECT_EQ(BandColour(6, 5), (BandRgb{255, 0, 1}));
  EXPECT_EQ(BandColour(0, 5), (BandRgb{0, 0, 128}));
  EXPECT_EQ(BandColour(3, 5, false), (BandRgb{102, 102, 102}));
  EXPECT_EQ(BandColour(0, 5, false), (BandRgb{0, 0, 0}));

  // An interval of twice the range or more still gives one band.
  BandGrid wide;
  ASSERT_TRUE(ReadBandGrid(BandCurve(Ramp(2), 0, 10, 25), wide));
  EXPECT_EQ(wide.BandCount, 1);

  // 50 bands in a 300-pixel frame: smaller boxes, first, middle and last values.
  BandGrid many;
  ASSERT_TRUE(ReadBandGrid(BandCurve(Ramp(2), 0, 50, 1), many));
  const BandLegendLayout legend = LayoutBandLegend(many, 300, 1.0);
  EXPECT_EQ(legend.BoxHeight, 5);
  ASSERT_EQ(legend.Values.size(), 3u);
  EXPECT_EQ(legend.Values[0].Box, 51);
  EXPECT_EQ(legend.Values[0].Value, 50);
  EXPECT_EQ(legend.Values[1].Box, 26);
  EXPECT_EQ(legend.Values[1].Value, 25);
  EXPECT_EQ(legend.Values[2].Box, 1);
  EXPECT_EQ(LayoutBandLegend(g, 300, 1.0).Values.size(), 6u);

  // From -1 to 1 in steps of 0.2 the middle value is written as 0, not as
  // the residue that subtracting 0.2 five times from 1 leaves.
  BandGrid symmetric;
  ASSERT_TRUE(ReadBandGrid(BandCurve(Ramp(2), -1, 1, 0.2L), symmetric));
  const BandLegendLayout middle = LayoutBandLegend(symmetric, 300, 1.0);
  ASSERT_EQ(middle.Values.size(), 11u);
  EXPECT_EQ(middle.Values[5].Box, 6);
  EXPECT_EQ(middle.Values[5].Value, 0);
}

double PolygonArea(const BandPolygon& p) {
  double a = 0;
  for (int k = 0; k < p.Count; ++k) {
    const int m = (k + 1) % p.Count;
    a += static_cast<double>(p.X[k] * p.Y[m] - p.X[m] * p.Y[k]);
  }
  return std::fabs(a) / 2;
}

TEST(XYZBands, TrianglesAreCutIntoBandPolygons) {
  XYZGrid g;
  g.Nx = g.Ny = 1;
  // Entirely between 4 and 6: band 3 only, both triangles whole.
  g.Values = {4.5, 5, 5.5, 5.9};
  BandGrid bands;
  TPlotCurve curve = BandCurve(g, 0, 10, 2);
  ASSERT_TRUE(ReadBandGrid(curve, bands));
  std::vector<BandPolygon> polys;
  BandPolygons(bands, polys);
  ASSERT_EQ(polys.size(), 2u);
  for (const auto& p : polys) {
    EXPECT_EQ(p.Band, 3);
    EXPECT_NEAR(PolygonArea(p), 0.5, 1e-15);
  }

  // A ramp from -1 to 11 across x: bands 0 to 6 in x order, areas by width.
  g.Values = {-1, -1, 11, 11};
  curve = BandCurve(g, 0, 10, 2);
  ASSERT_TRUE(ReadBandGrid(curve, bands));
  BandPolygons(bands, polys);
  std::vector<double> area(7, 0);
  for (const auto& p : polys) {
    ASSERT_GE(p.Count, 3);
    ASSERT_LE(p.Count, 5);
    area[p.Band] += PolygonArea(p);
  }
  const double width = 1.0 / 12;  // one unit of z
  EXPECT_NEAR(area[0], width, 1e-12);
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(area[k], 2 * width, 1e-12) << k;
  EXPECT_NEAR(area[6], width, 1e-12);

  // All below the minimum, all above the maximum, exactly at either.
  for (auto [z, band] : {std::pair{-3.0, 0}, std::pair{12.0, 6}, std::pair{10.0, 5}, std::pair{0.0, 1}}) {
    g.Values.assign(4, z);
    curve = BandCurve(g, 0, 10, 2);
    ASSERT_TRUE(ReadBandGrid(curve, bands));
    BandPolygons(bands, polys);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].Band, band) << z;
  }
}

// The bands of z = x*y + x^2 on the 5 x 5 grid, levels 0 to 32 by 4: z is 0
// only along x = 0, so no part of the plot takes the colour below the least
// level, and the lowest band ends where the data say z = 4 (x = 2 at y = 0,
// x = 1 at y = 3).
TEST(XYZBands, NoBandBeyondWhereTheDataHaveItsValues) {
  const XYZPoints points = RippleGrid();
  TPlotCurve curve;
  curve.XMin = 0, curve.XMax = 4, curve.YMin = 0, curve.YMax = 4;
  XYZPlotRequest request;
  request.Kind = kBandKind;
  request.ZMin = 0, request.ZMax = 32, request.DZ = 4;
  const XYZPlotResult result = BuildXYZCurves(curve, points, request);
  ASSERT_EQ(result.Message, 0);
  ASSERT_EQ(result.Curves.size(), 1u);
  BandGrid bands;
  ASSERT_TRUE(ReadBandGrid(result.Curves.front(), bands));
  std::vector<BandPolygon> polys;
  BandPolygons(bands, polys);
  ASSERT_FALSE(polys.empty());
  double lowest = 0;
  for (const BandPolygon& p : polys) {
    EXPECT_NE(p.Band, 0) << "below the least level at x = " << static_cast<double>(p.X[0]);
    if (p.Band != 1) continue;
    lowest += PolygonArea(p);
    for (int k = 0; k < p.Count; ++k) EXPECT_LT(p.X[k], 2.1L) << static_cast<double>(p.Y[k]);
  }
  EXPECT_GT(lowest, 1.0);
}

TEST(XYZSurface, RecordHeaderAndNodes) {
  XYZGrid g;
  g.Nx = g.Ny = 100;
  g.Values.resize(101 * 101);
  for (int i = 0; i <= 100; ++i)
    for (int j = 0; j <= 100; ++j) g.At(i, j) = i + j;
  XYZGrid colour = g;
  for (double& v : colour.Values) v = 0.25;
  TPlotCurve curve;
  StoreSurfaceGrid(curve, g, nullptr, XYZRange{-1, 1, 0, 2}, 0, 200, 20, 0, 200);
  ASSERT_EQ(curve.X.size(), 10221u);
  ASSERT_EQ(curve.Y.size(), 10221u);
  const std::vector<Extended> headX{100, -1, 1, 0, 0, 3, 4, 8, -1, 1, 0};
  const std::vector<Extended> headY{100, 0, 2, 200, 20, 1, 1, 1, -1, 1, 200};
  for (std::size_t k = 0; k < headX.size(); ++k) {
    EXPECT_EQ(curve.X[k], headX[k]) << k;
    EXPECT_EQ(curve.Y[k], headY[k]) << k;
  }
  // Node (30, 40) at 20 + 30 * 101 + 40; colour is the normalised z.
  EXPECT_DOUBLE_EQ(static_cast<double>(curve.X[20 + 30 * 101 + 40]), 70.0 / 200);
  EXPECT_DOUBLE_EQ(static_cast<double>(curve.Y[20 + 30 * 101 + 40]), 70.0 / 200);
  StoreSurfaceGrid(curve, g, &colour, XYZRange{-1, 1, 0, 2}, 0, 200, 20, 0, 1);
  EXPECT_EQ(curve.Y[20 + 30 * 101 + 40], 0.25);
}

TEST(XYZSurface, SamplingNodesAndColours) {
  XYZGrid g;
  g.Nx = g.Ny = 4;
  g.Values.resize(25);
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) g.At(i, j) = i;  // z = x
  XYZGrid colour = g;
  for (double& v : colour.Values) v = 0.75;
  TPlotCurve curve;
  StoreSurfaceGrid(curve, g, &colour, XYZRange{}, 0, 4, 1, 0, 1);
  SurfaceSample s;
  struct Case {
    double X;
    float Z;
  };
  // x = -1 samples node 0, x = 1 node nx, beyond repeats the border.
  for (const Case c : {Case{-1, -1}, Case{1, 1}, Case{3, 1}, Case{-7, -1}, Case{0, 0}, Case{0.26, 0.5f}, Case{0.24, 0}}) {
    ASSERT_TRUE(SampleSurface(curve, c.X, 0, SurfaceColourMode::Colour, 500, 1000, s));
    EXPECT_FLOAT_EQ(s.Z, c.Z) << c.X;
  }
  ASSERT_TRUE(SampleSurface(curve, 0.3, 0, SurfaceColourMode::Colour, 500, 1000, s));
  EXPECT_FLOAT_EQ(s.Z, 0.5f);
  // Bar at 500: red is the colour value; at 1000 it runs past 1, unclamped.
  EXPECT_FLOAT_EQ(s.Red, 0.75f);
  EXPECT_FLOAT_EQ(s.Blue, 0.25f);
  ASSERT_TRUE(SampleSurface(curve, 0, 0, SurfaceColourMode::Colour, 1000, 1000, s));
  EXPECT_FLOAT_EQ(s.Red, 1.5f);
  EXPECT_FLOAT_EQ(s.Blue, -0.5f);
  ASSERT_TRUE(SampleSurface(curve, 0, 0, SurfaceColourMode::Grey, 500, 1000, s));
  EXPECT_FLOAT_EQ(s.Green, 0.75f);
  ASSERT_TRUE(SampleSurface(curve, 0, 0, SurfaceColourMode::Uniform, 500, 1000, s));
  EXPECT_FLOAT_EQ(s.Red, 0.5f);
  EXPECT_FLOAT_EQ(s.Blue, 0.5f);
  EXPECT_FALSE(SampleSurface(TPlotCurve{}, 0, 0, SurfaceColourMode::Uniform, 500, 1000, s));

  EXPECT_DOUBLE_EQ(SurfaceSamplingStep(0), 0.025);
  EXPECT_DOUBLE_EQ(SurfaceSamplingStep(50), 0.015);
  EXPECT_DOUBLE_EQ(SurfaceSamplingStep(100), 0.005);
}

}  // namespace
}  // namespace kyv
