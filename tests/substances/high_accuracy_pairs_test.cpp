#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/test_ideal_fluid.h"

namespace kyv {
namespace {

TSteamIAPWS& PairsSteam() {
  static TSteamIAPWS steam;
  return steam;
}

// (T, v) -> P, then (T, P) -> v, h, s back: the same state, in the same
// phase: below the critical temperature a liquid is -100 also above the
// critical pressure.
TEST(HighAccuracyPairs, TemperaturePressureRoundTrips) {
  struct Case {
    double T, rho, x;
    double xv = x;
  };
  const Case cases[] = {
      {300, 996.556, -100}, {500, 0.435, 100},  {500, 4.532, 100}, {900, 52.615, 100},
      {280, 1000.5, -100},  {600, 700.0, -100}, {640, 30.0, 100},  {700, 400.0, 100},
      {1000, 0.2, 100},     {350, 1050.0, -100}};
  for (const Case& c : cases) {
    THelmholtzState tv, tp;
    Err.CalcErrorCode = 0;
    SolveHighAccuracyTV(PairsSteam(), c.T, 1.0 / c.rho, tv);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    SolveHighAccuracyTP(PairsSteam(), c.T, tv.P, tp);
    ASSERT_EQ(Err.CalcErrorCode, 0) << c.T << " " << c.rho;
    EXPECT_NEAR(static_cast<double>(tp.v), 1.0 / c.rho, 1e-6 / c.rho) << c.T << " " << c.rho;
    EXPECT_NEAR(static_cast<double>(tp.h), static_cast<double>(tv.h), 1e-6 * std::fabs(tv.h) + 1e-6);
    EXPECT_NEAR(static_cast<double>(tp.s), static_cast<double>(tv.s), 1e-6 * std::fabs(tv.s) + 1e-9);
    EXPECT_EQ(tp.x, c.x) << c.T << " " << c.rho;
    EXPECT_EQ(tv.x, c.xv) << c.T << " " << c.rho;
  }
}

// Inside the dome (T, v) reports the quality from the saturated volumes.
TEST(HighAccuracyPairs, TwoPhaseTemperatureVolume) {
  const double T = 450;
  THighAccuracyFluid& f = PairsSteam();
  const long double vf = 1 / f.EquilibriumLiquidDensity(T), vg = 1 / f.EquilibriumVaporDensity(T);
  THelmholtzState st;
  SolveHighAccuracyTV(f, T, vf + 0.4L * (vg - vf), st);
  EXPECT_NEAR(static_cast<double>(st.x), 0.4, 1e-12);
  const double Ps = static_cast<double>(f.EquilibriumPressure(T, 1));
  EXPECT_NEAR(static_cast<double>(st.P), Ps, Ps * 1e-12);
}

// The refusals of (T, P): negative inputs, and a pressure on the
// saturation line, where the phase cannot be told.
TEST(HighAccuracyPairs, TemperaturePressureErrors) {
  struct Case {
    double T, P;
    int code;
  };
  const Case cases[] = {{-1, 100, 143}, {0, 100, 143}, {300, 0, 144}, {300, -5, 144}};
  for (const Case& c : cases) {
    THelmholtzState st;
    Err.CalcErrorCode = 0;
    SolveHighAccuracyTP(PairsSteam(), c.T, c.P, st);
    EXPECT_EQ(Err.CalcErrorCode, c.code) << c.T << " " << c.P;
  }
  THelmholtzState st;
  Err.CalcErrorCode = 0;
  const long double Ps = PairsSteam().EquilibriumPressure(450, 1);
  SolveHighAccuracyTP(PairsSteam(), 450, Ps, st);
  EXPECT_EQ(Err.CalcErrorCode, 204);
  Err.CalcErrorCode = 0;
  // Above and below the line: liquid and vapour.
  SolveHighAccuracyTP(PairsSteam(), 450, Ps * 1.1L, st);
  EXPECT_EQ(st.x, -100);
  SolveHighAccuracyTP(PairsSteam(), 450, Ps * 0.9L, st);
  EXPECT_EQ(st.x, 100);
  // On the critical isotherm the state is taken just above Tc.
  SolveHighAccuracyTP(PairsSteam(), iapws95::kTc, 25000, st);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(st.T, iapws95::kTc / 0.999999L);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// The test ideal gas: v = RT/P, u = 2.5 RT - R Tc, h = u + RT; u and h
// carry the error of the numeric phi0_tau (relative step 1E-4).
TEST(HighAccuracyPairs, IdealGasClosedForms) {
  testing::TTestIdealFluid gas;
  const long double R = gas.R();
  for (long double T : {150.0L, 300.0L, 2000.0L}) {
    for (long double P : {1.0L, 101.325L, 5000.0L}) {
      THelmholtzState st;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyTP(gas, T, P, st);
      ASSERT_EQ(Err.CalcErrorCode, 0);
      EXPECT_NEAR(static_cast<double>(st.v), static_cast<double>(R * T / P), 1e-12 * R * T / P);
      EXPECT_NEAR(static_cast<double>(st.u), static_cast<double>(2.5L * R * T - R * 100), 1e-8 * R * T);
      EXPECT_NEAR(static_cast<double>(st.h), static_cast<double>(3.5L * R * T - R * 100), 1e-8 * R * T);
      EXPECT_EQ(st.x, 100);
    }
  }
}

}  // namespace
}  // namespace kyv
