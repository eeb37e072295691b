// Moist-air property calls solved through kyv-solve: the psychrometric
// states, their round trips, an independent handbook example and the
// messages at compile time and at run time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"

namespace kyv {
namespace {

using testing::KyvSolveModelTest;
using testing::Values;

constexpr const char* kUnits = "$UNITS SI C kPa MASS\n";

struct MoistAirRow {
  const char* equation;   // "name = call"
  long double value;
  long double tolerance;  // absolute
};

class MoistAirSolve : public KyvSolveModelTest {
 protected:
  void ExpectRows(const std::vector<MoistAirRow>& rows) {
    std::string model = kUnits;
    for (const MoistAirRow& row : rows) model += std::string(row.equation) + "\n";
    const auto run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (const MoistAirRow& row : rows) {
      const std::string eq = row.equation;
      const std::string name = eq.substr(0, eq.find(' '));
      ASSERT_TRUE(values.count(name)) << eq << "\n" << run.output;
      EXPECT_NEAR(values.at(name), row.value, row.tolerance) << eq;
    }
  }
  std::string ErrorOf(const std::string& equation, bool check) {
    const auto run = Run(std::string(kUnits) + equation + "\n", check ? "--check " : "");
    EXPECT_NE(run.status, 0) << run.output;
    const auto at = run.output.find("error ");
    return at == std::string::npos ? run.output
                                   : run.output.substr(at, run.output.find('\n', at) - at);
  }
};

constexpr long double Rel(long double v) { return v * 1e-6L; }

TEST_F(MoistAirSolve, StatesFromTheirTriples) {
  ExpectRows({
      {"ws = HumRat(AirH2O, T=25, P=101.325, R=1)", 0.02008530L, Rel(0.02008530L)},
      {"w = HumRat(AirH2O, T=20, P=101.325, R=0.6)", 0.00873605L, Rel(0.00873605L)},
      {"h = Enthalpy(AirH2O, T=20, P=101.325, R=0.6)", 42.29642L, Rel(42.29642L)},
      {"B = WetBulb(AirH2O, T=20, P=101.325, R=0.6)", 15.14436L, 1e-4L},
      {"D = DewPoint(AirH2O, T=20, P=101.325, R=0.6)", 12.00830L, 1e-4L},
      {"v = Volume(AirH2O, T=20, P=101.325, R=0.6)", 0.8420867L, Rel(0.8420867L)},
      {"w2 = HumRat(AirH2O, T=35, P=101.325, R=0.4)", 0.01413498L, Rel(0.01413498L)},
      {"h2 = Enthalpy(AirH2O, T=35, P=101.325, R=0.4)", 71.48001L, Rel(71.48001L)},
      {"B2 = WetBulb(AirH2O, T=35, P=101.325, R=0.4)", 23.93534L, 1e-4L},
      {"D2 = DewPoint(AirH2O, T=35, P=101.325, R=0.4)", 19.38556L, 1e-4L},
      // Other triples of the same state.
      {"hW = Enthalpy(AirH2O, T=20, P=101.325, W=w)", 42.29642L, Rel(42.29642L)},
      {"hD = Enthalpy(AirH2O, T=20, P=101.325, D=D)", 42.29642L, 1e-4L},
      {"vB = Volume(AirH2O, T=20, P=101.325, B=B)", 0.8420867L, Rel(0.8420867L)},
      {"BW = WetBulb(AirH2O, T=20, P=101.325, W=w)", 15.14436L, 1e-4L},
      {"Bh = WetBulb(AirH2O, h=h, P=101.325, W=w)", 15.14436L, 1e-4L},
      {"DW = DewPoint(AirH2O, T=20, P=101.325, W=w)", 12.00830L, 1e-4L},
      {"DB = DewPoint(AirH2O, T=20, P=101.325, B=B)", 12.00830L, 1e-4L},
      {"RD = RelHum(AirH2O, T=20, P=101.325, D=D)", 0.6L, 1e-5L},
      {"Rh = RelHum(AirH2O, T=20, P=101.325, h=h)", 0.6L, 1e-6L},
      {"wh = HumRat(AirH2O, T=20, P=101.325, h=h)", 0.00873605L, Rel(0.00873605L)},
  });
}

TEST_F(MoistAirSolve, RoundTripsReturnTheInputs) {
  ExpectRows({
      {"B = WetBulb(AirH2O, T=20, P=101.325, R=0.6)", 15.14436L, 1e-4L},
      {"wB = HumRat(AirH2O, T=20, P=101.325, B=B)", 0.00873605L, Rel(0.00873605L)},
      {"R1 = RelHum(AirH2O, T=35, P=101.325, W=0.01413498)", 0.4L, Rel(0.4L)},
      {"h = Enthalpy(AirH2O, T=35, P=101.325, R=0.4)", 71.48001L, Rel(71.48001L)},
      {"Th = Temperature(AirH2O, P=101.325, h=h, R=0.4)", 35, 1e-4L},
      {"TB = Temperature(AirH2O, P=101.325, B=B, R=0.6)", 20, 1e-4L},
      {"TRW = Temperature(AirH2O, P=101.325, R=0.6, W=0.00873605)", 20, 1e-4L},
      {"wRB = HumRat(AirH2O, B=15.14436, P=101.325, R=0.6)", 0.00873605L, 1e-7L},
  });
}

// Dry air a few degrees above freezing has its wet bulb just below it, over
// ice; the values are the residual of the wet-bulb balance solved with the
// ice condensate and saturation pressure, computed apart from the program.
TEST_F(MoistAirSolve, DryAirAboveFreezingHasAnIceBulb) {
  ExpectRows({
      {"B = WetBulb(AirH2O, T=8, P=101.325, R=0.08)", -0.61068869L, 1e-6L},
      {"B2 = WetBulb(AirH2O, T=8.5, P=101.325, R=0.05)", -0.62574220L, 1e-6L},
      {"hB = Enthalpy(AirH2O, T=8, P=101.325, R=0.08)", 9.377296676L, 1e-8L},
      {"Bh = WetBulb(AirH2O, h=hB, P=101.325, R=0.08)", -0.61068869L, 1e-6L},
      {"wB = HumRat(AirH2O, T=8, P=101.325, B=B)", 0.00052731084L, 1e-10L},
      {"TB = Temperature(AirH2O, P=101.325, B=B, R=0.08)", 8, 1e-6L},
  });
}

TEST_F(MoistAirSolve, EnglishUnitsGiveTheSameState) {
  const auto run = Solve(
      "$UNITS ENG F psia MASS\n"
      "w = HumRat(AirH2O, T=68, P=14.696, R=0.6)\n"
      "B = WetBulb(AirH2O, T=68, P=14.696, R=0.6)\n"
      "D = DewPoint(AirH2O, T=68, P=14.696, R=0.6)\n"
      "v = Volume(AirH2O, T=68, P=14.696, R=0.6)\n"
      "TB = Temperature(AirH2O, B=B, P=14.696, R=0.6)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto v = Values(run.output);
  // 14.696 psia is 101.3250 kPa to within 3 ppm.
  EXPECT_NEAR(v.at("w"), 0.00873605L, 1e-5L * 0.00873605L);
  EXPECT_NEAR((v.at("B") - 32) / 1.8L, 15.14436L, 1e-4L);
  EXPECT_NEAR((v.at("D") - 32) / 1.8L, 12.00830L, 1e-4L);
  EXPECT_NEAR(v.at("v") * 0.06242797L, 0.8420867L, 1e-5L);
  EXPECT_NEAR(v.at("TB"), 68, 1e-4L);
}

TEST_F(MoistAirSolve, AshraeExampleOne) {
  ExpectRows({
      {"w = HumRat(AirH2O, T=40, P=101.325, B=20)", 0.0065L, 0.03L * 0.0065L},
      {"D = DewPoint(AirH2O, T=40, P=101.325, B=20)", 7, 0.5L},
      {"R = RelHum(AirH2O, T=40, P=101.325, B=20)", 0.14L, 0.01L},
  });
}

TEST_F(MoistAirSolve, Messages) {
  struct Case {
    const char* equation;
    bool check;
    const char* error;
  };
  const Case cases[] = {
      {"x = HumRat(AirH2O, T=25, P=101.325, R=1.2)", false,
       "error 128: The relative humidity value supplied to this psychrometric function must be "
       "between 0 and 1."},
      {"x = RelHum(AirH2O, T=25, P=101.325, W=-0.01)", false,
       "error 135: A negative humidity ratio was encountered in evaluating this psychrometric "
       "function."},
      {"x = MolarMass(AirH2O)", true,
       "error 337: Use the following formula for air-water-vapor mixtures.     "
       "MolarMass=(1+HumRat)/(1/MolarMass(Air)+HumRat/MolarMass(Water))"},
      {"x = Pressure(AirH2O, T=25, R=0.5, W=0.01)", true,
       "error 134: The Pressure function is not implemented for psychrometrics (AirH2O)."},
      {"x = Cv(AirH2O, T=25, P=100)", true,
       "error 133: The Cv function requires temperature (T), pressure (P), and relative humidity "
       "(R) (or humidity ratio (w) or wetbulb (B)) as arguments."},
      {"x = HumRat(AirH2O, T=120, P=101.325, R=1)", false,
       "error 132: The computed water vapor pressure is greater than the total pressure.  One or "
       "more of the inputs to the psychrometrics function must be incorrect."},
      // R = 0 cannot give a temperature from W: refused before dividing.
      {"x = Temperature(AirH2O, P=101.325, R=0, W=0.01)", false,
       "error 128: The relative humidity value supplied to this psychrometric function must be "
       "between 0 and 1."},
      {"x = HumRat(AirH2O, T=25, P=101.325, W=0.01)", true,
       "error 123: The HumRat function requires temperature (T) (or enthalpy (h)), pressure (P), "
       "and relative humidity (R) (or wetbulb (B) or DewPoint (D)) as arguments. "},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.equation, c.check), c.error) << c.equation;
}

// The temperature of a typed volume at a relative humidity: up to the
// boiling point, where the volume at R = 1 runs to infinity (1.64 m3/kg
// at 76 C stopped with 210), and to the last digits (40 C came back as
// 39.986 C).
TEST_F(MoistAirSolve, TemperatureOfAVolumeUpToTheBoilingPoint) {
  ExpectRows({
      {"t1 = Temperature(AirH2O, P=101.325, v=1.64060686987, R=1)", 76, 1e-7L},
      {"t2 = Temperature(AirH2O, P=101.325, v=0.927644530745, R=0.6)", 40, 1e-7L},
  });
}

// On a molar basis a wet-bulb input gives the state the mass basis gives:
// its humidity ratio (ASHRAE: 0.0133 at 30 C with a 22 C wet bulb; 0.000843
// at -5 C with -8 C over ice), one call a model, and every other property
// as the same call with that humidity ratio typed in place of the wet bulb.
TEST_F(MoistAirSolve, MolarBasisWetBulbIsTheMassBasisState) {
  struct State {
    const char* units;  // unit system without its basis
    const char* T;
    const char* B;
    const char* P;
    long double w;  // humidity ratio on the mass basis
  };
  const State states[] = {{"$UNITS SI C kPa ", "30", "22", "101.325", 0.0133047437469L},
                          {"$UNITS SI C kPa ", "-5", "-8", "101.325", 0.000843L},
                          {"$UNITS ENG F psia ", "86", "71.6", "14.696", 0.0133047L},
                          {"$UNITS ENG F psia ", "23", "17.6", "14.696", 0.000843L}};
  const char* functions[] = {"RelHum", "DewPoint", "Enthalpy", "Volume", "Entropy"};
  auto solve = [&](const State& st, const char* basis, const std::string& equations) {
    const auto run = Solve(std::string(st.units) + basis + "\n" + equations);
    EXPECT_EQ(run.status, 0) << equations << run.output;
    return Values(run.output);
  };
  for (const State& st : states) {
    const std::string tp = std::string("AirH2O, T=") + st.T + ", P=" + st.P;
    const std::string byB = tp + ", B=" + st.B + ")";
    const auto mass = solve(st, "MASS", "w = HumRat(" + byB + "\n");
    const auto molar = solve(st, "MOLAR", "w = HumRat(" + byB + "\n");
    ASSERT_TRUE(mass.count("w") && molar.count("w")) << byB;
    const long double w = mass.at("w");
    EXPECT_NEAR(w, st.w, 3e-3L * st.w) << byB;
    EXPECT_NEAR(molar.at("w"), w, 1e-10L) << byB;
    char typed[40];
    std::snprintf(typed, sizeof typed, "%.12Lg", w);
    const std::string byW = tp + ", W=" + typed + ")";
    std::string wet, humid;
    for (const char* f : functions) {
      wet += std::string(f) + "_ = " + f + "(" + byB + "\n";
      humid += std::string(f) + "_ = " + f + "(" + byW + "\n";
    }
    const auto fromB = solve(st, "MOLAR", wet), fromW = solve(st, "MOLAR", humid);
    for (const char* f : functions) {
      const std::string name = std::string(f) + "_";
      ASSERT_TRUE(fromB.count(name) && fromW.count(name)) << f << "(" << byB;
      EXPECT_NEAR(fromB.at(name), fromW.at(name), 1e-8L * std::max(1.0L, std::fabs(fromW.at(name))))
          << f << "(" << byB;
    }
  }
}

}  // namespace
}  // namespace kyv
