// The property-plot curves of the Martin-Hou fluids: the saturation lines'
// ends, and every line kind ending with points it computed.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/property_tables.h"
#include "core/property_units.h"
#include "substances/martin_hou_support.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;

// Drives PlotCurve through the Plot helper, which passes one parameter in and collects what comes
// back. Line kinds return Count points in X and Y, while set-up kinds return suggested parameters
// in ValueCount and Values. The tests pin the ends of the saturation lines, then run many kinds
// over several fluids, with parameters on both sides of the critical point and right beside it.
constexpr int32_t kPlotR134a = 19, kR12 = 16, kR22 = 21, kPlotR14 = 20, kR502 = 24, kUser = 80,
                  kPlotAmmonia = 3, kPlotPropane = 32;

class MartinHouPlotTest : public MartinHouTest {
 protected:
  void SetUp() override {
    MartinHouTest::SetUp();
    // Must follow the base SetUp, which resets UnitSystem. Temperatures are then absolute, so
    // R134a's critical 213.98 F reads 673.65 R in the checks.
    UnitSystem.AbsTemperature = 1;  // R
  }
  void TearDown() override {
    PropertyUnits.PropertyUnitConversion = false;
    MartinHouTest::TearDown();
  }
  struct Line {
    int32_t Count = 0;
    std::vector<Extended> X, Y;
    TPlotValueList Values{};
    int32_t ValueCount = 0;
  };
  static Line Plot(TSubstance& fluid, int32_t kind, Extended parameter = 0, int32_t count = 1) {
    Line line;
    line.ValueCount = count;
    // Values is filled from index 1, so a single parameter goes into Values[1].
    line.Values[count] = parameter;
    // No line has -1 points, so a kind that PlotCurve leaves alone can be told from one that
    // returns an empty line.
    line.Count = -1;
    fluid.PlotCurve(kind, line.ValueCount, line.Values, line.Count, line.X, line.Y);
    return line;
  }
  static std::unique_ptr<TMartinHouFluid> Make(int32_t index) {
    return std::unique_ptr<TMartinHouFluid>(static_cast<TMartinHouFluid*>(MakeMartinHouFluid(index)));
  }
};

TEST_F(MartinHouPlotTest, SaturationLinesMeetBelowTheCriticalPoint) {
  auto r134a = Make(kPlotR134a);
  const Line liquid = Plot(*r134a, 11);
  ASSERT_EQ(liquid.Count, 35);
  // The liquid line stops at Tc - 0.001 R (673.65 - 0.001), and the vapour line starts at Tc -
  // 0.0001 R and runs down, so neither reaches Tc itself.
  EXPECT_NEAR(673.649, static_cast<double>(liquid.Y[34]), 1e-9);
  const Line vapour = Plot(*r134a, 12);
  ASSERT_EQ(vapour.Count, 35);
  EXPECT_NEAR(673.6499, static_cast<double>(vapour.Y[0]), 1e-9);
  EXPECT_NEAR(420, static_cast<double>(vapour.Y[34]), 1e-9);  // Tlow
  const Line setup = Plot(*r134a, 1);
  EXPECT_EQ(setup.ValueCount, 4);
  EXPECT_TRUE(setup.X.empty());
  EXPECT_TRUE(Near(673.65L, setup.Values[2], 1e-12L));
  const Line untouched = Plot(*r134a, 70, 5);
  EXPECT_EQ(untouched.Count, -1);
  EXPECT_EQ(untouched.Values[1], 5);
}

TEST_F(MartinHouPlotTest, ABlendsLiquidLineEndsOneDegreeLower) {
  // The user fluid is made from its index alone, so its table entry must hold the file path first.
  PropertyTables.FluidTable.assign(kMaxFluidTableSize + 1, TFluidEntry{});
  PropertyTables.FluidTable[kUser].FilePath =
      (fs::path(KYV_TEST_FIXTURES) / "martinhou" / "MYBLEND.MHE").string();
  std::unique_ptr<TSubstance> blend(MakeUserMartinHouFluid(kUser));
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const Line liquid = Plot(*blend, 11);
  ASSERT_EQ(liquid.Count, 35);
  EXPECT_NEAR(673.65 - 1.001, static_cast<double>(liquid.Y[34]), 1e-9);
}

// Without a bracket near the critical point the saturation temperature is
// Tc rather than an endless search.
TEST_F(MartinHouPlotTest, SaturationTemperatureNearTheCriticalPoint) {
  for (int32_t set : {2, 9}) {
    Current(set);
    const Extended tc = MH(mhTc);
    // Exact equality holds because Tc itself is returned, not a root close to it; the check at 500
    // R shows that ordinary pressures are still inverted.
    EXPECT_EQ(SaturationTemperatureMH(VaporPressureMH(tc - 0.005L)), tc);
    EXPECT_NEAR(500, static_cast<double>(SaturationTemperatureMH(VaporPressureMH(500))), 0.05);
  }
}

// Every line kind ends, with no more points than it allocated and only
// points it computed, also for parameters at the critical point.
TEST_F(MartinHouPlotTest, EveryLineEnds) {
  for (int32_t index : {kPlotR134a, kR12, kR22, kPlotR14, kR502, kPlotAmmonia, kPlotPropane}) {
    auto fluid = Make(index);
    const Extended tc = fluid->Coefficients->Values[mhTc];
    const Extended pc = fluid->Coefficients->Values[mhPc];
    // VaporPressureMH works on the current fluid, so this must come before nearCritical is
    // computed.
    MakeMartinHouFluidCurrent(fluid->FluidNumber, *fluid->Coefficients);
    const Extended nearCritical = VaporPressureMH(tc - 0.005L);
    const struct {
      int32_t Kind;
      Extended Parameter;
    } lines[] = {{11, 0},         {12, 0},      {61, 0},      {62, 0},        {21, 0},
                 {22, 0},         {31, 0},      {41, 0},      {32, 0},        {42, 0},
                 {13, 0.5L * pc}, {13, 1.2L * pc}, {13, nearCritical}, {63, 0.3L * pc},
                 {23, 0.3L * pc}, {23, 1.5L * pc}, {14, 0.5L}, {24, 0.2L},  {64, 0.7L},
                 {16, 0.5L},      {16, 1e-4L},  {33, 0.9L * tc}, {43, 1.1L * tc}, {33, 1.2L * tc},
                 {34, 0.5L},      {44, 0.9L},   {26, 0.3L},   {36, 0.25L},    {46, 0.2L},
                 {43, tc - 0.005L}};
    for (const auto& l : lines) {
      SCOPED_TRACE(::testing::Message() << index << " kind " << l.Kind);
      ClearError();
      const Line line = Plot(*fluid, l.Kind, l.Parameter);
      ASSERT_GE(line.Count, 0);
      // The vectors may be longer than the line; entries from Count on are not part of it and go
      // unchecked.
      ASSERT_LE(static_cast<std::size_t>(line.Count), line.X.size());
      for (int32_t i = 0; i < line.Count; ++i)
        ASSERT_TRUE(std::isfinite(line.X[i]) && std::isfinite(line.Y[i])) << i;
    }
    for (int32_t kind : {10, 15, 25, 35, 45, 60}) {
      ClearError();
      // Plot passes a ValueCount of 1, so 4 or more shows that the call itself supplied the
      // parameters.
      EXPECT_GE(Plot(*fluid, kind).ValueCount, 4);
    }
    Line isotherms;
    isotherms.ValueCount = 4;
    const Extended fractions[] = {0, 1e-5L, 0.5L, 1};
    // Plot fills only one slot, so the four fractions are set here, shifted to start at index 1:
    // Values[1] = 0 up to Values[4] = 1.
    for (int32_t i = 1; i <= 4; ++i) isotherms.Values[i] = fractions[i - 1];
    fluid->PlotCurve(30, isotherms.ValueCount, isotherms.Values, isotherms.Count, isotherms.X,
                     isotherms.Y);
    EXPECT_EQ(isotherms.Values[1], tc);
    // The fraction 1e-5 gives exactly Tc, just as 0 does, rather than a temperature slightly off
    // it.
    EXPECT_EQ(isotherms.Values[2], tc);
  }
}

}  // namespace
}  // namespace kyv
