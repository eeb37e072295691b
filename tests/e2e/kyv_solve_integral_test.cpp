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

TEST_F(KyvSolveIntegral, IntegralErrorsPrintTheirMessages) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"a=INTEGRAL(1,t1,0,1,0.5)\nb=INTEGRAL(1,t2,0,1,0.5)\nc=INTEGRAL(1,t3,0,1,0.5)\n"
       "d=INTEGRAL(1,t4,0,1,0.5)\ne=INTEGRAL(1,t5,0,1,0.5)\nf=INTEGRAL(1,t6,0,1,0.5)\n"
       "g=INTEGRAL(1,t7,0,1,0.5)\n",
       "error 316: Current implementation restricts the number of integration variables to 6\n"},
      {"a = INTEGRAL(1, t, 0, 1, 0.5)\nb = INTEGRAL(1, t, 0, 2, 0.5)\n",
       "error 332: All integrals with the same integration variable must have identical limits.  "
       "The limits can not be undetermined variables or vary during integration.\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}
