// Functions and Procedures called from equations: the values they return,
// the messages of a body that leaves its result unset, and the reuse of the
// last run when the inputs are unchanged (within one compile only).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/user_library.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/routines.h"
#include "solver/evaluator.h"
#include "solver_fixture.h"

namespace kyv {
namespace {

class RoutineCallTest : public testing::SolverTest {};

TEST_F(RoutineCallTest, RepeatedCallWithSameInputsRunsTheBodyOnce) {
  Evaluator.RoutineBodyRuns = 0;
  Solve("FUNCTION cube(a)\ncube := a^3\nEND\ny = cube(2) + cube(2)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(Value("y"), 16);
  EXPECT_EQ(Evaluator.RoutineBodyRuns, 1u);
}

TEST_F(RoutineCallTest, BodyReadingTheTableRunIsNeverReused) {
  Evaluator.RoutineBodyRuns = 0;
  Solve("FUNCTION r(a)\nr := a + TABLERUN#\nEND\ny = r(2) + r(2)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(Value("y"), 4);
  // Both calls of every evaluation run the body (a reused one would run once).
  EXPECT_GE(Evaluator.RoutineBodyRuns, 2u);
  EXPECT_EQ(Evaluator.RoutineBodyRuns % 2, 0u);
}

TEST_F(RoutineCallTest, ProcedureOutputsComeFromOneRun) {
  Evaluator.RoutineBodyRuns = 0;
  Solve("PROCEDURE mm(a, b : s, p)\ns := a + b\np := a*b\nEND\nCALL mm(3, 4 : s1, p1)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_EQ(Value("s1"), 7);
  EXPECT_EQ(Value("p1"), 12);
  EXPECT_EQ(Evaluator.RoutineBodyRuns, 1u);
}

TEST_F(RoutineCallTest, BodiesBranchAndSolveWithUnknownArguments) {
  // The body runs at every Newton step with the new argument: no reuse
  // of a stale result, and the IF takes each branch as the value moves.
  Solve(
      "FUNCTION f(x)\nIF x > 1 THEN\nf := x^2\nELSE\nf := 2*x - 1\nENDIF\nEND\n"
      "f(z) = 9\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_NEAR(static_cast<double>(Value("z")), 3, 1e-6);
}

TEST_F(RoutineCallTest, ResultNeverSetNamesTheFunction) {
  Solve("FUNCTION pos(x)\nIF x > 0 THEN pos := x\nEND\nz = pos(-2)\n");
  EXPECT_EQ(Err.CalcErrorCode, 381);
  EXPECT_EQ(GetMessageText(381), "The value of pos was not set to a value.");
}

TEST_F(RoutineCallTest, BodyReadsCommonValueOfEachCompile) {
  Evaluator.RoutineBodyRuns = 0;
  Solve("FUNCTION g(a)\n$COMMON k\ng := a*k\nEND\nk = 2\ny = g(3)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
  Solve("FUNCTION g(a)\n$COMMON k\ng := a*k\nEND\nk = 5\ny = g(3)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_NEAR(static_cast<double>(Value("y")), 15, 1e-9);
}

TEST_F(RoutineCallTest, SubprogramSolvesAgainWhenACommonValueChanges) {
  Solve("SUBPROGRAM s(a : c)\n$COMMON k\nc = a*k\nEND\nk = 3\nCALL s(2 : y)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
  TEquationRecord* call = nullptr;
  for (TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
    if (e->CalledUnit > 0) call = e;
  ASSERT_NE(call, nullptr);
  // Same input, and y = 6 still: the residual shows what the unit gives.
  EXPECT_NEAR(static_cast<double>(EvaluateEquation(*call, 0)), 0, 1e-9);
  Var("k")->Value = 5;
  EXPECT_NEAR(static_cast<double>(EvaluateEquation(*call, 0)), 6 - 10, 1e-9);
}

// Each model is solved twice with the same routine headers and arguments;
// only something else its body reads changes in between: the body itself,
// another routine's body, the angle unit.
TEST_F(RoutineCallTest, ACompileForgetsTheLastRunOfEveryRoutine) {
  struct Case {
    std::string before;
    std::string after;
    Extended first;
    Extended second;
  };
  const Case cases[] = {
      {"FUNCTION f(x)\nf := 2*x\nEND\ny = f(3)\n", "FUNCTION f(x)\nf := 3*x\nEND\ny = f(3)\n", 6, 9},
      {"PROCEDURE p(x : a)\na := 2*x\nEND\nCALL p(3 : y)\n",
       "PROCEDURE p(x : a)\na := 3*x\nEND\nCALL p(3 : y)\n", 6, 9},
      {"FUNCTION g(x)\ng := 2*x\nEND\nFUNCTION f(x)\nf := g(x) + 1\nEND\ny = f(3)\n",
       "FUNCTION g(x)\ng := 3*x\nEND\nFUNCTION f(x)\nf := g(x) + 1\nEND\ny = f(3)\n", 7, 10},
      {"$UNITS SI C kPa DEG\nFUNCTION s(x)\ns := SIN(x)\nEND\ny = s(90)\n",
       "$UNITS SI C kPa RAD\nFUNCTION s(x)\ns := SIN(x)\nEND\ny = s(90)\n", 1, std::sin(90.0L)},
      {"SUBPROGRAM sp(x : a)\na = 2*x\nEND\nCALL sp(3 : y)\n",
       "SUBPROGRAM sp(x : a)\na = 3*x\nEND\nCALL sp(3 : y)\n", 6, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    Solve(c.before);
    ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
    EXPECT_NEAR(static_cast<double>(Value("y")), static_cast<double>(c.first), 1e-9);
    Solve(c.after);
    ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
    EXPECT_NEAR(static_cast<double>(Value("y")), static_cast<double>(c.second), 1e-9);
  }
}

TEST_F(RoutineCallTest, RebindingAfterRoutinesShiftedKeepsTheEquationText) {
  Solve("FUNCTION cube(a)\ncube := a^3\nEND\ny = cube(2)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  TEquationRecord* e = Main().FirstEquation.get();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Extras().Calls.size(), 1u);
  const std::string text = e->Text;
  // A stale routine number in the code: the call is found again by name.
  ASSERT_EQ(e->Consts.back(), 1);
  e->Consts.back() = 7;
  EXPECT_NEAR(static_cast<double>(EvaluateEquation(*e, 0)), 0, 1e-9);
  EXPECT_EQ(e->Text, text);
  EXPECT_EQ(e->Extras().Calls[0]->RoutineNumber, 1);
}

// A Function of the window named like a library Function stands in for it
// only while the text holds it: once it goes, by an edit of the text or with
// the model, the library's answers again, and a library Function that calls
// it does not give back what it gave with the other one.
TEST_F(RoutineCallTest, ALibraryFunctionComesBackWhenTheWindowsFunctionOfItsNameGoes) {
  namespace fs = std::filesystem;
  const fs::path lib = fs::temp_directory_path() / ("kyv-shadow-" + std::to_string(::getpid()) + ".LIB");
  std::ofstream(lib, std::ios::binary)
      << "FUNCTION dbl(x)\r\ndbl := 2*x\r\nEND\r\nFUNCTION quad(x)\r\nquad := dbl(dbl(x))\r\nEND\r\n";
  UserLibrary = TUserLibraryState{};
  LoadLibraryFile(lib.string(), false);
  Compile.LibraryLoading = false;
  SortRoutineTable();
  ASSERT_EQ(RoutineCount(), 2);
  const std::string uses = "y = quad(4)\nz = dbl(4)\n";
  const std::string own = "FUNCTION dbl(x)\ndbl := 3*x\nEND\n";
  auto solved = [&](const std::string& text, Extended y, Extended z) {
    Solve(text);
    ASSERT_EQ(Err.CalcErrorCode, 0) << text << GetMessageText(Err.CalcErrorCode);
    EXPECT_EQ(Value("y"), y) << text;
    EXPECT_EQ(Value("z"), z) << text;
  };
  solved(uses, 16, 8);
  solved(own + uses, 36, 12);
  // The window's Function changes: what the library's called with it goes too.
  solved("FUNCTION dbl(x)\ndbl := 5*x\nEND\n" + uses, 100, 20);
  solved(uses, 16, 8);
  solved(own + uses, 36, 12);
  // The text's own Functions call the library's once the window's is gone.
  solved("FUNCTION f(x)\nf := dbl(x)\nEND\ny = f(4)\nz = quad(1)\n", 8, 4);
  solved(own + uses, 36, 12);
  // A new model: the window's routines are purged.
  PurgeRoutines();
  solved(uses, 16, 8);
  EXPECT_EQ(RoutineCount(), 2);
  EXPECT_TRUE(Routines.ShadowedLibraryRoutines.empty());
  UserLibrary = TUserLibraryState{};
  fs::remove(lib);
}

}  // namespace
}  // namespace kyv
