#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "substances/realfluids/highaccuracy/helmholtz_state.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "support/maxwell.h"

namespace kyv {
namespace {

using iapws95::kRhoc;
using iapws95::kTc;

TSteamIAPWS& F() {
  static TSteamIAPWS steam;
  return steam;
}

struct Table7Row {
  double T, rho, p, s, cv;
};
// IAPWS R6-95(2018) Table 7 (p in kPa, s and cv in kJ/(kg K)).
constexpr Table7Row kTable7[] = {
    {300, 996.556, 99.2418352, 0.393062643, 4.13018112},
    {500, 0.435, 99.9679423, 7.94488271, 1.50817541},
    {500, 4.532, 999.938125, 6.82502725, 1.66991025},
    {900, 52.615, 20000.0690, 6.59070225, 1.93510526},
};

// The program's R/M lies 3.4 ppm above the release's, hence 2E-5.
TEST(HelmholtzState, Table7PressureAndEntropy) {
  for (const Table7Row& row : kTable7) {
    THelmholtzState st;
    StateFromTV(F(), row.rho / kRhoc, kTc / row.T, st);
    EXPECT_NEAR(static_cast<double>(st.P), row.p, row.p * 2e-5) << row.T << " " << row.rho;
    EXPECT_NEAR(static_cast<double>(st.s), row.s, row.s * 2e-5) << row.T << " " << row.rho;
    EXPECT_DOUBLE_EQ(static_cast<double>(st.h), static_cast<double>(st.u + st.P * st.v));
    const THeatCapacities c = IAPWS95HeatCapacities(row.T, row.rho);
    EXPECT_NEAR(static_cast<double>(c.cv), row.cv, row.cv * 1e-7) << row.T << " " << row.rho;
  }
}

// IAPWS R6-95(2018) Table 8.
TEST(HelmholtzState, Table8Saturation) {
  struct Row {
    double T, p, rho_l, rho_v;
  };
  const Row rows[] = {{275, 0.698451167, 999.887406, 0.00550664919},
                      {450, 932.203564, 890.341250, 4.81200360},
                      {625, 16908.2693, 567.090385, 118.290280}};
  for (const Row& row : rows) {
    const testing::Coexist c = testing::Maxwell(F(), row.T, iapws95::kRSpecific);
    EXPECT_NEAR(static_cast<double>(c.p), row.p, row.p * 1e-8) << row.T;
    EXPECT_NEAR(static_cast<double>(c.rho_l), row.rho_l, row.rho_l * 1e-8) << row.T;
    EXPECT_NEAR(static_cast<double>(c.rho_v), row.rho_v, row.rho_v * 1e-8) << row.T;
    // The ancillaries stay close to the equation's own coexistence.
    EXPECT_NEAR(static_cast<double>(IAPWS95SatPressure(row.T)), row.p, row.p * 1e-4) << row.T;
  }
}

// Inside the dome the state is the lever-rule mixture at the saturation
// pressure; on the critical isotherm it is single phase.
TEST(HelmholtzState, TwoPhaseLeverRule) {
  THighAccuracyFluid& f = F();
  const long double T = 450.0L;
  const long double vf = 1 / f.EquilibriumLiquidDensity(T), vg = 1 / f.EquilibriumVaporDensity(T);
  THelmholtzState liq, vap, mix;
  StateFromTV(f, f.CritVolume / vf, kTc / T, liq);
  StateFromTV(f, f.CritVolume / vg, kTc / T, vap);
  const long double v = vf + 0.25L * (vg - vf);
  StateFromTV(f, f.CritVolume / v, kTc / T, mix);
  // The state's T is Tc/tau, which may differ from T in the last bit.
  const double Ps = static_cast<double>(f.EquilibriumPressure(T, 0));
  EXPECT_NEAR(static_cast<double>(mix.P), Ps, Ps * 1e-12);
  EXPECT_NEAR(static_cast<double>(liq.P), Ps, Ps * 1e-12);
  EXPECT_NEAR(static_cast<double>(mix.u), static_cast<double>(0.75L * liq.u + 0.25L * vap.u), 1e-9);
  EXPECT_NEAR(static_cast<double>(mix.s), static_cast<double>(0.75L * liq.s + 0.25L * vap.s), 1e-12);
  EXPECT_NEAR(static_cast<double>(mix.h), static_cast<double>(mix.P * v + mix.u), 1e-9);

  THelmholtzState crit;
  StateFromTV(f, 1.0L, 1.0L, crit);
  EXPECT_NEAR(static_cast<double>(crit.P), 22064.0, 22064.0 * 1e-3);  // single-phase value
}

// DensityFromTP gives back the Table 7 densities from their pressures, from
// a liquid and a vapour start alike, and at T = Tc evaluates just below it.
TEST(HelmholtzState, DensityFromTemperatureAndPressure) {
  THighAccuracyFluid& f = F();
  for (const Table7Row& row : kTable7) {
    THelmholtzState pst;
    StateFromTV(f, row.rho / kRhoc, kTc / row.T, pst);
    const long double vs = row.rho > 300 ? 0.001L : f.R() * row.T / pst.P;
    THelmholtzState st;
    Err.CalcErrorCode = 0;
    const long double delta = DensityFromTP(f, row.T, pst.P, vs, st);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_LT(st.DensitySteps, 50);
    EXPECT_NEAR(static_cast<double>(delta * kRhoc), row.rho, row.rho * 1e-9) << row.T;
    EXPECT_NEAR(static_cast<double>(st.v), 1.0 / row.rho, 1e-9 / row.rho);
  }
  THelmholtzState st;
  const long double delta = DensityFromTP(f, kTc, 30000.0L, 0.002L, st);
  EXPECT_LT(st.DensitySteps, 50);
  TPhiSelect sel;
  sel.D = true;
  const long double rd = IAPWS95Residual(0.999999L, delta, sel).D;
  const long double p = (1 + delta * rd) * f.R() * kTc * delta * kRhoc;
  EXPECT_NEAR(static_cast<double>(p), 30000.0, 1e-6);
}

}  // namespace
}  // namespace kyv
