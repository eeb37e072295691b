// The first pass: which equations it solves, in which order, and what it
// reports when an equation cannot be solved on its own.

#include "solver/first_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class FirstPassTest : public testing::SolverTest {
 protected:
  // Compiles the text and runs the first pass alone.
  void FirstPassOf(const std::string& text) {
    CompileOnly(text);
    SolveSingleUnknownEquations(0);
  }
  std::map<std::string, int32_t> EquationBlocks() {
    std::map<std::string, int32_t> blocks;
    for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      blocks[e->Text] = e->Block;
    return blocks;
  }
};

// The order of the solves is the order of walks through the text: an
// equation that becomes solvable behind the walk waits for the next walk.
TEST_F(FirstPassTest, EquationsAreSolvedInTheOrderOfRepeatedWalksThroughTheText) {
  struct Case {
    const char* text;
    std::map<std::string, int32_t> blocks;
    int32_t walks;
  };
  const std::vector<Case> cases = {
      {"a = b + 1\nc = d*2\nb = c + 1\nd = 2", {{"c=d*2", -1}, {"b=c+1", -2}, {"a=b+1", -3}}, 3},
      {"b = c + 1\nc = d*2\na = b + 1\nd = 2", {{"c=d*2", -1}, {"b=c+1", -2}, {"a=b+1", -3}}, 3},
      {"a = b + 1\nb = c + 1\nc = d*2\nd = 2", {{"c=d*2", -1}, {"b=c+1", -2}, {"a=b+1", -3}}, 4},
      {"c = d*2\nb = c + 1\na = b + 1\nd = 2", {{"c=d*2", -1}, {"b=c+1", -2}, {"a=b+1", -3}}, 2},
  };
  for (const auto& c : cases) {
    FirstPassOf(c.text);
    ASSERT_EQ(Err.CalcErrorCode, 0) << c.text;
    auto blocks = EquationBlocks();
    for (const auto& [text, block] : c.blocks)
      EXPECT_EQ(blocks[text], block) << c.text << ": " << text;
    EXPECT_EQ(FirstPass.Passes, c.walks) << c.text;
    EXPECT_EQ(Value("a"), 6) << c.text;
    EXPECT_EQ(Main().UnknownCount(), 0);
  }
}

TEST_F(FirstPassTest, AChainTypedBackwardsTakesOneWalkPerEquation) {
  std::string text;
  for (int i = 8; i >= 2; --i)
    text += "x" + std::to_string(i) + " = 2*x" + std::to_string(i - 1) + "\n";
  text += "x1 = 1";
  FirstPassOf(text);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("x8"), 128, 1E-12);
  EXPECT_EQ(EquationWithText("x2=2*x1")->Block, -1);
  EXPECT_EQ(EquationWithText("x8=2*x7")->Block, -7);
  EXPECT_EQ(FirstPass.Passes, 8);
}

TEST_F(FirstPassTest, AnUnknownCountsOnceHoweverOftenItAppears) {
  FirstPassOf("x + x = 4\ny = 1\nz + y + z = 5");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("x"), 2, 1E-12);
  EXPECT_NEAR(Value("z"), 2, 1E-12);
  EXPECT_EQ(Main().UnknownCount(), 0);
  EXPECT_EQ(Var("x")->Order, kOrderFixed);
}

TEST_F(FirstPassTest, SomeEquationsAreLeftToTheBlockSolver) {
  // A guess taken from another variable, and the table run number; with the
  // check, the pass reads what the blocking before it found in the code.
  for (const int32_t check : {0, 1}) {
    SCOPED_TRACE(check);
    CompileOnly("x^2 = 4\nw = 2*tablerun#\ny = 3");
    Var("x")->GuessSource = static_cast<int16_t>(FindVariableIndex("y"));
    SolveSingleUnknownEquations(check);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(EquationWithText("x^2=4")->SolvedAtCompile, 0);
    EXPECT_EQ(EquationWithText("w=2*tablerun#")->SolvedAtCompile, 0);
    EXPECT_EQ(EquationWithText("y=3")->SolvedAtCompile, 1);
    // The table run's equation is never tried: its value changes from run to run.
    EXPECT_EQ(FirstPass.Attempts, 1);
    EXPECT_EQ(Main().UnknownCount(), 2);
    // The unknowns left are numbered again from 1.
    EXPECT_EQ(Var("x")->Order, 1);
    EXPECT_EQ(Var("w")->Order, 2);
  }
}

TEST_F(FirstPassTest, AVariableAtItsLimitIsProbedFromTheOtherSide) {
  CompileOnly("x^2 = 4");
  TVariableRecord& x = *Var("x");
  x.Guess = 3;
  x.Upper = 3;
  std::vector<Extended> tried;
  auto evaluate = SolverEnvironment.Evaluate;
  SolverEnvironment.Evaluate = [&](TEquationRecord& e) {
    tried.push_back(x.Value);
    return evaluate(e);
  };
  SolveSingleUnknownEquations(0);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  ASSERT_GE(tried.size(), 2u);
  EXPECT_EQ(tried[0], 3);
  EXPECT_EQ(tried[1], 3 * 0.999L);
  EXPECT_NEAR(x.Value, 2, 1E-6);
}

TEST_F(FirstPassTest, AnEquationThatCannotBeSolvedStopsThePassWithItsMessage) {
  struct Case {
    const char* text;
    int32_t code;
    const char* highlighted;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"y = 9\nx = 3\ny = x^2", 22, "y=x^2",
       "This equation resets the value of previously-defined variable.\n\ny is set by the "
       "equation at line 1: y = 9"},
      {"y = 2\ny = 0*x + 1", 55, "y=0*x+1",
       "The highlighted equation is either singular (not independent of other equations) or "
       "inconsistent (conflicts with other equations).  This problem can also occur if the guess "
       "value is way off or if the limits are incorrect."},
      {"x^2 = -1", 23, "x^2=-1",
       "Convergence not obtained in attempting the solution of this equation.  Try changing the "
       "guess value and/or limits for variable x."},
  };
  for (const auto& c : cases) {
    ui.boxes.clear();
    Solve(c.text);
    EXPECT_EQ(Err.CalcErrorCode, c.code) << c.text;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
    EXPECT_EQ(ui.boxes[0].text, c.message);
    const TEquationRecord* e = EquationWithText(c.highlighted);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(LastErrorReport.Start, e->StartPos) << c.text;
  }
  // Eight randomised retries follow the first attempt.
  EXPECT_EQ(FirstPass.Attempts, 9);
  EXPECT_EQ(ui.boxes[0].helpContext, 389);
}

// An unknown alone on one side takes the other side's value from a single
// evaluation, and one that enters linearly the root of the straight line
// its residual is; every other form keeps the secant search.
TEST_F(FirstPassTest, AnUnknownAloneOrEnteringLinearlyIsSolvedByOneEvaluation) {
  struct Case {
    const char* text;
    Extended x;
    bool oneEvaluation;
  };
  const std::vector<Case> cases = {
      {"x = sqrt(2)*3 - 1/7", std::sqrt(2.0L) * 3 - 1 / 7.0L, true},
      {"exp(1.5) - 2^0.5 = x", std::exp(1.5L) - std::sqrt(2.0L), true},
      {"x = -1E-100*1E-100", -1E-200L, true},
      {"x = (1 - 1)*3", 0, true},
      {"x*1 = 7", 7, true},
      {"x + 1 = 8", 7, true},
      {"x = 3 + x/2 - x/2 + 4", 7, true},
      {"2*(x) = 14", 7, true},
      {"-(x - 2^3)/4 + 2*x = 5.5 + x", 14 / 3.0L, true},
      // The search stopped on its relative residual at 6.00000001903E-30.
      {"x/3 = 1E-30*2", 6E-30L, true},
      {"x*x = 49", 7, false},
      {"x^3 = 343", 7, false},
      {"14/x = 2", 7, false},
      {"x*(x - 6) = 7", -1, false},
  };
  for (const auto& c : cases) {
    FirstPassOf(c.text);
    ASSERT_EQ(Err.CalcErrorCode, 0) << c.text;
    EXPECT_EQ(Var("x")->Order, kOrderFixed) << c.text;
    const Extended tolerance = std::fabs(c.x) * (c.oneEvaluation ? 1E-15L : 1E-6L);
    EXPECT_NEAR(Value("x"), c.x, tolerance) << c.text;
    EXPECT_EQ(FirstPass.Evaluations == 1, c.oneEvaluation) << c.text;
    const TEquationRecord& e = *Main().FirstEquation;
    if (c.oneEvaluation) {
      EXPECT_NEAR(e.Residual, 0, tolerance) << c.text;
    }
    EXPECT_NEAR(e.RelResidual, 0, c.oneEvaluation ? 1E-15L : 1E-6L) << c.text;
  }
}

// A value beyond the limits is never taken: the search runs as for any
// other equation.
TEST_F(FirstPassTest, ALoneOrLinearUnknownStaysWithinItsLimits) {
  for (const char* text : {"x = 2 + 3", "2*x - 1 = 9"}) {
    CompileOnly(text);
    Var("x")->Upper = 4;
    SolveSingleUnknownEquations(0);
    EXPECT_LE(Value("x"), 4) << text;
    EXPECT_GT(FirstPass.Evaluations, 1) << text;
  }
}

TEST_F(FirstPassTest, ASolvedVariableTakesTheUnitsOfASimpleEquation) {
  FirstPassOf("a = 3 \"[m]\"\nb = a");
  EXPECT_EQ(Var("b")->Units, "m");
  EXPECT_EQ(Var("b")->UnitsTaken, 1);

  // Units the user gave stay.
  CompileOnly("a = 3 \"[m]\"\nb = a");
  Var("b")->Units = "ft";
  Var("b")->UnitsTaken = 0;
  SolveSingleUnknownEquations(0);
  EXPECT_EQ(Var("b")->Units, "ft");
}

}  // namespace
}  // namespace kyv
