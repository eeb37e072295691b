/*
 * Compiles single equations, or short texts through the document, and compares the postfix code,
 * constants, names and errors with expected values. Operands in the code are negative markers: -2
 * is followed by a variable index, while -1 takes the next entry of the separate constant list.
 * Operators are positive numbers that follow their operands, and the equal sign, 7, closes the
 * equation. Results are read from the current equation record, the main program's variables and
 * the global error and warning state, so they must be checked before the next compile.
 */
#include "compiler/infix_to_postfix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/constants.h"
#include "core/number_format.h"
#include "core/opcodes.h"
#include "core/string_values.h"

namespace kyv {
namespace {

class InfixToPostfixTest : public testing::CompileTest {
 protected:
  // Compiles one equation and gives its code with variable indexes
  // replaced by their names' first letters as negative codes are kept.
  TEquationRecord* Compiled(const std::string& text) {
    // A row that fails on purpose leaves its error set; clearing it lets the next compile be
    // judged alone.
    ClearError();
    // The last argument is the zero-based position of the final character, not the length.
    CompilePlainEquation(text, 0, false, 1, static_cast<int32_t>(text.size()) - 1);
    // May be null, so callers test the pointer before using it where a compile can fail.
    return Compile.CurrentEquation;
  }
  int32_t Index(const char* name) { return FindVariableIndex(name); }
};

// Codes 5, 8, 9, 10 and 11 are add, multiply, divide, negate and power. For 2^3^2 the code raises
// 2 to 3 and then 8 to 2, giving 64 and not 512. For -2^2 the negate comes after the power, giving
// -4.
TEST_F(InfixToPostfixTest, OperatorsComeAfterTheirOperandsByPriority) {
  struct Case {
    const char* text;
    std::vector<int32_t> rightCode;  // after "-2 y" and before the final "="
    std::vector<Extended> constants;
  } cases[] = {
      // 2^3^2 is (2^3)^2: left-associative powers.
      {"y=2^3^2", {-1, -1, 11, -1, 11}, {2, 3, 2}},
      // -2^2 is -(2^2).
      {"y=-2^2", {-1, -1, 11, 10}, {2, 2}},
      // 8/4*2 is (8/4)*2.
      {"y=8/4*2", {-1, -1, 9, -1, 8}, {8, 4, 2}},
      {"y=1.5E-3", {-1}, {0.0015L}},
      {"y=2*(-3)", {-1, -1, 10, 8}, {2, 3}},
      {"y=(1+2)*3", {-1, -1, 5, -1, 8}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TEquationRecord* e = Compiled(c.text);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    ASSERT_NE(e, nullptr);
    // Every row has y alone on the left, so the code begins with its marker and index.
    std::vector<int32_t> expected{op::kVariable, Index("y")};
    expected.insert(expected.end(), c.rightCode.begin(), c.rightCode.end());
    expected.push_back(op::kEquals);
    EXPECT_EQ(e->Code, expected);
    // Constants are listed in reading order without signs: 2*(-3) stores 2 and 3, and code 10
    // negates the 3.
    EXPECT_EQ(e->Consts, c.constants);
  }
}

TEST_F(InfixToPostfixTest, VariablesAndStrings) {
  TEquationRecord* e = Compiled("y = a - b + c");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // Subtract, 6, comes before c is loaded, so the result is (a-b)+c and not a-(b+c).
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("y"), -2, Index("a"), -2, Index("b"), 6, -2,
                                           Index("c"), 5, 7}));
  // The stored text has lost the blanks of the source.
  EXPECT_EQ(e->Text, "y=a-b+c");

  e = Compiled("s$ = 'abc'");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // Unlike -2, the marker -5 has no index after it; the string is found through StrConsts.
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("s$"), -5, 7}));
  ASSERT_EQ(e->StrConsts.size(), 1u);
  EXPECT_EQ(GetStringValue(e->StrConsts[0]), "abc");
  EXPECT_EQ(Main().Variable(Index("s$")).IsString, 1);

  e = Compiled("y = 2RAD");
  // The suffix RAD becomes its own code, -14, placed after the constant it applies to.
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("y"), -1, -14, 7}));
}

TEST_F(InfixToPostfixTest, ErrorsOfTheOperandReaders) {
  struct Case {
    const char* text;
    int32_t error;
    const char* message;
  } cases[] = {
      {"y = 2*-3", 3, "There is a syntax error in this equation."},
      {"y = 1.5.3", 9,
       "There is a syntax error in this equation.  This error can occur if the equation is "
       "missing an operator or if a function referred to in the equation is undefined."},
      {"y = 12a", 376, "Illegal character A was encountered while evaluating 12A."},
      {"y = 1+'abc'", 245, "Illegal operation for a string variable or string constant."},
      {"y = a:b", 85,
       "Syntax error.  The colon is a reserved character;  it can only be used in CALL "
       "statements or with labels and assignment statements in FUNCTIONS and  PROCEDURES."},
      {"y = sinx(1)", 378, "Function sinx is not defined."},
      {"y = #x", 16,
       "Illegal variable name:  Variable names must begin with a letter and consist of letters, "
       "numbers and the following characters ! $ % && ~ _ # . @"},
      {"y = A[1]b", 14,
       "Subscripts must be enclosed within square brackets using  only 0-9, +, -, *, / and "
       "variables that have been previously set to constant values. "},
      {"y = x }", 16,
       "Illegal variable name:  Variable names must begin with a letter and consist of letters, "
       "numbers and the following characters ! $ % && ~ _ # . @"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TEquationRecord* e = Compiled(c.text);
    EXPECT_EQ(Err.CalcErrorCode, c.error);
    // Some messages quote the equation, such as the 12A here, so the text is read while this row's
    // error is still the current one.
    EXPECT_EQ(GetMessageText(Err.CalcErrorCode), c.message);
    if (e) {
      // An equation that failed must not count as already solved.
      EXPECT_EQ(e->SolvedAtCompile, 0);
    }
  }
}

// Digits with a decimal separator are read without the general number
// reader; the constant must be the very value that reader gives, to the
// last bit of the extended mantissa, for either separator.
TEST_F(InfixToPostfixTest, DecimalsReadAsTheGeneralReaderReadsThem) {
  const char* tokens[] = {"0",   "7",      "007",    "1.",      ".5",     "0.10",
                          "0.1", "1.0001", "99.99",  "3.14159265358979323", "2.718281828459045",
                          "123456789012345678",     "1234567890123456789",
                          "0.000000000000000001",   "9.99999999999999999",
                          "12345678.9012345678",    "1.234567890123456789",
                          "999999999999999999",     ".000000000000000001",
                          "0.30000000000000004",    "4503599627370497.5",
                          "00000000000000000.1"};
  int named = 0;
  for (char separator : {'.', ','}) {
    SetDecimalSeparator(separator);
    for (std::string token : tokens) {
      // Only this copy is changed, so the second pass starts again from tokens with points.
      for (char& c : token)
        if (c == '.') c = separator;
      SCOPED_TRACE(token);
      // Each constant fixes a variable of its own.
      TEquationRecord* e = Compiled("y" + std::to_string(++named) + " = " + token);
      ASSERT_EQ(Err.CalcErrorCode, 0);
      ASSERT_EQ(e->Consts.size(), 1u);
      bool ok = false;
      // Read under the same separator as the equation, so both readers see identical text.
      const Extended expected = StrToValue(token, ok);
      ASSERT_TRUE(ok);
      // Ten bytes hold the 80-bit value; the rest of the object is padding and may differ between
      // equal numbers.
      EXPECT_EQ(std::memcmp(&e->Consts[0], &expected, 10), 0)
          << static_cast<double>(e->Consts[0]) << " against " << static_cast<double>(expected);
    }
  }
}

TEST_F(InfixToPostfixTest, OverlongNameIsCutWithOneWarning) {
  const std::string name = "abcdefghijklmnopqrstuvwxyz_12345";  // 32 characters
  Compiled(name + " = 2*y");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // The first 30 characters end in _123, so the final 45 is dropped.
  EXPECT_NE(Var(name.substr(0, 30)), nullptr);
  ASSERT_EQ(Warnings.Lines.size(), 2u);
  // The warning quotes the full name as typed, not the cut one.
  EXPECT_EQ(Warnings.Lines[0],
            "The maximum length of a variable name is 30 characters.  Variable " + name +
                " has been truncated.");
}

// The compiler hands the name it has already upper-cased to the look-up: a
// name met again in another case, cut or not, is the same variable, stored
// with the spelling first written and the key every later look-up finds.
TEST_F(InfixToPostfixTest, ANameInAnotherCaseIsTheSameVariable) {
  const std::string longName = "Abcdefghijklmnopqrstuvwxyz_12345";  // 32 characters
  Compiled("Pressure = 2*" + longName);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const int32_t count = Main().VariableCount();
  // The ending 12399 differs from 12345 only after character 30, so both long names cut to the
  // same variable.
  TEquationRecord* e = Compiled("PRESSURE + pRESSURE = ABCDEFGHIJKLMNOPQRSTUVWXYZ_12399");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // An unchanged count shows that no spelling added a second variable.
  EXPECT_EQ(Main().VariableCount(), count);
  const int32_t pressure = Index("pressure");
  const int32_t cut = Index("abcdefghijklmnopqrstuvwxyz_123");
  ASSERT_GT(pressure, 0);
  ASSERT_GT(cut, 0);
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, pressure, -2, pressure, 5, -2, cut, 7}));
  EXPECT_EQ(Main().Variable(pressure).Name, "Pressure");
  EXPECT_EQ(Main().Variable(pressure).UpperName, "PRESSURE");
  EXPECT_EQ(Main().Variable(cut).Name, longName.substr(0, 30));
  EXPECT_EQ(Main().Variable(cut).UpperName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_123");
}

TEST_F(InfixToPostfixTest, NamedConstantsAndSpecialNames) {
  TConstantRecord g;
  g.Name = "g#";
  g.SIValue = g.EnglishValue = 9.81L;
  g.SIUnits = g.EnglishUnits = "m/s^2";
  ConstantList.push_back(g);
  TEquationRecord* e = Compiled("a = G#");
  // Removed at once so that later compiles do not see g#; the code already holds its index.
  ConstantList.pop_back();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // After the removal the list size equals the zero-based index g# had.
  const int32_t index = static_cast<int32_t>(ConstantList.size());
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("a"), -7, index, 7}));
  // A variable set to a named constant takes over its units.
  EXPECT_EQ(Var("a")->Units, "m/s^2");

  e = Compiled("r = TABLERUN#");
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("r"), -6, 7}));

  // The date changes: the equation is compiled again every time.
  e = Compiled("d$ = DATE$");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(e->Text.front(), '~');
  // Elements 0 and 1 are the marker and index of d$, so the right side starts at 2.
  EXPECT_EQ(e->Code[2], -5);
  EXPECT_EQ(GetStringValue(e->StrConsts[0]), CompileDateText());
}

TEST_F(InfixToPostfixTest, SubscriptsAreEvaluatedIntoNames) {
  // Subscripts follow operator priority, so 1+2*3 gives 7. Halves round to the even number: 7/2 is
  // 3.5 and gives 4, while 5/2 is 2.5 and gives 2. A plain number is kept as written, so W[01] and
  // W[1] are two variables.
  ASSERT_NE(Check("i = 4\n"
                  "T[1+2] = 1\nT[i] = 2\nT[2*3+1] = 3\nU[1+2*3] = 4\n"
                  "V[7/2] = 5\nV[5/2] = 6\nW[01] = 7\nW[1] = 8"),
            "");
  for (const char* name : {"T[3]", "T[4]", "T[7]", "U[7]", "V[4]", "V[2]", "W[01]", "W[1]"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(Var(name), nullptr);
  }
}

TEST_F(InfixToPostfixTest, SubscriptsThatCannotBeEvaluated) {
  struct Case {
    const char* text;
    int32_t error;
    const char* message;
  } cases[] = {
      {"y = 1\nT[y+z] = 1", 378, "z is not defined."},
      {"z = y\ny = 1 + T[z]", 14,
       "Subscripts must be enclosed within square brackets using  only 0-9, +, -, *, / and "
       "variables that have been previously set to constant values. "},
      {"T[2#] = 1", 14,
       "Subscripts must be enclosed within square brackets using  only 0-9, +, -, *, / and "
       "variables that have been previously set to constant values. "},
      {"T[3/0] = 1", 4, "Evaluation of this equation resulted in division by zero."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Check returns empty text when the compile fails; the reason is then in the error code and
    // the last message box.
    EXPECT_EQ(Check(c.text), "");
    EXPECT_EQ(Err.CalcErrorCode, c.error);
    EXPECT_EQ(LastBox(), c.message);
  }
}

TEST_F(InfixToPostfixTest, BuiltInFunctionsFollowTheirArguments) {
  // The table outlives a single test, so it is built only if no earlier test has done so.
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  TEquationRecord* e = Compiled("y = sin(x)");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("y"), -2, Index("x"), op::kSin, 7}));

  // The sub-code is the first argument.
  e = Compiled("y = Bessel_J0(x) + 1");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // The constant 3 is the sub-code that selects J0 and is loaded ahead of x; the 1 after the
  // function belongs to the addition.
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("y"), -1, -2, Index("x"), 4, op::kBessel,
                                           -1, 5, 7}));
  EXPECT_EQ(e->Consts, (std::vector<Extended>{3, 1}));

  e = Compiled("y = 2*pi");
  // The name pi leaves no variable behind: it becomes a constant with exactly these eleven
  // decimals.
  EXPECT_EQ(e->Consts, (std::vector<Extended>{2, 3.14159265359L}));

  Compiled("y = sin(1,2)");
  EXPECT_EQ(Err.CalcErrorCode, 312);
  EXPECT_EQ(GetMessageText(312), "The sin function should have 1 argument(s).");
}

TEST_F(InfixToPostfixTest, FunctionNamesTakeThePreferredCase) {
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  Options.FunctionNameCase = 2;
  ASSERT_NE(Check("x = 1\ny = Sin(x) + cos(x)*x"), "");
  // The new case is written back into the document, here its second line, since lines count from
  // 0. Variable names keep their own case.
  EXPECT_EQ(doc.LineText(1), "y = SIN(x) + COS(x)*x");
}

TEST_F(InfixToPostfixTest, ComplexModeCompilesBothPartsOfEachVariable) {
  Main().ComplexMode = 1;
  TEquationRecord* e = Compiled("y = x");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  // Each variable takes four elements: -2 with the real part's index, then -12 with the imaginary
  // part's.
  EXPECT_EQ(e->Code, (std::vector<int32_t>{-2, Index("y_r"), -12, Index("y_i"), -2, Index("x_r"),
                                           -12, Index("x_i"), 7}));
  e = Compiled("z = i");
  // Elements 0 to 3 are the two parts of z, so the right side starts at 4.
  EXPECT_EQ(e->Code[4], op::kImaginaryUnit);
  e = Compiled("w = 2DEG");
  EXPECT_EQ((std::vector<int32_t>(e->Code.begin() + 4, e->Code.end())),
            (std::vector<int32_t>{-1, -13, 7}));
}

}  // namespace
}  // namespace kyv
