// The tabulated fluids as substance types: which derivative slots are the
// engine's difference quotients, and the hard-sphere liquid conductivity
// without data.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"
#include "substances/realfluids/highaccuracy/xenon.h"

namespace kyv {
namespace {

std::unique_ptr<THighAccuracyFluid> Make(int index) {
  return std::unique_ptr<THighAccuracyFluid>(
      static_cast<THighAccuracyFluid*>(MakeTabulatedHighAccuracyFluid(index)));
}

// Slots 30 to 32 of the fluids that leave them to the engine are exactly the
// central differences of the value slots (same bits); the analytic ones are not.
TEST(TabulatedFluids, NumericDerivativeSlots) {
  struct Row {
    int index;
    bool delta, idealTau, residualTau;  // numeric?
  };
  const Row rows[] = {{35, true, true, true},   {65, true, true, true},   {67, true, true, true},
                      {68, true, true, true},   {60, false, true, false}, {62, true, true, true},
                      {61, true, true, true},   {49, false, true, false}, {47, false, false, false}};
  const long double points[][2] = {{1.2L, 0.3L}, {1.5L, 2.4L}, {0.9L, 1.1L}};
  for (const Row& row : rows) {
    auto f = Make(row.index);
    for (const auto& p : points) {
      const Extended tau = p[0], delta = p[1];
      const Extended dh = 1.001L * delta, dl = 0.999L * delta;
      const Extended qd = (f->PhiResidual(tau, dh) - f->PhiResidual(tau, dl)) / (dh - dl);
      const Extended ih = 1.0001L * tau, il = 0.9999L * tau;
      const Extended qi = (f->PhiIdeal(ih, delta) - f->PhiIdeal(il, delta)) / (ih - il);
      const Extended rh = 1.001L * tau, rl = 0.999L * tau;
      const Extended qr = (f->PhiResidual(rh, delta) - f->PhiResidual(rl, delta)) / (rh - rl);
      EXPECT_EQ(f->PhiResidualDelta(tau, delta) == qd, row.delta) << row.index;
      EXPECT_EQ(f->PhiIdealTau(tau, delta) == qi, row.idealTau) << row.index;
      EXPECT_EQ(f->PhiResidualTau(tau, delta) == qr, row.residualTau) << row.index;
      // The engine's one-pass call sees the same first derivatives.
      const TPhiResult r = f->ResidualParts(tau, delta, TPhiSelect::All());
      EXPECT_EQ(r.D, f->PhiResidualDelta(tau, delta)) << row.index;
      EXPECT_EQ(r.T, f->PhiResidualTau(tau, delta)) << row.index;
      EXPECT_EQ(f->IdealParts(tau, delta, TPhiSelect::All()).T, f->PhiIdealTau(tau, delta)) << row.index;
    }
  }
}

// Saturated densities sharpened against the equation: hydrogen's liquid and
// n-hexane's vapour keep the ancillary estimate where the refinement would
// move it by 5 % or more (near the critical point it jumps to the other
// phase); elsewhere, and for R22 and R123 always, the equation's pressure at
// the returned density is the ancillary pressure within 0.001 kPa.
TEST(TabulatedFluids, SaturatedDensityRefinement) {
  struct Row {
    int index;
    double T;
    bool liquid, keepsEstimate;
  };
  const Row rows[] = {{65, 20, true, false},    {65, 33.1, true, true},  {68, 400, false, false},
                      {68, 507, false, true},   {57, 250, true, false},  {57, 250, false, false},
                      {17, 350, true, false},   {17, 350, false, false}};
  for (const Row& row : rows) {
    auto f = Make(row.index);
    auto& tab = static_cast<TTabulatedFluid&>(*f);
    const Extended T = row.T;
    const Extended estimate = row.liquid ? tab.Data().Model.SatLiquidDensity(T) : tab.Data().Model.SatVaporDensity(T);
    const Extended rho = row.liquid ? f->SatLiquidDensity(T) : f->SatVaporDensity(T);
    if (row.keepsEstimate) {
      EXPECT_EQ(rho, estimate) << row.index << " " << row.T;
      continue;
    }
    EXPECT_NE(rho, estimate) << row.index << " " << row.T;
    const Extended delta = rho * f->CritVolume, tau = f->CritTemperature / T;
    const Extended p = rho * f->R() * T * (1 + delta * f->PhiResidualDelta(tau, delta));
    EXPECT_NEAR(static_cast<double>(p), static_cast<double>(f->SatPressure(T, 0)), 1e-3)
        << row.index << " " << row.T;
  }
}

// Xenon's (T, P) searches cross every region boundary of its residual
// without stalling: each state of a grid over the fluid's range is found
// within the density search's step limit, and the grid's states lie in every
// group of terms.
TEST(TabulatedFluids, XenonSearchesCrossTheRegions) {
  ResetSubstanceContext();
  auto xe = Make(75);
  unsigned seen = 0;
  int states = 0;
  for (int i = 0; i < 60; ++i) {
    const Extended T = 165 + 435.0L * i / 59;
    for (int j = 0; j < 60; ++j) {
      const Extended P = std::exp(std::log(10.0L) + std::log(300000.0L / 10) * j / 59);
      if (T < xe->CritTemperature && std::fabs(P - xe->SatPressure(T, 0)) < 0.01L * P) continue;
      Err = TErrorState{};
      THelmholtzState st;
      SolveHighAccuracyTP(*xe, T, P, st);
      ASSERT_EQ(Err.CalcErrorCode, 0) << static_cast<double>(T) << " K " << static_cast<double>(P) << " kPa";
      ASSERT_LT(st.DensitySteps, 50) << static_cast<double>(T) << " K " << static_cast<double>(P) << " kPa";
      seen |= XenonResidualGroups(xe->CritTemperature / T, xe->CritVolume / st.v);
      ++states;
    }
  }
  EXPECT_GT(states, 3000);
  EXPECT_EQ(seen, kXenonA | kXenonB | kXenonC | kXenonD | kXenonE | kXenonF | kXenonG);
}

// Beyond the densest liquid of their range CarbonMonoxide's and Hydrogen's
// equations turn over and cross the pressure again, falling: a (T, P)
// search that ended there answered a volume 40 % below its neighbours' at
// isolated temperatures. Along isobars through the dense fluid about the
// critical temperature the volume rises with T at every step.
TEST(TabulatedFluids, DensityAlongIsobarsStaysOnTheStableRoot) {
  struct Row {
    int index;
    Extended tLow, tHigh, P;  // K, K, kPa
  };
  const Row rows[] = {{67, 118, 142, 15000}, {67, 118, 142, 20000}, {67, 118, 142, 25000},
                      {67, 118, 142, 30000}, {65, 14, 40, 20000},   {65, 14, 40, 32000},
                      {65, 14, 40, 40000}};
  for (const Row& row : rows) {
    ResetSubstanceContext();
    auto f = Make(row.index);
    Extended before = 0;
    for (int i = 0; i <= 1200; ++i) {
      const Extended T = row.tLow + (row.tHigh - row.tLow) * i / 1200;
      Err = TErrorState{};
      THelmholtzState st;
      SolveHighAccuracyTP(*f, T, row.P, st);
      ASSERT_EQ(Err.CalcErrorCode, 0) << row.index << " " << static_cast<double>(T) << " K";
      ASSERT_GT(st.v, before) << row.index << " " << static_cast<double>(T) << " K "
                              << static_cast<double>(row.P) << " kPa";
      before = st.v;
    }
  }
}

// A refrigerant whose roughness factor is -999 has no liquid conductivity
// data: message 142 naming "Conductivity".
TEST(TabulatedFluids, HardSphereConductivityWithoutData) {
  ResetSubstanceContext();
  Err = TErrorState{};
  auto f = Make(47);
  f->InputCount = 2;
  f->InputCodes = {1, 2, 0};
  TPropertyInputs in{250, 1000, 0};
  const Extended with = f->Conductivity(in);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_GT(with, 0.05L);
  EXPECT_LT(with, 0.15L);
  f->SetBCoef[3] = -999;
  Err = TErrorState{};
  f->Conductivity(in);
  EXPECT_EQ(Err.CalcErrorCode, 142);
  EXPECT_EQ(GetMessageText(142), "Conductivity data are not available for these conditions.");
}

// A state from (P, h) or (P, s) is the (T, P) state that has them: the same
// temperature, volume and phase, from compressed liquid 1 % off the line to
// superheated vapour and above the critical pressure, for an analytic
// equation (R134a), one with coefficients in the instance (propane) and one
// on difference quotients (n-pentane); inside the dome the quality.
TEST(TabulatedFluids, PressureEnthalpyAndEntropyMeetTheTemperaturePressureState) {
  struct Row {
    int index;
    Extended Tlow, Thigh, Pmax;
  };
  const Row rows[] = {{47, 200, 450, 60000}, {52, 150, 550, 60000}, {35, 200, 550, 50000}};
  for (const Row& row : rows) {
    auto f = Make(row.index);
    for (int i = 0; i < 9; ++i) {
      const Extended T = row.Tlow + (row.Thigh - row.Tlow) * i / 8;
      const Extended Ps = T < f->CritTemperature ? f->EquilibriumPressure(T, 0) : 0;
      std::vector<Extended> pressures = {0.5L * f->CritPressure, 1.5L * f->CritPressure, row.Pmax};
      if (Ps > 0) pressures.insert(pressures.end(), {0.99L * Ps, 1.01L * Ps, 0.3L * Ps, 3 * Ps});
      for (const Extended P : pressures) {
        if (P > row.Pmax || P < 1) continue;
        Err = TErrorState{};
        SolveHighAccuracyState(*f, 2, 3, 1, 2, T, P);
        if (Err.CalcErrorCode != 0) continue;
        const TLastState tp = HighAccuracyLastState();
        for (const int code : {3, 5}) {
          Err = TErrorState{};
          HighAccuracyLastState().Forget(0);  // solved, not the one-entry cache
          SolveHighAccuracyState(*f, 2, 1, 2, code, P, tp[code - 1]);
          const TLastState& got = HighAccuracyLastState();
          const std::string at = std::to_string(row.index) + ": " + std::to_string(double(T)) +
                                 " K " + std::to_string(double(P)) + " kPa code " +
                                 std::to_string(code);
          ASSERT_EQ(Err.CalcErrorCode, 0) << at;
          EXPECT_NEAR(double(got[0]), double(T), 1e-6 * double(T)) << at;
          EXPECT_NEAR(double(got[5]), double(tp[5]), 1e-6 * double(tp[5])) << at;
          EXPECT_EQ(got[6], tp[6]) << at;
        }
      }
    }
    // Half way between the saturated ends at 0.8 Tc.
    const Extended T = 0.8L * f->CritTemperature;
    Err = TErrorState{};
    SolveHighAccuracyState(*f, 2, 3, 1, 7, T, 0.4L);
    const TLastState mix = HighAccuracyLastState();
    for (const int code : {3, 5}) {
      Err = TErrorState{};
      HighAccuracyLastState().Forget(0);
      SolveHighAccuracyState(*f, 2, 1, 2, code, mix[1], mix[code - 1]);
      ASSERT_EQ(Err.CalcErrorCode, 0) << row.index;
      EXPECT_NEAR(double(HighAccuracyLastState()[6]), 0.4, 1e-6) << row.index;
      EXPECT_NEAR(double(HighAccuracyLastState()[0]), double(T), 1e-6 * double(T)) << row.index;
    }
  }
}

}  // namespace
}  // namespace kyv
