// The steps of the two-property protocol the families share: each family's
// order of the pair rules decides which error a bad call sees, and the one
// bracketing search reaches the root whichever way it is configured.
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/pair_inputs.h"

namespace kyv {
namespace {

TEST(PairProtocol, EachFamilysOrderKeepsItsError) {
  constexpr int32_t kW = 13;  // a moist-air indicator
  struct Case {
    int32_t count, out, c1, c2;
    TPairCodes codes;
    bool accepted;
    int32_t error, context;
  };
  const Case cases[] = {
      // The water families never read an indicator: it fails before the
      // same-input and output checks.
      {2, 3, kW, kW, TPairCodes::First, false, 28, 129},
      {2, kW, 1, kW, TPairCodes::First, false, 28, 129},
      // The high-accuracy fluids tell the same input and the output first.
      {2, 3, kW, kW, TPairCodes::Last, false, 202, 0},
      {2, kW, 1, kW, TPairCodes::Last, false, 203, 129},
      {2, 3, 1, kW, TPairCodes::Last, false, 28, 129},
      {2, 3, 0, 1, TPairCodes::Last, true, 0, 0},
      {2, 3, 0, 1, TPairCodes::First, false, 28, 129},
      // Martin-Hou tells the codes later, on its own path.
      {2, 3, 1, kW, TPairCodes::Later, true, 0, 0},
      // The count comes first in every family.
      {1, 3, 1, 0, TPairCodes::First, false, 201, 129},
      {1, 3, 0, 0, TPairCodes::Last, false, 28, 129},
      {3, 3, 1, 1, TPairCodes::Later, false, 201, 129},
      {2, 3, 1, 2, TPairCodes::First, true, 0, 0},
  };
  for (const Case& c : cases) {
    Err = TErrorState{};
    EXPECT_EQ(AcceptPropertyPair(c.count, c.out, c.c1, c.c2, c.codes), c.accepted)
        << c.c1 << ' ' << c.c2;
    EXPECT_EQ(Err.CalcErrorCode, c.error) << c.c1 << ' ' << c.c2;
    EXPECT_EQ(Err.CalcErrorContext, c.context) << c.c1 << ' ' << c.c2;
  }
  Err = TErrorState{};
}

// Every secant form and slope closes on the cube root of 2; a failing trial
// ends the search, and a trial without a value narrows the bracket.
TEST(PairProtocol, IllinoisSearchFindsTheRootEveryWay) {
  const Extended root = std::cbrt(2.0L);
  auto never = [](const TIllinois&, bool) { return false; };
  struct Case {
    TSecantFrom from;
    TSlope slope;
    Extended sign;  // -1: the function falls
  };
  for (const Case& c :
       {Case{TSecantFrom::Low, TSlope::Rising, 1}, Case{TSecantFrom::High, TSlope::AsFound, 1},
        Case{TSecantFrom::High, TSlope::AsFound, -1},
        Case{TSecantFrom::LowInLogs, TSlope::Falling, -1}}) {
    auto f = [&](Extended x) { return c.sign * (x * x * x - 2); };
    TIllinois b{0.5L, f(0.5L), 3, f(3)};
    const int32_t end = IllinoisSearch(
        b, 200, c.from, c.slope,
        [&](Extended x, Extended& fx) {
          fx = f(x);
          return std::fabs(fx) < 1e-15L ? TIllinoisTrial::Stop : TIllinoisTrial::Step;
        },
        never);
    EXPECT_EQ(end, 1);
    EXPECT_NEAR(b.X, root, 1e-14L);
    EXPECT_LT(b.Lo, root);
    EXPECT_GT(b.Hi, root);
  }
  TIllinois failing{0.5L, -1.875L, 3, 25};
  EXPECT_EQ(IllinoisSearch(
                failing, 200, TSecantFrom::Low, TSlope::Rising,
                [](Extended, Extended&) { return TIllinoisTrial::Fail; }, never),
            -1);
  // Trials above 1.5 have no value: the top comes down to them.
  TIllinois gap{0.5L, -1.875L, 3, 25};
  const int32_t end = IllinoisSearch(
      gap, 200, TSecantFrom::Low, TSlope::Rising,
      [&](Extended x, Extended& fx) {
        if (x > 1.5L) {
          gap.Hi = x;
          return TIllinoisTrial::Again;
        }
        fx = x * x * x - 2;
        return fx == 0 ? TIllinoisTrial::Stop : TIllinoisTrial::Step;
      },
      [](const TIllinois& k, bool) { return k.Hi - k.Lo <= 1e-15L * k.Hi; });
  EXPECT_EQ(end, 1);
  EXPECT_NEAR(gap.X, root, 1e-14L);
}

}  // namespace
}  // namespace kyv
