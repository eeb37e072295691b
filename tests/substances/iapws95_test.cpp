#include <gtest/gtest.h>

#include <cmath>

#include "substances/realfluids/highaccuracy/iapws95.h"

namespace kyv {
namespace {

void ExpectRel(long double got, double want, double rel, const char* what) {
  EXPECT_NEAR(static_cast<double>(got), want, std::fabs(want) * rel) << what;
}

// IAPWS R6-95(2018) Table 6: T = 500 K, rho = 838.025 kg/m3.
TEST(IAPWS95, Table6DerivativesAt500K) {
  const long double tau = 647.096L / 500.0L, delta = 838.025L / 322.0L;
  const TPhiResult i = IAPWS95Ideal(tau, delta, TPhiSelect::All());
  const TPhiResult r = IAPWS95Residual(tau, delta, TPhiSelect::All());
  ExpectRel(i.Value, 2.04797733, 1e-8, "phi0");
  ExpectRel(i.D, 0.384236747, 1e-8, "phi0_delta");
  ExpectRel(i.DD, -0.147637878, 1e-8, "phi0_deltadelta");
  ExpectRel(i.T, 9.04611106, 1e-8, "phi0_tau");
  ExpectRel(i.TT, -1.93249185, 1e-8, "phi0_tautau");
  EXPECT_EQ(i.DT, 0.0L);
  ExpectRel(r.Value, -3.42693206, 1e-8, "phir");
  ExpectRel(r.D, -0.364366650, 1e-8, "phir_delta");
  ExpectRel(r.DD, 0.856063701, 1e-8, "phir_deltadelta");
  ExpectRel(r.T, -5.81403435, 1e-8, "phir_tau");
  ExpectRel(r.TT, -2.23440737, 1e-8, "phir_tautau");
  ExpectRel(r.DT, -1.12176915, 1e-8, "phir_deltatau");
}

// Near the critical point every term family counts, the non-analytic ones
// included (Wagner and Pruss 2002, Table 6.6: 647 K, 358 kg/m3).
TEST(IAPWS95, NearCriticalResidual) {
  const TPhiResult r = IAPWS95Residual(647.096L / 647.0L, 358.0L / 322.0L, TPhiSelect::All());
  ExpectRel(r.Value, -1.212026565041, 1e-10, "phir");
  ExpectRel(r.D, -0.7140120243713, 1e-10, "phir_delta");
  ExpectRel(r.T, -3.217225007752, 1e-10, "phir_tau");
}

// At the critical point itself Delta vanishes; the derivative must stay finite.
TEST(IAPWS95, CriticalPointStaysFinite) {
  const TPhiResult r = IAPWS95Residual(1.0L, 1.0L, TPhiSelect::All());
  ExpectRel(r.D, -0.77055902955, 1e-10, "phir_delta");
  for (long double v : {r.Value, r.DD, r.T, r.TT, r.DT}) EXPECT_TRUE(std::isfinite(v));
}

// Only what is selected is computed; the rest stays 0.
TEST(IAPWS95, SelectionLeavesOthersZero) {
  TPhiSelect sel;
  sel.D = true;
  const TPhiResult r = IAPWS95Residual(1.2L, 2.0L, sel);
  const TPhiResult all = IAPWS95Residual(1.2L, 2.0L, TPhiSelect::All());
  EXPECT_EQ(r.D, all.D);
  EXPECT_EQ(r.Value, 0.0L);
  EXPECT_EQ(r.TT, 0.0L);
  EXPECT_EQ(r.DT, 0.0L);
}

// The second derivatives agree with central differences of the first ones
// over the whole fluid region, the Gaussian and non-analytic terms included.
TEST(IAPWS95, SecondDerivativesMatchDifferences) {
  const TPhiSelect all = TPhiSelect::All();
  for (long double T : {280.0L, 500.0L, 640.0L, 647.2L, 660.0L, 1200.0L}) {
    for (long double rho : {0.01L, 5.0L, 250.0L, 330.0L, 700.0L, 1050.0L}) {
      const long double tau = 647.096L / T, delta = rho / 322.0L;
      const long double ht = 1e-6L * tau, hd = 1e-6L * delta;
      const TPhiResult c = IAPWS95Residual(tau, delta, all);
      const TPhiResult dp = IAPWS95Residual(tau, delta + hd, all);
      const TPhiResult dm = IAPWS95Residual(tau, delta - hd, all);
      const TPhiResult tp = IAPWS95Residual(tau + ht, delta, all);
      const TPhiResult tm = IAPWS95Residual(tau - ht, delta, all);
      const long double scale = 1e-6L * (1.0L + std::fabs(c.DD) + std::fabs(c.TT));
      EXPECT_NEAR(static_cast<double>((dp.D - dm.D) / (2 * hd)), static_cast<double>(c.DD),
                  static_cast<double>(scale)) << T << " " << rho;
      EXPECT_NEAR(static_cast<double>((tp.T - tm.T) / (2 * ht)), static_cast<double>(c.TT),
                  static_cast<double>(scale)) << T << " " << rho;
      EXPECT_NEAR(static_cast<double>((tp.D - tm.D) / (2 * ht)), static_cast<double>(c.DT),
                  static_cast<double>(scale)) << T << " " << rho;
      EXPECT_NEAR(static_cast<double>((dp.Value - dm.Value) / (2 * hd)), static_cast<double>(c.D),
                  static_cast<double>(scale)) << T << " " << rho;
    }
  }
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// The saturation temperature inverts the vapour-pressure equation to the
// tolerance of its search (8E-6 in pressure, some 1E-6 in temperature).
TEST(IAPWS95, SaturationTemperatureInvertsPressure) {
  for (long double T : {273.16L, 300.0L, 373.124L, 450.0L, 600.0L, 645.0L, 647.0L}) {
    int error = 0;
    const long double back = IAPWS95SatTemperature(IAPWS95SatPressure(T), error);
    EXPECT_EQ(error, 0) << static_cast<double>(T);
    // The step taken after the test is met leaves no more than rounding.
    EXPECT_NEAR(static_cast<double>(back), static_cast<double>(T), 1e-9 * T) << static_cast<double>(T);
  }
  // 101.325 kPa boils at 373.124 K on the IAPWS vapour-pressure equation.
  int error = 0;
  EXPECT_NEAR(static_cast<double>(IAPWS95SatTemperature(101.325L, error)), 373.124, 2e-3);
  // Above the critical pressure there is no saturation: 210 after 200
  // steps, with the last estimate just below Tc.
  EXPECT_EQ(error, 0);
  const long double T = IAPWS95SatTemperature(30000, error);
  EXPECT_EQ(error, 210);
  EXPECT_LT(T, iapws95::kTc);
}

}  // namespace
}  // namespace kyv
