// The solve sequence, driven through the compile as the Solve command runs
// it: what the user gets back in values, messages and questions.

#include "solver/solve_sequence.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "platform/user_interface.h"
#include "solver/evaluator.h"
#include "solver/newton.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

using platform::mrCancel;
using platform::mrNo;
using platform::mrOk;
using platform::mrYes;

class SolveSequenceTest : public testing::SolverTest {};

TEST_F(SolveSequenceTest, EquationsWithOneUnknownEachAreSolvedByTheFirstPassAlone) {
  Solve("z = y + 2*x\ny = x^2\nx = 3");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Value("x"), 3);
  EXPECT_NEAR(Value("y"), 9, 1E-12);
  EXPECT_NEAR(Value("z"), 15, 1E-12);
  // y first, then z, in the order the first pass solved them.
  EXPECT_EQ(EquationWithText("y=x^2")->Block, -1);
  EXPECT_EQ(EquationWithText("z=y+2*x")->Block, -2);
  EXPECT_EQ(Main().UnknownCount(), 0);
  EXPECT_TRUE(Solver.SolutionConverged);
  // The blocking before the pass found two blocks; none is left to report.
  EXPECT_EQ(Blocks.BlockCount, 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SolveSequenceTest, CoupledEquationsAreSolvedAsOneBlock) {
  Solve("2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("a"), 2.28791, 5E-6);
  EXPECT_NEAR(Value("b"), 3.44806, 5E-6);
  EXPECT_EQ(EquationWithText("2*a+b+a^3=20")->Block, 1);
  EXPECT_EQ(EquationWithText("a+3*b+exp(b/4)=15")->Block, 1);
  EXPECT_TRUE(Solver.SolutionConverged);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SolveSequenceTest, UnequalCountsOfferTheDebugWindow) {
  int debugMode = -1;
  SolveSteps.ShowDebugWindow = [&](int32_t mode, TProgramUnit&) { debugMode = mode; };

  ui.answers = {mrYes};
  Solve("a + b = 4\nc = a");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "There are 2 equations and 3 variables.  The problem is underspecified and cannot be "
            "solved. Show Debug information?");
  EXPECT_EQ(ui.boxes[0].kind, 3);
  EXPECT_EQ(debugMode, 0);
  EXPECT_TRUE(Solver.DebugWindowOffered);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // No solution to show: the guesses are not captioned as one.
  EXPECT_FALSE(Compile.SolutionAvailable);

  // No: the model is compiled afresh by the next command.
  ui.boxes.clear();
  Solve("a + b = 4\nc = a\nd = 2*e");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text.rfind("There are 3 equations and 5 variables.", 0), 0u);
  EXPECT_EQ(Main().FirstEquation, nullptr);
  EXPECT_FALSE(Compile.SolutionAvailable);
  EXPECT_FALSE(Compile.EquationsCompiled);
}

TEST_F(SolveSequenceTest, UnequalCountsWithNobodyAtTheScreenLeaveTheReportAsCode100) {
  Automation.MacroRunning = true;
  Solve("a + b = 4\nc = a\nd = 1\ne = d*2");
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.CalcErrorText,
            "There are 4 equations and 5 variables.  The problem is underspecified and cannot be "
            "solved.");
  EXPECT_TRUE(ui.boxes.empty());
  // The first pass still solved what it could.
  EXPECT_NEAR(Value("e"), 2, 1E-15);
  Automation.MacroRunning = false;

  // The default user interface answers as a macro run would.
  platform::SetUserInterface(nullptr);
  Solve("a + b = 4\nc = a");
  platform::SetUserInterface(&ui);
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.CalcErrorText.rfind("There are 2 equations and 3 variables.", 0), 0u);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SolveSequenceTest, TheIterationLimitAsksWhetherToGoOn) {
  StopCriteria.MaxIterations = 1;
  const std::string text = "2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15";
  const std::string question =
      "The problem failed to converge in the allowable number of iterations.  Update guess "
      "values and continue?";

  ui.answers = {mrCancel};
  Solve(text);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, question);
  EXPECT_EQ(ui.boxes[0].kind, 2);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_FALSE(Solver.SolutionConverged);
  EXPECT_TRUE(Solver.FirstPassDone);
  // The values are those of the last iteration, neither the guesses nor the solution.
  EXPECT_NE(Value("a"), 1);
  EXPECT_GT(std::fabs(Value("a") - 2.28791L), 1E-4L);
  EXPECT_EQ(Var("a")->Guess, 1);

  // OK takes the values as guesses and goes on; each pass adds two steps.
  ui.boxes.clear();
  ui.answers = {mrOk, mrOk, mrOk, mrOk, mrOk, mrOk, mrOk, mrOk};
  Solve(text);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_GE(ui.boxes.size(), 1u);
  EXPECT_NEAR(Value("a"), 2.28791, 5E-6);
  EXPECT_NEAR(Var("a")->Guess, Value("a"), 0.1);
}

// The partial oxidation of methane (Shacham 1985) from guesses near its
// root, x[1..5] within 0..1 but x[4] below 0.6, short of its root 0.618:
// the limit holds x[4] and the block never reaches its root. The question
// names it with its limit, and the equation furthest from zero is the one
// selected, not the last one evaluated.
TEST_F(SolveSequenceTest, TheIterationLimitNamesWhatHeldTheBlockAndSelectsTheFurthestEquation) {
  const std::string furthest =
      "-28837*x[1] - 139009*x[2] - 78213*x[3] + 18927*x[4] + 8427*x[5] + 13492/x[7] - "
      "10690*x[6]/x[7] = 0";
  const std::string text = "0.5*x[1] + x[2] + 0.5*x[3] - x[6]/x[7] = 0\n"
                           "x[3] + x[4] + 2*x[5] - 2/x[7] = 0\n"
                           "x[1] + x[2] + x[5] - 1/x[7] = 0\n" +
                           furthest + "\n"
                           "x[1] + x[2] + x[3] + x[4] + x[5] - 1 = 0\n"
                           "400*x[1]*x[4]^3 - 178370*x[3]*x[5] = 0\n"
                           "x[1]*x[3] - 2.6058*x[2]*x[4] = 0";
  CompileOnly(text);
  const Extended guesses[] = {0.22L, 0.075L, 0.001L, 0.58L, 0.125L, 0.436L, 2.35L};
  for (int k = 1; k <= 7; ++k) {
    TVariableRecord& x = *Var("x[" + std::to_string(k) + "]");
    x.Guess = guesses[k - 1];
    if (k <= 5) {
      x.Lower = 0;
      x.Upper = k == 4 ? 0.6L : 1;
    }
  }
  ui.answers = {mrCancel};
  Solve(text);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The problem failed to converge in the allowable number of iterations.  In the last "
            "iterations a limit held x[4] (upper limit 0.6).  Update guess values and continue?");
  EXPECT_EQ(doc.SelectedText(), furthest);

  // A block that stops at the limit with no clamp keeps the plain question.
  StopCriteria.MaxIterations = 1;
  ui.boxes.clear();
  ui.answers = {mrCancel};
  Solve("2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(57));
}

TEST_F(SolveSequenceTest, ASingularSetHighlightsOneOfItsEquations) {
  Solve("p + q = 4\n2*p + 2*q = 8");
  EXPECT_EQ(Err.CalcErrorCode, kErrSingular);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The highlighted equation is either singular (not independent of other equations) or "
            "inconsistent (conflicts with other equations).  This problem can also occur if the "
            "guess value is way off or if the limits are incorrect.");
  EXPECT_EQ(ui.boxes[0].kind, 0);
  EXPECT_EQ(ui.boxes[0].helpContext, 362);
  const bool first = LastErrorReport.Start == 0 && LastErrorReport.End == 9;
  const bool second = LastErrorReport.Start == 10 && LastErrorReport.End == 23;
  EXPECT_TRUE(first || second) << LastErrorReport.Start << ".." << LastErrorReport.End;
}

TEST_F(SolveSequenceTest, AConstrainedEquationIsReportedButTheSolutionStands) {
  int debugMode = -1;
  SolveSteps.ShowDebugWindow = [&](int32_t mode, TProgramUnit&) { debugMode = mode; };
  CompileOnly("x + y = 3\nx - y = 1");
  Var("x")->Upper = 1.5;
  ui.answers = {mrYes};
  Solve("x + y = 3\nx - y = 1");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "One or more equations are constrained and could not be solved to the specified "
            "tolerance.  Would you like more information?");
  EXPECT_EQ(ui.boxes[0].kind, 3);
  EXPECT_EQ(debugMode, 1);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_FALSE(Solver.SolutionConverged);
  EXPECT_NEAR(Value("x"), 1.5, 1E-12);
}

TEST_F(SolveSequenceTest, AGuessOutsideItsLimitsIsReportedWithTheVariablesFormat) {
  CompileOnly("a + b = 4\na - b = 1");
  TVariableRecord& a = *Var("a");
  a.Lower = 2;
  a.Upper = 3;
  a.Format = 2;
  a.Digits = 1;
  Solve("a + b = 4\na - b = 1");
  EXPECT_EQ(Err.CalcErrorCode, kErrGuessOutsideLimits);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(
      ui.boxes[0].text,
      "The guess value for a (1.0E+00) is not within the specified lower (2.0E+00) and "
      "upper (3.0E+00) limits.  Use the Variable Info command (Options menu) to change the guess "
      "and/or limits.");
}

// A solve that begins with a warning pending leaves out the first pass and
// the check before it: the check after it is then the only one. The solve
// before it tried nothing in its first pass and met no links.
TEST_F(SolveSequenceTest, AGuessOutsideItsLimitsIsReportedWhenTheSolveBeginsWithAWarning) {
  const std::string text = "a + b = 4\na - b = 1";
  Solve(text);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  TVariableRecord& a = *Var("a");
  a.Lower = 2;
  a.Upper = 3;
  Err.CalcErrorCode = -kErrWarningText;
  SolveEquations();
  EXPECT_EQ(Err.CalcErrorCode, kErrGuessOutsideLimits);
}

// The guesses are checked again after the first pass; a guess taken from
// another unknown takes that unknown's guess even where the first check met
// it before its source was set to its own. The block's root depends on x's
// start: y's guess (-2) leads to -3, y's value before the solve (5) to +3.
TEST_F(SolveSequenceTest, AGuessTakenFromAnotherUnknownIsThatUnknownsGuess) {
  const std::string text = "x^2 + y = 9 + y\ny + 0*x = -3";
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked);
    CompileOnly(text);
    Var("x")->Guess = 5;
    Var("x")->GuessSource = static_cast<int16_t>(linked ? FindVariableIndex("y") : 0);
    Var("y")->Guess = -2;
    Var("y")->Value = 5;
    Solve(text);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(Value("x"), linked ? -3 : 3, 1E-6L);
    EXPECT_NEAR(Value("y"), -3, 1E-6L);
  }
}

// A key poll that sees Escape once a quarter of a second has passed.
class EscapeAfter : public testing::FakeUserInterface {
 public:
  uint32_t TickCount() override { return now += 100; }
};

TEST_F(SolveSequenceTest, EscapeOrAbortEndTheSolveWithCode58AndNoBox) {
  // A ring of equations solved as one block, long enough for several polls.
  std::string text;
  for (int i = 1; i <= 60; ++i)
    text += "x" + std::to_string(i) + " = 0.5*sin(x" + std::to_string(i % 60 + 1) + ") + 1\n";
  {
    EscapeAfter escape;
    escape.keys = {platform::PolledKey::Other, platform::PolledKey::Other,
                   platform::PolledKey::Escape};
    Solve(text);
    EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
    EXPECT_TRUE(escape.boxes.empty());
  }
  platform::SetUserInterface(&ui);

  UseProgressWindow();
  clockStep = 100;
  progress.abortAtDraw = 2;
  Solve(text);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(progress.waits, 0);
  EXPECT_EQ(Progress.Window, nullptr);
}

// Escape pressed once the block that failed has given up: while the blocks
// after it are solved to show their values.
class EscapeAfterTheFailedBlock : public testing::FakeUserInterface {
 public:
  uint32_t TickCount() override { return now += 100; }
  platform::PolledKey PollKey() override {
    ++polls;
    if (Newton.CurrentBlockNumber < 2) return platform::PolledKey::None;
    ++pressed;
    return platform::PolledKey::Escape;
  }
  int pressed = 0;
};

TEST_F(SolveSequenceTest, StopWhileTheBlocksAfterAFailureAreSolvedEndsTheRunWithoutAQuestion) {
  // x and y have no root: their block stops at the iteration limit; the
  // ring of z after it is long enough for the key to be polled.
  std::string text = "x^2 + y^2 = -1 + 0.001*x\nx = 2*y\n";
  for (int i = 1; i <= 60; ++i)
    text += "z" + std::to_string(i) + " = 0.5*sin(z" + std::to_string(i % 60 + 1) + ") + x/1000\n";
  EscapeAfterTheFailedBlock escape;
  // Were the question asked, OK would solve again with the last values.
  escape.answers = {mrOk, mrOk};
  Solve(text);
  ASSERT_GT(escape.pressed, 0) << "the key was never polled after the failed block";
  EXPECT_EQ(GetMessageText(Err.CalcErrorCode), "Calculations cancelled by user.");
  EXPECT_TRUE(escape.boxes.empty()) << escape.boxes[0].text;
}

// A clock that a busy machine or a slow run gives: every reading is 300 ms
// after the last, so every break check polls and the busy cursor changes.
class SlowClock : public testing::FakeUserInterface {
 public:
  uint32_t TickCount() override { return now += 300; }
};

TEST_F(SolveSequenceTest, NamesKeepTheSpellingOfTheirFirstUseWhateverTheClock) {
  struct Case {
    const char* model;
    std::vector<std::string> names;  // as listed in the solution
  };
  const Case cases[] = {
      {"FUNCTION cube(a)\ncube := a^3\nEND\ny = cube(2) + cube(2)", {"y"}},
      {"FUNCTION cube(a)\ncube := a^3\nEND\nq1 = cube(2)\nQ2 = Q1 + cube(q1/8)", {"q1", "Q2"}},
      // A block solved by Newton's method, its names first met in mixed case.
      {"a + B = 4\nA - b = 1 + 0*sin(a)", {"a", "B"}},
  };
  for (const Case& c : cases) {
    for (const int64_t step : {int64_t{1}, int64_t{600}}) {
      SlowClock slow;
      UseProgressWindow();
      clockStep = step;
      Solve(c.model);
      ASSERT_EQ(Err.CalcErrorCode, 0) << c.model;
      std::vector<std::string> names;
      for (int16_t index : Main().ListedOrder) names.push_back(Main().Variable(index).Name);
      EXPECT_EQ(names, c.names) << c.model << " with a solver clock step of " << step;
      EXPECT_GT(slow.polls, 0) << c.model;
    }
    platform::SetUserInterface(&ui);
  }
}

TEST_F(SolveSequenceTest, WarningsOfTheSolveAreOfferedAfterwards) {
  bool shown = false;
  SolveSteps.ShowWarningsList = [&] { shown = true; };
  ui.answers = {mrYes};
  Solve("x = 2\ny = x + WARNING('a warning of the model', 1)");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "One or more warning messages were generated during the calculations.  Would you "
            "like to see the list of warnings?");
  EXPECT_EQ(ui.boxes[0].kind, 6);
  EXPECT_TRUE(shown);
}

TEST_F(SolveSequenceTest, TheArraysTableFollowsAPlainSolveOfASquareSystem) {
  std::vector<bool> built;
  SolveSteps.BuildArraysTable = [&](bool toFront) { built.push_back(toFront); };
  bool diagramActive = false;
  SolveSteps.DiagramIsActive = [&] { return diagramActive; };

  Solve("x = 2\ny = x + 1");
  diagramActive = true;
  Solve("x = 2\ny = x + 1");
  Automation.MacroRunning = true;
  Solve("x = 2\ny = x + z");
  Automation.MacroRunning = false;
  EXPECT_EQ(built, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST_F(SolveSequenceTest, AComposedWarningSelectsTheEquationThatRaisedItFirst) {
  CompileOnly("a = 1\nb = a + 1\nc = b + 1");
  Options.DisplayWarnings = 1;
  Evaluator.WarningEquation = nullptr;
  TEquationRecord* second = EquationWithText("b=a+1");
  TEquationRecord* third = EquationWithText("c=b+1");
  ASSERT_TRUE(second && third);
  // The warning is pending while the two equations are evaluated.
  Err.CalcErrorCode = -kErrWarningText;
  Err.CalcErrorText = "Watch out";
  EvaluateEquation(*second, 0);
  EvaluateEquation(*third, 0);
  EXPECT_EQ(Evaluator.WarningEquation, second);

  Model.CurrentProgramUnit->LastEquation = third;
  Err.CalcErrorCode = kErrWarningText;
  ReportErrorAtLastEquation();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Watch out");
  EXPECT_EQ(ui.boxes[0].kind, 1);
  EXPECT_EQ(LastErrorReport.Start, second->StartPos);
  EXPECT_EQ(LastErrorReport.End, second->EndPos);
  ClearError();
}

}  // namespace
}  // namespace kyv
