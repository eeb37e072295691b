// The built-in functions as the user writes them: each equation is compiled
// from its text and evaluated, and the test reads the value, the message or
// the string the user would see.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "compiler/builtin_special_forms.h"
#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/string_values.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "solver/evaluator.h"
#include "solver/solver_services.h"

namespace kyv {
namespace {

// Compiles single equations from their text and evaluates them directly, without running a solve.
// The helpers stack: Compiled leaves one equation record, Value evaluates it with x at 0, Text
// takes that value as an index into the string table, and Message returns whatever error code
// remains. They work through shared globals such as Err, Compile and UnitSystem, so a test must
// read a message before it compiles the next equation. Variables made by an earlier equation of
// the same test stay in place, so a test can compile an equation just to create a variable, set
// its value by hand and then use it.
class FunctionOpcodesTest : public testing::CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // The function table outlives a single test, so it is built only when nothing in this process
    // has filled it yet.
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    Evaluator = TEvaluatorState{};
    UnitSystem = TUnitSystem{};
  }
  void TearDown() override {
    UnitSystem = TUnitSystem{};
    Evaluator = TEvaluatorState{};
    // The uncertainty test switches this on. Left on, it would make UNCERTAINTY return a
    // variable's stored uncertainty in later tests, where 0 is expected outside such a run.
    Solver.UncertaintyRunning = false;
    CompileTest::TearDown();
  }

  // Compiles one equation of the main program and returns its record, or
  // null with the compile's message pending.
  TEquationRecord* Compiled(const std::string& equation) {
    // Success is judged below by the error code alone, so a code left by an earlier expected
    // failure would make a good equation look broken.
    ClearError();
    CompilePlainEquation(equation, 0, false, 1, static_cast<int32_t>(equation.size()));
    if (Err.CalcErrorCode != 0) return nullptr;
    return Compile.CurrentEquation;
  }

  // The value of the expression, read off the residual of x = expression at x = 0.
  Extended Value(const std::string& expression) {
    // The residual is the left side minus the right side. For MOD(7.5, 2) at x = 0 it is 0 - 1.5 =
    // -1.5, and the negation on return gives back 1.5.
    TEquationRecord* e = Compiled("x = " + expression);
    if (!e) {
      // ADD_FAILURE does not leave the function, so a value must still be returned. The loops over
      // cases then carry on with their next expression.
      ADD_FAILURE() << expression << " does not compile: message " << Err.CalcErrorCode;
      return EmptyValue;
    }
    // Calls within a test share the one variable x, so it is set to 0 before each evaluation. Any
    // other value would be subtracted from the result.
    Var("x")->Value = 0;
    return -EvaluateEquation(*e);
  }

  // The text of the string that the expression gives.
  std::string Text(const std::string& expression) {
    Extended index = Value(expression);
    // String results travel as floating-point table indices. Rounding to the nearest integer keeps
    // a value a hair below the index from selecting the entry before it.
    return GetStringValue(static_cast<int32_t>(std::lround(index)));
  }

  // The message number that compiling and evaluating x = expression leaves.
  int32_t Message(const std::string& expression) {
    // Unlike in Value, an equation that does not compile is no test failure here. Control falls
    // through to the return, so one table of cases can hold compile errors and evaluation errors
    // alike.
    if (TEquationRecord* e = Compiled("x = " + expression)) {
      // In complex mode x is held as its two parts.
      if (TVariableRecord* x = Var("x")) x->Value = 0;
      // Only the side effect on Err matters, so the residual is dropped.
      EvaluateEquation(*e);
    }
    return Err.CalcErrorCode;
  }
};

::testing::AssertionResult Near(Extended got, Extended want, Extended relative) {
  // The tolerance is relative, except that a wanted 0 would leave no room at all and is therefore
  // compared absolutely. Wanting 212 at 1E-15 allows 2.12E-13, while wanting 0 allows 1E-15.
  const Extended scale = want == 0 ? 1 : std::fabs(want);
  // A NaN result ends up in the failure branch, because no comparison with NaN holds.
  if (std::fabs(got - want) <= relative * scale) return ::testing::AssertionSuccess();
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "got %.18Lg, want %.18Lg", got, want);
  return ::testing::AssertionFailure() << buffer;
}

TEST_F(FunctionOpcodesTest, FunctionsGiveTheirValues) {
  // The Bessel functions are polynomial approximations good to 1E-7, and
  // angles in degrees go through the program's twelve-digit pi.
  constexpr Extended kBessel = 1E-7L, kAngle = 1E-12L;
  // Rows that give no tolerance take the default of 1E-15. The rows also pin down conventions: IF
  // picks its third, fourth or fifth argument as the first is less than, equal to or greater than
  // the second; ROUND takes halves away from zero; MOD keeps the sign of its first argument;
  // STRINGPOS counts from 1 and gives 0 when nothing is found.
  struct Case {
    const char* expression;
    Extended want;
    Extended tolerance = 1E-15L;
  } cases[] = {
      {"ERF(1)", 0.84270079294971486934L},
      {"BESSEL_I0(2)", 2.2795853023360672674L, kBessel},
      {"BESSEL_J1(1)", 0.44005058574493351596L, kBessel},
      {"ARCSINH(1)", 0.88137358701954302523L},
      // Beyond the reach of ln(x + sqrt(x^2 + 1)).
      {"ARCSINH(-1E20)", -46.744849040440862401L},
      {"ARCCOSH(2)", 1.3169578969248167086L},
      {"ARCTANH(0.5)", 0.54930614433405484570L},
      {"STRINGVAL(' 4.25 ')", 4.25L},
      {"AVERAGE(2, 4, 9)", 5},
      {"MIN(3, -1, 2)", -1},
      {"MAX(3, -1, 2)", 3},
      {"IF(3, 3, 1, 2, 3)", 2},
      {"IF(1, 1, 10, 20, 30)", 20},
      {"IF(2, 1, 10, 20, 30)", 30},
      {"IF(0, 1, 10, 20, 30)", 10},
      {"MOD(7.5, 2)", 1.5L},
      {"MOD(-7, 3)", -1},
      {"ROUND(2.5)", 3},
      {"ROUND(-2.5)", -3},
      {"TRUNC(-2.7)", -2},
      {"STEP(0)", 1},
      {"STEP(-0.1)", 0},
      // Angles in degrees, the default unit system.
      {"SIN(30)", 0.5L},
      {"COS(60)", 0.5L},
      {"TAN(45)", 1},
      {"ARCTAN(1)", 45},
      {"ARCSIN(1)", 90, kAngle},
      {"LOG10(1000)", 3},
      {"LN(EXP(2))", 2},
      {"SQRT(16)", 4},
      {"ABS(-3)", 3},
      {"SINH(1)", 1.1752011936438014569L},
      {"COSH(1)", 1.5430806348152437785L},
      {"TANH(0.5)", 0.46211715726000975850L},
      {"EXP(-20000)", 0},
      {"CONVERTTEMP(C, F, 100)", 212},
      {"CONVERTTEMP('k', 'C', 0)", -273.15L},
      {"CONVERTTEMP(R, K, 180)", 100},
      {"STRINGLEN('abcd')", 4},
      {"STRINGPOS('cd', 'abcde')", 3},
      {"STRINGPOS('x', 'abcde')", 0},
      {"UNITSYSTEM('SI')", 1},
      {"UNITSYSTEM('Eng')", 0},
      {"UNITSYSTEM('Deg')", 1},
      {"PRODUCT(j, j=1,4)", 24},
      {"SUM(j^2, j=1,3) + 1", 15},
  };
  for (const auto& c : cases) {
    // Names the expression in every failure reported from this pass, since the line number is the
    // same for all rows.
    SCOPED_TRACE(c.expression);
    EXPECT_TRUE(Near(Value(c.expression), c.want, c.tolerance));
    // A correct number is not enough: an evaluation that returns the right value but leaves a
    // message pending fails here.
    EXPECT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  }
}

TEST_F(FunctionOpcodesTest, ArgumentsOutOfRangeGiveTheirMessages) {
  // A null text checks the number alone. It serves UNITSYSTEM('Metric'), which shares message 181
  // with the row above it, where the wording is already compared.
  struct Case {
    const char* expression;
    int32_t message;
    const char* text;
  } cases[] = {
      {"ARCCOSH(0.5)", 329, "Arccosh argument is out of range."},
      {"ARCCOSH(-2)", 329, "Arccosh argument is out of range."},
      {"ARCTANH(1)", 329, "Arccosh argument is out of range."},
      {"EXP(20000)", 323, "This number is too large for KYV to handle!"},
      {"SINH(-10001)", 323, "This number is too large for KYV to handle!"},
      {"LOG10(0)", 6,
       "Evaluation of this equation resulted in a logarithm of a number less than or equal to "
       "zero.  Try setting variable limits with the Variable Information command."},
      {"SQRT(-1)", 8,
       "A square root of a negative number was attempted in this equation.  Try setting "
       "variable limits with the Variable Information command."},
      {"ARCSIN(1.5)", 11,
       "The argument to the Arcsin or Arccos function must be less than or equal to one in "
       "absolute value."},
      {"MOD(7, 0)", 4, "Evaluation of this equation resulted in division by zero."},
      {"STRINGVAL('abc')", 562, "The STRINGVAL function was unable to convert abc into a number."},
      {"CONVERTTEMP(X, F, 1)", 496,
       "The first two arguments to the ConvertTemp function must be C, F, K, or R."},
      {"RANDOM(0, 1)", 623,
       "The RANDOM function can only be used within Functions and Procedures."},
      {"BESSEL_J0(-4)", 226,
       "The argument to the Bessel_J0 function is out of the allowable range."},
      {"REAL(2)", 262,
       "Real, imag, magnitude, and angle are only available in complex number mode.  Enable the "
       "complex number option in the Preferences dialog"},
      // Caught while compiling.
      {"MOD(1)", 312, "The mod function should have 2 argument(s)."},
      {"CONVERTTEMP(C, F)", 497,
       "The ConvertTemp function expects 3 arguments.  The first two indicate the temperature "
       "scales, e.g., ConvertTemp(C,F,100)."},
      {"UNITSYSTEM(SI)", 181,
       "The argument to the UnitSystem function must be in single quotes.  Legal arguments are "
       "'SI', 'Eng',  'Mass', 'Molar',  'Deg', 'Rad', 'kPa', 'bar', 'psia', 'atm', 'C', 'K', "
       "'F', and 'R'."},
      {"UNITSYSTEM('Metric')", 181, nullptr},
      {"SUM(j, j=3,1)", 235,
       "The lower limit in this SUM or PRODUCT function is greater than the upper limit."},
      {"SUM(SUM(k, k=1,2), j=1,2)", 231,
       "The SUM function cannot be nested within other SUM or PRODUCT functions."},
      {"PRODUCT(j, 3)", 233,
       "Syntax error detected:  PRODUCT cannot be used as a variable name.  The PRODUCT "
       "function must be of the following form: PRODUCT(X[i], i=1,5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    Postfix.PendingTexts.clear();
    EXPECT_EQ(Message(c.expression), c.message);
    if (c.text) {
      // The lookup takes only the number, yet some texts quote the failing equation, such as the
      // abc of message 562 or the name and count in 312. Those details come from the state the
      // last call left, so the text is read before the next case runs.
      EXPECT_EQ(GetMessageText(c.message), c.text);
    }
  }
}

// COPY$ takes a start counted from 1 and a length. From 'abcdef', start 2 and length 3 give
// characters 2 to 4, "bcd"; a length past the end is cut, so 5 and 9 give "ef"; a start past the
// end gives an empty string and no message.
TEST_F(FunctionOpcodesTest, StringFunctionsStoreTheirResults) {
  EXPECT_EQ(Text("STRING$(3.14159)"), "3.142");
  EXPECT_EQ(Text("CONCAT$('ab', 'cd')"), "abcd");
  EXPECT_EQ(Text("COPY$('abcdef', 2, 3)"), "bcd");
  EXPECT_EQ(Text("COPY$('abcdef', 5, 9)"), "ef");
  EXPECT_EQ(Text("COPY$('abcdef', 9, 1)"), "");
  EXPECT_EQ(Text("UPPERCASE$('Kyv 1')"), "KYV 1");
  EXPECT_EQ(Text("LOWERCASE$('Kyv 2')"), "kyv 2");
}

TEST_F(FunctionOpcodesTest, ListFunctionsTakeArrayRanges) {
  // This equation is compiled only to create the three array elements and is not evaluated. Their
  // values are set by hand to 10, 20 and 30.
  ASSERT_NE(Compiled("y[1] + y[2] + y[3] = 0"), nullptr);
  for (int i = 1; i <= 3; ++i) Var("y[" + std::to_string(i) + "]")->Value = i * 10;
  EXPECT_EQ(Value("SUM(y[1..3])"), 60);
  EXPECT_EQ(Value("MAX(y[1..3], 25)"), 30);
  // A range counts as its elements, not as one argument: (5 + 20 + 30) / 3 = 55 / 3.
  EXPECT_EQ(Value("AVERAGE(5, y[2..3])"), 55.0L / 3);
  // The indexed form evaluates its body for each i: 10*1 + 20*2 + 30*3 = 140.
  EXPECT_EQ(Value("SUM(y[i]*i, i=1,3)"), 140);
  // The list form keeps a record of what was written, for the display.
  TEquationRecord* e = Compiled("x = MAX(y[1..3], 25)");
  ASSERT_NE(e, nullptr);
  // Stops the test before the indexing below could read an empty list.
  ASSERT_EQ(e->Extras().ArgLists.size(), 1u);
  EXPECT_EQ(e->Extras().ArgLists[0]->Name, "MAX");
  // One count for each argument as written: y[1..3] expands to three elements and the constant 25
  // to one.
  EXPECT_EQ(e->Extras().ArgLists[0]->ArgumentCodeCounts, (std::vector<int16_t>{3, 1}));
}

TEST_F(FunctionOpcodesTest, WarningGoesToTheListAndTheEquationGoesOn) {
  Options.DisplayWarnings = 0;  // a WARNING is listed whatever the preference
  // WARNING passes its second argument through unrounded. XXXF2 formats only the listed text, with
  // two decimals, so 3.14159 appears there as 3.14.
  EXPECT_EQ(Value("WARNING('T = XXXF2 too high', 3.14159)"), 3.14159L);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  ASSERT_FALSE(Warnings.Lines.empty());
  EXPECT_EQ(Warnings.Lines[0], "T = 3.14 too high");
  // Listing the warning must not leave the user's preference changed.
  EXPECT_EQ(Options.DisplayWarnings, 0);
}

TEST_F(FunctionOpcodesTest, ErrorStopsWithItsComposedText) {
  // The placeholder is replaced by the value that follows the text. A bare XXX shows 12.5 as it
  // is, XXXE3 gives three decimals in exponential form, so 1234.6 becomes 1.235E+03, and XXXS
  // inserts a string.
  EXPECT_EQ(Message("ERROR('Bad XXX', 12.5)"), 100);
  EXPECT_EQ(Err.CalcErrorText, "Bad 12.5");

  EXPECT_EQ(Message("ERROR('Width XXXE3 out of range.', 1234.6)"), 100);
  EXPECT_EQ(Err.CalcErrorText, "Width 1.235E+03 out of range.");

  ASSERT_NE(Compiled("s$ = 'steam'"), nullptr);
  // Compiling s$ = 'steam' creates the variable without solving for it, so its table index is
  // stored by hand.
  Var("s$")->Value = StoreStringValue("steam");
  EXPECT_EQ(Message("ERROR('No XXXS here', s$)"), 100);
  EXPECT_EQ(Err.CalcErrorText, "No steam here");

  // Without a text: the value and where it stopped.
  EXPECT_EQ(Message("ERROR(12.5)"), 236);
  // ERROR without a text reports under its own number, 236 instead of 100, and names the part of
  // the program it stopped in.
  EXPECT_EQ(Err.CalcErrorText,
            "Calculations have been halted because a parameter is out of range.  The value of "
            "the parameter is 1.2500E+01 in Main. ");
}

// A string value indexes the table however far it has grown: past the old
// code of string constants (20000 plus an index) and past 16 bits.
TEST_F(FunctionOpcodesTest, EveryStringReadsItsOwnTextAtAnyCount) {
  for (const int32_t count : {20001, 65537}) {
    SCOPED_TRACE(count);
    ResetStringValueTable();
    // Filling starts at the current count because a reset table may already hold entries. Each
    // text is different, so that each call adds an entry.
    for (int32_t i = StringValueCount(); i < count; ++i) StoreStringValue("s" + std::to_string(i));
    // Each pass its own variables: a variable is fixed only once.
    const std::string t = "t" + std::to_string(count) + "$", c = "c" + std::to_string(count) + "$";
    ASSERT_NE(Compiled(t + " = 'abcdef'"), nullptr);
    Var(t)->Value = StoreStringValue("abcdef");
    // Confirms that the index really lies beyond the boundary under test. Cut to 16 bits, an index
    // of 65538 would become 2 and read another string.
    ASSERT_GT(Var(t)->Value, count);
    ASSERT_NE(Compiled(c + " = 'c'"), nullptr);
    Var(c)->Value = StoreStringValue("c");

    EXPECT_EQ(Value("STRINGLEN(" + t + ")"), 6);
    EXPECT_EQ(Text("UPPERCASE$(" + t + ")"), "ABCDEF");
    EXPECT_EQ(Value("STRINGLEN(CONCAT$('abc', 'def'))"), 6);
    // The strings compare as equal although their case differs, so IF takes its fourth argument,
    // 2.
    EXPECT_EQ(Value("IF(" + t + ", 'ABCDEF', 1, 2, 3)"), 2);
    // The scale comes from a string variable holding a lowercase c, and 10 degrees C is 10 +
    // 273.15 = 283.15 K.
    EXPECT_TRUE(Near(Value("CONVERTTEMP(" + c + ", 'K', 10)"), 283.15L, 1E-15L));
    EXPECT_EQ(Message("ERROR('Stopped at XXX', 12.5)"), 100);
    EXPECT_EQ(Err.CalcErrorText, "Stopped at 12.5");
    EXPECT_EQ(Message("ERROR('No XXXS here', " + t + ")"), 100);
    EXPECT_EQ(Err.CalcErrorText, "No abcdef here");
  }
}

TEST_F(FunctionOpcodesTest, ComplexModeFunctions) {
  Options.ComplexMode = 1;
  Main().ComplexMode = 1;
  // The real and the imaginary residual of z = expression at z = 0.
  auto value = [&](const std::string& expression, Extended& re, Extended& im) {
    // ASSERT macros need a function that returns void, so the results leave through re and im. If
    // an assertion fails, the caller's zeros stay in place.
    TEquationRecord* e = Compiled("z = " + expression);
    ASSERT_NE(e, nullptr) << expression << ": message " << Err.CalcErrorCode;
    Var("z_r")->Value = 0;
    Var("z_i")->Value = 0;
    re = -EvaluateEquation(*e);
    // The same record yields either residual: a freshly compiled one gives the real part, and
    // setting ComplexPart to 1 selects the imaginary part. For (1 + 2*i)*(3 - i) the two are 3 + 2
    // = 5 and 6 - 1 = 5.
    e->ComplexPart = 1;
    im = -EvaluateEquation(*e);
    ASSERT_EQ(Err.CalcErrorCode, 0) << expression;
  };
  // Some results differ from real mode: SQRT(-4) is 2i instead of message 8, and IMAG keeps its
  // result on the imaginary axis, so IMAG(3 + 4*i) is 4i and not 4.
  struct Case {
    const char* expression;
    Extended re, im;
    Extended tolerance = 1E-15L;
  } cases[] = {
      {"(1 + 2*i)*(3 - i)", 5, 5},
      {"SQRT(-4)", 0, 2},
      {"EXP(LN(3 + 4*i))", 3, 4},
      {"MAGNITUDE(3 + 4*i)", 5, 0},
      {"REAL(3 + 4*i)", 3, 0},
      {"IMAG(3 + 4*i)", 0, 4},
      {"CONJ(3 + 4*i)", 3, -4},
      // Degrees convert through the program's twelve-digit pi.
      {"ANGLEDEG(i)", 90, 0, 1E-12L},
      {"CIS(90)", 0, 1, 1E-12L},
      {"SIN(30)", 0.5L, 0, 1E-12L},
      {"ARCSIN(0.5)", 30, 0, 1E-12L},
      {"ABS(-3*i)", 3, 0},
      // IF chooses a complex value whole.
      {"IF(1, 2, 3*i, 0, 0)", 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    Extended re = 0, im = 0;
    value(c.expression, re, im);
    EXPECT_TRUE(Near(re, c.re, c.tolerance));
    EXPECT_TRUE(Near(im, c.im, c.tolerance));
  }
  // Message 261 serves several functions and its text names the one just refused, so each text is
  // read before the next expression is compiled.
  EXPECT_EQ(Message("MIN(1, 2)"), 261);
  EXPECT_EQ(GetMessageText(261), "MIN and MAX are not implemented for complex numbers.");
  EXPECT_EQ(Message("ROUND(1)"), 261);
  EXPECT_EQ(GetMessageText(261), "ROUND not implemented for complex numbers.");
}

TEST_F(FunctionOpcodesTest, UnitSystemAndUncertaintyReadTheirSettings) {
  UnitSystem.AbsTemperature = 1;
  EXPECT_EQ(Value("UNITSYSTEM('K')"), 1);
  // AbsTemperature stays 1 here. Together with English units it means R, so K turns false.
  UnitSystem.English = 1;
  EXPECT_EQ(Value("UNITSYSTEM('K')"), 0);
  EXPECT_EQ(Value("UNITSYSTEM('R')"), 1);

  ASSERT_NE(Compiled("y = 2"), nullptr);
  Var("y")->Uncertainty = 0.5L;
  // Cleared by hand so that the check below proves that the UNCERTAINTY expression sets it, even
  // though its value outside an uncertainty run is 0.
  BuiltInCalls.UncertaintyUsed = false;
  EXPECT_EQ(Value("UNCERTAINTY(y)"), 0);
  EXPECT_TRUE(BuiltInCalls.UncertaintyUsed);
  Solver.UncertaintyRunning = true;
  EXPECT_EQ(Value("UNCERTAINTY(y)"), 0.5L);
  // A name that no equation of this test defines gives 0 even during an uncertainty run.
  EXPECT_EQ(Value("UNCERTAINTY(nothing)"), 0);
}

}  // namespace
}  // namespace kyv
