// Runs the built kyv-solve on models with INTEGRAL calls and checks the
// values and messages it prints.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/kyv_solve_run.h"

namespace {

using kyv::testing::Outcome;
using KyvSolveIntegral = kyv::testing::KyvSolveModelTest;
using kyv::testing::Values;

}  // namespace

TEST_F(KyvSolveIntegral, SteppedIntegralsGiveTheTrapezoidSum) {
  struct Case {
    const char* model;
    const char* name;
    double value;
    double tolerance;
  } cases[] = {
      // The fixed step's trapezoid sum, exact to rounding.
      {"v = 3*t^2 + 1\nD = INTEGRAL(v, t, 0, 2, 0.25)\n", "D", 10.0625, 1E-8},
      {"v = 3*t^2 + 1\nD = INTEGRAL(v, t, 2, 0, 0.25)\n", "D", -10.0625, 1E-8},
      // A step that does not divide the range is cut at the upper limit.
      {"D = INTEGRAL(2*t, t, 0, 1, 0.3)\n", "D", 1, 1E-12},
      // Automatic steps, the four-argument form and step 0.
      {"q = exp(-t)\nG = INTEGRAL(q, t, 0, 3)\n", "G", 0.950213, 1E-3},
      {"q = exp(-t)\nG = INTEGRAL(q, t, 0, 3, 0)\n", "G", 0.950213, 1E-3},
      {"G = INTEGRAL(exp(-t), t, 3, 0, 0)\n", "G", -0.950213, 1E-3},
      // Stepping starts at the lower limit, whatever the guess.
      {"v = 3*t^2 + 1\nD = INTEGRAL(v, t, 1, 2, 0.5)\n", "D", 8.125, 1E-8},
      // Nested: the integral over y is taken whole at every step of x,
      // whichever of the two equations comes first.
      {"f = x*y\nI1 = INTEGRAL(f, y, 0, 1, 0.1)\nI2 = INTEGRAL(I1, x, 0, 2, 0.1)\n", "I2", 1,
       1E-9},
      {"I2 = INTEGRAL(I1, x, 0, 2, 0.1)\nI1 = INTEGRAL(f, y, 0, 1, 0.1)\nf = x*y\n", "I2", 1,
       1E-9},
      // An Integral table over the inner variable leaves the nesting as it is.
      {"$INTEGRALTABLE y:0.5, I1\nf = x*y\nI1 = INTEGRAL(f, y, 0, 1, 0.1)\n"
       "I2 = INTEGRAL(I1, x, 0, 2, 0.1)\n",
       "I2", 1, 1E-9},
      {"g = x*y^2\nI1 = INTEGRAL(g, y, 0, 1, 0.5)\nI2 = INTEGRAL(I1, x, 0, 2, 1)\n", "I2", 0.75,
       1E-9},
      {"g = x*y*s\nI1 = INTEGRAL(g, s, 0, 1, 0.5)\nI2 = INTEGRAL(I1, y, 0, 1, 0.5)\n"
       "I3 = INTEGRAL(I2, x, 0, 2, 0.5)\n",
       "I3", 0.5, 1E-9},
      // Two integrals that do not meet are stepped one after the other.
      {"D = INTEGRAL(2*t, t, 0, 1, 0.5)\nE = INTEGRAL(3*s^2 + D, s, 0, 1, 0.5)\n", "E", 1.125 + 1,
       1E-9},
  };
  for (const Case& c : cases) {
    Outcome run = Solve(c.model);
    ASSERT_EQ(run.status, 0) << c.model << run.output;
    const auto got = Values(run.output);
    ASSERT_EQ(got.count(c.name), 1u) << run.output;
    EXPECT_NEAR(static_cast<double>(got.at(c.name)), c.value, std::fabs(c.value) * c.tolerance)
        << c.model;
  }
}

TEST_F(KyvSolveIntegral, IntegralValueReadsTheTableOnceTheStepsAreDone) {
  // D's rows at t = 0, 0.5, .., 2 hold the trapezoid sums t^3 + t + t/32.
  const std::string model =
      "$INTEGRALTABLE t:0.5, D\nv = 3*t^2 + 1\nD = INTEGRAL(v, t, 0, 2, 0.25)\n";
  struct Case {
    const char* equations;
    const char* name;
    double value;
  } cases[] = {
      {"z = INTEGRALVALUE(1.25, D)\n", "z", (2.03125 + 4.921875) / 2},
      {"z = INTEGRALVALUE(1, D)\nw = 2*z\n", "w", 2 * 2.03125},
      {"z = INTEGRALVALUE(2, D)\n", "z", 10.0625},
      // Below the lower limit reads the first row.
      {"z = INTEGRALVALUE(-1, D)\n", "z", 0},
      {"z = INTEGRALVALUE(0.75, t)\n", "z", 0.75},
  };
  for (const Case& c : cases) {
    Outcome run = Solve(model + c.equations);
    ASSERT_EQ(run.status, 0) << c.equations << run.output;
    const auto got = Values(run.output);
    ASSERT_EQ(got.count(c.name), 1u) << run.output;
    EXPECT_NEAR(static_cast<double>(got.at(c.name)), c.value, 1E-12) << c.equations;
  }
  // Backwards, with a row for every step.
  Outcome run = Solve(
      "$INTEGRALTABLE t, D\nD = INTEGRAL(3*t^2 + 1, t, 2, 0, 0.25)\n"
      "z = INTEGRALVALUE(1.25, D)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(static_cast<double>(Values(run.output).at("z")), -(10.0625 - 3.2421875), 1E-12);
}

TEST_F(KyvSolveIntegral, IntegralErrorsPrintTheirMessages) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"a=INTEGRAL(1,t1,0,1,0.5)\nb=INTEGRAL(1,t2,0,1,0.5)\nc=INTEGRAL(1,t3,0,1,0.5)\n"
       "d=INTEGRAL(1,t4,0,1,0.5)\ne=INTEGRAL(1,t5,0,1,0.5)\nf=INTEGRAL(1,t6,0,1,0.5)\n"
       "g=INTEGRAL(1,t7,0,1,0.5)\n",
       "error 316: Current implementation restricts the number of integration variables to 6\n"
       "equation at line 7: g=INTEGRAL(1,t7,0,1,0.5)\n"},
      {"a = INTEGRAL(1, t, 0, 1, 0.5)\nb = INTEGRAL(1, t, 0, 2, 0.5)\n",
       "error 332: All integrals with the same integration variable must have identical limits.  "
       "The limits can not be undetermined variables or vary during integration.\n"
       "equation at line 2: b = INTEGRAL(1, t, 0, 2, 0.5)\n"},
      {"D = INTEGRAL(1, t, 0, 2, 0.5)\nz = INTEGRALVALUE(1, D)\n",
       "error 608: The IntegralValue function can only be used with an Integral Table created "
       "with the $INTEGRALTABLE directive.\n"
       "equation at line 2: z = INTEGRALVALUE(1, D)\n"},
      {"$INTEGRALTABLE t:0.5, D\nv = 2*t\nD = INTEGRAL(v, t, 0, 2, 0.5)\nz = INTEGRALVALUE(1, v)\n",
       "error 609: Variable v is not in the Integral Table.\n"
       "equation at line 4: z = INTEGRALVALUE(1, v)\n"},
      {"$INTEGRALTABLE t:0.5, D\nD = INTEGRAL(1, t, 0, 2, 0.5)\nz = INTEGRALVALUE(2.5, D)\n",
       "error 610: The value of variable D is not determined for t = 2.5.\n"
       "equation at line 3: z = INTEGRALVALUE(2.5, D)\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}
