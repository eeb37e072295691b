// The state solver and its input pairs on R134a (set 9), English units.

#include <cmath>
#include <iomanip>

#include "substances/martin_hou_support.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

using MartinHouState = MartinHouTest;

TEST_F(MartinHouState, SaturationOfR134a) {
  struct Row {
    Extended T, P, hf, hg, sf, sg, vg;
  };
  const Row rows[] = {{0, 21.19881L, 11.36267L, 101.57761L, 0.02577724L, 0.2220375L, 2.144511L},
                      {40, 49.77754L, 23.66715L, 107.08460L, 0.0512970L, 0.2182421L, 0.946173L},
                      {150, 277.43604L, 62.33227L, 118.50216L, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<double>(r.T));
    const TLastState liquid = Solve(kMhT, r.T, kMhX, 0);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_TRUE(Near(r.P, liquid[1], 1e-6L));
    EXPECT_TRUE(Near(r.hf, liquid[2], 1e-6L));
    if (r.sf != 0) {
      EXPECT_TRUE(Near(r.sf, liquid[4], 1e-6L));
    }
    const TLastState vapour = Solve(kMhT, r.T, kMhX, 1);
    EXPECT_TRUE(Near(r.hg, vapour[2], 1e-6L));
    if (r.sg != 0) {
      EXPECT_TRUE(Near(r.sg, vapour[4], 1e-6L));
      EXPECT_TRUE(Near(r.vg, vapour[5], 1e-5L));
    }
  }
}

TEST_F(MartinHouState, SuperheatedR134a) {
  const TLastState a = Solve(kMhT, 150, kMhP, 100);
  EXPECT_TRUE(Near(0.5811579L, a[5], 1e-5L));
  EXPECT_TRUE(Near(129.27755L, a[2], 1e-5L));
  EXPECT_TRUE(Near(0.24605963L, a[4], 1e-5L));
  EXPECT_EQ(a[6], 100);
  const TLastState b = Solve(kMhT, 100, kMhP, 50);
  EXPECT_TRUE(Near(1.102193L, b[5], 1e-5L));
  EXPECT_TRUE(Near(120.29566L, b[2], 1e-5L));
  EXPECT_TRUE(Near(0.2431305L, b[4], 1e-5L));
}

// Every pair taken from a solved state gives back its temperature and
// pressure: two superheated states and a wet one.
TEST_F(MartinHouState, PairsReturnTheStateTheyCameFrom) {
  struct From {
    int32_t Code1;
    Extended Value1;
    int32_t Code2;
    Extended Value2;
  };
  const From states[] = {{kMhT, 150, kMhP, 100}, {kMhT, 100, kMhP, 50}, {kMhT, 40, kMhX, 0.5L}};
  const int32_t pairs[][2] = {{kMhP, kMhH}, {kMhP, kMhS}, {kMhT, kMhS}, {kMhT, kMhV},
                              {kMhT, kMhH}, {kMhT, kMhU}, {kMhP, kMhU}, {kMhP, kMhV},
                              {kMhH, kMhS}, {kMhS, kMhV}, {kMhH, kMhV}, {kMhH, kMhX},
                              {kMhS, kMhX}, {kMhU, kMhX}, {kMhV, kMhX}, {kMhP, kMhX}};
  for (const From& from : states) {
    const TLastState state = Solve(from.Code1, from.Value1, from.Code2, from.Value2);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    const bool wet = state[6] >= 0 && state[6] <= 1;
    for (const auto& pair : pairs) {
      if (!wet && (pair[1] == kMhX)) continue;
      SCOPED_TRACE(::testing::Message() << static_cast<double>(from.Value1) << " " << pair[0]
                                      << pair[1]);
      SubstanceContext.MartinHouLastState.Owner = 0;
      const int32_t output = pair[0] == kMhT ? kMhP : kMhT;
      const TLastState& back = Solve(pair[0], state[pair[0] - 1], pair[1], state[pair[1] - 1], output);
      ASSERT_EQ(Err.CalcErrorCode, 0);
      EXPECT_NEAR(static_cast<double>(state[0]), static_cast<double>(back[0]), 0.01);
      // The (h, s) secant stops on a quality residual of 1e-5, a few
      // hundredths of a degree from the root.
      EXPECT_TRUE(Near(state[1], back[1], pair[0] == kMhH && pair[1] == kMhS ? 5e-4L : 1e-4L));
    }
  }
}

TEST_F(MartinHouState, CompressedLiquidIsTheSaturatedLiquidOfItsTemperature) {
  const TLastState liquid = Solve(kMhT, 40, kMhX, 0);
  const TLastState state = Solve(kMhT, 40, kMhP, 100);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(state[6], -100);
  EXPECT_EQ(state[5], liquid[5]);
  ASSERT_EQ(Warnings.Lines.size(), 2u);
  Err.MessageArgs[0] = "R134a_mh";
  EXPECT_EQ(Warnings.Lines[0], GetMessageText(147));
}

TEST_F(MartinHouState, RefusedInputs) {
  struct Case {
    int32_t Code1;
    Extended Value1;
    int32_t Code2;
    Extended Value2;
    int32_t Error;
  };
  const Case cases[] = {
      {kMhH, 100, kMhU, 90, 205},   {kMhT, 250, kMhX, 0.5L, 209}, {kMhT, 40, kMhX, 1.5L, 211},
      {kMhP, -5, kMhH, 100, 357},   {kMhP, 700, kMhX, 0.5L, 209}, {kMhT, 40, kMhT, 50, 202},
      {kMhT, 40, 8, 0.5L, 28},
      // Above the vapour's energy at 40 F at any pressure: no state, not a negative
      // pressure nor the thinnest vapour's; the pressure range is told.
      {kMhT, 40, kMhU, 120, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    ClearError();
    Solve(c.Code1, c.Value1, c.Code2, c.Value2, kMhV);
    EXPECT_EQ(Err.CalcErrorCode, c.Error);
  }
  ClearError();
  Solve(kMhT, 40, kMhP, 50, kMhP);
  EXPECT_EQ(Err.CalcErrorCode, 203);
}

TEST_F(MartinHouState, OnTheSaturationCurveTheTemperatureAndPressureSayNothing) {
  const Extended p = Solve(kMhT, 40, kMhX, 0)[1];
  Solve(kMhT, 40, kMhP, p);
  EXPECT_EQ(Err.CalcErrorCode, 204);
}

// A solve makes at most its budget of evaluations of the equation, and the
// range probes after it as many again, then stops with 210 as a call that
// did not converge: a user's file of legal but absurd coefficients took
// seconds a call. Under the usual budget the same call answers.
TEST_F(MartinHouState, ASolveStopsAtItsBudgetOfWork) {
  const TLastState state = Solve(kMhT, 260, kMhP, 1200, kMhH);  // above Tc and Pc
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const Extended h = state[2], s = state[4];
  SubstanceContext.MartinHouLastState.Owner = 0;  // no repeat from the cache
  const int64_t before = SubstanceContext.MartinHouPressureEvaluations;
  Solve(kMhH, h, kMhS, s, kMhT);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(Near(260, SubstanceContext.MartinHouLastState[0], 1e-6L));
  const int64_t used = SubstanceContext.MartinHouPressureEvaluations - before;
  ASSERT_GT(used, 400);
  EXPECT_EQ(SubstanceContext.MartinHouEvaluationLimit, 0);

  const int64_t budget = used / 10;
  SubstanceContext.MartinHouEvaluationBudget = budget;
  SubstanceContext.MartinHouLastState.Owner = 0;  // no repeat from the cache
  ClearError();
  const int64_t start = SubstanceContext.MartinHouPressureEvaluations;
  Solve(kMhH, h, kMhS, s, kMhT);
  EXPECT_EQ(Err.CalcErrorCode, 210);
  EXPECT_EQ(GetMessageText(Err.CalcErrorCode), "Thermodynamic function call did not converge.");
  // A search that runs out finishes the scan it is in (at most some
  // thousands of evaluations) before it is told.
  EXPECT_LE(SubstanceContext.MartinHouPressureEvaluations - start, 2 * budget + 4000);
  EXPECT_LT(2 * budget + 4000, used);
  EXPECT_EQ(SubstanceContext.MartinHouEvaluationLimit, 0);
  EXPECT_FALSE(SubstanceContext.MartinHouWorkExhausted);
}

// Escape during a search ends it with 58, also where its inputs lie beyond
// the range: the probes that would tell the range are no answer to a Stop.
TEST_F(MartinHouState, EscapeEndsASearchWith58RatherThanItsRange) {
  Solve(kMhP, 100, kMhH, 5000, kMhT);
  ASSERT_EQ(Err.CalcErrorCode, kErrTemperatureRange);
  ClearError();
  struct TClock : testing::FakeUserInterface {
    uint32_t TickCount() override { return now += 300; }
  } ui;
  ui.keys = {platform::PolledKey::Escape};
  Solve(kMhP, 100, kMhH, 5000, kMhT);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_TRUE(Err.CancelRequested);
  Err.CancelRequested = false;
}

// A repeated (P, h) is answered from the stored state; a repeated (T, P)
// and a compressed liquid are solved again.
TEST_F(MartinHouState, RepeatCache) {
  Solve(kMhP, 50, kMhH, 120, kMhT);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const int64_t searches = SubstanceContext.MartinHouRootSearches;
  EXPECT_GT(searches, 0);
  Solve(kMhP, 50, kMhH, 120, kMhS);
  EXPECT_EQ(SubstanceContext.MartinHouRootSearches, searches);
  Solve(kMhP, 100, kMhH, 20, kMhT);  // compressed liquid
  const int64_t liquid = SubstanceContext.MartinHouRootSearches;
  Solve(kMhP, 100, kMhH, 20, kMhS);
  EXPECT_GT(SubstanceContext.MartinHouRootSearches, liquid);
  Solve(kMhT, 100, kMhP, 50);
  SubstanceContext.MartinHouLastState[4] = -1;
  Solve(kMhT, 100, kMhP, 50, kMhS);
  EXPECT_TRUE(Near(0.2431305L, SubstanceContext.MartinHouLastState[4], 1e-5L));
}

TEST_F(MartinHouState, VolumeOnlyCallForTheTransportMethods) {
  TMartinHouCall call;
  SolveMartinHouState(call, 2, kMhVolumeOnly, kMhT, kMhP, 500, 30);
  const TLastState& last = SubstanceContext.MartinHouLastState;
  EXPECT_TRUE(Near(VolumeMH(500, 30), last[5], 1e-12L));
  EXPECT_TRUE(Near(50.09719L, last.SaturationPressure, 1e-6L));
  EXPECT_EQ(last[0], EmptyValue);
  EXPECT_EQ(SubstanceContext.MartinHouLastState.Owner, -99);
}

// The older sets in SI units (C, kPa): normal boiling points, and the
// reference state of their tables at -40 F.
TEST_F(MartinHouState, DowningSets) {
  UnitSystem.English = 0;
  const struct {
    int32_t Set;
    Extended Boiling;
  } boiling[] = {{2, -29.77L}, {5, -40.74L}, {1, 23.82L}};
  for (const auto& b : boiling) {
    Current(b.Set);
    EXPECT_NEAR(static_cast<double>(b.Boiling),
                static_cast<double>(Solve(kMhP, 101.325L, kMhX, 0, kMhT)[0]), 0.02)
        << b.Set;
  }
  UnitSystem.English = 1;
  for (int32_t set : {1, 2, 3, 5, 6, 7}) {
    Current(set);
    const TLastState& s = Solve(kMhT, -40, kMhX, 0);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_LT(std::fabs(s[2]), 0.01L) << set;
    EXPECT_LT(std::fabs(s[4]), 5e-5L) << set;
  }
}

}  // namespace
}  // namespace kyv
