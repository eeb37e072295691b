// The property-plot calls played against Air: default isolines in the
// user's units, lines whose point counts match their arrays, and no
// saturation lines for an ideal gas; and the P-h dome of a real fluid.

#include <gtest/gtest.h>

#include <cmath>

#include "app/substance_types.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "plots/property_plot_driver.h"

namespace kyv {
namespace {

constexpr int32_t kAir = 1;

class PropertyPlotDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    InstallSubstanceTypes();
    ClearError();
    UnitSystem = TUnitSystem{};
    UnitSystem.AbsTemperature = 1;
  }
  void TearDown() override {
    UnitSystem = TUnitSystem{};
    ClearError();
  }
};

TEST_F(PropertyPlotDriverTest, AirTsDefaultsAreIsobarsInTheUsersPressureUnit) {
  TPropertyPlotDefaults d;
  ASSERT_TRUE(PropertyPlotDefaults(kAir, 1, d));
  ASSERT_EQ(d.FirstCount, 4);
  const Extended kpa[4] = {100, 200, 500, 1000};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(d.First[k + 1], kpa[k], 1e-12L);
  // Six isochores, evenly spaced in ln v from (TMin, 1000 kPa) to (TMax, 10 kPa).
  ASSERT_EQ(d.SecondCount, 6);
  const Extended r = 8.31434L / 28.9669L;
  EXPECT_NEAR(d.Second[1], r * 273.15L / 1000, 1e-12L);
  EXPECT_NEAR(d.Second[6], r * 3000 / 10, 1e-9L);

  UnitSystem.English = 1;
  ASSERT_TRUE(PropertyPlotDefaults(kAir, 1, d));
  EXPECT_NEAR(d.First[1], 100 / 6.894758L, 1e-9L);
  EXPECT_NEAR(d.First[4], 1000 / 6.894758L, 1e-9L);
}

TEST_F(PropertyPlotDriverTest, LinesOfAnIdealGas) {
  TPropertyPlotRequest request;
  request.FluidIndex = kAir;
  request.PlotType = 1;
  request.First[1] = 100;
  request.First[2] = 1000;
  request.FirstSelected = {1, 2};
  request.Second[1] = 1.0L;
  request.SecondSelected = {1};
  TPlotValueList setup{};
  std::vector<TPropertyPlotLine> lines;
  ASSERT_TRUE(PropertyPlotLines(request, setup, lines));
  EXPECT_EQ(setup[1], 28.9669L);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.X.size(), 48u);
    EXPECT_EQ(line.Y.size(), line.X.size());
  }
  // The 100 kPa isobar: T from 273.15 K up to 3000 K against s(T, 100).
  EXPECT_EQ(lines[0].Kind, 13);
  EXPECT_NEAR(lines[0].Y.front(), 273.15L, 1e-9L);
  EXPECT_NEAR(lines[0].Y.back(), 3000, 1e-9L);
  EXPECT_NEAR(lines[0].X[0] - lines[1].X[0], 8.31434L / 28.9669L * std::log(10.0L), 1e-9L);
  // The isochore runs downward in T.
  EXPECT_EQ(lines[2].Kind, 16);
  EXPECT_GT(lines[2].Y.front(), lines[2].Y.back());
}

TEST_F(PropertyPlotDriverTest, SaturationKindsGiveNoPoints) {
  SubstancePtr air = CreateFluidObject(kAir);
  ASSERT_TRUE(air);
  for (int32_t kind : {11, 12, 21, 22, 31, 32, 41, 42, 61, 62}) {
    TPlotValueList values{};
    values[1] = 100;
    int32_t count = 1;
    int32_t points = 99;
    std::vector<Extended> x(3, 1.0L), y(3, 1.0L);
    air->PlotCurve(kind, count, values, points, x, y);
    EXPECT_EQ(points, 0) << kind;
    EXPECT_TRUE(x.empty() && y.empty()) << kind;
  }
}

// A real fluid through the driver: saturation lines of 35 points and one
// line per selected isobar.
TEST_F(PropertyPlotDriverTest, R134aTsLines) {
  constexpr int32_t kR134a = 19;
  TPropertyPlotDefaults d;
  ASSERT_TRUE(PropertyPlotDefaults(kR134a, 1, d));
  ASSERT_EQ(d.FirstCount, 4);
  TPropertyPlotRequest request;
  request.FluidIndex = kR134a;
  request.PlotType = 1;
  request.First = d.First;
  request.FirstSelected = {1, 4};
  TPlotValueList setup{};
  std::vector<TPropertyPlotLine> lines;
  ASSERT_TRUE(PropertyPlotLines(request, setup, lines));
  EXPECT_NEAR(setup[2], 673.65L / 1.8L, 1e-9L);
  int32_t saturation = 0, isobars = 0;
  for (const TPropertyPlotLine& line : lines) {
    if (line.Kind == 11 || line.Kind == 12) {
      ++saturation;
      EXPECT_EQ(line.X.size(), 35u);
    }
    if (line.Kind == 13) ++isobars;
  }
  EXPECT_EQ(saturation, 2);
  EXPECT_EQ(isobars, 2);
}

// The P-h dome of the Martin-Hou fluids, blends among them: the saturated
// liquid climbs from the plot's low pressure to near Pc, its enthalpy rising
// with it, and the vapour line runs down from the top of the dome.
TEST_F(PropertyPlotDriverTest, SaturatedLiquidOfAMartinHouPhPlotClimbsToPc) {
  const struct {
    int32_t Index;
    const char* Name;
  } fluids[] = {{45, "R410A"}, {44, "R407C"}, {46, "R404A"}, {19, "R134a_mh"}};
  for (const auto& fl : fluids) {
    SCOPED_TRACE(fl.Name);
    TPropertyPlotRequest r;
    r.PlotType = 4;
    r.FluidIndex = fl.Index;
    TPlotValueList setup{};
    std::vector<TPropertyPlotLine> lines;
    ASSERT_TRUE(PropertyPlotLines(r, setup, lines));
    ASSERT_GE(lines.size(), 2u);
    const TPropertyPlotLine &liquid = lines[0], &vapour = lines[1];
    ASSERT_EQ(liquid.Kind, 41);
    ASSERT_EQ(vapour.Kind, 42);
    ASSERT_GE(liquid.X.size(), 33u);
    const double pc = static_cast<double>(setup[3]);
    // From the low end of the plot, far below Pc, to 0.985 Pc; each point
    // above the one before it in pressure and in enthalpy.
    EXPECT_LT(liquid.Y.front(), 0.1 * pc);
    for (size_t k = 1; k + 1 < liquid.X.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_GT(liquid.Y[k], liquid.Y[k - 1]);
      EXPECT_GT(liquid.X[k], liquid.X[k - 1]);
    }
    EXPECT_NEAR(static_cast<double>(liquid.Y[liquid.Y.size() - 2]) / pc, 0.985, 1e-6);
    // The vapour line starts at Pc above the liquid line's last point, the
    // saturated vapour of 0.995 Pc, and ends at the plot's low pressure.
    EXPECT_EQ(vapour.X.front(), liquid.X.back());
    EXPECT_NEAR(static_cast<double>(vapour.Y.back()), static_cast<double>(liquid.Y.front()),
                1e-6 * pc);
  }
}

}  // namespace
}  // namespace kyv
