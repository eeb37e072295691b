// The stack machine of the interpreter, run on code laid out by hand as the
// compiler lays it out: operands, operators, complex mode, the end of an
// evaluation and its errors.

#include "solver/evaluator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "core/unit_system.h"
#include "model/routines.h"
#include "solver/direct_form.h"
#include "solver/newton.h"
#include "solver/solver_services.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

// The direct form of `equation` appended to `ops`; false, with nothing
// appended, where any of its code needs the interpreter.
bool AppendDirectForm(const TEquationRecord& equation, const TProgramUnit& unit,
                      std::vector<TDirectOp>& ops) {
  const std::size_t mark = ops.size();
  ops.resize(mark + equation.Code.size());
  const TDirectOp* const end = WriteDirectForm(equation, unit, ops.data() + mark);
  ops.resize(end ? static_cast<std::size_t>(end - ops.data()) : mark);
  return end != nullptr;
}

// An equation's code, written operand by operand.
class Code {
 public:
  Code& Num(Extended v) {
    e.Consts.push_back(v);
    e.Code.push_back(op::kConstant);
    return *this;
  }
  Code& Var(int32_t index) { return Word(op::kVariable).Word(index); }
  Code& ImagVar(int32_t index) { return Word(op::kImaginaryPart).Word(index); }
  Code& Local(int32_t index) { return Word(op::kLocal).Word(index); }
  Code& I() { return Word(op::kImaginaryUnit); }
  Code& Op(int32_t code) { return Word(code); }
  Code& Word(int32_t w) {
    e.Code.push_back(w);
    return *this;
  }
  Extended Run(int32_t routine = 0) { return EvaluateEquation(e, routine); }

  TEquationRecord e;
};

class EvaluatorTest : public testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Evaluator = TEvaluatorState{};
    UnitSystem = TUnitSystem{};
    savedConstants_ = ConstantList;
  }
  void TearDown() override {
    ConstantList = savedConstants_;
    UnitSystem = TUnitSystem{};
    Evaluator = TEvaluatorState{};
    ModelTest::TearDown();
  }

  int32_t Var(const char* name, Extended value) {
    const int32_t index = AddVariable(name);
    Main().Variable(index).Value = value;
    return index;
  }

  std::vector<TConstantRecord> savedConstants_;
};

TEST_F(EvaluatorTest, ResidualScaleAndRelativeResidual) {
  const int32_t y = Var("y", 5);
  // y = 4
  Code a;
  a.Var(y).Num(4).Op(op::kEquals);
  EXPECT_EQ(a.Run(), 1);
  EXPECT_EQ(a.e.Scale, 4);
  EXPECT_EQ(a.e.RelResidual, 0.25L);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Main().LastEquation, &a.e);

  // 0 = y - 4: a side that is 0 measures against 1.
  Code b;
  b.Num(0).Var(y).Num(4).Op(op::kMinus).Op(op::kEquals);
  EXPECT_EQ(b.Run(), -1);
  EXPECT_EQ(b.e.Scale, 1);
  EXPECT_EQ(b.e.RelResidual, -1);

  // A scale below 1E-30 leaves the plain residual.
  Code c;
  c.Var(y).Num(1E-40L).Op(op::kEquals);
  Main().Variable(y).Value = 3E-40L;
  EXPECT_EQ(c.Run(), 2E-40L);
  EXPECT_EQ(c.e.Scale, 1E-40L);
  EXPECT_EQ(c.e.RelResidual, 2E-40L);
}

TEST_F(EvaluatorTest, PowersFollowTheRulesOfTheirBase) {
  struct Case {
    Extended base, exponent, want;
  } cases[] = {
      {-3, 3, -27},
      {-3, -2, 1.0L / 9},
      {0, 0, 1},
      {0, -1, 0},
      {-2, 3, -8},
      {-2, -2, 0.25L},
      {4, 0.5L, 2},
      {-3, 0, 1},
      {-1, 1E12L, 1},
      {-1, 1E12L + 1, -1},
      // Whole, though beyond any 64-bit integer.
      {-1, 0x1p70L, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.base)) + "^" +
                 std::to_string(static_cast<double>(c.exponent)));
    Code code;
    code.Num(c.base).Num(c.exponent).Op(op::kPower);
    Extended got = code.Run();
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.want), 1E-15);
  }

  for (Extended exponent : {0.5L, 1.0L / 3}) {
    ClearError();
    Code code;
    code.Num(-8).Num(exponent).Op(op::kPower).Num(1).Op(op::kPlus);
    EXPECT_EQ(code.Run(), -999);
    EXPECT_EQ(Err.CalcErrorCode, 5);
    EXPECT_EQ(Err.CalcErrorContext, 388);
    EXPECT_EQ(GetMessageText(5),
              "This equation attempts to raise a negative number to a non-integer power.");
  }
}

TEST_F(EvaluatorTest, DivisionByZeroStopsAtOnce) {
  const int32_t y = Var("y", 1);
  Code code;
  code.Var(y).Num(7).Num(0).Op(op::kDivide).Op(op::kEquals);
  EXPECT_EQ(code.Run(), -999);
  EXPECT_EQ(Err.CalcErrorCode, 4);
  EXPECT_EQ(Err.CalcErrorContext, 388);
  EXPECT_EQ(GetMessageText(4), "Evaluation of this equation resulted in division by zero.");
  // Stopped before the end: no relative residual, and the equation is the
  // one an error report highlights.
  EXPECT_EQ(code.e.RelResidual, EmptyValue);
  EXPECT_EQ(Main().LastEquation, &code.e);
}

TEST_F(EvaluatorTest, CodeThatDoesNotLeaveOneValueIsASyntaxError) {
  const int32_t y = Var("y", 1);
  Code twoLeft, operatorWithoutOperand, constantPoolShort, unknownVariable;
  twoLeft.Var(y).Num(2);
  operatorWithoutOperand.Num(2).Op(op::kTimes);
  constantPoolShort.Word(op::kConstant);
  unknownVariable.Var(y).Var(99).Op(op::kPlus);
  Code* cases[] = {&twoLeft, &operatorWithoutOperand, &constantPoolShort, &unknownVariable};
  for (Code* code : cases) {
    ClearError();
    EXPECT_EQ(code->Run(), 1.0L);
    EXPECT_EQ(Err.CalcErrorCode, 9);
  }
  EXPECT_EQ(GetMessageText(9),
            "There is a syntax error in this equation.  This error can occur if the equation is "
            "missing an operator or if a function referred to in the equation is undefined.");
}

TEST_F(EvaluatorTest, StacksHoldTheirLimitsAndNoMore) {
  // n ones pushed before they are added up.
  auto sumOfOnes = [](int n) {
    auto code = std::make_unique<Code>();
    for (int i = 0; i < n; ++i) code->Num(1);
    for (int i = 1; i < n; ++i) code->Op(op::kPlus);
    return code;
  };
  EXPECT_EQ(sumOfOnes(2010)->Run(), 2010);
  EXPECT_EQ(Err.CalcErrorCode, 0);

  EXPECT_EQ(sumOfOnes(2011)->Run(), 1.0L);
  EXPECT_EQ(Err.CalcErrorCode, 267);

  // In complex mode every constant also takes an imaginary slot.
  Main().ComplexMode = 1;
  ClearError();
  EXPECT_EQ(sumOfOnes(120)->Run(), 120);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  sumOfOnes(121)->Run();
  EXPECT_EQ(Err.CalcErrorCode, 267);
}

TEST_F(EvaluatorTest, ComplexEquationsGiveRealAndImaginaryResiduals) {
  Main().ComplexMode = 1;
  const int32_t zr = Var("z_r", 5);
  const int32_t zi = Var("z_i", 4);
  // z = (1 + 2i)(3 - i), once for each part.
  auto equation = [&](uint8_t part) {
    auto code = std::make_unique<Code>();
    code->Var(zr).ImagVar(zi);
    code->Num(1).Num(2).I().Op(op::kTimes).Op(op::kPlus);
    code->Num(3).I().Op(op::kMinus).Op(op::kTimes).Op(op::kEquals);
    code->e.ComplexPart = part;
    return code;
  };
  auto real = equation(0);
  auto imaginary = equation(1);
  EXPECT_EQ(real->Run(), 0);
  EXPECT_EQ(real->e.Scale, 5);
  EXPECT_EQ(imaginary->Run(), -1);
  EXPECT_EQ(imaginary->e.Scale, 5);
  EXPECT_EQ(imaginary->e.RelResidual, -0.2L);
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // z_i = 3 written as such: the equation's residual is that of the part.
  Code part;
  part.ImagVar(zi).Num(3).Op(op::kEquals);
  part.e.ComplexPart = 1;
  part.e.LeftIsImag = 1;
  EXPECT_EQ(part.Run(), 1);

  // (0 + 0i)^2 is 0 without an error; division by 0 + 0i is message 4.
  Code zeroPower;
  zeroPower.Num(0).Num(2).Op(op::kPower);
  EXPECT_EQ(zeroPower.Run(), 0);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  Code divide;
  divide.I().Num(0).Op(op::kDivide);
  EXPECT_EQ(divide.Run(), 1.0L);
  EXPECT_EQ(Err.CalcErrorCode, 4);
}

TEST_F(EvaluatorTest, LocalsOfARoutineMustBeAssignedBeforeTheyAreRead) {
  auto routine = std::make_unique<TRoutineRecord>();
  routine->Name = "Area";
  for (const char* name : {"Area", "w", "h"}) {
    auto local = std::make_unique<TLocalVariableRecord>();
    local->Name = name;
    local->LocalNumber = static_cast<int32_t>(routine->Locals.size());
    local->Value = UnsetLocalValue;
    routine->LocalArray.push_back(local.get());
    routine->Locals.push_back(std::move(local));
  }
  routine->LocalArray[1]->Value = 3;
  Routines.RoutineTable.push_back(std::move(routine));

  // Area = w * h with h not yet assigned; the unset Area on the left is fine.
  Code statement;
  statement.Local(0).Local(1).Local(2).Op(op::kTimes).Op(op::kEquals);
  EXPECT_EQ(statement.Run(1), 1.0L);
  EXPECT_EQ(Err.CalcErrorCode, 37);
  EXPECT_EQ(Err.CalcErrorContext, 147);
  EXPECT_EQ(GetMessageText(37),
            "The right-hand side of equations in a Function or Procedure can refer only to "
            "previously defined variables. h is not defined.");
  EXPECT_EQ(Evaluator.CurrentRoutineIndex, 1);

  ClearError();
  Routines.RoutineTable[0]->LocalArray[2]->Value = 2;
  EXPECT_EQ(statement.Run(1), UnsetLocalValue - 6);
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // A $COMMON variable the main program never uses has no value.
  const int32_t unused = Var("q", 1);
  Code common;
  common.Local(0).Local(-unused).Op(op::kEquals);
  common.Run(1);
  EXPECT_EQ(Err.CalcErrorCode, 333);
  EXPECT_EQ(GetMessageText(333),
            "Variable q appearing in $COMMON is not defined in the main program.");
}

TEST_F(EvaluatorTest, ConstantsRunNumbersAndAngleSuffixes) {
  TConstantRecord g;
  g.Name = "g#";
  g.SIValue = 9.807L;
  g.EnglishValue = 32.174L;
  ConstantList = {g};
  Code constant;
  constant.Word(op::kNamedConstant).Word(0);
  EXPECT_EQ(constant.Run(), 9.807L);
  UnitSystem.English = 1;
  EXPECT_EQ(constant.Run(), 32.174L);

  Solver.CurrentTableRun = 3;
  Code run;
  run.Word(op::kTableRun);
  EXPECT_EQ(run.Run(), 3);

  // 180deg in radians, 3.14159265359rad in degrees.
  UnitSystem.AngleFactor = 1;
  Code degrees;
  degrees.Num(180).Op(op::kDegreesSuffix);
  EXPECT_EQ(degrees.Run(), 3.14159265359L);
  UnitSystem.AngleFactor = 3.14159265358979323846L / 180;
  EXPECT_EQ(degrees.Run(), 180);
  Code radians;
  radians.Num(3.14159265359L).Op(op::kRadiansSuffix);
  EXPECT_NEAR(static_cast<double>(radians.Run()), 180, 1E-12);
}

// The conditions of IF statements in Function and Procedure bodies.
TEST_F(EvaluatorTest, RelationsOfRoutineIfStatements) {
  struct Case {
    int32_t kind;
    Extended left, right, want;
  } cases[] = {
      {op::sub::kEqual, 1, 1 + 5E-11L, 1},
      {op::sub::kEqual, 1, 1 + 3E-10L, 0},
      {op::sub::kNotEqual, 1, 1 + 3E-10L, 1},
      {op::sub::kEqual, -1, 1, 0},
      {op::sub::kEqual, 0, 0, 1},
      {op::sub::kLess, 1, 2, 1},
      {op::sub::kGreaterEqual, 2, 2, 1},
      {op::sub::kGreater, 2, 2, 0},
      {op::sub::kAnd, 1, 0, 0},
      {op::sub::kOr, 1, 0, 1},
      {op::sub::kAnd, 0.9999999L, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Code code;
    code.Num(c.kind).Num(c.left).Num(c.right).Op(op::kIfRelation);
    EXPECT_EQ(code.Run(), c.want);
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }

  Code notLogical;
  notLogical.Num(op::sub::kAnd).Num(2).Num(1).Op(op::kIfRelation);
  EXPECT_EQ(notLogical.Run(), -999);
  EXPECT_EQ(Err.CalcErrorCode, 380);
  EXPECT_EQ(Err.CalcErrorContext, 176);
  EXPECT_EQ(GetMessageText(380), "AND and OR may only be used for logical comparisons");

  ClearError();
  Code missing;
  missing.Num(1).Num(2).Op(op::kIfRelation);
  EXPECT_EQ(missing.Run(), -999);
  EXPECT_EQ(Err.CalcErrorCode, 89);
  EXPECT_EQ(GetMessageText(89), "Unrecognized boolean operator in an IF statement.");
}

TEST_F(EvaluatorTest, EscapeStopsTheEvaluation) {
  Err.CancelRequested = true;
  ui.now += 1000;
  Code code;
  code.Num(1);
  EXPECT_EQ(code.Run(), 1.0L);
  EXPECT_EQ(Err.CalcErrorCode, 58);
}

// The Newton sweeps run plain equations from their direct form: every
// result, scale, relative residual and stop must be the interpreter's.
TEST_F(EvaluatorTest, TheDirectFormLeavesWhatTheInterpreterLeaves) {
  const int32_t y = Var("y", 3);
  const int32_t z = Var("z", -8);
  const int32_t w = Var("w", -1.1L);
  struct Case {
    const char* what;
    std::function<void(Code&)> write;
  } cases[] = {
      {"squares and cubes that round", [&](Code& c) {
         c.Var(w).Num(2).Op(op::kPower).Var(w).Num(3).Op(op::kPower).Op(op::kMinus);
         c.Num(1E-3L).Var(w).Op(op::kTimes).Num(3).Op(op::kPower).Op(op::kPlus);
         c.Var(w).Num(1).Op(op::kPower).Op(op::kEquals);
       }},
      {"chain row", [&](Code& c) {
         c.Var(z).Num(2).Var(y).Op(op::kTimes).Op(op::kMinus).Num(99980001).Op(op::kTimes);
         c.Var(y).Num(3).Op(op::kPower).Var(y).Op(op::kPlus).Op(op::kMinus).Num(1).Op(op::kPlus);
         c.Num(0).Op(op::kEquals);
       }},
      {"quotient and unary minus", [&](Code& c) {
         c.Op(op::kOpenParenthesis).Var(y).Op(op::kUnaryMinus).Num(7).Op(op::kDivide);
         c.Op(op::kCloseParenthesis).Var(z).Op(op::kEquals).Op(op::kEndMark);
       }},
      {"no equals sign keeps the old scale", [&](Code& c) {
         c.Var(y).Num(0.1L).Op(op::kPlus);
       }},
      {"an equals sign before the last step", [&](Code& c) {
         c.Var(y).Num(0.1L).Op(op::kEquals).Num(3).Op(op::kTimes);
       }},
      {"two equals signs, the second at the end", [&](Code& c) {
         c.Var(y).Num(0.1L).Op(op::kEquals).Var(y).Op(op::kMinus).Num(2).Op(op::kEquals);
       }},
      {"two equals signs between sums", [&](Code& c) {
         c.Var(y).Var(y).Num(1).Op(op::kPlus).Op(op::kEquals);
         c.Var(y).Var(y).Num(2).Op(op::kTimes).Op(op::kMinus).Op(op::kEquals);
       }},
      {"fractional power", [&](Code& c) {
         c.Var(y).Num(0.37L).Op(op::kPower).Num(1).Op(op::kEquals);
       }},
      {"division by zero", [&](Code& c) {
         c.Var(y).Num(0).Op(op::kDivide).Num(1).Op(op::kEquals);
       }},
      {"whole exponents on negative and zero bases", [&](Code& c) {
         c.Var(z).Num(-3).Op(op::kPower).Num(0).Num(0).Op(op::kPower).Op(op::kPlus);
         c.Num(0).Num(2).Op(op::kPower).Op(op::kPlus).Var(y).Num(64).Op(op::kPower);
         c.Op(op::kEquals);
       }},
      {"cube of -0", [&](Code& c) {
         c.Num(-0.0L).Num(3).Op(op::kPower).Num(0).Op(op::kEquals);
       }},
      {"square of -0 less cube of -0", [&](Code& c) {
         c.Num(-0.0L).Num(2).Op(op::kPower).Num(-0.0L).Num(3).Op(op::kPower).Op(op::kMinus);
         c.Num(-0.0L).Op(op::kEquals);
       }},
      {"division by a difference of zero", [&](Code& c) {
         c.Var(y).Var(y).Var(y).Op(op::kMinus).Op(op::kDivide).Num(1).Op(op::kEquals);
       }},
      {"negative base, exponent summed", [&](Code& c) {
         c.Var(z).Num(0.25L).Num(0.25L).Op(op::kPlus).Op(op::kPower).Num(1).Op(op::kEquals);
       }},
      {"negative base, fractional exponent", [&](Code& c) {
         c.Var(z).Num(0.5L).Op(op::kPower).Var(y).Op(op::kEquals);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Code interpreted, directCode;
    c.write(interpreted);
    c.write(directCode);
    TEquationRecord& direct = directCode.e;
    std::vector<TDirectOp> ops(1);  // forms are appended after what is there
    ASSERT_TRUE(AppendDirectForm(direct, Main(), ops));
    interpreted.e.Scale = direct.Scale = 5;
    ClearError();
    const Extended want = interpreted.Run();
    const int32_t code = Err.CalcErrorCode, context = Err.CalcErrorContext;
    ClearError();
    Main().LastEquation = nullptr;
    const Extended got = EvaluateDirectForm(direct, ops.data() + 1, ops.size() - 1);
    EXPECT_EQ(got, want);
    EXPECT_EQ(std::signbit(got), std::signbit(want));
    EXPECT_EQ(Err.CalcErrorCode, code);
    EXPECT_EQ(Err.CalcErrorContext, context);
    EXPECT_EQ(direct.Scale, interpreted.e.Scale);
    EXPECT_EQ(direct.RelResidual, interpreted.e.RelResidual);
    EXPECT_EQ(Main().LastEquation, &direct);

    // The Jacobian's runs with y moved: a run made gives the guarded run's
    // value, and one not made leaves y and the error state as they were.
    Extended& yValue = Main().Variable(y).Value;
    const Extended yBefore = yValue;
    yValue = 2.5L;
    ClearError();
    const Extended guarded = EvaluateDirectFormSafe(direct, ops.data() + 1, ops.size() - 1);
    const bool runs = Err.CalcErrorCode == 0 && std::isfinite(guarded);
    yValue = yBefore;
    ClearError();
    Evaluator.LastErrorEquation = nullptr;
    Main().LastEquation = nullptr;
    Evaluator.BreakPollCounter = 7;
    TDirectMove move{&yValue, 2.5L, 0};
    EXPECT_EQ(RunDirectMoves(direct, ops.data() + 1, ops.size() - 1, &move, 1), runs ? 1u : 0u);
    EXPECT_EQ(yValue, yBefore);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(Evaluator.BreakPollCounter, runs ? 8u : 7u);
    if (runs) {
      EXPECT_EQ(move.Result, guarded);
      EXPECT_EQ(Main().LastEquation, &direct);
    }

    // The block's residual sweep: its run leaves what the guarded run left,
    // or where it is not made, the error state and the relative residual as
    // they were.
    ClearError();
    const Extended residual = EvaluateDirectFormSafe(direct, ops.data() + 1, ops.size() - 1);
    const bool swept = Err.CalcErrorCode == 0 && std::isfinite(residual);
    const Extended scale = direct.Scale, relative = direct.RelResidual;
    const TDirectRow row{&direct, ops.data() + 1, static_cast<uint32_t>(ops.size() - 1)};

    // It takes the residual into the equation, the row's slot and the
    // largest relative residual.
    ClearError();
    direct.RelResidual = 12345;
    direct.Residual = 678;
    Evaluator.BreakPollCounter = 7;
    TEquationRecord* const holds[] = {&direct};
    Extended slot = 0, largest = 0;
    EXPECT_EQ(SweepDirectResiduals(&row, holds, 1, &slot, largest), swept ? 1u : 0u);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(Evaluator.BreakPollCounter, swept ? 8u : 7u);
    if (swept) {
      EXPECT_EQ(slot, residual);
      EXPECT_EQ(std::signbit(slot), std::signbit(residual));
      EXPECT_EQ(direct.Residual, residual);
      EXPECT_EQ(direct.Scale, scale);
      EXPECT_EQ(direct.RelResidual, relative);
      EXPECT_EQ(largest, std::fabs(relative) > 0 ? relative : 0);
    } else {
      EXPECT_EQ(direct.Residual, 678);
      EXPECT_EQ(direct.RelResidual, 12345);
      EXPECT_EQ(largest, 0);
    }
  }

  // Whatever needs the interpreter, or ends in its syntax error, has no
  // direct form, and the list is left as it was.
  Code function, twoLeft, poolShort, unknownVariable, tooFew, noIndex, tooDeep;
  function.Var(y).Op(op::kSqrt).Num(1).Op(op::kEquals);
  twoLeft.Var(y).Num(2);
  poolShort.Var(y).Word(op::kConstant).Op(op::kEquals);
  unknownVariable.Var(y).Var(99).Op(op::kEquals);
  tooFew.Num(2).Op(op::kTimes);
  noIndex.Var(y).Num(1).Op(op::kEquals).Word(op::kVariable);
  // 64 values on the stack at once: more than a direct form holds.
  for (int i = 0; i < kDirectDepthLimit; ++i) tooDeep.Var(y);
  for (int i = 1; i < kDirectDepthLimit; ++i) tooDeep.Op(op::kPlus);
  for (Code* code :
       {&function, &twoLeft, &poolShort, &unknownVariable, &tooFew, &noIndex, &tooDeep}) {
    std::vector<TDirectOp> ops(2);
    EXPECT_FALSE(AppendDirectForm(code->e, Main(), ops));
    EXPECT_EQ(ops.size(), 2u);
  }

  // Long codes whose stacks stay within the limit, one value short of it
  // and shallow, run as the interpreter runs them.
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "deep" : "shallow");
    Code interpreted, directCode;
    for (Code* c : {&interpreted, &directCode}) {
      c->Var(y);
      for (int i = 1; i < kDirectDepthLimit - 1; ++i) {
        c->Num(i / 8.0L);
        if (!deep) c->Op(op::kMinus);
      }
      if (deep)
        for (int i = 1; i < kDirectDepthLimit - 1; ++i) c->Op(op::kDivide);
      c->Num(3).Op(op::kEquals);
    }
    std::vector<TDirectOp> ops;
    ASSERT_TRUE(AppendDirectForm(directCode.e, Main(), ops));
    ClearError();
    const Extended want = interpreted.Run();
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(EvaluateDirectForm(directCode.e, ops.data(), ops.size()), want);
  }
}

// The Jacobian's runs are left to the guarded run where it would poll the
// break key or find a warning to clear, and stop there.
TEST_F(EvaluatorTest, TheJacobiansRunsLeaveThePollAndWarningsToTheGuardedRun) {
  const int32_t y = Var("y", 3);
  Code code;
  code.Var(y).Num(2).Op(op::kTimes).Num(1).Op(op::kEquals);
  std::vector<TDirectOp> ops;
  ASSERT_TRUE(AppendDirectForm(code.e, Main(), ops));
  Extended& yValue = Main().Variable(y).Value;
  TDirectMove moves[3] = {{&yValue, 4, 0}, {&yValue, 5, 0}, {&yValue, 6, 0}};
  ClearError();
  Evaluator.LastErrorEquation = nullptr;
  Evaluator.BreakPollCounter = 255;
  EXPECT_EQ(RunDirectMoves(code.e, ops.data(), ops.size(), moves, 3), 1u);
  EXPECT_EQ(moves[0].Result, 7);
  EXPECT_EQ(Evaluator.BreakPollCounter, 256u);
  EXPECT_EQ(yValue, 3);

  Evaluator.BreakPollCounter = 1;
  SetError(-kErrWarningText);
  EXPECT_EQ(RunDirectMoves(code.e, ops.data(), ops.size(), moves, 3), 0u);
  EXPECT_EQ(Err.CalcErrorCode, -kErrWarningText);
  EXPECT_EQ(Evaluator.BreakPollCounter, 1u);
  ClearError();
  EXPECT_EQ(RunDirectMoves(code.e, ops.data(), ops.size(), moves, 3), 3u);
  EXPECT_EQ(moves[2].Result, 11);

  // A residual sweep stops alike, and leaves the last row it ran as the
  // unit's last equation.
  Code other;
  other.Var(y).Num(3).Op(op::kTimes).Num(1).Op(op::kEquals);
  std::vector<TDirectOp> otherOps;
  ASSERT_TRUE(AppendDirectForm(other.e, Main(), otherOps));
  const auto size = static_cast<uint32_t>(ops.size());
  const TDirectRow rows[3] = {{&code.e, ops.data(), size},
                              {&other.e, otherOps.data(), static_cast<uint32_t>(otherOps.size())},
                              {&code.e, ops.data(), size}};
  TEquationRecord* const held[3] = {&code.e, &other.e, &code.e};
  Extended residuals[3] = {0, 0, 0};
  Extended largestResidual = 0;
  Main().LastEquation = nullptr;
  Evaluator.BreakPollCounter = 254;
  EXPECT_EQ(SweepDirectResiduals(rows, held, 3, residuals, largestResidual), 2u);
  EXPECT_EQ(residuals[0], 5);
  EXPECT_EQ(residuals[1], 8);
  EXPECT_EQ(Evaluator.BreakPollCounter, 256u);
  EXPECT_EQ(Main().LastEquation, &other.e);
  Main().LastEquation = nullptr;
  EXPECT_EQ(SweepDirectResiduals(rows, held, 3, residuals, largestResidual), 0u);
  EXPECT_EQ(Evaluator.BreakPollCounter, 256u);
  EXPECT_EQ(Main().LastEquation, nullptr);

  // The block's sweep stops also before a row that no longer holds the
  // block's equation or has no operations; of relative residuals equal in
  // size the first is the largest.
  struct SweepCase {
    const char* what;
    TEquationRecord* holds[3];
    uint32_t firstCount;
    Extended largest;
    std::size_t made;
    Extended largestAfter;
  } sweeps[] = {
      {"all held", {&code.e, &other.e, &code.e}, size, -8, 3, -8},
      {"the second row holds another equation", {&code.e, &code.e, &code.e}, size, -1, 1, 5},
      {"the first row has no operations", {&code.e, &other.e, &code.e}, 0, 0, 0, 0},
  };
  for (const SweepCase& c : sweeps) {
    SCOPED_TRACE(c.what);
    TDirectRow swept[3] = {rows[0], rows[1], rows[2]};
    swept[0].Count = c.firstCount;
    code.e.Residual = other.e.Residual = 0;
    for (const bool store : {true, false}) {
      Extended slots[3] = {-1, -1, -1};
      Extended largest = c.largest;
      Main().LastEquation = nullptr;
      Evaluator.BreakPollCounter = 1;
      EXPECT_EQ(SweepDirectResiduals(swept, c.holds, 3, store ? slots : nullptr, largest), c.made);
      EXPECT_EQ(largest, c.largestAfter);
      EXPECT_EQ(Evaluator.BreakPollCounter, 1 + c.made);
      EXPECT_EQ(Main().LastEquation, c.made > 0 ? swept[c.made - 1].Equation : nullptr);
      const Extended want[3] = {5, 8, 5};
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(slots[i], store && i < c.made ? want[i] : -1) << i;
      EXPECT_EQ(code.e.Residual, c.made > 0 ? 5 : 0);
    }
  }
}

// A run of a direct form that ends in no finite value names its fault as
// the interpreter's run does, whatever flags earlier arithmetic left raised.
// A sweep of the Jacobian by columns runs each row with its column's value
// moved, giving the guarded run's value, and puts every value back; where a
// run would stop or end in no finite value it gives up whole, counting
// nothing, for the sweep by rows to find which.
TEST_F(EvaluatorTest, TheJacobiansSweepByColumnsGivesTheGuardedRunsOrNone) {
  const int32_t y = Var("y", 2);
  const int32_t z = Var("z", -3);
  Code codes[6];
  codes[0].Var(y).Num(3).Op(op::kPower).Var(z).Op(op::kTimes).Num(1).Op(op::kEquals);
  codes[1].Var(z).Var(y).Op(op::kDivide).Var(y).Num(1.5L).Op(op::kPower).Op(op::kMinus);
  codes[1].Num(0).Op(op::kEquals);
  codes[2].Num(1).Var(y).Num(2.5L).Op(op::kMinus).Op(op::kDivide).Var(z).Op(op::kEquals);
  codes[3].Var(y).Num(64).Op(op::kPower).Num(1E4920L).Op(op::kTimes).Var(z).Op(op::kEquals);
  // An "=" that takes its right side from the stack, and a code with none.
  codes[4].Var(y).Var(z).Op(op::kTimes).Var(y).Var(z).Num(2).Op(op::kDivide).Op(op::kMinus);
  codes[4].Op(op::kEquals);
  codes[5].Var(y).Var(z).Num(0.5L).Op(op::kTimes).Op(op::kMinus);
  std::vector<TDirectOp> ops[6];
  TDirectRow rows[6];
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(AppendDirectForm(codes[i].e, Main(), ops[i]));
    rows[i] = {&codes[i].e, ops[i].data(), static_cast<uint32_t>(ops[i].size())};
  }
  Extended& yValue = Main().Variable(y).Value;
  Extended& zValue = Main().Variable(z).Value;
  const TDirectMove moveY{&yValue, 2.5L, 0}, moveZ{&zValue, -2, 0};
  const std::vector<TDirectRun> twoColumns = {{&rows[0], &moveY},
                                              {&rows[1], &moveY},
                                              {&rows[0], &moveZ},
                                              {&rows[1], &moveZ},
                                              {&rows[2], &moveZ}};
  struct Case {
    const char* what;
    std::vector<TDirectRun> runs;
    uint32_t poll;
    bool made;
  };
  const Case cases[] = {
      {"two columns", twoColumns, 7, true},
      {"two columns, the second run polling", twoColumns, 255, true},
      {"a division by zero", {{&rows[0], &moveY}, {&rows[2], &moveY}, {&rows[1], &moveZ}}, 7,
       false},
      {"no finite value", {{&rows[0], &moveZ}, {&rows[3], &moveY}}, 7, false},
      {"no finite value among the first four of five",
       {{&rows[0], &moveY}, {&rows[1], &moveY}, {&rows[3], &moveY}, {&rows[1], &moveZ},
        {&rows[2], &moveZ}},
       7, false},
      {"a popping \"=\"", {{&rows[4], &moveY}, {&rows[1], &moveY}, {&rows[4], &moveZ}}, 255,
       true},
      {"a row without \"=\"", {{&rows[4], &moveY}, {&rows[5], &moveY}, {&rows[5], &moveZ}}, 7,
       true},
  };
  // Where every row ends in its "=" the sweep may be told so: it then gives
  // the same.
  ASSERT_TRUE(DirectFormEndsAtEquals(rows[4].Ops, rows[4].Count));
  ASSERT_FALSE(DirectFormEndsAtEquals(rows[5].Ops, rows[5].Count));
  auto allEndAtEquals = [](const std::vector<TDirectRun>& runs) {
    for (const TDirectRun& run : runs)
      if (!DirectFormEndsAtEquals(run.Row->Ops, run.Row->Count)) return false;
    return true;
  };
  for (const Case& c : cases) {
    for (const bool toEquals : {false, true}) {
      if (toEquals && !allEndAtEquals(c.runs)) continue;
      SCOPED_TRACE(std::string(c.what) + (toEquals ? ", told all end in \"=\"" : ""));
      ClearError();
      Evaluator.LastErrorEquation = nullptr;
      Main().LastEquation = nullptr;
      Evaluator.BreakPollCounter = c.poll;
      std::vector<Extended> results(c.runs.size(), 0);
      const std::size_t n = c.runs.size();
      EXPECT_EQ(RunDirectSweep(c.runs.data(), n, results.data(), toEquals), c.made ? n : 0u);
      EXPECT_EQ(yValue, 2);
      EXPECT_EQ(zValue, -3);
      EXPECT_EQ(Err.CalcErrorCode, 0);
      EXPECT_EQ(Evaluator.BreakPollCounter, c.poll + (c.made ? n : 0u));
      // The run that polls leaves its row as the last equation, as the guarded run does.
      EXPECT_EQ(Main().LastEquation, c.poll == 255 ? c.runs[1].Row->Equation : nullptr);
      if (!c.made) continue;
      for (std::size_t i = 0; i < n; ++i) {
        const TDirectRun& run = c.runs[i];
        const Extended old = *run.Move->Value;
        *run.Move->Value = run.Move->To;
        const TDirectRow& row = *run.Row;
        const Extended want = EvaluateDirectFormSafe(*row.Equation, row.Ops, row.Count);
        *run.Move->Value = old;
        EXPECT_EQ(results[i], want) << i;
      }
    }
  }
  // Nothing runs with an error pending.
  SetError(-kErrWarningText);
  Extended result = 0;
  EXPECT_EQ(RunDirectSweep(twoColumns.data(), 1, &result), 0u);
  EXPECT_EQ(Err.CalcErrorCode, -kErrWarningText);
  ClearError();
}

TEST_F(EvaluatorTest, FaultsOfTheDirectFormAreNamedAsTheInterpretersAre) {
  const int32_t y = Var("y", 1E3000L);
  struct Case {
    const char* what;
    std::function<void(Code&)> write;
    int32_t code;
  } cases[] = {
      {"overflow", [&](Code& c) { c.Var(y).Num(3).Op(op::kPower).Num(1).Op(op::kEquals); }, 319},
      {"invalid", [&](Code& c) {
         c.Num(INFINITY).Num(INFINITY).Op(op::kMinus).Num(1).Op(op::kEquals);
       }, 317},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Code interpreted, directCode;
    c.write(interpreted);
    c.write(directCode);
    std::vector<TDirectOp> ops;
    ASSERT_TRUE(AppendDirectForm(directCode.e, Main(), ops));
    ClearError();
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_EQ(EvaluateEquationSafe(interpreted.e, 0), 1.0L);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    ClearError();
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_EQ(EvaluateDirectFormSafe(directCode.e, ops.data(), ops.size()), 1.0L);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    EXPECT_EQ(Main().LastEquation, &directCode.e);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace kyv
