// The property plots of the reference-equation fluids: every fluid draws
// its T-s saturation dome from its plot range's low end up to its critical
// temperature, liquid side left of vapour side.

#include <gtest/gtest.h>

#include <cmath>

#include "app/substance_types.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "plots/property_plot_driver.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {
namespace {

// Resets the global unit system and error state before and after each test, so that neither a
// preceding test's settings nor a failure part way through carries over.
class ReferenceFluidPlots : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are global and are built just once; later tests in the same process find them
    // filled.
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    InstallSubstanceTypes();
    ClearError();
    UnitSystem = TUnitSystem{};
    // The test compares the dome's Y values with the fluid object's own temperatures without
    // converting them, so the plot has to use absolute temperature.
    UnitSystem.AbsTemperature = 1;
    PropertyUnits.PropertyUnitConversion = true;
  }
  void TearDown() override {
    UnitSystem = TUnitSystem{};
    ClearError();
  }
};

TEST_F(ReferenceFluidPlots, SaturationDomeOfTheTsPlot) {
  const struct {
    int32_t index;
    const char* name;
  } fluids[] = {{28, "Nitrogen"}, {29, "CarbonDioxide"}, {31, "Oxygen"}, {33, "Helium"},
                {43, "R744"},     {48, "Ethane"},        {50, "Ammonia"}, {51, "Methane"},
                {59, "Argon"},    {74, "Air_ha"}};
  for (const auto& fl : fluids) {
    // The object serves only to supply the expected limits, PlotTLow and CritTemperature; the
    // lines themselves come from PropertyPlotLines, which gets the index.
    SubstancePtr object = CreateFluidObject(fl.index);
    auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get());
    ASSERT_TRUE(fluid) << fl.name;
    TPropertyPlotRequest r;
    r.PlotType = 1;
    r.FluidIndex = fl.index;
    TPlotValueList setup{};
    std::vector<TPropertyPlotLine> lines;
    ASSERT_TRUE(PropertyPlotLines(r, setup, lines)) << fl.name;
    // Guards the indexing below, which takes the liquid line first and the vapour line second.
    ASSERT_GE(lines.size(), 2u) << fl.name;
    const TPropertyPlotLine &liquid = lines[0], &vapour = lines[1];
    EXPECT_EQ(liquid.Kind, 11) << fl.name;
    EXPECT_EQ(vapour.Kind, 12) << fl.name;
    ASSERT_GT(liquid.X.size(), 10u) << fl.name;
    ASSERT_GT(vapour.X.size(), 10u) << fl.name;
    // The liquid line has to run upward in temperature, from the plot's low end to the critical
    // point. The last check of the loop pairs its first point with the vapour line's last one, so
    // it counts on the vapour line running back down.
    EXPECT_NEAR((double)liquid.Y.front(), (double)fluid->PlotTLow, 1e-9) << fl.name;
    EXPECT_NEAR((double)liquid.Y.back(), (double)fluid->CritTemperature, 1e-3) << fl.name;
    for (size_t k = 0; k < liquid.X.size(); ++k)
      ASSERT_TRUE(std::isfinite((double)liquid.X[k]) && std::isfinite((double)liquid.Y[k]))
          << fl.name << " liquid point " << k;
    for (size_t k = 0; k < vapour.X.size(); ++k)
      ASSERT_TRUE(std::isfinite((double)vapour.X[k]) && std::isfinite((double)vapour.Y[k]))
          << fl.name << " vapour point " << k;
    // At the plot's lowest temperature the liquid's entropy lies far left.
    EXPECT_LT(liquid.X.front(), vapour.X.back()) << fl.name;
  }
}

}  // namespace
}  // namespace kyv
