// What the solvers ask of the Calculation Progress window: when it is
// redrawn, what its summary says, how its elapsed time reads.

#include "solver/progress.h"

#include <gtest/gtest.h>

#include "core/char_conventions.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class ProgressTest : public testing::SolverTest {};

TEST_F(ProgressTest, AQuickSolveIsDrawnAtItsStartAndOnceCompleted) {
  UseProgressWindow();
  Solve("2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(progress.activations, 1);
  ASSERT_EQ(progress.draws.size(), 2u);
  EXPECT_EQ(progress.waits, 1);
  // The completed window shows the time up to the completion.
  EXPECT_EQ(progress.draws[1], Solver.CompletionTick);
  EXPECT_EQ(progress.summary, "2 equations in 1 block ");
  // Released with the solve.
  EXPECT_EQ(Progress.Window, nullptr);
}

TEST_F(ProgressTest, RedrawsComeAtMostEveryHalfSecond) {
  UseProgressWindow();
  clockStep = 40;
  std::string text;
  for (int i = 1; i <= 30; ++i)
    text += "x" + std::to_string(i) + " = 0.5*sin(x" + std::to_string(i % 30 + 1) + ") + 1\n";
  Solve(text + "y = x1 + 1");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  ASSERT_GT(progress.draws.size(), 4u);
  // Between the first draw and the completed one, each follows the last by more than 500 ms.
  for (std::size_t i = 2; i + 1 < progress.draws.size(); ++i)
    EXPECT_GT(progress.draws[i] - progress.draws[i - 1], 500) << i;
  // The equations the first pass solved count as one block of their own.
  EXPECT_EQ(progress.summary, "31 equations in 2 blocks");
}

TEST_F(ProgressTest, NoWindowIsMadeWhileAMacroRuns) {
  UseProgressWindow();
  Automation.MacroRunning = true;
  Solve("2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15");
  Automation.MacroRunning = false;
  EXPECT_EQ(progress.activations, 0);
  EXPECT_TRUE(progress.draws.empty());
  EXPECT_EQ(progress.waits, 0);
}

TEST_F(ProgressTest, ElapsedTimeIsShownInTenthsWithTheDecimalSeparator) {
  EXPECT_EQ(ElapsedTimeText(1234), "1.2 sec");
  EXPECT_EQ(ElapsedTimeText(50), ".0 sec");
  EXPECT_EQ(ElapsedTimeText(61000), "61.0 sec");
  SetDecimalSeparator(',');
  EXPECT_EQ(ElapsedTimeText(1234), "1,2 sec");
}

TEST_F(ProgressTest, TheSummaryOfOneEquationIsSingular) {
  UseProgressWindow();
  CompileOnly("x^2 = 2");
  CheckAllGuessLimits();
  BlockAllProgramUnits();
  Solver.SolveStartTick = SolverNow();
  SolveProgramUnit();
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(progress.summary, "1 equation in 1 block ");
}

}  // namespace
}  // namespace kyv
