// The fluid reference states, the renamed fluids, R508B, Ice, the critical
// constants of Steam_NBS, moist air from its specific volume, and the
// families' repeat caches under a volume solved by its temperature, through
// kyv-solve.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

constexpr const char* kSI = "$UNITS SI C kPa MASS\n";

class ReferenceStatesE2E : public KyvSolveModelTest {
 protected:
  std::map<std::string, long double> SolveValues(const std::string& model) {
    const Outcome run = Solve(model);
    EXPECT_EQ(run.status, 0) << model << "\n" << run.output;
    return Values(run.output);
  }
  // The "error N: text" line of a run that must fail.
  std::string ErrorLine(const std::string& model) {
    const Outcome run = Solve(model);
    EXPECT_EQ(run.status, 1) << model << "\n" << run.output;
    const std::size_t at = run.output.find("error ");
    return at == std::string::npos ? run.output : run.output.substr(at, run.output.find('\n', at) - at);
  }
};

// Saturated liquid at each option's reference point; R134a alone has its
// own DFT point (-40 C), every other fluid keeps its formulation's zero.
TEST_F(ReferenceStatesE2E, EachOptionPutsItsReferencePointAtItsValues) {
  struct Row {
    const char* directive;
    const char* at;  // the reference point's inputs
    long double h, s;
  } rows[] = {
      {"$REFERENCE R134a IIR", "T=0, x=0", 200, 1},
      {"$REFERENCE R134a NBP", "P=101.3, x=0", 0, 0},
      {"$REFERENCE R134a ASH", "T=-40, x=0", 0, 0},
      {"", "T=-40, x=0", 0, 0},
      {"$REFERENCE R134a IIR\n$REFERENCE R134a DFT", "T=-40, x=0", 0, 0},
  };
  for (const Row& r : rows) {
    const auto v = SolveValues(std::string(kSI) + r.directive + "\nh = Enthalpy(R134a, " + r.at +
                               ")\ns = Entropy(R134a, " + r.at + ")\n");
    EXPECT_NEAR(v.at("h"), r.h, 1e-9) << r.directive;
    EXPECT_NEAR(v.at("s"), r.s, 1e-9) << r.directive;
  }
  // Under DFT R22 is on its formulation's scale, not on R134a's -40 C point.
  const auto dft = SolveValues(std::string(kSI) + "h = Enthalpy(R22, T=-40, x=0)\n");
  const auto ash = SolveValues(std::string(kSI) + "$REFERENCE R22 ASH\nh = Enthalpy(R22, T=-40, x=0)\n");
  EXPECT_GT(std::fabs(dft.at("h")), 100);
  EXPECT_NEAR(ash.at("h"), 0, 1e-9);
}

// In English or molar units the offsets are the same SI values per unit
// mass: the results are the SI ones through the program's conversions.
TEST_F(ReferenceStatesE2E, OtherUnitSystemsConvertTheSameReferenceState) {
  const auto v = SolveValues(
      "$UNITS ENG F PSIA MASS\n$REFERENCE R134a IIR\n"
      "h = Enthalpy(R134a, T=32, x=0)\ns = Entropy(R134a, T=32, x=0)\n"
      "hv = Enthalpy(R134a, T=80, P=30)\n");
  EXPECT_NEAR(v.at("h"), 200 / 2.326L, 1e-9);
  EXPECT_NEAR(v.at("s"), 1 / 4.18689L, 1e-9);
  const auto si = SolveValues(
      "$UNITS SI C kPa MASS\n$REFERENCE R134a IIR\n"
      "hv = Enthalpy(R134a, T=(80-32)/1.8, P=30*6.894757)\n");
  EXPECT_NEAR(v.at("hv") * 2.326L, si.at("hv"), 1e-3);
  const auto molar = SolveValues(
      "$UNITS SI C kPa MOLAR\n$REFERENCE R134a IIR\n"
      "h = Enthalpy(R134a, T=0, x=0)\ns = Entropy(R134a, T=0, x=0)\nM = MolarMass(R134a)\n");
  EXPECT_NEAR(molar.at("h"), 200 * molar.at("M"), 1e-6);
  EXPECT_NEAR(molar.at("s"), molar.at("M"), 1e-9);
}

// One directive text per row: the option it selects (seen through the
// value at that option's reference point) or the message it gives.
TEST_F(ReferenceStatesE2E, DirectiveTexts) {
  struct Row {
    const char* directive;
    const char* equation;
    const char* error;  // nullptr: h must be 0 (or the DFT value below)
  } rows[] = {
      {"$REFERENCE R22 Ashrae", "h = Enthalpy(R22, T=-40, x=0)", nullptr},
      {"$REFERENCE R22 ASH", "h = Enthalpy(R22, T=-40, x=0)", nullptr},
      {"$REFERENCE Propane nbp", "h = Enthalpy(Propane, P=101.3, x=0)", nullptr},
      {"$REFERENCE R134a iir", "h = Enthalpy(R134a, T=0, x=0) - 200", nullptr},
      {"$REFERENCE R22", "h = 0", "error 673: Unrecognized format for the $REFERENCE directive."},
      {"$REFERENCE N2 IIR", "h = 0", "error 671: The reference state for N2 cannot be changed."},
      {"$REFERENCE Air NBP", "h = 0", "error 671: The reference state for Air cannot be changed."},
      {"$REFERENCE Vibranium IIR", "h = 0",
       "error 29: VIBRANIUM is not a recognized substance name."},
      {"$REFERENCE R22 ABC", "h = 0",
       "error 672: ABC is not recognized.  The reference designation must be  DFT, NBP, ASH, or "
       "IIR."},
      {"$REFERENCE Nitrogen ASH", "h = Enthalpy(Nitrogen, T=-160, x=0)",
       "error 674: The ASH reference option is not valid for Nitrogen."},
      {"$REFERENCE Helium IIR", "h = Enthalpy(Helium, T=-270, x=0)",
       "error 674: The IIR reference option is not valid for Helium."},
  };
  for (const Row& r : rows) {
    const std::string model = std::string(kSI) + r.directive + "\n" + r.equation + "\n";
    if (r.error) {
      EXPECT_EQ(ErrorLine(model), r.error) << r.directive;
    } else {
      EXPECT_NEAR(SolveValues(model).at("h"), 0, 1e-9) << r.directive;
    }
  }
  // DFT, and a directive without a fluid, leave the formulation's values.
  const auto plain = SolveValues(std::string(kSI) + "h = Enthalpy(Ammonia, T=10, x=0)\n");
  for (const char* directive : {"$REFERENCE Ammonia IIR\n$REFERENCE Ammonia dft", "$REFERENCE"})
    EXPECT_EQ(SolveValues(std::string(kSI) + directive + "\nh = Enthalpy(Ammonia, T=10, x=0)\n")
                  .at("h"),
              plain.at("h"))
        << directive;
}

// A directive below the first use of its fluid still counts in that Solve,
// and inputs of h and s are read on the chosen scale.
TEST_F(ReferenceStatesE2E, DirectiveAfterTheFirstUseAndInputsOnTheChosenScale) {
  const auto v = SolveValues(std::string(kSI) +
                             "h = Enthalpy(R134a, T=0, x=0)\n"
                             "$REFERENCE R134a IIR\n"
                             "T = Temperature(R134a, h=200, x=0)\n"
                             "x = Quality(R134a, T=0, s=1)\n");
  EXPECT_NEAR(v.at("h"), 200, 1e-9);
  EXPECT_NEAR(v.at("T"), 0, 1e-6);
  EXPECT_NEAR(v.at("x"), 0, 1e-9);
}

// Every name a high-accuracy type serves takes a reference state, also those
// the substance table lists as real fluids; an alias keeps its own option
// beside the fluid's name. A Martin-Hou fluid's other name still refuses.
TEST_F(ReferenceStatesE2E, HighAccuracyAliasesTakeAReferenceState) {
  for (const std::string name : {"R32", "R744", "R600", "CarbonDioxide", "n-Butane"}) {
    const auto v = SolveValues(std::string(kSI) + "$REFERENCE " + name + " IIR\nh = Enthalpy(" +
                               name + ", T=0, x=0)\ns = Entropy(" + name + ", T=0, x=0)\n");
    EXPECT_NEAR(v.at("h"), 200, 1e-9) << name;
    EXPECT_NEAR(v.at("s"), 1, 1e-9) << name;
  }
  const auto both = SolveValues(std::string(kSI) +
                                "$REFERENCE R744 IIR\n$REFERENCE CarbonDioxide ASH\n"
                                "h1 = Enthalpy(R744, T=0, x=0)\n"
                                "h2 = Enthalpy(CarbonDioxide, T=-40, x=0)\n"
                                "h3 = Enthalpy(R744, T=0, x=0)\n");
  EXPECT_NEAR(both.at("h1"), 200, 1e-9);
  EXPECT_NEAR(both.at("h2"), 0, 1e-9);
  EXPECT_NEAR(both.at("h3"), 200, 1e-9);
  EXPECT_EQ(ErrorLine(std::string(kSI) + "$REFERENCE R290 IIR\nh = Enthalpy(R290, T=0, x=0)\n"),
            "error 671: The reference state for R290 cannot be changed.");
}

// The plain names are the high-accuracy fluids, "_mh" the Martin-Hou ones
// (whose compressed liquid carries their warning), "_ha" no longer exists.
TEST_F(ReferenceStatesE2E, RenamedFluids) {
  for (const std::string name : {"R134a", "R22", "Ammonia", "Propane"}) {
    const std::string call = ", T=0, P=2000)\n";
    const Outcome plain = Solve("h = Enthalpy(" + name + call);
    EXPECT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(plain.output.find("warning:"), std::string::npos) << plain.output;
    const Outcome mh = Solve("h = Enthalpy(" + name + "_mh" + call);
    EXPECT_EQ(mh.status, 0) << mh.output;
    EXPECT_NE(mh.output.find("warning: Properties for " + name + "_mh in the subcooled region"),
              std::string::npos)
        << mh.output;
    EXPECT_EQ(ErrorLine("h = Enthalpy(" + name + "_ha" + call),
              "error 29: " + name + "_ha is not a recognized substance name.");
  }
}

// R508B: its constants and states from set 25, and no transport data.
TEST_F(ReferenceStatesE2E, R508B) {
  const auto v = SolveValues(std::string(kSI) +
                             "m = MolarMass(R508B)\n"
                             "Tc = T_crit(R508B)\n"
                             "Pnbp = Pressure(R508B, T=-87.4, x=0)\n"
                             "sigma = SurfaceTension(R508B, T=-50)\n");
  EXPECT_NEAR(v.at("m"), 95.39, 1e-12);
  EXPECT_NEAR(v.at("Tc"), 516.86 / 1.8 - 273.15, 1e-9);
  EXPECT_NEAR(v.at("Pnbp"), 101.3, 0.1 * 101.3);  // normal boiling point -87.4 C
  EXPECT_GT(v.at("sigma"), 0);
  EXPECT_EQ(ErrorLine("mu = Viscosity(R508B, T=-50, P=100)\n"),
            "error 215: Viscosity data are not available for this substance.");
  EXPECT_EQ(ErrorLine("k = Conductivity(R508B, T=-50, x=0)\n"),
            "error 215: Conductivity data are not available for this substance.");
}

TEST_F(ReferenceStatesE2E, SteamNBSCriticalPointAndIce) {
  const auto v = SolveValues(
      "$UNITS SI K kPa MASS\n"
      "pc = P_crit(Steam_NBS)\n"
      "vc = v_crit(Steam_NBS)\n"
      "v_atm = Volume(Ice, T=263.15, P=101.325)\n"
      "v_sub = Volume(Ice, T=263.15, x=0)\n"
      "P_sub = Pressure(Ice, T=263.15, x=0)\n"
      "v_low = Volume(Ice, T=263.15, P=0.1)\n"
      "P_low = Pressure(Ice, T=263.15, v=v_low)\n"
      "h_ice = Enthalpy(Ice, T=263.15, P=0.1)\n"
      "h_vap = Enthalpy(Steam_NBS, T=263.15, P=0.1)\n"
      "h_ice_triple = Enthalpy(Ice, T=273.15, x=0)\n"
      "h_liq_triple = Enthalpy(Steam_NBS, T=273.15, x=0)\n");
  EXPECT_EQ(v.at("pc"), 22064);
  EXPECT_NEAR(v.at("vc"), 0.0031059, 1e-12);
  // Compressed ice is slightly denser than at its sublimation pressure.
  EXPECT_LT(v.at("v_atm"), v.at("v_sub"));
  EXPECT_GT(v.at("v_atm"), 0.9999 * v.at("v_sub"));
  EXPECT_NEAR(v.at("P_sub"), 0.26, 0.01);
  // Below the sublimation pressure Ice is the sublimation state...
  EXPECT_EQ(v.at("v_low"), v.at("v_sub"));
  // ...while Steam_NBS at the same inputs is vapour: one cache never
  // answers for the other.
  EXPECT_LT(v.at("h_ice"), -300);
  EXPECT_GT(v.at("h_vap"), 2400);
  // At the triple point Ice takes the solid, Steam_NBS the liquid.
  EXPECT_NEAR(v.at("h_ice_triple"), -333.4, 0.5);
  EXPECT_NEAR(v.at("h_liq_triple"), 0, 0.1);
}

TEST_F(ReferenceStatesE2E, MoistAirFromItsSpecificVolume) {
  const auto v = SolveValues(
      "w = HumRat(AirH2O, T=25, P=101.3, v=0.86)\n"
      "v = Volume(AirH2O, T=25, P=101.3, w=w)\n"
      "T = Temperature(AirH2O, P=101.3, v=0.86, R=0.5)\n"
      "vT = Volume(AirH2O, T=T, P=101.3, R=0.5)\n"
      "wR = HumRat(AirH2O, P=101.3, v=0.86, R=0.5)\n"
      "wT = HumRat(AirH2O, T=T, P=101.3, R=0.5)\n"
      "R = RelHum(AirH2O, P=101.3, v=0.86, w=0.01)\n"
      "TR = Temperature(AirH2O, P=101.3, v=0.86, w=0.01)\n"
      "RT = RelHum(AirH2O, T=TR, P=101.3, w=0.01)\n"
      "D = DewPoint(AirH2O, P=101.3, v=0.86, w=0.01)\n"
      "DT = DewPoint(AirH2O, T=TR, P=101.3, w=0.01)\n");
  EXPECT_NEAR(v.at("v"), 0.86, 1e-4);
  EXPECT_GT(v.at("w"), 0);
  EXPECT_NEAR(v.at("vT"), 0.86, 1e-4);
  EXPECT_NEAR(v.at("wR"), v.at("wT"), 1e-9);
  EXPECT_NEAR(v.at("R"), v.at("RT"), 1e-9);
  EXPECT_NEAR(v.at("D"), v.at("DT"), 1e-9);

  EXPECT_EQ(ErrorLine("w = HumRat(AirH2O, T=25, P=101.3, v=0.5)\n"),
            "error 383: The humidity ratio function did not converge. Check the input values as "
            "they may not correspond to a physically possible state.");
  EXPECT_EQ(ErrorLine("w = HumRat(AirH2O, T=25, P=101.3, R=1.2)\n"),
            "error 128: The relative humidity value supplied to this psychrometric function must "
            "be between 0 and 1.");
  EXPECT_EQ(ErrorLine("w = HumRat(AirH2O, T=25, P=101.3, s=1)\n"),
            "error 123: The HumRat function requires temperature (T) (or enthalpy (h)), pressure "
            "(P), and relative humidity (R) (or wetbulb (B) or DewPoint (D)) as arguments. ");
}

// A liquid's volume solved from its temperature, as a user writes it: the
// Newton steps in v lie far below 1E-9 m3/kg, and every family answers each
// step with its own state rather than the remembered one beside it (which
// made the Jacobian zero). The solved volume is the one the (T, P) call
// gives; a difference quotient with a step of 1E-7 v (a liquid) or 1E-9 v
// across the remembered state sees dT/dv as a wide step does.
TEST_F(ReferenceStatesE2E, RepeatCachesAnswerOnlyTheirOwnState) {
  // The volume is met as closely as the solve meets T (some 1E-5 K: 3E-8 of
  // the liquid's volume where T moves by 0.4 K per 1E-6 m3/kg); Water's (P,
  // v) of its liquid answers its (T, P) volume to some 1E-3 K.
  struct Row {
    const char* fluid;
    const char* guess;  // guess, lower and upper limit of v
    long double tolerance;
  } rows[] = {{"Steam_IAPWS", "0.0010014\t0.001\t0.00102", 1e-9L},
              {"Steam", "0.0010014\t0.001\t0.00102", 1e-9L},
              {"Water", "0.0010014\t0.001\t0.00102", 1e-6L},
              {"R134a", "0.00083\t0.0008\t0.00086", 1e-9L},
              {"R134a_mh", "0.00083\t0.0008\t0.00086", 1e-7L}};
  for (const Row& row : rows) {
    const std::string fluid = row.fluid;
    std::ofstream(dir_ / "model.VAR", std::ios::binary)
        << "V\t" << row.guess << "\tA4\t1\tm3/kg\r\n";
    const auto solved =
        SolveValues(std::string(kSI) + "P = 1000\n20 = Temperature(" + fluid + ", P=P, v=v)\n");
    std::filesystem::remove(dir_ / "model.VAR");
    const auto forward = SolveValues(std::string(kSI) + "v_f = Volume(" + fluid + ", T=20, P=1000)\n");
    ASSERT_TRUE(solved.count("v") && forward.count("v_f")) << fluid;
    EXPECT_NEAR(solved.at("v"), forward.at("v_f"), row.tolerance * forward.at("v_f")) << fluid;
  }
  // IAPWS-95 with the published gas constant gives 0.00100138347861 m3/kg;
  // the program's 8.3144 kJ/(kmol K) moves it by 1.6E-9 of itself.
  EXPECT_NEAR(SolveValues(std::string(kSI) + "v = Volume(Steam_IAPWS, T=20, P=1000)\n").at("v"),
              0.00100138347861L, 2e-9L * 0.001L);

  // The Martin-Hou cache keeps no liquid: its row is a vapour, whose step
  // of 1E-9 v is 3E-10 m3/kg.
  struct Quotient {
    const char* fluid;
    const char* T;
    const char* P;
    const char* step;
  } quotients[] = {{"Steam_IAPWS", "20", "1000", "1e-7"}, {"Steam", "20", "1000", "1e-7"},
                   {"R134a", "20", "1000", "1e-7"}, {"R134a_mh", "120", "100", "1e-9"}};
  for (const Quotient& q : quotients) {
    const std::string f = q.fluid, T = q.T, P = q.P, step = q.step;
    const auto v = SolveValues(std::string(kSI) + "v1 = Volume(" + f + ", T=" + T + ", P=" + P + ")\n" +
                               "T_near = Temperature(" + f + ", P=" + P + ", v=v1*(1+" + step + "))\n" +
                               "T_far = Temperature(" + f + ", P=" + P + ", v=v1*(1+1e-4))\n" +
                               "near = (T_near-" + T + ")/(v1*" + step + ")\n" +
                               "far = (T_far-" + T + ")/(v1*1e-4)\n");
    ASSERT_TRUE(v.count("near") && v.count("far")) << f;
    EXPECT_GT(v.at("far"), 0) << f;
    EXPECT_NEAR(v.at("near"), v.at("far"), 0.03L * v.at("far")) << f;
  }
}

}  // namespace
}  // namespace kyv::testing
