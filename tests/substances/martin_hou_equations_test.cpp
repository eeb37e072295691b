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

}  // namespace
}  // namespace kyv
