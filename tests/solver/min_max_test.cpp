// Min/Max driven as the command runs it: compile in optimisation mode, the
// freedom check, the setup the dialog would leave, the search and what the
// model holds afterwards.

#include "solver/min_max.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/errors.h"
#include "model/compile_state.h"
#include "model/solve_state.h"
#include "platform/user_interface.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

using platform::mrNo;
using platform::mrYes;

struct Bound {
  const char* name;
  Extended lower, upper, guess;
};

class MinMaxTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    ResetMinMaxSetup();
    MinMaxHooks = TMinMaxHooks{};
  }
  void TearDown() override {
    MinMaxHooks = TMinMaxHooks{};
    ResetMinMaxSetup();
    SolverTest::TearDown();
  }

  // The dialog's part: objective, direction, method, the independent
  // variables and their bounds, set once the model is compiled.
  void Choose(const std::string& objective, bool maximize, int16_t method,
              std::vector<Bound> bounds) {
    MinMaxHooks.Dialog = [=, this](bool) {
      ++dialogs;
      MinMaxSetup.Maximize = maximize;
      MinMaxSetup.Algorithm = method;
      MinMaxSetup.Variable = Var(objective)->Order > 0 ? Index(objective) : Index(objective);
      MinMaxSetup.Independent.fill(0);
      for (std::size_t i = 0; i < bounds.size(); ++i) {
        TVariableRecord* v = Var(bounds[i].name);
        v->Lower = bounds[i].lower;
        v->Upper = bounds[i].upper;
        v->Guess = v->Value = bounds[i].guess;
        MinMaxSetup.Independent[i] = Index(bounds[i].name);
      }
      return ValidateBounds();
    };
  }

  int16_t Index(const std::string& name) {
    for (int32_t k = 1; k <= Main().VariableCount(); ++k)
      if (&Main().Variable(k) == Var(name)) return static_cast<int16_t>(k);
    return 0;
  }

  void MinMax(const std::string& text) {
    Solver.MinMaxMode = true;
    Solve(text);
  }

  int dialogs = 0;
};

TEST_F(MinMaxTest, OneVariableMethodsFindTheMaximumOfTheArea) {
  for (int16_t method : {1, 2}) {
    SCOPED_TRACE(method);
    Choose("A", true, method, {{"w", 0, 10, 1}});
    MinMax("A = w*(10 - w)");
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(Value("A"), 25, 1E-3);
    EXPECT_NEAR(Value("w"), 5, 1E-3);
    EXPECT_TRUE(Compile.SolutionAvailable);
    EXPECT_TRUE(Solver.SolutionConverged);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_GT(MinMaxRun.Calls, 5);
    EXPECT_LE(MinMaxRun.Calls, MinMaxSetup.MaxIterations);
  }
}

TEST_F(MinMaxTest, GoldenSectionShrinksItsStepBelowTheTolerance) {
  // 0.61803399^n x 10 first falls below 1E-4 at n = 24: two first points,
  // then one evaluation per shrink.
  Choose("A", true, 1, {{"w", 0, 10, 1}});
  MinMax("A = w*(10 - w)");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  int expected = 2;
  for (Extended d = 0.61803399L * 10; d >= 1E-4L; d *= 0.61803399L) ++expected;
  EXPECT_EQ(MinMaxRun.Calls, expected);
}

TEST_F(MinMaxTest, MultiVariableMethodsFindTheMinimum) {
  for (int16_t method : {1, 2}) {
    SCOPED_TRACE(method);
    Choose("S", false, method, {{"a", -5, 5, 1}, {"b", -5, 5, 1}});
    MinMax("S = (a - 1)^2 + 2*(b - 2)^2 + a*b");
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(Value("S"), 1, 2E-3);
    EXPECT_NEAR(Value("a"), 0, 2E-3);
    EXPECT_NEAR(Value("b"), 2, 2E-3);
    EXPECT_TRUE(Compile.SolutionAvailable);
  }
}

// Neither a short step on the way nor a first line search that lands on the
// optimum ends a search short of it or as a failure.
TEST_F(MinMaxTest, SearchesEndAtTheOptimum) {
  // Largest at P = 8772, steeper below than above.
  Choose("COP", true, 2, {{"P", 7500, 13000, 9500}});
  MinMax("COP = 4 - 1E-4*(2862864/(P - 7080) + P)");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("P"), 8772, 2);
  EXPECT_NEAR(Value("COP"), 4 - 1E-4L * (1692 + 8772), 1E-7);
  EXPECT_TRUE(Solver.SolutionConverged);

  // The gradient is 0 where the first line search ends.
  Choose("z", false, 2, {{"x", -5, 5, 1}, {"y", -5, 5, 1}});
  MinMax("z = x^2 + y^2");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("z"), 0, 1E-9);
  EXPECT_NEAR(Value("x"), 0, 1E-4);
  EXPECT_NEAR(Value("y"), 0, 1E-4);
  EXPECT_TRUE(Solver.SolutionConverged);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(MinMaxTest, ModelSolvedAtEachPointMaximisesThroughACoupledBlock) {
  // The objective comes out of a block that every trial point solves again.
  Choose("y", true, 2, {{"x", -3, 3, 0.5}});
  MinMax("y + z = 4 - (x - 1)^2\ny - z = 0");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("x"), 1, 1E-3);
  EXPECT_NEAR(Value("y"), 2, 1E-6);
  EXPECT_NEAR(Value("z"), 2, 1E-6);
}

TEST_F(MinMaxTest, FreedomOutsideOneToTenRefusesWithTheDebugQuestion) {
  std::string twelve = "y = a1";
  for (int k = 2; k <= 11; ++k) twelve += " + a" + std::to_string(k);
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"p = 4\nq = p + 1",
       "The number of degrees of freedom is 0.  Optimization is not possible. Show Debug "
       "information?"},
      {twelve,
       "The number of degrees of freedom is 11.  The maximum degrees of freedom is 10. Show "
       "Debug information?"},
  };
  int debugShown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SolveSteps.ShowDebugWindow = [&](int32_t mode, TProgramUnit&) {
      EXPECT_EQ(mode, 0);
      ++debugShown;
    };
    Choose("y", false, 1, {});
    ui.boxes.clear();
    ui.answers = {mrYes};
    dialogs = 0;
    MinMax(c.text);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.shown);
    EXPECT_EQ(ui.boxes[0].kind, 3);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(Solver.MinMaxMode);
    EXPECT_FALSE(Compile.SolutionAvailable);
  }
  EXPECT_EQ(debugShown, 2);
}

TEST_F(MinMaxTest, MissingBoundsAsk240AndCancelLeavesNoSolution) {
  MinMaxHooks.Dialog = [this](bool) {
    MinMaxSetup.Variable = Index("A");
    MinMaxSetup.Independent = {Index("w")};
    const bool ok = ValidateBounds();
    EXPECT_FALSE(ok);
    return false;  // the user then cancels the dialog
  };
  int boundsEdits = 0;
  MinMaxHooks.EditBounds = [&] { ++boundsEdits; };
  ui.answers = {mrYes};
  MinMax("A = w*(10 - w)");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(kMsgSetBounds));
  EXPECT_EQ(ui.boxes[0].kind, 5);
  EXPECT_EQ(boundsEdits, 1);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_FALSE(Compile.SolutionAvailable);
  EXPECT_FALSE(Solver.SolutionConverged);
}

TEST_F(MinMaxTest, WithoutADialogAnEmptyStoredSetupGivesNoSolution) {
  // As a macro meets it: nothing chosen, so nothing may be shown as optimal.
  MinMax("A = w*(10 - w)");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_FALSE(Compile.SolutionAvailable);
  EXPECT_FALSE(Solver.SolutionConverged);
}

TEST_F(MinMaxTest, GuessOutsideItsBoundsMovesToTheMidpoint) {
  Choose("A", true, 2, {{"w", 2, 8, 20}});
  MinMaxHooks.Dialog = [inner = MinMaxHooks.Dialog, this](bool t) {
    const bool ok = inner(t);
    EXPECT_EQ(Var("w")->Guess, 5);
    return ok;
  };
  MinMax("A = w*(10 - w)");
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(MinMaxTest, EvaluationLimitAsks239) {
  // No keeps the best of the three points reached, with the model solved there.
  Choose("A", true, 1, {{"w", 0, 10, 1}});
  MinMaxHooks.Dialog = [inner = MinMaxHooks.Dialog](bool t) {
    const bool ok = inner(t);
    MinMaxSetup.MaxIterations = 3;
    return ok;
  };
  ui.answers = {mrNo};
  MinMax("A = w*(10 - w)");
  ASSERT_GE(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(kMsgMoreCalls));
  EXPECT_EQ(ui.boxes[0].kind, 5);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(MinMaxRun.Calls, 3);
  // Golden section on [0, 10]: 3.82 and 6.18, then two more points of which
  // the fourth, 5 -+ 0.2786, passes the limit and is the best point reached.
  const Extended w = Value("w");
  EXPECT_NEAR(std::fabs(w - 5), 0.27864, 1E-5);
  EXPECT_NEAR(Value("A"), w * (10 - w), 1E-9);

  // Yes doubles the limit and goes on to the maximum.
  Choose("A", true, 1, {{"w", 0, 10, 1}});
  MinMaxHooks.Dialog = [inner = MinMaxHooks.Dialog](bool t) {
    const bool ok = inner(t);
    MinMaxSetup.MaxIterations = 3;
    return ok;
  };
  ui.boxes.clear();
  ui.answers = std::deque<int32_t>(8, mrYes);
  MinMax("A = w*(10 - w)");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // Each Yes doubles the limit; the count goes on over the restarts.
  ASSERT_GE(ui.boxes.size(), 2u);
  EXPECT_EQ(MinMaxSetup.MaxIterations, 3 << ui.boxes.size());
  EXPECT_LE(MinMaxRun.Calls, MinMaxSetup.MaxIterations);
  EXPECT_NEAR(Value("w"), 5, 1E-3);
}

TEST_F(MinMaxTest, MinimumOnABoundIsTakenFromTheBound) {
  // The parabola's vertex lies outside [1, 4]: the search ends on the bound.
  Choose("y", false, 2, {{"x", 1, 4, 2}});
  MinMax("y = x^2 - 2*x + 3");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("x"), 1, 1E-3);
  EXPECT_NEAR(Value("y"), 2, 1E-6);
}

}  // namespace
}  // namespace kyv
