// NBS steam solved end to end through kyv-solve: single-phase and saturated
// values, transport, every input pair back to its state, molar basis and the
// messages of impossible pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/property_rows.h"
#include "support/reference_table.h"

namespace kyv {
namespace {

using testing::Values;


constexpr const char* kSI = "$UNITS SI K kPa MASS";

class SteamSolve : public testing::PropertyRowsTest {};

TEST_F(SteamSolve, SinglePhaseAndSaturatedValues) {
  ExpectRows(kSI, {
                      {"h1 = Enthalpy(Steam_NBS, T=350, P=101.325)", 321.761L, 1e-4L},
                      {"v2 = Volume(Steam_NBS, T=600, P=20000)", 0.00148048L, 1e-4L},
                      {"h2 = Enthalpy(Steam_NBS, T=600, P=20000)", 1485.46L, 1e-4L},
                      {"v3 = Volume(Steam, T=800, P=10000)", 0.034331L, 1e-4L},
                      {"h3 = Enthalpy(R718, T=800, P=10000)", 3442.65L, 1e-4L},
                      {"h4 = Enthalpy(Steam, T=900, P=20000)", 3610.42L, 1e-4L},
                      {"q4 = Quality(Steam, T=900, P=20000)", 100, -1e-12L},
                      {"q5 = Quality(Steam, T=350, P=1000)", -100, -1e-12L},
                      {"p6 = Pressure(Steam, T=450, x=0)", 931.375L, 1e-4L},
                      {"hf6 = Enthalpy(Steam, T=450, x=0)", 749.36L, 1e-4L},
                      {"hg6 = Enthalpy(Steam, T=450, x=1)", 2774.98L, 1e-4L},
                      {"p7 = Pressure(Steam, T=600, x=0.5)", 12339.4L, 1e-4L},
                      {"hf7 = Enthalpy(Steam, T=600, x=0)", 1504.44L, 1e-4L},
                      {"hg7 = Enthalpy(Steam, T=600, x=1)", 2677.04L, 1e-4L},
                      // the formulation's reference state
                      {"u8 = IntEnergy(Steam, T=273.16, x=0)", 0, -0.01L},
                      {"s8 = Entropy(Steam, T=273.16, x=0)", 0, -1e-5L},
                      // below 273.15 K the solid side is ice
                      {"hf9 = Enthalpy(Steam, T=270, x=0)", -340, -5},
                      {"mu10 = Viscosity(Steam, T=373.15, P=1000)", 281.98E-6L, 2e-3L},
                      {"k10 = Conductivity(Steam, T=373.15, P=1000)", 0.67958L, 2e-3L},
                      {"mu11 = Viscosity(Steam, T=500, P=100)", 17.270E-6L, 2e-3L},
                      {"k11 = Conductivity(Steam, T=500, P=100)", 0.03586L, 2e-3L},
                      {"tc = T_crit(Steam)", 647.134L, 1e-9L},
                      {"mw = MolarMass(Steam)", 18.016L, 1e-9L},
                      {"h12 = Enthalpy(Steam, T=647.14, P=22000)", 2263.458L, 1e-4L},
                  });
}

// Every pair of inputs, in both orders, leads back to the state it came from.
TEST_F(SteamSolve, EveryInputPairGivesBackItsState) {
  struct State {
    const char* name;
    const char* tp;  // the defining inputs
  };
  const std::vector<State> states = {{"a", "T=500, P=1000"},  // vapour
                                     {"b", "T=400, P=5000"},  // compressed liquid
                                     {"c", "T=800, P=25000"},  // supercritical
                                     {"d", "T=450, x=0.3"}};   // two-phase
  const std::vector<std::pair<const char*, const char*>> pairs = {
      {"P", "h"}, {"P", "s"}, {"T", "s"}, {"T", "v"}, {"T", "h"}, {"T", "u"}, {"P", "u"}, {"P", "v"},
      {"h", "s"}, {"s", "v"}, {"h", "v"}, {"u", "s"}, {"u", "v"}, {"h", "x"}, {"s", "x"}, {"v", "x"},
      {"u", "x"}, {"P", "x"}};
  std::string model = std::string(kSI) + "\n";
  for (const State& st : states) {
    const std::string n = st.name, in = st.tp;
    model += "T_" + n + " = " + in.substr(2, in.find(',') - 2) + "\n";
    model += in.find("P=") != std::string::npos
                 ? "P_" + n + " = " + in.substr(in.find("P=") + 2) + "\n"
                 : "P_" + n + " = Pressure(Steam, " + in + ")\n";
    model += "h_" + n + " = Enthalpy(Steam, " + in + ")\n";
    model += "u_" + n + " = IntEnergy(Steam, " + in + ")\n";
    model += "s_" + n + " = Entropy(Steam, " + in + ")\n";
    model += "v_" + n + " = Volume(Steam, " + in + ")\n";
    model += in.find("x=") != std::string::npos ? "x_" + n + " = " + in.substr(in.find("x=") + 2) + "\n"
                                                : "x_" + n + " = Quality(Steam, " + in + ")\n";
    for (const auto& [p, q] : pairs) {
      const std::string a = p, b = q;
      if (n != "d" && (a == "x" || b == "x")) continue;
      const std::string args1 = a + "=" + a + "_" + n + ", " + b + "=" + b + "_" + n;
      const std::string args2 = b + "=" + b + "_" + n + ", " + a + "=" + a + "_" + n;
      for (const char* out : {"T", "P"}) {
        if (a == out || b == out) continue;
        const std::string fn = std::string(out) == "T" ? "Temperature" : "Pressure";
        model += std::string(out) + a + b + "_" + n + " = " + fn + "(Steam, " + args1 + ")\n";
        model += std::string(out) + b + a + "_" + n + " = " + fn + "(Steam, " + args2 + ")\n";
      }
    }
  }
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (const State& st : states) {
    const std::string n = st.name;
    const long double t = values.at("T_" + n), p = values.at("P_" + n);
    for (const auto& [name, value] : values) {
      if (name.size() < 3 || name.substr(name.size() - 2) != "_" + n || name == "T_" + n ||
          name == "P_" + n || (name[0] != 'T' && name[0] != 'P') || name[1] == '_')
        continue;
      const long double expected = name[0] == 'T' ? t : p;
      EXPECT_NEAR(value, expected, 1e-4L * expected) << name;
    }
  }
}

// Difference quotients of the states against IAPWS-95 (within 1 %).
TEST_F(SteamSolve, DerivedPropertiesOfLiquidAndVapour) {
  ExpectRows(kSI, {
                      {"cp1 = SpecHeat(Steam, T=300, P=100)", 4.1806L, 1e-2L},
                      {"cv1 = Cv(Steam, T=300, P=100)", 4.1305L, 1e-2L},
                      {"b1 = VolExpCoef(Steam, T=300, P=100)", 2.7625E-4L, 1e-2L},
                      {"cp2 = Cp(Steam, T=500, P=100)", 1.9818L, 1e-2L},
                      {"c2 = SoundSpeed(Steam, T=500, P=100)", 548.2L, 1e-2L},
                  });
  const auto run = Run(std::string(kSI) + "\ncp = SpecHeat(Steam, T=400, x=0.5)\n");
  EXPECT_NE(run.output.find("error 214: SpecHeat can not be determined for a two-phase state with a quality of 0.5"),
            std::string::npos)
      << run.output;
}

TEST_F(SteamSolve, MolarBasisScalesByTheMolarMass) {
  ExpectRows("$UNITS SI K kPa MOLAR", {
                                          {"h = Enthalpy(Steam, T=800, P=10000)", 3442.65L * 18.016L, 1e-4L},
                                          {"v = Volume(Steam, T=800, P=10000)", 0.034331L * 18.016L, 1e-4L},
                                          {"t = Temperature(Steam, P=10000, h=3442.648*18.016)", 800, 1e-6L},
                                      });
}

TEST_F(SteamSolve, ImpossiblePairsGiveTheirMessages) {
  const std::string si = std::string(kSI) + "\n";
  EXPECT_NE(FirstError(si + "p = Pressure(Steam, T=647.14, x=0.5)\n").find("error 209"), std::string::npos);
  EXPECT_NE(FirstError(si + "t = Temperature(Steam, h=2000, u=1800)\n").find("error 212"), std::string::npos);
  EXPECT_NE(FirstError(si + "p = Pressure(Steam, T=400, h=100)\n").find("error 206"), std::string::npos);
  EXPECT_NE(FirstError(si + "p = Pressure(Steam, T=400, x=1.5)\n").find("error 211"), std::string::npos);
}

// Liquid water, compressed a little or a lot, and its saturated ends: the
// speed of sound and cv of NBS steam (under each of its names) within 0.5 %
// of IAPWS-95 (values of an independent implementation, in
// tests/fixtures/reference-properties/water.csv; the saturated end at the
// single-phase equation's own end). Water estimates its liquid as
// incompressible, which
// has no speed of sound: refused, not the ideal-gas slope's 10 m/s.
TEST_F(SteamSolve, LiquidSpeedOfSoundAndCv) {
  struct Row {
    const char* at;
    long double cv, w;
  } rows[] = {
      {"T=284.38, P=101.325", 4.186761979L, 1452.080315L},
      {"T=336.22, P=101.325", 3.960835521L, 1552.596857L},
      {"T=388.07, P=172.116", 3.691674032L, 1526.851858L},
      {"T=465.83, P=3992.049", 3.343532195L, 1364.036667L},
      {"T=386.6, P=66192", 3.618141695L, 1665.485657L},
      {"T=436.32, x=0", 3.465029073L, 1435.635376L},
  };
  for (const char* name : {"Steam_NBS", "Steam", "R718"}) {
    std::vector<testing::ExpectedRow> expected;
    std::vector<std::string> equations;
    int k = 0;
    for (const Row& r : rows) {
      const std::string n = std::to_string(k++);
      equations.push_back("cv" + n + " = Cv(" + name + ", " + r.at + ")");
      equations.push_back("w" + n + " = SoundSpeed(" + name + ", " + r.at + ")");
      expected.push_back({nullptr, r.cv, 5e-3L});
      expected.push_back({nullptr, r.w, 5e-3L});
    }
    for (size_t i = 0; i < expected.size(); ++i) expected[i].equation = equations[i].c_str();
    ExpectRows(kSI, expected);
  }
  EXPECT_EQ(FirstError(std::string(kSI) + "\nw = SoundSpeed(Water, T=298.15, P=101.325)\n"),
            "error 142: SoundSpeed data are not available for these conditions.");
}

// Beyond 2500 K or 3000 MPa, the range of the equation, a call stops with the
// range in its message; whatever pair reaches such a state.
TEST_F(SteamSolve, StatesOutsideTheEquationsRangeStop) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const std::string tooHot = "error 137: Temperature is out of range.  The allowable range is T <= 2500 K.";
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Steam, T=5000, P=100)\n"),
            tooHot + " The temperature provided to this function is 5273 K.");
  EXPECT_NE(FirstError(si + "h = Enthalpy(Steam_NBS, T=9000, P=100)\n").find(tooHot), std::string::npos);
  EXPECT_NE(FirstError(si + "t = Temperature(R718, P=100, h=20000)\n").find(tooHot), std::string::npos);
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Steam, T=500, P=3500000)\n"),
            "error 140: Pressure is out of range.  The allowable range is P <= 3000 MPa.");
  ExpectRows(si, {{"h = Enthalpy(Steam, T=2000, P=100)", 7376.697L, 1e-6L}});
}

// Liquid just above the saturation pressure and the saturated ends: cv, w
// and cp from the state's own phase, against IAPWS-95 (python-iapws). These
// once gave cv -5.9 and 9.3, w 2653 m/s or message 142, and the vapour end
// the liquid's cp.
TEST_F(SteamSolve, DerivedPropertiesNextToTheSaturationLine) {
  ExpectRows("$UNITS SI C kPa MASS",
             {
                 {"cv1 = Cv(Steam_NBS, T=326.85, P=12365)", 3.04733L, 1e-2L},
                 {"w1 = SoundSpeed(Steam_NBS, T=326.85, P=12365)", 749.879L, 1e-2L},
                 {"cv2 = Cv(Steam_NBS, T=242.709, P=3515)", 3.17710L, 1e-2L},
                 {"w2 = SoundSpeed(Steam_NBS, T=242.709, P=3515)", 1178.22L, 1e-2L},
                 {"w3 = SoundSpeed(Steam, T=210.715, P=1940)", 1296.86L, 1e-2L},
                 {"cp3 = Cp(R718, T=210.715, P=1940)", 4.55542L, 1e-2L},
                 {"cv4 = Cv(Steam_NBS, T=285.839, x=0)", 3.07398L, 1e-2L},
                 {"w4 = SoundSpeed(Steam_NBS, T=285.839, x=0)", 983.645L, 1e-2L},
                 // the vapour end, not the liquid's 4.18 (the equation is 1.4 % below IAPWS-95 there)
                 {"cp5 = Cp(Steam_NBS, P=16.413, x=1)", 1.957L, 2e-2L},
             });
}

// A sweep of the saturation band (0.1 to 2 % above and below the equation's
// own saturation pressure), the saturated ends and the single-phase rows of
// water.csv (IAPWS-95), away from the critical point: every state in its
// phase, cv and w within 1 % (vapour band w 1.5 %). HGK's vapour cv lies up
// to 7 % below IAPWS-95 next to the dew line, so the vapour's cp and cv are
// held to their order: cp > cv > 0.
TEST_F(SteamSolve, SaturationBandAndReferenceRowsAgreeWithIapws95) {
  const auto table = testing::ReadReferenceTable("water.csv");
  struct Check {
    std::string name;
    long double value, tolerance;  // tolerance relative; 0: only cp > cv > 0
  };
  std::vector<Check> checks;
  std::string model = "$UNITS SI K kPa MASS\n";
  int n = 0;
  auto add = [&](const std::string& at, const char* phase, long double cv, long double w, long double wTol) {
    const std::string k = std::to_string(n++);
    model += "cv" + k + " = Cv(Steam_NBS, " + at + ")\nw" + k + " = SoundSpeed(Steam_NBS, " + at + ")\n";
    model += "cp" + k + " = Cp(Steam_NBS, " + at + ")\n";
    if (std::string(phase) != "end") model += "x" + k + " = Quality(Steam_NBS, " + at + ")\n";
    checks.push_back({"w" + k, w, wTol});
    checks.push_back({"cv" + k, cv, cv > 0 ? 1e-2L : 0});
    if (std::string(phase) == "liquid") checks.push_back({"x" + k, -100, -1});
    if (std::string(phase) == "vapour") checks.push_back({"x" + k, 100, -1});
  };
  const testing::TReferenceRow* liquidEnd = nullptr;
  for (const auto& r : table) {
    if (r.T > 0.95L * 647.096L) continue;
    const std::string t = "T=" + testing::Num(r.T);
    if (r.phase == "saturated_liquid") {
      liquidEnd = &r;
      model += "ps" + std::to_string(n) + " = Pressure(Steam_NBS, " + t + ", x=0)\n";
      const std::string ps = "ps" + std::to_string(n);
      add(t + ", x=0", "end", r.cv, r.w, 1e-2L);
      for (const char* f : {"1.001", "1.01", "1.02"}) add(t + ", P=" + f + "*" + ps, "liquid", r.cv, r.w, 1e-2L);
    } else if (r.phase == "saturated_vapour" && liquidEnd) {
      const std::string ps = "ps" + std::to_string(n - 4);
      add(t + ", x=1", "end", -1, r.w, 1e-2L);
      for (const char* f : {"0.999", "0.99", "0.98"}) add(t + ", P=" + f + "*" + ps, "vapour", -1, r.w, 1.5e-2L);
    } else if (r.phase != "saturated_liquid" && r.phase != "saturated_vapour") {
      const bool liquid = r.phase == "liquid";
      add(t + ", P=" + testing::Num(r.P), liquid ? "liquid" : r.phase == "vapour" ? "vapour" : "end",
          liquid ? r.cv : -1, r.w, 1e-2L);
    }
  }
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (const Check& c : checks) {
    ASSERT_TRUE(values.count(c.name)) << c.name;
    const long double v = values.at(c.name);
    ASSERT_TRUE(std::isfinite(v)) << c.name;
    if (c.tolerance < 0) {
      EXPECT_EQ(v, c.value) << c.name;
    } else if (c.tolerance == 0) {
      const std::string k = c.name.substr(2);
      EXPECT_GT(values.at("cp" + k), v) << c.name;
      EXPECT_GT(v, 0) << c.name;
    } else {
      EXPECT_NEAR(v, c.value, c.tolerance * c.value) << c.name;
    }
  }
}

// Compressed far above the critical pressure, inside the equation's range:
// values, where the differences across states once gave message 142. cp
// within 2 % of IAPWS-95 (python-iapws); there cv and w of the two
// equations part by up to 8 %, so those are held to cp > cv > 0 and w > 0.
TEST_F(SteamSolve, SupercriticalStatesAtHundredsOfMegapascals) {
  const struct {
    const char* at;
    long double cp;
  } rows[] = {{"T=400, P=367000", 3.8650L}, {"T=400, P=897000", 3.5925L}, {"T=650, P=550000", 3.6516L},
              {"T=650, P=720000", 3.5654L}, {"T=900, P=367000", 3.6476L}, {"T=900, P=897000", 3.4552L}};
  std::string model = "$UNITS SI C kPa MASS\n";
  int n = 0;
  for (const auto& r : rows) {
    const std::string k = std::to_string(n++);
    model += "cp" + k + " = Cp(Steam_NBS, " + r.at + ")\ncv" + k + " = Cv(Steam_NBS, " + r.at + ")\n";
    model += "w" + k + " = SoundSpeed(Steam_NBS, " + r.at + ")\n";
  }
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (int k = 0; k < n; ++k) {
    const std::string i = std::to_string(k);
    EXPECT_NEAR(values.at("cp" + i), rows[k].cp, 2e-2L * rows[k].cp) << rows[k].at;
    EXPECT_GT(values.at("cp" + i), values.at("cv" + i)) << rows[k].at;
    EXPECT_GT(values.at("cv" + i), 0) << rows[k].at;
    EXPECT_GT(values.at("w" + i), 0) << rows[k].at;
  }
}

// A pressure at or below zero, or a temperature below the solid's 100 K,
// is no state: one message whatever the pair.
TEST_F(SteamSolve, NoStateAtZeroPressureOrNearAbsoluteZero) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  const std::string negative = "error 144: The absolute pressure supplied to this property function is negative.";
  for (const char* call : {"h = Enthalpy(Steam, T=25, P=-10)", "h = Enthalpy(Steam_NBS, T=25, P=0)",
                           "t = Temperature(R718, P=-1, h=2000)", "w = SoundSpeed(Steam, T=25, P=-10)"})
    EXPECT_EQ(FirstError(si + call + "\n"), negative) << call;
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Steam, T=-270, P=100)\n"),
            "error 137: Temperature is out of range.  The allowable range is T >= 100 K. The temperature provided "
            "to this function is 3.15 K.");
  ExpectRows(si, {{"h = Enthalpy(Steam, T=-5, P=100)", -343.86L, 1e-3L}});
}

// Saturated ends typed back (printed to 12 digits, a hair off the line):
// the dew point at 312.9 C from (P, h) and (T, h), the bubble point at
// 105.2 C from (T, h). They were refused as below 100 K, as a pressure
// below 1E-10 kPa, and as no state of that T and h.
TEST_F(SteamSolve, SaturatedEndsTypedBackAnswerThemselves) {
  ExpectRows("$UNITS SI C kPa MASS",
             {
                 {"t = Temperature(Steam_NBS, P=10256.9754479, h=2719.74931144)", 312.900940848L, -1e-6L},
                 {"p = Pressure(Steam_NBS, T=312.900940848, h=2719.74931144)", 10256.9754479L, 1e-8L},
                 {"x = Quality(Steam_NBS, T=312.900940848, h=2719.74931144)", 1, -1e-9L},
                 {"pb = Pressure(Steam_NBS, T=105.198121, h=441.01865166)", 121.618323743L, 1e-8L},
                 {"ps = Pressure(Steam_NBS, T=105.198121, x=0)", 121.618323743L, 1e-8L},
             });
}

}  // namespace
}  // namespace kyv
