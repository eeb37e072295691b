// Water by the English-unit correlations, solved end to end through
// kyv-solve: saturated and superheated values, every input pair back to its
// state, the compressed-liquid estimate and the messages of the phase rules.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/property_rows.h"

namespace kyv {
namespace {

using testing::Values;

constexpr const char* kEnglish = "$UNITS ENG F psia MASS";


class WaterSolve : public testing::PropertyRowsTest {};

TEST_F(WaterSolve, SaturatedAndSuperheatedValues) {
  ExpectRows(kEnglish, {
                           {"hg = Enthalpy(Water, T=212, x=1)", 1150.326L, 1e-6L},
                           {"sg = Entropy(Water, T=212, x=1)", 1.757228L, 1e-6L},
                           {"vg = Volume(Water, T=212, x=1)", 26.8100L, 1e-5L},
                           {"p1 = Pressure(Water, T=300, x=0)", 66.98796L, 1e-6L},
                           {"p2 = Pressure(Water, T=400, x=0)", 247.0401L, 1e-6L},
                           {"p3 = Pressure(Water, T=600, x=0)", 1546.801L, 1e-6L},
                           {"h4 = Enthalpy(Water, T=400, x=0)", 374.9676L, 1e-6L},
                           {"h5 = Enthalpy(Water, T=400, x=1)", 1200.830L, 1e-6L},
                           {"h6 = Enthalpy(Water, T=500, P=200)", 1268.896L, 1e-6L},
                           {"s6 = Entropy(Water, T=500, P=200)", 1.623971L, 1e-6L},
                           {"v6 = Volume(Water, T=500, P=200)", 2.725780L, 1e-6L},
                           {"h7 = Enthalpy(Water, T=1000, P=500)", 1519.589L, 1e-6L},
                           {"s7 = Entropy(Water, T=1000, P=500)", 1.736288L, 1e-6L},
                           {"v7 = Volume(Water, T=1000, P=500)", 1.699546L, 1e-6L},
                           {"h8 = Enthalpy(Water, T=300, P=14.696)", 1192.825L, 1e-6L},
                           {"s8 = Entropy(Water, T=300, P=14.696)", 1.815981L, 1e-6L},
                           {"v8 = Volume(Water, T=300, P=14.696)", 30.53257L, 1e-6L},
                           {"mw = MolarMass(Water)", 18.016L, 1e-12L},
                       });
  ExpectRows("$UNITS SI K kPa MASS", {{"sigma = SurfaceTension(Water, T=300)", 0.0716839L, 1e-6L},
                                      {"f1 = Fugacity(Steam, T=500, P=100)", 99.6265625L, 1e-8L},
                                      {"f2 = Fugacity(Water, T=500, P=100)", 99.6265625L, 1e-8L}});
  // The same state read in C: fugacity needs the absolute temperature.
  ExpectRows("$UNITS SI C kPa MASS", {{"f3 = Fugacity(Steam, T=226.85, P=100)", 99.6265625L, 1e-8L},
                                      {"f4 = Fugacity(Water, T=226.85, P=100)", 99.6265625L, 1e-8L}});
}

// Every supported pair, in both orders, gives back the T and P of its state.
TEST_F(WaterSolve, EveryInputPairGivesBackItsState) {
  struct State {
    const char* name;
    const char* t;
    const char* second;  // "P=..." or "x=..."
    long double tolerance;  // relative, in T (F) and P
  };
  const std::vector<State> states = {{"a", "300", "P=14.696", 1e-5L},
                                     {"b", "500", "P=200", 1e-5L},
                                     {"c", "1000", "P=500", 1e-4L},
                                     {"d", "300", "x=0.3", 1e-5L}};
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"P", "h"}, {"P", "s"}, {"T", "s"}, {"T", "v"}, {"T", "h"}, {"T", "u"}, {"P", "u"}, {"P", "v"},
      {"h", "s"}, {"s", "v"}, {"h", "v"}, {"h", "x"}, {"s", "x"}, {"v", "x"}, {"u", "x"}};
  std::string model = std::string(kEnglish) + "\n";
  for (const State& st : states) {
    const std::string n = st.name, in = std::string("T=") + st.t + ", " + st.second;
    const bool twoPhase = st.second[0] == 'x';
    model += "T_" + n + " = " + st.t + "\n";
    model += twoPhase ? "P_" + n + " = Pressure(Water, " + in + ")\nx_" + n + " = " + (st.second + 2) + "\n"
                      : "P_" + n + " = " + (st.second + 2) + "\nx_" + n + " = 100\n";
    for (const char* prop : {"h", "u", "s", "v"}) {
      const std::string fn = std::string(prop) == "h"   ? "Enthalpy"
                             : std::string(prop) == "u" ? "IntEnergy"
                             : std::string(prop) == "s" ? "Entropy"
                                                        : "Volume";
      model += std::string(prop) + "_" + n + " = " + fn + "(Water, " + in + ")\n";
    }
    for (const auto& [a, b] : pairs) {
      if (!twoPhase && (a == "x" || b == "x")) continue;
      for (const std::string out : {"T", "P"}) {
        if (a == out || b == out) continue;
        const std::string fn = out == "T" ? "Temperature" : "Pressure";
        model += out + a + b + "_" + n + " = " + fn + "(Water, " + a + "=" + a + "_" + n + ", " + b + "=" + b +
                 "_" + n + ")\n";
        model += out + b + a + "_" + n + " = " + fn + "(Water, " + b + "=" + b + "_" + n + ", " + a + "=" + a +
                 "_" + n + ")\n";
      }
    }
  }
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  int compared = 0;
  for (const State& st : states) {
    const std::string n = st.name;
    for (const auto& [name, value] : values) {
      if (name.size() < 4 || name.substr(name.size() - 2) != "_" + n || name[1] == '_' ||
          (name[0] != 'T' && name[0] != 'P'))
        continue;
      const long double expected = values.at(std::string(1, name[0]) + "_" + n);
      // h and s meet through a fitted h(s, P) in the vapour: its error, not the solver's.
      const std::string inputs = name.substr(1, 2);
      const long double tolerance = inputs == "hs" || inputs == "sh" ? 2e-3L : st.tolerance;
      EXPECT_NEAR(value, expected, tolerance * std::fabs(expected)) << name;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

// Above about 250 C the saturated vapour follows the superheated-vapour
// equation at the saturation pressure, within 0.5 % of IAPWS-95 (values of the
// program's Steam_IAPWS, which reproduces the release's tables); the states
// near the dome then fall on the right side of it.
TEST_F(WaterSolve, SaturatedVapourAtHighPressureAndTheDomeAroundIt) {
  ExpectRows("$UNITS SI C kPa MASS", {{"h200 = Enthalpy(Water, T=200, x=1)", 2792.018L, 5e-3L},
                                      {"h300 = Enthalpy(Water, T=300, x=1)", 2749.620L, 5e-3L},
                                      {"h320 = Enthalpy(Water, T=320, x=1)", 2700.557L, 5e-3L},
                                      {"h340 = Enthalpy(Water, T=340, x=1)", 2621.961L, 5e-3L},
                                      {"h360 = Enthalpy(Water, T=360, x=1)", 2481.595L, 5e-3L},
                                      // the vapour pressure there is 0.4 % high: 1.3 % on v
                                      {"v340 = Volume(Water, T=340, x=1)", 0.01078275L, 2e-2L},
                                      {"s340 = Entropy(Water, T=340, x=1)", 5.335781L, 5e-3L},
                                      // superheated at 345.5 C by IAPWS-95
                                      {"q = Quality(Water, P=14600, h=2680)", 100, 0},
                                      // 301.83 C by IAPWS-95
                                      {"t = Temperature(Water, P=8600, h=2760)", 301.83L, -0.5L}});
}

// Compressed liquid from h and s: the state's own T and P come back.
TEST_F(WaterSolve, LiquidStatesFromEnthalpyAndEntropy) {
  const char* states[][2] = {{"5", "200"}, {"50", "1000"}, {"150", "5000"}, {"250", "15000"}};
  std::string model = "$UNITS SI C kPa MASS\n";
  std::vector<testing::ExpectedRow> rows;
  std::vector<std::string> equations;
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k), in = std::string("T=") + states[k][0] + ", P=" + states[k][1];
    model += "h" + n + " = Enthalpy(Water, " + in + ")\ns" + n + " = Entropy(Water, " + in + ")\n";
    model += "T" + n + " = Temperature(Water, h=h" + n + ", s=s" + n + ")\n";
    model += "P" + n + " = Pressure(Water, s=s" + n + ", h=h" + n + ")\n";
    model += "x" + n + " = Quality(Water, h=h" + n + ", s=s" + n + ")\n";
  }
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_NEAR(values.at("T" + n), std::stold(states[k][0]), 1e-6L) << n;
    EXPECT_NEAR(values.at("P" + n), std::stold(states[k][1]), 1e-6L * std::stold(states[k][1])) << n;
    EXPECT_EQ(values.at("x" + n), -100) << n;
  }
}

// Wet states below 200 bar answer from their own h and s, typed, one call
// a model: near the critical point, where the liquid of that entropy lies
// above 200 bar (message 151 was given); saturated vapours there, whose
// quality came a rounding above 1 and gave a "superheated" state below its
// line; a saturated liquid and a wet state of little vapour, whose root of
// the quality gap lies beside one of negative quality.
TEST_F(WaterSolve, WetStatesBelow200BarFromEnthalpyAndEntropy) {
  struct Case {
    const char* h;
    const char* s;
    long double T;  // K
    long double x;
  };
  const Case cases[] = {{"1861.70475064", "4.08688076501", 629.544L, 0.1819L},
                        {"2725.84503096", "5.63101817705", 582.430L, 1},
                        {"2474.05828733", "5.04608981145", 634.5L, 1},
                        {"127.096007866", "0.441397801667", 303.5L, 0},
                        {"534.813642032", "1.60583741403", 400, 0.001L}};
  for (const Case& c : cases) {
    const std::string inputs = std::string("Water, h=") + c.h + ", s=" + c.s + ")";
    for (const char* f : {"Temperature", "Quality"}) {
      const auto run = Solve(std::string("$UNITS SI K kPa MASS\nr = ") + f + "(" + inputs + "\n");
      const auto v = Values(run.output);
      if (run.status != 0 || !v.count("r")) {
        ADD_FAILURE() << f << "(" << inputs << "\n" << run.output;
        continue;
      }
      const long double r = v.at("r");
      if (f[0] == 'T')
        EXPECT_NEAR(r, c.T, 1e-3L) << inputs;
      else
        EXPECT_NEAR(r, c.x, 1e-4L) << inputs;
    }
  }
}

TEST_F(WaterSolve, CompressedLiquidIsEstimatedAndWarned) {
  const auto run = Solve(std::string(kEnglish) + "\nh = Enthalpy(Water, T=100, P=1000)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(Values(run.output).at("h"), 70.9536L, 1e-6L * 70.9536L);
  const std::string warning =
      "Properties for Water in the subcooled region have been estimated assuming the fluid to be incompressible.";
  const auto first = run.output.find(warning);
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(warning, first + 1), std::string::npos);
  const auto q = Solve(std::string(kEnglish) + "\nq = Quality(Water, T=100, v=0.0161)\n");
  ASSERT_EQ(q.status, 0) << q.output;
  EXPECT_EQ(Values(q.output).at("q"), -100);
}

TEST_F(WaterSolve, PhaseRulesGiveTheirMessages) {
  const std::string eng = std::string(kEnglish) + "\n";
  EXPECT_NE(FirstError(eng + "p = 66.98795854\nh = Enthalpy(Water, T=300, P=p)\n").find("error 204"),
            std::string::npos);
  EXPECT_NE(FirstError(eng + "h = Enthalpy(Water, T=710, x=0.5)\n").find("error 209"), std::string::npos);
  EXPECT_NE(FirstError(eng + "t = Temperature(Water, h=1000, u=900)\n").find("error 212"), std::string::npos);
  EXPECT_NE(FirstError(eng + "h = Enthalpy(Water, T=300, x=1.01)\n").find("error 211"), std::string::npos);
  EXPECT_NE(FirstError("$UNITS SI K kPa MASS\nh = Enthalpy(Water, T=700, P=25000)\n").find("error 151"),
            std::string::npos);
}

// The superheated-steam equation holds to 1600 F: there it is within 0.3 % of
// IAPWS-95 (the program's Steam_IAPWS: 1860.97 and 1849.63 Btu/lbm); above,
// whatever pair reaches the state, the call stops with the range.
TEST_F(WaterSolve, StatesAboveTheEquationsRangeStop) {
  ExpectRows(kEnglish, {{"h1 = Enthalpy(Water, T=1600, P=14.696)", 1860.97L, 3e-3L},
                        {"h2 = Enthalpy(Water, T=1600, P=1000)", 1849.63L, 3e-3L}});
  const std::string si = "$UNITS SI C kPa MASS\n";
  const std::string tooHot =
      "error 137: Temperature is out of range.  The allowable range is T <= 1144.26 K (1600 F).";
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Water, T=9000, P=100)\n"),
            tooHot + " The temperature provided to this function is 9273 K.");
  for (const char* call : {"h = Enthalpy(Water, T=1600.1, P=14.696)", "t = Temperature(Water, P=14.696, h=2000)",
                           "t = Temperature(Water, P=14.696, s=2.4)", "v = Volume(Water, T=1601, x=1)"})
    EXPECT_NE(FirstError(std::string(kEnglish) + "\n" + call + "\n").find(tooHot), std::string::npos) << call;
}

// Inverse pairs of superheated states that once stopped (message 6 from a
// secant step to a negative pressure, 213 at low pressure near 0 C) or came
// back 6 K off from the fitted enthalpy estimate next to the dew line: each
// gives back the state's T and P.
TEST_F(WaterSolve, VapourInversesGiveBackTheirState) {
  struct State {
    const char* t;
    const char* p;  // kPa
  } states[] = {{"811.01", "90.53"}, {"3", "0.5"}, {"7", "0.8"}, {"353", "0.998*ps"}, {"250", "3000"}};
  std::string model = "$UNITS SI C kPa MASS\nps = Pressure(Water, T=353, x=1)\n";
  for (int k = 0; k < 5; ++k) {
    const std::string n = std::to_string(k), in = std::string("T=") + states[k].t + ", P=p" + n;
    model += "t" + n + " = " + states[k].t + "\np" + n + " = " + states[k].p + "\n";
    model += "h" + n + " = Enthalpy(Water, " + in + ")\ns" + n + " = Entropy(Water, " + in + ")\n";
    model += "u" + n + " = IntEnergy(Water, " + in + ")\n";
    model += "Pts" + n + " = Pressure(Water, T=t" + n + ", s=s" + n + ")\n";
    for (const char* e : {"h", "u"}) {
      const std::string args = std::string(e) + "=" + e + n + ", s=s" + n;
      model += std::string("T") + e + "s" + n + " = Temperature(Water, " + args + ")\n";
      model += std::string("P") + e + "s" + n + " = Pressure(Water, " + args + ")\n";
    }
  }
  const auto run = Solve(model);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  for (int k = 0; k < 5; ++k) {
    const std::string n = std::to_string(k);
    const long double t = v.at("t" + n), p = v.at("p" + n);
    for (const char* name : {"Pts", "Phs", "Pus"}) EXPECT_NEAR(v.at(name + n), p, 1e-6L * p) << name << n;
    for (const char* name : {"Ths", "Tus"}) EXPECT_NEAR(v.at(name + n), t, 1e-6L * (t + 273.15L)) << name << n;
  }
}

// The saturated vapour's entropy and the liquid's fugacity down to 0 C, where
// a difference quotient once reached the ice branch (10.208) and the 1 psia
// reference state was a liquid (6.8995 kPa); IAPWS-95: 9.1556, 2.3379 kPa.
TEST_F(WaterSolve, SaturatedVapourEntropyAndLiquidFugacityNearFreezing) {
  ExpectRows("$UNITS SI C kPa MASS",
             {
                 {"s0 = Entropy(Water, T=0, x=1)", 9.1556L, 3e-3L},
                 {"s1 = Entropy(Water, T=0.05, x=1)", 9.1545L, 3e-3L},
                 {"s2 = Entropy(Water, T=0.1, x=1)", 9.13946414867L, 1e-10L},  // as before
                 {"f1 = Fugacity(Water, T=20, P=100)", 2.33793L, 5e-3L},
                 {"f2 = Fugacity(Steam_NBS, T=20, P=100)", 2.33793L, 5e-3L},
                 {"f3 = Fugacity(Water, T=1, P=100)", 0.657222L, 5e-3L},
             });
}

// States the correlations cannot give: a liquid below 32 F (only ice has
// correlations there), a pressure at or below zero, a liquid volume far
// below the saturated liquid's (the incompressible liquid has none).
TEST_F(WaterSolve, StatesOutsideTheCorrelationsAreRefused) {
  const std::string si = "$UNITS SI C kPa MASS\n";
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Water, T=-50, P=100)\n"),
            "error 137: Temperature is out of range.  The allowable range is T >= 273.15 K (32 F) for the liquid. "
            "The temperature provided to this function is 223.1 K.");
  const std::string negative = "error 144: The absolute pressure supplied to this property function is negative.";
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Water, T=25, P=0)\n"), negative);
  EXPECT_EQ(FirstError(si + "h = Enthalpy(Water, T=25, P=-10)\n"), negative);
  EXPECT_EQ(FirstError(si + "p = Pressure(Water, T=20, v=1e-6)\n"),
            "error 140: Pressure is out of range.  The allowable range is P <= 20 MPa (200 bar).");
  // ice and its vapour below 32 F still answer
  ExpectRows(si, {{"hi = Enthalpy(Water, T=-5, x=0)", -343.872L, 1e-5L},
                  {"hv = Enthalpy(Water, T=-50, P=0.001)", 2408.42L, 1e-5L}});
}

}  // namespace
}  // namespace kyv
