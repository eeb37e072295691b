// The high-accuracy engine's own methods on fluids with known answers: the
// test ideal gas (closed forms), Steam_IAPWS with a generic transport set.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/test_ideal_fluid.h"

namespace kyv {
namespace {

class HighAccuracyDerived : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSubstanceContext();
    Err = TErrorState{};
  }
  template <typename F>
  static void Inputs(F& f, int c1, int c2) {
    f.InputCount = 2;
    f.InputCodes = {c1, c2, 0};
  }
};

// cp = 3.5 R, cv = 2.5 R, w = sqrt(1.4 R T), beta = 1/T and the fugacity
// equals P, within the difference quotients' error (one-sided 0.001 K in
// beta, central 0.1 kPa in w); the record keeps the caller's state.
TEST_F(HighAccuracyDerived, IdealGasAgreesWithClosedForms) {
  testing::TTestIdealFluid gas;
  const Extended R = gas.R();
  for (Extended T : {200.0L, 600.0L}) {
    for (Extended P : {10.0L, 1000.0L}) {
      Inputs(gas, 1, 2);
      TPropertyInputs in{T, P, 0};
      const Extended v = gas.Volume(in);
      EXPECT_NEAR(static_cast<double>(v), static_cast<double>(R * T / P), 1e-12 * R * T / P);
      const TLastState before = HighAccuracyLastState();
      EXPECT_NEAR(static_cast<double>(gas.SpecHeat(in)), static_cast<double>(3.5L * R), 1e-6);
      EXPECT_EQ(HighAccuracyLastState(), before);
      EXPECT_NEAR(static_cast<double>(gas.Cv(in)), static_cast<double>(2.5L * R), 1e-6);
      EXPECT_EQ(HighAccuracyLastState(), before);
      const Extended w = std::sqrt(1.4L * R * 1000 * T);
      EXPECT_NEAR(static_cast<double>(gas.SoundSpeed(in)), static_cast<double>(w), 1e-4 * w);
      EXPECT_NEAR(static_cast<double>(gas.VolExpCoef(in)), static_cast<double>(1 / T), 1e-5 / T);
      EXPECT_EQ(HighAccuracyLastState(), before);
      EXPECT_NEAR(static_cast<double>(gas.Fugacity(in)), static_cast<double>(P), 1e-6 * P);
      EXPECT_EQ(Err.CalcErrorCode, 0);
    }
  }
}

// The numeric default derivatives divide by the difference of the
// perturbed arguments as computed: on phi = ln delta + 2.5 ln tau - tau
// their error is the central difference's alone.
TEST_F(HighAccuracyDerived, NumericDefaultDerivatives) {
  testing::TTestIdealFluid gas;
  const Extended tau = 0.37L, delta = 0.011L;
  // phi0_tau = 2.5/tau - 1; central difference error 2.5 h^2 / (3 tau) relative h = 1E-4.
  EXPECT_NEAR(static_cast<double>(gas.PhiIdealTau(tau, delta)), static_cast<double>(2.5L / tau - 1),
              1e-7);
  EXPECT_EQ(gas.PhiResidualDelta(tau, delta), 0);
  EXPECT_EQ(gas.PhiResidualTau(tau, delta), 0);
  // Steam: the defaults agree with the analytic slots to the step's error.
  TSteamIAPWS steam;
  const Extended t = 647.096L / 500, d = 838.025L / 322;
  EXPECT_NEAR(static_cast<double>(steam.THighAccuracyFluid::PhiResidualDelta(t, d)),
              static_cast<double>(steam.PhiResidualDelta(t, d)), 1e-5);
  EXPECT_NEAR(static_cast<double>(steam.THighAccuracyFluid::PhiResidualTau(t, d)),
              static_cast<double>(steam.PhiResidualTau(t, d)), 1e-5);
  EXPECT_NEAR(static_cast<double>(steam.THighAccuracyFluid::PhiIdealTau(t, d)),
              static_cast<double>(steam.PhiIdealTau(t, d)), 1e-7);
}

// The saturation search inverts the equation's own saturation pressure
// (the auxiliary equation's inversion lies 0.002 K off at 640 K); above Pc
// no trial above Tc is kept.
TEST_F(HighAccuracyDerived, DefaultSaturationTemperature) {
  TSteamIAPWS steam;
  for (Extended T : {300.0L, 450.0L, 640.0L}) {
    const Extended P = steam.EquilibriumPressure(T, 0);
    Err.CalcErrorCode = -3;  // a pending warning is cleared on entry
    const Extended Ts = steam.SatTemperature(P, 0);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(Ts), static_cast<double>(T), 1e-3);
  }
  EXPECT_LE(steam.SatTemperature(30000, 0), iapws95::kTc);
}

// A fluid whose pressure does not change with density returns the
// ancillary density; steam's liquid is sharpened onto the equation.
TEST_F(HighAccuracyDerived, RefineSaturatedDensity) {
  // At 1E-60 kg/m3 the ideal gas's pressure vanishes beside its 1E-30 kPa
  // saturation pressure: the first two residuals are equal.
  testing::TTestIdealFluid gas;
  EXPECT_EQ(RefineSatDensity(gas, 50, 1e-60L, 0), 1e-60L);
  TSteamIAPWS steam;
  const Extended rho = RefineSatDensity(steam, 450, IAPWS95SatLiquidDensity(450), 0);
  // IAPWS R6-95(2018) Table 8: rho' = 890.341250 at the ancillary's pressure.
  EXPECT_NEAR(static_cast<double>(rho), 890.341250, 0.01);
  EXPECT_NE(rho, IAPWS95SatLiquidDensity(450));
}

// Steam_IAPWS with set B's transport: the saturated vapour takes the gas
// branch, and a later cached Quality call still sees the solved quality.
class TSetBSteam : public TSteamIAPWS {
 public:
  TSetBSteam() {
    TransportSet = 2;
    TransportCoef[13] = 10;  // viscosity form 1
    TransportCoef[14] = 200;
    TransportCoef[15] = 1000;
    TransportCoef[16] = 1e-5L;
    SetBCoef = {10, 0, 0, -999, 0};
  }
  Extended Transport(bool viscosity, TPropertyInputs& in) override {
    return THighAccuracyFluid::Transport(viscosity, in);
  }
};

TEST_F(HighAccuracyDerived, SetBLeavesTheSolvedQuality) {
  TSetBSteam steam;
  Inputs(steam, 1, 6);
  TPropertyInputs in{400, 1 / steam.EquilibriumVaporDensity(400), 0};
  const Extended mu = steam.Viscosity(in);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // The gas branch: sqrt(T) 1E-12 / A, plus a small dense-gas excess.
  EXPECT_NEAR(static_cast<double>(mu), std::sqrt(400.0) * 1e-7, 1e-7);
  EXPECT_EQ(steam.Quality(in), 1);
}

// The dense-gas viscosity joins its lower branch at a reduced density of
// 0.9 (about 2.65 micropoise for xi = 1; the two sets of published
// constants meet within 0.3 %), is continuous at 2.2 and ends at the
// dilute value at 2.6.
TEST_F(HighAccuracyDerived, DenseGasViscosityIsContinuous) {
  TSteamIAPWS steam;
  const Extended xi = std::pow(steam.CritTemperature, 1.0L / 6) /
                      (std::sqrt(steam.MolWeight) * std::pow(steam.CritPressure / 100, 2.0L / 3));
  const Extended below = DenseGasViscosity(steam, 0, 0.9L);
  const Extended above = DenseGasViscosity(steam, 0, 0.9L + 1e-12L);
  EXPECT_NEAR(static_cast<double>(below * xi * 1e7L), 2.65, 0.01);
  EXPECT_NEAR(static_cast<double>(above), static_cast<double>(below), 3e-3 * below);
  EXPECT_NEAR(static_cast<double>(DenseGasViscosity(steam, 0, 2.2L)),
              static_cast<double>(DenseGasViscosity(steam, 0, 2.2L + 1e-12L)), 1e-9);
  EXPECT_EQ(DenseGasViscosity(steam, 1e-5L, 2.6L), 1e-5L);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  DenseGasViscosity(steam, 1e-5L, 2.61L);
  EXPECT_EQ(Err.CalcErrorCode, 140);
  EXPECT_EQ(Err.MessageArgs[0], "reduced density < 2.6");
}

// Helium's liquid conductivity table: interpolated, its last value at and
// above 5.1 K.
TEST_F(HighAccuracyDerived, HeliumLiquidConductivityTable) {
  EXPECT_NEAR(static_cast<double>(HeliumLiquidConductivity(2.25L)), 0.01515, 1e-9);
  EXPECT_NEAR(static_cast<double>(HeliumLiquidConductivity(4.0L)), 0.0195, 1e-9);
  EXPECT_NEAR(static_cast<double>(HeliumLiquidConductivity(5.05L)), 0.02425, 1e-9);
  EXPECT_EQ(HeliumLiquidConductivity(5.1L), 0.0263L);
  EXPECT_EQ(HeliumLiquidConductivity(6.0L), 0.0263L);
}

// The base surface tension and acentric factor on the fluid's constants.
TEST_F(HighAccuracyDerived, SurfaceTensionAndAcentricFactor) {
  testing::TTestIdealFluid gas;
  gas.InputCount = 1;
  gas.InputCodes = {1, 0, 0};
  TPropertyInputs in{50, 0, 0};
  EXPECT_EQ(gas.SurfaceTension(in), -999);
  EXPECT_EQ(Err.CalcErrorCode, 215);
  gas.SurfTensionTMin = 20;
  gas.SurfTensionTMax = 100;
  gas.SurfTensionCoef = {0.05L, 0.01L, 0};
  gas.SurfTensionExp = {1.25L, 2, 1};
  Err = TErrorState{};
  EXPECT_NEAR(static_cast<double>(gas.SurfaceTension(in)),
              0.05 * std::pow(0.5, 1.25) + 0.01 * 0.25, 1e-15);
  in[0] = 100;
  EXPECT_EQ(gas.SurfaceTension(in), 0);  // T = Tc: no power of a zero base
  in[0] = 101;
  gas.SurfaceTension(in);
  EXPECT_EQ(Err.CalcErrorCode, 137);
  EXPECT_EQ(GetMessageText(137),
            "Temperature is out of range.  The allowable range is 20 K < T < 100 K. The "
            "temperature provided to this function is 101 K.");
  TSteamIAPWS steam;
  EXPECT_NEAR(static_cast<double>(steam.AcentricFactor()), 0.3443, 1e-3);
  // A vapour pressure above Pc/10 at 0.7 Tc would give a negative value.
  struct THighVapourPressure : testing::TTestIdealFluid {
    Extended SatPressure(Extended, Extended) override { return CritPressure / 2; }
  } high;
  EXPECT_EQ(high.AcentricFactor(), 0);
}

}  // namespace
}  // namespace kyv
