// Newton iteration of blocks and the sparse LU step: limits, differences,
// stop criteria, damping, restarts and the linear solve.

#include "solver/newton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "model/warnings.h"
#include "solver/limit_holds.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class NewtonTest : public testing::SolverTest {
 protected:
  // Compiles the text for its structure, without the first pass, and blocks it.
  void Prepare(const std::string& text) {
    CompileOnly(text);
    BlockAllProgramUnits();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    for (int16_t index : Main().UnknownOrder)
      Main().Variable(index).Value = Main().Variable(index).Guess;
  }
  // Residuals of the equations, by their text, computed here instead of by
  // the interpreter.
  void Residuals(std::map<std::string, std::function<Extended()>> functions) {
    residuals_ = std::move(functions);
    SolverEnvironment.Evaluate = [this](TEquationRecord& e) {
      const Extended r = residuals_.at(e.Text)();
      e.RelResidual = r;
      return r;
    };
  }
  void SolveBlocks() {
    Solver.SolveStartTick = SolverNow();
    SolveProgramUnit();
  }
  Extended& X(const std::string& name) { return Var(name)->Value; }

 private:
  std::map<std::string, std::function<Extended()>> residuals_;
};

TEST_F(NewtonTest, ClampingKeepsAValueJustInsideItsLimits) {
  CompileOnly("x + y = 3\nx - y = 1\ns$ = 'a'");
  TVariableRecord& x = *Var("x");
  x.Lower = 0;
  x.Upper = 2;
  const int32_t ix = FindVariableIndex("x");
  bool moved = false;
  Extended v = 2.5;
  ClampToVariableLimits(ix, v, moved);
  EXPECT_TRUE(moved);
  EXPECT_EQ(v, 2 - 1E-100L);
  v = -1;
  ClampToVariableLimits(ix, v, moved);
  EXPECT_EQ(v, 1E-100L);
  v = 2;
  ClampToVariableLimits(ix, v, moved);
  EXPECT_FALSE(moved);
  // A limit from another variable takes that variable's present value.
  x.UpperSource = static_cast<int16_t>(FindVariableIndex("y"));
  Var("y")->Value = 1.5;
  v = 1.75;
  ClampToVariableLimits(ix, v, moved);
  EXPECT_EQ(v, 1.5L - 1E-100L);
  EXPECT_EQ(x.Upper, 1.5);
  // A string variable is never clamped.
  TVariableRecord& s = *Var("s$");
  s.Upper = 0;
  v = 7;
  ClampToVariableLimits(FindVariableIndex("s$"), v, moved);
  EXPECT_EQ(v, 7);
}

TEST_F(NewtonTest, TheDifferenceStepTurnsBackAtALimit) {
  Prepare("x^2 + y = 10\nx - y = 0");
  const int32_t ix = FindVariableIndex("x");
  TEquationRecord& e = *EquationWithText("x^2+y=10");
  X("x") = 3;
  X("y") = 1;
  Var("x")->Upper = 3;
  e.Residual = EvaluateEquationSafe(e, 0);
  const Extended base = e.Residual;
  EXPECT_NEAR(DifferenceQuotient(ix, e), 6, 1E-4);
  EXPECT_EQ(X("x"), 3);
  EXPECT_EQ(e.Residual, base);
  // Limits that meet leave no room on either side.
  Var("x")->Lower = 3;
  EXPECT_EQ(DifferenceQuotient(ix, e), 1);
}

TEST_F(NewtonTest, StopCriteriaCountNewtonSteps) {
  const std::string text = "2*a + b + a^3 = 20\na + 3*b + exp(b/4) = 15";
  // N iterations allowed: N + 1 steps, then message 57.
  StopCriteria.MaxIterations = 2;
  Prepare(text);
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, kErrIterationLimit);
  EXPECT_EQ(Newton.IterationCount, 3);
  EXPECT_FALSE(Solver.SolutionConverged);

  // Already solved: one step all the same.
  StopCriteria = TStopCriteria{};
  ClearError();
  Prepare(text);
  X("a") = 2.2879092947;
  X("b") = 3.4480553905;
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Newton.IterationCount, 1);
  EXPECT_TRUE(Solver.SolutionConverged);

  // Nothing moves, but the change criterion waits for the fourth step.
  Prepare("x + y = 3\nx - y = 1");
  Var("x")->Upper = 1.5;
  X("x") = 1.5;
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Newton.IterationCount, 4);
}

TEST_F(NewtonTest, ADampedStepShrinksTowardsThePointItStartedFrom) {
  Prepare("x^2 = 3");
  std::vector<Extended> tried;
  // Newton from 1 jumps to the root 2, where for the first step only a
  // bump makes things worse until the step is cut below 0.06.
  Residuals({{"x^2=3", [&] {
                const Extended x = X("x");
                tried.push_back(x);
                const bool bump = tried.size() <= 6 && x - 1 > 0.06L;
                return 1 - (x - 1) + (bump ? 5 : 0);
              }}});
  X("x") = 1;
  SolveBlocks();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  auto full = std::find_if(tried.begin(), tried.end(), [](Extended x) { return x > 1.5L; });
  ASSERT_LE(full + 4, tried.end());
  const std::vector<Extended> expected = {2, 1.2, 1.1, 1.05};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(full[i], expected[i], 1E-12) << i;
  EXPECT_NEAR(X("x"), 2, 1E-9);
}

// Newton from 0.5 on x^3 = 8 jumps to 11, where the equation cannot be
// evaluated: the step is shortened as if the residual had grown there. A
// failure at every trial point still ends the block with its message.
TEST_F(NewtonTest, ATrialPointThatCannotBeEvaluatedShortensTheStep) {
  for (const Extended failsAbove : {5.0L, 0.5L}) {
    SCOPED_TRACE(static_cast<double>(failsAbove));
    ClearError();
    Prepare("x^3 = 8");
    Residuals({{"x^3=8", [&] {
                  const Extended x = X("x");
                  if (x > failsAbove) {
                    SetError(kErrSqrtOfNegative);
                    return Extended{1};
                  }
                  return x * x * x - 8;
                }}});
    X("x") = 0.5L;
    SolveBlocks();
    if (failsAbove > 1) {
      EXPECT_EQ(Err.CalcErrorCode, 0);
      EXPECT_NEAR(X("x"), 2, 1E-6);
    } else {
      EXPECT_EQ(Err.CalcErrorCode, kErrSqrtOfNegative);
    }
  }
}

// Every Newton step of x runs below its lower limit 0. Where the clamped
// point is worse than a shorter step, the damping draws x back from the
// limit, and the stop names no limit as holding it; where the limit is
// where x stays, it is named.
TEST_F(NewtonTest, TheStopNamesALimitOnlyWhereTheUnknownIsAtIt) {
  const struct {
    Extended penalty;  // added below x = 0.5
    bool held;
  } cases[] = {{5, false}, {0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.penalty));
    ClearError();
    StopCriteria.MaxIterations = 20;
    // Where nothing moves, the change criterion would end the block.
    StopCriteria.ChangeInVariables = 0;
    Prepare("x^3 = 2");
    Var("x")->Lower = 0;
    Residuals({{"x^3=2", [&] {
                  const Extended x = X("x");
                  return 2 + 0.1L * (x - 1) + c.penalty * std::max(0.5L - x, Extended{0});
                }}});
    X("x") = 1;
    SolveBlocks();
    EXPECT_EQ(Err.CalcErrorCode, kErrIterationLimit);
    if (c.held) {
      ASSERT_EQ(LimitHolds.Held.size(), 1u);
      EXPECT_TRUE(LimitHolds.Held[0].Lower);
      EXPECT_LT(X("x"), 1E-90);
    } else {
      EXPECT_TRUE(LimitHolds.Held.empty()) << static_cast<double>(X("x"));
      EXPECT_GT(X("x"), 0.3L);
    }
  }
}

TEST_F(NewtonTest, TheTimeLimitHoldsWhereA32BitTickWouldTurnNegative) {
  StopCriteria.MaxTimeSeconds = 1;
  Prepare("x^2 + y = -1\ny - x = 0");
  clock = (int64_t{1} << 31) - 500;
  clockStep = 300;
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, kErrTimeExceeded);
  EXPECT_LT(Newton.IterationCount, 20);
}

TEST_F(NewtonTest, ASingularStartIsRetriedFromScaledGuesses) {
  // g is flat around the guess 1, so the first Jacobian has an empty column.
  auto g = [this](Extended x) { return std::fabs(x - 1) < 0.01L ? 0 : x - 1; };
  Prepare("x + y = 2\n2*x + y = 3");
  Residuals({{"x+y=2", [&] { return g(X("x")) + X("y") - 2; }},
             {"2*x+y=3", [&] { return 2 * g(X("x")) + X("y") - 3; }}});
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(X("x"), 2, 1E-9);
  EXPECT_NEAR(X("y"), 1, 1E-9);

  // Singular wherever the restart may look: message 55 after nine attempts.
  ClearError();
  auto flat = [](Extended x) { return x < 1.5L ? 0 : x - 1.5L; };
  int evaluations = 0;
  Prepare("x + y = 2\n2*x + y = 3");
  Residuals({{"x+y=2",
              [&] {
                ++evaluations;
                return flat(X("x")) + X("y") - 2;
              }},
             {"2*x+y=3", [&] { return 2 * flat(X("x")) + X("y") - 3; }}});
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, kErrSingular);
  EXPECT_LT(X("x"), 0.75L);
  // Residuals and a Jacobian row for the first try and for each of the nine,
  // in each of the block's four Newton passes: the first, the two judging
  // its trials the other way (rows against their right sides, then against
  // their smaller sides), and the first again for the failure it reports;
  // and the trust-region pass's, which draws no restart: its steps go down
  // the gradient (in y alone: x has no column) until they gain nothing.
  EXPECT_EQ(evaluations, 3 * 10 * 4 + 66);
}

TEST_F(NewtonTest, EachPassOfAFailingBlockRestartsFromTheSameRandomDraws) {
  // The source keeps its place by value and notes each draw's place: a pass
  // after the first must draw what the first drew, or the failure reported
  // would not be the first pass's.
  std::vector<int> drawn;
  SolverEnvironment.Uniform = [&drawn, n = 0]() mutable {
    drawn.push_back(n);
    return static_cast<Extended>(n++ % 10) / 10;
  };
  auto flat = [](Extended x) { return x < 1.5L ? 0 : x - 1.5L; };
  Prepare("x + y = 2\n2*x + y = 3");
  Residuals({{"x+y=2", [&] { return flat(X("x")) + X("y") - 2; }},
             {"2*x+y=3", [&] { return 2 * flat(X("x")) + X("y") - 3; }}});
  SolveBlocks();
  ASSERT_EQ(Err.CalcErrorCode, kErrSingular);
  // Nine restarts of two unknowns in each of the four passes.
  ASSERT_EQ(drawn.size(), 4u * 18u);
  for (std::size_t pass = 1; pass < 4; ++pass)
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.begin() + 18, drawn.begin() + pass * 18)) << pass;
  // The source goes on from where the first pass left it.
  SolverUniform();
  EXPECT_EQ(drawn.back(), 18);
}

TEST_F(NewtonTest, TheLinearStepPivotsWhereItMakesNoFill) {
  // An arrow: eliminating a first would fill every other row.
  Prepare("a + b + c + d = 10\na + 2*b = 5\na + 3*c = 7\na + 4*d = 9");
  SparseLu.FillIns = 0;
  SolveBlocks();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(SparseLu.FillIns, 0);
  // a = 2, b = 1.5, c = 5/3, d = 7/4 satisfy all four.
  EXPECT_NEAR(X("a") + X("b") + X("c") + X("d"), 10, 1E-12);
  EXPECT_NEAR(X("a") + 2 * X("b"), 5, 1E-12);
  EXPECT_NEAR(X("a") + 4 * X("d"), 9, 1E-12);
}

TEST_F(NewtonTest, ANearlySingularBlockIsWarnedAboutAndStillSolved) {
  Options.DisplayWarnings = 0;
  SetupForWarnings();
  Prepare("1E-36*a + 1E-36*b = 3E-36\na - b = 1");
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(X("a"), 2, 1E-9);
  ASSERT_FALSE(Warnings.Lines.empty());
  EXPECT_EQ(Warnings.Lines[0],
            "The equations in block 1 are nearly singular.  These equations can be viewed in the "
            "Residuals window.  Check to ensure that the problem is formulated correctly.");
  EXPECT_EQ(Options.DisplayWarnings, 1);
}

// A block of one equation whose unknown stands alone on one side takes the
// other side's value from one evaluation, one whose unknown enters linearly
// the root of its residual's straight line from one pass over the equation;
// the rest keeps Newton iteration.
TEST_F(NewtonTest, AnUnknownAloneOrEnteringLinearlyInItsBlockIsSolvedInOneStep) {
  struct Case {
    const char* equation;  // solved after the pair x = 2, y = 1
    Extended z;
    bool oneStep;
  };
  const std::vector<Case> cases = {
      {"z = x*y + 1.5", 3.5L, true},
      {"sqrt(x*y)/3 = z", std::sqrt(2.0L) / 3, true},
      // Newton's difference quotient vanished beside 1E20 (message 55) and
      // stopped at 0 below 1E-29.
      {"z = 1E20 + x*y", 1E20L + 2, true},
      {"z = 1E-30*x*y", 2E-30L, true},
      {"2*z = x*y", 1, true},
      {"z + 0 = x*y", 2, true},
      {"z = x*y + z/2 - z/2", 2, true},
      {"2*z = 1E20 + x*y", 5E19L + 1, true},
      {"z/4 = 1E-30*x*y", 8E-30L, true},
      {"z*z = 2*x*y", 2, false},
      {"x*y/z = 1", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.equation);
    ClearError();
    Prepare(std::string("x + y = 3\nx - y = 1\n") + c.equation);
    int evaluations = 0;
    SolverEnvironment.Evaluate = [&](TEquationRecord& e) {
      if (e.Text.find('z') != std::string::npos) ++evaluations;
      return EvaluateEquation(e, 0);
    };
    SolveBlocks();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(X("z"), c.z, std::fabs(c.z) * (c.oneStep ? 1E-15L : 1E-6L));
    EXPECT_EQ(evaluations <= 1, c.oneStep) << evaluations;
    EXPECT_TRUE(Solver.SolutionConverged);
    if (c.oneStep) {
      EXPECT_EQ(Newton.IterationCount, 1);
      EXPECT_EQ(X("z"), c.z);
      const TEquationRecord* e = Main().FirstEquation.get();
      while (e->Text.find('z') == std::string::npos) e = e->Next.get();
      EXPECT_EQ(e->Residual, 0);
      EXPECT_EQ(e->RelResidual, 0);
    }
  }
}

// The Jacobian's rows in direct form take their entries in bunches: a solve
// through them moves every unknown as the interpreter's solve does, bit for
// bit, with a row longer than a bunch, a variable at its limit and one whose
// limit follows another variable.
TEST_F(NewtonTest, TheJacobiansBunchedRunsMoveAsTheInterpretersRuns) {
  std::string text = "s = 0";
  for (int i = 1; i <= 40; ++i) {
    text += " + x" + std::to_string(i);
    text.insert(0, "x" + std::to_string(i) + "^2 + s/1000 = " + std::to_string(i) + "\n");
  }
  std::vector<std::vector<Extended>> solutions;
  for (const bool interpreted : {false, true}) {
    SCOPED_TRACE(interpreted ? "interpreted" : "direct");
    ClearError();
    Prepare(text);
    // Just above the solution: the last steps' differences meet it.
    Var("x40")->Upper = 6.31106L;
    Var("x5")->LowerSource = static_cast<int16_t>(FindVariableIndex("x4"));
    // Any evaluator but the stock one turns the direct forms off.
    if (interpreted)
      SolverEnvironment.Evaluate = [](TEquationRecord& e) { return EvaluateEquation(e, 0); };
    SolveBlocks();
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(X("x40"), 6.31105018L, 1E-8);
    std::vector<Extended> values{X("s"), static_cast<Extended>(Newton.TotalIterations)};
    for (int i = 1; i <= 40; ++i) values.push_back(X("x" + std::to_string(i)));
    solutions.push_back(values);
  }
  for (std::size_t i = 0; i < solutions[0].size(); ++i)
    EXPECT_EQ(solutions[0][i], solutions[1][i]) << i;
}

// The direct rows' moves are found once a block for each column and tested
// against the limits in one comparison where nothing is met: each way a
// difference step can go (turned back at a limit, no room at all, the small
// step at 0, a limit from another variable) must give the interpreter's
// Jacobian, in a block whose rows in direct form stand between rows that
// need the interpreter, and in one whose rows are all in direct form, which
// is swept by columns where no limit stands in the way.
TEST_F(NewtonTest, TheJacobiansMovesAtLimitsAreTheInterpretersInABlockOfMixedRows) {
  for (const bool mixed : {true, false}) {
    SCOPED_TRACE(mixed ? "mixed rows" : "direct rows");
    std::string text = "s = 0";
    for (int i = 1; i <= 12; ++i) {
      const std::string x = "x" + std::to_string(i);
      text += " + " + x;
      // Every fourth row needs the interpreter.
      text.insert(0, (mixed && i % 4 == 0 ? "sin(" + x + ") + " + x : x + "^2") + " + s/1000 = " +
                         std::to_string(i) + "\n");
    }
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"no limit met", [] {}},
        {"upper limit at the value", [this] { Var("x3")->Upper = X("x3"); }},
        {"limits that meet", [this] { Var("x6")->Lower = Var("x6")->Upper = X("x6"); }},
        {"a value of 0", [this] { X("x7") = 0; }},
        // A negative value's step goes down, onto the limit below.
        {"lower limit at a negative value", [this] { Var("x9")->Lower = X("x9") = -2; }},
        {"a limit from another variable",
         [this] { Var("x10")->UpperSource = static_cast<int16_t>(FindVariableIndex("x11")); }},
    };
    for (const auto& [name, limit] : cases) {
      SCOPED_TRACE(name);
      std::vector<std::vector<Extended>> solutions;
      for (const bool interpreted : {false, true}) {
        SCOPED_TRACE(interpreted ? "interpreted" : "direct");
        ClearError();
        Prepare(text);
        // The records outlive a compile: each case starts from no limits.
        for (int i = 1; i <= 12; ++i) {
          TVariableRecord& v = *Var("x" + std::to_string(i));
          v.Lower = -InfiniteValue;
          v.Upper = InfiniteValue;
          v.LowerSource = v.UpperSource = 0;
          v.Value = 1;
        }
        limit();
        if (interpreted)
          SolverEnvironment.Evaluate = [](TEquationRecord& e) { return EvaluateEquation(e, 0); };
        SolveBlocks();
        std::vector<Extended> values{static_cast<Extended>(Err.CalcErrorCode),
                                     static_cast<Extended>(Newton.TotalIterations), X("s")};
        for (int i = 1; i <= 12; ++i) values.push_back(X("x" + std::to_string(i)));
        solutions.push_back(values);
        ResetSolverEnvironment();
      }
      EXPECT_EQ(solutions[0][1], solutions[1][1]) << "iterations";
      for (std::size_t i = 0; i < solutions[0].size(); ++i)
        EXPECT_EQ(solutions[0][i], solutions[1][i]) << i;
    }
  }
}

// A Newton step that overshoots a limit is cut back the same way whether the
// limit is the variable's own number or taken from another variable, which
// the move of each unknown tests apart; the step must meet the limit, or
// the solve without it would end alike.
TEST_F(NewtonTest, AStepIsClampedAlikeAtItsOwnLimitAndAtOneTakenFromAnother) {
  const std::string text = "x^2 + y/1000 = 2\ny + x = 10\nu = 1.5";
  std::vector<std::vector<Extended>> solutions;
  for (const std::string limit : {"none", "own", "taken"}) {
    SCOPED_TRACE(limit);
    ClearError();
    Prepare(text);
    X("x") = 0.1L;
    X("y") = 1;
    X("u") = 1.5;
    if (limit == "own") Var("x")->Upper = 1.5;
    if (limit == "taken") Var("x")->UpperSource = static_cast<int16_t>(FindVariableIndex("u"));
    SolveBlocks();
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(X("x"), 1.41117L, 1E-5);
    solutions.push_back({static_cast<Extended>(Newton.TotalIterations), X("x"), X("y")});
    Var("x")->Upper = InfiniteValue;
    Var("x")->UpperSource = 0;
  }
  EXPECT_NE(solutions[0], solutions[1]);
  for (std::size_t i = 0; i < solutions[1].size(); ++i)
    EXPECT_EQ(solutions[1][i], solutions[2][i]) << i;
}

// Limits, values beyond any number and evaluation errors are Newton's to
// report, as they were.
TEST_F(NewtonTest, ALoneUnknownTheOneEvaluationCannotSettleIsLeftToNewton) {
  for (const char* equation : {"z = x*y", "2*z = 2*x*y"}) {
    SCOPED_TRACE(equation);
    ClearError();
    Prepare(std::string("x + y = 3\nx - y = 1\n") + equation);
    Var("z")->Upper = 1;
    SolveBlocks();
    EXPECT_LE(X("z"), 1);
    EXPECT_GT(Newton.IterationCount, 1);
  }

  ClearError();
  Prepare("x + y = 3\nx - y = 1\nz = 1E4000*x");
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, kErrSingular);

  ClearError();
  Prepare("x + y = 3\nx - y = 1\nz = ln(x - 2)");
  SolveBlocks();
  EXPECT_EQ(Err.CalcErrorCode, 6);
}

// The yardstick of a row with a side at 0: a share of its terms at every
// size, and 1 where the terms give no size.
TEST_F(NewtonTest, AZeroSideSizeIsAShareOfItsTermsAtEverySize) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  struct {
    Extended terms, slopes, size;
  } cases[] = {
      {2E-3L, 2E-3L, 2E-7L},  // a share of the terms
      {0, 1E3L, 1E-6L},       // variables at 0: the slopes at the step
      {1E4L, 0, 1},           // a share of exactly 1
      {3E4L, 0, 3},           // terms between 1E4 and 1E9 (once held at 1)
      {3E10L, 0, 3E6L},       // large terms
      {0, 0, 1},              // no terms
      {-5, -5, 1},            // a negative slope's terms
      {nan, 1, 1},
      {inf, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.terms)) + " " +
                 std::to_string(static_cast<double>(c.slopes)));
    EXPECT_NEAR(static_cast<double>(ZeroSideSize(c.terms, c.slopes)), static_cast<double>(c.size),
                1E-9 * static_cast<double>(c.size));
  }
}

// Each row of a block written = 0 is measured against its own terms at the
// point of the latest Jacobian, each derivative times its own variable's
// value: rows of small, moderate and large terms in one block. The rows are
// straight lines: the first step reaches the root (x = 4, y = 1, z = 2.5)
// within the share of each row's terms, which are those at the guesses.
TEST_F(NewtonTest, EachRowAtZeroIsMeasuredAgainstItsOwnTermsAtTheJacobian) {
  StopCriteria.RelativeResidual = 1E-6L;
  const std::string text =
      "1E-3*(x + 2*y + 4*z - 16) = 0\n1E4*(x - 4*y) = 0\n1E10*(2*z - x - y) = 0\n";
  CompileOnly(text);
  Var("x")->Guess = 2;
  Var("y")->Guess = 0.5;
  Var("z")->Guess = 4;
  Solve(text);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Value("y")), 1, 1E-12);
  struct {
    const char* text;
    double size;
  } rows[] = {
      {"1E-3*(x+2*y+4*z-16)=0", 1.9E-6},  // 1E-4 of 1E-3 * (2 + 2 * 0.5 + 4 * 4)
      {"1E4*(x-4*y)=0", 4},               // 1E-4 of 1E4 * (2 + 4 * 0.5)
      {"1E10*(2*z-x-y)=0", 1.05E7},       // 1E-4 of 1E10 * (2 * 4 + 2 + 0.5)
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const TEquationRecord* e = EquationWithText(row.text);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->ZeroSideSize, row.size, 1E-6 * row.size);
  }
}

}  // namespace
}  // namespace kyv
