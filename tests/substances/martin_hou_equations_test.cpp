// The equation of state and its companion correlations of set 9 (R134a),
// the blend curves of set 21 and the coefficient-block cache.

#include <cmath>
#include <iomanip>

#include "substances/martin_hou_support.h"

namespace kyv {
namespace {

using MartinHouEquations = MartinHouTest;

// A co-volume below zero (a user file with its values a line out of place
// gave one) once sent the search for the largest root of an isotherm down
// for ever, in every property call: each search now ends, with a message
// where it finds no state.
TEST_F(MartinHouEquations, ACoVolumeBelowZeroEndsEverySearch) {
  TMartinHouCoefficients block = GetMartinHouCoefficients(9);
  block.Values[mhB0] = -4.447446;
  MakeMartinHouFluidCurrent(9, block);
  const struct {
    int32_t C1;
    Extended V1;
    int32_t C2;
    Extended V2;
  } pairs[] = {{kMhT, 77, kMhP, 14.5L}, {kMhT, 32, kMhP, 145}, {kMhP, 14.5L, kMhH, 170}, {kMhT, 32, kMhX, 0}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(static_cast<double>(p.V1));
    ClearError();
    Solve(p.C1, p.V1, p.C2, p.V2);
    EXPECT_GT(Err.CalcErrorCode, 0);
  }
}

TEST_F(MartinHouEquations, CorrelationsOfTheBuiltInSets) {
  EXPECT_TRUE(Near(50.09719L, VaporPressureMH(500), 1e-6L));
  EXPECT_TRUE(Near(84.3825L, SaturatedLiquidDensityMH(459.67L), 1e-6L));
  Current(21);
  EXPECT_TRUE(Near(95.2291L, VaporPressureMH(500), 1e-6L));
  EXPECT_TRUE(Near(77.3073L, DewPressureMH(500), 1e-6L));
  // The blend's latent heat at and above Tc: z = -tau0 = 0.
  EXPECT_TRUE(Near(-2.892717L, LatentHeatMH(700, 1, 0.02L, 500), 1e-9L));
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// What the curves near Tc are found to be (where the isotherms have
// bridges, the line of Tc's bridge that the isotherms above Tc carry, where
// the saturated-liquid density turns) is kept for the
// coefficients in force: a block of other coefficients under the same
// number, and the fluid made current again, answer as in a fresh context.
TEST_F(MartinHouEquations, CurvesNearTcAreFoundForTheCoefficientsInForce) {
  TMartinHouCoefficients ammonia = GetMartinHouCoefficients(10), other = ammonia;
  // The vapour pressure 2 % higher: a bridge to another saturated vapour.
  other.Values[mhA + 1] += std::log(1.02L);
  TMartinHouCoefficients propane = GetMartinHouCoefficients(15), turned = propane;
  turned.Values[mhD1 + 6] *= 1.5;
  MakeMartinHouFluidCurrent(10, ammonia);
  const Extended t = 0.997L * MH(mhTc), p = 0.978L * MH(mhPc), tl = 0.9999L * MH(mhTc);
  auto fresh = [](int32_t number, const TMartinHouCoefficients& block, auto&& value) {
    ResetSubstanceContext();
    MakeMartinHouFluidCurrent(number, block);
    return value();
  };
  // Above Tc, on the line of Tc's bridge.
  const Extended ta = 1.002L * MH(mhTc), pa = 0.999L * MH(mhPc);
  auto volume = [&] { return FluidVolumeMH(t, p); };
  auto above = [&] { return FluidVolumeMH(ta, pa); };
  auto liquid = [&] { return SaturatedLiquidDensityMH(tl); };
  const Extended bridged = fresh(10, ammonia, volume);
  const Extended otherBridged = fresh(10, other, volume);
  const Extended lined = fresh(10, ammonia, above);
  const Extended otherLined = fresh(10, other, above);
  const Extended least = fresh(15, propane, liquid);
  const Extended otherLeast = fresh(15, turned, liquid);
  ASSERT_NE(bridged, otherBridged);
  ASSERT_NE(lined, otherLined);
  ASSERT_NE(least, otherLeast);
  // The bridge's volume is the root of the fluid's pressure.
  MakeMartinHouFluidCurrent(10, ammonia);
  EXPECT_TRUE(Near(p, MartinHouPressure(t, bridged), 1e-15L));
  for (int32_t round = 0; round < 2; ++round) {
    MakeMartinHouFluidCurrent(10, ammonia);
    EXPECT_EQ(bridged, FluidVolumeMH(t, p));
    EXPECT_EQ(lined, FluidVolumeMH(ta, pa));
    MakeMartinHouFluidCurrent(10, other);
    EXPECT_EQ(otherBridged, FluidVolumeMH(t, p));
    EXPECT_EQ(otherLined, FluidVolumeMH(ta, pa));
    MakeMartinHouFluidCurrent(15, propane);
    EXPECT_EQ(least, SaturatedLiquidDensityMH(tl));
    MakeMartinHouFluidCurrent(15, turned);
    EXPECT_EQ(otherLeast, SaturatedLiquidDensityMH(tl));
  }
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

}  // namespace
}  // namespace kyv
