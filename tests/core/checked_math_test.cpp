/*
 * Exercises the numeric helpers that report a bad argument by setting Err.CalcErrorCode and still
 * return a number, so that a calculation can go on. Results are compared in Extended, or as
 * ratios, where a double could not hold them. The secant tests drive SecantStep one step at a
 * time, with the whole search state kept by the caller and passed in by reference. Error code,
 * cancel flag and decimal separator are shared, so they are reset around each test.
 */
#include "core/checked_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "tests/support/fake_user_interface.h"

namespace kyv {
namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

class CheckedMathTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Run after each test as well as before, so that a pending error or cancel request does not
  // reach other tests in the process.
  static void Reset() {
    ClearError();
    Err.CancelRequested = false;
    SetDecimalSeparator('.');
  }
};

struct GuardedCase {
  const char* name;
  Extended (*fn)(Extended);
  Extended x;
  Extended result;
  int32_t code;
};

// Fixing the exponent gives RealPower the one-argument shape that GuardedCase::fn needs.
Extended Square(Extended x) { return RealPower(x, 2); }
Extended CubeRoot(Extended x) { return RealPower(x, 1.0L / 3); }

TEST_F(CheckedMathTest, GuardedFunctionsReportBadArgumentsAndGoOn) {
  // exp(11000) is about 1e4777 and still fits an 80-bit Extended, whose limit is near 1.2e4932;
  // exp(20000), about 1e8686, does not.
  const GuardedCase cases[] = {
      {"RealPower(0, 2)", Square, 0, 0, 0},
      {"RealPower(-8, 1/3)", CubeRoot, -8, 0, 0},
      {"RealPower(3, 2)", Square, 3, 9, 0},
      {"LnChecked(0)", LnChecked, 0, 1, 6},
      {"LnChecked(-1)", LnChecked, -1, 1, 6},
      {"LnChecked(e)", LnChecked, std::numbers::e_v<Extended>, 1, 0},
      {"SqrtChecked(-1)", SqrtChecked, -1, 1, 8},
      {"SqrtChecked(0)", SqrtChecked, 0, 0, 0},
      {"SqrtChecked(2.25)", SqrtChecked, 2.25L, 1.5L, 0},
      {"ExpReal(20000)", ExpReal, 20000, 1, 317},
      {"ExpReal(NaN)", ExpReal, std::numeric_limits<Extended>::quiet_NaN(), 1, 317},
      {"ExpReal(-20000)", ExpReal, -20000, 0, 0},  // an underflow is no fault
      {"ExpReal(11000)", ExpReal, 11000, std::exp(11000.0L), 0},
  };
  for (const auto& c : cases) {
    ClearError();
    Extended r = c.fn(c.x);
    // The ratio is formed in Extended before the cast, since exp(11000) is far beyond double. An
    // expected 0 is divided by 1 and compared with 0 instead.
    EXPECT_NEAR(static_cast<double>(r / (c.result == 0 ? 1 : c.result)), c.result == 0 ? 0.0 : 1.0,
                1e-15)
        << c.name;
    EXPECT_EQ(Err.CalcErrorCode, c.code) << c.name;
  }
}

TEST_F(CheckedMathTest, DomainErrorsCarryTheirMessages) {
  LnChecked(0);
  EXPECT_EQ(GetMessageText(Err.CalcErrorCode),
            "Evaluation of this equation resulted in a logarithm of a number less than or equal "
            "to zero.  Try setting variable limits with the Variable Information command.");
  ClearError();
  SqrtChecked(-1);
  EXPECT_EQ(GetMessageText(Err.CalcErrorCode),
            "A square root of a negative number was attempted in this equation.  Try setting "
            "variable limits with the Variable Information command.");
  // A later good call does not hide a pending code.
  SqrtChecked(4);
  EXPECT_EQ(Err.CalcErrorCode, 8);
}

TEST_F(CheckedMathTest, IntPowerAndLog10Real) {
  // The exponent comes first and the base second: this is 10 to the power -2.
  EXPECT_NEAR(static_cast<double>(IntPower(-2, 10)), 0.01, 1e-18);
  EXPECT_TRUE(IntPower(0, 5) == 1);
  EXPECT_TRUE(IntPower(3, -2) == -8);
  EXPECT_TRUE(IntPower(20, 10) == 1E20L);  // exact, unlike exp(20 ln 10)
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // The divisor 2.3025851 is a little above ln 10.
  EXPECT_NEAR(static_cast<double>(Log10Real(1000)), 2.99999999087205813, 1e-15);
}

TEST_F(CheckedMathTest, CompareMinMax) {
  // The result is a code, not a sign: 1 for less, 0 for greater, 2 for equal.
  EXPECT_EQ(CompareReals(1, 2), 1);
  EXPECT_EQ(CompareReals(2, 1), 0);
  EXPECT_EQ(CompareReals(1, 1), 2);
  EXPECT_TRUE(MinReal(3, -1) == -1);
  EXPECT_TRUE(MaxReal(3, -1) == 3);
  EXPECT_TRUE(MinReal(-InfiniteValue, EmptyValue) == -InfiniteValue);
}

TEST_F(CheckedMathTest, RoundHalfUpAndTrunc) {
  struct Case {
    Extended x, rounded;
  };
  // Halves go towards plus infinity, so 2.5 gives 3 but -2.5 gives -2. The last row is 2^52 + 0.5,
  // a fraction that double cannot hold.
  const Case cases[] = {
      {2.5L, 3}, {2.4L, 2},  {-2.5L, -2},    {-2.6L, -3},
      {0.5L, 1}, {-0.5L, 0}, {-0.49L, 0},    {0, 0},
      {7, 7},    {-7, -7},   {1E30L, 1E30L}, {4503599627370496.5L, 4503599627370497.0L},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(RoundHalfUp(c.x) == c.rounded) << static_cast<double>(c.x);

  EXPECT_EQ(TruncReal(2.9L), 2);
  EXPECT_EQ(TruncReal(-2.9L), -2);
  EXPECT_EQ(TruncReal(-9223372036854775808.0L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncReal(9223372036854775807.0L), std::numeric_limits<int64_t>::max());
  // 2^63 does not fit and gives the minimum, as NaN does, so that value alone does not prove a
  // true -2^63.
  EXPECT_EQ(TruncReal(9223372036854775808.0L), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncReal(std::numeric_limits<Extended>::quiet_NaN()),
            std::numeric_limits<int64_t>::min());
}

TEST_F(CheckedMathTest, SignsAndSwaps) {
  EXPECT_EQ(SignOfReal(0), 1);
  // As a double this would underflow to zero, whose sign is 1.
  EXPECT_EQ(SignOfReal(-1E-4000L), -1);
  EXPECT_TRUE(SignReal(-0.0L) == 1.0L);
  EXPECT_EQ(SignOfInt(-3), -1);
  int32_t a = 1, b = 2;
  SwapInts(a, b);
  EXPECT_EQ(a * 10 + b, 21);
  int16_t c = -1, d = 5;
  SwapSmallInts(c, d);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(d, -1);
}

TEST_F(CheckedMathTest, PolarForms) {
  struct Case {
    Extended re, im, r, theta;
  };
  // Flipping negates the angle: for an imaginary part of -1E-9, atan2 gives -pi + 1E-9 and the
  // expected result is pi - 1E-9.
  const Case cases[] = {
      {-1, 0, 1, kPi},
      {-1, -0.0L, 1, kPi},                                // the negative real axis is +pi
      {-1, -1E-9L, 1, kPi - 1E-9L},                       // within 1E-7 of -pi: flipped
      {-1, -1E-6L, std::sqrt(1 + 1E-12L), -kPi + 1E-6L},  // farther: kept
      {3, 4, 5, std::atan2(4.0L, 3.0L)},
      {0, 2, 2, kPi / 2},
  };
  for (const auto& c : cases) {
    Extended r, theta;
    RectToPolar(r, theta, c.re, c.im);
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.r), 1e-15);
    EXPECT_NEAR(static_cast<double>(theta), static_cast<double>(c.theta), 1e-15)
        << static_cast<double>(c.re) << ", " << static_cast<double>(c.im);
  }
  Extended re, im;
  PolarToRect(re, im, 2, kPi / 6);
  EXPECT_NEAR(static_cast<double>(re), std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(static_cast<double>(im), 1.0, 1e-15);
}

// Builds an 80-bit value from its bytes: the significand in the low eight, sign and exponent in
// the next two. The padding is zeroed first.
Extended FromBits(uint16_t signExponent, uint64_t significand) {
  Extended x;
  std::memset(&x, 0, sizeof x);
  std::memcpy(&x, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &signExponent, 2);
  return x;
}

TEST_F(CheckedMathTest, IsFiniteRealRejectsPatternsThatWouldFault) {
  struct Case {
    const char* name;
    Extended x;
    bool passes;
  };
  const Case cases[] = {
      {"1.5", 1.5L, true},
      {"EmptyValue", EmptyValue, true},
      {"denormal", FromBits(0x0000, 0x0000000000000001), true},
      {"infinity", std::numeric_limits<Extended>::infinity(), true},
      {"quiet NaN", FromBits(0x7FFF, 0xC000000000000000), true},
      {"signalling NaN", FromBits(0x7FFF, 0xA000000000000000), false},
      {"pseudo-infinity", FromBits(0x7FFF, 0x0000000000000000), false},
      {"pseudo-NaN", FromBits(0xFFFF, 0x4000000000000001), false},
      {"unnormal", FromBits(0x3FFF, 0x4000000000000000), false},
  };
  for (const auto& c : cases) {
    // IsFiniteReal overwrites a rejected value with 0.999, so it gets a copy and c.x stays for the
    // comparison.
    Extended x = c.x;
    EXPECT_EQ(IsFiniteReal(x), c.passes) << c.name;
    // Bytes are compared because a NaN is not equal to itself, and only ten because the rest is
    // padding.
    if (c.passes)
      EXPECT_EQ(std::memcmp(&x, &c.x, 10), 0) << c.name;
    else
      EXPECT_TRUE(x == 0.999L) << c.name;
  }
}

// The state a caller of SecantStep keeps.
struct Secant {
  Extended x = 0, fx = 0;
  bool bisected = false;
  Extended fNeg = 0, xNeg = 0, fPos = 0, xPos = 0, fPrev = 0, xPrev = 0;
  // Moves x but leaves fx at the old point, so the caller has to recompute fx before the next
  // step.
  void Step(int32_t iteration) {
    SecantStep(iteration, x, fx, bisected, fNeg, xNeg, fPos, xPos, fPrev, xPrev);
  }
};

Extended CubeMinusTwo(Extended x) { return x * x * x - 2; }

TEST_F(CheckedMathTest, SecantStepConvergesOnACubeRoot) {
  Secant s;
  s.xPrev = 1;
  s.fPrev = CubeMinusTwo(1);
  s.x = 2;
  s.fx = CubeMinusTwo(2);
  int iterations = 0;
  for (int i = 1; i <= 40 && std::fabs(s.fx) > 1E-18L; ++i) {
    s.Step(i);
    s.fx = CubeMinusTwo(s.x);
    iterations = i;
  }
  EXPECT_NEAR(static_cast<double>(s.x), 1.2599210498948732, 1e-15);
  EXPECT_LT(iterations, 15);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(CheckedMathTest, SecantStepFromAFarGuessStaysInsideTheBracket) {
  // The secant from far out overshoots; bisection must pull it back.
  Secant s;
  s.xPrev = 0;
  s.fPrev = CubeMinusTwo(0);
  // The residual is -2 at 0 and 998 at 10, so the line through both crosses zero at 10 - 998 * 10
  // / 1000 = 0.02, far from the root near 1.26.
  s.x = 10;
  s.fx = CubeMinusTwo(10);
  bool sawBisection = false;
  for (int i = 1; i <= 100 && std::fabs(s.fx) > 1E-15L; ++i) {
    s.Step(i);
    // The flag describes the latest step alone, so it is collected over the loop.
    sawBisection = sawBisection || s.bisected;
    s.fx = CubeMinusTwo(s.x);
  }
  EXPECT_NEAR(static_cast<double>(s.x), 1.2599210498948732, 1e-12);
  EXPECT_TRUE(sawBisection);
}

TEST_F(CheckedMathTest, SecantStepFirstIterationForgetsAStaleBracket) {
  Secant s;
  s.fNeg = -5;
  s.xNeg = -100;
  s.fPos = 5;
  s.xPos = 100;
  s.bisected = true;
  s.xPrev = 1;
  s.fPrev = -1;
  s.x = 2;
  s.fx = 6;
  s.Step(1);
  EXPECT_TRUE(s.fNeg == 0);
  EXPECT_TRUE(s.fPos == 6 && s.xPos == 2);
  EXPECT_FALSE(s.bisected);
  // The step is fx * (x - xPrev) / (fx - fPrev) = 6 * 1 / (6 + 1).
  EXPECT_NEAR(static_cast<double>(s.x), 2 - 6.0 / 7, 1e-15);  // the plain secant
  EXPECT_TRUE(s.xPrev == 2 && s.fPrev == 6);
}

TEST_F(CheckedMathTest, SecantStepAtTheSamePointBisects) {
  // Both ends known: the midpoint, restarting from the end nearer zero.
  Secant s;
  s.fNeg = -1;
  s.xNeg = 1;
  s.fPos = 6;
  s.xPos = 2;
  s.x = s.xPrev = 1.5L;
  s.fx = s.fPrev = CubeMinusTwo(1.5L);  // 1.375
  s.Step(3);
  EXPECT_TRUE(s.bisected);
  // The residual at 1.5 is positive, so 1.5 replaces 2 as the positive end, and the midpoint of 1
  // and 1.5 is 1.25. The negative end becomes the previous point because 1 is less than 1.375.
  EXPECT_TRUE(s.x == 1.25L);
  EXPECT_TRUE(s.xPos == 1.5L && s.fPos == 1.375L);
  EXPECT_TRUE(s.xPrev == 1 && s.fPrev == -1);

  // Only one end known: no midpoint, x stays.
  Secant t;
  t.x = t.xPrev = 2;
  t.fx = t.fPrev = 6;
  t.Step(1);
  EXPECT_TRUE(t.bisected);
  EXPECT_TRUE(t.x == 2);
  EXPECT_TRUE(t.xPrev == 2 && t.fPrev == 6);
}

TEST_F(CheckedMathTest, SecantStepAfterABadBisectionForgetsTheBracket) {
  // After a bisection, a residual farther from zero than the positive end
  // means the bracket is stale: only the new point is kept.
  Secant s;
  s.bisected = true;
  s.fNeg = -1;
  s.xNeg = 1;
  s.fPos = 2;
  s.xPos = 3;
  s.xPrev = 1;
  s.fPrev = -1;
  s.x = 4;
  s.fx = 9;
  // Iteration 2, so the bracket is dropped because 9 exceeds the positive end's 2, not because a
  // search is starting.
  s.Step(2);
  EXPECT_TRUE(s.fNeg == 0);
  EXPECT_TRUE(s.fPos == 9 && s.xPos == 4);
  EXPECT_FALSE(s.bisected);
}

TEST_F(CheckedMathTest, SecantStepLetsTheUserCancel) {
  testing::FakeUserInterface ui;
  ui.keys.push_back(platform::PolledKey::Escape);
  Secant s;
  s.x = 2;
  s.fx = 6;
  s.xPrev = 1;
  s.fPrev = -1;
  // The break poll runs at most every 250 ms of the clock.
  for (int i = 0; i < 3 && ui.polls == 0; ++i) {
    ui.now += 300;
    s.Step(1);
  }
  EXPECT_EQ(ui.polls, 1);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
}

}  // namespace
}  // namespace kyv
