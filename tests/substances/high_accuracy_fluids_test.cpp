// The tabulated high-accuracy fluids checked through their equations: normal
// boiling points by the Maxwell construction, the IIR reference state,
// published spot values and the region logic of xenon.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/neon_ethylene_methanol.h"
#include "substances/realfluids/highaccuracy/r23_r125.h"
#include "substances/realfluids/highaccuracy/wide_alkanes.h"
#include "substances/realfluids/highaccuracy/xenon.h"
#include "support/maxwell_refrigerants.h"

namespace kyv {
namespace {

using test::MaxwellCoexistence;
using test::MaxwellSaturationTemperature;

const THighAccuracyFluidData& Fluid(const char* name) {
  const THighAccuracyFluidData* f = FindHighAccuracyFluid(name);
  if (!f) throw std::runtime_error(std::string("no fluid ") + name);
  return *f;
}

// The equations' own normal boiling points (and published ones where the
// equation is an older fit, with a wider tolerance).
TEST(HighAccuracyFluids, NormalBoilingPointsByMaxwellConstruction) {
  struct Row {
    const char* name;
    double Tb, tol;
  };
  const Row rows[] = {
      {"R134a", 247.076, 0.05}, {"R22", 232.35, 0.05}, {"R32", 221.499, 0.05},
      {"R152a", 249.11, 0.05},     {"R123", 300.967, 0.05},     {"Propane", 231.07, 0.05},
      {"n-Butane", 272.62, 0.05},  {"R600", 272.62, 0.05},      {"Isobutane", 261.54, 0.05},
      {"R125", 225.02, 0.05},      {"R23", 191.09, 0.05},
      // Older equation forms against published values.
      {"n-pentane", 309.2, 0.5},   {"Hydrogen", 20.3, 0.5},     {"CarbonMonoxide", 81.6, 0.5},
      {"Isopentane", 301.0, 0.5},  {"RC318", 267.2, 0.5},       {"Propylene", 225.5, 0.5},
      // The Benedict-Webb-Rubin-Starling fit boils at 342.43 K; its own
      // vapour-pressure ancillary gives 101.330 kPa there, so the table is as printed.
      {"n-Hexane", 341.9, 0.6},
      {"Neon", 27.1, 0.5},         {"Ethylene", 169.4, 0.5},    {"Methanol", 337.8, 0.5},
      {"Xenon", 165.1, 0.5},
  };
  for (const Row& row : rows) {
    const TFluidEquations& f = Fluid(row.name).Model;
    const long double Tb = MaxwellSaturationTemperature(f, 101.325L);
    EXPECT_NEAR(static_cast<double>(Tb), row.Tb, row.tol) << row.name;
    EXPECT_TRUE(MaxwellCoexistence(f, Tb).ok) << row.name;
  }
}

// Saturated liquid at 273.15 K of the fluids whose ideal part fixes the IIR
// reference state: h' = 200 kJ/kg and s' = 1 kJ/(kg K).
TEST(HighAccuracyFluids, IIRReferenceState) {
  struct Row {
    const char* name;
    double tol_h, tol_s;
  };
  const Row rows[] = {{"R22", 0.02, 1e-4}, {"R32", 0.02, 1e-4}, {"R125", 0.02, 1e-4},
                      {"Propane", 0.1, 5e-4}};
  for (const Row& row : rows) {
    const TFluidEquations& f = Fluid(row.name).Model;
    const test::TCoexistence c = MaxwellCoexistence(f, 273.15L);
    ASSERT_TRUE(c.ok) << row.name;
    const test::TEquationState st = test::EquationState(f, 273.15L, c.rho_l);
    EXPECT_NEAR(static_cast<double>(st.h), 200.0, row.tol_h) << row.name;
    EXPECT_NEAR(static_cast<double>(st.s), 1.0, row.tol_s) << row.name;
  }
}

// Regression values of R134a's residual part and of single-phase states: the
// equation's own published values.
TEST(HighAccuracyFluids, R134aSpotValues) {
  const THighAccuracyFluidData& r = Fluid("R134a");
  const TPhiResult phi = r.Model.Residual(1.5L, 2.5L, TPhiSelect::All());
  EXPECT_NEAR(static_cast<double>(phi.Value), -4.442955, 5e-7);
  EXPECT_NEAR(static_cast<double>(phi.D), -0.7637445, 1e-7);
  EXPECT_NEAR(static_cast<double>(phi.T), -6.071734, 5e-7);

  struct Row {
    double P, rho, h, s;
  };
  const Row rows[] = {{100, 4.173132, 426.1231, 1.906990}, {1000, 1201.5288, 237.1909, 1.127834}};
  for (const Row& row : rows) {
    const long double rho = test::EquationDensity(r.Model, 300.0L, row.P, row.P > 500 ? 1200 : 4);
    const test::TEquationState st = test::EquationState(r.Model, 300.0L, rho);
    EXPECT_NEAR(static_cast<double>(rho), row.rho, row.rho * 1e-6) << row.P;
    EXPECT_NEAR(static_cast<double>(st.h), row.h, row.h * 1e-6) << row.P;
    EXPECT_NEAR(static_cast<double>(st.s), row.s, row.s * 1e-6) << row.P;
  }
}

// The derivative columns of every residual and ideal part agree with
// difference quotients of the value: a wrong exponent column shows here even
// where the value itself was never published.
TEST(HighAccuracyFluids, DerivativesMatchDifferenceQuotients) {
  const long double points[][2] = {{1.3L, 0.05L}, {1.1L, 0.9L}, {1.6L, 2.6L}, {0.8L, 1.2L}};
  for (const THighAccuracyFluidData* fluid : HighAccuracyFluidList()) {
    for (auto part : {fluid->Model.Ideal, fluid->Model.Residual}) {
      for (const auto& p : points) {
        const long double tau = p[0], delta = p[1], h = 1e-6L;
        const TPhiResult a = part(tau, delta, TPhiSelect::All());
        TPhiSelect sel = TPhiSelect::All();
        const TPhiResult dp = part(tau, delta + h, sel), dm = part(tau, delta - h, sel);
        const TPhiResult tp = part(tau + h, delta, sel), tm = part(tau - h, delta, sel);
        auto near = [&](long double x, long double ref, const char* what) {
          EXPECT_NEAR(static_cast<double>(x), static_cast<double>(ref),
                      1e-6 * (1 + std::fabs(static_cast<double>(ref))))
              << fluid->Name << " " << what << " at tau " << static_cast<double>(tau) << " delta "
              << static_cast<double>(delta);
        };
        near(a.D, (dp.Value - dm.Value) / (2 * h), "D");
        near(a.DD, (dp.D - dm.D) / (2 * h), "DD");
        near(a.T, (tp.Value - tm.Value) / (2 * h), "T");
        near(a.TT, (tp.T - tm.T) / (2 * h), "TT");
        near(a.DT, (tp.D - tm.D) / (2 * h), "DT");
      }
    }
  }
}

// R23's collision integral takes true powers of ln(T/243.91 K): below that
// temperature the odd powers are negative. Values of the correlation worked
// by hand at a dilute, a liquid and a warm gas state.
TEST(HighAccuracyFluids, R23ViscositySignedPowers) {
  struct Row {
    double T, rho, eta;
  };
  const Row rows[] = {{200, 0.01, 9.94750760823444e-06},
                      {200, 20.0, 0.0002551951223125467},
                      {300, 0.5, 1.5135001914777995e-05}};
  for (const Row& row : rows)
    EXPECT_NEAR(static_cast<double>(R23Viscosity(row.T, row.rho)), row.eta, row.eta * 1e-12) << row.T;
  EXPECT_NEAR(static_cast<double>(R23Conductivity(200, 20.0)), 0.12542343752002677, 1e-14);
}

// The alkanes' shared transport against published values (dilute gas and
// liquid, within 5 %): a swapped coefficient of the excess terms would miss by
// far more.
TEST(HighAccuracyFluids, AlkaneTransport) {
  struct Row {
    const char* name;
    double T, P, rhoGuess, eta, lambda;
  };
  const Row rows[] = {{"Propane", 300, 100, 2, 8.2e-6, 0.0184},
                      {"Propane", 250, 1000, 600, 1.61e-4, 0.1186},
                      {"n-Butane", 300, 100, 2.4, 7.4e-6, 0.0164}};
  for (const Row& row : rows) {
    const THighAccuracyFluidData& f = Fluid(row.name);
    const TAlkaneCoefficients& a = *FindAlkaneCoefficients(row.name);
    const long double rho = test::EquationDensity(f.Model, row.T, row.P, row.rhoGuess);
    const long double molar = rho / f.Constants.MolWeight;
    EXPECT_NEAR(static_cast<double>(AlkaneViscositySI(a, f.Constants, row.T, molar)), row.eta, 0.05 * row.eta)
        << row.name << " " << row.T;
    EXPECT_NEAR(static_cast<double>(AlkaneConductivitySI(a, f.Constants, row.T, molar)), row.lambda,
                0.05 * row.lambda)
        << row.name << " " << row.T;
  }
}

// The ancillaries where their branches meet: at R134a's own critical
// temperature theta = 0; above it the liquid stays at 518.2 (every real power
// of a negative base is 0) while the vapour takes |theta|; R32's vapour is
// ideal gas up to and including 220 K; n-hexane's vapour pressure above Tc is
// its value at Tr = 0.999999; neon's liquid at Tc is the critical density.
TEST(HighAccuracyFluids, AncillaryBranches) {
  const TFluidEquations& r134a = Fluid("R134a").Model;
  EXPECT_EQ(r134a.SatPressure(374.18L), 4059.0L);
  EXPECT_EQ(r134a.SatLiquidDensity(374.18L), 518.2L);
  EXPECT_EQ(r134a.SatVaporDensity(374.18L), 516.86L);
  EXPECT_EQ(r134a.SatLiquidDensity(380.0L), 518.2L);
  EXPECT_LT(r134a.SatVaporDensity(380.0L), 516.86L);
  EXPECT_NEAR(static_cast<double>(r134a.SatVaporDensity(380.0L)),
              static_cast<double>(r134a.SatVaporDensity(2 * 374.18L - 380.0L)), 1e-9);

  const TFluidEquations& r32 = Fluid("R32").Model;
  const long double ideal = r32.SatPressure(220) * 52.024L / (8.314471L * 220);
  EXPECT_EQ(r32.SatVaporDensity(220), ideal);
  const long double above = r32.SatVaporDensity(220.0001L);
  EXPECT_GT(std::fabs(static_cast<double>(above - ideal)), 1e-4);  // the other branch

  const TFluidEquations& hexane = Fluid("n-Hexane").Model;
  EXPECT_EQ(hexane.SatPressure(600), hexane.SatPressure(507.85L * 0.999999L));

  // Neon's liquid at Tc: every term vanishes, the critical density exactly.
  const TFluidEquations& neon = Fluid("Neon").Model;
  EXPECT_EQ(neon.SatLiquidDensity(44.49L), 1 / neon.CritVolume);
}

// Methanol's liquid viscosity: at 298.15 K and 101.3 kPa the pressure factor
// is 1 (published: about 5.44E-4 Pa s); compression raises it.
TEST(HighAccuracyFluids, MethanolLiquidViscosity) {
  EXPECT_NEAR(static_cast<double>(MethanolLiquidViscosity(298.15L, 101.3L)), 5.455072563474685e-4, 1e-12);
  EXPECT_GT(MethanolLiquidViscosity(298.15L, 50000), MethanolLiquidViscosity(298.15L, 101.3L));
}

// Which groups of xenon's residual apply where: the boundaries are tested
// strictly or inclusively as the equation defines them.
TEST(HighAccuracyFluids, XenonRegions) {
  constexpr long double dAB = 1.0131868972L, dHigh = 2.1159010009L, dC = 1.0022688917L;
  constexpr long double below = 1 - 1e-12L, above = 1 + 1e-12L;
  struct Row {
    long double tau, delta;
    unsigned groups;
  };
  const Row rows[] = {
      {1.2L, 0.2L, 0},                                  // dilute gas: the base group only
      {1.2L, 0.3690271065L, 0},                         // lower limit of A and C is strict
      {1.2L, 0.5L, kXenonA | kXenonC},                  // A, and C because delta <= 1.0023
      {0.95L, 0.9L, kXenonA | kXenonC | kXenonF},       // F inside its tau band
      {1.2L, dAB, kXenonA | kXenonD},                   // A up to and including the limit
      {1.2L, dAB * above, kXenonB | kXenonD},           // B just above it
      {0.9L, dAB * above, kXenonB | kXenonC | kXenonG}, // tau <= 1 takes C, not D
      {1.0L, 1.5L, kXenonB | kXenonC},                  // tau exactly 1: C, not D
      {1.0L * above, 1.5L, kXenonB | kXenonD},
      {1.0L, dC, kXenonA | kXenonC | kXenonF},          // F includes its upper delta limit
      {1.0L, dC * above, kXenonA | kXenonC | kXenonG},  // G starts just above it
      {0.9L, dHigh * below, kXenonB | kXenonC},
      {0.9L, dHigh, kXenonE},                           // E: dense and above Tc
      {1.2L, dHigh, 0},                                 // dense and below Tc: base only
      {1.017293998L, 0.9L, kXenonA | kXenonC},          // tau band of F and G is strict
  };
  for (const Row& row : rows)
    EXPECT_EQ(XenonResidualGroups(row.tau, row.delta), row.groups)
        << "tau " << static_cast<double>(row.tau) << " delta " << static_cast<double>(row.delta);

  // A and B share their coefficients and differ in tau exponent, and their
  // polynomial vanishes at the boundary: the value is continuous there, the
  // density derivative only at tau = 1.
  const TFluidEquations& xe = Fluid("Xenon").Model;
  for (long double tau : {1.0L, 1.3L}) {
    const TPhiResult a = xe.Residual(tau, dAB, TPhiSelect::All());
    const TPhiResult b = xe.Residual(tau, dAB * above, TPhiSelect::All());
    EXPECT_NEAR(static_cast<double>(a.Value), static_cast<double>(b.Value), 1e-9);
    if (tau == 1.0L)
      EXPECT_NEAR(static_cast<double>(a.D), static_cast<double>(b.D), 1e-9);
    else
      EXPECT_GT(std::fabs(static_cast<double>(a.D - b.D)), 1e-5);
  }
  TPhiSelect sel;
  sel.Value = true;

  // The ideal part's compressed-liquid terms: at delta 1.5 and tau 1.1, not at delta 1.
  EXPECT_TRUE(XenonIdealExtraTerms(1.1L, 1.5L));
  EXPECT_FALSE(XenonIdealExtraTerms(1.1L, 1.0L));
  EXPECT_FALSE(XenonIdealExtraTerms(1.0L, 1.5L));
  const long double plain = std::log(1.5L) + 6.63284367542L - 1.4020567L * 1.1L + 1.5L * std::log(1.1L);
  EXPECT_GT(std::fabs(static_cast<double>(xe.Ideal(1.1L, 1.5L, sel).Value - plain)), 1e-3);
  const long double plain1 = 6.63284367542L - 1.4020567L * 1.1L + 1.5L * std::log(1.1L);
  EXPECT_NEAR(static_cast<double>(xe.Ideal(1.1L, 1.0L, sel).Value), static_cast<double>(plain1), 1e-15);

  // The saturated liquid never falls below the critical density.
  const long double rhoc = 1 / xe.CritVolume;
  for (long double T : {161.4L, 250.0L, 289.0L, 289.7L, 289.73999L, 289.74L, 289.75L, 300.0L})
    EXPECT_GE(xe.SatLiquidDensity(T), rhoc) << static_cast<double>(T);
  EXPECT_EQ(xe.SatLiquidDensity(289.74L), rhoc);
  EXPECT_EQ(xe.SatVaporDensity(289.74L), rhoc);
}

// Neon's ideal part takes a density of zero as 1e-6 instead of failing.
TEST(HighAccuracyFluids, NeonIdealAtZeroDensity) {
  const TFluidEquations& ne = Fluid("Neon").Model;
  TPhiSelect sel;
  sel.Value = true;
  EXPECT_EQ(ne.Ideal(1.2L, 0, sel).Value, ne.Ideal(1.2L, 1e-6L, sel).Value);
  EXPECT_TRUE(std::isfinite(static_cast<double>(ne.Ideal(1.2L, 0, sel).Value)));
}

}  // namespace
}  // namespace kyv
