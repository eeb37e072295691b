// The reference-equation fluids solved end to end through kyv-solve: their
// saturation pressures, published single-phase states, reported
// critical points, their own transport and its refusals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/property_rows.h"

namespace kyv {
namespace {

using testing::kSI;

class ReferenceFluidsSolve : public testing::PropertyRowsTest {};

// Saturation pressures are those of the fluids' own equations, as their
// publications tabulate them (3E-5; the ancillary equations alone are off by
// up to 8E-3, Helium's at 4.222 K gives 101.315 kPa); Air_ha has a bubble
// line (x = 0) and a dew line (x = 1) of its own.
TEST_F(ReferenceFluidsSolve, SaturationPressures) {
  ExpectRows(kSI, {{"p1 = Pressure(Ammonia, T=223.15, x=0)", 40.8364L, 3e-5L},
                   {"p2 = Pressure(Methane, T=100, x=0)", 34.3755L, 3e-5L},
                   {"p3 = Pressure(Argon, T=90, x=0)", 133.506L, 3e-5L},
                   {"p4 = Pressure(Ammonia, T=373.15, x=0)", 6255.27L, 3e-5L},
                   {"p5 = Pressure(Ethane, T=300, x=0)", 4356.51L, 3e-5L},
                   {"p6 = Pressure(Helium, T=4.222, x=0)", 100.533L, 3e-5L},
                   {"p7 = Pressure(Nitrogen, T=80, x=0)", 136.984L, 3e-5L},
                   {"p8 = Pressure(CarbonDioxide, T=216.592, x=0)", 517.964L, 3e-5L},
                   {"p9 = Pressure(Air_ha, T=80, x=0)", 114.618L, -0.001L},
                   {"p10 = Pressure(Air_ha, T=80, x=1)", 82.321L, -0.001L},
                   // Pure fluids ignore the quality.
                   {"p11 = Pressure(Methane, T=100, x=1)", 34.3755L, 3e-5L},
                   // A two-phase air state from (T, v) reports the dew pressure.
                   {"p12 = Pressure(Air_ha, T=80, v=0.01)", 82.321L, -0.001L}});
}

// Just below the critical temperature (405.4 K) the refined saturated
// densities stay on their own side of the critical density: the liquid is
// the denser phase and has the lower entropy.
TEST_F(ReferenceFluidsSolve, SaturatedPhasesStayApartNearTheCriticalPoint) {
  const auto run = Solve(std::string(kSI) +
                         "\nd0 = Density(Ammonia, T=405.15, x=0)\n"
                         "d1 = Density(Ammonia, T=405.15, x=1)\n"
                         "s0 = Entropy(Ammonia, T=405.15, x=0)\n"
                         "s1 = Entropy(Ammonia, T=405.15, x=1)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = kyv::testing::Values(run.output);
  EXPECT_GT(v.at("d0"), 1 / 0.004444L) << run.output;  // critical density about 225 kg/m3
  EXPECT_LT(v.at("d1"), 1 / 0.004444L) << run.output;
  EXPECT_LT(v.at("s0"), v.at("s1")) << run.output;
}

// Published single-phase states from (T, P): densities at 1E-4, CO2's cp
// and sound speed (difference quotients of the solver) at 1E-3.
TEST_F(ReferenceFluidsSolve, SinglePhaseStates) {
  ExpectRows(kSI, {// Span and Wagner 1996, Table 35
                   {"d1 = Density(CarbonDioxide, T=280, P=500)", 9.7568L, 1e-4L},
                   {"c1 = Cp(CarbonDioxide, T=280, P=500)", 0.87063L, 1e-3L},
                   {"w1 = SoundSpeed(CarbonDioxide, T=280, P=500)", 257.27L, 1e-3L},
                   {"d2 = Density(CarbonDioxide, T=480, P=10000)", 119.65L, 1e-4L},
                   {"c2 = Cp(CarbonDioxide, T=480, P=10000)", 1.1732L, 1e-3L},
                   {"w2 = SoundSpeed(CarbonDioxide, T=480, P=10000)", 328.74L, 1e-3L},
                   // Lemmon et al. 2000, Table A2, mol/L times 28.9586
                   {"d3 = Density(Air_ha, T=100, P=101.325)", 0.12449L * 28.9586L, 1e-4L},
                   {"d4 = Density(Air_ha, T=500, P=200)", 0.048077L * 28.9586L, 1e-4L},
                   {"d5 = Density(Air_ha, T=2000, P=10000)", 0.59094L * 28.9586L, 1e-4L},
                   // Jacobsen et al. 1986, Table 22; Friend et al. 1991, Table A3
                   {"d6 = Density(Nitrogen, T=64, P=20)", 30.9152L * 28.0134L, 1e-4L},
                   {"d7 = Density(Ethane, T=300, P=30000)", 14.781L * 30.07L, 1e-4L},
                   {"d8 = Density(Ethane, T=500, P=10000)", 2.67776L * 30.07L, 1e-4L}});
}

// Air_ha reports its critical point, not the maximum condensation point its
// equation reduces with; "R744" is CarbonDioxide under another name.
TEST_F(ReferenceFluidsSolve, ReportedConstantsAndAliases) {
  ExpectRows(kSI, {{"t1 = T_crit(Air_ha)", 132.5306L, 1e-12L},
                   {"p1 = P_crit(Air_ha)", 3786, 1e-12L},
                   {"v1 = v_crit(Air_ha)", 0.08446088616361763L / 28.9586L, 1e-11L},
                   {"h1 = Enthalpy(CarbonDioxide, T=300, P=8000)", 0, -1e30L},
                   {"h2 = Enthalpy(R744, T=300, P=8000)", 0, -1e30L},
                   {"dh = h2 - h1", 0, -1e-12L},
                   {"k1 = Conductivity(CarbonDioxide, T=300, P=8000)", 0, -1e30L},
                   {"k2 = Conductivity(R744, T=300, P=8000)", 0, -1e30L},
                   {"dk = k2 - k1", 0, -1e-15L}});
}

// Argon's own correlations near zero density at 300 K (22.8347 uPa s and
// 17.8385 mW/(m K) dilute), CO2's and helium's liquid conductivity.
TEST_F(ReferenceFluidsSolve, OwnTransport) {
  ExpectRows(kSI, {{"mu1 = Viscosity(Argon, T=300, P=1)", 22.8347E-6L, 1e-5L},
                   {"k1 = Conductivity(Argon, T=300, P=1)", 17.8385E-3L, 1e-4L},
                   // Helium's liquid conductivity: the last entry of its table.
                   {"k2 = Conductivity(Helium, T=5.1, x=0)", 0.0263L, 1e-12L},
                   // A saturated liquid has transport values.
                   {"mu3 = Viscosity(CarbonDioxide, T=280, x=0)", 0, -1e30L},
                   {"k3 = Conductivity(CarbonDioxide, T=280, x=0)", 0, -1e30L},
                   {"mu4 = Viscosity(Argon, T=100, x=0)", 0, -1e30L},
                   // Dilute carbon dioxide at 300 K conducts about 16.7 mW/(m K).
                   {"k5 = Conductivity(CarbonDioxide, T=300, P=1)", 16.7E-3L, 1e-2L},
                   // Below and from 445 K the critical enhancement takes its
                   // two forms; both sides stay close to each other.
                   {"k6 = Conductivity(CarbonDioxide, T=444.99, P=10000)", 0, -1e30L},
                   {"k7 = Conductivity(CarbonDioxide, T=445.01, P=10000)", 0, -1e30L},
                   {"r7 = k7/k6", 1, 3e-3L},
                   // Near the critical point the enhancement dominates.
                   {"k8 = Conductivity(CarbonDioxide, T=305, P=7500)", 0, -1e30L},
                   {"r8 = k8/k5", 6.4L, 0.1L}});
}

// Near the critical point CO2's conductivity of a saturated state is the
// limit of its own phase's (the critical enhancement's pressure derivative
// taken across the line gave -35 % for the vapour at 300 K), and so is that
// of a state within 0.01 % of the saturation pressure. One call a model.
TEST_F(ReferenceFluidsSolve, ConductivityBesideTheSaturationLineIsItsPhasesLimit) {
  struct Row {
    const char* T;
    const char* Ps;  // the saturation pressure at T, typed
  };
  const Row rows[] = {{"290", "5317.65415496"}, {"300", "6712.98460603"}, {"303", "7188.91040532"}};
  auto k = [&](const std::string& inputs) {
    const auto run =
        Solve(std::string(kSI) + "\nk = Conductivity(CarbonDioxide, " + inputs + ")\n");
    EXPECT_EQ(run.status, 0) << inputs << "\n" << run.output;
    const auto v = testing::Values(run.output);
    return v.count("k") ? v.at("k") : -999.0L;
  };
  for (const Row& row : rows) {
    const long double Ps = std::strtold(row.Ps, nullptr);
    for (int x = 0; x <= 1; ++x) {
      const long double side = x == 0 ? 1 : -1;  // the liquid above its line
      const std::string T = std::string("T=") + row.T;
      const long double saturated = k(T + ", x=" + std::to_string(x));
      const long double near = k(T + ", P=" + testing::Num(Ps * (1 + side * 1e-5L)));
      const long double off = k(T + ", P=" + testing::Num(Ps * (1 + side * 1e-4L)));
      EXPECT_NEAR(saturated, near, 2e-3L * near) << T << " x=" << x;
      EXPECT_NEAR(near, off, 2e-2L * off) << T << " x=" << x;
    }
  }
}

// Air_ha's liquid up to 1.1 times its bubble pressure near its lowest
// temperature answers from its own h and s, typed (213 was given): the
// isentrope there leaves the liquid for wet states at the bubble line.
// One call a model.
TEST_F(ReferenceFluidsSolve, AirLiquidBesideItsBubbleLineFromEnthalpyAndEntropy) {
  struct Case {
    const char* h;
    const char* s;
    long double T, P;  // the state's
  };
  const Case cases[] = {{"-158.343474045", "2.52073661578", 62.0681577L, 8.4702936L},
                        {"-161.802474345", "2.46422017926", 60.25L, 5.8419833L},
                        {"-160.660771335", "2.48305598613", 60.85L, 6.9911644L},
                        {"-158.948855174", "2.5109677049", 61.75L, 7.9028439L},
                        {"-158.187628768", "2.52324079131", 62.15L, 8.7672034L}};
  for (const Case& c : cases) {
    const std::string inputs = std::string("Air_ha, h=") + c.h + ", s=" + c.s + ")";
    for (const char* f : {"Temperature", "Pressure"}) {
      const auto run = Solve(std::string(kSI) + "\nr = " + f + "(" + inputs + "\n");
      const auto v = testing::Values(run.output);
      if (run.status != 0 || !v.count("r")) {
        ADD_FAILURE() << f << "(" << inputs << "\n" << run.output;
        continue;
      }
      if (f[0] == 'T')
        EXPECT_NEAR(v.at("r"), c.T, 1e-6L * c.T) << inputs;
      else
        EXPECT_NEAR(v.at("r"), c.P, 1e-6L * c.P) << inputs;
    }
  }
}

// Argon's correlations take the molar density on either basis: a dense
// state gives the same SI values on the molar basis as on the mass basis.
TEST_F(ReferenceFluidsSolve, ArgonTransportOnTheMolarBasis) {
  const char* rows =
      "\nmu = Viscosity(Argon, T=150, P=5000)\nk = Conductivity(Argon, T=150, P=5000)\n";
  const auto mass = Solve(std::string("$UNITS SI K kPa MASS") + rows);
  const auto molar = Solve(std::string("$UNITS SI K kPa MOLAR") + rows);
  ASSERT_EQ(mass.status, 0) << mass.output;
  ASSERT_EQ(molar.status, 0) << molar.output;
  const auto a = testing::Values(mass.output), b = testing::Values(molar.output);
  ASSERT_TRUE(a.count("mu") && b.count("mu") && a.count("k") && b.count("k"));
  EXPECT_GT(a.at("mu"), 40e-6L);  // well above the dilute gas's 12 uPa s
  EXPECT_NEAR(b.at("mu"), a.at("mu"), a.at("mu") * 1e-11L);
  EXPECT_NEAR(b.at("k"), a.at("k"), a.at("k") * 1e-11L);
}

// The refusals a user meets, with their texts.
TEST_F(ReferenceFluidsSolve, TransportRefusals) {
  const std::string pre = std::string(kSI) + "\na = ";
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"Viscosity(CarbonDioxide, T=400, P=200000)",
       "error 140: Pressure is out of range.  The allowable range is P <= 100 MPa."},
      {"Conductivity(R744, T=400, P=200000)",
       "error 140: Pressure is out of range.  The allowable range is P <= 100 MPa."},
      {"Conductivity(CarbonDioxide, T=1050, P=1000)",
       "error 137: Temperature is out of range.  The allowable range is 200 K <= T <= 1000 K. "
       "The temperature provided to this function is 1050 K."},
      {"Conductivity(CarbonDioxide, T=280, x=0.5)",
       "error 214: Conductivity can not be determined for a two-phase state with a quality of "
       "0.5."},
      {"Viscosity(Argon, T=100, x=0.5)",
       "error 214: Viscosity can not be determined for a two-phase state with a quality of 0.5."},
      {"Conductivity(Argon, T=100, x=0.5)",
       "error 214: Conductivity can not be determined for a two-phase state with a quality of "
       "0.5."},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstError(pre + c.call), c.error) << c.call;
}

// Methane and ethane take the wide-range alkane transport: dilute gas at
// 300 K and saturated liquid at the normal boiling point against published
// values (2 % gas, 3 % liquid, ethane's liquid viscosity 4 %), a dense gas, the
// same values on the molar basis, and no value inside the dome.
TEST_F(ReferenceFluidsSolve, AlkaneTransportOfMethaneAndEthane) {
  ExpectRows(kSI, {{"mu1 = Viscosity(Methane, T=300, P=100)", 11.19E-6L, 0.02L},
                   {"k1 = Conductivity(Methane, T=300, P=100)", 34.4E-3L, 0.02L},
                   {"mu2 = Viscosity(Ethane, T=300, P=100)", 9.36E-6L, 0.02L},
                   {"k2 = Conductivity(Ethane, T=300, P=100)", 21.2E-3L, 0.02L},
                   {"mu3 = Viscosity(Methane, T=111.67, x=0)", 116.9E-6L, 0.03L},
                   {"k3 = Conductivity(Methane, T=111.67, x=0)", 0.1838L, 0.03L},
                   {"mu4 = Viscosity(Ethane, T=184.57, x=0)", 167E-6L, 0.04L},
                   {"k4 = Conductivity(Ethane, T=184.57, x=0)", 0.167L, 0.03L},
                   {"mu5 = Viscosity(Methane, T=300, P=10000)", 13.9E-6L, 0.03L}});
  const char* rows = "\nmu = Viscosity(Ethane, T=250, P=3000)\nk = Conductivity(Methane, T=150, P=3000)\n";
  const auto mass = Solve(std::string("$UNITS SI K kPa MASS") + rows);
  const auto molar = Solve(std::string("$UNITS SI K kPa MOLAR") + rows);
  const auto a = testing::Values(mass.output), b = testing::Values(molar.output);
  ASSERT_TRUE(a.count("mu") && b.count("mu") && a.count("k") && b.count("k")) << mass.output << molar.output;
  EXPECT_NEAR(b.at("mu"), a.at("mu"), a.at("mu") * 1e-11L);
  EXPECT_NEAR(b.at("k"), a.at("k"), a.at("k") * 1e-11L);
  EXPECT_EQ(FirstError(std::string(kSI) + "\na = Viscosity(Methane, T=150, x=0.5)"),
            "error 214: Viscosity can not be determined for a two-phase state with a quality of 0.5.");
  EXPECT_EQ(FirstError(std::string(kSI) + "\na = Conductivity(Ethane, T=250, x=0.5)"),
            "error 214: Conductivity can not be determined for a two-phase state with a quality of "
            "0.5.");
}

}  // namespace
}  // namespace kyv
