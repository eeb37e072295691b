// The psychrometric chart lines of the moist-air type in C and kPa.

#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/idealgas/air_h2o.h"

namespace kyv {
namespace {

// Calls one plotting routine whose first argument selects the task: 50 fills in defaults, 1 checks
// the chart's limits, and 51, 52 and 53 compute points of a line. Settings travel in values_,
// points come back in x_ and y_, and points_ tells how many are valid. The global unit system is
// saved and restored around each test.
class AirH2OChart : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = UnitSystem;
    UnitSystem = TUnitSystem{};  // C, kPa, mass
    ClearError();
  }
  void TearDown() override {
    UnitSystem = saved_;
    ClearError();
  }
  TUnitSystem saved_;
  TAirH2O air_;
  TPlotValueList values_{};
  // For task 50 count_ returns the number of default lines; for tasks 52 and 53 it goes in as the
  // slot of values_ that holds the line's value.
  int32_t count_ = 0, points_ = 0;
  std::vector<Extended> x_, y_;
};

TEST_F(AirH2OChart, DefaultsAndTopTemperatureTest) {
  air_.PlotCurve(50, count_, values_, points_, x_, y_);
  EXPECT_EQ(count_, 6);
  EXPECT_NEAR(values_[1], 10, 1e-12L);
  EXPECT_NEAR(values_[6], 35, 1e-12L);
  EXPECT_NEAR(values_[8], 0, 1e-12L);
  EXPECT_NEAR(values_[9], 40, 1e-12L);
  EXPECT_NEAR(values_[10], 101.3L, 1e-12L);
  values_[10] = 101.325L;
  // Near 100 C water's vapour pressure reaches the total of 101.325 kPa, leaving no dry air to
  // relate the humidity to, so that top is refused with -1.
  for (const auto& [top, expected] : {std::pair{99.0L, 2}, std::pair{100.0L, -1}}) {
    values_[9] = top;
    air_.PlotCurve(1, count_, values_, points_, x_, y_);
    EXPECT_EQ(count_, expected) << top;
  }
}

TEST_F(AirH2OChart, SaturationAndHumidityLines) {
  values_[8] = 0;
  values_[9] = 40;
  values_[10] = 101.3L;
  air_.PlotCurve(51, count_, values_, points_, x_, y_);
  ASSERT_EQ(points_, 19);
  EXPECT_NEAR(x_[18], 40, 1e-12L);
  // With about 7.38 kPa of vapour at 40 C, 0.622 * 7.38 / (101.3 - 7.38) gives roughly 0.0489.
  EXPECT_NEAR(y_[18], 0.0489079L, 0.0489079L * 1e-6L);
  count_ = 7;
  values_[7] = 0.5L;
  air_.PlotCurve(52, count_, values_, points_, x_, y_);
  ASSERT_EQ(points_, 19);
  // Halving the vapour pressure also raises the dry-air share, so the ratio falls to about 0.0235,
  // a little under half of 0.0489.
  EXPECT_LT(y_[18], 0.5L * 0.0489079L);
  EXPECT_GT(y_[18], 0.45L * 0.0489079L);
}

TEST_F(AirH2OChart, WetBulbLineStopsPastTheTopTemperature) {
  values_[9] = 40;
  values_[10] = 101.3L;
  count_ = 1;
  values_[1] = 20;
  air_.PlotCurve(53, count_, values_, points_, x_, y_);
  ASSERT_GE(points_, 3);
  EXPECT_NEAR(x_[0], 20, 1e-9L);
  // The line starts twice at saturation, then each step to drier air lies at
  // a warmer dry bulb.
  EXPECT_NEAR(x_[1], 20, 1e-4L);
  for (int32_t i = 2; i < points_; ++i) {
    EXPECT_GT(x_[i], x_[i - 1]);
    EXPECT_LT(y_[i], y_[i - 1]);
  }
  // The top is 40, yet the line runs on until a point passes 50; that point is kept as the last
  // one.
  EXPECT_GT(x_[points_ - 1], 50);
  EXPECT_LE(x_[points_ - 2], 50);
}

}  // namespace
}  // namespace kyv
