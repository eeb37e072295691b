// CALL JANAF through kyv-solve with the JANAF.DLP laid out by the build in
// the program folder's user library.

#include <gtest/gtest.h>

#include <string>

#include "support/kyv_solve_run.h"

namespace kyv {
namespace {

using testing::KyvSolveModelTest;
using testing::Values;

// Solves one-line models holding a single JANAF call and checks what the solver prints. One test
// compares cp, h and s with reference numbers; the other expects a failed run whose output carries
// the procedure's own error text.
class JanafSolve : public KyvSolveModelTest {};

TEST_F(JanafSolve, ShippedFileAnswers) {
  struct Row {
    const char* call;
    long double cp, h, s;
  };
  for (const Row& r : {Row{"CALL JANAF('n2', 298.15 : cp, h, s)", 29.1226L, 0, 191.598L},
                       Row{"CALL JANAF('CO2', 1500 : cp, h, s)", 58.2216L, -331872.47L, 292.1007L},
                       Row{"CALL JANAF('CO2', 1000 : cp, h, s)", 54.3178L, -360090.66L, 269.2712L}}) {
    const auto run = Solve(std::string(r.call) + "\n");
    // A failed run ends the test here, before the at() lookups below could throw on missing
    // variables.
    ASSERT_EQ(run.status, 0) << run.output;
    const auto v = Values(run.output);
    EXPECT_NEAR(v.at("cp"), r.cp, 1e-4L) << r.call;
    // Looser than cp and s because h is given to two decimals and reaches -360090.66.
    EXPECT_NEAR(v.at("h"), r.h, 1e-2L) << r.call;
    EXPECT_NEAR(v.at("s"), r.s, 1e-4L) << r.call;
  }
}

TEST_F(JanafSolve, FailuresStopWithTheProcedureText) {
  struct Row {
    const char* call;
    const char* error;
  };
  for (const Row& r :
       {Row{"CALL JANAF('SO2', 250 : cp, h, s)",
            "error 100: The data for SO2 are valid for temperatures between  300 and 5000 K"},
        Row{"CALL JANAF('XYZ', 300 : cp, h, s)", "error 100: XYZ was not found in the database."},
        Row{"CALL JANAF('N2', 300, 2 : cp, h, s)", "error 100: Wrong number of inputs for JANAF."}}) {
    const auto run = Solve(std::string(r.call) + "\n");
    EXPECT_NE(run.status, 0);
    // A substring match, so text printed around the message, such as the equation at fault, does
    // not matter.
    EXPECT_NE(run.output.find(r.error), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace kyv
