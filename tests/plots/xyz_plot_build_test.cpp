// X-Y-Z plots from table values: the setup's level and interval rules,
// gathering columns and blocks, and the curves each plot kind receives.

#include "plots/xyz_plot_build.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/message_ids.h"

namespace kyv {
namespace {

// Exercises the X-Y-Z plot steps below the dialog: the rules for levels and axis intervals, the
// gathering of points through cell or column callbacks, and the building of curves from gathered
// points. Template supplies the rows, unit axes and names that gathering and building read, and
// Bowl supplies ready-made points, so curves are tested without a table. The tests share no state
// and can run in any order.
TEST(XYZSetupRules, LevelLimitsAndIntervals) {
  struct Case {
    Extended ZMin, ZMax, DZ;
    int Kind;
    bool Refused;
    int Message;
    Extended Lowest;
  };
  const Case cases[] = {
      {0, 25, 1, kContourKind, false, kXYZIntervalTooSmall, 25.0L / 24},  // 26 levels of lines
      {0, 24, 1, kContourKind, false, 0, 0},                              // 25 are fine
      {0, 25, 1, kBandKind, false, 0, 0},                                 // 26 bands are fine
      {0, 250, 1, kBandKind, false, kXYZIntervalTooSmall, 250.0L / 249},
      {0, 1000, 1, kSurfacePlot, false, 0, 0},  // no limit
      {0, 10, 0, kContourKind, true, 0, 0},
      {0, 10, -2, kContourKind, true, 0, 0},  // would never reach the maximum
      {0, 10, -2, kBandKind, true, 0, 0},
      {0, 10, 0, kSurfacePlot, true, 0, 0},
  };
  // Refused and Message are separate results. Too many levels sets a message and the smallest
  // interval allowed, with Refused still false: 0 to 25 may hold 25 line levels, hence 24 steps of
  // 25/24. A zero or negative interval sets Refused and no message.
  for (const Case& c : cases) {
    const XYZLevelCheck r = CheckXYZLevels(c.ZMin, c.ZMax, c.DZ, c.Kind);
    EXPECT_EQ(r.Refused, c.Refused) << static_cast<double>(c.ZMax) << " kind " << c.Kind;
    EXPECT_EQ(r.Message, c.Message) << static_cast<double>(c.ZMax) << " kind " << c.Kind;
    EXPECT_EQ(r.Lowest, c.Lowest);
  }
  EXPECT_EQ(XYZAxisIntervals(true, 3, 0, 2).Count, 5);  // larger than the range
  // FromBox false shows that the 5 is a fallback and not a count worked out from the typed
  // interval.
  EXPECT_FALSE(XYZAxisIntervals(true, 3, 0, 2).FromBox);
  EXPECT_EQ(XYZAxisIntervals(false, 0, 0, 2).Count, 5);
  EXPECT_EQ(XYZAxisIntervals(true, -1, 0, 2).Count, 5);
  // 2 / 0.25 gives 8 intervals, and 0.25 is exact in binary, so plain equality is enough.
  const XYZAxisTicks ticks = XYZAxisIntervals(true, 0.25, 0, 2);
  EXPECT_EQ(ticks.Count, 8);
  EXPECT_EQ(ticks.Interval, 0.25);
}

TPlotCurve Template(int firstRow, int lastRow) {
  TPlotCurve c;
  c.FirstRow = static_cast<int16_t>(firstRow);
  c.LastRow = static_cast<int16_t>(lastRow);
  c.XMin = 0, c.XMax = 1, c.YMin = 0, c.YMax = 1;
  c.XName = "x";
  c.YName = "y";
  c.ZName = "z";
  return c;
}

TEST(XYZGathering, BlocksAndColumns) {
  // The value encodes its cell: with rows 1 to 10, column 1 holds 11 to 20 and column 2 holds 21
  // to 30, so the gathering order can be read from Z.
  const XYZCellValue cell = [](int c, int r) { return static_cast<Extended>(10 * c + r); };
  XYZPoints p;
  // 19 cells are too few, 20 are enough.
  EXPECT_EQ(GatherXYZBlock(cell, 1, 1, Template(1, 19), 0, p).Message, kXYZNotEnoughData);
  TPlotCurve t = Template(1, 10);
  t.XMin = 1, t.XMax = 100, t.XLog = 1;
  ASSERT_EQ(GatherXYZBlock(cell, 1, 3, t, 0, p).Message, 0);
  ASSERT_EQ(p.Count(), 30u);
  // Column by column, rows innermost; x logarithmically spaced on a log axis.
  EXPECT_EQ(p.Z[0], 11);
  EXPECT_EQ(p.Z[10], 21);
  // The middle of three columns on a log axis from 1 to 100 lies at 10; linear spacing would put
  // it at 50.5.
  EXPECT_NEAR(static_cast<double>(p.X[10]), 10, 1e-12);
  EXPECT_NEAR(static_cast<double>(p.X[29]), 100, 1e-12);
  EXPECT_EQ(p.Y[29], 1);
  // An empty cell names the row as typed: Arrays rows from index 0.
  const XYZCellValue holes = [](int c, int r) { return c == 2 && r == 5 ? EmptyValue : 1.0L; };
  const XYZGatherResult missing = GatherXYZBlock(holes, 1, 3, Template(1, 10), 1, p);
  EXPECT_EQ(missing.Message, kErrMissingData);
  EXPECT_EQ(missing.Row, 4);
  // The 30 points of the earlier call are gone too: a failure leaves no points behind.
  EXPECT_EQ(p.Count(), 0u);

  const XYZColumnValue row = [](int r) { return static_cast<Extended>(r); };
  const XYZColumnValue gap = [](int r) { return r == 7 ? EmptyValue : 2.0L; };
  ASSERT_EQ(GatherXYZColumns({row, row, row}, Template(3, 9), 0, p).Message, 0);
  // Rows 3 to 9 count both ends, and the minimum of 20 that a block must meet does not apply to
  // these 7 points.
  EXPECT_EQ(p.Count(), 7u);
  EXPECT_EQ(p.X.front(), 3);
  EXPECT_TRUE(p.Colour.empty());
  const XYZGatherResult r = GatherXYZColumns({row, row, gap}, Template(3, 9), 0, p);
  EXPECT_EQ(r.Message, kErrMissingData);
  EXPECT_EQ(r.Row, 7);
}

// Points sit at cell centres: for n = 6 they run from 1/12 to 11/12, and z from about 0.014 to
// 0.347.
XYZPoints Bowl(int n) {
  XYZPoints p;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const double x = (a + 0.5) / n, y = (b + 0.5) / n;
      p.X.push_back(x);
      p.Y.push_back(y);
      p.Z.push_back((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5));
    }
  return p;
}

TEST(XYZCurves, EachKindFromTheSamePoints) {
  const TPlotCurve t = Template(1, 36);
  XYZPlotRequest lines;
  lines.ZMin = 0.05, lines.ZMax = 0.5, lines.DZ = 0.05;
  XYZPlotResult r = BuildXYZCurves(t, Bowl(6), lines);
  ASSERT_EQ(r.Message, 0);
  ASSERT_FALSE(r.Curves.empty());
  for (std::size_t k = 0; k < r.Curves.size(); ++k) {
    EXPECT_EQ(r.Curves[k].CurveNumber, static_cast<int>(k) + 1);
    EXPECT_EQ(r.Curves[k].Kind, kContourKind);
    EXPECT_EQ(r.Curves[k].X.size() % 2, 0u);
    EXPECT_EQ(r.Curves[k].ZName, "z");
  }
  // Levels above the data: no curves and no message.
  lines.ZMin = 5, lines.ZMax = 6, lines.DZ = 0.5;
  r = BuildXYZCurves(t, Bowl(6), lines);
  EXPECT_EQ(r.Message, 0);
  EXPECT_TRUE(r.Curves.empty());

  // The copy keeps the range 5 to 6, above the data, yet bands still give one curve.
  XYZPlotRequest bands = lines;
  bands.Kind = kBandKind;
  bands.ResolutionPosition = 41;
  r = BuildXYZCurves(t, Bowl(6), bands);
  ASSERT_EQ(r.Curves.size(), 1u);
  // Position 41 gives 50 steps, so 51 nodes a side, plus 3 further entries.
  EXPECT_EQ(r.Curves[0].X.size(), 51u * 51 + 3);

  XYZPlotRequest surface = lines;
  surface.Kind = kSurfacePlot;
  surface.ZMin = 0, surface.ZMax = 0.5;
  r = BuildXYZCurves(t, Bowl(6), surface);
  ASSERT_EQ(r.Curves.size(), 1u);
  // 101 x 101 nodes follow 20 leading entries, so entry 20 is the first node.
  EXPECT_EQ(r.Curves[0].X.size(), 10221u);
  EXPECT_EQ(r.Curves[0].X[20], r.Curves[0].Y[20]);  // colour is the normalised z

  // Many points in few thinning cells, and Abort.
  XYZPoints crowd = Bowl(30);
  // All 900 points shrink into a tenth of each axis, so few remain after thinning.
  for (auto& x : crowd.X) x /= 10;
  for (auto& y : crowd.Y) y /= 10;
  EXPECT_EQ(BuildXYZCurves(t, crowd, lines).Message, kXYZNotEnoughData);
  // The crossing levels are put back; with 5 to 6 the curves would be empty even without an abort.
  lines.ZMin = 0.05, lines.ZMax = 0.5, lines.DZ = 0.05;
  r = BuildXYZCurves(t, Bowl(6), lines, [](int percent) { return percent > 50; });
  EXPECT_EQ(r.Message, -1);
  EXPECT_TRUE(r.Curves.empty());
}

TEST(XYZCurves, MacroLine) {
  EXPECT_EQ(XYZMacroLine("PAR1", Template(1, 2)), "NEWCONTOURPLOT  TABLE=PAR1  X=x  Y=y  Z=z");
}

}  // namespace
}  // namespace kyv
