// The Martin-Hou refrigerants through kyv-solve: values in a model, the
// refusal of a fluid without coefficients at compile time, and the warning
// of a compressed liquid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class MartinHouE2E : public KyvSolveModelTest {
 protected:
  // Each call alone, in SI with K: `property` of `fluid` under `pressure`
  // at T_Crit times each factor (in rising order) rises with T.
  void ExpectRisesWithT(const std::string& fluid, const std::string& pressure, const char* property,
                        std::initializer_list<const char*> factors) {
    long double previous = 0;
    bool first = true;
    for (const char* factor : factors) {
      const std::string call = std::string("a = ") + property + "(" + fluid + ", T=T_Crit(" +
                               fluid + ")*(" + factor + "), P=" + pressure + ")";
      SCOPED_TRACE(call);
      const Outcome run = Run("$UNITS SI K kPa MASS\n" + call + "\n");
      ASSERT_EQ(run.status, 0) << run.output;
      const long double value = Values(run.output).at("a");
      if (!first) {
        EXPECT_GT(value, previous);
      }
      first = false;
      previous = value;
    }
  }

  // One call alone in SI with K: its value, 0 where it fails.
  long double OneInKelvin(const std::string& call) {
    const Outcome run = Run("$UNITS SI K kPa MASS\na = " + call + "\n");
    EXPECT_EQ(run.status, 0) << call << "\n" << run.output;
    const auto values = Values(run.output);
    return values.count("a") ? values.at("a") : 0.0L;
  }

  // A program folder of the program's own files and an empty USERLIB, where
  // a test puts user fluid files (kyv-solve --program-dir).
  std::filesystem::path ProgramFolder() {
    namespace fs = std::filesystem;
    const fs::path program = dir_ / "program";
    fs::create_directories(program / "USERLIB");
    for (const char* name : {"KYV.DFT", "UNITS.TXT", "Constants.txt"})
      fs::copy_file(fs::path(KYV_SOLVE).parent_path() / name, program / name);
    return program;
  }
};

// A one-call model's outcome: the message its case expects (status 1), or
// its one value within `tolerance`.
void ExpectCallGives(const Outcome& run, const char* expected, double value, double tolerance) {
  if (*expected) {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
    return;
  }
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  ASSERT_EQ(values.size(), 1u) << run.output;
  EXPECT_NEAR(value, static_cast<double>(values.begin()->second), tolerance);
}

TEST_F(MartinHouE2E, R134aInAModel) {
  const Outcome run = Solve(
      "$UNITS ENG F PSIA\n"
      "h = Enthalpy(R134a_mh, T=150, P=100)\n"
      "T = Temperature(R134a_mh, P=100, h=h)\n"
      "v = Volume(R134a_mh, T=40, P=100)\n"
      "vf = Volume(R134a_mh, T=40, x=0)\n"
      "m = MolarMass(R717)\n"
      // The compile-time check's placeholder inputs (1, 1) are two-phase: a
      // valid call is not refused for them.
      "cp = Cp(R134a_mh, P=100, h=130)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  EXPECT_NEAR(129.27755, static_cast<double>(values.at("h")), 2e-4);
  EXPECT_NEAR(150, static_cast<double>(values.at("T")), 1e-3);
  EXPECT_EQ(values.at("v"), values.at("vf"));
  EXPECT_NEAR(17.031, static_cast<double>(values.at("m")), 1e-12);
  EXPECT_NEAR(0.24046, static_cast<double>(values.at("cp")), 1e-4);
  EXPECT_NE(run.output.find("warning: Properties for R134a_mh in the subcooled region have been "
                            "estimated assuming the fluid to be incompressible."),
            std::string::npos)
      << run.output;
}

// A compressed liquid named by its h and s (typed as (T, P) gives them) is
// that liquid: its pressure, its label and its cp, as from (T, P).
TEST_F(MartinHouE2E, CompressedLiquidFromEnthalpyAndEntropy) {
  const Outcome run = Solve(
      "$UNITS SI C kPa MASS\n"
      "x = Quality(R134a_mh, h=82.0483972543, s=0.306197910441)\n"
      "P = Pressure(R134a_mh, h=82.0483972543, s=0.306197910441)\n"
      "c = Cp(R134a_mh, h=82.0483972543, s=0.306197910441)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  EXPECT_EQ(values.at("x"), -100);
  EXPECT_NEAR(1245.88512129, static_cast<double>(values.at("P")), 1245.89e-6);
  // Cp(R134a_mh, T=23.7354206098, P=1245.88512129)
  EXPECT_NEAR(1.39871723499, static_cast<double>(values.at("c")), 1e-10);
}

// The critical volume on a molar basis is the one per unit mass times the
// molar mass, as every other substance gives it.
TEST_F(MartinHouE2E, CriticalVolumeOnAMolarBasis) {
  const char* model =
      "v = V_Crit(R134a_mh)\n"
      "m = MolarMass(R134a_mh)\n";
  const Outcome mass = Solve(std::string("$UNITS SI K kPa MASS\n") + model);
  const Outcome molar = Solve(std::string("$UNITS SI K kPa MOLAR\n") + model);
  ASSERT_EQ(mass.status, 0) << mass.output;
  ASSERT_EQ(molar.status, 0) << molar.output;
  const auto perKg = Values(mass.output), perKmol = Values(molar.output);
  EXPECT_NEAR(0.00195233873918, static_cast<double>(perKg.at("v")), 1e-14);
  EXPECT_NEAR(static_cast<double>(perKg.at("v") * perKmol.at("m")),
              static_cast<double>(perKmol.at("v")), 1e-11);
}

// The sets fitted to reference tables, one call per model with the inputs
// typed to 12 digits, against the tables (kelvins, kPa, kg/m3, kJ/kg): the
// bubble and dew pressures and the saturated liquid near 300 K, the latent
// heat there, two vapour or supercritical states and their enthalpy and
// entropy measured from the saturated vapour. R407C's saturation curves,
// liquid density and latent heat are the set table's own, which lie further
// from the tables (its latent heat 3 % low at 300 K).
TEST_F(MartinHouE2E, TableFittedFluidsFollowTheirTables) {
  struct TState {
    double T, P, rho, h, s;
  };
  const struct {
    const char* Fluid;
    double T, Pb, Pd, rhoL, hL, hV, sV;  // saturation at T
    TState vapour[2];
    double satTol, latentTol;
  } fluids[] = {
      {"R141b",
       297.5260864,
       76.76507522,
       76.76507522,
       1234.993356,
       227.7686317,
       454.1349391,
       1.858053351,
       {{328.5714286, 190.6769647, 8.652427578, 476.0217789, 1.86613374},
        {414.2857143, 1354.511383, 58.05983829, 533.1453763, 1.897784227}},
       0.005,
       0.015},
      {"R407C",
       299.3493288,
       1229.210703,
       1055.810012,
       1132.317827,
       238.5587974,
       420.4486538,
       1.746715559,
       {{302.8571429, 198.9713435, 7.023128238, 441.4760263, 1.963857154},
        {422.8571429, 4492.466275, 139.6528309, 521.0627667, 1.915693877}},
       0.02,
       0.04},
      {"R410A",
       300.5077347,
       1763.752208,
       1758.34971,
       1046.91581,
       243.8350774,
       426.4270874,
       1.75746823,
       {{337.1428571, 1503.736245, 44.96685989, 474.9854178, 1.92497225},
        {422.8571429, 4707.734914, 117.6866697, 540.0559997, 1.986226644}},
       0.005,
       0.015},
      {"R404A",
       301.0482561,
       1353.247418,
       1339.590124,
       1029.928373,
       240.7438692,
       377.5168045,
       1.594206021,
       {{337.1428571, 1642.888449, 71.45145186, 414.2433835, 1.696060241},
        {422.8571429, 4954.133538, 182.0806535, 484.6340707, 1.808945583}},
       0.005,
       0.015},
      {"R507A",
       299.999951,
       1346.188534,
       1345.04579,
       1038.690653,
       238.9531101,
       373.1746549,
       1.581070469,
       {{337.1428571, 1633.353592, 71.58616017, 411.071643, 1.687597162},
        {422.8571429, 4919.923465, 181.8265237, 481.4410224, 1.80097287}},
       0.005,
       0.015},
  };
  auto typed = [](double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", x);
    return std::string(text);
  };
  for (const auto& f : fluids) {
    SCOPED_TRACE(f.Fluid);
    const std::string fluid = f.Fluid;
    auto call = [&](const std::string& function, const std::string& inputs) {
      const std::string line = "a = " + function + "(" + fluid + ", " + inputs + ")";
      const Outcome run = Solve("$UNITS SI K kPa MASS\n" + line + "\n");
      EXPECT_EQ(run.status, 0) << line << "\n" << run.output;
      const auto values = Values(run.output);
      return values.count("a") ? static_cast<double>(values.at("a")) : -999.0;
    };
    const std::string sat = "T=" + typed(f.T);
    EXPECT_NEAR(call("Pressure", sat + ", x=0") / f.Pb, 1, f.satTol);
    EXPECT_NEAR(call("Pressure", sat + ", x=1") / f.Pd, 1, f.satTol);
    EXPECT_NEAR(call("Volume", sat + ", x=0") * f.rhoL, 1, 0.01);
    const double hf = call("Enthalpy", sat + ", x=0"), hg = call("Enthalpy", sat + ", x=1");
    const double sg = call("Entropy", sat + ", x=1");
    const double latent = f.hV - f.hL;
    EXPECT_NEAR((hg - hf) / latent, 1, f.latentTol);
    for (const TState& v : f.vapour) {
      SCOPED_TRACE(v.T);
      const std::string tp = "T=" + typed(v.T) + ", P=" + typed(v.P);
      EXPECT_NEAR(call("Volume", tp) * v.rho, 1, 0.02);
      EXPECT_NEAR((call("Enthalpy", tp) - hg) - (v.h - f.hV), 0, 0.015 * latent);
      EXPECT_NEAR((call("Entropy", tp) - sg) - (v.s - f.sV), 0, 0.015 * latent / f.T);
    }
  }
}

// R141b across its tables' saturation range (kelvins, kPa, kJ/kg, kJ/kg-K):
// the bubble pressure within 0.5 % where its miss peaks, and the saturated
// liquid at the cold end measured from the liquid at 0 C (the tables' zero,
// h = 200 and s = 1), h within 1.5 % of the latent heat at 0 C and s within
// 1.5 % of the latent entropy there. The liquid's entropy at 200 K takes
// the vapour-pressure slope's miss 1.6 times over (hfg / T against 0 C's),
// on top of the liquid's of 0 C: it missed by 1.51 %.
TEST_F(MartinHouE2E, R141bFollowsItsTablesToTheColdEndOfTheCurve) {
  const struct {
    const char* T;
    double P;
  } bubble[] = {{"200", 0.2207009937},
                {"222.2134887", 1.439240224},
                {"303.8753074", 96.71006585},
                {"411.5456275", 1466.787735},
                {"455.6091463", 3040.295958}};
  std::string model =
      "$UNITS SI K kPa MASS\n"
      "h0 = Enthalpy(R141b, T=273.15, x=0)\n"
      "s0 = Entropy(R141b, T=273.15, x=0)\n"
      "hfg0 = Enthalpy(R141b, T=273.15, x=1) - h0\n"
      "dh = Enthalpy(R141b, T=200, x=0) - h0\n"
      "ds = Entropy(R141b, T=200, x=0) - s0\n";
  for (size_t i = 0; i < std::size(bubble); ++i)
    model += "p" + std::to_string(i) + " = Pressure(R141b, T=" + bubble[i].T + ", x=0)\n";
  const Outcome run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (size_t i = 0; i < std::size(bubble); ++i) {
    SCOPED_TRACE(bubble[i].T);
    EXPECT_NEAR(static_cast<double>(values.at("p" + std::to_string(i))) / bubble[i].P, 1, 0.005);
  }
  const double hfg0 = static_cast<double>(values.at("hfg0"));
  EXPECT_NEAR(static_cast<double>(values.at("dh")), 119.0692012 - 200, 0.015 * hfg0);
  EXPECT_NEAR(static_cast<double>(values.at("ds")), 0.6553629458 - 1, 0.015 * hfg0 / 273.15);
}

// Within 3 % of Tc the refitted sets still follow their tables: the
// density of vapour and supercritical states within 2 % (R410A's dense
// fluid at 1.028 Tc missed by 2.3 %), the latent heat within 1.5 % (R404A's
// up to 0.9975 Tc, at the tables' temperatures; R507A's at 0.994 Tc, taken
// from the slope of its vapour-pressure curve, missed by 1.8 %);
// and R404A's saturated liquid, taken from the vapour at the bubble
// pressure, rises with T up to Tc (where the equation had no vapour root
// its h fell by 0.3 kJ/kg from 0.9955 to 0.997 Tc).
TEST_F(MartinHouE2E, RefittedFluidsFollowTheirTablesNearTc) {
  const struct {
    const char* Name;
    const char* Call;
    double Table, Tolerance;  // relative
  } cases[] = {
      {"rho404", "1/Volume(R404A, T=345.7142857, P=3759.480189)", 406.3504199, 0.02},
      {"rho141", "1/Volume(R141b, T=491.4285714, P=5495.229349)", 575.2795418, 0.02},
      {"rho141v", "1/Volume(R141b, T=482.8571429, P=4152.839915)", 243.3094439, 0.02},
      {"rho410", "1/Volume(R410A, T=354.2857143, P=6262.130062)", 595.8301400, 0.02},
      {"hfg141", "Enthalpy(R141b, T=474.9396269, x=1) - Enthalpy(R141b, T=474.9396269, x=0)",
       531.2540881 - 485.101839, 0.015},
      {"hfg404", "Enthalpy(R404A, T=343.8351665, x=1) - Enthalpy(R404A, T=343.8351665, x=0)",
       362.5968388 - 326.7774676, 0.015},
      // The tables' fourth row from the last, 0.0025 Tc below theirs.
      {"hfg404a", "Enthalpy(R404A, T=344.4245503, x=1) - Enthalpy(R404A, T=344.4245503, x=0)",
       359.3339694 - 330.1478254, 0.015},
      {"hfg507", "Enthalpy(R507A, T=341.6286612, x=1) - Enthalpy(R507A, T=341.6286612, x=0)",
       360.9528662 - 320.2720204, 0.015},
  };
  std::string model = "$UNITS SI K kPa MASS\n";
  for (const auto& c : cases) model += std::string(c.Name) + " = " + c.Call + "\n";
  constexpr int kSteps = 20;
  for (int i = 0; i <= kSteps; ++i)
    model += "hl" + std::to_string(i) + " = Enthalpy(R404A, T=T_Crit(R404A)*(0.995+0.00025*" +
             std::to_string(i) + "), x=0)\n";
  const Outcome run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    EXPECT_NEAR(static_cast<double>(values.at(c.Name)) / c.Table, 1, c.Tolerance);
  }
  for (int i = 1; i <= kSteps; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(values.at("hl" + std::to_string(i)), values.at("hl" + std::to_string(i - 1)));
  }
}

// R141b's Pc lies 1 % above the end of its vapour-pressure curve; just below
// Tc its liquid, joined there to the fluid of Tc, does not grow as the
// pressure rises through Pc (it grew between 0.999 and 1.001 Pc where the
// liquid of Tc was denser than that fluid).
TEST_F(MartinHouE2E, R141bLiquidNearTcDoesNotGrowAsThePressurePassesPc) {
  std::string model = "$UNITS SI K kPa MASS\n";
  constexpr int kSteps = 16;
  auto name = [](int j, int i) { return std::to_string(j) + "_" + std::to_string(i); };
  for (int j = 1; j <= 3; ++j)
    for (int i = 0; i <= kSteps; ++i) {
      model += "v" + name(j, i) + " = Volume(R141b, T=T_Crit(R141b)*(1-0.00005*" +
               std::to_string(j + 1) + "), P=P_Crit(R141b)*(0.996+0.0005*" + std::to_string(i) +
               "))\n";
      // The change in mm3/kg, as the solution prints only a few digits.
      if (i > 0)
        model += "d" + name(j, i) + " = 1E9*(v" + name(j, i) + " - v" + name(j, i - 1) + ")\n";
    }
  const Outcome run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= kSteps; ++i) {
      SCOPED_TRACE(name(j, i));
      EXPECT_LE(values.at("d" + name(j, i)), 0);
    }
}

// A user's blend whose bubble line ends below its Pc (the two-curve
// fixture with Pc raised from 589.8 to 600 psia; bubble 4071.8 kPa at Tc):
// between the two the isobar runs from the liquid through Tc into the fluid,
// and (P, h) gives a state of that h on it. A quality taken at 0.99 Tc was
// answered, a wet state whose own pressure is 3600 to 3690 kPa.
TEST_F(MartinHouE2E, BlendIsobarBetweenItsBubbleLineAtTcAndPcHasNoWetState) {
  namespace fs = std::filesystem;
  const fs::path program = ProgramFolder();
  std::ifstream in(fs::path(KYV_TEST_FIXTURES) / "martinhou" / "MYBLEND.MHE", std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  const size_t pc = text.find("\n589.8\n");
  ASSERT_NE(pc, std::string::npos);
  text.replace(pc, 7, "\n600\n");
  std::ofstream(program / "USERLIB" / "MYBLEND.MHE", std::ios::binary) << text;
  std::string model = "$UNITS SI K kPa MASS\n";
  const char* const enthalpies[] = {"150", "200", "250"};  // kJ/kg
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i), inputs = std::string("P=4100, h=") + enthalpies[i];
    model += "t" + n + " = Temperature(MyBlend, " + inputs + ")\n";
    model += "x" + n + " = Quality(MyBlend, " + inputs + ")\n";
    model += "h" + n + " = Enthalpy(MyBlend, T=t" + n + ", P=4100)\n";
  }
  const Outcome run = Run(model, "--program-dir " + program.string() + " ");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    SCOPED_TRACE(enthalpies[i]);
    EXPECT_EQ(values.at("x" + n), i < 2 ? -100 : 100);
    EXPECT_NEAR(static_cast<double>(values.at("h" + n)), std::stod(enthalpies[i]), 1e-6);
  }
}

// R407C glides 5 to 7 K between its bubble and dew lines; R410A and R507A
// hardly at all; the blends' transport comes from their own correlations,
// in the liquid and in the vapour alike.
TEST_F(MartinHouE2E, BlendsGlideAndCarryTheirTransport) {
  const Outcome run = Solve(
      "$UNITS SI K kPa MASS\n"
      "g407 = Temperature(R407C, P=500, x=1) - Temperature(R407C, P=500, x=0)\n"
      "g410 = Temperature(R410A, P=500, x=1) - Temperature(R410A, P=500, x=0)\n"
      "g507 = Temperature(R507A, P=500, x=1) - Temperature(R507A, P=500, x=0)\n"
      "x = Quality(R407C, P=500, T=(Temperature(R407C, P=500, x=1) + Temperature(R407C, P=500, "
      "x=0))/2)\n"
      "muv = Viscosity(R410A, T=337.1428571, P=1503.736245)\n"
      "kv = Conductivity(R404A, T=337.1428571, P=1642.888449)\n"
      "mul = Viscosity(R507A, T=280, P=2000)\n"
      "mu141 = Viscosity(R141b, T=414.2857143, P=1354.511383)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  auto at = [&](const char* name) { return static_cast<double>(values.at(name)); };
  EXPECT_GT(at("g407"), 5);
  EXPECT_LT(at("g407"), 7);
  EXPECT_LT(std::fabs(at("g410")), 0.2);
  EXPECT_EQ(at("g507"), 0);
  EXPECT_GT(at("x"), 0.3);
  EXPECT_LT(at("x"), 0.7);
  // The tables' values of these states: 1.514E-5 Pa s, 0.01861 W/(m K),
  // 1.313E-5 Pa s.
  EXPECT_NEAR(at("muv") / 1.514262084e-05, 1, 0.05);
  EXPECT_NEAR(at("kv") / 0.01861373501, 1, 0.05);
  EXPECT_GT(at("mul"), 5 * at("muv"));
  EXPECT_NEAR(at("mu141") / 1.312551028e-05, 1, 0.05);
}

// A blend's wet state, as its (T, x) call gives it (its pressure between
// the bubble and dew curves with x, the vapour end's values at that
// pressure), typed to 12 digits and asked for again by every pair of its
// values, gives back its temperature (its pressure, given T) and quality; the last state lies near
// the bubble line, which the dew line's ends would take for a liquid.
TEST_F(MartinHouE2E, BlendWetStatesComeBackFromEveryPair) {
  const struct {
    const char* Fluid;
    double T, x;
    const char *P, *h, *u, *s, *v;
  } states[] = {
      {"R407C", -20, 0.3, "260.983521519", "93.7424437785", "86.8847678565", "0.385254417678",
       "0.0262704087776"},
      {"R410A", 10, 0.9, "1084.94736048", "260.776007811", "237.385981597", "0.943863239554",
       "0.0215538571879"},
      {"R404A", -30, 0.02, "207.744139384", "16.7709026068", "16.2257646598", "0.0700376773066",
       "0.00262349712983"},
  };
  for (const auto& st : states) {
    SCOPED_TRACE(st.Fluid);
    const std::string T = "T=" + std::to_string(static_cast<int>(st.T)),
                      P = std::string("P=") + st.P, h = std::string("h=") + st.h,
                      u = std::string("u=") + st.u, s = std::string("s=") + st.s,
                      v = std::string("v=") + st.v;
    const std::pair<std::string, std::string> pairs[] = {{T, h}, {T, u}, {T, s}, {T, v}, {P, h},
                                                         {P, u}, {P, s}, {P, v}, {h, s}, {h, v},
                                                         {u, s}, {u, v}, {s, v}};
    std::string model = "$UnitSystem SI C kPa kJ mass\n";
    for (size_t i = 0; i < std::size(pairs); ++i) {
      const std::string inputs = st.Fluid + (", " + pairs[i].first) + ", " + pairs[i].second;
      // The pairs with T are asked for the pressure.
      const char* function = pairs[i].first == T ? "Pressure" : "Temperature";
      model += "y" + std::to_string(i) + " = " + function + "(" + inputs + ")\n";
      model += "x" + std::to_string(i) + " = Quality(" + inputs + ")\n";
    }
    const Outcome run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (size_t i = 0; i < std::size(pairs); ++i) {
      SCOPED_TRACE(pairs[i].first + ", " + pairs[i].second);
      const double y = static_cast<double>(values.at("y" + std::to_string(i)));
      if (pairs[i].first == T)
        EXPECT_NEAR(std::stod(st.P) / y, 1, 1e-9);
      else
        EXPECT_NEAR(st.T, y, 1e-6);
      EXPECT_NEAR(st.x, static_cast<double>(values.at("x" + std::to_string(i))), 1e-8);
    }
  }
}

// The fitted sets in a model: Ammonia_mh and R717 are one fluid, as are Propane_mh
// and R290; a (P, h) state returns the temperature it came from; published
// saturation pressures at 40 F (73.3 and 78.5 psia, within 0.5 %).
TEST_F(MartinHouE2E, AmmoniaAndPropaneInAModel) {
  const Outcome run = Solve(
      "$UNITS ENG F PSIA\n"
      "p1 = Pressure(Ammonia_mh, T=40, x=1)\n"
      "p2 = Pressure(R290, T=40, x=0)\n"
      "h1 = Enthalpy(R717, T=150, P=100)\n"
      "h2 = Enthalpy(Ammonia_mh, T=150, P=100)\n"
      "T1 = Temperature(Ammonia_mh, P=100, h=h1)\n"
      "s3 = Entropy(Propane_mh, T=100, P=50)\n"
      "s4 = Entropy(R290, T=100, P=50)\n"
      "T3 = Temperature(R290, P=50, s=s3)\n"
      "cp = Cp(Propane_mh, T=100, P=50)\n"
      "c = SoundSpeed(R717, T=100, P=50)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  EXPECT_NEAR(73.3, static_cast<double>(values.at("p1")), 0.005 * 73.3);
  EXPECT_NEAR(78.5, static_cast<double>(values.at("p2")), 0.005 * 78.5);
  EXPECT_EQ(values.at("h1"), values.at("h2"));
  EXPECT_NEAR(150, static_cast<double>(values.at("T1")), 1e-3);
  EXPECT_EQ(values.at("s3"), values.at("s4"));
  EXPECT_NEAR(100, static_cast<double>(values.at("T3")), 1e-3);
  EXPECT_GT(values.at("cp"), 0.3L);
  EXPECT_GT(values.at("c"), 1000.0L);
}

// (P, h) and (P, s) undo the (T, P) call: a compressed liquid below and
// above Pc, where the forward call adds the flow work of the pressure above
// saturation to the liquid's enthalpy, and a fluid above Tc and Pc.
TEST_F(MartinHouE2E, PressureWithEnthalpyOrEntropyGivesBackTheState) {
  const struct {
    const char* Fluid;
    double T, P;
    bool Liquid;
  } states[] = {{"R134a_mh", 20, 2000, true},   {"R22_mh", 20, 2000, true},
                {"Ammonia_mh", 20, 2000, true}, {"R134a_mh", -30, 300, true},
                {"R134a_mh", 20, 12000, true},  {"R22_mh", 20, 12000, true},
                {"R134a_mh", 150, 8000, false}, {"R22_mh", 60, 1000, false}};
  std::string model = "$UnitSystem SI C kPa kJ mass\n";
  for (std::size_t i = 0; i < std::size(states); ++i) {
    const auto& st = states[i];
    const std::string n = std::to_string(i), f = st.Fluid;
    const std::string tp = "T=" + std::to_string(st.T) + ", P=" + std::to_string(st.P);
    const std::string p = "P=" + std::to_string(st.P);
    model += "h" + n + " = Enthalpy(" + f + ", " + tp + ")\n" +
             "s" + n + " = Entropy(" + f + ", " + tp + ")\n" +
             "v" + n + " = Volume(" + f + ", " + tp + ")\n" +
             "Th" + n + " = Temperature(" + f + ", " + p + ", h=h" + n + ")\n" +
             "sh" + n + " = Entropy(" + f + ", " + p + ", h=h" + n + ")\n" +
             "vh" + n + " = Volume(" + f + ", " + p + ", h=h" + n + ")\n" +
             "Ts" + n + " = Temperature(" + f + ", " + p + ", s=s" + n + ")\n" +
             "hs" + n + " = Enthalpy(" + f + ", " + p + ", s=s" + n + ")\n" +
             "vs" + n + " = Volume(" + f + ", " + p + ", s=s" + n + ")\n" +
             "x" + n + " = Quality(" + f + ", " + p + ", h=h" + n + ")\n";
  }
  const Outcome run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  auto at = [&](const std::string& name) { return static_cast<double>(values.at(name)); };
  for (std::size_t i = 0; i < std::size(states); ++i) {
    const std::string n = std::to_string(i);
    SCOPED_TRACE(std::string(states[i].Fluid) + " " + std::to_string(states[i].T) + " C " +
                 std::to_string(states[i].P) + " kPa");
    EXPECT_NEAR(states[i].T, at("Th" + n), 1e-6);
    EXPECT_NEAR(states[i].T, at("Ts" + n), 1e-6);
    EXPECT_NEAR(at("h" + n), at("hs" + n), 1e-6 * std::fabs(at("h" + n)) + 1e-9);
    EXPECT_NEAR(at("s" + n), at("sh" + n), 1e-8);
    EXPECT_NEAR(at("v" + n), at("vh" + n), 1e-8 * at("v" + n));
    EXPECT_NEAR(at("v" + n), at("vs" + n), 1e-8 * at("v" + n));
    EXPECT_EQ(at("x" + n), states[i].Liquid ? -100 : 100);
  }
  for (const char* fluid : {"R134a_mh", "R22_mh", "Ammonia_mh"})
    EXPECT_NE(run.output.find(std::string("warning: Properties for ") + fluid +
                              " in the subcooled region have been estimated assuming the fluid "
                              "to be incompressible."),
              std::string::npos)
        << run.output;
}

// The fitted transport groups of R22_mh, Ammonia_mh and Propane_mh follow the
// high-accuracy fluids they came from: dilute gas within 1 %, saturated
// liquid within 3 % (the cubic's largest miss over its range is 2.4 %).
TEST_F(MartinHouE2E, FittedTransportFollowsItsSource) {
  const Outcome run = Solve(
      "$UNITS SI K kPa MASS\n"
      "m1 = Viscosity(R22_mh, T=300, P=10)/Viscosity(R22, T=300, P=10)\n"
      "m2 = Viscosity(R22_mh, T=260, x=0)/Viscosity(R22, T=260, x=0)\n"
      "k1 = Conductivity(R22_mh, T=350, P=10)/Conductivity(R22, T=350, P=10)\n"
      "k2 = Conductivity(R22_mh, T=300, x=0)/Conductivity(R22, T=300, x=0)\n"
      "m3 = Viscosity(Ammonia_mh, T=400, P=10)/Viscosity(Ammonia, T=400, P=10)\n"
      "m4 = Viscosity(R717, T=260, x=0)/Viscosity(Ammonia, T=260, x=0)\n"
      "k3 = Conductivity(Ammonia_mh, T=300, P=10)/Conductivity(Ammonia, T=300, P=10)\n"
      "k4 = Conductivity(Ammonia_mh, T=300, x=0)/Conductivity(Ammonia, T=300, x=0)\n"
      "m5 = Viscosity(Propane_mh, T=300, P=10)/Viscosity(Propane, T=300, P=10)\n"
      "m6 = Viscosity(R290, T=250, x=0)/Viscosity(Propane, T=250, x=0)\n"
      "k5 = Conductivity(Propane_mh, T=400, P=10)/Conductivity(Propane, T=400, P=10)\n"
      "k6 = Conductivity(Propane_mh, T=300, x=0)/Conductivity(Propane, T=300, x=0)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (const char* gas : {"m1", "k1", "m3", "k3", "m5", "k5"})
    EXPECT_NEAR(1, static_cast<double>(values.at(gas)), 0.01) << gas;
  for (const char* liquid : {"m2", "k2", "m4", "k4", "m6", "k6"})
    EXPECT_NEAR(1, static_cast<double>(values.at(liquid)), 0.03) << liquid;
}

// The coefficient sets hold to twice the critical temperature; there a state
// and its (P, h) inverse still solve, above it every pair that reaches such
// a state stops with the range, which names both ends (R134a gave h =
// -227127 kJ/kg at 9000 C).
TEST_F(MartinHouE2E, StatesAboveTwiceTheCriticalTemperatureStop) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const Outcome inside = Solve(si + "h = Enthalpy(R134a_mh, T=475, P=100)\nT = Temperature(R134a_mh, P=100, h=h)\n");
  ASSERT_EQ(inside.status, 0) << inside.output;
  EXPECT_NEAR(791.3953, static_cast<double>(Values(inside.output).at("h")), 1e-3);
  EXPECT_NEAR(475, static_cast<double>(Values(inside.output).at("T")), 1e-3);
  const struct {
    const char* call;
    const char* message;
  } beyond[] = {
      {"h = Enthalpy(R134a_mh, T=9000, P=100)",
       "error 137: Temperature is out of range.  The allowable range is 149.7 < T [K] < 748.5. The "
       "temperature provided to this function is 9273 K."},
      {"t = Temperature(R134a_mh, P=100, h=900)", "allowable range is 149.7 < T [K] < 748.5."},
      {"h = Enthalpy(R22_mh, T=470, P=100)", "allowable range is 123.2 < T [K] < 738.3."},
      {"s = Entropy(Ammonia_mh, T=540, P=100)", "allowable range is 200 < T [K] < 810.9."},
  };
  for (const auto& c : beyond) {
    const Outcome run = Run(si + c.call + "\n");
    EXPECT_EQ(run.status, 1) << c.call;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

// Each call alone through kyv-solve: the refusals name what the model
// cannot give, the inverses of a compressed liquid give back the forward
// call's pressure or temperature.
TEST_F(MartinHouE2E, LiquidAndRangeEdgesAsAUserMeetsThem) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const struct {
    const char* Call;
    const char* Expected;  // the error line, or "" for a value
    double Value;
  } cases[] = {
      // The incompressible liquid has no compressibility to give a speed.
      {"c = SoundSpeed(R22_mh, T=42.25, P=2059)",
       "error 142: SoundSpeed data are not available for these conditions.", 0},
      {"c = SoundSpeed(R12, T=4.15, P=1000)",
       "error 142: SoundSpeed data are not available for these conditions.", 0},
      {"c = SoundSpeed(R134a_mh, T=20, x=0)",
       "error 142: SoundSpeed data are not available for these conditions.", 0},
      // The vapour's speed stays the equation's (CoolProp: 146.63 m/s).
      {"c = SoundSpeed(R134a_mh, T=6.85, x=1)", "", 146.63},
      // The liquid's enthalpy lies between the saturated ends of its
      // temperature: from T the wet state of that enthalpy answers, at the
      // saturation pressure.
      {"p = Pressure(R134a_mh, T=55.607789, h=Enthalpy(R134a_mh, T=55.607789, P=5502.29))", "",
       1513.51620742},
      {"p = Pressure(R22_mh, T=20, h=Enthalpy(R22_mh, T=20, P=2000))", "", 909.649583453},
      // A wet state beyond the enthalpies of the liquid's range stays wet.
      {"x = Quality(R134a_mh, T=0, h=Enthalpy(R134a_mh, T=0, x=0.2))", "", 0.2},
      // Entropy, energy and volume of the liquid do not depend on its pressure.
      {"p = Pressure(R134a_mh, T=55.607789, s=Entropy(R134a_mh, T=55.607789, P=5502.29))",
       "error 142: Pressure data are not available for these conditions.", 0},
      {"h = Enthalpy(R134a_mh, T=55.607789, v=Volume(R134a_mh, T=55.607789, P=5502.29))",
       "error 142: Enthalpy data are not available for these conditions.", 0},
      {"p = Pressure(R22_mh, T=20, u=IntEnergy(R22_mh, T=20, P=3000))",
       "error 142: Pressure data are not available for these conditions.", 0},
      // What does not depend on it is still answered.
      {"v = Volume(R134a_mh, T=20, s=Entropy(R134a_mh, T=20, P=3000))", "", 0.000815718207},
      {"p = Pressure(R134a_mh, T=20, v=1e-6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 16266.", 0},
      {"T = Temperature(R22_mh, P=12240.2, h=Enthalpy(R22_mh, T=70, P=12240.2))", "", 70},
      {"h = Enthalpy(R134a_mh, T=-270, P=0.001)",
       "error 137: Temperature is out of range.  The allowable range is 149.7 < T [K] < 748.5. "
       "The temperature provided to this function is 3.15 K.",
       0},
      {"p = Pressure(R12, T=-200, x=0)",
       "error 137: Temperature is out of range.  The allowable range is 154.1 < T [K] < 770.3. "
       "The temperature provided to this function is 73.15 K.",
       0},
      {"T = Temperature(R134a_mh, P=1e-5, x=0)", "allowable range is 149.7 < T [K] < 748.5.", 0},
      {"h = Enthalpy(R134a_mh, T=20, P=1e6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 16266.", 0},
      {"h = Enthalpy(R22_mh, T=20, P=0)",
       "error 144: The absolute pressure supplied to this property function is negative.", 0},
      {"h = Enthalpy(Ammonia_mh, T=20, P=-10)",
       "error 144: The absolute pressure supplied to this property function is negative.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    // The sound speed against CoolProp within 0.5 %, the rest to 1e-6.
    const double tolerance = c.Value > 100 && c.Value < 200 ? 0.005 * c.Value : 1e-6 * c.Value;
    ExpectCallGives(Run(si + c.Call + "\n"), c.Expected, c.Value, tolerance);
  }
}

// Above Pc the liquid's enthalpy rises with T up to Tc, as the (T, P) rule
// makes it (the saturated liquid with the flow work of the pressure) and,
// in a band below Tc, joined to the fluid of Tc, and the fluid's from Tc
// up. (P, h) of each state gives back its temperature, or, for a liquid
// whose enthalpy the fluid above Tc has too, that fluid, whose own enthalpy
// is the input.
TEST_F(MartinHouE2E, LiquidEnthalpyAbovePcRisesUpToTc) {
  for (const char* fluid : {"R22_mh", "R134a_mh", "R12", "Propane_mh"}) {
    SCOPED_TRACE(fluid);
    const std::string f = fluid;
    std::string model = "$UNITS SI K kPa MASS\ntc = T_crit(" + f + ")\npc = P_crit(" + f + ")\n";
    const double ratios[] = {0.78, 0.85, 0.95, 0.999, 0.99999, 1.00001, 1.001, 1.05};
    const double pressures[] = {1.1, 1.5, 2.46, 3.9};
    int n = 0;
    for (double pr : pressures)
      for (double tr : ratios) {
        const std::string i = std::to_string(n++), p = std::to_string(pr) + "*pc";
        const std::string tp = "T=" + std::to_string(tr) + "*tc, P=" + p;
        model += "h" + i + " = Enthalpy(" + f + ", " + tp + ")\n" + "Tb" + i + " = Temperature(" +
                 f + ", P=" + p + ", h=h" + i + ")/tc\n" + "hb" + i + " = Enthalpy(" + f +
                 ", T=Tb" + i + "*tc, P=" + p + ")\n";
      }
    const Outcome run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    auto at = [&](const std::string& name) { return static_cast<double>(values.at(name)); };
    n = 0;
    for (double pr : pressures) {
      double previous = -1e300;
      for (double tr : ratios) {
        const std::string i = std::to_string(n++);
        SCOPED_TRACE(std::to_string(tr) + " Tc, " + std::to_string(pr) + " Pc");
        // The liquids rise to Tc, the fluids from it; Propane_mh's saturated
        // liquid turns down from 0.99954 Tc, and its liquids with it.
        if (tr != 1.00001 && !(f == "Propane_mh" && tr == 0.99999)) {
          EXPECT_GT(at("h" + i), previous);
        }
        previous = at("h" + i);
        EXPECT_NEAR(at("h" + i), at("hb" + i), 1e-9 * std::fabs(at("h" + i)));
        if (std::fabs(tr - at("Tb" + i)) > 1e-8) {
          EXPECT_LT(tr, 1);
          EXPECT_GT(at("Tb" + i), 1);
        }
      }
    }
  }
}

// Every fluid with an equation, at the edges of its range and within 2 % of
// its saturation pressure on either side: each state solves, is of the
// phase its pressure says, has a positive volume, and (P, h) gives back its
// temperature, and (T, h) of a liquid the wet state of its enthalpy at the
// saturation pressure. Just outside the range each
// call stops with the range.
TEST_F(MartinHouE2E, RangeEdgesAndSaturationBandOfEveryFluid) {
  const struct {
    const char* Fluid;
    const char* Lowest;  // K, as the model writes it
    const char* Top = "4";  // the top of the range, of Pc
  } fluids[] = {{"R11", "0.4*tc"},     {"R12", "0.4*tc"},     {"R13", "0.4*tc"},
                {"R14", "0.4*tc"},     {"R22_mh", "123.15"},  {"R114", "0.4*tc"},
                {"R500", "0.4*tc"},    {"R502", "0.4*tc"},    {"R134a_mh", "0.4*tc"},
                {"Ammonia_mh", "200"}, {"Propane_mh", "180"}, {"R508B", "0.4*tc", "2.2"},
                {"R141b", "200"},      {"R407C", "200"},      {"R410A", "359.67/1.8"},
                {"R404A", "200"},      {"R507A", "200"}};
  const double reduced[] = {0.55, 0.7, 0.85};
  const double band[] = {0.98, 0.99, 0.999, 1.001, 1.01, 1.02};
  for (const auto& fl : fluids) {
    SCOPED_TRACE(fl.Fluid);
    const std::string f = fl.Fluid, top = std::string(fl.Top) + "*pc";
    const std::string head = "$UNITS SI K kPa MASS\ntc = T_crit(" + f + ")\npc = P_crit(" + f +
                             ")\ntmin = " + fl.Lowest + "\n";
    std::string model = head;
    int n = 0;
    for (double tr : reduced) {
      const std::string t = "max(" + std::to_string(tr) + "*tc, tmin*1.01)";
      // The band lies about the bubble line on the liquid's side and about
      // the dew line on the vapour's (one line but for a blend).
      const std::string ps = "ps" + std::to_string(n), pd = "pd" + std::to_string(n);
      model += ps + " = Pressure(" + f + ", T=" + t + ", x=0)\n";
      model += pd + " = Pressure(" + f + ", T=" + t + ", x=1)\n";
      for (double k : band) {
        const std::string i = std::to_string(n++);
        const std::string p = std::to_string(k) + "*" + (k > 1 ? ps : pd),
                          tp = "T=" + t + ", P=" + p;
        model += "t" + i + " = " + t + "\np" + i + " = " + p + "\n" + "h" + i + " = Enthalpy(" + f +
                 ", " + tp + ")\n" + "v" + i + " = Volume(" + f + ", " + tp + ")\n" + "x" + i +
                 " = Quality(" + f + ", " + tp + ")\n" + "Th" + i + " = Temperature(" + f +
                 ", P=p" + i + ", h=h" + i + ")\n";
        if (k > 1)
          model += "Ph" + i + " = Pressure(" + f + ", T=t" + i + ", h=h" + i + ")\nhf" + i +
                   " = Enthalpy(" + f + ", T=t" + i + ", x=0)\n";
      }
    }
    // The edges themselves.
    model += "hf_low = Enthalpy(" + f + ", T=tmin*1.000001, x=0)\n" + "hg_low = Enthalpy(" + f +
             ", T=tmin*1.000001, x=1)\n" + "vl_low = Volume(" + f + ", T=tmin*1.000001, P=2*pl)\n" +
             "pl = Pressure(" + f + ", T=tmin*1.000001, x=0)\n" + "vg_low = Volume(" + f +
             ", T=tmin*1.000001, P=pl/2)\n" + "v_top = Volume(" + f +
             ", T=2*tc*0.999999, P=" + top + "*0.999999)\n" + "v_topl = Volume(" + f +
             ", T=2*tc*0.999999, P=pc/2)\n";
    const Outcome run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    auto at = [&](const std::string& name) { return static_cast<double>(values.at(name)); };
    for (const auto& [name, value] : values) EXPECT_TRUE(std::isfinite(static_cast<double>(value))) << name;
    for (const char* v : {"vl_low", "vg_low", "v_top", "v_topl"}) EXPECT_GT(at(v), 0) << v;
    EXPECT_LT(at("hf_low"), at("hg_low"));
    n = 0;
    for (double tr : reduced) {
      const std::string ps = "ps" + std::to_string(n), pd = "pd" + std::to_string(n);
      for (double k : band) {
        const std::string i = std::to_string(n++);
        SCOPED_TRACE(std::to_string(tr) + " Tc, " + std::to_string(k) + " Psat");
        EXPECT_GT(at("v" + i), 0);
        EXPECT_EQ(at("x" + i), k > 1 ? -100 : 100);
        EXPECT_NEAR(at("t" + i), at("Th" + i), 1e-6 * at("t" + i));
        // A liquid's enthalpy below the saturated liquid's names that
        // liquid again; one between the saturated ends of its temperature
        // names the wet state, at the saturation pressure or, for a blend,
        // between its dew and bubble pressures.
        if (k < 1) continue;
        const double ph = at("Ph" + i), p = at("p" + i);
        const bool liquid = std::fabs(ph - p) <= 1e-6 * p;
        if (at("h" + i) < at("hf" + i)) {
          EXPECT_TRUE(liquid) << ph << " for the liquid at " << p;
        } else {
          EXPECT_GE(ph, at(pd) * (1 - 1e-6));
          EXPECT_LE(ph, at(ps) * (1 + 1e-6));
        }
      }
    }
    const struct {
      std::string Call;
      const char* Error;
    } outside[] = {
        {"h = Enthalpy(" + f + ", T=tmin*0.999, P=100)", "error 137: "},
        {"p = Pressure(" + f + ", T=tmin*0.999, x=0)", "error 137: "},
        {"h = Enthalpy(" + f + ", T=2*tc*1.001, P=100)", "error 137: "},
        {"h = Enthalpy(" + f + ", T=1.5*tc, P=" + top + "*1.001)", "error 140: "},
        {"t = Temperature(" + f + ", P=" + top + "*1.001, h=100)", "error 140: "},
    };
    for (const auto& c : outside) {
      SCOPED_TRACE(c.Call);
      const Outcome refused = Run(head + c.Call + "\n");
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.output.rfind(c.Error, 0), 0u) << refused.output;
    }
  }
}

// A fluid of a user's ".MHE" file is named in the warning of a compressed
// liquid (once "Properties for  in the subcooled region ..."), also when an
// editor put a byte-order mark before its name.
TEST_F(MartinHouE2E, AUserFileFluidIsNamedInItsWarnings) {
  namespace fs = std::filesystem;
  const fs::path program = ProgramFolder();
  std::ifstream in(fs::path(KYV_TEST_FIXTURES) / "martinhou" / "MYR134A.MHE", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::ofstream(program / "USERLIB" / "MYR134A.MHE", std::ios::binary) << text;
  std::ofstream(program / "USERLIB" / "BOM.MHE", std::ios::binary) << "\xEF\xBB\xBF" "Bom" + text;
  for (const char* fluid : {"MyR134a", "BomMyR134a"}) {
    const Outcome run = Run("$UNITS ENG F PSIA\nv = Volume(" + std::string(fluid) + ", T=40, P=100)\n",
                            "--program-dir " + program.string() + " ");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("warning: Properties for " + std::string(fluid) +
                              " in the subcooled region have been estimated assuming the fluid "
                              "to be incompressible."),
              std::string::npos)
        << run.output;
  }
}

// A user's ".MHE" file of legal but absurd values (E = 0.01, g4 = 1E12):
// the (h, s) call stops with 210 at once, where it took some 10 s of CPU;
// the same call of the undamaged file answers.
TEST_F(MartinHouE2E, AUserFileOfAbsurdValuesStopsAtOnce) {
  namespace fs = std::filesystem;
  const fs::path program = ProgramFolder();
  for (const char* file : {"ABSURD.MHE", "MYR134A.MHE"})
    fs::copy_file(fs::path(KYV_TEST_FIXTURES) / "martinhou" / file, program / "USERLIB" / file);
  const std::string options = "--program-dir " + program.string() + " ";
  const Outcome absurd =
      Run("$UNITS SI C kPa MASS\nT = Temperature(MyAbsurd, h=400, s=1.8)\n", options);
  EXPECT_EQ(absurd.status, 1);
  EXPECT_EQ(absurd.output.rfind("error 210: Thermodynamic function call did not converge.", 0), 0u)
      << absurd.output;
  const Outcome sound =
      Run("$UNITS SI C kPa MASS\nT = Temperature(MyR134a, h=400, s=1.8)\n", options);
  ASSERT_EQ(sound.status, 0) << sound.output;
  EXPECT_NEAR(157.155, static_cast<double>(Values(sound.output).at("T")), 0.01);
}

// (h, s) typed as numbers, each call a model of its own: the state of those
// inputs, or another whose own h and s, typed into a model of their own,
// are the inputs; never a state with other values. The inputs are the
// program's own values at the states, printed to 12 digits.
TEST_F(MartinHouE2E, EnthalpyAndEntropyTypedGiveAStateOfThoseValues) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const struct {
    const char* Fluid;
    const char* H;
    const char* S;
    double T;  // C, of the state the inputs came from
  } cases[] = {
      {"R134a_mh", "533.787070639", "1.49341131416", 281.0813325},  // vapour
      {"R22_mh", "140.830691124", "0.44634701595", 81.7218168},     // liquid above Pc
      {"R12", "241.825464563", "0.711911663345", 142.1888447},      // above Tc and Pc
      {"R11", "357.113072194", "1.29297603596", 215.129788},        // at 6.7 kPa
      {"R134a_mh", "-64.8345883992", "-0.323587471528", -108.6734191},  // wet, x = 0.011
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fluid) + " h=" + c.H + " s=" + c.S);
    const std::string args = std::string("(") + c.Fluid + ", h=" + c.H + ", s=" + c.S + ")";
    const Outcome run = Solve(si + "t = Temperature" + args + "\np = Pressure" + args +
                              "\nx = Quality" + args + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto found = Values(run.output);
    const long double t = found.at("t"), p = found.at("p"), x = found.at("x");
    if (std::fabs(static_cast<double>(t) - c.T) <= 1e-6 * (c.T + 273.15)) continue;
    // Another state: its own h and s, from the call that names it.
    char text[160];
    std::snprintf(text, sizeof text, x >= 0 && x <= 1 ? "T=%.15Lg, x=%.15Lg" : "T=%.15Lg, P=%.15Lg",
                  t, x >= 0 && x <= 1 ? x : p);
    const Outcome back = Solve(si + "h = Enthalpy(" + c.Fluid + ", " + text + ")\n");
    const Outcome backS = Solve(si + "s = Entropy(" + c.Fluid + ", " + text + ")\n");
    ASSERT_EQ(back.status, 0) << back.output;
    ASSERT_EQ(backS.status, 0) << backS.output;
    EXPECT_NEAR(std::stod(c.H), static_cast<double>(Values(back.output).at("h")),
                1e-9 * std::fabs(std::stod(c.H)));
    EXPECT_NEAR(std::stod(c.S), static_cast<double>(Values(backS.output).at("s")),
                1e-9 * std::fabs(std::stod(c.S)));
  }
}

// Above Pc, below the band where the liquid is joined to the fluid of Tc,
// the liquid's h, s and v at one temperature obey dh = T ds + v dP as the
// liquid below Pc does: its enthalpy once fell with pressure there while its
// entropy stayed the saturated liquid's, and two states shared one h and s.
// Typed, the h and s of a state (T and h) answer it, in that band too; the
// entropy of the rule's liquid, the saturated liquid's, tells no pressure.
TEST_F(MartinHouE2E, LiquidAbovePcKeepsDhEqualTdsPlusVdp) {
  std::string model = "$UNITS SI K kPa MASS\n";
  const struct {
    const char* Fluid;
    double T;  // K
    double P[4];  // kPa, above Pc but the first
  } cases[] = {
      {"R22_mh", 270.0, {4000, 5200, 8000, 13344}},
      {"R134a_mh", 275.0, {3900, 4200, 9000, 16000}},
      {"Ammonia_mh", 260.0, {10000, 11500, 20000, 40000}},
      {"R12", 320.0, {3800, 4200, 7000, 15000}},
  };
  int n = 0;
  for (const auto& c : cases)
    for (double p : c.P) {
      const std::string i = std::to_string(n++), tp = "T=" + std::to_string(c.T) + ", P=" + std::to_string(p);
      model += "h" + i + " = Enthalpy(" + c.Fluid + ", " + tp + ")\ns" + i + " = Entropy(" + c.Fluid + ", " +
               tp + ")\nv" + i + " = Volume(" + c.Fluid + ", " + tp + ")\n";
    }
  const Outcome run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  auto at = [&](const std::string& name, int i) { return static_cast<double>(v.at(name + std::to_string(i))); };
  n = 0;
  for (const auto& c : cases)
    for (int k = 0; k < 4; ++k, ++n) {
      if (k == 0) continue;
      SCOPED_TRACE(std::string(c.Fluid) + " from " + std::to_string(c.P[k - 1]) + " to " + std::to_string(c.P[k]));
      const double dh = at("h", n) - at("h", n - 1), tds = c.T * (at("s", n) - at("s", n - 1)),
                   vdp = at("v", n) * (c.P[k] - c.P[k - 1]);
      EXPECT_EQ(at("v", n), at("v", n - 1));
      // Within the liquid's own consistency: its flow work takes J as 0.18509
      // where the conversion of psia-ft3 to Btu is 0.185053 (0.02 %).
      EXPECT_NEAR(dh, tds + vdp, 1e-3 * std::fabs(vdp));
    }
  // R22_mh at 81.72 C and 13344 kPa, a joined liquid, from its own h and s, T and h, and
  // T and s, which tells the joined liquid's pressure; the rule's liquid at -3.15 C and 8000 kPa
  // from T and its s, which does not.
  const Outcome state = Solve(
      "$UNITS SI C kPa MASS\nh = Enthalpy(R22_mh, T=81.72, P=13344)\ns = Entropy(R22_mh, T=81.72, P=13344)\n");
  ASSERT_EQ(state.status, 0) << state.output;
  const auto hs = Values(state.output);
  char h[40], s[40];
  std::snprintf(h, sizeof h, "%.12Lg", hs.at("h"));
  std::snprintf(s, sizeof s, "%.12Lg", hs.at("s"));
  const std::string si = "$UNITS SI C kPa MASS\n";
  for (const std::string& call : {"t = Temperature(R22_mh, h=" + std::string(h) + ", s=" + s + ")",
                                  "p = Pressure(R22_mh, h=" + std::string(h) + ", s=" + s + ")",
                                  "p = Pressure(R22_mh, T=81.72, h=" + std::string(h) + ")",
                                  "p = Pressure(R22_mh, T=81.72, s=" + std::string(s) + ")"}) {
    SCOPED_TRACE(call);
    const Outcome back = Solve(si + call + "\n");
    ASSERT_EQ(back.status, 0) << back.output;
    const auto found = Values(back.output);
    // Each call names the one value it finds.
    const char* name = call[0] == 't' ? "t" : "p";
    ASSERT_TRUE(found.count(name)) << back.output;
    EXPECT_NEAR(*name == 't' ? 81.72 : 13344.0, static_cast<double>(found.at(name)),
                1e-6 * (*name == 't' ? 354.87 : 13344.0));
  }
  const Outcome untold = Solve(si + "p = Pressure(R22_mh, T=-3.15, s=0.161656783136)\n");
  EXPECT_EQ(untold.status, 1);
  EXPECT_NE(untold.output.find("error 142: Pressure data are not available for these conditions."),
            std::string::npos)
      << untold.output;
}

// Above Pc from 0.9 Tc up the liquid's cv lies between the liquid's below
// 0.9 Tc and the fluid's above Tc (it was -1039 and 13504 kJ/kg-K).
TEST_F(MartinHouE2E, LiquidCvAbovePcLiesBetweenTheLiquidsAndTheFluids) {
  const Outcome run = Solve(
      "$UNITS SI C kPa MASS\n"
      "c1 = Cv(R22_mh, T=80, P=6300)\n"
      "c2 = Cv(R134a_mh, T=90, P=8000)\n"
      "c3 = Cv(Ammonia_mh, T=120, P=20000)\n"
      "c4 = Cv(R12, T=80, P=5000)\n"
      // the liquid below 0.9 Tc and the fluid just above Tc
      "l1 = Cv(R22_mh, T=55, P=6300)\n"
      "f1 = Cv(R22_mh, T=96.1, P=6300)\n"
      "l4 = Cv(R12, T=70, P=5000)\n"
      "f4 = Cv(R12, T=112.2, P=5000)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  EXPECT_NEAR(1.07307, static_cast<double>(v.at("c1")), 1e-4);
  EXPECT_LT(v.at("c1"), v.at("l1"));
  EXPECT_GT(v.at("c1"), v.at("f1"));
  EXPECT_LT(v.at("c4"), v.at("l4"));
  EXPECT_GT(v.at("c4"), v.at("f4"));
  for (const char* name : {"c1", "c2", "c3", "c4"}) {
    EXPECT_GT(v.at(name), 0.3L) << name;
    EXPECT_LT(v.at(name), 5.0L) << name;
  }
}

// Typed states near Tc and at the saturated ends, each answering its own
// state or one of its inputs: Ammonia_mh's volume spiked just below Tc above
// Pc (0.047 for 0.0037) and an (h, s) landed there; Propane_mh's volume and enthalpy jumped up
// with P at 1.01 Tc; R134a_mh's liquid above Pc came back 5 K warmer and
// R11's stopped with 210; R22_mh's dew point (T, h) was refused as a
// pressure beyond the range; an energy below every liquid answered the
// saturation temperature of P.
TEST_F(MartinHouE2E, StatesNearTcAndSaturatedEndsAnswerThemselves) {
  const Outcome run = Solve(
      "$UNITS SI C kPa MASS\n"
      "va = Volume(Ammonia_mh, T=131.5, P=13190)\n"
      "vb = Volume(Ammonia_mh, T=132.276, P=13190)\n"
      "vc = Volume(Ammonia_mh, T=132.2771, P=13190)\n"
      "ta = Temperature(Ammonia_mh, h=1028.23892432, s=2.87782510753)\n"
      "pa = Pressure(Ammonia_mh, h=1028.23892432, s=2.87782510753)\n"
      "ha = Enthalpy(Ammonia_mh, T=ta, P=pa)\n"
      "sa = Entropy(Ammonia_mh, T=ta, P=pa)\n"
      "v1 = Volume(Propane_mh, T=105.08, P=5030)\n"
      "v2 = Volume(Propane_mh, T=105.08, P=5040)\n"
      "h1 = Enthalpy(Propane_mh, T=105.08, P=5030)\n"
      "h2 = Enthalpy(Propane_mh, T=105.08, P=5040)\n"
      "tr = Temperature(R134a_mh, P=15029.6968204, s=0.427008794143)\n"
      "th = Temperature(R11, P=17636, h=170.440634463)\n"
      "ts = Temperature(R11, P=17636, s=0.498600757982)\n"
      "pd = Pressure(R22_mh, T=-19.540627, h=242.245647144)\n"
      "xd = Quality(R22_mh, T=-19.540627, h=242.245647144)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  auto at = [&](const char* name) { return static_cast<double>(v.at(name)); };
  // Just below Tc the liquid is joined to the fluid above it (0.00268 at
  // 132.2785 C; the high-accuracy Ammonia's 0.00273), denser than at 131.5
  // C.
  for (const char* name : {"vb", "vc"}) EXPECT_NEAR(0.00268, at(name), 2e-5) << name;
  EXPECT_LT(at("va"), at("vb"));
  EXPECT_GT(at("va"), 0.0024);
  // Its own state at 172.966 C and 45210 kPa.
  EXPECT_NEAR(172.966, at("ta"), 1e-6 * 446.116);
  EXPECT_NEAR(1028.23892432, at("ha"), 1e-6);
  EXPECT_NEAR(2.87782510753, at("sa"), 1e-9);
  EXPECT_LT(at("v2"), at("v1"));
  EXPECT_GT(at("v2"), 0.99 * at("v1"));
  EXPECT_LT(at("h2"), at("h1"));
  EXPECT_NEAR(70, at("tr"), 1e-6 * 343.15);
  EXPECT_NEAR(150, at("th"), 1e-6 * 423.15);
  EXPECT_NEAR(150, at("ts"), 1e-6 * 423.15);
  // Pressure(R22_mh, T=-19.540627, x=1)
  EXPECT_NEAR(249.089853243, at("pd"), 249.09e-7);
  EXPECT_EQ(at("xd"), 1);
  for (const char* fluid : {"R12", "R22_mh", "R134a_mh"}) {
    const Outcome below = Solve(std::string("$UNITS SI C kPa MASS\nt = Temperature(") + fluid +
                                ", P=100, u=-500)\n");
    EXPECT_NE(below.status, 0) << fluid;
    EXPECT_EQ(below.output.rfind("error 137: Temperature is out of range.", 0), 0u) << below.output;
  }
}

// From 0.9 Tc to Tc a compressed liquid runs on through Pc as it does below
// it, each call alone: h rises with P by well under 1 kJ/kg from just below
// Pc to 1.03 Pc, and s and u stay as they are (h, u and s moved by 10 to 80
// kJ/kg between 0.9999 and 1.01 Pc, and h fell with P just above Pc).
// R508B's (u, s) then gives back the temperature of its own state there
// (210).
TEST_F(MartinHouE2E, CompressedLiquidsRunOnThroughPc) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  auto value = [&](const std::string& call) {
    const Outcome run = Run(si + call + "\n");
    EXPECT_EQ(run.status, 0) << call << "\n" << run.output;
    const auto values = Values(run.output);
    return values.size() == 1 ? values.begin()->second : 0.0L;
  };
  const struct {
    const char* Fluid;
    const char* T;
    const char* P[3];
  } cases[] = {{"R134a_mh", "86.13", {"4066.12", "4107.19", "4188.52"}},
               {"R12", "96.61", {"4115.07", "4156.64", "4238.95"}},
               {"Ammonia_mh", "115.9", {"11306", "11420", "11646"}},
               {"R508B", "0.115", {"3925.5", "3965", "4043"}}};
  for (const auto& c : cases) {
    const std::string tp = std::string(c.Fluid) + ", T=" + c.T + ", P=";
    long double h[3], s[3], u[3];
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(tp + c.P[i]);
      h[i] = value("h = Enthalpy(" + tp + c.P[i] + ")");
      s[i] = value("s = Entropy(" + tp + c.P[i] + ")");
      u[i] = value("u = IntEnergy(" + tp + c.P[i] + ")");
      if (i == 0) continue;
      EXPECT_GT(h[i], h[i - 1]);
      EXPECT_LT(h[i] - h[i - 1], 1);
      EXPECT_NEAR(static_cast<double>(s[0]), static_cast<double>(s[i]), 1e-6);
      EXPECT_NEAR(static_cast<double>(u[0]), static_cast<double>(u[i]), 1e-6);
    }
  }
  const std::string state = "R508B, T=0.1151205019, P=4098.76178553";
  const long double u = value("u = IntEnergy(" + state + ")"),
                    s = value("s = Entropy(" + state + ")");
  char call[200];
  std::snprintf(call, sizeof call, "T = Temperature(R508B, u=%.12Lg, s=%.12Lg)", u, s);
  EXPECT_NEAR(0.1151205019, static_cast<double>(value(call)), 1e-8);
}

// R508B above Tc up to the top of its range, each call alone. Its
// equation's isotherms there fall in pressure as T rises below about 1.01
// vc, and from 1.12 Tc up rise to a peak as v falls and drop to zero
// pressure: v fell as the fluid warmed (0.00163 m3/kg at 15 C and 9000
// kPa, 0.00116 at 45 C), h jumped by 109 kJ/kg from 40 to 45 C, and from
// 50 C the call was refused with a pressure below those answered beside
// it. Below 1.28 vc the isotherms now run on the equation's continuation;
// the states above the cut (100 C and up at 8500 kPa) keep the equation's
// values.
TEST_F(MartinHouE2E, R508BAboveTcIsOneFluidUpToItsRangeTop) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const struct {
    const char* Call;
    double Value;
  } cases[] = {
      {"v = Volume(R508B, T=15, P=8500)", 0.00103796010688},
      {"v = Volume(R508B, T=45, P=8500)", 0.00138238756433},
      {"h = Enthalpy(R508B, T=40, P=8500)", 124.938732726},
      {"h = Enthalpy(R508B, T=45, P=8500)", 131.365272551},
      {"v = Volume(R508B, T=50, P=8500)", 0.00147026945156},
      {"h = Enthalpy(R508B, T=60, P=8500)", 151.771778153},
      {"h = Enthalpy(R508B, T=100, P=8500)", 208.241176706},
      {"v = Volume(R508B, T=45, P=8600)", 0.00136133616234},
      {"s = Entropy(R508B, T=80, P=8600)", 0.591370607898},
      {"v = Volume(R508B, T=200, P=8600)", 0.00439187541138},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    ExpectCallGives(Run(si + c.Call + "\n"), "", c.Value, 1e-9 * c.Value);
  }
  // From Tc to 2 Tc, v, h and s rise with T on every isobar, each state
  // answered.
  for (const char* pressure : {"7000", "8000", "8600"})
    for (const char* property : {"Volume", "Enthalpy", "Entropy"})
      ExpectRisesWithT("R508B", pressure, property,
                       {"1.0035", "1.04", "1.08", "1.108", "1.125", "1.16", "1.22", "1.3", "1.45",
                        "1.65", "1.99"});
}

// R508B's continuation below 1.28 vc is too soft where the equation's
// isotherm flattens towards its turn: at 100 C and 15000 kPa it answered
// 0.0011327 m3/kg (the blend 0.0015078) and Z fell with P along 1.3 Tc.
// Its range stops at 2.2 Pc, up to which its Z from 1.1 Tc to 2 Tc stays
// within 5 % of R13's and R14's at the same reduced state (their mean), as
// the blend's does.
TEST_F(MartinHouE2E, R508BRangeStopsWhereItsContinuationHolds) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  // Its states above the top, by (T, P) and as main answered them by other
  // pairs (45 C at 9000 kPa, 80 C at 15000 kPa), are told the range.
  for (const char* call :
       {"v = Volume(R508B, T=100, P=15000)", "v = Volume(R508B, T=100, P=12000)",
        "h = Enthalpy(R508B, T=-50, P=9000)", "T = Temperature(R508B, P=8700, h=200)",
        "T = Temperature(R508B, h=129.630700461, v=0.00128568856985)",
        "T = Temperature(R508B, u=142.891992536, s=0.499681114062)"}) {
    SCOPED_TRACE(call);
    const Outcome run = Run(si + call + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("error 140: Pressure is out of range.  The allowable range is 0 < P "
                              "[kPa] < 8637.\n"),
              std::string::npos)
        << run.output;
  }
  const struct {
    const char* Tr;
    const char* Pr;
  } states[] = {{"1.1", "2.0"}, {"1.175", "2.2"}, {"1.3", "2.2"}, {"1.6", "2.2"}, {"2", "2.199"}};
  for (const auto& st : states) {
    SCOPED_TRACE(std::string(st.Tr) + " Tc, " + st.Pr + " Pc");
    auto z = [&](const std::string& fluid) {
      const Outcome run =
          Run("$UNITS SI K kPa MASS\nT = " + std::string(st.Tr) + "*T_crit(" + fluid +
              ")\nP = " + st.Pr + "*P_crit(" + fluid + ")\nv = Volume(" + fluid +
              ", T=T, P=P)\nZ = P*v*MolarMass(" + fluid + ")/(8.314462*T)\n");
      EXPECT_EQ(run.status, 0) << run.output;
      return static_cast<double>(Values(run.output)["Z"]);
    };
    const double neighbours = (z("R13") + z("R14")) / 2;
    EXPECT_NEAR(neighbours, z("R508B"), 0.05 * neighbours);
  }
}

// The dense R508B above Tc by every pair, each call alone with its inputs
// typed as the (T, P) calls give them: the state comes back. (On the
// continuation below 1.28 vc: 45 C and 60 C; above it: 120 C.)
TEST_F(MartinHouE2E, R508BDenseStatesFromEveryPair) {
  const struct {
    const char* Inputs;
    double T, P;
  } states[] = {
      {"h=131.365272551|s=0.443183829408|u=119.612352441|v=0.00138238756433", 45, 8500},
      {"h=151.161848127|s=0.50350650012|u=136.981121449|v=0.00164855330817", 60, 8600},
      {"h=233.119513928|s=0.735298490471|u=205.861886789|v=0.00340644216215", 120, 8000},
  };
  for (const auto& st : states) {
    std::map<char, std::string> typed;
    std::string all = st.Inputs;
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t bar = std::min(all.find('|', at), all.size());
      typed[all[at]] = all.substr(at, bar - at);
      at = bar + 1;
    }
    char t[32], p[32];
    std::snprintf(t, sizeof t, "T=%g", st.T);
    std::snprintf(p, sizeof p, "P=%g", st.P);
    // (h, s) of the 45 C state is left out: the incompressible liquid of
    // 13.9 C and 9420 kPa below Tc has the same h and s.
    std::vector<std::pair<std::string, std::string>> pairs = {
        {p, typed['h']},          {p, typed['s']},          {p, typed['v']},
        {p, typed['u']},          {typed['h'], typed['v']}, {typed['u'], typed['v']},
        {typed['s'], typed['v']}, {typed['u'], typed['s']}, {t, typed['v']},
        {t, typed['h']},          {t, typed['s']},          {t, typed['u']}};
    if (st.T > 45) pairs.push_back({typed['h'], typed['s']});
    for (const auto& [a, b] : pairs) {
      const bool withT = a[0] == 'T';
      const std::string call =
          std::string(withT ? "a = Pressure" : "a = Temperature") + "(R508B, " + a + ", " + b + ")";
      SCOPED_TRACE(call);
      const Outcome run = Run("$UNITS SI C kPa MASS\n" + call + "\n");
      ASSERT_EQ(run.status, 0) << run.output;
      const double value = static_cast<double>(Values(run.output).at("a"));
      if (withT)
        EXPECT_NEAR(st.P, value, 1e-7 * st.P);
      else
        EXPECT_NEAR(st.T, value, 1e-6 * (st.T + 273.15));
    }
  }
}

// The pressure of a gas from its T and u, each call alone, typed from its
// own (T, P) state: the root search on P took steps beyond the range and was
// refused with it (Ammonia_mh at 675.5 K: "0 < P [kPa] < 45215"), or stalled
// where the energy hardly moves with P, or where well above Tc it first rises
// as the gas is compressed (R508B, Ammonia_mh: 210).
TEST_F(MartinHouE2E, GasPressureFromTemperatureAndEnergy) {
  const struct {
    const char* Units;
    const char* Call;
    double P;
  } cases[] = {
      {"K", "Pressure(Ammonia_mh, T=675.541976484, u=2070.28569184)", 10863.76},
      {"C", "Pressure(Ammonia_mh, T=466.972064338, u=2122.1215217)", 35209.0180268},
      {"C", "Pressure(R508B, T=226.635641207, u=322.909967567)", 4.60697723673},
      {"C", "Pressure(R508B, T=133.452987255, u=237.100326271)", 1901.10015651},
      {"C", "Pressure(R11, T=420.804439286, u=459.261027212)", 0.0617128073541},
      {"C", "Pressure(R13, T=106.243058959, u=198.571427148)", 1.23758783782},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    const Outcome run =
        Run(std::string("$UNITS SI ") + c.Units + " kPa MASS\np = " + c.Call + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(c.P, static_cast<double>(Values(run.output).at("p")), 1e-6 * c.P);
  }
}

// Vapours just below the dew line from their h and s or u and s, each call
// alone, typed from their own (T, P) state: their isentrope runs into the
// wet region and out of it again some 10 K above, and the scan of it for
// the temperature stepped over the window that holds them (R114 at 236 to
// 244 K: 210).
TEST_F(MartinHouE2E, VapoursJustBelowTheDewLineFromEnergyAndEntropy) {
  const struct {
    const char* Call;
    double T;  // C
  } cases[] = {
      {"Temperature(R114, h=152.211004839, s=0.638638682721)", 238.478386141 - 273.15},
      {"Temperature(R114, u=145.653089739, s=0.638616645022)", -25.9635096387},
      {"Temperature(R114, u=139.171197007, s=0.638735283512)", -37.4588810622},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    const Outcome run = Run(std::string("$UNITS SI C kPa MASS\nt = ") + c.Call + "\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NEAR(c.T, static_cast<double>(Values(run.output).at("t")), 1e-7);
  }
}

// A gas whose entropy no liquid has, away from the critical point, is
// answered from its h and s without the searches of the wet states and the
// liquids: each call alone gives back the (T, P) state its inputs were typed
// from, as those searches do.
TEST_F(MartinHouE2E, GasesFromEnthalpyAndEntropyGiveBackTheirState) {
  const struct {
    const char* Fluid;
    const char* H;
    const char* S;
    double T, P;
  } cases[] = {
      {"R134a_mh", "266.82526036", "1.01689128279", 20, 200},
      {"Ammonia_mh", "1581.71774477", "6.49712159616", 50, 100},
      {"R22_mh", "246.580841422", "1.12492896575", -20, 50},
      {"R508B", "134.749415859", "0.751151839875", -50, 100},
      {"R11", "281.917993818", "0.996526032513", 100, 50},
      {"R502", "290.976368111", "0.891468325856", 150, 3000},
      {"R13", "123.14675523", "1.08042386376", -60, 0.5},
  };
  for (const auto& c : cases) {
    const std::string args = std::string("(") + c.Fluid + ", h=" + c.H + ", s=" + c.S + ")";
    for (const char* function : {"Temperature", "Pressure"}) {
      const std::string call = std::string(function) + args;
      SCOPED_TRACE(call);
      const Outcome run = Run("$UNITS SI C kPa MASS\na = " + call + "\n");
      ASSERT_EQ(run.status, 0) << run.output;
      const double expected = *function == 'T' ? c.T : c.P;
      EXPECT_NEAR(expected, static_cast<double>(Values(run.output).at("a")),
                  1e-7 * std::max(1.0, std::fabs(expected)));
    }
  }
}

// Liquids just below Tc above Pc of two fluids at one pressure, with their
// Cv, in one model give what each call gives alone: nothing of one fluid's
// liquid near Tc is kept for another's.
TEST_F(MartinHouE2E, LiquidsNearTcOfTwoFluidsAnswerAsAlone) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const char* calls[] = {"Enthalpy(R134a_mh, T=100.5, P=4200)", "Enthalpy(R12, T=111.5, P=4200)",
                         "Cv(R12, T=111.5, P=4200)", "Entropy(R134a_mh, T=100.9, P=4200)",
                         "Cv(R134a_mh, T=100.9, P=4200)"};
  std::string together = si;
  for (size_t i = 0; i < std::size(calls); ++i)
    together += "a" + std::to_string(i) + " = " + calls[i] + "\n";
  const Outcome all = Run(together);
  ASSERT_EQ(all.status, 0) << all.output;
  const auto values = Values(all.output);
  for (size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(calls[i]);
    const Outcome alone = Run(si + "a = " + calls[i] + "\n");
    ASSERT_EQ(alone.status, 0) << alone.output;
    EXPECT_EQ(Values(alone.output).at("a"), values.at("a" + std::to_string(i)));
  }
}

// Gases down to the lowest pressures of the range (0 < P), each call alone:
// below about 10 Pa the equations held the volume at its 1E5 ft3/lb and gave
// R134a_mh at 300 K and 0.001 kPa 29095 m3/kg for the ideal gas's 24447, an
// entropy that stopped moving with P and a fugacity of 4.7 P. Now the ideal
// gas: v = R T / P (R of the molar mass, within the sets' own 0.1 %), s
// moving by R ln 10 and h by next to nothing over a decade of P, f = P.
TEST_F(MartinHouE2E, GasesDownToTheLowestPressureOfTheRange) {
  const std::string si = "$UNITS SI K kPa MASS\n";
  auto value = [&](const std::string& call) {
    const Outcome run = Run(si + "a = " + call + "\n");
    EXPECT_EQ(run.status, 0) << call << "\n" << run.output;
    const auto values = Values(run.output);
    return values.count("a") ? values.at("a") : 0.0L;
  };
  const struct {
    const char* Fluid;
    long double M;
  } fluids[] = {{"R11", 137.38L},        {"R12", 120.91L},        {"R13", 104.47L},
                {"R14", 88.01L},         {"R22_mh", 86.476L},     {"R114", 170.94L},
                {"R500", 99.31L},        {"R502", 111.64L},       {"R134a_mh", 102.03L},
                {"Ammonia_mh", 17.031L}, {"Propane_mh", 44.097L}, {"R508B", 95.39L}};
  for (const auto& f : fluids) {
    SCOPED_TRACE(f.Fluid);
    const std::string fl = f.Fluid;
    const long double r = 8.314462618L / f.M;
    const long double v = value("Volume(" + fl + ", T=300, P=0.001)");
    EXPECT_NEAR(1, static_cast<double>(v * 0.001L / (r * 300)), 1e-3);
    EXPECT_NEAR(10, static_cast<double>(value("Volume(" + fl + ", T=300, P=0.0001)") / v), 1e-5);
    const long double ds = value("Entropy(" + fl + ", T=300, P=0.0001)") -
                           value("Entropy(" + fl + ", T=300, P=0.001)");
    EXPECT_NEAR(1, static_cast<double>(ds / (r * std::log(10.0L))), 1e-3);
    EXPECT_NEAR(static_cast<double>(value("Enthalpy(" + fl + ", T=300, P=0.001)")),
                static_cast<double>(value("Enthalpy(" + fl + ", T=300, P=0.0001)")), 1e-4);
    // Against the reference state of 1 psia, itself a few 1E-3 from ideal.
    EXPECT_NEAR(1, static_cast<double>(value("Fugacity(" + fl + ", T=300, P=0.001)") / 0.001L),
                5e-3);
  }
}

// Cv and SoundSpeed of a state out of range name the range, as every other
// property does, for each Martin-Hou fluid and for Water ("The allowable
// range is Cv."); of a two-phase state they name themselves.
TEST_F(MartinHouE2E, CvAndSoundSpeedOutOfRangeNameTheRange) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  for (const char* fluid : {"R11", "R12", "R13", "R14", "R22_mh", "R114", "R500", "R502",
                            "R134a_mh", "Ammonia_mh", "Propane_mh", "R508B", "Water"})
    for (const char* function : {"Cv", "SoundSpeed"}) {
      const std::string call = std::string(function) + "(" + fluid + ", T=3000, P=100)";
      SCOPED_TRACE(call);
      const Outcome run = Run(si + "c = " + call + "\n");
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(
          run.output.rfind("error 137: Temperature is out of range.  The allowable range is ", 0),
          0u)
          << run.output;
      EXPECT_EQ(run.output.find(std::string("range is ") + function), std::string::npos)
          << run.output;
    }
  const struct {
    const char* Call;
    const char* Line;
  } cases[] = {
      {"Cv(R134a_mh, T=20, P=1e6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 16266."},
      {"SoundSpeed(R22_mh, T=20, P=1e6)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 19910."},
      {"Cv(R134a_mh, T=20, x=0.5)",
       "error 214: Cv can not be determined for a two-phase state with a quality of 0.5."},
      {"SoundSpeed(Water, T=100, x=0.5)",
       "error 214: SoundSpeed can not be determined for a two-phase state with a quality of 0.5."},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(si + "c = " + c.Call + "\n");
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.Line) << c.Call;
  }
}

// A compressed liquid warmed up to Tc along its isobar, each call alone: h,
// s and v rise with T. Ammonia_mh's liquid at Tc itself lost 8 kJ/kg (its
// saturated vapour there took the liquid's root); Propane_mh's from 0.99949
// Tc followed its liquid-density correlation, which turns denser again (v
// 0.003636 to 0.003471 m3/kg, h 427.5 to 423.0 kJ/kg).
TEST_F(MartinHouE2E, LiquidWarmsUpToTcAlongItsIsobar) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const struct {
    const char* Fluid;
    const char* P;
    const char* T[3];
  } cases[] = {
      {"Ammonia_mh", "16961.1", {"132.077777778", "132.257777778", "T_Crit(Ammonia_mh)"}},
      {"Propane_mh", "4278.7", {"96.4666666667", "96.6166666667", "96.6566666667"}},
  };
  for (const auto& c : cases) {
    for (const char* f : {"Enthalpy", "Entropy", "Volume"}) {
      long double previous = 0;
      for (int i = 0; i < 3; ++i) {
        const std::string call =
            std::string("q = ") + f + "(" + c.Fluid + ", T=" + c.T[i] + ", P=" + c.P + ")";
        SCOPED_TRACE(call);
        const Outcome run = Run(si + call + "\n");
        ASSERT_EQ(run.status, 0) << run.output;
        const long double q = Values(run.output).at("q");
        // The volume stays where the liquid's density is held.
        if (i > 0) {
          EXPECT_GE(q, previous * (1 - 1e-12L));
          if (std::string(f) != "Volume") {
            EXPECT_GT(q, previous);
          }
        }
        previous = q;
      }
    }
  }
}

// Vapours and fluids near Tc warmed by 2E-7 K along their isobars, each
// call alone: h moves by a few thousandths of a kJ/kg, where it jumped
// between the equation's roots. Just below Tc the vapour pressure of some
// sets lies above the top of the isotherm's vapour branch (Ammonia_mh by 29
// kJ/kg at 0.98 Pc, Propane_mh by 25 at 0.99 Pc); just above Tc their
// isotherms keep a loop (Ammonia_mh by 64 kJ/kg at 1.001 Pc, Propane_mh by
// 2.9); near R22_mh's critical point the iteration stopped short of the
// root, by an amount that changed from one state to the next (0.05 kJ/kg).
TEST_F(MartinHouE2E, FluidNearTcWarmsWithoutAStep) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const struct {
    const char* Fluid;
    const char* P;
    const char* T[2];
  } cases[] = {
      {"Ammonia_mh", "11081.2550576", {"131.286387414", "131.286387657"}},
      {"Propane_mh", "4193.90385826", {"96.3560917861", "96.356092008"}},
      {"R22_mh", "4982.37214253", {"96.0678301211", "96.0678303426"}},
      {"Ammonia_mh", "11318.7105231", {"132.668766606", "132.66876685"}},
      {"Propane_mh", "4240.50279001", {"97.0752582928", "97.0752585147"}},
      // A loop that lasts 3E-7 of Tc above Tc, between two steps of any even
      // scan of the band's temperatures.
      {"R22_mh", "4977.39474778", {"96.016773725", "96.01677594"}},
  };
  for (const auto& c : cases) {
    long double h[2];
    for (int i = 0; i < 2; ++i) {
      const std::string call =
          std::string("h = Enthalpy(") + c.Fluid + ", T=" + c.T[i] + ", P=" + c.P + ")";
      SCOPED_TRACE(call);
      const Outcome run = Run(si + call + "\n");
      ASSERT_EQ(run.status, 0) << run.output;
      h[i] = Values(run.output).at("h");
    }
    SCOPED_TRACE(std::string(c.Fluid) + " at " + c.P + " kPa");
    EXPECT_GT(h[1], h[0] - 1e-9L * h[0]);
    EXPECT_LT(h[1] - h[0], 0.01L);
  }
}

// Above Pc a liquid warmed through Tc runs on into the fluid: h rises from
// 101.09 to 101.10 C (R134a_mh at 8000 kPa fell from 242.77 to 190.68
// kJ/kg) and from 120 to 140 C (Ammonia_mh at 22600 kPa: 885.26 above
// 876.88). In the band below Tc where the liquid is joined to the fluid,
// every pair of a state, each call alone, gives it back: (h, s) of the fluid
// of 172.966 C answered a liquid of 127.6 C, (P, h) and (P, s) one 17 K
// colder, and T with s, u or v told no pressure. Such a liquid is still
// estimated from the incompressible one, and says so.
// Along an isotherm just below Tc the liquid runs on through Pc as the
// fluid does there, each call alone: the liquid was joined to the fluid of
// Tc only from Pc up, over a millionth of Pc, and between the vapour
// pressure of Tc and Pc the rule's liquid stood (R500 at 0.999 Tc fell by
// 14.5 kJ/kg and 18 % in v from 0.9999 to 1.0001 Pc, R114 by 7.7 kJ/kg,
// R12 0.68, R502 0.48); and R500's state at 104 C and Pc + 0.007 kPa typed
// back by its h and s answered a twin at 102.085 C and 4450.45 kPa.
TEST_F(MartinHouE2E, LiquidJustBelowTcRunsOnThroughPc) {
  auto one = [&](const std::string& call) { return OneInKelvin(call); };
  const struct {
    const char* Fluid;
    const char* Tr;
  } isotherms[] = {{"R500", "0.99"},  {"R500", "0.999"}, {"R114", "0.99"},
                   {"R114", "0.999"}, {"R12", "0.999"},  {"R502", "0.999"}};
  for (const auto& c : isotherms) {
    SCOPED_TRACE(std::string(c.Fluid) + " at " + c.Tr + " Tc");
    const std::string f = c.Fluid,
                      at = "(" + f + ", T=T_Crit(" + f + ")*" + c.Tr + ", P=P_Crit(" + f + ")*";
    const long double h0 = one("Enthalpy" + at + "0.9999)"), h1 = one("Enthalpy" + at + "1.0001)");
    const long double v0 = one("Volume" + at + "0.9999)"), v1 = one("Volume" + at + "1.0001)");
    EXPECT_LT(std::fabs(h1 - h0), 0.2L);
    EXPECT_LE(v1, v0);
    EXPECT_LT(v0 - v1, 3e-3L * v0);
  }
  // The typed call of the report, 0.02 kPa apart across Pc: 188.496 and
  // 184.237 kJ/kg once.
  const long double before = one("Enthalpy(R500, T=101.7245+273.15, P=4456.072)");
  const long double after = one("Enthalpy(R500, T=101.7245+273.15, P=4456.092)");
  EXPECT_NEAR(static_cast<double>(before), static_cast<double>(after), 0.01);
  // R500 at 104 C and Pc + 0.007 kPa, h and s typed to 12 digits.
  const std::string state = "(R500, T=104+273.15, P=P_Crit(R500)+0.007)";
  char typed[120];
  std::snprintf(typed, sizeof typed, "(R500, h=%.12Lg, s=%.12Lg)", one("Enthalpy" + state),
                one("Entropy" + state));
  EXPECT_NEAR(104 + 273.15, static_cast<double>(one(std::string("Temperature") + typed)),
              1e-6 * 377);
  EXPECT_NEAR(static_cast<double>(one("P_Crit(R500)+0.007")),
              static_cast<double>(one(std::string("Pressure") + typed)), 1e-6 * 4456);
}

// Where the correlation's saturated liquid of Tc was denser than the
// equation's vapour there, the liquid just above the vapour pressure of Tc
// grew as P rose along the isotherms just below Tc (R500, R134a_mh; R508B
// over 4300-4500 kPa at 0.99 Tc; the blends R404A, R407C and R410A by up
// to 1.6 % over 0.05 kPa), or stepped as T passed Tc (Propane_mh at
// 1.0037 Pc: v 0.0036365 to 0.0050420, h by 19 kJ/kg within 20 mK). The
// saturated liquid now meets the vapour at Tc.
TEST_F(MartinHouE2E, LiquidMeetsTheFluidAtTcAboveTheVapourPressureOfTc) {
  auto one = [&](const std::string& call) { return OneInKelvin(call); };
  const struct {
    const char *Fluid, *T, *Below, *Above;
  } isotherms[] = {{"R500", "378.617", "4426.658", "4426.748"},
                   {"R134a_mh", "374.211", "4071.806", "4071.969"},
                   {"R508B", "284.27", "4300", "4450"},
                   // the blends' bubble liquid, just below Tc a little above Pc
                   {"R404A", "345.2501", "3736.582", "3736.619"},
                   {"R407C", "359.8705", "4654.322", "4654.368"},
                   {"R407C", "359.762", "4658.757", "4658.802"},
                   {"R410A", "344.3664", "4979.547", "4979.596"},
                   {"R410A", "342.566", "4983.068", "4983.117"}};
  for (const auto& c : isotherms) {
    SCOPED_TRACE(std::string(c.Fluid) + " at " + c.T + " K");
    const std::string at = std::string("Volume(") + c.Fluid + ", T=" + c.T + ", P=";
    EXPECT_LE(one(at + c.Above + ")"), one(at + c.Below + ")"));
  }
  // Across 1E-5 Tc about Tc on Propane_mh's isobar at 1.0037 Pc, and the
  // saturated liquid and vapour of Tc.
  const std::string p = "P=P_Crit(Propane_mh)*1.00372228441)";
  for (const char* property : {"Volume", "Enthalpy"}) {
    SCOPED_TRACE(property);
    const std::string call = std::string(property) + "(Propane_mh, T=T_Crit(Propane_mh)*";
    const long double cold = one(call + "(1-5e-6), " + p), warm = one(call + "(1+5e-6), " + p);
    EXPECT_GT(warm, cold);
    EXPECT_LT(warm - cold, 2e-3L * std::fabs(warm));
  }
  for (const char* fluid : {"R500", "Propane_mh", "R508B"}) {
    SCOPED_TRACE(fluid);
    const std::string tc = std::string("(") + fluid + ", T=T_Crit(" + fluid + "), x=";
    EXPECT_NEAR(static_cast<double>(one("Volume" + tc + "1)")),
                static_cast<double>(one("Volume" + tc + "0)")), 1e-9);
  }
}

// A blend's bubble liquid of Tc is the fluid it meets there, in h and s as
// in v: R410A's lay 43 kJ/kg above it, R407C's 6.7, and h fell by that much
// along the isotherm just below Tc as P passed the bubble pressure of Tc
// (R410A 9.4 kJ/kg over 0.02 kPa), and along the isobar just above it as T
// passed Tc (R407C 1.3 kJ/kg over 4 mK). R404A's saturated liquid took a
// vapour volume 35 % off the root at a few temperatures (17 kJ/kg high at
// 71.404152 C), and Propane_mh's joined liquid grew as P rose at 0.99879
// Tc (v 0.0035817 at 1.0125 Pc, 0.0036079 at 1.02 Pc).
TEST_F(MartinHouE2E, BlendLiquidMeetsItsFluidAtTcAndRunsOn) {
  auto one = [&](const std::string& call) { return OneInKelvin(call); };
  for (const char* fluid : {"R410A", "R407C", "R404A"}) {
    SCOPED_TRACE(fluid);
    const std::string f = fluid, tc = "T=T_Crit(" + f + ")";
    const std::string fluidOfTc =
        "(" + f + ", " + tc + "*(1+1e-9), P=Pressure(" + f + ", " + tc + ", x=0))";
    EXPECT_NEAR(static_cast<double>(one("Enthalpy(" + f + ", " + tc + ", x=0)")),
                static_cast<double>(one("Enthalpy" + fluidOfTc)), 0.01);
    EXPECT_NEAR(static_cast<double>(one("Entropy(" + f + ", " + tc + ", x=0)")),
                static_cast<double>(one("Entropy" + fluidOfTc)), 1e-4);
  }
  // Neighbouring states a user types: each pair differs by the fluid's own
  // slope, `most` at most, and `way` says which way (+1 up, -1 not up, 0
  // either: along an isotherm the physics leaves the sign of dh/dP free).
  const struct {
    const char *Low, *High;
    double Most;
    int Way;
  } pairs[] = {
      {"Enthalpy(R410A, T=345.2605, P=4978.58)", "Enthalpy(R410A, T=345.2605, P=4978.60)", 0.01, 0},
      {"Enthalpy(R407C, T=T_Crit(R407C)*(1-5e-6), P=P_Crit(R407C)*1.011672)",
       "Enthalpy(R407C, T=T_Crit(R407C)*(1+5e-6), P=P_Crit(R407C)*1.011672)", 3, 1},
      {"Enthalpy(R404A, T=344.554, x=0)", "Enthalpy(R404A, T=344.554152, x=0)", 0.01, 1},
      {"Volume(Propane_mh, T=T_Crit(Propane_mh)*0.99879, P=P_Crit(Propane_mh)*1.0125)",
       "Volume(Propane_mh, T=T_Crit(Propane_mh)*0.99879, P=P_Crit(Propane_mh)*1.02)", 1e-4, -1},
  };
  for (const auto& c : pairs) {
    SCOPED_TRACE(std::string(c.Low) + " to " + c.High);
    const long double low = one(c.Low), high = one(c.High);
    EXPECT_LT(std::fabs(high - low), c.Most);
    if (c.Way > 0) {
      EXPECT_GT(high, low);
    } else if (c.Way < 0) {
      EXPECT_LE(high, low);
    }
  }
}

TEST_F(MartinHouE2E, SupercriticalLiquidRisesThroughTc) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  auto one = [&](const std::string& call) {
    const Outcome run = Run(si + "a = " + call + "\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    return values.count("a") ? static_cast<double>(values.at("a")) : 0.0;
  };
  const double before = one("Enthalpy(R134a_mh, T=101.09, P=8000)");
  const double after = one("Enthalpy(R134a_mh, T=101.10, P=8000)");
  EXPECT_GT(after, before);
  EXPECT_LT(after - before, 2);
  EXPECT_GT(one("Enthalpy(Ammonia_mh, T=140, P=22600)"),
            one("Enthalpy(Ammonia_mh, T=120, P=22600)") + 50);
  // R134a_mh at 99 C and 8000 kPa: h 179.355478147, s 0.584541484019, u
  // 171.149166978, v 0.00102555971646; Ammonia_mh at 125 C and 22600 kPa: h
  // 703.743688214, s 2.22521247694, v 0.00195517963845.
  const struct {
    const char* Call;
    double Value, Tolerance;
  } cases[] = {
      {"Temperature(Ammonia_mh, h=1028.23892432, s=2.87782510753)", 172.966, 1e-6 * 446.1},
      {"Temperature(R134a_mh, P=8000, h=179.355478147)", 99, 1e-6 * 372.2},
      {"Temperature(R134a_mh, P=8000, s=0.584541484019)", 99, 1e-6 * 372.2},
      {"Pressure(R134a_mh, T=99, s=0.584541484019)", 8000, 1e-6 * 8000},
      {"Pressure(R134a_mh, T=99, u=171.149166978)", 8000, 1e-6 * 8000},
      {"Pressure(R134a_mh, T=99, v=0.00102555971646)", 8000, 1e-6 * 8000},
      {"Temperature(R134a_mh, h=179.355478147, s=0.584541484019)", 99, 1e-6 * 372.2},
      {"Pressure(Ammonia_mh, T=125, h=703.743688214)", 22600, 1e-6 * 22600},
      {"Temperature(Ammonia_mh, P=22600, v=0.00195517963845)", 125, 1e-6 * 398.2},
      {"Temperature(Ammonia_mh, h=703.743688214, v=0.00195517963845)", 125, 1e-6 * 398.2},
      {"Temperature(Ammonia_mh, s=2.22521247694, v=0.00195517963845)", 125, 1e-6 * 398.2},
      // Within 0.3 K of Tc the correlation's saturated liquid volume is held
      // at vc, and the joined liquid's volume nearly flat there, up to Tc:
      // Ammonia_mh's 0.31 K below Tc at 11371.0950491 kPa, typed to 12
      // digits, lay 2E-11 below the flat part, at the kink where it began; the
      // (u, v) pair of R134a_mh's 0.2 mK below Tc takes its temperature
      // from u. Both were refused with 210.
      {"Temperature(Ammonia_mh, P=11371.0950491, v=0.00353125767651)", 131.971105, 1e-6 * 405.1},
      {"Temperature(R134a_mh, u=214.126181533, v=0.00147272452376)", 101.099824, 1e-6 * 374.2},
      {"Pressure(R134a_mh, u=214.126181533, v=0.00147272452376)", 4100.622, 1e-6 * 4100},
      // Ammonia_mh's joined liquid at 127.627641423 C and 11736.6503142 kPa:
      // along its isentrope the joined energy only touches u between two
      // pressures of the walk, where u's own temperature finds it.
      {"Temperature(Ammonia_mh, u=862.475726461, s=2.75774262662)", 127.627641, 1e-6 * 400.8},
      {"Pressure(Ammonia_mh, u=862.475726461, s=2.75774262662)", 11736.65, 1e-6 * 11737},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    EXPECT_NEAR(c.Value, one(c.Call), c.Tolerance);
  }
  // R500's joined liquid at 105.38 C and 4455.36549537 kPa, 0.1 K below Tc:
  // the equation's fluid of that T at 13101 kPa has the same u and v, and
  // was answered. A liquid's u and v tell its pressure only loosely (the
  // last bits of a search move it by 1 %): the answer is a liquid near the
  // state whose own u and v are the inputs.
  {
    const std::string uv = "u=200.141349953, v=0.00181485145936)\n";
    const Outcome run = Run(si + "p = Pressure(R500, " + uv + "t = Temperature(R500, " + uv +
                            "u = IntEnergy(R500, T=t, P=p)\nv = Volume(R500, T=t, P=p)\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    EXPECT_NEAR(static_cast<double>(values.at("p")), 4455, 0.05 * 4455);
    EXPECT_NEAR(static_cast<double>(values.at("u")), 200.141349953, 1e-9 * 200.14);
    EXPECT_NEAR(static_cast<double>(values.at("v")), 0.00181485145936, 1e-9 * 0.0018149);
  }
  // R134a_mh's joined liquid 5E-5 K below Tc at 4102.57472237 kPa: the wet
  // search of (u, v) carried the two inputs' qualities beyond the saturation
  // lines, where they met at -0.054, and answered that as a quality.
  {
    const Outcome run = Run(si + "a = Quality(R134a_mh, u=213.948351076, v=0.00146880496015)\n");
    const auto values = Values(run.output);
    if (run.status == 0 && values.count("a")) {
      const double x = static_cast<double>(values.at("a"));
      EXPECT_TRUE(x == -100 || x == 100 || (x >= 0 && x <= 1)) << run.output;
    }
  }
  const std::string warning =
      "Properties for R134a_mh in the subcooled region have been estimated assuming the fluid to "
      "be incompressible.";
  EXPECT_NE(Run(si + "a = Enthalpy(R134a_mh, T=101.09, P=8000)\n").output.find(warning),
            std::string::npos);
  EXPECT_EQ(Run(si + "a = Enthalpy(R134a_mh, T=101.10, P=8000)\n").output.find(warning),
            std::string::npos);
}

// A vapour just below Tc between the top of the equation's vapour branch
// and the vapour pressure, typed back through its pairs, each call alone:
// its volume from the (T, P) call was no root of the equation's pressure,
// which the searches solve (131.598 C of volume 0.00624 for the vapour of
// 0.00438; 140 or 210 for the others).
TEST_F(MartinHouE2E, VapourJustBelowTcAnswersByItsPairs) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const struct {
    const char* Call;
    double Value, Tolerance;
  } cases[] = {
      {"Temperature(Ammonia_mh, P=11093.7621184, v=0.00465401414367)", 131.097086475, 1e-6},
      {"Pressure(Ammonia_mh, T=131.796641387, u=1093.71477155)", 11184.7466856, 1e-4},
      {"Pressure(Ammonia_mh, T=131.796641387, s=3.40053859885)", 11184.7466856, 1e-4},
      {"Temperature(Ammonia_mh, h=1152.18660456, s=3.40053859885)", 131.796641387, 1e-6},
      {"Temperature(Propane_mh, u=460.923160146, v=0.00601348175501)", 94.6736822199, 1e-6},
      // liquids by (P, v): the search's answer stopped 2E-6 K short of the
      // volume; the volume of the rule's liquid of Tc between the vapour
      // pressure of Tc and Pc, which the fluid just above Tc has there (for
      // R508B flat to 12 digits over the last 2 microkelvin, as the
      // saturated liquid meets the vapour at Tc with no slope and the
      // joined liquid rises to the fluid over a narrow band there)
      {"Temperature(R114, P=3289.12816329, v=0.00131920312246)", 145.72328284, 1e-7},
      {"Temperature(R508B, P=3935.59941774, v=0.00288257573807)", 13.9944444444, 3e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    ExpectCallGives(Run(si + "a = " + c.Call + "\n"), "", c.Value, c.Tolerance);
  }
}

// Isobars through Tc between the bottom of the equation's loop at Tc and
// the vapour pressure of Tc, each call alone: h and v rise with T through
// Tc itself (the equation's liquid stood above Tc for the vapour below it,
// and Tc's own state was the liquid at every pressure).
TEST_F(MartinHouE2E, IsobarsThroughTcRiseWithT) {
  const struct {
    const char* Fluid;
    const char* P;
  } isobars[] = {
      {"Ammonia_mh", "11296.0957169"},  // 0.999 Pc
      {"Propane_mh", "4223.55772391"},  // 0.997 Pc
      {"R134a_mh", "4066.5282684"},     // Pc
  };
  for (const auto& c : isobars)
    for (const char* property : {"Enthalpy", "Volume"})
      ExpectRisesWithT(c.Fluid, c.P, property,
                       {"1+-1e-4", "1+-1e-7", "1+0", "1+1e-7", "1+1e-4", "1+1e-3"});
}

// Just below Tc, where the vapour pressure passes the top of the equation's
// vapour branch, the saturated vapour runs on without a step: 1E-5 Tc
// warmer it stood at another volume (R12: h 188.61 to 183.33 kJ/kg,
// Ammonia_mh 1185.48 to 1071.69), and the compressed liquid at 1.01 Pc,
// whose enthalpy takes the vapour's volume through Clapeyron, fell with T.
TEST_F(MartinHouE2E, SaturatedVapourNearTcRunsOnWithoutAStep) {
  const struct {
    const char* Fluid;
    const char* Cold;
    const char* Warm;
  } cases[] = {
      {"R12", "0.99846", "0.99847"},        {"Ammonia_mh", "0.99344", "0.99345"},
      {"Propane_mh", "0.99317", "0.99318"}, {"R134a_mh", "0.998", "0.99801"},
      {"R13", "0.99988", "0.99989"},        {"R500", "0.99962", "0.99963"},
      {"R11", "0.99978", "0.99979"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fluid);
    const std::string f = c.Fluid;
    const std::string at = ", T=T_Crit(" + f + ")*";
    const Outcome run =
        Run("$UNITS SI K kPa MASS\n"
            "hg1 = Enthalpy(" +
            f + at + c.Cold +
            ", x=1)\n"
            "hg2 = Enthalpy(" +
            f + at + c.Warm +
            ", x=1)\n"
            "hl1 = Enthalpy(" +
            f + at + c.Cold + ", P=P_Crit(" + f +
            ")*1.01)\n"
            "hl2 = Enthalpy(" +
            f + at + c.Warm + ", P=P_Crit(" + f + ")*1.01)\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    EXPECT_LT(std::fabs(values.at("hg2") - values.at("hg1")), 0.5L);
    EXPECT_GT(values.at("hl2"), values.at("hl1"));
  }
}

// Where the saturated vapour leaves the equation's own root for the volume
// carried on to Tc, its h falls smoothly, in one model a fluid at steps of
// 1E-5 Tc over some 1E-4 Tc about that place: the root steepens without
// bound up to it, so h fell five times faster just before it than after
// (Ammonia_mh at 0.99344 Tc, a cusp 3 kJ/kg off the trend), and just short
// of it the iteration met the liquid's root (R11: 10 kJ/kg below its
// neighbours at 0.99972 Tc, R14 and R500 alike).
TEST_F(MartinHouE2E, SaturatedVapourLeavesTheRootWithoutACusp) {
  const struct {
    const char* Fluid;
    const char* From;  // of Tc, some 8E-5 Tc short of the place
  } cases[] = {
      {"Ammonia_mh", "0.99336"}, {"R11", "0.99965"},        {"R14", "0.99967"},
      {"R500", "0.99953"},       {"R13", "0.99979"},        {"R12", "0.99831"},
      {"R134a_mh", "0.9979"},    {"Propane_mh", "0.99309"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fluid);
    std::string model = "$UNITS SI K kPa MASS\n";
    constexpr int kPoints = 13;
    for (int i = 0; i < kPoints; ++i)
      model += "h" + std::to_string(i) + " = Enthalpy(" + c.Fluid + ", T=T_Crit(" + c.Fluid +
               ")*(" + c.From + "+" + std::to_string(i) + "e-5), x=1)\n";
    const Outcome run = Run(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    long double previous = 0;
    for (int i = 1; i < kPoints; ++i) {
      const long double step =
          values.at("h" + std::to_string(i)) - values.at("h" + std::to_string(i - 1));
      SCOPED_TRACE(i);
      EXPECT_LT(step, 0);
      if (i > 1) {
        EXPECT_GT(step / previous, 0.67L);
        EXPECT_LT(step / previous, 1.5L);
      }
      previous = step;
    }
  }
}

// The compressed liquid's h and s rise with T in the last 3E-5 Tc below Tc,
// above the vapour pressure of Tc, each call alone: the latent heat, whose
// slope of the vapour pressure curves ever faster there, took them down
// (Propane_mh by 0.014 kJ/kg, R134a_mh by 2E-5 kJ/kg in the last 3E-7 Tc);
// and R502's, whose saturated vapour still moved where its liquid's volume is
// held (3E-4 kJ/kg in the last 1E-6 Tc).
TEST_F(MartinHouE2E, LiquidJustBelowTcWarmsWithRisingValues) {
  for (const std::string fluid : {"Propane_mh", "R134a_mh", "R502"})
    for (const char* property : {"Enthalpy", "Entropy"})
      ExpectRisesWithT(
          fluid, "P_Crit(" + fluid + ")*1.005", property,
          {"1-3e-5", "1-1e-5", "1-3e-6", "1-1e-6", "1-6e-7", "1-3.2e-7", "1-1e-7", "1-0"});
}

// Near Tc, each call alone: between the vapour pressure of Tc and Pc no wet
// state (the correlation's saturation temperature lies above Tc there); a
// wet state where the equation has no saturated vapour, by (P, h) (210);
// and along a flat isotherm just above Tc the fluid's volume without the
// step that the iteration's tolerance made (R11: 1.7 % over 1E-11 Tc).
TEST_F(MartinHouE2E, StatesNearTcWithoutAStepOrAFalseWetState) {
  const struct {
    const char* Call;
    const char* Message;
    double Value, Tolerance;
  } cases[] = {
      {"Temperature(R500, P=4427.03018345, u=205.095765087)", "", 105.511452643, 1e-6},
      {"Temperature(R500, P=4440, x=0.5)", "A two-phase condition can not exist.", 0, 0},
      {"Temperature(Ammonia_mh, P=10902.8192335, h=1098.49224565)", "", 130.088759604, 1e-6},
      {"Quality(Ammonia_mh, P=10902.8192335, h=1098.49224565)", "", 0.620972, 1e-5},
      // the fluid 1E-4 K above Tc by (u, s), between two steps of the scan
      {"Temperature(Ammonia_mh, u=1026.0993288, s=3.20531097609)", "", 132.277878944, 1e-6},
      // the fluid above Tc just below Pc by (P, h), whose search ended in the
      // liquid below Tc, where no liquid has that h (210)
      {"Temperature(R508B, P=3924.79623386, h=130.928542511)", "", 15.3873344412, 1e-6},
      {"Quality(R508B, P=3924.79623386, h=130.928542511)", "", 100, 0},
      // the vapour of Tc itself by (P, u): the iteration's root above Tc lay
      // 2E-7 of v from the exact one below (210)
      {"Temperature(R13, P=3841.00245791, u=107.960270478)", "", 28.8611111111, 1e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    ExpectCallGives(Run(std::string("$UNITS SI C kPa MASS\na = ") + c.Call + "\n"), c.Message,
                    c.Value, c.Tolerance);
  }
  const Outcome run =
      Run("$UNITS SI K kPa MASS\n"
          "P = P_Crit(R11)*1.00009395885794\n"
          "v1 = Volume(R11, T=T_Crit(R11)*1.00001085463, P=P)\n"
          "v2 = Volume(R11, T=T_Crit(R11)*1.00001085464, P=P)\n"
          "v3 = Volume(R11, T=T_Crit(R11)*1.0000006, P=P_Crit(R11)*1.00003)\n"
          "v4 = Volume(R11, T=T_Crit(R11)*1.0000007, P=P_Crit(R11)*1.00003)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  EXPECT_NEAR(static_cast<double>(values.at("v1")), static_cast<double>(values.at("v2")),
              1e-5 * static_cast<double>(values.at("v1")));
  EXPECT_NEAR(static_cast<double>(values.at("v3")), static_cast<double>(values.at("v4")),
              1e-3 * static_cast<double>(values.at("v3")));
}

// A wet state given by its temperature and an enthalpy between the
// saturated ends is answered as wet, at the saturation pressure, as by its
// energy or its entropy; it was the liquid compressed to that enthalpy, at
// tens of MPa (Ammonia_mh at -20 C and hf + 60 kJ/kg: 40090 kPa).
TEST_F(MartinHouE2E, WetStateFromTemperatureAndEnthalpyIsWet) {
  const struct {
    const char* Fluid;
    const char* T;
    const char* h;  // hf + the offset
    double x;       // the offset over hg - hf
    double Psat;
  } cases[] = {
      {"Ammonia_mh", "-20", "149.986579583", 0.0450209162085, 190.08761392},
      {"R134a_mh", "-20", "31.6845978316", 0.037868272858, 132.944807584},
      {"Propane_mh", "-20", "71.8801718126", 0.0624350724902, 243.969831052},
      {"Ammonia_mh", "20", "298.333613645", 0.0168469349404, 857.754656014},
  };
  for (const auto& c : cases) {
    const std::string inputs = std::string(c.Fluid) + ", T=" + c.T + ", h=" + c.h + ")";
    SCOPED_TRACE(inputs);
    const Outcome quality = Run("$UNITS SI C kPa MASS\na = Quality(" + inputs + "\n");
    ExpectCallGives(quality, "", c.x, 1e-9);
    EXPECT_EQ(quality.output.find("subcooled"), std::string::npos) << quality.output;
    ExpectCallGives(Run("$UNITS SI C kPa MASS\na = Pressure(" + inputs + "\n"), "", c.Psat,
                    1e-9 * c.Psat);
  }
}

// Above Tc every Martin-Hou fluid keeps dh = T ds + v dP: along two isobars
// from Tc to 1.07 Tc and an isotherm from 1.5 to 3 Pc, h's change against
// the trapezoidal sums of T ds and v dP over 40 steps. The exponential term
// of R11, R13, R14 and R22_mh pushed P but was left out of h and s, and dh
// along the isobars exceeded the sum of T ds by 2.4 to 5.8 %; the same
// state typed in one call shows it.
TEST_F(MartinHouE2E, AboveTcEnthalpyChangesByTdsAndVdP) {
  const char* fluids[] = {"R11",   "R12",   "R13",      "R14",        "R22_mh",     "R114",
                          "R500",  "R502",  "R134a_mh", "Ammonia_mh", "Propane_mh", "R508B",
                          "R141b", "R407C", "R410A",    "R404A",      "R507A"};
  // Along T at a reduced P, or along P at a reduced T.
  const struct {
    bool AlongT;
    double From, To, Fixed;
  } legs[] = {{true, 1, 1.07, 2}, {true, 1, 1.07, 3}, {false, 1.5, 3, 1.05}};
  constexpr int kSteps = 40;
  for (const char* fluid : fluids) {
    SCOPED_TRACE(fluid);
    const std::string f = fluid;
    // R508B's range stops at 2.2 Pc: its legs above it are left out.
    auto inRange = [&](size_t leg) {
      return f != "R508B" || (legs[leg].AlongT ? legs[leg].Fixed : legs[leg].To) <= 2.2;
    };
    std::string model = "$UNITS SI K kPa MASS\ntc = T_crit(" + f + ")\npc = P_crit(" + f + ")\n";
    for (size_t leg = 0; leg < std::size(legs); ++leg) {
      if (!inRange(leg)) continue;
      for (int i = 0; i <= kSteps; ++i) {
        const double along = legs[leg].From + (legs[leg].To - legs[leg].From) * i / kSteps;
        const std::string t = std::to_string(legs[leg].AlongT ? along : legs[leg].Fixed) + "*tc";
        const std::string p = std::to_string(legs[leg].AlongT ? legs[leg].Fixed : along) + "*pc";
        const std::string at = std::to_string(leg) + "_" + std::to_string(i);
        const std::string tp = f + ", T=t" + at + ", P=p" + at + ")\n";
        model += "t" + at + " = " + t + "\np" + at + " = " + p + "\nh" + at + " = Enthalpy(" + tp +
                 "s" + at + " = Entropy(" + tp + "v" + at + " = Volume(" + tp;
      }
    }
    const Outcome run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (size_t leg = 0; leg < std::size(legs); ++leg) {
      if (!inRange(leg)) continue;
      SCOPED_TRACE(leg);
      auto at = [&](const char* q, int i) {
        return static_cast<double>(values.at(q + std::to_string(leg) + "_" + std::to_string(i)));
      };
      double sum = 0;
      for (int i = 0; i < kSteps; ++i)
        sum += (at("t", i) + at("t", i + 1)) / 2 * (at("s", i + 1) - at("s", i)) +
               (at("v", i) + at("v", i + 1)) / 2 * (at("p", i + 1) - at("p", i));
      const double dh = at("h", kSteps) - at("h", 0);
      EXPECT_NEAR(dh, sum, 2e-4 * std::fabs(dh));
    }
  }
  // 1.05 Tc and 3 Pc typed, one call each.
  const struct {
    const char* Call;
    double Value;
  } calls[] = {
      {"Enthalpy(R11, T=221.5575, P=13227.593223)", 246.863585993},
      {"Enthalpy(R13, T=43.9616666667, P=11610.0829962)", 88.6484711079},
      {"Enthalpy(R22_mh, T=114.475, P=14932.1842433)", 190.244224517},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.Call);
    ExpectCallGives(Run(std::string("$UNITS SI C kPa MASS\na = ") + c.Call + "\n"), "", c.Value,
                    1e-9 * c.Value);
  }
}

// A blend's wet state given by T and its enthalpy, entropy, energy or
// volume is the (T, x) state of that value: its vapour's pressure moves
// with x along the glide, so the value is no straight line in x. Just above
// the bubble end R407C and R404A answered a liquid compressed to some
// hundred kPa above the bubble pressure, the entropy and the energy were
// refused, and every quality inside came back some per cent off.
TEST_F(MartinHouE2E, GlideBlendWetStateFromTemperatureAndAValue) {
  const struct {
    const char* Inputs;  // the wet state at -20 C of the quality x
    double x;
    double P;  // kPa, 0: not asked
  } cases[] = {
      {"R407C, T=-20, h=25.1831454985", 0.001, 280.834967495},
      {"R407C, T=-20, h=139.595967963", 0.5, 0},
      {"R407C, T=-20, s=0.107972231514", 0.001, 0},
      {"R410A, T=-20, h=28.4984679279", 0.001, 0},
      {"R410A, T=-20, u=28.150874706", 0.001, 0},
      {"R404A, T=-20, h=26.3678736446", 0.001, 0},
      {"R404A, T=-20, v=0.000880911230732", 0.001, 0},
      // 0.0013 K below Tc, where the blend's own latent heat has turned
      // negative (refused as beyond the range's pressures)
      {"R407C, T=86.7934332209, h=244.367562005", 0.131624380252, 4634.35656031},
      {"R407C, T=86.7934332209, s=0.800758332001", 0.131624380252, 4634.35656031},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Inputs);
    const Outcome quality =
        Run(std::string("$UNITS SI C kPa MASS\na = Quality(") + c.Inputs + ")\n");
    ExpectCallGives(quality, "", c.x, 1e-9);
    EXPECT_EQ(quality.output.find("subcooled"), std::string::npos) << quality.output;
    if (c.P > 0)
      ExpectCallGives(Run(std::string("$UNITS SI C kPa MASS\na = Pressure(") + c.Inputs + ")\n"),
                      "", c.P, 1e-9 * c.P);
  }
}

// R407C's liquid warms with rising h and s along its isobars where its
// bubble curve passes the top of the equation's vapour branch, 0.986 Tc:
// the vapour's root it is built on steepened there, and h fell by 0.7
// kJ/kg over 0.001 Tc, on every isobar from 0.95 Pc up.
TEST_F(MartinHouE2E, R407CLiquidWarmsWhereItsBubbleCurvePassesTheBranchTop) {
  for (const char* pressure : {"P_Crit(R407C)*0.95", "P_Crit(R407C)*1.01"})
    for (const char* property : {"Enthalpy", "Entropy"})
      ExpectRisesWithT("R407C", pressure, property,
                       {"0.984", "0.9845", "0.985", "0.9855", "0.986", "0.9865", "0.987"});
}

// R407C's states near Tc, each typed to 12 digits, come back from their
// pairs: its bubble curve reaches 674.8 psia at Tc, above Pc (667), and its
// dew curve 654.9, so that wet states lie above Pc just below Tc and the
// fluid lies between the dew pressure of Tc and Pc just above it. Those wet
// states came back as the equation's vapour inside the glide, those fluids
// as wet states above Tc (from the dew curve's extrapolation), and wet
// states found from two values as others (h 0.8 kJ/kg off); (P, u) of the
// fluid stopped with 210; and a liquid far from Tc by (h, s) was answered
// as a mixture 0.7 K colder.
TEST_F(MartinHouE2E, R407CStatesNearTcComeBackFromTheirPairs) {
  const struct {
    const char *First, *Second;  // the inputs: a function's name and its value
    const char *A, *B;
    double T, TTolerance;
    const char* Back;  // the answer's own inputs: wet by (T, x), else by (T, P)
  } cases[] = {
      // wet, 0.012 K below Tc, above Pc
      {"Pressure", "Enthalpy", "4604.50443881", "249.806712996", 86.7821389979, 1e-6, "x=x"},
      {"Pressure", "Entropy", "4604.50443881", "0.816083250912", 86.7821389979, 1e-6, "x=x"},
      {"Enthalpy", "Entropy", "249.806712996", "0.816083250912", 86.7821389979, 1e-6, "x=x"},
      // the fluid 0.09 K and 2.3 K above Tc, between the dew pressure of Tc
      // and Pc
      {"Pressure", "Volume", "4556.60299421", "0.00301636318313", 86.883221192, 1e-6,
       "P=4556.60299421"},
      {"Pressure", "IntEnergy", "4565.8508471", "256.246415824", 89.1305818879, 1e-6,
       "P=4565.8508471"},
      // wet, 0.35 K below Tc, below Pc, where a state 8 mK away has the
      // same h and v to 12 digits; a dense fluid at 95.9 C shares them too
      {"Enthalpy", "Volume", "229.662273796", "0.00162021849625", 86.4493330413, 1e-2, "x=x"},
      {"IntEnergy", "Entropy", "222.189802276", "0.760019845496", 86.4493330413, 1e-3, "x=x"},
      // the compressed liquid at 86 kPa
      {"Enthalpy", "Entropy", "-37.5569612601", "-0.182608537109", -72.0692960243, 1e-6,
       "P=85.988442077"},
  };
  auto letter = [](const std::string& function) {
    return function == "Pressure"    ? "P"
           : function == "Enthalpy"  ? "h"
           : function == "IntEnergy" ? "u"
           : function == "Entropy"   ? "s"
                                     : "v";
  };
  for (const auto& c : cases) {
    const std::string inputs = std::string("R407C, ") + letter(c.First) + "=" + c.A + ", " +
                               letter(c.Second) + "=" + c.B + ")";
    SCOPED_TRACE(inputs);
    // A pressure typed is the fluid's own.
    const bool wet = std::string(c.Back) == "x=x";
    const std::string back = std::string("(R407C, T=T, ") + c.Back + ")\n";
    const std::string a =
        wet || std::string(c.First) != "Pressure" ? c.First + back : c.A + std::string("\n");
    const Outcome run = Run("$UNITS SI C kPa MASS\nT = Temperature(" + inputs + "\nx = Quality(" +
                            inputs + "\na = " + a + "b = " + c.Second + back);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    EXPECT_NEAR(c.T, static_cast<double>(values.at("T")), c.TTolerance);
    const double x = static_cast<double>(values.at("x"));
    if (wet) {
      EXPECT_GT(x, 0);
      EXPECT_LT(x, 1);
    } else {
      EXPECT_EQ(c.T > 0 ? 100 : -100, x);
    }
    // Each to 1E-9 of itself, an energy or entropy near zero of 1 kJ/kg
    // or kJ/kg-K.
    for (const auto& [name, function, typed] :
         {std::tuple{"a", c.First, c.A}, std::tuple{"b", c.Second, c.B}}) {
      const double value = std::stod(typed);
      const bool own = std::string(function) == "Pressure" || std::string(function) == "Volume";
      EXPECT_NEAR(value, static_cast<double>(values.at(name)),
                  1e-9 * (own ? std::fabs(value) : std::max(std::fabs(value), 1.0)))
          << name;
    }
  }
}

}  // namespace
}  // namespace kyv::testing
