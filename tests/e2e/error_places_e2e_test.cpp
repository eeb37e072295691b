// Messages that must lead the user to the place of their cause, seen with
// nobody at the screen: kyv-solve and a macro played by the program name the
// statement the window selects and, where that does not show the cause, the
// lines that do (the CALL of a Module equation, the line of an included
// file, the equation that set a variable first, the value a search tried).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

constexpr const char* kDivision = "4: Evaluation of this equation resulted in division by zero.";
constexpr const char* kSyntax =
    "9: There is a syntax error in this equation.  This error can occur if the equation is missing "
    "an operator or if a function referred to in the equation is undefined.";

struct TPlaceCase {
  const char* model;     // "{dir}" stands for the folder of the model
  const char* message;   // "N: TEXT"
  const char* place;     // the lines that name the place, "{dir}" as above
};

// The file an $INCLUDE reads, and the guess and limits of Shacham's
// conversion equation, whose search tries x = 0.8 and divides by zero there.
constexpr const char* kIncludedText = "a = 0\r\nb = 1/a\r\n";
constexpr const char* kIncludedModule = "MODULE mm(a : b)\r\n  b = 1/a\r\nEND\r\n";
constexpr const char* kConversionLimits = "x\t0.5\t0\t0.8\tA3\t1\t\r\n";
constexpr const char* kConversionModel =
    "$INCLUDE {dir}/limits.var\r\nx/(1-x) = 5*ln(0.4*(1-x)/(0.4-0.5*x)) - 4.45977\r\n";

// Included files whose DUPLICATE loops fail: as a line runs, as a line
// compiles, and at a nested loop's bound.
constexpr std::pair<const char*, const char*> kIncludedLoops[] = {
    {"loop.txt", "DUPLICATE i = 1, 3\r\n  c[i] = i*2\r\n  d[i] = c[i]/(i-2)\r\nEND\r\n"},
    {"bad.txt", "DUPLICATE i = 1, 3\r\n  d[i] = 1\r\n  c[i] = i*2 +\r\nEND\r\n"},
    {"bound.txt", "DUPLICATE i = 1, 2\r\nDUPLICATE j = 1, m\r\n  c[i,j] = 1\r\nEND\r\nEND\r\n"},
};

const TPlaceCase kPlaces[] = {
    // A GOTO label is checked after the text is read: the routine's header.
    {"FUNCTION F(x)\r\n  GOTO 10\r\n  F := x\r\nEND\r\ny = F(2)\r\n",
     "341: An equation with label 10 was not found.", "equation at line 1: FUNCTION F(x)"},
    {"{two labels}\r\nFUNCTION G(x)\r\n  GOTO 10\r\n10: G := x\r\n10: G := x+1\r\nEND\r\ny = "
     "G(2)\r\n",
     "92: There is more than one equation with label 10", "equation at line 2: FUNCTION G(x)"},
    // A Procedure named in an equation, and an equation that fails after a
    // Function it calls has run: the calling equation, not the body.
    {"PROCEDURE p(a : b, c)\r\n  b := a*2\r\n  c := 1\r\nEND\r\nz = p(3)\r\n", kSyntax,
     "equation at line 5: z = p(3)"},
    {"FUNCTION f(a)\r\n  f := a*2\r\nEND\r\nx = 0\r\nz = f(3) + 1/x\r\n", kDivision,
     "equation at line 5: z = f(3) + 1/x"},
    // A Module equation, then the CALL that copied it.
    {"MODULE Sq(a : x)\r\n  x = 1/(a-4)\r\nEND\r\nw = 1\r\nCALL Sq(4 : y)\r\n", kDivision,
     "equation at line 2: x = 1/(a-4)\ncalled at line 5: CALL Sq(4 : y)"},
    // Inside a Subprogram, a Module called from a Module and a Function: the
    // equation that failed, then each call that led to it.
    {"SUBPROGRAM Sq(a : x)\r\n  x = 1/(a-4)\r\nEND\r\nw = 1\r\nCALL Sq(4 : y)\r\n", kDivision,
     "equation at line 2: x = 1/(a-4)\ncalled at line 5: CALL Sq(4 : y)"},
    {"MODULE Inner(a : x)\r\n  x = 1/(a-4)\r\nEND\r\nMODULE Outer(b : z)\r\n  CALL Inner(b : "
     "z)\r\nEND\r\n"
     "w = 1\r\nCALL Outer(4 : y)\r\n",
     kDivision,
     "equation at line 2: x = 1/(a-4)\ncalled at line 5: CALL Inner(b : z)\ncalled at line 8: CALL "
     "Outer(4 : y)"},
    {"FUNCTION f(a)\r\n  f := 1/(a-4)\r\nEND\r\nMODULE M(a : x)\r\n  x = f(a)\r\nEND\r\nw = "
     "1\r\nCALL M(4 : y)\r\n",
     kDivision,
     "equation at line 2: f := 1/(a-4)\ncalled at line 5: x = f(a)\ncalled at line 8: CALL M(4 : "
     "y)"},
    {"FUNCTION g(a)\r\n  g := 1/(a-4)\r\nEND\r\nSUBPROGRAM S(a : x)\r\n  x = g(a)\r\nEND\r\nw = "
     "4\r\n"
     "CALL S(w : y)\r\n",
     kDivision,
     "equation at line 2: g := 1/(a-4)\ncalled at line 5: x = g(a)\ncalled at line 8: CALL S(w : "
     "y)"},
    // The whole continued equation, on one line.
    {"x = 0\r\ny = 1 + &\r\n    2/x\r\n", kDivision, "equation at line 2: y = 1 + 2/x"},
    {"x = 0\r\ny = 1 + &\r\n  2 + &\r\n  3/x\r\nw = 2\r\n", kDivision,
     "equation at line 2: y = 1 + 2 + 3/x"},
    // The included file's line, then the $INCLUDE.
    {"w = 1\r\n$INCLUDE {dir}/inc.txt\r\n", kDivision,
     "equation at line 2 of {dir}/inc.txt: b = 1/a\nincluded at line 2: $INCLUDE {dir}/inc.txt"},
    // A Module of an included file: its line there, the $INCLUDE, the CALL.
    {"c = 0\r\n$INCLUDE {dir}/mod.txt\r\nCALL mm(c : d)\r\n", kDivision,
     "equation at line 2 of {dir}/mod.txt: b = 1/a\nincluded at line 2: $INCLUDE {dir}/mod.txt\n"
     "called at line 3: CALL mm(c : d)"},
    // A Module's variable by the name the Solution window gives it.
    {"MODULE m(a : x)\r\n  x^2 + 1 = a\r\nEND\r\nCALL m(0 : y)\r\n",
     "23: Convergence not obtained in attempting the solution of this equation.  Try changing "
     "the guess value and/or limits for variable m\\1: x.",
     "equation at line 2: x^2 + 1 = a\ncalled at line 4: CALL m(0 : y)"},
    // A Function called from an equation of the main program.
    {"FUNCTION f(a)\r\n  f := 1/(a-4)\r\nEND\r\nz = f(4)\r\n", kDivision,
     "equation at line 2: f := 1/(a-4)\ncalled at line 4: z = f(4)"},
    // One variable in two spellings: both, and the equation that set it.
    {"A_1 = 3\r\nz = 2\r\na_1 = 2*z\r\n",
     "22: This equation resets the value of previously-defined variable.",
     "equation at line 3: a_1 = 2*z\na_1 is A_1 (names ignore case), set by the equation at line "
     "1: "
     "A_1 = 3"},
    {"x = 2\r\ny = 3\r\nx + y = 5\r\n",
     "22: This equation resets the value of previously-defined variable.",
     "equation at line 3: x + y = 5\nx is set by the equation at line 1: x = 2"},
    {"A_1 = 3\r\na_1 = 4\r\n", "310: The value of variable A_1 has been previously set.",
     "equation at line 2: a_1 = 4\na_1 is A_1 (names ignore case), set by the equation at line 1: "
     "A_1 = 3"},
    // The value a one-unknown search tried when the evaluation failed.
    {kConversionModel, kDivision,
     "equation at line 2: x/(1-x) = 5*ln(0.4*(1-x)/(0.4-0.5*x)) - 4.45977\n"
     "trial value: x = 0.8 (its upper limit)"},
    // A MODULE joins its caller's equations, which complex mode doubles.
    {"$COMPLEX ON\r\nMODULE m(a : b)\r\n  b = a*2\r\nEND\r\nCALL m(3 : z)\r\n",
     "313: The current implementation does not allow modules in complex mode",
     "equation at line 5: CALL m(3 : z)"},
    // A line of a DUPLICATE loop of an included file: its own line there,
    // whether it fails as it runs or as it compiles.
    {"w = 1\r\n$INCLUDE {dir}/loop.txt\r\n", kDivision,
     "equation at line 3 of {dir}/loop.txt: d[i] = c[i]/(i-2)\nincluded at line 2: $INCLUDE "
     "{dir}/loop.txt"},
    {"w = 1\r\n$INCLUDE {dir}/bad.txt\r\n", "3: There is a syntax error in this equation.",
     "equation at line 3 of {dir}/bad.txt: c[i] = i*2 +\nincluded at line 2: $INCLUDE "
     "{dir}/bad.txt"},
    {"w = 1\r\n$INCLUDE {dir}/bound.txt\r\n",
     "227: The lower or upper limit in the DUPLICATE command must either be an integer, a "
     "previously-defined variable, or a simple expression that evaluates to an integer.",
     "equation at line 2 of {dir}/bound.txt: DUPLICATE j = 1, m\nincluded at line 2: $INCLUDE "
     "{dir}/bound.txt"},
    // An element of an array argument the call did not supply.
    {"FUNCTION tot(v[1..5])\r\n  tot := v[1] + v[4]\r\nEND\r\nx[1] = 1\r\nx[2] = 2\r\n"
     "s = tot(x[1..2])\r\n",
     "37: The right-hand side of equations in a Function or Procedure can refer only to "
     "previously defined variables. v[4] is not defined.",
     "equation at line 2: tot := v[1] + v[4]\ncalled at line 6: s = tot(x[1..2])"},
    // A REPEAT whose UNTIL never comes: the END that closes the body.
    {"FUNCTION f(x)\r\n  REPEAT\r\n    x := x + 1\r\n  f := x\r\nEND\r\ny = f(1)\r\n",
     "80: Unbalanced REPEAT - UNTIL statements.", "equation at line 5: END"},
    // The message asks for limits: the variables of the equation, with the
    // values the iteration tried there.
    {"y = sqrt(x - 5)\r\nx + y = 3\r\n",
     "8: A square root of a negative number was attempted in this equation.  Try setting "
     "variable limits with the Variable Information command.",
     "equation at line 1: y = sqrt(x - 5)\ntrial values: y = 1, x = 1"},
};

std::string WithFolder(std::string text, const std::string& folder) {
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at))
    text.replace(at, 5, folder);
  return text;
}

class ErrorPlacesTest : public KyvSolveModelTest {};

TEST_F(ErrorPlacesTest, KyvSolveNamesThePlaceOfEachCause) {
  std::ofstream(dir_ / "inc.txt", std::ios::binary) << kIncludedText;
  std::ofstream(dir_ / "mod.txt", std::ios::binary) << kIncludedModule;
  std::ofstream(dir_ / "limits.var", std::ios::binary) << kConversionLimits;
  for (const auto& [name, text] : kIncludedLoops)
    std::ofstream(dir_ / name, std::ios::binary) << text;
  for (const TPlaceCase& c : kPlaces) {
    SCOPED_TRACE(c.model);
    const Outcome run = Solve(WithFolder(c.model, dir_.string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "error " + std::string(c.message) + "\n" + WithFolder(c.place, dir_.string()) +
                              "\n");
  }
}

// Equations that name no variable leave a check nothing to count: it stops
// at the first of them, as a solve does.
TEST_F(ErrorPlacesTest, ACheckOfEquationsWithoutVariablesNamesTheFirst) {
  for (const char* options : {"", "--check "}) {
    const Outcome run = Run("3 = 4\r\n", options);
    EXPECT_EQ(run.status, 1) << options;
    EXPECT_EQ(run.output,
              "error 21: This equation does not contain a variable.\nequation at line 1: 3 = 4\n")
        << options;
  }
}

// The value a Module's variable failed at is named as the Solution window
// names the variable, never by its hidden name.
TEST_F(ErrorPlacesTest, ATrialValueOfAModuleVariableNamesItsModule) {
  const Outcome run = Solve("MODULE m(a : x)\r\n  ln(x) + x^2 = a\r\nEND\r\nCALL m(-50 : y)\r\n");
  EXPECT_EQ(run.status, 1);
  const std::string place =
      "equation at line 2: ln(x) + x^2 = a\ncalled at line 4: CALL m(-50 : y)\ntrial value: m\\1: "
      "x = ";
  EXPECT_NE(run.output.find(place), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('@'), std::string::npos) << run.output;
}

TEST_F(ErrorPlacesTest, TheFixedModelsSolve) {
  // The forms the refusals leave open: a Procedure's output through its
  // output number, a Function on the real part in complex mode.
  Outcome run = Solve("PROCEDURE p(a : b)\r\n  b := a*2\r\nEND\r\nz = p(3, 1)\r\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Values(run.output)["z"], 6) << run.output;
  run = Solve("$COMPLEX ON\r\nFUNCTION f(a)\r\n  f := a*2\r\nEND\r\nz_r = f(3)\r\nz_i = 1\r\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "z_i\t1\t\nz_r\t6\t\n");
  // A Procedure's output on a real part, and a string, which has no
  // imaginary part: one equation each.
  run = Solve("$COMPLEX ON\r\nPROCEDURE p(a : b)\r\n  b := a*2\r\nEND\r\nCALL p(3 : w_r)\r\nw_i = 0\r\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "w_i\t0\t\nw_r\t6\t\n");
  run = Solve("$COMPLEX ON\r\nF$ = 'Water'\r\nz = 1 + i\r\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "F$\tWater\t\nz_i\t1\t\nz_r\t1\t\n");
  // The conversion equation from a guess by its root.
  std::ofstream(dir_ / "limits.var", std::ios::binary) << "x\t0.75\t0\t0.8\tA3\t1\t\r\n";
  run = Solve(WithFolder(kConversionModel, dir_.string()));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(static_cast<double>(Values(run.output)["x"]), 0.757396, 1E-5) << run.output;
}

// The same places in a macro's log and on standard error, after the line
// that stops.
TEST(ErrorPlacesMacro, TheLogNamesThePlaceOfEachCause) {
  for (const TPlaceCase& c : kPlaces) {
    SCOPED_TRACE(c.model);
    MacroProgramFolder folder;
    const std::string dir = std::filesystem::path(folder.Path("m.txt")).parent_path().string();
    folder.Write("inc.txt", kIncludedText);
    folder.Write("mod.txt", kIncludedModule);
    folder.Write("limits.var", kConversionLimits);
    for (const auto& [name, text] : kIncludedLoops) folder.Write(name, text);
    folder.Write("m.txt", WithFolder(c.model, dir));
    folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVE after.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, 1) << r.Log;
    const std::string message = std::string(c.message).substr(std::string(c.message).find(": ") + 2);
    const std::string stopped =
        "*** Error *** " + message + "\n" + WithFolder(c.place, dir) + "\n";
    // A solve that failed in complex mode says so before its error.
    const std::string mode =
        std::string(c.model).rfind("$COMPLEX ON", 0) == 0 ? "Complex mode is on\n" : "";
    EXPECT_NE(r.Log.find("Solving " + folder.Path("m.txt") + "\n" + mode + stopped + "Stopping at"),
              std::string::npos)
        << r.Log;
    EXPECT_NE(r.Errors.find(stopped), std::string::npos) << r.Errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
  }
}

}  // namespace
}  // namespace kyv::testing
