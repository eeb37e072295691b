// The equation of state and its companion correlations of set 9 (R134a),
// the blend curves of set 21 and the coefficient-block cache.

#include <cmath>
#include <iomanip>

#include "substances/martin_hou_support.h"

namespace kyv {
namespace {

using MartinHouEquations = MartinHouTest;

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
