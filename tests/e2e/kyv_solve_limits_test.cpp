// Variable limits that keep an equation from its root, solved through
// kyv-solve and a macro played by the program: a root within the limits is
// found, and a solution that misses an equation is reported with the
// constrained variables and equations, never passed off as solved.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

constexpr const char* kConstrainedLine =
    "error 54: One or more equations are constrained and could not be solved to the specified "
    "tolerance.\n";

class VariableLimitsTest : public KyvSolveModelTest {
 protected:
  // The model with the limits of one variable (guess 1) included from a
  // variable information file.
  Outcome SolveWithin(const std::string& model, const std::string& name, const std::string& lower,
                      const std::string& upper) {
    const auto file = dir_ / "LIMITS.VAR";
    std::ofstream(file, std::ios::binary)
        << name << "\t1\t" << lower << "\t" << upper << "\tA3\t1\t\r\n";
    return Solve(model + "$INCLUDE " + file.string() + "\n");
  }
};

TEST_F(VariableLimitsTest, AOneUnknownEquationFindsItsRootWithinTheLimits) {
  const struct {
    const char* model;
    const char* lower;
    const char* upper;
    long double x;
  } cases[] = {
      // The search from the guess 1 ran into the upper limit and ended near 0.
      {"X^2 = 25\n", "-infinity", "4", -5},
      {"X^2 = 25\n", "-4", "infinity", 5},
      {"(X - 10)*(X + 20) = 0\n", "-infinity", "5", -20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " within " + c.lower + " .. " + c.upper);
    const Outcome run = SolveWithin(c.model, "X", c.lower, c.upper);
    ASSERT_EQ(run.status, 0) << run.output;
    // The search ends once the relative residual is within its tolerance (1E-6).
    EXPECT_NEAR(static_cast<double>(Values(run.output)["X"]), static_cast<double>(c.x),
                1e-5 * std::fabs(static_cast<double>(c.x)))
        << run.output;
  }
}

TEST_F(VariableLimitsTest, AnEquationALimitKeepsFromItsRootIsReportedConstrained) {
  const struct {
    const char* model;
    const char* name;
    const char* lower;
    const char* upper;
    const char* output;
  } cases[] = {
      // One unknown, no root within the limits: the variable stands at the limit.
      {"X = 2 + 3\n", "X", "-infinity", "4",
       "X\t4\t\n%constrained variable: X = 4 (lower -infinity, upper 4)\n"
       "constrained equation: X=2+3\n"},
      {"Y = 2.5\nX = 2*Y\n", "X", "-infinity", "4",
       "X\t4\t\nY\t2.5\t\n%constrained variable: X = 4 (lower -infinity, upper 4)\n"
       "constrained equation: X=2*Y\n"},
      {"X^2 = 25\n", "X", "-4", "4",
       "X\t4\t\n%constrained variable: X = 4 (lower -4, upper 4)\n"
       "constrained equation: X^2=25\n"},
      // The only root, 2, lies above the limit; the residual is least there.
      {"X^3 - 2*X = 4\n", "X", "-infinity", "1.9",
       "X\t1.9\t\n%constrained variable: X = 1.9 (lower -infinity, upper 1.9)\n"
       "constrained equation: X^3-2*X=4\n"},
      // A value set directly takes the limit as well, as the solvers leave it.
      {"X = 5\n", "X", "-infinity", "4",
       "X\t4\t\n%constrained variable: X = 4 (lower -infinity, upper 4)\n"
       "constrained equation: X=5\n"},
      {"X = -5\n", "X", "-2", "infinity",
       "X\t-2\t\n%constrained variable: X = -2 (lower -2, upper infinity)\n"
       "constrained equation: X=-5\n"},
      // A block solved by Newton iteration stops at the limit.
      {"a+b=3\na-b=1\nc=10*a\n", "c", "-infinity", "5",
       "a\t2\t\nb\t1\t\nc\t5\t\n%constrained variable: c = 5 (lower -infinity, upper 5)\n"
       "constrained equation: c=10*a\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const Outcome run = SolveWithin(c.model, c.name, c.lower, c.upper);
    EXPECT_EQ(run.status, 1);
    std::string expected = c.output;
    expected.replace(expected.find('%'), 1, kConstrainedLine);
    EXPECT_EQ(run.output, expected);
  }
  // Within the limits nothing is reported.
  const Outcome run = SolveWithin("X = 5\n", "X", "-infinity", "5");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "X\t5\t\n");
}

TEST(VariableLimitsMacro, ASolveThatMissesAnEquationWritesTheConstrainedLinesToTheLog) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "a+b=3\na-b=1\nc=10*a\n");
  folder.Write("run.emf",
               "OPEN m.txt\nVARINFO c UPPER=5\nSOLVE\nVARINFO c UPPER=50\nSOLVE\nSAVE out.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  // The solution stands, as after the window's box: the run goes on.
  EXPECT_EQ(r.ExitCode, 0) << r.Errors;
  const std::string solving = "Solving " + folder.Path("m.txt") + "\n";
  const std::size_t first = r.Log.find(solving);
  ASSERT_NE(first, std::string::npos) << r.Log;
  EXPECT_EQ(r.Log.find(solving +
                       "Constrained variable: c = 5 (lower -infinity, upper 5)\n"
                       "Constrained equation: c=10*a\n"),
            first)
      << r.Log;
  // The second solve is within the limit and writes no such line.
  const std::size_t second = r.Log.find(solving, first + 1);
  ASSERT_NE(second, std::string::npos) << r.Log;
  EXPECT_EQ(r.Log.find("Constrained", second), std::string::npos) << r.Log;
}

}  // namespace
}  // namespace kyv::testing
