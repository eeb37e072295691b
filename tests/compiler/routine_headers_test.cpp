// FUNCTION and PROCEDURE headers, their bodies' names and END: the routine
// table, the records kept from one compile to the next, and the header errors.

#include <gtest/gtest.h>

#include <algorithm>

#include "compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "model/compile_state.h"
#include "model/routines.h"

namespace kyv::testing {
namespace {

class RoutineHeaderTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    Routines.RoutineTable.clear();
  }
  void TearDown() override {
    Routines.RoutineTable.clear();
    Compile.CurrentRoutineIndex = 0;
    CompileTest::TearDown();
  }
  int32_t Code(const std::string& text) {
    Check(text);
    return LastErrorReport.Code;
  }
};

TEST_F(RoutineHeaderTest, ProcedureCountsItsOutputsAndBodyNamesAreLocals) {
  ASSERT_NE(Check("PROCEDURE p(a : Y[1..3], z)\r\nz := a*2\r\nY[1] := z\r\nEND\r\n"
                  "FUNCTION sq(r)\r\nt := r\r\nsq := t*t\r\nEND\r\nx = 1\r\n"),
            "")
      << LastErrorReport.Text;
  ASSERT_EQ(RoutineCount(), 2);
  const TRoutineRecord& p = *Routine(1);
  EXPECT_EQ(p.Name, "p");
  EXPECT_EQ(p.OutputCount, 4);
  EXPECT_EQ(p.InputCount, 1);
  // Own name, a, Y[1..3], z: the body made no new local.
  EXPECT_EQ(p.Locals.size(), 6u);
  EXPECT_EQ(p.Body->Code, (std::vector<int32_t>{op::kLocal, 5, op::kLocal, 1, -1, 8, 7}));
  const TRoutineRecord& sq = *Routine(2);
  EXPECT_EQ(sq.OutputCount, 0);
  EXPECT_EQ(sq.InputCount, 1);
  EXPECT_EQ(sq.ResultAssigned, 1);
  ASSERT_EQ(sq.Locals.size(), 3u);
  EXPECT_EQ(sq.Locals[2]->Name, "t");
  EXPECT_EQ(sq.LocalArray.size(), 3u);
  // The main program holds only its own equation and variable.
  EXPECT_EQ(EquationCount(), 1);
  EXPECT_EQ(Var("t"), nullptr);
}

TEST_F(RoutineHeaderTest, RecompileKeepsUnchangedRoutinesAndTheirBodies) {
  const std::string f = "FUNCTION f(x)\r\nf := x*2\r\nEND\r\n";
  const std::string g = "FUNCTION g(x)\r\ng := x + 1\r\nEND\r\n";
  ASSERT_NE(Check(f + g + "y = 1\r\n"), "") << LastErrorReport.Text;
  const TRoutineRecord* firstF = Routine(1);
  const TEquationRecord* bodyF = firstF->Body.get();
  const TRoutineRecord* firstG = Routine(2);
  ASSERT_NE(Check(f + g + "y = 1\r\n"), "");
  EXPECT_EQ(Routine(1), firstF);
  EXPECT_EQ(Routine(1)->Body.get(), bodyF);
  EXPECT_EQ(Routine(2), firstG);

  // One character of g's header changed: g alone is made anew, in its slot.
  ASSERT_NE(Check(f + "FUNCTION g(z)\r\ng := z + 1\r\nEND\r\ny = 1\r\n"), "");
  EXPECT_EQ(Routine(1), firstF);
  EXPECT_EQ(Routine(1)->Body.get(), bodyF);
  EXPECT_EQ(RoutineCount(), 2);
  EXPECT_EQ(Routine(2)->HeaderText, "FUNCTION g(z)");
}

TEST_F(RoutineHeaderTest, HeaderAndBodyErrors) {
  struct Case {
    const char* text;
    int32_t code;
  } cases[] = {
      {"FUNCTION area(r)\r\na := pi*r^2\r\nEND\r\n", 39},
      {"FUNCTION exp(x)\r\nexp := x\r\nEND\r\n", 82},
      {"PROCEDURE p(a, b)\r\nEND\r\n", 83},
      {"MODULE m(a : b)\r\nFUNCTION f(x)\r\n", 31},
      {"FUNCTION f(x)\r\nFUNCTION g(x)\r\n", 31},
      {"x = 1\r\nFUNCTION f(x)\r\nf := x\r\nEND\r\n", 36},
      {"FUNCTIONAL = 2\r\n", 32},
      {"FUNCTION f(x)\r\ny = 2\r\nEND\r\n", 88},
      {"FUNCTION f(x)\r\nf := x\r\n", 30},
      {"FUNCTION f(x)\r\nGOTO 0\r\nf := x\r\nEND\r\n", 87},
      {"FUNCTION f(x)\r\n30001: f := 1\r\nEND\r\n", 86},
      {"FUNCTION f(x)\r\nGOTO 10\r\nf := x\r\nEND\r\ny = 1\r\n", 341},
      {"FUNCTION f(x)\r\nGOTO 10\r\n10: f := x\r\n10: f := 2\r\nEND\r\ny = 1\r\n", 92},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.text), c.code) << c.text;
  EXPECT_EQ(GetMessageText(83),
            "The colon separating inputs from outputs in a Procedure statement is missing.");

  Options.AllowEqualInRoutines = 1;
  EXPECT_NE(Check("FUNCTION f(x)\r\nf = 2*x\r\nEND\r\ny = 1\r\n"), "") << LastErrorReport.Text;
}

// The header whose parameter is taken is selected, where it stands in this
// compile's text even when its record is kept from the compile before.
TEST_F(RoutineHeaderTest, AParameterNamedLikeARoutineSelectsItsHeader) {
  const std::string text =
      "FUNCTION Cube(x)\r\nCube := x^3\r\nEND\r\nFUNCTION g(a, CUBE)\r\ng := a*cube\r\nEND\r\n"
      "z = g(1, 2)\r\n";
  for (const std::string& above : {std::string(), std::string("{moved down}\r\n\r\n")}) {
    EXPECT_EQ(Check(above + text), "");
    EXPECT_EQ(LastErrorReport.Code, 41);
    EXPECT_EQ(LastBox(),
              "Cube  can not be used as a parameter because it is also the name of a function.");
    EXPECT_EQ(doc.SelectedText(), "FUNCTION g(a, CUBE)") << above;
    EXPECT_FALSE(Compile.EquationsCompiled);
  }
}

TEST_F(RoutineHeaderTest, GotoJumpsToItsLabelAndEveryBodyEndsLabelled) {
  ASSERT_NE(Check("FUNCTION f(x)\r\nf := x\r\nGOTO 10\r\nf := 2\r\n10: END\r\n"
                  "FUNCTION g(x)\r\ng := x\r\nEND\r\ny = 1\r\n"),
            "")
      << LastErrorReport.Text;
  std::vector<const TEquationRecord*> body;
  for (const TEquationRecord* e = Routine(1)->Body.get(); e; e = e->Next.get()) body.push_back(e);
  ASSERT_EQ(body.size(), 4u);
  EXPECT_EQ(body[1]->Code, (std::vector<int32_t>{op::kLabel, 10}));
  EXPECT_EQ(body[1]->Extras().JumpTarget, body[3]);
  EXPECT_EQ(body[3]->Extras().StatementLabel, 10);
  EXPECT_TRUE(body[3]->Code.empty());
  const TEquationRecord* last = Routine(2)->Body.get();
  while (last->Next) last = last->Next.get();
  EXPECT_EQ(last->Extras().StatementLabel, 99999);
}

TEST_F(RoutineHeaderTest, IfBlocksBecomeJumpsToGeneratedLabels) {
  ASSERT_NE(Check("FUNCTION f(t)\r\nIF t>1 THEN\r\nf := 1\r\nELSE\r\nf := 2\r\nENDIF\r\n"
                  "IF t<0 THEN f := 3\r\ns$ := 'a ELSE b'\r\nEND\r\ny = 1\r\n"),
            "")
      << LastErrorReport.Text;
  std::vector<const TEquationRecord*> body;
  for (const TEquationRecord* e = Routine(1)->Body.get(); e; e = e->Next.get()) body.push_back(e);
  // IFNOT t>1 THEN GOTO 30003, f := 1, GOTO 30004, 30003:, f := 2, 30004:,
  // IFNOT t<0 THEN GOTO 30005, f := 3, 30005:, s$ := ..., 99999:.
  ASSERT_EQ(body.size(), 13u);
  const int32_t lt = op::kIfRelation;
  // t > 1 under IFNOT is t <= 1: sub-code 3; the relation's value must be 0.
  EXPECT_EQ(body[0]->Code, (std::vector<int32_t>{-1, op::kLocal, 1, 4, -1, 4, lt, -1, 7}));
  EXPECT_EQ(body[0]->Consts, (std::vector<Extended>{3, 1, 0}));
  ASSERT_TRUE(body[0]->Extras().IfBranches.has_value());
  EXPECT_EQ((*body[0]->Extras().IfBranches)[0], body[1]);
  EXPECT_EQ(body[1]->Code, (std::vector<int32_t>{op::kLabel, 30003}));
  EXPECT_EQ(body[3]->Code, (std::vector<int32_t>{op::kLabel, 30004}));
  EXPECT_EQ(body[4]->Extras().StatementLabel, 30003);
  EXPECT_EQ(body[6]->Extras().StatementLabel, 30004);
  EXPECT_EQ(body[8]->Code, (std::vector<int32_t>{op::kLabel, 30005}));
  EXPECT_EQ(body[10]->Extras().StatementLabel, 30005);
  EXPECT_EQ(body[1]->Extras().JumpTarget, body[4]);
  EXPECT_EQ(body[3]->Extras().JumpTarget, body[6]);

  EXPECT_EQ(Code("FUNCTION f(t)\r\nIF t>1 THENu := 2\r\nEND\r\n"), 91);
  EXPECT_EQ(Code("FUNCTION f(t)\r\nIF t>1 THEN\r\nf := 1\r\nEND\r\n"), 90);
}

TEST_F(RoutineHeaderTest, RepeatUntilJumpsBackWhileTheConditionFails) {
  ASSERT_NE(Check("FUNCTION f(x)\r\nREPEAT\r\nx := x + 1\r\nUNTIL x>10\r\nf := x\r\nEND\r\n"
                  "y = 1\r\n"),
            "")
      << LastErrorReport.Text;
  std::vector<const TEquationRecord*> body;
  for (const TEquationRecord* e = Routine(1)->Body.get(); e; e = e->Next.get()) body.push_back(e);
  // 32001:, x := x + 1, IFNOT (x>10) THEN GOTO 32001, GOTO 32001, f := x, 99999:.
  ASSERT_EQ(body.size(), 6u);
  EXPECT_EQ(body[0]->Extras().StatementLabel, 32001);
  EXPECT_EQ(body[2]->Code,
            (std::vector<int32_t>{-1, op::kLocal, 1, 4, -1, 4, op::kIfRelation, -1, 7}));
  EXPECT_EQ(body[2]->Consts, (std::vector<Extended>{3, 10, 0}));
  EXPECT_EQ(body[3]->Code, (std::vector<int32_t>{op::kLabel, 32001}));
  EXPECT_EQ(body[3]->Extras().JumpTarget, body[0]);
  EXPECT_EQ(Code("FUNCTION f(x)\r\nUNTIL x>10\r\nf := x\r\nEND\r\n"), 80);
}

TEST_F(RoutineHeaderTest, ProcedureCallGivesOneEquationPerOutputValue) {
  const std::string p =
      "PROCEDURE p(a : b[1..2], c)\r\nb[1] := a\r\nb[2] := a\r\nc := a\r\nEND\r\n";
  ASSERT_NE(Check(p + "CALL p(3 : y[1..2], z)\r\n"), "") << LastErrorReport.Text;
  EXPECT_EQ(EquationCount(), 3);
  int32_t output = 0;
  for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get()) {
    ++output;
    // Each reads its output of the call, and the body runs anew each time.
    EXPECT_EQ(e->Text.front(), '~') << e->Text;
    ASSERT_EQ(e->Extras().Calls.size(), 1u);
    EXPECT_EQ(e->Extras().Calls[0]->RoutineNumber, 1);
    EXPECT_EQ(e->Consts, (std::vector<Extended>{3, static_cast<Extended>(output), 1}));
  }
  // A group may name fewer elements than declared, but every group needs its argument.
  EXPECT_EQ(Code(p + "CALL p(3 : y)\r\n"), 84);

  // CALL ERROR in a body, also as the statement of a one-line IF (which
  // becomes a jump past it), is the ERROR function.
  ASSERT_NE(Check("FUNCTION f(x)\r\nIF x<0 THEN CALL ERROR('neg')\r\nf := x\r\nEND\r\ny = 1\r\n"),
            "")
      << LastErrorReport.Text;
  const TEquationRecord* body = Routine(2)->Body.get();
  ASSERT_TRUE(body->Next && body->Next->Next);
  const TEquationRecord* call = body->Next->Next.get();
  EXPECT_NE(std::find(call->Code.begin(), call->Code.end(), op::kErrorWarning), call->Code.end())
      << call->Text;
}

// A compile drops every routine, not from a library, that its text no
// longer holds: a call of one is a call of an undefined function, also from
// an equation the last compile could hand over unchanged (not the first call
// of its routine).
TEST_F(RoutineHeaderTest, ACompileDropsTheRoutinesItsTextLost) {
  Compile.LibraryLoading = true;
  Check("FUNCTION lib(x)\r\nlib := x + 10\r\nEND\r\n");
  Compile.LibraryLoading = false;
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
  ASSERT_EQ(RoutineCount(), 1);
  ASSERT_TRUE(Routine(1)->IsLibrary);
  const std::string routines =
      "FUNCTION g(x)\r\ng := x*2\r\nEND\r\nPROCEDURE p(a : b)\r\nb := a + 1\r\nEND\r\n";
  const std::string calls = "z = g(2)\r\nw = g(3)\r\nCALL p(1 : v)\r\nu = lib(1)\r\n";
  struct Case {
    const char* text;
    int32_t code;
    const char* message;
  } cases[] = {
      {"z = g(5)\r\n", 378, "Function g is not defined."},
      {"w = g(3)\r\n", 378, "Function g is not defined."},
      {"CALL p(1 : v)\r\n", 15, "Missing user function or improper format for Call statement."},
      {"u = lib(1)\r\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(Check(routines + calls), "") << LastErrorReport.Text;
    ASSERT_EQ(RoutineCount(), 3);
    LastErrorReport = TErrorReport{};
    Check(c.text);
    EXPECT_EQ(LastErrorReport.Code, c.code);
    EXPECT_EQ(LastErrorReport.Text, c.message);
    // The library routine keeps its slot; nothing else is left.
    ASSERT_EQ(RoutineCount(), 1);
    EXPECT_EQ(Routine(1)->Name, "lib");
  }
  // Typed again, the routine is made anew and called as before.
  ASSERT_NE(Check(routines + "z = g(2)\r\n"), "") << LastErrorReport.Text;
  EXPECT_EQ(RoutineCount(), 3);
}

// The routine numbers written before each code 208 of an equation.
std::vector<int32_t> CalledNumbers(const TEquationRecord& e) {
  std::vector<int32_t> numbers;
  std::size_t constant = 0;
  Extended last = 0;
  for (std::size_t i = 0; i < e.Code.size(); ++i) {
    if (op::HasIndexWord(e.Code[i])) ++i;
    else if (e.Code[i] == op::kConstant) last = e.Consts[constant++];
    else if (e.Code[i] == op::kUserFunction) numbers.push_back(static_cast<int32_t>(last));
  }
  return numbers;
}

TEST_F(RoutineHeaderTest, SortingTheTableKeepsEveryCallOnItsRoutine) {
  ASSERT_NE(Check("FUNCTION mm(x)\r\nmm := x*2\r\nEND\r\n"
                  "FUNCTION bb(x)\r\nbb := mm(x) + 1\r\nEND\r\n"
                  "PROCEDURE aa(x : y)\r\ny := bb(x)*mm(x)\r\nEND\r\n"
                  "z = mm(2) + bb(3)\r\nCALL aa(4 : w)\r\n"),
            "")
      << LastErrorReport.Text;
  SortRoutineTable();
  ASSERT_EQ(RoutineCount(), 3);
  EXPECT_EQ(Routine(1)->Name, "aa");
  EXPECT_EQ(Routine(2)->Name, "bb");
  EXPECT_EQ(Routine(3)->Name, "mm");

  std::vector<const TEquationRecord*> equations;
  for (const TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get()) equations.push_back(e);
  for (int32_t n = 1; n <= 3; ++n) {
    for (const auto& local : Routine(n)->Locals) {
      if (!local) continue;
      EXPECT_EQ(local->RoutineNumber, n) << local->Name;
    }
    for (const TEquationRecord* e = Routine(n)->Body.get(); e; e = e->Next.get()) equations.push_back(e);
  }
  int32_t calls = 0;
  for (const TEquationRecord* e : equations) {
    const CallChain& records = e->Extras().Calls;
    const std::vector<int32_t> coded = CalledNumbers(*e);
    ASSERT_EQ(coded.size(), records.size()) << e->Text;
    for (std::size_t k = 0; k < records.size(); ++k, ++calls) {
      const TRoutineRecord* called = Routine(records[k]->RoutineNumber);
      ASSERT_NE(called, nullptr) << e->Text;
      EXPECT_EQ(called->UpperName, records[k]->Name) << e->Text;
      EXPECT_EQ(coded[k], records[k]->RoutineNumber) << e->Text;
    }
  }
  EXPECT_GE(calls, 6);
}

TEST_F(RoutineHeaderTest, TheTableHolds300Routines) {
  std::string text;
  for (int i = 1; i <= 301; ++i)
    text += "FUNCTION f" + std::to_string(i) + "(x)\r\nf" + std::to_string(i) + " := x\r\nEND\r\n";
  EXPECT_EQ(Code(text), 40);
  EXPECT_EQ(RoutineCount(), 300);
  EXPECT_EQ(GetMessageText(40), "KYV has an internal limit of 200 Functions and Procedures.");
}

}  // namespace
}  // namespace kyv::testing
