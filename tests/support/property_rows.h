#pragma once
// Property values checked end to end through kyv-solve: rows of
// "name = call" with the value expected, solved together in one model.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"

namespace kyv::testing {

// The unit system most property rows are written in.
inline constexpr const char* kSI = "$UNITS SI K kPa MASS";

// A value with twelve significant digits, to type into a model.
inline std::string Num(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12Lg", x);
  return buf;
}

struct ExpectedRow {
  const char* equation;   // "name = call"
  long double value;
  long double tolerance;  // relative; a negative value is absolute
};

class PropertyRowsTest : public KyvSolveModelTest {
 protected:
  void ExpectRows(const std::string& units, const std::vector<ExpectedRow>& rows) {
    std::string model = units + "\n";
    for (const ExpectedRow& row : rows) model += std::string(row.equation) + "\n";
    const auto run = Solve(model);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto values = Values(run.output);
    for (const ExpectedRow& row : rows) {
      const std::string eq = row.equation;
      const std::string name = eq.substr(0, eq.find(' '));
      ASSERT_TRUE(values.count(name)) << eq << "\n" << run.output;
      const long double tol =
          row.tolerance < 0 ? -row.tolerance : row.tolerance * std::fabs(row.value);
      EXPECT_NEAR(values.at(name), row.value, tol) << eq;
    }
  }

  // The first "error N: ..." line of a run that must fail.
  std::string FirstError(const std::string& model) {
    const auto run = Run(model);
    EXPECT_NE(run.status, 0) << run.output;
    const auto at = run.output.find("error ");
    return at == std::string::npos ? run.output
                                   : run.output.substr(at, run.output.find('\n', at) - at);
  }
};

}  // namespace kyv::testing
