/*
 * Checks the numerical functions against reference values and pins down what they do at the edges
 * of their ranges. Accuracy tests run rows of argument, expected value and tolerance through one
 * relative-error comparison, while values fixed by a constant or a limit are compared exactly.
 * Failures do not come back as return values: a function leaves a code, and for some codes a
 * message argument, in the shared Err record. A test therefore has to clear that record before a
 * call whose error it wants to read, and read it before the next clear.
 */
#include "solver/special_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors.h"

namespace kyv {
namespace {

// Err outlives a single test, so it is reset on both sides: a leftover code would fail the checks
// for 0 here, and the codes provoked here must not reach tests that run later.
class SpecialFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    Err.MessageArgs = {};
  }
  void TearDown() override { ClearError(); }
};

using RealFunction = Extended (*)(Extended);

::testing::AssertionResult CloseRelative(Extended got, Extended want, Extended tol) {
  // The expected value is the divisor, so it must not be zero; expected zeros are compared with
  // EXPECT_EQ instead. A NaN result fails as well, since NaN <= tol is false.
  Extended err = std::fabs(got - want) / std::fabs(want);
  if (err <= tol) return ::testing::AssertionSuccess();
  char buf[160];
  std::snprintf(buf, sizeof buf, "got %.20Lg, want %.20Lg, relative error %.3Lg > %.3Lg", got,
                want, err, tol);
  return ::testing::AssertionFailure() << buf;
}

// Reference values computed to 30 digits with mpmath. Each tolerance is the
// published error bound of the Abramowitz and Stegun formula used at that
// argument (an absolute bound on J, Y, I/x or x K, or on the scaled
// sqrt(x) e^-x I and sqrt(x) e^x K; for small-argument Y and K plus the bound
// of the J or I they contain), turned into a relative error there, so a
// wrong leading digit in a coefficient shows up.
TEST_F(SpecialFunctionsTest, BesselFunctionsMatchReferenceValues) {
  struct Case {
    const char* name;
    RealFunction f;
    Extended x;
    Extended want;
    Extended tol;
  };
  // A tolerance is the absolute bound divided by the size of the value. J0 at 0 is 1, so 5E-8
  // stands as it is; at 1 it becomes 5E-8 / 0.765 = 6.5E-8, and at -2 it is 5E-8 / 0.224 = 2.2E-7.
  // A row at a new argument needs its own division.
  const Case cases[] = {
      {"J0", BesselJ0, 0, 1, 5E-8L},
      {"J0", BesselJ0, -2, 0.22389077914123566805L, 2.2E-7L},
      {"J0", BesselJ0, -3, -0.26005195490193343762L, 1.9E-7L},
      {"J0", BesselJ0, 1, 0.76519768655796655145L, 6.5E-8L},
      {"J0", BesselJ0, 5, -0.17759677131433830435L, 1.8E-7L},
      {"J0", BesselJ0, 50, 0.055812327669251815005L, 1.8E-7L},
      {"J1", BesselJ1, -2.5L, -0.49709410246427403801L, 6.5E-8L},
      {"J1", BesselJ1, 1, 0.44005058574493351596L, 3E-8L},
      {"J1", BesselJ1, 5, -0.32757913759146522204L, 1.5E-7L},
      {"J1", BesselJ1, 10, 0.04347274616886143667L, 8.1E-7L},
      {"Y0", BesselY0, 0.1L, -1.5342386513503668441L, 1.3E-7L},
      {"Y0", BesselY0, 1, 0.088256964215676957983L, 4.1E-7L},
      {"Y0", BesselY0, 3, 0.37685001001279038197L, 7.2E-8L},
      {"Y0", BesselY0, 5, -0.30851762524903378007L, 1E-7L},
      {"Y0", BesselY0, 50, -0.098064995470077079029L, 1.1E-7L},
      {"Y1", BesselY1, 0.1L, -6.4589510947020269877L, 1.7E-7L},
      {"Y1", BesselY1, 1, -0.78121282130028871655L, 1.5E-7L},
      {"Y1", BesselY1, 5, 0.1478631433912268448L, 3.4E-7L},
      {"Y1", BesselY1, 10, 0.24901542420695388392L, 1.4E-7L},
      {"I0", BesselI0, -3.75L, 9.1189458608445666907L, 1.8E-8L},
      {"I0", BesselI0, -1, 1.2660658777520083356L, 1.3E-7L},
      {"I0", BesselI0, 2, 2.2795853023360672674L, 7E-8L},
      {"I0", BesselI0, 5, 27.239871823604446895L, 4.6E-7L},
      {"I0", BesselI0, 100, 1.0737517071310738235E42L, 4.8E-7L},
      {"I1", BesselI1, -3, -3.9533702174026093965L, 6.1E-9L},
      {"I1", BesselI1, 1, 0.56515910399248502721L, 1.4E-8L},
      {"I1", BesselI1, 5, 24.335642142450527199L, 6E-7L},
      {"I1", BesselI1, 100, 1.0683693903381624812E42L, 5.5E-7L},
      {"K0", BesselK0, 0.01L, 4.7212447301610949651L, 1.8E-7L},
      {"K0", BesselK0, 1, 0.42102443824070833334L, 2.9E-7L},
      {"K0", BesselK0, 5, 0.0036910983340425942747L, 1.6E-7L},
      {"K0", BesselK0, 100, 4.6566282291759020189E-45L, 1.5E-7L},
      {"K1", BesselK1, 0.01L, 99.973894118296247643L, 8E-9L},
      {"K1", BesselK1, 1, 0.60190723019723457474L, 2.3E-8L},
      {"K1", BesselK1, 5, 0.0040446134454521642084L, 1.6E-7L},
      {"K1", BesselK1, 100, 4.6798537356369092866E-45L, 1.7E-7L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(static_cast<double>(c.x)) + ")");
    // Without this, an error raised by one row would also fail the code check of the rows after
    // it.
    ClearError();
    EXPECT_TRUE(CloseRelative(c.f(c.x), c.want, c.tol));
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
}

TEST_F(SpecialFunctionsTest, BesselArgumentOutOfRangeNamesFunctionAndHelpTopic) {
  struct Case {
    RealFunction f;
    Extended x;
    const char* name;
    int32_t help;
  };
  // Together with the table above, these rows fix the lower limits: I0 accepts -3.75 and refuses
  // -3.76, J0 still accepts -3, and Y and K refuse zero as well as negative arguments.
  const Case cases[] = {
      {BesselJ0, -4, "Bessel_J0", 94},       {BesselJ1, -3.01L, "Bessel_J1", 95},
      {BesselY0, 0, "Bessel_Y0", 98},        {BesselY1, -1, "Bessel_Y1", 99},
      {BesselI0, -3.76L, "Bessel_I0", 92},   {BesselI1, -10, "Bessel_I1", 93},
      {BesselK0, 0, "Bessel_K0", 96},        {BesselK1, -1, "Bessel_K1", 97},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearError();
    c.f(c.x);
    EXPECT_EQ(Err.CalcErrorCode, 226);
    EXPECT_EQ(Err.MessageArgs[0], c.name);
    EXPECT_EQ(Err.CalcErrorContext, c.help);
    // GetMessageText receives only the number, so the function name in the sentence comes from
    // what the failed call left behind.
    EXPECT_EQ(GetMessageText(226), std::string("The argument to the ") + c.name +
                                       " function is out of the allowable range.");
  }
}

TEST_F(SpecialFunctionsTest, ExponentialRangeLimits) {
  // e^-10001 is about 4E-4344, which an 80-bit long double could still hold, so this zero is the
  // function's own cut-off, and it is silent.
  EXPECT_EQ(ExpChecked(-10001), 0);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // At an exponent of 10000, a relative rounding of 5E-20 in the exponent grows to about 5E-16 in
  // the result, hence a wider tolerance than for the tangent.
  EXPECT_TRUE(CloseRelative(ExpChecked(10000), 8.8068182256629215872E4342L, 1E-15L));
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // e^10001 would still fit the format and e^20000 would not; both must give the same code and the
  // same finite 1, so a caller can tell the failure only from Err.
  for (Extended x : {10001.0L, 20000.0L}) {
    ClearError();
    EXPECT_EQ(ExpChecked(x), 1);
    EXPECT_EQ(Err.CalcErrorCode, 323);
  }
  EXPECT_EQ(GetMessageText(323), "This number is too large for KYV to handle!");

  // The scaled Bessel forms go through the same limit.
  for (RealFunction f : {BesselI0, BesselI1, BesselK0, BesselK1}) {
    ClearError();
    // K0 and K1 are tiny at this argument, yet the code for a too large number is expected. They
    // must meet the limit with +x, because ExpChecked(-10001) returns 0 without an error.
    f(10001);
    EXPECT_EQ(Err.CalcErrorCode, 323);
  }
}

TEST_F(SpecialFunctionsTest, TangentIsInfiniteAtTheRoundedHalfPi) {
  // The constant lies about 1.03E-13 above pi/2, where an ordinary tangent would be near -9.7E12;
  // the exact match yields positive InfiniteValue instead.
  EXPECT_EQ(TanChecked(1.570796326795L), InfiniteValue);
  EXPECT_EQ(TanChecked(1.570796326795L), 1E3999L);
  // One digit off the constant is an ordinary, huge but finite, tangent.
  Extended nearby = TanChecked(1.570796326794L);
  // This argument is 8.97E-13 below pi/2, so the tangent is about 1 / 8.97E-13 = 1.1E12.
  EXPECT_GT(nearby, 1E11L);
  EXPECT_LT(nearby, 1E13L);
  EXPECT_TRUE(CloseRelative(TanChecked(0.5L), 0.54630248984379051326L, 1E-18L));
  EXPECT_TRUE(CloseRelative(TanChecked(-1), -1.5574077246549022305L, 1E-18L));
}

TEST_F(SpecialFunctionsTest, ArcsinAndArccosEdges) {
  EXPECT_EQ(ArcsinReal(1), 1.570796326795L);
  // Arguments beyond 1 take the value at the edge, here and for ArccosReal(2) below.
  EXPECT_EQ(ArcsinReal(1.5L), 1.570796326795L);
  EXPECT_EQ(ArcsinReal(-1), -1.570796326795L);
  EXPECT_EQ(ArcsinReal(0), 0);
  EXPECT_EQ(ArccosReal(1), 0);
  EXPECT_EQ(ArccosReal(2), 0);
  // This is twice 1.570796326795, so it carries the same rounding as the half pi used at the other
  // edges.
  EXPECT_EQ(ArccosReal(-1), 3.14159265359L);
  EXPECT_EQ(ArccosReal(0), 1.570796326795L);

  const Extended kPiOver6 = 0.52359877559829887307710723054658L;
  EXPECT_TRUE(CloseRelative(ArcsinReal(0.5L), kPiOver6, 1E-18L));
  EXPECT_TRUE(CloseRelative(ArcsinReal(-0.5L), -kPiOver6, 1E-18L));
  // Inside the range ARCCOS is measured from the rounded half pi.
  EXPECT_TRUE(CloseRelative(ArccosReal(0.5L), 1.570796326795L - kPiOver6, 1E-18L));
  // The rounded half pi shifts the result by 1.03E-13, far more than the tolerance allows, so
  // computing from a more exact pi/2 would fail here.
  EXPECT_TRUE(CloseRelative(ArccosReal(-0.5L), 1.570796326795L + kPiOver6, 1E-18L));
  // The slope of the arcsine is about 707 here, which magnifies rounding in the argument; the
  // tolerance leaves room for that.
  EXPECT_TRUE(CloseRelative(ArcsinReal(0.999999L), 1.5693821131146723675L, 1E-15L));
}

// Reference values computed to 25 digits with mpmath. The rows from 3.5 to 4
// and below -4 are where a truncated Maclaurin series and the asymptotic
// series at a negative argument go wrong.
TEST_F(SpecialFunctionsTest, ErrorFunctionAndComplementMatchReferenceValues) {
  struct Case {
    Extended x;
    Extended erf;
    Extended erfc;
  };
  // The two columns are checked separately because 1 - erf loses the small tail: at 6 it would
  // keep two or three digits of 2.15E-17, and at 27 it would be 0 instead of 5.2E-319.
  const Case cases[] = {
      {0.5L, 0.5204998778130465376827467L, 0.4795001221869534623172533L},
      {-0.5L, -0.5204998778130465376827467L, 1.520499877813046537682747L},
      {1, 0.8427007929497148693412206L, 0.1572992070502851306587794L},
      {3.7L, 0.9999998328489420908537976L, 1.671510579091462023740755E-7L},
      {4, 0.9999999845827420997199811L, 1.541725790028001885215967E-8L},
      {-4, -0.9999999845827420997199811L, 1.999999984582742099719981L},
      {5, 0.999999999998462540205572L, 1.537459794428034850188343E-12L},
      {-5, -0.999999999998462540205572L, 1.999999999998462540205572L},
      {6, 0.9999999999999999784802633L, 2.151973671249891311659335E-17L},
      {27, 1, 5.237048923789255685016068E-319L},
      {-27, -1, 2},
      {100, 1, 6.405961424921732039021339E-4346L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.x)));
    EXPECT_TRUE(CloseRelative(ErfReal(c.x), c.erf, 1E-18L));
    EXPECT_TRUE(CloseRelative(ErfcReal(c.x), c.erfc, 1E-17L));
  }
  EXPECT_EQ(ErfReal(0), 0);
  EXPECT_EQ(ErfcReal(0), 1);
  // The rows do not clear the record in between, so this one check covers the whole table.
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// For erf between 0.5 and 1 the subtraction 1 - erf is exact, so equality holds whichever function
// is derived from the other. Two independent approximations could differ in the last bits.
TEST_F(SpecialFunctionsTest, ErfAndOneMinusErfcAgreeExactly) {
  for (Extended x : {1.0L, 2.5L, 4.0L, 4.5L}) {
    SCOPED_TRACE(std::to_string(static_cast<double>(x)));
    EXPECT_EQ(ErfReal(x), 1 - ErfcReal(x));
  }
}

// The series of 1/Gamma carries the sixteen digits of its published
// coefficients, and the recurrence keeps them.
TEST_F(SpecialFunctionsTest, GammaMatchesKnownValuesAndTheLibrary) {
  const Extended rootPi = std::sqrt(3.141592653589793238462643383279502884L);
  // The half-integer values follow from Gamma(x) = Gamma(x+1) / x: Gamma(-0.5) = rootPi / -0.5 =
  // -2 rootPi, and Gamma(-1.5) = -2 rootPi / -1.5 = 4 rootPi / 3.
  struct Case {
    Extended x;
    Extended want;
  } cases[] = {
      {1, 1}, {2, 1}, {5, 24}, {0.5L, rootPi}, {2.5L, 0.75L * rootPi},
      {-0.5L, -2 * rootPi}, {-1.5L, 4 * rootPi / 3}, {0.1L, std::tgamma(0.1L)},
      {7.3L, std::tgamma(7.3L)}, {-3.7L, std::tgamma(-3.7L)}, {171.5L, std::tgamma(171.5L)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    EXPECT_TRUE(CloseRelative(GammaFunction(c.x), c.want, 1E-14L));
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
}

TEST_F(SpecialFunctionsTest, GammaAtItsPolesGivesAMessage) {
  for (Extended x : {0.0L, -1.0L, -4.0L}) {
    ClearError();
    GammaFunction(x);
    EXPECT_EQ(Err.CalcErrorCode, 226);
    EXPECT_EQ(GetMessageText(226), "The argument to the GAMMA_ function is out of the allowable range.");
  }
  ClearError();
  // Gamma(5000) is 4999!, about 1E16322 and beyond the long double range, so it reports the
  // overflow code rather than the one for a pole.
  GammaFunction(5000);
  EXPECT_EQ(Err.CalcErrorCode, 323);
}

// The first argument is the highest power, not the number of coefficients: 3 uses four of them, 1
// - 2*2 + 3*4 + 0.5*8 = 13.
TEST(PolyEvalTest, SumsCoefficientsInAscendingPowers) {
  const Extended c[] = {1, -2, 3, 0.5L};
  EXPECT_EQ(PolyEval(3, c, 2), 1 - 4 + 12 + 4);
  EXPECT_EQ(PolyEval(0, c, 123), 1);
  // With degree 1 the higher coefficients are ignored: 1 + (-2)*(-3) = 7.
  EXPECT_EQ(PolyEval(1, c, -3), 7);
}

}  // namespace
}  // namespace kyv
