// The two-property solver of the high-accuracy fluids on Steam_IAPWS: every
// pair back to its state, the refusals with their arguments, the cache.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/property_tables.h"
#include "core/reference_states.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/reference_offsets.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

constexpr int cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;
const char* const kName[] = {"", "T", "P", "h", "u", "s", "v", "x"};

class HighAccuracySolver : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSubstanceContext();
    Err = TErrorState{};
  }
  // Solves (c1, c2) with an output code that is neither and returns the
  // error left; the state is in HighAccuracyLastState().
  int Solve(int c1, Extended v1, int c2, Extended v2) {
    Err.CalcErrorCode = 0;
    int out = 1;
    while (out == c1 || out == c2) ++out;
    SolveHighAccuracyState(steam_, 2, out, c1, c2, v1, v2);
    return Err.CalcErrorCode;
  }
  std::vector<Extended> State() {
    const TLastState& s = HighAccuracyLastState();
    return {0, s[0], s[1], s[2], s[3], s[4], s[5], s[6]};
  }
  TSteamIAPWS steam_;
};

// From single-phase and two-phase states every accepted pair gives back T
// and P within 1E-6 relative and the quality within 1E-6. Left out where
// the pair cannot tell the state: (T, h) of a compressed liquid whose h
// lies between hf and hg, h or u with a quality high enough for two
// saturation temperatures; and where the routine's own tolerance is wider
// than 1E-6 in P: (s, v) of a liquid (1E-7 kJ/(kg K) in s moves P by 2E-6)
// and (v, x) near Tc (1E-7 m3/kg in v). (h, s) starts at vc/2 and cannot
// reach a mixture of 23 m3/kg within its 50 steps.
TEST_F(HighAccuracySolver, EveryPairGivesBackItsState) {
  struct Ref {
    int c1;
    Extended v1;
    int c2;
    Extended v2;
    std::vector<std::pair<int, int>> skip;
  };
  const Ref refs[] = {{cT, 300, cP, 1000, {{cT, cH}, {cH, cS}, {cU, cS}, {cS, cV}}},
                      {cT, 450, cP, 5000, {{cT, cH}, {cH, cS}, {cU, cS}}},
                      {cT, 500, cP, 100, {}},
                      {cT, 700, cP, 30000, {}},
                      {cT, 900, cP, 20000, {}},
                      {cT, 1200, cP, 5000, {}},
                      {cT, 450, cX, 0.3L, {}},
                      {cT, 600, cX, 0.5L, {{cH, cX}, {cU, cX}, {cV, cX}}},
                      {cT, 300, cX, 0.6L, {{cH, cS}, {cU, cS}}}};
  for (const Ref& ref : refs) {
    ASSERT_EQ(Solve(ref.c1, ref.v1, ref.c2, ref.v2), 0);
    const std::vector<Extended> s = State();
    const bool twoPhase = s[cX] >= 0 && s[cX] <= 1;
    for (int c1 = cT; c1 <= cX; ++c1) {
      for (int c2 = c1 + 1; c2 <= cX; ++c2) {
        if (c1 == cH && c2 == cU) continue;
        if (twoPhase && c1 == cT && c2 == cP) continue;
        if (!twoPhase && c2 == cX) continue;
        bool skipped = false;
        for (const auto& p : ref.skip) skipped |= p.first == c1 && p.second == c2;
        if (skipped) continue;
        const std::string what = std::string(kName[c1]) + "," + kName[c2] + " at T=" +
                                 std::to_string(static_cast<double>(s[cT])) + " x=" +
                                 std::to_string(static_cast<double>(s[cX]));
        // A fresh state each time, so that no call answers from the cache.
        SubstanceContext.HighAccuracyLastState.Forget(0);
        const int err = Solve(c1, s[c1], c2, s[c2]);
        const std::vector<Extended> r = State();
        ASSERT_EQ(err, 0) << what;
        EXPECT_NEAR(static_cast<double>(r[cT]), static_cast<double>(s[cT]), 1e-6 * s[cT]) << what;
        EXPECT_NEAR(static_cast<double>(r[cP]), static_cast<double>(s[cP]), 1e-6 * s[cP]) << what;
        if (twoPhase)
          EXPECT_NEAR(static_cast<double>(r[cX]), static_cast<double>(s[cX]), 1e-6) << what;
        else
          EXPECT_EQ(std::fabs(r[cX]), 100) << what;
      }
    }
  }
  EXPECT_EQ(Solve(cH, 1000, cU, 900), 212);
}

// Over a grid of states, every pair routine either answers with a state
// that gives back its inputs or refuses with one of the solver's messages;
// never a NaN, never a silent failure.
TEST_F(HighAccuracySolver, RobustnessSweep) {
  // 140: (h, v) of a liquid at its saturated end meets, a hair away in T,
  // a stretched liquid of negative pressure (the ends are the ancillaries'),
  // which is no answer.
  const std::set<int> allowed = {140, 204, 209, 210, 211, 213};
  std::vector<std::vector<Extended>> states;
  for (Extended T = 280; T <= 1000; T += 60)
    for (Extended P = 1; P <= 50000; P *= 7)
      if (Solve(cT, T, cP, P) == 0) states.push_back(State());
  for (Extended T = 280; T < 640; T += 60)
    for (Extended x : {0.0L, 0.4L, 1.0L})
      if (Solve(cT, T, cX, x) == 0) states.push_back(State());
  ASSERT_GT(states.size(), 60u) << states.size();
  for (const auto& s : states) {
    for (int c1 = cT; c1 <= cX; ++c1) {
      for (int c2 = c1 + 1; c2 <= cX; ++c2) {
        if (c1 == cH && c2 == cU) continue;
        SubstanceContext.HighAccuracyLastState.Forget(0);
        const int err = Solve(c1, s[c1], c2, s[c2]);
        const std::vector<Extended> r = State();
        const std::string what = std::string(kName[c1]) + "," + kName[c2] + " from T=" +
                                 std::to_string(static_cast<double>(s[cT])) + " P=" +
                                 std::to_string(static_cast<double>(s[cP]));
        if (err > 0) {
          EXPECT_TRUE(allowed.count(err)) << what << " error " << err;
          EXPECT_EQ(r[cT], 999) << what;
          continue;
        }
        for (int c = cT; c <= cX; ++c) ASSERT_TRUE(std::isfinite(r[c])) << what;
        EXPECT_NE(r[cT], -999) << what;
        for (int c : {c1, c2})
          EXPECT_NEAR(static_cast<double>(r[c]), static_cast<double>(s[c]),
                      1e-5 * std::fabs(s[c]) + 1e-6)
              << what << " input " << kName[c];
      }
    }
  }
}

// The refusals, with the arguments and contexts the message shows.
TEST_F(HighAccuracySolver, Refusals) {
  struct Case {
    int count, out, c1, c2;
    Extended v1, v2;
    int code, context;
    std::string text;
  };
  const Case cases[] = {
      {1, 3, 1, 0, 300, 0, 201, 129, ""},
      {1, 3, 0, 0, 0, 0, 28, 129, ""},
      {2, 3, 1, 1, 300, 400, 202, 0, ""},
      {2, 1, 1, 2, 300, 100, 203, 129, ""},
      {2, 3, 1, 2, 200, 100, 137, 0,
       "Temperature is out of range.  The allowable range is 273.1 < T [K] < 5000. The "
       "temperature provided to this function is 200 K."},
      {2, 3, 1, 2, 300, 2e6L, 140, 0,
       "Pressure is out of range.  The allowable range is 0 < P [kPa] < 1000000."},
      {2, 3, 1, 7, 300, 1.5L, 211, 0, ""},
      {2, 3, 1, 7, 700, 0.5L, 209, 0, ""},
      {2, 3, 2, 7, 30000, 0.5L, 209, 0, ""},
      {2, 3, 1, 2, 450, steam_.EquilibriumPressure(450, 1), 204, 0, ""},
      {2, 1, 3, 4, 1000, 900, 212, 0, ""},
  };
  for (const Case& c : cases) {
    // A good state first: a failure must leave 999 in every entry.
    ASSERT_EQ(Solve(cT, 300, cP, 100), 0);
    Err = TErrorState{};
    SolveHighAccuracyState(steam_, c.count, c.out, c.c1, c.c2, c.v1, c.v2);
    EXPECT_EQ(Err.CalcErrorCode, c.code) << c.code;
    EXPECT_EQ(Err.CalcErrorContext, c.context) << c.code;
    if (!c.text.empty()) {
      EXPECT_EQ(GetMessageText(c.code), c.text);
    }
    for (Extended v : HighAccuracyLastState().Values) EXPECT_EQ(v, 999) << c.code;
    EXPECT_EQ(HighAccuracyLastState().Owner, 0) << c.code;
  }
}

// A second identical call evaluates nothing and keeps a pending warning;
// (T, P) is solved every time.
TEST_F(HighAccuracySolver, OneEntryCache) {
  ASSERT_EQ(Solve(cT, 450, cX, 0.25L), 0);
  const int64_t after = SubstanceContext.HelmholtzEvaluations;
  Err.CalcErrorCode = -7;
  SolveHighAccuracyState(steam_, 2, 3, cX, cT, 0.25L, 450);  // the other order
  EXPECT_EQ(Err.CalcErrorCode, -7);
  EXPECT_EQ(SubstanceContext.HelmholtzEvaluations, after);
  ASSERT_EQ(Solve(cT, 450, cP, 5000), 0);
  const int64_t tp = SubstanceContext.HelmholtzEvaluations;
  ASSERT_EQ(Solve(cT, 450, cP, 5000), 0);
  EXPECT_GT(SubstanceContext.HelmholtzEvaluations, tp);
}

// The cache key holds the unit system: a switch from kPa to bar between
// two calls with the same numbers solves the state anew.
TEST_F(HighAccuracySolver, CacheKeepsToItsUnitSystem) {
  const TUnitSystem saved = UnitSystem;
  const bool conversion = PropertyUnits.PropertyUnitConversion;
  PropertyUnits.PropertyUnitConversion = true;
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  ASSERT_EQ(Solve(cP, 100, cX, 0.5L), 0);
  EXPECT_NEAR(static_cast<double>(State()[cT]), 372.76, 0.01);  // 100 kPa
  UnitSystem.PressureCode = 1;
  ASSERT_EQ(Solve(cP, 100, cX, 0.5L), 0);
  EXPECT_NEAR(static_cast<double>(State()[cT]), 584.15, 0.05);  // 100 bar
  UnitSystem = saved;
  PropertyUnits.PropertyUnitConversion = conversion;
}

// The cache key holds the reference option too: the same inputs under
// another option are solved anew, on the new scale.
TEST_F(HighAccuracySolver, CacheKeepsToItsReferenceOption) {
  BuildPropertyTables();
  steam_.FluidIndex = kSteamIAPWSFluidNumber;
  TFluidEntry& entry = PropertyTables.FluidTable[kSteamIAPWSFluidNumber];
  ASSERT_EQ(entry.Name, "Steam_IAPWS");
  const TUnitSystem saved = UnitSystem;
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  ASSERT_EQ(Solve(cP, 101.3L, cX, 0), 0);
  const Extended own = State()[cH];
  EXPECT_NEAR(static_cast<double>(own), 419.03, 0.1);
  EXPECT_EQ(HighAccuracyLastState().Variant, kReferenceDFT);
  entry.ReferenceOption = kReferenceNBP;
  ComputeReferenceOffsets(steam_);
  ASSERT_EQ(Solve(cP, 101.3L, cX, 0), 0);
  EXPECT_NEAR(static_cast<double>(State()[cH]), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(State()[cS]), 0, 1e-9);
  EXPECT_EQ(HighAccuracyLastState().Variant, kReferenceNBP);
  entry.ReferenceOption = kReferenceDFT;
  ComputeReferenceOffsets(steam_);
  ASSERT_EQ(Solve(cP, 101.3L, cX, 0), 0);
  EXPECT_EQ(State()[cH], own);
  UnitSystem = saved;
}

// Escape during a long search ends it with 58, not with the search's own
// failure message, and leaves 999 in the record.
TEST_F(HighAccuracySolver, EscapeEndsASearchWith58) {
  struct TClock : testing::FakeUserInterface {
    uint32_t TickCount() override { return now += 300; }
  } ui;
  ui.keys = {platform::PolledKey::Escape};
  // A wet state: Newton from either end of its entropy meets no single
  // phase, and the searches run.
  EXPECT_EQ(Solve(cH, 1500, cS, 4), kErrCancelled);
  EXPECT_EQ(HighAccuracyLastState()[0], 999);
  Err.CancelRequested = false;
}

}  // namespace
}  // namespace kyv
