// The property-plot curves of Water in English units.

#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "core/unit_system.h"
#include "substances/basic/water/water_fluid.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

class WaterPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitSystem;
    UnitSystem = TUnitSystem{};
    UnitSystem.English = 1;
    ClearError();
  }
  void TearDown() override {
    UnitSystem = saved_;
    ClearError();
  }
  struct Line {
    int32_t valueCount = 0, pointCount = 0;
    TPlotValueList values{};
    std::vector<Extended> x, y;
  };
  Line Curve(int32_t kind) { return Curve(kind, Line()); }
  Line Curve(int32_t kind, Line line) {
    water_.PlotCurve(kind, line.valueCount, line.values, line.pointCount, line.x, line.y);
    return line;
  }
  TWaterFluid water_;
  TUnitSystem saved_;
};

TEST_F(WaterPlotTest, SaturationDomeClosesAtTheCriticalPoint) {
  const Line liquid = Curve(11);
  ASSERT_EQ(liquid.pointCount, 15);
  EXPECT_NEAR(liquid.x[14], 1.058L, 1e-12L);
  EXPECT_NEAR(liquid.y[14], 705.44L, 1e-9L);
  EXPECT_NEAR(liquid.y[0], 40, 1e-9L);  // the saturated liquid at 40 F
  EXPECT_NEAR(liquid.x[0], 0.0162L, 5e-4L);  // sf at 40 F in the steam tables
  const Line vapour = Curve(12);
  ASSERT_EQ(vapour.pointCount, 16);
  EXPECT_NEAR(vapour.x[0], 1.058L, 1e-12L);
  EXPECT_NEAR(vapour.y[15], 40, 1e-9L);
  // Entropy grows from the critical point down the vapour line.
  for (int i = 5; i < 16; ++i) EXPECT_GT(vapour.x[i], vapour.x[i - 1]) << i;
}

// Escape during a curve leaves the remaining points out and the cancel
// pending for the lines after it; it used to be cleared with each point's
// error, so the plot ran to its end.
TEST_F(WaterPlotTest, EscapeStopsTheCurve) {
  struct TClock : testing::FakeUserInterface {
    uint32_t TickCount() override { return now += 300; }
  } ui;
  ui.keys = {platform::PolledKey::Other, platform::PolledKey::Escape};
  Curve(11);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  Line isochore;
  isochore.valueCount = 1;
  isochore.values[1] = 10;  // ft3/lbm
  isochore = Curve(16, isochore);
  EXPECT_EQ(isochore.pointCount, 0);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  Err.CancelRequested = false;
}

TEST_F(WaterPlotTest, SetUpAndDefaultEntropies) {
  const Line setUp = Curve(1);
  EXPECT_EQ(setUp.valueCount, 4);
  EXPECT_EQ(setUp.values[1], 18);
  EXPECT_NEAR(setUp.values[2], 705.44L, 1e-9L);
  EXPECT_NEAR(setUp.values[3], 3200, 1e-9L);
  EXPECT_NEAR(setUp.values[4], 0.05078L, 1e-12L);
  const Line tv = Curve(25);
  const Line pv = Curve(35);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(tv.values[i], 1.1L + 0.1L * i, 1e-12L) << i;
    EXPECT_NEAR(pv.values[i], 0.8L + 0.4L * i, 1e-12L) << i;
  }
  // Kinds the type does not draw leave everything alone.
  Line untouched;
  untouched.valueCount = 7;
  const Line other = Curve(70, untouched);
  EXPECT_EQ(other.valueCount, 7);
  EXPECT_TRUE(other.x.empty());
}

TEST_F(WaterPlotTest, IsobarRunsFromTheSaturatedLiquidIntoTheVapour) {
  Line line;
  line.valueCount = 1;
  line.values[1] = 100;  // psia
  line = Curve(13, line);
  ASSERT_EQ(line.pointCount, 12);
  EXPECT_NEAR(line.y[0], line.y[1], 1e-6L);  // liquid and vapour at the saturation temperature
  EXPECT_NEAR(line.y[0], 327.8L, 0.2L);
  EXPECT_NEAR(line.y[11], 1237.792L, 0.01L);
}

TEST_F(WaterPlotTest, IsothermKeepsItsCompressedLiquidPoints) {
  Line line;
  line.valueCount = 1;
  line.values[1] = 400;  // F
  line = Curve(33, line);
  ASSERT_EQ(line.pointCount, 27);
  EXPECT_NEAR(line.y[0], 3200, 1e-9L);  // above 200 atm, kept all the same
  EXPECT_NEAR(line.y[16], 247.0401L, 1e-3L);
  EXPECT_NEAR(line.y[17], 247.0401L, 1e-3L);
  EXPECT_GT(line.x[17], 100 * line.x[16]);  // saturated vapour after the liquid
  EXPECT_NEAR(line.y[26], 1, 1e-9L);
}

TEST_F(WaterPlotTest, DefaultIsochoresAndLinesOfConstantQuality) {
  const Line isochores = Curve(15);
  ASSERT_EQ(isochores.valueCount, 6);
  const Extended ratio = isochores.values[2] / isochores.values[1];
  for (int i = 3; i <= 6; ++i) EXPECT_NEAR(isochores.values[i] / isochores.values[i - 1], ratio, 1e-9L * ratio);
  Line quality;
  quality.valueCount = 1;
  quality.values[1] = 0.5L;
  quality = Curve(14, quality);
  ASSERT_EQ(quality.pointCount, 22);
  EXPECT_NEAR(quality.y[21], 40, 1e-9L);
  Line isochore;
  isochore.valueCount = 1;
  isochore.values[1] = 10;  // ft3/lbm
  isochore = Curve(16, isochore);
  ASSERT_GT(isochore.pointCount, 12);
  EXPECT_NEAR(isochore.y[0], 1237.792L, 0.01L);
}

}  // namespace
}  // namespace kyv

#include "substances/basic/steam/steam_nbs.h"

namespace kyv {
namespace {

// NBS steam draws its own dome in SI.
TEST(SteamPlotTest, SaturationDomeOfTheSteamEquation) {
  const TUnitSystem saved = UnitSystem;
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  ClearError();
  TSteamNBS steam;
  int32_t count = 0, points = 0;
  TPlotValueList values{};
  std::vector<Extended> x, y;
  steam.PlotCurve(1, count, values, points, x, y);
  EXPECT_EQ(count, 4);
  EXPECT_NEAR(values[2], 647.134L, 1e-9L);
  EXPECT_NEAR(values[3], 22064, 1e-9L);
  steam.PlotCurve(11, count, values, points, x, y);
  ASSERT_EQ(points, 18);
  EXPECT_NEAR(y[0], 280, 1e-9L);
  EXPECT_NEAR(x[17], 4.4298L, 1e-12L);
  EXPECT_NEAR(y[17], 647.134L, 1e-9L);
  for (int i = 1; i < 18; ++i) EXPECT_GT(x[i], x[i - 1]) << i;
  steam.PlotCurve(12, count, values, points, x, y);
  ASSERT_EQ(points, 14);
  EXPECT_NEAR(y[13], 280, 1e-6L);
  EXPECT_NEAR(x[13], 8.98L, 0.02L);  // sg at 280 K
  // Isotherms: below Tc every point is stored, above it only the solved ones.
  count = 1;
  values[1] = 450;
  steam.PlotCurve(33, count, values, points, x, y);
  ASSERT_EQ(points, 27);
  EXPECT_NEAR(y[0], 81500, 1e-6L);
  EXPECT_NEAR(y[16], 931.375L, 1e-2L);
  EXPECT_NEAR(y[26], 5, 1e-9L);
  values[1] = 700;
  steam.PlotCurve(33, count, values, points, x, y);
  ASSERT_GT(points, 0);
  ASSERT_LE(points, 27);
  for (int i = 0; i < points; ++i) {
    EXPECT_GT(y[i], 0) << i;
    EXPECT_NE(x[i], 999) << i;
  }
  UnitSystem = saved;
  ClearError();
}

// Escape during a curve of the steam equation leaves the remaining points
// out and the cancel pending, as in every other family's plot; it used to
// be cleared with each point's error, so the plot ran to its end.
TEST(SteamPlotTest, EscapeStopsTheCurve) {
  const TUnitSystem saved = UnitSystem;
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  ClearError();
  struct TClock : testing::FakeUserInterface {
    uint32_t TickCount() override { return now += 300; }
  } ui;
  ui.keys = {platform::PolledKey::Other, platform::PolledKey::Escape};
  TSteamNBS steam;
  int32_t count = 1, points = 0;
  TPlotValueList values{};
  values[1] = 1000;  // kPa: the isobar of 22 points, both saturated ends first
  std::vector<Extended> x, y;
  steam.PlotCurve(13, count, values, points, x, y);
  EXPECT_EQ(points, 3);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  UnitSystem = saved;
  ClearError();
  Err.CancelRequested = false;
}

}  // namespace
}  // namespace kyv
