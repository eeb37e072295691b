/*
 * Runs doCurveFit on small data sets whose answers are known and checks the coefficients, the
 * statistics and the messages, then the texts that CurveFitEquationText and MarkCoefficientNames
 * build. A test fills x and y, gets a TCurveFit that points at them, and lets doCurveFit write its
 * results into that same object. Errors come back through the global Err and message boxes through
 * the fake user interface, while the global CurveFitSettings supplies the iteration limit and the
 * typed equation.
 */
#include "plots/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

// Err and CurveFitSettings are globals, so they are reset both before and after a test: a failed
// fit or a changed iteration limit would otherwise carry over into the next one.
class CurveFitTest : public ::testing::Test {
 protected:
  testing::FakeUserInterface ui;
  std::vector<Extended> x, y;
  void SetUp() override {
    ClearError();
    CurveFitSettings = TCurveFitSettings{};
  }
  void TearDown() override {
    ClearError();
    CurveFitSettings = TCurveFitSettings{};
  }
  // The fit borrows the storage of x and y and takes N from their size now. Fill both vectors
  // before calling this, and do not resize them while the fit still has to read them, since growth
  // can move the data.
  TCurveFit Fit(int32_t type, int32_t order = 1) {
    TCurveFit f;
    f.FitType = type;
    f.Order = order;
    f.X = x.data();
    f.Y = y.data();
    f.N = static_cast<int32_t>(x.size());
    return f;
  }
  // The bound scales with the expected value, so an expected 0 would demand an exact match. A NaN
  // result fails too, because the comparison is then false.
  static void ExpectRelative(Extended actual, Extended expected, Extended tolerance) {
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
        << static_cast<double>(actual) << " vs " << static_cast<double>(expected);
  }
};

TEST_F(CurveFitTest, ExponentialThroughDoublingPointsFitsExactly) {
  x = {1, 2, 3};
  // These points are y = 2^x = 1 * exp(x * ln 2), which gives the coefficients 1 and ln 2 expected
  // below. R2 is in percent, so a perfect fit reads 100.
  y = {2, 4, 8};
  TCurveFit f = Fit(kCurveFitExponential);
  doCurveFit(f);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  ExpectRelative(f.Coefficients[0], 1, 1E-15L);
  ExpectRelative(f.Coefficients[1], std::log(2.0L), 1E-15L);
  ExpectRelative(f.R2, 100, 1E-12L);
  EXPECT_LT(f.Rms, 1E-15L);
}

TEST_F(CurveFitTest, PolynomialsThroughOneMorePointThanTheirOrderHaveNoResidual) {
  // Order n has n + 1 coefficients, and n + 1 distinct x values determine them exactly. The loop
  // begins with the smallest case, one point and a constant.
  for (int32_t order = 0; order <= 6; ++order) {
    x.clear();
    y.clear();
    for (int32_t i = 0; i <= order; ++i) {
      x.push_back(i * 0.5L + 1);
      y.push_back(std::cos(static_cast<Extended>(i)));
    }
    TCurveFit f = Fit(kCurveFitPolynomial, order);
    doCurveFit(f);
    ASSERT_EQ(Err.CalcErrorCode, 0) << order;
    // Order 6 on x = 1..4 leaves the normal equations a condition near 1E10:
    // what 80-bit arithmetic keeps is about nine digits.
    for (size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(static_cast<double>(YPredicted(f, x[i])), static_cast<double>(y[i]), 1E-9)
          << "order " << order << " point " << i;
  }
}

TEST_F(CurveFitTest, DataALogarithmicFormCannotTakeGivesMessage5BeforeAnySum) {
  // The exponential form needs the logarithm of y, the logarithmic form that of x, and the power
  // form both. Zero is refused as well as a negative value, and one bad point among good ones is
  // enough.
  struct Case { int32_t type; std::vector<Extended> x, y; } cases[] = {
      {kCurveFitExponential, {1, 2, 3}, {1, 0, 2}},
      {kCurveFitPower, {1, 2, 3}, {1, -1, 2}},
      {kCurveFitPower, {0, 2, 3}, {1, 1, 2}},
      {kCurveFitLogarithmic, {1, 0, 3}, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    ClearError();
    x = c.x;
    y = c.y;
    TCurveFit f = Fit(c.type);
    f.Normal[0][0] = 42;  // untouched: the check comes before the sums
    doCurveFit(f);
    EXPECT_EQ(Err.CalcErrorCode, 5);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, CatalogueText(5));
    EXPECT_EQ(f.Normal[0][0], 42.0L);
  }
}

TEST_F(CurveFitTest, UndefinedStatisticsAreMarkedNotNaN) {
  // One point for one coefficient leaves no degree of freedom from which to estimate a spread, so
  // Rms and the standard error hold the EmptyValue marker.
  x = {2};
  y = {3};
  TCurveFit single = Fit(kCurveFitPolynomial, 0);
  doCurveFit(single);
  EXPECT_EQ(single.Rms, EmptyValue);
  EXPECT_EQ(single.StdErrors[0], EmptyValue);
  x = {1, 2, 3};
  // With all y equal there is no variation about the mean for the fit to explain, and R2 would be
  // 0/0.
  y = {5, 5, 5};
  TCurveFit flat = Fit(kCurveFitPolynomial, 1);
  doCurveFit(flat);
  EXPECT_EQ(flat.R2, EmptyValue);
}

// Adds a model that is called as a function, with limits so wide that they do not bind and a guess
// of 1 for each coefficient. The limits of 1E3999 need the range of an 80-bit type, as a double
// ends near 1.8E308.
class UserEquationTest : public CurveFitTest {
 protected:
  TUserFitModel model;
  void SetUp() override {
    // This override hides the base version, which must still run to reset the globals.
    CurveFitTest::SetUp();
    model.Lower.fill(-1E3999L);
    model.Upper.fill(1E3999L);
    model.Guess.fill(1);
  }
  // The fit keeps a pointer to the fixture's model, so a later change to its limits or guess also
  // reaches fits already made. M is the number of coefficients in use.
  TCurveFit UserFit(int32_t slots) {
    TCurveFit f = Fit(kCurveFitUserEquation);
    f.Model = &model;
    f.M = slots;
    return f;
  }
};

TEST_F(UserEquationTest, StraightLineConvergesToTheLeastSquaresLine) {
  x = {0, 1, 2, 3, 4, 5};
  y = {1.1L, 2.9L, 5.2L, 6.8L, 9.1L, 10.9L};
  model.Evaluate = [](const Extended* a, Extended v) { return a[0] + a[1] * v; };
  TCurveFit f = UserFit(2);
  doCurveFit(f);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(ui.boxes.empty());  // no 415
  // By hand: the means are 2.5 and 6, the slope is 34.6 / 17.5 = 1.977143, and the intercept is 6
  // - 2.5 * 1.977143 = 1.057143.
  ExpectRelative(f.Coefficients[0], 1.057142857142857L, 1E-6L);
  ExpectRelative(f.Coefficients[1], 1.977142857142857L, 1E-6L);
  // A user equation reports -1 for R2, which is a different marker from EmptyValue.
  EXPECT_EQ(f.R2, -1);
  // The statistics use the accepted coefficients.
  Extended sumSq = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const Extended d = f.Coefficients[0] + f.Coefficients[1] * x[i] - y[i];
    sumSq += d * d;
  }
  // The divisor is N - 1 = 5 for six points; it is not reduced by the two coefficients.
  ExpectRelative(f.Rms, std::sqrt(sumSq / 5), 1E-12L);
}

TEST_F(UserEquationTest, NonlinearModelConvergesAndEqualLimitsHoldACoefficient) {
  // y = 3 exp(-0.7 x) + 0.5 from a guess far off: chi-square falls fast for
  // more than 2m steps, which must not end the iteration early.
  for (int i = 0; i < 12; ++i) {
    x.push_back(i * 0.5L);
    y.push_back(3 * std::exp(-0.7L * x.back()) + 0.5L);
  }
  model.Evaluate = [](const Extended* a, Extended v) { return a[0] * std::exp(a[1] * v) + a[2]; };
  model.Guess = {50, -5, 10};
  TCurveFit f = UserFit(3);
  doCurveFit(f);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  ExpectRelative(f.Coefficients[0], 3, 1E-5L);
  ExpectRelative(f.Coefficients[1], -0.7L, 1E-5L);
  ExpectRelative(f.Coefficients[2], 0.5L, 1E-5L);

  // Equal limits pin the coefficient, and the guess is moved to the same value so that the start
  // lies within them. The result is compared exactly because 0.25 must come through unchanged.
  model.Lower[2] = model.Upper[2] = 0.25L;
  model.Guess[2] = 0.25L;
  TCurveFit held = UserFit(3);
  doCurveFit(held);
  EXPECT_EQ(held.Coefficients[2], 0.25L);
}

TEST_F(UserEquationTest, TheIterationLimitIsReportedAsInformation) {
  for (int i = 0; i < 12; ++i) {
    x.push_back(i * 0.5L);
    y.push_back(3 * std::exp(-0.7L * x.back()) + 0.5L);
  }
  model.Evaluate = [](const Extended* a, Extended v) { return a[0] * std::exp(a[1] * v) + a[2]; };
  model.Guess = {1, -0.1L, 0};
  CurveFitSettings.MaxIterations = 2;
  TCurveFit f = UserFit(3);
  doCurveFit(f);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Maximum number of iterations exceeded.");
  EXPECT_EQ(ui.boxes[0].kind, 1);
  // The counter stands one past the limit of 2 when the fit gives up. Err stays 0, so callers
  // cannot tell from it that the limit was reached.
  EXPECT_EQ(CurveFitSettings.Iterations, 3);
}

TEST_F(CurveFitTest, EquationTextsBeforeAndAfterTheFit) {
  TCurveFit line = Fit(kCurveFitPolynomial, 1);
  EXPECT_EQ(CurveFitEquationText(line, "X", "Y", false, false), "Y=a\\d0\\ + a\\d1\\\u00B7X");
  EXPECT_EQ(CurveFitEquationText(line, "?9", "Y", false, false), "");
  line.Coefficients = {1, -0.5L};
  // A negative coefficient turns the joining plus into a minus and is printed without its own
  // sign.
  EXPECT_EQ(CurveFitEquationText(line, "X", "Y", true, false), "Y=1 - 0.5\u00B7X");
  EXPECT_EQ(CurveFitEquationText(line, "T", "P", true, true), "P=1 - 0.5*T");

  TCurveFit quadratic = Fit(kCurveFitPolynomial, 2);
  quadratic.Coefficients = {2, 0.25L, -3};
  EXPECT_EQ(CurveFitEquationText(quadratic, "X", "Y", true, true), "Y=2 + 0.25*X - 3*X^2");
  EXPECT_EQ(CurveFitEquationText(quadratic, "X", "Y", true, false),
            "Y=2 + 0.25\u00B7X - 3\u00B7X\\u2\\");

  TCurveFit exponential = Fit(kCurveFitExponential);
  exponential.Coefficients = {1, std::log(2.0L)};
  EXPECT_EQ(CurveFitEquationText(exponential, "X", "Y", true, true), "Y=1*exp(0.693147181*X)");
  EXPECT_EQ(CurveFitEquationText(exponential, "X", "Y", true, false),
            "Y=1\u00B7"
            "exp(0.693147\u00B7X)");

  TCurveFit power = Fit(kCurveFitPower);
  power.Coefficients = {3, -1.5L};
  EXPECT_EQ(CurveFitEquationText(power, "X", "Y", true, true), "Y=3*X^(-1.5)");

  TCurveFit logarithmic = Fit(kCurveFitLogarithmic);
  logarithmic.Coefficients = {4, -2};
  EXPECT_EQ(CurveFitEquationText(logarithmic, "X", "Y", true, true), "Y=4  - 2 * ln(X)");

  CurveFitSettings.UserEquation = "y = a0 + a2*exp(x)";
  TCurveFit user = Fit(kCurveFitUserEquation);
  user.M = 2;
  // Slot 1 stands for a2, so Coefficients[1] = -2 replaces a2 in the typed text; -1 marks the
  // slots not in use.
  user.SlotMap = {0, 2, -1, -1, -1, -1, -1, -1, -1, -1};
  user.Coefficients = {1.5L, -2};
  // The typed text keeps its own blanks: only adjacent signs are merged.
  EXPECT_EQ(CurveFitEquationText(user, "T", "P", true, true), "P = 1.5 + -2*EXP(T)");
  CurveFitSettings.UserEquation = "y=a0+a2*x";
  // With no blank between them, the plus and the sign of -2 meet and shrink to one minus.
  EXPECT_EQ(CurveFitEquationText(user, "T", "P", true, true), "P=1.5-2*T");
}

// The mark goes behind a or A with one digit, and only where no letter or digit adjoins the name:
// a12 is not read as a1 followed by 2.
TEST(MarkCoefficientNamesTest, OnlyStandAloneCoefficientNamesAreMarked) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"y = a0 + a1*x", "y = a0! + a1!*x"},
      {"a3", "a3!"},
      {"y=A2*exp(a5*x)", "y=A2!*exp(a5!*x)"},
      {"y = ab2 + a12 + za1", "y = ab2 + a12 + za1"},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkCoefficientNames(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kyv
