// Sets 10 (Ammonia) and 15 (Propane) against the high-accuracy equations
// they were fitted to, at check states inside the fit ranges: saturation
// pressure within 0.5 %, saturated-liquid density within 0.5 %, vapour and
// supercritical density within 2 %.

#include <gtest/gtest.h>

#include "substances/martin_hou_support.h"
#include "substances/realfluids/highaccuracy/ammonia.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "support/maxwell_refrigerants.h"

namespace kyv {
namespace {

// Compares sets 10 and 15 with reference equations that work in K, kPa and kg/m3, while the
// Martin-Hou functions work in R, psia and lbm/ft3. Each check state is therefore converted on the
// way in and each result on the way out. The comparisons are ratios near 1, which makes the
// tolerances relative.
constexpr long double kPsia = 6.894757293168L;          // kPa
constexpr long double kLbmFt3 = 16.01846337396L;        // kg/m3

TFluidEquations AmmoniaEquations() {
  return {ammonia::kGasConstant, ammonia::kMolWeight, ammonia::kTc, ammonia::kVc,
          &AmmoniaIdeal, &AmmoniaResidual, &AmmoniaSatPressure, &AmmoniaAncillaryLiquidDensity,
          &AmmoniaAncillaryVaporDensity};
}

struct TCheck {
  int32_t set;
  TFluidEquations source;
  long double satT[5];            // K
  long double vapour[6][2];       // K, kPa
};

class MartinHouFittedSets : public MartinHouTest {};

TEST_F(MartinHouFittedSets, FollowTheirSourceEquations) {
  const TCheck checks[] = {
      {10, AmmoniaEquations(), {220, 260, 300, 340, 380},
       {{300, 100}, {300, 800}, {380, 2500}, {450, 8000}, {500, 20000}, {700, 40000}}},
      {15, FindHighAccuracyFluid("Propane")->Model, {200, 240, 280, 320, 360},
       {{250, 100}, {300, 800}, {350, 2500}, {400, 4000}, {500, 10000}, {700, 16000}}},
  };
  for (const TCheck& c : checks) {
    // The Martin-Hou functions below take no set argument and use the current one; without this
    // call they would answer for set 9, which SetUp makes current.
    Current(c.set);
    for (long double TK : c.satT) {
      const long double T = 1.8L * TK, ps = c.source.SatPressure(TK);
      EXPECT_NEAR(static_cast<double>(VaporPressureMH(T) * kPsia / ps), 1, 0.005)
          << c.set << " " << TK;
      const long double rhoL = test::EquationDensity(c.source, TK, ps, c.source.SatLiquidDensity(TK));
      EXPECT_NEAR(static_cast<double>(SaturatedLiquidDensityMH(T) * kLbmFt3 / rhoL), 1, 0.005)
          << c.set << " " << TK;
    }
    for (const auto& state : c.vapour) {
      const long double TK = state[0], p = state[1];
      // p / (R T) is the ideal-gas density, passed where the liquid check passes the ancillary
      // liquid density.
      const long double rho = test::EquationDensity(c.source, TK, p, p / (c.source.R() * TK));
      const long double v = VolumeMH(1.8L * TK, p / kPsia) / kLbmFt3;
      EXPECT_EQ(Err.CalcErrorCode, 0);
      // With v in m3/kg this ratio is the Martin-Hou density over the reference density.
      EXPECT_NEAR(static_cast<double>(1 / (v * rho)), 1, 0.02) << c.set << " " << TK << " " << p;
    }
  }
}

}  // namespace
}  // namespace kyv
