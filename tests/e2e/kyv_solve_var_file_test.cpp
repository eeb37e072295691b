// "$INCLUDE" of a variable information file through kyv-solve: the guess,
// the limits and the units of the file reach the variables of the model.

#include "support/kyv_solve_run.h"

namespace kyv::testing {
namespace {

class VarFileIncludeTest : public KyvSolveModelTest {};

TEST_F(VarFileIncludeTest, TheFilesGuessLimitsAndUnitsApply) {
  // The lower limit picks the negative root; the units are printed.
  std::ofstream(dir_ / "X.VAR", std::ios::binary)
      << "X\t-5.000\t-1.0000E+01\t0.0000E+00\tA4\t1\tkPa\r\n";
  const Outcome run = Solve("X^2 = 49\n$INCLUDE " + (dir_ / "X.VAR").string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(static_cast<double>(Values(run.output)["X"]), -7.0, 1e-6) << run.output;
  EXPECT_NE(run.output.find("\tkPa"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kyv::testing
