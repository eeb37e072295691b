/*
 * Feeds short equation texts to TEquationWriter and compares the LaTeX it produces with the text
 * expected. The fixture first builds the function table and loads the units file, which calls and
 * CONVERT factors depend on. Section then runs the writer on one text, turns its line ends into \n
 * and cuts off the heading, so the tests compare only the body. Tests with a routine body register
 * the routine's name with AddRoutine before they call Section.
 */
#include "report/latex_equations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/builtin_functions.h"
#include "core/text_helpers.h"
#include "model/routines.h"
#include "solver/units.h"
#include "support/model_fixture.h"

namespace kyv::latex {
namespace {

class LatexEquationsTest : public testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    BuildFunctionTable();
    const std::string saved = AppState.ProgramDir;
    // LoadUnitsFile runs with the program directory pointed at KYV_PROGRAM_DIR; the old value is
    // put back so that later code sees what was set up before.
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    LoadUnitsFile();
    AppState.ProgramDir = saved;
  }
  void TearDown() override {
    FreeUnitsList();
    ModelTest::TearDown();
  }

  // The section's body (after its heading), with lines joined by "\n".
  std::string Section(const std::string& text, TEquationOptions options = {}) {
    TLatexText out;
    TEquationWriter writer(out, options);
    writer.WriteLatexEquations(text);
    std::string s = out.Text;
    for (std::size_t p; (p = s.find("\r\n")) != std::string::npos;) s.replace(p, 2, "\n");
    const std::string heading = "\\subsection*{Equations}\n";
    // EXPECT, since an ASSERT cannot be used in a function that returns a value. With a text
    // shorter than the heading, the substr below would throw.
    EXPECT_EQ(s.compare(0, heading.size(), heading), 0);
    return s.substr(heading.size());
  }

  // Registers only the name, with no body or arguments. Nothing is compiled in these tests, so the
  // upper-case form is filled in by hand.
  void AddRoutine(const std::string& name) {
    auto r = std::make_unique<TRoutineRecord>();
    r->Name = name;
    r->UpperName = UpperCase(name);
    Routines.RoutineTable.push_back(std::move(r));
  }
};

TEST_F(LatexEquationsTest, EquationLinesGiveTheirLatex) {
  // One-letter names stay plain and longer ones go into \V. A parenthesised numerator makes
  // (a+b)/c a fraction, while a/b keeps its slash. DELTAP_2 and m_dot_in split at their
  // underscores into symbol, accent and subscript, and Endpoint checks that its first letters are
  // not taken for the keyword END.
  const std::pair<std::string, std::string> cases[] = {
      {"x = (a+b)/c", "x = \\frac {a+b}{ c }"},
      {"x = a/b", "x = a/b"},
      {"x = rate/time", "x = \\V{rate}/\\V{time}"},
      {"y = CONVERT(ft, m)*L", "y =  \\left[0.3048\\ \\frac {m}{ft}\\right]\\cdot L"},
      {"h1 = Enthalpy(Steam,T=T1,P=P1)",
       "\\V{h1}  = \\enthalpy \\left(\\F{Steam},\\ T=\\V{T1} ,\\ P=\\V{P1}  \\right) "},
      {"DELTAP_2 = 5", "{\\Delta P}_{2} = 5"},
      {"m_dot_in = 2.5e3", "\\dot {m}_{in} = 2.5\\times 10^{3}"},
      {"Endpoint = 3", "\\V{Endpoint}  = 3"},
      {"y = sin(x)^2", "y = \\sin{ \\left( x \\right) }^{2}"},
      {"s = sum(X[i],i=1,N)", "s = {\\sum \\limits_{i=1}^{N} X_{i} }"},
      {"D = INTEGRAL(v, t, 0, 2)", "D = \\int_{0}^{2} v\\ \\V{dt}  "},
      {"z = x**3 + arcsinh(y)", "z = x^{3} + \\arcsinh{ \\left( y \\right) }"},
      {"n$ = 'a_b' & 50%", "n\\$ = \\SC{a{\\fontencoding{T1}\\selectfont\\_}b} \\& 50\\%"},
      {"y = Bessel_J0(x)", "y = J_{0} { \\left( x \\right) }"},
  };
  for (const auto& [in, out] : cases) {
    const std::string s = Section(in + "\r", {.NumberLines = false});
    EXPECT_EQ(s, "\\begin{displaymath} \n" + out + " \n\\end{displaymath}\n\n") << in;
  }
}

// Each function is set as its row says: as its operator, by its name in
// upright type, or with its subscript.
TEST_F(LatexEquationsTest, FunctionsAreSetAsTheirRowsSay) {
  for (const TBuiltInFunctionRow& row : kBuiltInFunctionRows) {
    if (row.ArgCount < 1) continue;
    const std::string name = row.Name;
    std::string expected;
    if (row.LatexName[0] != '\0') {
      expected = std::string(row.LatexName) + "{ \\left( x \\right) }";
    } else if (row.Latex == kLatexNamed) {
      // A "$" or "_" makes the name a string's or a Greek or subscripted one
      // before functions are set.
      if (name.find_first_of("$_") != std::string::npos) continue;
      // The first character is kept as in the table and the rest is lowered: IF becomes \F{If}.
      expected = "\\F{" + name.substr(0, 1) + LowerCase(name.substr(1)) + "}";
    } else if (row.Latex == kLatexSubscripted) {
      // For Bessel_J0 the underscore is at 6, so the letter is J at 7 and the subscript 0 at 8,
      // which gives J_{0}.
      const std::size_t u = name.find('_');
      expected = name.substr(u + 1, 1) + "_{" + name.substr(u + 2, 1) + "}";
    } else {
      continue;
    }
    const std::string s = Section("y = " + name + "(x)\r", {.NumberLines = false});
    EXPECT_NE(s.find(expected), std::string::npos) << name << ": " << s;
  }
}

TEST_F(LatexEquationsTest, SeparatorsNumbersAndContinuedLines) {
  // With OneEquationPerLine off both equations share one display, joined by \I; by default, as in
  // the next check, each gets its own.
  EXPECT_EQ(Section("a=1;b=2\r", {.NumberLines = false, .OneEquationPerLine = false}),
            "\\begin{displaymath} \na=1; \\I b=2 \n\\end{displaymath}\n\n");
  EXPECT_EQ(Section("a=1;b=2\r", {.NumberLines = false}),
            "\\begin{displaymath} \na=1 \n\\end{displaymath}\n"
            "\\begin{displaymath} \nb=2 \n\\end{displaymath}\n\n");
  // The part ending in & gets a display without a number, and the label goes to the continuation.
  // The labels count source lines: c stands on the second and d on the third.
  EXPECT_EQ(Section("a = b + &\rc\rd = 1\r"),
            "\\begin{displaymath} \na = b +  \n\\end{displaymath}\n"
            "\\begin{equation}\n\\I \\label{KYV Eqn:2}\nc \n\\end{equation}\n"
            "\\begin{equation}\n\\label{KYV Eqn:3}\nd = 1 \n\\end{equation}\n\n");
}

TEST_F(LatexEquationsTest, CommentsDirectivesAndBraceComments) {
  // A unit in brackets at the start of a comment is set as a unit, and only the rest goes into the
  // text box.
  EXPECT_EQ(Section("P = 5 \"[kPa] inlet\"\r", {.NumberLines = false}),
            "\\begin{displaymath} \nP = 5  \\rm  \\   \\left[kPa \\right] \n"
            "\\mbox{\\I  inlet}\n\\end{displaymath}\n\n");
  EXPECT_EQ(Section("P = 5 \"note\"\r", {.NumberLines = false, .CommentsSeparate = true}),
            "\\begin{displaymath} \nP = 5 \n\\end{displaymath}\n\\rm note\n\n");
  EXPECT_EQ(Section("\"!Heat T_in -> rho\"\r"),
            "\n\\vspace{0.10in}\n\\noindent\n\\bf Heat T$_{in}$ $\\rightarrow$ $\\rho $\n\n");
  // The brace comment is dropped whole, with the quotes inside it, and the equation right after
  // its closing brace is kept.
  EXPECT_EQ(Section("$UNITS SI\r{hidden \"x\" }x=1\r", {.NumberLines = false}),
            "\\begin{verbatim}\n$UNITS SI\n\\end{verbatim}  \\begin{displaymath} \nx=1 \n"
            "\\end{displaymath}\n\n");
}

TEST_F(LatexEquationsTest, RoutineBodiesAreIndented) {
  AddRoutine("f");
  const std::string text =
      "FUNCTION f(x)\r"
      "IF x<0 THEN\r"
      "f := -x\r"
      "ELSE\r"
      "f := x\r"
      "ENDIF\r"
      "END\r"
      "y = f(2)\r";
  EXPECT_EQ(Section(text, {.NumberLines = false}),
            "\\begin{displaymath} \n\\K{function} \\F{f}{ \\left( x \\right) } \n\\end{displaymath}\n"
            "\\begin{displaymath} \n\\I \\K{If} x <0 \\KS{then} \n\\end{displaymath}\n"
            "\\begin{displaymath} \n\\I \\I f := -x \n\\end{displaymath}\n"
            "\\begin{displaymath} \n\\I \\K{else} \n\\end{displaymath}\n"
            "\\begin{displaymath} \n\\I \\I f := x \n\\end{displaymath}\n"
            "\\begin{displaymath} \n\\I \\K{endif} \n\\end{displaymath}\n"
            "\\begin{displaymath} \n\\K{end} \n\\end{displaymath}\n"
            "\\vspace{0.1 in}\n"
            "\\begin{displaymath} \ny = \\F{f}{ \\left( 2 \\right) } \n\\end{displaymath}\n\n");
}

// The statement IF of a routine body is a keyword even when its condition is
// in parentheses, where the function pass would take it for the IF function;
// the IF function itself keeps its function name.
TEST_F(LatexEquationsTest, AnIfStatementWithParenthesesIsAKeyword) {
  AddRoutine("g");
  const std::string text =
      "FUNCTION g(x)\r"
      "IF (x<0) THEN\r"
      "g := IF(x,0,1,2,3)\r"
      "ELSE\r"
      "g := x\r"
      "ENDIF\r"
      "END\r"
      "z = IF(1,2,3,4,5)\r";
  const std::string s = Section(text, {.NumberLines = false});
  EXPECT_NE(s.find("\\I \\K{If}  \\left( x <0 \\right)  \\KS{then} \n"), std::string::npos) << s;
  EXPECT_NE(s.find("\\I \\I g := \\F{If}{ \\left( x,\\ 0,\\ 1,\\ 2,\\ 3 \\right) }"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("z = \\F{If}{ \\left( "), std::string::npos) << s;
  EXPECT_EQ(s.find("\\F{If}{ \\left( \\V{x"), std::string::npos) << s;
}

}  // namespace
}  // namespace kyv::latex
