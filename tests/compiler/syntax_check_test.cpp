/*
 * Runs equation text through blank stripping and then the syntax check, and compares the rewritten
 * string and the resulting error with literal expectations. Both steps edit the string in place
 * and report through the shared Err record, so tables clear it before each row. Other tests call
 * the helpers for character search, integer bounds, variable names, whole words and list
 * separators directly. State that steers a step, such as the statement start or complex mode, is
 * set before the call.
 */
#include "compiler/syntax_check.h"

#include <gtest/gtest.h>

#include <string>

#include "compile_fixture.h"
#include "compiler/char_scan.h"
#include "core/char_conventions.h"

namespace kyv {
namespace {

using SyntaxCheckTest = testing::CompileTest;

// The rewritten text with the marker characters made visible: "~" for the
// unary minus and "|" for the end mark.
std::string Visible(std::string text) {
  for (char& c : text) {
    if (c == kUnaryMinusMarker) c = '~';
    if (c == kEndMarker) c = '|';
  }
  return text;
}

// Runs both steps in order. If stripping reports an error, the check is skipped and the text comes
// back as stripping left it. A code left over from an earlier call would skip the check too.
std::string Checked(std::string text) {
  StripEquationBlanks(text);
  if (Err.CalcErrorCode == 0) CheckEquationSyntax(text);
  return Visible(text);
}

TEST_F(SyntaxCheckTest, BlanksGoExceptBetweenTwoNamesAndInsideQuotes) {
  struct Case {
    const char* text;
    const char* stripped;
    int32_t error;
  } cases[] = {
      {"x=a  +  b", "x=a+b", 0},
      {" x = sin( a ) ", "x=sin(a)", 0},
      {"s$ = 'a b'", "s$='a b'", 0},
      {"x=a b", "", 9},
      {"x = my var + 1", "", 9},
      {"IF a b", "", 244},
      // Long texts go over sixteen characters at a time: blanks at either
      // end of a word and of a block, runs of blanks across words and
      // blocks, quotes, the tail, and a blank that stays inside a block.
      {"(y[1] - 2*y[2] + y[3])*99980001 - (y[2]^3 + y[2]) + 1 = 0",
       "(y[1]-2*y[2]+y[3])*99980001-(y[2]^3+y[2])+1=0", 0},
      {"abcdefg =abcdefgh", "abcdefg=abcdefgh", 0},
      {"abcdefgh =1", "abcdefgh=1", 0},
      {"longname_abcdefgh   =   another_name_xyz          +1",
       "longname_abcdefgh=another_name_xyz+1", 0},
      {"x = 1                 ", "x=1", 0},
      {"s$ = 'a b c d e f g h' + 'x  y'", "s$='a b c d e f g h'+'x  y'", 0},
      {"x = abcdefghijklmnop qrstu", "", 9},
      {"abcdefghijklmno = 1", "abcdefghijklmno=1", 0},
      {"abcdefghijklmnop = 1", "abcdefghijklmnop=1", 0},
      {"a+b                      +c*d-efghijklmnopq", "a+b+c*d-efghijklmnopq", 0},
      {"x = abcdefgh ijk + 1234567890", "", 9},
      {"x1+x2+x3+x4+x5 x6 = 1234567890", "", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ClearError();
    std::string text = c.text;
    StripEquationBlanks(text);
    EXPECT_EQ(Err.CalcErrorCode, c.error);
    if (c.error == 0) {
      EXPECT_EQ(text, c.stripped);
    }
  }
}

// Sixteen characters are looked at together: the one asked for is found
// at every place, in the first block, a middle one and the last, short one.
TEST(CharScanTest, FindsAnAskedCharacterAtEveryPlace) {
  EXPECT_FALSE(HoldsAnyOf("", "\t"));
  // Sizes 1 to 40 cover texts shorter than a block of sixteen, exact blocks at 16 and 32, and two
  // full blocks with a tail.
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      SCOPED_TRACE(std::to_string(size) + " " + std::to_string(at));
      std::string text(size, 'a');
      text[at] = '\0';
      // The text is all 'a' but for one zero byte, so a match shows that the set's explicit zero
      // is searched for.
      EXPECT_TRUE(HoldsAnyOf(text, "\t\0"));
      // The zero byte that ends the literal must not count as part of the set, or this would
      // match.
      EXPECT_FALSE(HoldsAnyOf(text, "{\""));
      text[at] = '"';
      EXPECT_TRUE(HoldsAnyOf(text, "{\""));
      EXPECT_FALSE(HoldsAnyOf(text, "\t\0"));
      // Any control character or either of two; bytes above 127 are neither.
      for (char c : {'\x01', '\r', '\x1F', '{', '"'}) {
        text[at] = c;
        EXPECT_TRUE(HoldsControlOr(text, '{', '"')) << int(c);
      }
      // Where char is signed, the last two are negative, so a signed test for values below a blank
      // would take them for control characters.
      for (char c : {' ', '}', '\x7F', '\x80', '\xFF'}) {
        text[at] = c;
        EXPECT_FALSE(HoldsControlOr(text, '{', '"')) << int(c);
      }
    }
  }
}

TEST_F(SyntaxCheckTest, LeadingBlankMovesTheStatementStart) {
  Compile.StatementStart = 40;
  std::string text = "  y=1";
  StripEquationBlanks(text);
  EXPECT_EQ(text, "y=1");
  // Two blanks went from the front: 40 + 2 = 42. The start is not set again below, so the counts
  // add up: 42 + 11 = 53, then 53 + 20 = 73.
  EXPECT_EQ(Compile.StatementStart, 42);
  // More blanks than one word holds, before a long name.
  text = "           abcdefghijkl = 2";
  StripEquationBlanks(text);
  EXPECT_EQ(text, "abcdefghijkl=2");
  EXPECT_EQ(Compile.StatementStart, 53);
  // More blanks than a block of sixteen.
  text = std::string(20, ' ') + "abcdefghijklmnopq = 3";
  StripEquationBlanks(text);
  EXPECT_EQ(text, "abcdefghijklmnopq=3");
  EXPECT_EQ(Compile.StatementStart, 73);
}

TEST_F(SyntaxCheckTest, RewritesSidesAndFoldsSigns) {
  struct Case {
    const char* text;
    // Each side is wrapped in parentheses and the end mark follows. Two minus signs fold into a
    // plus, and a minus with no left operand becomes the unary marker. The minus in 1E-3 belongs
    // to the number and stays as it is.
    const char* rewritten;
  } cases[] = {
      {"y=x**2", "(y)=(x^2)|"},
      {"y=x--z", "(y)=(x+z)|"},
      {"y=x+-z", "(y)=(x-z)|"},
      {"y=-x", "(y)=(~x)|"},
      {"-x=y", "(~x)=(y)|"},
      {"y=2*(-3)", "(y)=(2*(~3))|"},
      {"y=(+3)", "(y)=((3))|"},
      {"y=f(a,-b)", "(y)=(f(a,~b))|"},
      {"y=1E-3", "(y)=(1E-3)|"},
      {"s$='a - b'", "(s$)=('a - b')|"},
      {"s$=''", "(s$)=('')|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ClearError();
    EXPECT_EQ(Checked(c.text), c.rewritten);
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
}

TEST_F(SyntaxCheckTest, EmptyStringBeforeAnotherKeepsEachContentInItsPlace) {
  // An empty pair of quotes is a string too: the next string's contents
  // must not move into it.
  EXPECT_EQ(Checked("s$=concat$('','ab')"), "(s$)=(concat$('','ab'))|");
}

TEST_F(SyntaxCheckTest, RefusesMalformedEquationsWithTheirMessages) {
  struct Case {
    const char* text;
    int32_t error;
    const char* message;
  } cases[] = {
      {"y=x+", 3, "There is a syntax error in this equation."},
      {"y=(x)(z)", 3, "There is a syntax error in this equation."},
      {"y=x)", 3, "There is a syntax error in this equation."},
      {"y=a=*b", 3, "There is a syntax error in this equation."},
      // A wrong pair of neighbours counts before a second equal sign met earlier.
      {"x=1=()", 3, "There is a syntax error in this equation."},
      {"x=1=2", 13,
       "This equation has more than one equal sign.  This error can occur if a property function "
       "name is incorrectly spelled."},
      {"y=(x+1", 1, "This equation has unmatched parentheses."},
      {"x+y", 12, "This equation does not have an equal sign."},
      {"T[1=2", 76, "This equation has unmatched subscript brackets."},
      {"x='abc", 343, "Unmatched quote marks. in x='abc"},
      {"s$=3", 246,
       "Illegal assignment of string variable.  Strings must be enclosed within single quote "
       "marks."},
      {"x='abc'", 245, "Illegal operation for a string variable or string constant."},
      {"y$=a$+b$", 245, "Illegal operation for a string variable or string constant."},
      {"IF x THEN y", 244,
       "IF THEN ELSE statements can only be used with KYV functions and procedures.  See Chapter "
       "5 of the KYV manual for details."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ClearError();
    std::string text = c.text;
    // Called without stripping, so the blanks in the IF row reach the check and its 244 has to
    // come from here, not from StripEquationBlanks as in the first test.
    CheckEquationSyntax(text);
    EXPECT_EQ(Err.CalcErrorCode, c.error);
    // The expected text for 343 contains the equation itself, so the message is read before the
    // next row clears the error.
    EXPECT_EQ(GetMessageText(Err.CalcErrorCode), c.message);
  }
}

TEST_F(SyntaxCheckTest, StringRulesLetStringArraysAndLookupsThrough) {
  for (const char* text : {"s$='abc'", "s$=t$", "s$=concat$(a$,b$)", "s$[2]='abc'",
                           "x=lookup('table',1,2)"}) {
    SCOPED_TRACE(text);
    ClearError();
    Checked(text);
    EXPECT_EQ(Err.CalcErrorCode, 0);
  }
  EXPECT_EQ(Err.CalcErrorContext, 0);
  ClearError();
  Checked("s$=3");
  EXPECT_EQ(Err.CalcErrorContext, 190);
}

TEST_F(SyntaxCheckTest, ComplexModeRewritesPolarNotationAndParts) {
  // With this flag set, 3<45 is read as magnitude and angle, and a name ending in _r or _I becomes
  // Real or Imag of the rest.
  Main().ComplexMode = 1;
  EXPECT_EQ(Checked("y = 3<45"), "(y)=(PolarToRect(3,45))|");
  EXPECT_EQ(Checked("y = x_r*2"), "(y)=(Real(x)*2)|");
  EXPECT_EQ(Checked("y = x_I"), "(y)=(Imag(x))|");
  // The name that opens the left side names the part variable itself.
  EXPECT_EQ(Checked("x_r = 1"), "(x_r)=(1)|");
}

TEST_F(SyntaxCheckTest, BoundsOfSumProductAndDuplicate) {
  // Terms are taken from the left, (10-3)-2 = 5; grouping from the right would give 9.
  EXPECT_EQ(EvaluateIntegerText("10-3-2", "sum"), 5);
  EXPECT_EQ(EvaluateIntegerText("-3+2", "sum"), -1);
  EXPECT_EQ(EvaluateIntegerText("(2+3)*2", "sum"), 10);
  // 3.5 loses its fraction; rounding would give 4.
  EXPECT_EQ(EvaluateIntegerText("7/2", "sum"), 3);
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // n has no value here. The -1 returned on failure is also a proper result, as -3+2 shows above,
  // so only Err tells the two apart.
  EXPECT_EQ(EvaluateIntegerText("n+1", "duplicate"), -1);
  EXPECT_EQ(Err.CalcErrorCode, 227);
  EXPECT_EQ(Err.CalcErrorContext, 102);
  EXPECT_EQ(GetMessageText(227),
            "The lower or upper limit in the DUPLICATE command must either be an integer, a "
            "previously-defined variable, or a simple expression that evaluates to an integer.");

  ClearError();
  EXPECT_EQ(EvaluateIntegerText("4/0", "sum"), -1);
  EXPECT_EQ(Err.CalcErrorCode, 4);
}

TEST_F(SyntaxCheckTest, BoundsReadVariablesFixedByEarlierEquations) {
  // The bounds below read what this program leaves behind, so the test stops here if it fails.
  // With n at 4, 2*n+1 is 9.
  ASSERT_EQ(Check("n = 4\ny = n"), "There are 2 equations and 2 variables.  "
                                   "No syntax errors were detected.  Compilation time: .0 sec");
  EXPECT_EQ(EvaluateIntegerText("2*n+1", "sum"), 9);
  // y is an unknown, not a constant.
  EXPECT_EQ(EvaluateIntegerText("y", "sum"), -1);
  EXPECT_EQ(Err.CalcErrorCode, 227);
}

TEST_F(SyntaxCheckTest, ValidatesUserGivenNames) {
  std::string name = "Tout";
  ValidateVariableName(name);
  EXPECT_EQ(name, "TOUT");
  EXPECT_EQ(Err.CalcErrorCode, 0);

  // A subscript expression is replaced by its value, in the caller's string.
  name = "T[1+1]";
  ValidateVariableName(name);
  EXPECT_EQ(name, "T[2]");

  for (const char* bad : {"1x", "a+b", "x{", "_x"}) {
    SCOPED_TRACE(bad);
    ClearError();
    name = bad;
    ValidateVariableName(name);
    EXPECT_EQ(Err.CalcErrorCode, 16);
  }
  ClearError();
  name = std::string(31, 'A');
  ValidateVariableName(name);
  EXPECT_EQ(Err.CalcErrorCode, 18);
  EXPECT_EQ(GetMessageText(18), "The maximum length of a variable name is 30 characters.  ");
}

TEST_F(SyntaxCheckTest, WholeWords) {
  // The dot is not in this set, yet i at position 5 of A[1..i] is expected to be whole, so range
  // dots have to be accepted apart from the delimiters. Both ends of the text count as edges too.
  const std::string delimiters = " =+-*/^(),[]";
  struct Case {
    const char* text;
    std::size_t position;
    bool whole;
  } cases[] = {
      {"i=1", 0, true},   {"x=i+1", 2, true},  {"x=ii+1", 2, false},
      {"x=ai", 3, false}, {"A[1..i]", 5, true}, {"x=i", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsWholeWord("i", c.text, c.position, delimiters), c.whole);
  }
}

TEST_F(SyntaxCheckTest, StringNamesAndListSeparators) {
  EXPECT_TRUE(IsStringName("name$"));
  EXPECT_TRUE(IsStringName("a$[3]"));
  EXPECT_FALSE(IsStringName("a[3]"));
  std::size_t p = 0;
  bool found = false;
  // The comma at 3 lies inside the parentheses and is passed over; the one at 6 separates.
  NextListSeparator("f(a,b),c", p, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(p, 6u);
}

}  // namespace
}  // namespace kyv
