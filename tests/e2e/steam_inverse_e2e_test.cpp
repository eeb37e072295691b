// Inverse calls of the water families end to end through kyv-solve: NBS
// steam's states that the searches once missed, Water's wet states of little
// vapour from h and s, and a seeded sweep of NBS steam's states in range, each
// pair's inputs typed as 12-digit numbers from the program's own forward
// call (bench/water_inverse_sweep.py runs the same sweep at full size).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/property_rows.h"

namespace kyv {
namespace {

using testing::Num;

class SteamInverse : public testing::PropertyRowsTest {};

TEST_F(SteamInverse, StatesTheSearchesOnceMissed) {
  ExpectRows("$UNITS SI C kPa MASS",
             {
                 // vapour at 31.675 kPa: the secant in P from 100 kPa lost it (210)
                 {"t1 = Temperature(Steam_NBS, h=2627.31398755, s=7.75022939244)", 70.6656L, 2e-6L},
                 // hot compressed liquid, its h below the saturated liquid's (206)
                 {"p2 = Pressure(Steam_NBS, T=297.67222423461624, h=1331.07312502)", 8315.69L, 1e-6L},
                 // vapour at 1.3 kPa (210 and 213)
                 {"t3 = Temperature(Steam, h=2557.43669336, s=8.98970281783)", 30.599677L, 1e-6L},
                 {"t4 = Temperature(R718, h=2557.43669336, v=104.528561352)", 30.599677L, 1e-6L},
                 // liquid at 52 MPa, below the density of any liquid at 35 MPa (213)
                 {"t5 = Temperature(Steam_NBS, h=120.126790073, v=0.000978948494111)", 17.147225L, 1e-6L},
                 // liquid at 53 MPa: the volume's residual once stopped the search at 6e-5
                 {"t6 = Temperature(Steam_NBS, P=53254.1525203, v=0.00115064663654)", 228.769934L, 1e-6L},
                 // saturation temperatures from the equation's own phase equilibrium,
                 // not from the vapour-pressure correlation (once 1e-5 off)
                 {"t7 = Temperature(Steam_NBS, P=9979.87451472, x=0.5)", 310.882592L, 1e-6L},
                 // and from the solid's: 0.1 kPa is the sublimation pressure at
                 // -20.33387 C (once -20.33368 C, whose own is 0.1000018 kPa)
                 {"t8 = Temperature(Steam, P=0.1, x=1)", -20.3338714L, 1e-6L},
                 // Water's sublimation far below the triple point, where the
                 // secant on p crawled (210); its own pressure at the answer
                 {"t9 = Temperature(Water, P=1e-15, x=1)", -165.033811L, 1e-8L},
                 {"p9 = Pressure(Water, T=-165.033811285, x=1)", 1e-15L, 1e-8L},
                 {"t10 = Temperature(Water, P=1e-10, x=1)", -136.967358L, 1e-8L},
                 // a hot liquid at 86 MPa, just above the least enthalpy of its
                 // isotherm: both crossings lie within one step of the scan (206)
                 {"p11 = Pressure(Steam_NBS, T=327.747427689, h=1451.12671158)", 86148.6724L, 1e-8L},
             });
  EXPECT_EQ(FirstError("t = Temperature(Steam, P=1e-20, x=1)\n"),
            "error 137: Temperature is out of range.  The allowable range is T >= 100 K. The temperature "
            "provided to this function is below 100 K.");
}

// Water's wet states of little vapour from h and s: the qualities from h
// and s also agreed at a pressure where both are negative (a state of
// quality -0.30 at 494.6 K), or the secant did not settle (213).
TEST_F(SteamInverse, WaterWetStatesFromEnthalpyAndEntropy) {
  ExpectRows(testing::kSI, {
                               {"t1 = Temperature(Water, h=391.741690635, s=1.39928260902)", 279.71342082L, 1e-6L},
                               {"x1 = Quality(Water, h=391.741690635, s=1.39928260902)", 0.146461740399L, 1e-5L},
                               {"t2 = Temperature(Water, h=62.0089702457, s=0.22227535443)", 279.282790752L, 1e-6L},
                           });
}

// Wet states near the critical point from their quality or volume, one
// call a model: the value along the line turns over there and the secants
// from 100 F (Water) or 500 K (NBS steam) left the line (210, or 6 from a
// logarithm beyond it); a liquid's volume was met to 1E-7 ft3/lbm only;
// Water's (s, v) met a root of two qualities above 1 and asked the vapour
// search, which failed (137).
TEST_F(SteamInverse, WetStatesNearTheCriticalPointFromQualityOrVolume) {
  struct Case {
    const char* call;
    long double T;  // K
  };
  const Case cases[] = {
      {"Temperature(Water, v=0.0019631915301, x=0.0383269650973)", 609.917506917L},
      {"Temperature(Water, s=4.31991028561, x=0.343468385522)", 637.179737067L},
      {"Temperature(Water, s=4.38991865971, x=0.43370544612)", 618.766179415L},
      {"Temperature(Water, s=4.97849498821, v=0.00723949458603)", 626.382167562L},
      {"Temperature(Water, s=4.73296264782, v=0.00525735821237)", 635.467524615L},
      {"Temperature(Steam_NBS, v=0.00364202419242, x=0.133686591174)", 584.89326524L}};
  for (const Case& c : cases) {
    const auto run = Solve(std::string(testing::kSI) + "\nT = " + c.call + "\n");
    const auto v = testing::Values(run.output);
    if (run.status != 0 || !v.count("T")) {
      ADD_FAILURE() << c.call << "\n" << run.output;
      continue;
    }
    EXPECT_NEAR(v.at("T"), c.T, 1e-8L * c.T) << c.call;
  }
  // Two temperatures of NBS steam have this u at this quality: the answer
  // is one of them.
  const char* u = "2376.98990515";
  const char* x = "0.986405487448";
  const auto run =
      Solve(std::string(testing::kSI) + "\nT = Temperature(Steam_NBS, u=" + u + ", x=" + x + ")\n");
  const auto v = testing::Values(run.output);
  ASSERT_TRUE(run.status == 0 && v.count("T")) << run.output;
  const auto back = Solve(std::string(testing::kSI) +
                          "\nu = IntEnergy(Steam_NBS, T=" + Num(v.at("T")) + ", x=" + x + ")\n");
  const auto b = testing::Values(back.output);
  ASSERT_TRUE(back.status == 0 && b.count("u")) << back.output;
  EXPECT_NEAR(b.at("u"), std::strtold(u, nullptr), 1e-9L * 2376.99L);
}

// NBS steam's liquid near its density maximum (4 C), one call a model: at
// one pressure two temperatures a step of the search's scan apart have a
// volume just above the least, and the scan passed both ("below 100 K");
// (h, v), (u, v) and (s, v) search over pressures where that volume is
// asked. Of the two liquids the warmer answers (P, v).
TEST_F(SteamInverse, LiquidNearItsDensityMaximumFromItsVolume) {
  struct Case {
    const char* inputs;
    long double T;  // K
  };
  const Case cases[] = {{"P=317.868077404, v=0.000999904034419", 278.412113592L},
                        {"h=14.247750563, v=0.000999904034419", 276.462838651L},
                        {"u=13.9299131682, v=0.000999904034419", 276.462838651L},
                        {"s=0.0506858509446, v=0.000999904034419", 276.462838651L}};
  for (const Case& c : cases) {
    const std::string call = std::string("Temperature(Steam_NBS, ") + c.inputs + ")";
    const auto run = Solve(std::string(testing::kSI) + "\nT = " + call + "\n");
    const auto v = testing::Values(run.output);
    if (run.status != 0 || !v.count("T")) {
      ADD_FAILURE() << call << "\n" << run.output;
      continue;
    }
    EXPECT_NEAR(v.at("T"), c.T, 1e-8L * c.T) << call;
  }
}

// Random states in range (vapour, compressed liquid, supercritical and wet),
// then every inverse pair of each; each model holds one pair for every
// state, so no call follows the state it came from. A liquid whose pair
// also names a wet state (T-h, T-s and T-v below about 500 K, P-v near the
// density maximum) may answer with that state's saturation temperature or
// pressure; every other answer is the state's own.
TEST_F(SteamInverse, SeededSweepOfEveryPair) {
  std::mt19937 rng(85);
  auto uniform = [&](long double lo, long double hi) { return lo + (hi - lo) * (rng() / 4294967296.0L); };
  struct State {
    long double T, P, h, s, v, x, tSat, pSat;
  };
  constexpr int kStates = 24;
  std::vector<State> states(kStates);
  std::string forward = std::string(testing::kSI) + "\n";
  for (int k = 0; k < kStates; ++k) {
    State& st = states[k];
    const std::string n = std::to_string(k);
    st.T = uniform(280, 1200);
    const bool wet = k % 4 == 3;
    std::string at;
    if (wet) {
      st.T = uniform(280, 640);
      st.x = uniform(0.02L, 0.98L);
      at = "T=" + Num(st.T) + ", x=" + Num(st.x);
      forward += "P" + n + " = Pressure(Steam_NBS, " + at + ")\n";
    } else {
      st.P = std::exp(uniform(std::log(1.0L), std::log(100000.0L)));
      at = "T=" + Num(st.T) + ", P=" + Num(st.P);
      forward += "x" + n + " = Quality(Steam_NBS, " + at + ")\n";
    }
    for (const char* q : {"h", "s", "v"})
      forward += std::string(q) + n + " = " + (q[0] == 'h' ? "Enthalpy" : q[0] == 's' ? "Entropy" : "Volume") +
                 "(Steam_NBS, " + at + ")\n";
  }
  const auto run = Solve(forward);
  ASSERT_EQ(run.status, 0) << run.output;
  auto values = testing::Values(run.output);
  std::string sat = std::string(testing::kSI) + "\n";
  for (int k = 0; k < kStates; ++k) {
    State& st = states[k];
    const std::string n = std::to_string(k);
    if (k % 4 == 3) st.P = values.at("P" + n);
    else st.x = values.at("x" + n);
    st.h = values.at("h" + n);
    st.s = values.at("s" + n);
    st.v = values.at("v" + n);
    if (st.x == -100 && st.T < 647) {
      sat += "ps" + n + " = Pressure(Steam_NBS, T=" + Num(st.T) + ", x=0)\n";
      if (st.P < 22000) sat += "ts" + n + " = Temperature(Steam_NBS, P=" + Num(st.P) + ", x=0)\n";
    }
  }
  const auto satRun = Solve(sat);
  ASSERT_EQ(satRun.status, 0) << satRun.output;
  const auto satValues = testing::Values(satRun.output);
  for (int k = 0; k < kStates; ++k) {
    const std::string n = std::to_string(k);
    if (satValues.count("ps" + n)) states[k].pSat = satValues.at("ps" + n);
    if (satValues.count("ts" + n)) states[k].tSat = satValues.at("ts" + n);
  }

  struct Pair {
    const char *a, *b, *out;
  };
  const Pair pairs[] = {{"P", "h", "T"}, {"P", "s", "T"}, {"h", "s", "T"}, {"T", "s", "P"},
                        {"T", "h", "P"}, {"P", "v", "T"}, {"T", "v", "P"}, {"h", "v", "T"}};
  auto field = [](const State& st, char q) {
    switch (q) {
      case 'T': return st.T;
      case 'P': return st.P;
      case 'h': return st.h;
      case 's': return st.s;
      default: return st.v;
    }
  };
  for (const Pair& pair : pairs) {
    std::string model = std::string(testing::kSI) + "\n";
    for (int k = 0; k < kStates; ++k)
      model += "r" + std::to_string(k) + " = " + (pair.out[0] == 'T' ? "Temperature" : "Pressure") +
               "(Steam_NBS, " + pair.a + "=" + Num(field(states[k], pair.a[0])) + ", " + pair.b + "=" +
               Num(field(states[k], pair.b[0])) + ")\n";
    const auto inverse = Solve(model);
    ASSERT_EQ(inverse.status, 0) << pair.a << pair.b << "\n" << inverse.output;
    const auto got = testing::Values(inverse.output);
    for (int k = 0; k < kStates; ++k) {
      const State& st = states[k];
      const long double r = got.at("r" + std::to_string(k));
      const long double own = field(st, pair.out[0]);
      const long double wet = pair.out[0] == 'T' ? st.tSat : st.pSat;
      const bool ownState = std::fabs(r - own) <= 1e-6L * own;
      const bool wetState = st.x == -100 && wet > 0 && std::fabs(r - wet) <= 1e-6L * wet;
      EXPECT_TRUE(ownState || wetState) << pair.a << "-" << pair.b << " of state " << k << " (T " << Num(st.T)
                                        << ", P " << Num(st.P) << ", x " << Num(st.x) << "): " << Num(r)
                                        << " for " << Num(own);
    }
  }
}

}  // namespace
}  // namespace kyv
