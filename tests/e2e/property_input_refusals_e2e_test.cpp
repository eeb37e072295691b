// Inputs that no state of a substance can take, refused end to end through
// kyv-solve with a message for every family: moist-air indicators reaching
// another fluid through a string name, and one list of absurd calls (a
// temperature at or below 0 K, a volume or pressure at or below zero, an
// entropy or enthalpy no state reaches) for every family, each answered by
// the message of its range, never by a number.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/property_rows.h"

namespace kyv {
namespace {

class RefusedInputs : public testing::PropertyRowsTest {};

// A fluid named by a string is bound only when the model runs; the
// moist-air indicators then reach whatever family it names, which once read
// them as indices of its own state (a crash for Water).
TEST_F(RefusedInputs, MoistAirIndicatorsOfAStringNamedFluid) {
  const std::vector<const char*> fluids = {"Water",  "Steam",   "Steam_NBS", "R718",     "Ice",
                                           "Steam_IAPWS", "R134a", "R134a_mh", "R22",    "Air",
                                           "CO2",    "N2"};
  const std::vector<const char*> inputs = {"T=30, R=0.5", "T=30, W=0.01", "T=30, D=10", "B=10, T=30",
                                           "T=30, P=100, R=0.5"};
  for (const char* fluid : fluids)
    for (const char* in : inputs) {
      const std::string model =
          std::string("s$ = '") + fluid + "'\nh = Enthalpy(s$, " + in + ")\n";
      EXPECT_EQ(FirstError(model),
                "error 28: Improper property indicator encountered.   Valid property indicators are "
                "T, P, H, U, S, V, X, and for substance AirH2O, W, R, D, and B.")
          << fluid << " " << in;
    }
  // Moist air itself still takes them through a string.
  const auto run = Run(std::string(testing::kSI) +
                       "\ns$ = 'AirH2O'\nw = HumRat(s$, T=298.15, P=101.325, R=0.5)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(testing::Values(run.output).at("w"), 0.00988L, 5e-5L);
}

// The first line of a run that must fail, and its message number (0 when
// the run printed a value).
struct TRefusal {
  std::string line;
  int number;
};

class AbsurdCalls : public testing::PropertyRowsTest {
 protected:
  TRefusal Refusal(const std::string& call) {
    const auto run = Run("a = " + call + "\n");
    const std::string first = run.output.substr(0, run.output.find('\n'));
    int number = 0;
    if (run.status != 0 && first.rfind("error ", 0) == 0) number = std::atoi(first.c_str() + 6);
    return {first, number};
  }

  // Every call of `calls` with F replaced by each fluid: a message of `range`.
  void ExpectRefused(const std::vector<const char*>& fluids, const std::vector<std::string>& calls,
                     const std::set<int>& range) {
    for (const char* fluid : fluids)
      for (std::string call : calls) {
        call.replace(call.find('F'), 1, fluid);
        const TRefusal r = Refusal(call);
        EXPECT_TRUE(range.count(r.number)) << call << ": " << r.line;
      }
  }
};

// 137 and 140 name the range of temperature or pressure; 143 and 144 say the
// absolute temperature or pressure must be above zero; 206 says no state has
// the T and h given.
const std::set<int> kRangeMessages = {137, 140, 143, 144, 206};

// The calls every real fluid meets, whatever its family.
const std::vector<std::string> kRealFluidCalls = {
    "Volume(F, T=-300, P=100)",       "Enthalpy(F, T=-273.15, P=100)", "Pressure(F, T=25, v=-1)",
    "Pressure(F, T=25, v=0)",         "Enthalpy(F, T=25, v=-1)",       "Enthalpy(F, T=25, P=-100)",
    "Volume(F, T=25, P=0)",           "Temperature(F, P=100, s=-1000)", "Temperature(F, P=100, s=1000)",
    "Pressure(F, T=25, s=1000)",      "Pressure(F, T=25, s=-1000)",    "Temperature(F, P=100, h=1e7)",
    "Temperature(F, P=100, h=-1e7)",  "Temperature(F, P=1e-20, x=1)",  "Temperature(F, P=100, v=-1)",
    "Entropy(F, P=100, v=0)"};

TEST_F(AbsurdCalls, WaterSteamAndMartinHouFluids) {
  ExpectRefused({"Water", "Steam_NBS", "Ice", "R134a_mh", "R22_mh", "Ammonia_mh", "R12", "R14", "R114", "R508B"},
                kRealFluidCalls, kRangeMessages);
  // Once the searches' floor of pressure or the saturation pressure.
  EXPECT_EQ(Refusal("Pressure(R134a_mh, T=25, h=1e6)").line,
            "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 16266.");
  EXPECT_EQ(Refusal("Pressure(Water, T=25, s=-50)").line,
            "error 140: Pressure is out of range.  The allowable range is P <= 20 MPa (200 bar).");
  // An energy, enthalpy or entropy beyond the isochore's values at the
  // range's ends: the search over every pressure took a second and named
  // no range (213).
  for (const char* steam : {"Steam", "Steam_NBS"}) {
    const std::string fluid = steam;
    EXPECT_EQ(Refusal("Temperature(" + fluid + ", u=-1E6, v=0.001)").line,
              "error 137: Temperature is out of range.  The allowable range is T >= 100 K. The "
              "temperature provided to this function is below 100 K.");
    EXPECT_EQ(Refusal("Temperature(" + fluid + ", u=1E6, v=0.001)").line,
              "error 137: Temperature is out of range.  The allowable range is T <= 2500 K. The "
              "temperature provided to this function is above 2500 K.");
  }
  EXPECT_EQ(Refusal("Temperature(Steam_NBS, h=-1E6, v=0.001)").number, 137);
  EXPECT_EQ(Refusal("Temperature(Steam_NBS, s=-1E3, v=0.001)").number, 137);
}

// Pairs of two energies, an energy and a volume or quality, or a temperature
// or pressure with an energy or volume, far beyond every state of the range:
// the searches stopped with 210 or 213 ("did not converge") or answered the
// searches' floor of pressure (R134a_mh at 25 C and 1E15 m3/kg: 0.00389
// kPa, where the gas is now a state of the range).
const std::vector<std::string> kAbsurdPairCalls = {
    "Temperature(F, h=1e7, s=1)",     "Temperature(F, h=-1e7, s=1)",
    "Temperature(F, h=200, s=1000)",  "Temperature(F, h=200, s=-1000)",
    "Temperature(F, h=1e7, v=0.1)",   "Temperature(F, h=-1e7, v=0.1)",
    "Temperature(F, h=200, v=1e40)",  "Temperature(F, h=200, v=-1)",
    "Temperature(F, s=1000, v=0.1)",  "Temperature(F, s=-1000, v=0.1)",
    "Temperature(F, s=1, v=1e40)",    "Temperature(F, v=0.1, u=1e7)",
    "Temperature(F, v=0.1, u=-1e7)",  "Temperature(F, s=1, u=1e7)",
    "Temperature(F, s=1000, u=150)",  "Temperature(F, h=1e7, x=0.5)",
    "Temperature(F, s=-1000, x=0.5)", "Temperature(F, u=1e7, x=0.5)",
    "Temperature(F, v=1e40, x=0.5)",  "Pressure(F, T=25, h=1e7)",
    "Pressure(F, T=25, u=-1e7)",      "Pressure(F, T=25, v=1e40)",
    "Temperature(F, P=100, u=1e7)",   "Temperature(F, P=100, v=1e40)"};

TEST_F(AbsurdCalls, EveryPairOfTheRealFluidsNamesItsRange) {
  ExpectRefused({"R22_mh", "R134a_mh", "Ammonia_mh", "R508B", "R134a", "CarbonDioxide", "Helium", "Nitrogen",
                 "Steam_IAPWS"},
                kAbsurdPairCalls, kRangeMessages);
  EXPECT_EQ(Refusal("Temperature(Helium, h=1e7, s=1)").line,
            "error 137: Temperature is out of range.  The allowable range is 2.177 < T [K] < 1500. The "
            "temperature provided to this function is above 1500 K.");
  // The range a message names holds the states answered beside its edge
  // (it said "< 19903" of 4 Pc while 19909 kPa was answered).
  EXPECT_EQ(Refusal("Pressure(R22_mh, T=25, v=1e40)").line,
            "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 19910.");
  EXPECT_EQ(Refusal("Enthalpy(R22_mh, T=150, P=19909)").number, 0);
  // Above Tc a Martin-Hou fluid is the fluid alone: R508B at 25 C answered
  // -1E7 kJ/kg with 5021 kPa.
  EXPECT_EQ(Refusal("Pressure(R508B, T=25, u=-1e7)").line,
            "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 8637.");
}

// An h or u far beyond every state, or an s, with the other value one a
// state has: the isentrope of such an s leaves the range at both ends of
// its pressures (Ethane's of 1 kJ/kg-K), and the searches along it took a
// minute each before they gave up.
TEST_F(AbsurdCalls, EnergyAndEntropyOfTheFluidsWhoseIsentropeLeavesTheRange) {
  ExpectRefused({"Ethane", "Hydrogen", "CarbonMonoxide", "Nitrogen", "Ethylene", "R23", "n-Hexane"},
                {"Temperature(F, h=1e7, s=1)", "Temperature(F, h=-1e7, s=1)", "Temperature(F, h=1e7, s=-1)",
                 "Temperature(F, h=200, s=-1000)", "Temperature(F, s=1, u=1e7)", "Temperature(F, s=1, u=-1e7)",
                 "Pressure(F, u=1e7, s=1)"},
                {137, 140});
  EXPECT_EQ(Refusal("Temperature(Ethane, h=1e7, s=1)").line,
            "error 137: Temperature is out of range.  The allowable range is 90.35 < T [K] < 623. The "
            "temperature provided to this function is above 623 K.");
  EXPECT_EQ(Refusal("Temperature(Ethane, h=-1e7, s=1)").line,
            "error 137: Temperature is out of range.  The allowable range is 90.35 < T [K] < 623. The "
            "temperature provided to this function is below 90.35 K.");
}

// A volume denser than every state at its pressure (or temperature): far
// beyond its liquids an equation's pressure turns over and rises again, and
// the searches met the inputs there (Methane at 50 MPa and 0.0006 m3/kg
// answered 242.46 C, whose own volume is 0.0064; its densest state at 50
// MPa has 0.00213). Neighbouring volumes were refused already.
TEST_F(AbsurdCalls, VolumesDenserThanEveryState) {
  struct Case {
    const char* call;
    const char* line;
  } cases[] = {
      {"Temperature(Methane, P=50000, v=0.0006)",
       "error 137: Temperature is out of range.  The allowable range is 90.7 < T [K] < 625. The "
       "temperature provided to this function is below 90.7 K."},
      {"Temperature(Nitrogen, P=500000, v=0.0002)",
       "error 137: Temperature is out of range.  The allowable range is 63.15 < T [K] < 2000. The "
       "temperature provided to this function is below 63.15 K."},
      {"Temperature(Hydrogen, P=20000, v=0.01)",
       "error 137: Temperature is out of range.  The allowable range is 13.95 < T [K] < 500. The "
       "temperature provided to this function is below 13.95 K."},
      {"Pressure(Methane, T=242.457278958, v=0.0006)",
       "error 140: Pressure is out of range.  The allowable range is 0 < P [kPa] < 100000."}};
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.call).line, c.line) << c.call;
}

TEST_F(AbsurdCalls, HighAccuracyFluids) {
  ExpectRefused({"R134a", "CarbonDioxide", "Steam_IAPWS", "Nitrogen", "Argon", "Helium"}, kRealFluidCalls,
                kRangeMessages);
}

TEST_F(AbsurdCalls, IdealGases) {
  ExpectRefused({"Air", "N2", "CO2", "H2O", "CH4", "C2H2", "C2H5OH", "O2"},
                {"Volume(F, T=-300, P=100)", "Enthalpy(F, T=-273.15)", "Pressure(F, T=25, v=-1)",
                 "Pressure(F, T=25, v=0)", "Volume(F, T=25, P=0)", "Temperature(F, P=100, s=-1e5)",
                 "Temperature(F, P=100, s=1000)", "Pressure(F, T=25, s=1000)", "Pressure(F, T=25, s=-1000)",
                 "Temperature(F, P=100, v=-1)", "Temperature(F, h=-1e7)",
                 // a state far beyond any temperature or pressure, whatever pair reaches it
                 "Temperature(F, P=100, v=1e15)", "Entropy(F, P=100, v=1e15)", "Enthalpy(F, P=100, v=1e-40)",
                 "Pressure(F, h=1e9, v=1)", "Entropy(F, h=-1e9, v=1)", "Pressure(F, T=25, v=1e-40)",
                 "Pressure(F, T=1e7, v=1)", "Volume(F, h=1e9, s=1)", "Pressure(F, h=0, s=1000)"},
                {137, 140, 143, 144});
  // The search's bounds and the exponential's extremes once came back as answers.
  EXPECT_EQ(Refusal("Temperature(CO2, P=100, s=-1000)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is below 10 K.");
  // The correlations extrapolated turn at either end (N2's entropy at 10 K
  // is 8235 kJ/kg-K, C2H2's at 10000 K -3744): the side is still told.
  EXPECT_EQ(Refusal("Temperature(N2, P=100, s=1000)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is above 10000 K.");
  EXPECT_EQ(Refusal("Temperature(C2H2, P=100, s=-1000)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is below 10 K.");
  EXPECT_EQ(Refusal("Pressure(Air, T=25, s=1000)").line,
            "error 140: Pressure is out of range.  The allowable range is 1E-30 < P [kPa] < 1E30.");
  // A volume that times the pressure is a temperature beyond any once came
  // back as that temperature, or as the correlation's entropy of it.
  EXPECT_EQ(Refusal("Temperature(H2O, P=100, v=1e15)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is 2.167E+17 K.");
  EXPECT_EQ(Refusal("Temperature(O2, P=100, v=1e15)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is 3.849E+17 K.");
  EXPECT_EQ(Refusal("Entropy(C2H6, P=100, v=1e15)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is 3.617E+17 K.");
  EXPECT_EQ(Refusal("Pressure(N2, h=1e9, v=1)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is 7.172E+08 K.");
  // A trial below 0 K is the search's, not a temperature the user gave.
  EXPECT_EQ(Refusal("Pressure(N2, h=-1e9, v=1)").line,
            "error 137: Temperature is out of range.  The allowable range is 10 < T [K] < 10000. The "
            "temperature provided to this function is below 10 K.");
  // In range both pairs still answer: 100 kPa at 1 m3/kg is 384.9 K of O2.
  const auto run = Run("t = Temperature(O2, P=100, v=1)\np = Pressure(O2, h=Enthalpy(O2, T=t), v=1)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(static_cast<double>(testing::Values(run.output).at("p")), 100, 1e-6);
}

// A humidity ratio beyond saturation at the dry bulb, a wet bulb or dew point
// above it, a dry bulb at or below absolute zero (128 and 135 are the
// family's own bounds of R and w).
TEST_F(AbsurdCalls, MoistAir) {
  ExpectRefused({"AirH2O"},
                {"RelHum(F, T=25, P=101.3, w=10)", "RelHum(F, T=25, P=101.3, B=40)",
                 "HumRat(F, T=25, P=101.3, D=30)", "WetBulb(F, T=25, P=101.3, w=0.03)",
                 "Enthalpy(F, T=25, P=101.3, w=0.5)", "DewPoint(F, T=25, P=101.3, B=40)",
                 "RelHum(F, T=25, P=101.3, D=30)", "RelHum(F, T=25, P=101.3, w=-1)",
                 "HumRat(F, T=25, P=101.3, R=1.5)", "Enthalpy(F, T=-280, P=100, R=0.5)",
                 "Volume(F, T=-273.15, P=100, w=0.001)"},
                {137, 128, 135, 143});
  EXPECT_EQ(Refusal("RelHum(AirH2O, T=25, P=101.3, B=40)").line,
            "error 137: Temperature is out of range for the wet bulb.  The allowable range is B <= T = "
            "298.1 K. The temperature provided to this function is 313.1 K.");
}

}  // namespace
}  // namespace kyv
