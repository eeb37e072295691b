// Runs the built kyv-solve on models that use DUPLICATE loops and MODULE
// calls and checks the values and messages it prints.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "support/kyv_solve_run.h"
#include "support/routine_array_models.h"

namespace {

using kyv::testing::Outcome;
using kyv::testing::Values;
using KyvSolveRoutines = kyv::testing::KyvSolveModelTest;

// The value printed for a variable; NaN when it is not printed.
double Value(const std::string& printed, const std::string& name) {
  const std::string output = "\n" + printed;
  const std::size_t at = output.find("\n" + name + "\t");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(output.c_str() + at + name.size() + 2, nullptr);
}

// That a run solved and printed each of `expected` to 1E-6.
void ExpectSolvedValues(const Outcome& run, const std::string& equations,
                        const std::map<std::string, long double>& expected) {
  EXPECT_EQ(run.status, 0) << equations << run.output;
  const auto values = Values(run.output);
  for (const auto& [name, value] : expected) {
    ASSERT_EQ(values.count(name), 1u) << equations << name << run.output;
    EXPECT_NEAR(static_cast<double>(values.at(name)), static_cast<double>(value), 1e-6)
        << equations << name;
  }
}

TEST_F(KyvSolveRoutines, DuplicateLoopsExpandAndSolve) {
  Outcome run = Run("DUPLICATE k=1,4\r\nc[k] = k^2\r\nEND\r\ns = c[1] + c[4]\r\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "c[1]\t1\t\nc[2]\t4\t\nc[3]\t9\t\nc[4]\t16\t\ns\t17\t\n");

  // The nested loop runs up to the outer index each time; a loop whose
  // upper bound is below its lower one compiles nothing.
  run =
      Run("duplicate i=1,3\nDUPLICATE j=1,i\nx[i,j] = 10*i+j\nEND\nend\n"
          "DUPLICATE m=3,1\ny[m] = 1\nEND\n",
          "--check ");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind("There are 6 equations and 6 variables.", 0), 0u) << run.output;

  // Bounds may be expressions of known variables.
  run = Run("n = 2\nDUPLICATE i=1,n+1\nz[i] = i/2\nEND\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "n\t2\t\nz[1]\t0.5\t\nz[2]\t1\t\nz[3]\t1.5\t\n");
}

// 10,000 variables are the limit of the model, those of its DUPLICATEs
// included: the lines a DUPLICATE shows as written take none of them.
TEST_F(KyvSolveRoutines, TheVariableLimitCountsTheVariablesOfTheModel) {
  std::string lines;
  for (int n = 1; n <= 9998; ++n) lines += "v" + std::to_string(n) + " = " + std::to_string(n) + "\n";
  const struct {
    const char* loop;
    bool fits;
  } cases[] = {
      {"DUPLICATE i=1,2\nw[i] = i\nEND\n", true},
      {"w[1] = 1\nw[2] = 2\n", true},
      {"DUPLICATE i=1,3\nw[i] = i\nEND\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop);
    const Outcome run = Run(lines + c.loop, "--check ");
    if (c.fits) {
      ASSERT_EQ(run.status, 0) << run.output.substr(0, 300);
      EXPECT_EQ(run.output.rfind("There are 10000 equations and 10000 variables.", 0), 0u) << run.output;
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output,
                "error 70: KYV provides memory space for up to 10000 variables.  This problem has exceeded "
                "this limit.  You may be able to recover the memory for variables that are no longer "
                "being used by using the Save As... command and selecting Purge Unused Variables. \n"
                "equation at line 10000: w[i] = i\n");
    }
  }
}

TEST_F(KyvSolveRoutines, DuplicateErrorsName) {
  struct Case {
    const char* model;
    const char* output;
  } cases[] = {
      {"DUPLICATE i=1,3\nDUPLICATE j=1,i\nx[i,j] = 1\nEND\nDUPLICATE m=1,2\ny[m] = 1\nEND\nEND\n",
       "error 219: Multiple nesting of Duplicate statements is not supported.\n"
       "equation at line 5: DUPLICATE m=1,2\n"},
      {"DUPLICATE n 1,5\nx = 1\nEND\n",
       "error 221: Syntax error: The Duplicate statement must be of the form: Duplicate K=1,3\n"
       "equation at line 1: DUPLICATE n 1,5\n"},
      {"DUPLICATE n=1;5\nx[n] = 1\nEND\n",
       "error 221: Syntax error: The Duplicate statement must be of the form: Duplicate K=1,3\n"
       "equation at line 1: DUPLICATE n=1\n"},
      {"DUPLICATE n=1,5\nx[n] = 1\n",
       "error 222: One or more Duplicate statements have not been terminated with an End "
       "statement.\n"},
      {"DUPLICATE i=1,2\nDUPLICATE i=1,2\nx[i] = 1\nEND\nEND\n",
       "error 224: Variable I is currently being used as an index in a Duplicate statement.  To "
       "avoid confusion, please use a loop variable name other than I in the Duplicate "
       "statement.\n"
       "equation at line 2: DUPLICATE i=1,2\n"},
      {"DUPLICATE i=1,q\nx[i] = 1\nEND\n",
       "error 227: The lower or upper limit in the DUPLICATE command must either be an integer, a "
       "previously-defined variable, or a simple expression that evaluates to an integer.\n"
       "equation at line 1: DUPLICATE i=1,q\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

TEST_F(KyvSolveRoutines, ModuleCallsAreCopiedIntoTheMainProgram) {
  Outcome run = Run("MODULE sq(a : b)\r\nb = a^2\r\nEND\r\nCALL sq(3 : y)\r\n");
  ASSERT_EQ(run.status, 0) << run.output;
  // The call's own variables follow the main program's, named as the
  // Solution window names them.
  EXPECT_EQ(run.output, "y\t9\t\nsq\\1: a\t3\t\nsq\\1: b\t9\t\n");

  // Each call has variables of its own; without a colon in the header the
  // counts make x the input. Calls may stand in a DUPLICATE loop.
  run =
      Run("MODULE m(x, y)\ny^2 = x + 1\nEND\nCALL m(8, r)\n"
          "DUPLICATE i=1,2\nCALL m(i*3, w[i])\nEND\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NEAR(Value(run.output, "r"), 3, 1e-6) << run.output;
  EXPECT_NEAR(Value(run.output, "w[1]"), 2, 1e-6) << run.output;
  EXPECT_NEAR(Value(run.output, "w[2]"), 2.6457513, 1e-6) << run.output;
  EXPECT_NE(run.output.find("\nm\\3: x\t6\t"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('@'), std::string::npos) << run.output;
}

TEST_F(KyvSolveRoutines, ModuleCopiesKeepTheirPropertyCallsAndStrings) {
  // Each copy of the module computes the property at its own inputs, with
  // the substance named in its text, and passes its own string on.
  const Outcome run =
      Run("MODULE hh(T, s$ : h, n$)\nh = Enthalpy(R134a, T=T, P=100)\nn$ = s$\nEND\n"
          "CALL hh(10, 'cold' : h1, c$)\nCALL hh(20, 'warm' : h2, w$)\n"
          "g1 = Enthalpy(R134a, T=10, P=100)\ng2 = Enthalpy(R134a, T=20, P=100)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto values = Values(run.output);
  // The same state, solved from wherever the fluid's last state left it.
  EXPECT_NEAR(values.at("h1"), values.at("g1"), 1e-9L * std::fabs(values.at("g1"))) << run.output;
  EXPECT_NEAR(values.at("h2"), values.at("g2"), 1e-9L * std::fabs(values.at("g2"))) << run.output;
  EXPECT_NEAR(static_cast<double>(values.at("g1")), 263.805, 1e-3) << run.output;
  EXPECT_NE(run.output.find("c$\tcold\t\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nw$\twarm\t\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nhh\\2: n$\twarm\t\n"), std::string::npos) << run.output;
}

TEST_F(KyvSolveRoutines, ModuleAndCallErrorsName) {
  const std::string sq = "MODULE sq(a : b)\nb = a^2\nEND\n";
  struct Case {
    std::string model;
    const char* output;
  } cases[] = {
      {"MODULE m(a : b)\nb = a + z\nEND\nx = 1\n",
       "error 251: There is one equation and 2 variables.  Module m is underspecified and "
       "cannot be solved.\n"},
      {"MODULE m(a : b)\nb = 2*a\na = 1\nEND\nx = 1\n",
       "error 251: There are 2 equations and one variable.  Module m is overspecified and "
       "cannot be solved.\n"},
      // Without a colon every parameter may be an input: none is left as an output.
      {"MODULE m(a, b)\nb = 2*a + z\nEND\nx = 1\n",
       "error 251: There is one equation and one variable.  Module m is missing one or more "
       "equations since it currently does not have any outputs.\n"},
      {"MODULES = 2\n",
       "error 32: A syntax error was encountered in this Function, Procedure, Module, or "
       "Subprogram statement.\n"
       "equation at line 1: MODULES = 2\n"},
      {"MODULE COS(a : b)\nb = a\nEND\n",
       "error 387: COS is the name of an KYV Function, Procedure, Module or Subprogram;  please "
       "use a different name.\n"
       "equation at line 1: MODULE COS(a : b)\n"},
      {sq + "CALL sq(3, y)\n",
       "error 183: A colon separating inputs from outputs was used in the Module header.  A "
       "matching colon must be used in the Call statement.\n"
       "equation at line 4: CALL sq(3, y)\n"},
      {sq + "CALL sq(3 : y, z)\n",
       "error 184: The number of arguments in the Call statement does not match the Module "
       "declaration.\n"
       "equation at line 4: CALL sq(3 : y, z)\n"},
      {"CALL ERROR('bad')\n",
       "error 171: The Call ERROR or Call WARNING statement can be used only within an internal "
       "Procedure or Function.\n"
       "equation at line 1: CALL ERROR('bad')\n"},
      {"CALL sq(3 : y)\n",
       "error 15: Missing user function or improper format for Call statement.\n"
       "equation at line 1: CALL sq(3 : y)\n"},
      // A one-line IF without ELSE reaches its CALL, and the message keeps its blanks.
      {"FUNCTION chk(d)\n  IF (d = 2) THEN CALL ERROR('d is two')\n  chk := d\nEND\n"
       "y = chk(2)\n",
       "error 100: d is two\n"
       "equation at line 2: IF (d = 2) THEN CALL ERROR('d is two')\n"
       "called at line 5: y = chk(2)\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

}  // namespace

TEST_F(KyvSolveRoutines, FunctionsAndProceduresSolve) {
  Outcome run = Run("FUNCTION cube(a)\ncube := a^3\nEND\ny = cube(2) + cube(2)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Value("\n" + run.output, "y"), 16) << run.output;

  run = Run("PROCEDURE mm(a, b : s, p)\ns := a + b\np := a*b\nEND\nCALL mm(3, 4 : s1, p1)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Value("\n" + run.output, "s1"), 7) << run.output;
  EXPECT_EQ(Value("\n" + run.output, "p1"), 12) << run.output;

  run = Run("FUNCTION pos(x)\nIF x > 0 THEN pos := x\nEND\nz = pos(-2)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("error 381: The value of pos was not set to a value."),
            std::string::npos)
      << run.output;

  run = Run("MODULE m(a : c)\nc = 2*a\nEND\nFUNCTION f(x)\nCALL m(x : y)\nf := y\nEND\nz = f(2)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "error 249: A Function or Procedure cannot call a Module, but it can call a "
            "Subprogram.  Change the keyword MODULE to SUBPROGRAM.\n"
            "equation at line 5: CALL m(x : y)\n"
            "called at line 8: z = f(2)\n");
}

// A parameter may not bear the name of its own routine or of one above it;
// the name of a later routine or of a built-in function is free.
TEST_F(KyvSolveRoutines, ParametersNamedLikeRoutines) {
  const std::string f = "FUNCTION f(x)\nf := x + 1\nEND\n";
  const std::string message =
      "  can not be used as a parameter because it is also the name of a function.\n";
  struct Case {
    std::string model;
    int status;
    std::string output;
  } cases[] = {
      {f + "FUNCTION g(F)\ng := F*2\nEND\nz = g(5) + f(2)\n", 1,
       "error 41: f" + message + "equation at line 4: FUNCTION g(F)\n"},
      {"FUNCTION Twice(twice)\nTwice := 2*twice\nEND\nz = Twice(3)\n", 1,
       "error 41: Twice" + message + "equation at line 1: FUNCTION Twice(twice)\n"},
      {f + "PROCEDURE p(a : b, f)\nb := a\nf := a\nEND\nCALL p(1 : u, v)\n", 1,
       "error 41: f" + message + "equation at line 4: PROCEDURE p(a : b, f)\n"},
      {"FUNCTION g(f)\ng := f*2\nEND\n" + f + "z = g(5) + f(2)\n", 0, "z\t13\t\n"},
      {"FUNCTION g(sin)\ng := sin*2\nEND\nz = g(3)\n", 0, "z\t6\t\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Run(c.model);
    EXPECT_EQ(run.status, c.status) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

TEST_F(KyvSolveRoutines, RoutinesWithoutParametersAreCalled) {
  const std::string k = "FUNCTION k()\nk := 3\nEND\n";
  struct Case {
    std::string model;
    int status;
    std::string output;
  } cases[] = {
      {k + "FUNCTION h(x)\nh := x*k( )\nEND\ny = 2*k() + h(2) + 1\n", 0, "y\t13\t\n"},
      {k + "DUPLICATE i=1,2\ny[i] = k() + i\nEND\n", 0, "y[1]\t4\t\ny[2]\t5\t\n"},
      {"PROCEDURE p( : a, b)\na := 1\nb := a + 1\nEND\nCALL p(: x, y)\n", 0,
       "x\t1\t\ny\t2\t\n"},
      {k + "y = k(2)\n", 1,
       "error 7: The number of arguments in the function reference does not match the Function "
       "declaration.\n"
       "equation at line 4: y = k(2)\n"},
      {"FUNCTION f(x)\nf := x\nEND\ny = f()\n", 1,
       "error 7: The number of arguments in the function reference does not match the Function "
       "declaration.\n"
       "equation at line 4: y = f()\n"},
      // Empty parentheses call nothing but a user Function.
      {k + "y = sin()\n", 1, "error 3: There is a syntax error in this equation.\n"
       "equation at line 4: y = sin()\n"},
      // Without parentheses the name is a variable of the main program.
      {k + "y = k\n", 1,
       "error 100: There is one equation and 2 variables.  The problem is underspecified and "
       "cannot be solved.\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Run(c.model);
    EXPECT_EQ(run.status, c.status) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

// A string output of a SUBPROGRAM or a Procedure reaches the caller's string
// variable as a MODULE's does.
TEST_F(KyvSolveRoutines, CallsGiveStringOutputs) {
  const std::string body = "(a : b$, c)\nb$ = 'kg'\nc = a*2\nEND\n";
  const std::string use = "CALL s(3 : r$, z)\nw$ = CONCAT$(r$, '/s')\nm = CONVERT(r$, g)\n";
  struct Case {
    std::string model;
    std::string output;
  } cases[] = {
      {"SUBPROGRAM s" + body + use, "m\t1000\t\nr$\tkg\t\nw$\tkg/s\t\nz\t6\t\n"},
      {"MODULE s" + body + use,
       "m\t1000\t\nr$\tkg\t\nw$\tkg/s\t\nz\t6\t\ns\\1: a\t3\t\ns\\1: b$\tkg\t\ns\\1: c\t6\t\n"},
      {"PROCEDURE s(a : b$, c)\nb$ := 'kg'\nc := a*2\nEND\n" + use,
       "m\t1000\t\nr$\tkg\t\nw$\tkg/s\t\nz\t6\t\n"},
      {"SUBPROGRAM s" + body +
           "FUNCTION n(q)\nCALL s(q : u$, v)\nn := STRINGLEN(u$) + v\nEND\nL = n(5)\n",
       "L\t12\t\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 0) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

// A units comment gives its units to the variable the equation sets, also
// where the equation is compiled anew every time: the first call of each
// Function, a CALL, an INTEGRAL, a SUM whose limit is a variable.
TEST_F(KyvSolveRoutines, UnitsCommentsReachEveryEquationsVariable) {
  struct Case {
    const char* model;
    const char* printed;
  } cases[] = {
      {"FUNCTION tri(x)\n  tri := x*(x+1)/2\nEND\ny = tri(4) {[m]}\nz = tri(5) {[kg]}\n",
       "y\t10\tm\nz\t15\tkg\n"},
      {"n = 3\nx[1] = 1\nx[2] = 2\nx[3] = 3\ns = SUM(x[k], k=1,n) {[m]}\n",
       "n\t3\t\ns\t6\tm\nx[1]\t1\t\nx[2]\t2\t\nx[3]\t3\t\n"},
      {"PROCEDURE p(a : b)\n  b := a*2\nEND\nCALL p(2 : z) {[m]}\n", "z\t4\tm\n"},
      {"v = 3\nD = INTEGRAL(v, t, 0, 2) {[m]}\n", "D\t6\tm\nt\t2\t\nv\t3\t\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 0) << c.model;
    EXPECT_EQ(run.output, c.printed) << c.model;
  }
}

TEST_F(KyvSolveRoutines, WarningsOfBodiesAreListedHoweverTheirEquationIsSolved) {
  static constexpr const char* kLowSubprogram =
      "FUNCTION w(x)\nIF (x < 2) THEN CALL WARNING('low')\nw := x\nEND\n"
      "SUBPROGRAM sp(a : b)\nw(b) = a\nEND\nFUNCTION f(x)\nCALL sp(x : y)\nf := y\nEND\n";
  const std::string f = "FUNCTION f(x)\nCALL WARNING('fw')\nf := x*2\nEND\n";
  struct Case {
    std::string model;
    const char* name;
    double value;
    const char* warnings;  // the "warning: " lines kyv-solve prints
  };
  const Case cases[] = {
      // Solved alone: each step of the one-unknown solve empties the list
      // and then reuses the body's last run.
      {f + "y = f(2)\n", "y", 4, "warning: fw\n"},
      {f + "y = f(2) + f(2)\n", "y", 8, "warning: fw\n"},
      {f + "FUNCTION h(x)\nh := f(x) + 1\nEND\ny = h(2)\n", "y", 5, "warning: fw\n"},
      {"PROCEDURE p(x : a, b)\nCALL WARNING('pw')\na := x\nb := 2*x\nEND\nCALL p(2 : u, v)\n",
       "v", 4, "warning: pw\n"},
      {f + "SUBPROGRAM sp(a : b)\nb = f(a)\nEND\nCALL sp(2 : y)\n", "y", 4, "warning: fw\n"},
      // Solved in a block with another equation.
      {f + "y = f(x)\nx + y = 33\n", "y", 22, "warning: fw\n"},
      // A warning of a step that the solve left behind is not listed.
      {"FUNCTION f(x)\nIF (x < 2) THEN CALL WARNING('low')\nf := x\nEND\nf(y) = 5\n", "y", 5,
       ""},
      // Nor one of a step of a solve inside a body whose result is reused;
      // one of that solve's last step is.
      {std::string(kLowSubprogram) + "z = f(5)\n", "z", 5, ""},
      {std::string(kLowSubprogram) + "z = f(1)\n", "z", 1, "warning: low\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 0) << c.model;
    EXPECT_NEAR(Value(run.output, c.name), c.value, 1e-9) << c.model << run.output;
    const std::size_t at = run.output.find("warning: ");
    EXPECT_EQ(at == std::string::npos ? "" : run.output.substr(at), c.warnings) << c.model;
  }
}

// An included library is sorted into the routine table by name; the
// equations compiled before it still call, and are blocked by, the routine
// they name: zz reads g through $COMMON, so y waits until g is solved.
TEST_F(KyvSolveRoutines, AnIncludedLibraryLeavesEarlierCallsOnTheirRoutines) {
  std::ofstream(dir_ / "aa.lib", std::ios::binary) << "FUNCTION aa(x)\r\naa := 2*x\r\nEND\r\n";
  const Outcome run = Run(
      "FUNCTION zz(x)\n$COMMON g\nzz := x + g\nEND\ny = zz(1)\n$INCLUDE aa.lib\n"
      "g = w + 1\nw = 4\nv = aa(y)\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Value(run.output, "y"), 6) << run.output;
  EXPECT_EQ(Value(run.output, "v"), 12) << run.output;
}

TEST_F(KyvSolveRoutines, ArrayElementsOfComputedNames) {
  struct Case {
    const char* model;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {"x[3] = 7\nk = 3\ny = ARRAYELMT('x', k)\n", 0, "k\t3\t\nx[3]\t7\t\ny\t7\t\n"},
      {"k = 4\ny = ARRAYELMT('x', k)\n", 1,
       "error 321: x[4] has not been defined.\n"
       "equation at line 2: y = ARRAYELMT('x', k)\n"},
      // In a body: read, and assigned as the left side of a statement.
      {"FUNCTION sq(n)\ni := 2\na[2] := n^2\nsq := ARRAYELMT('a', i)\nEND\ny = sq(3)\n", 0,
       "y\t9\t\n"},
      {"FUNCTION sq(n)\ni := 2\nARRAYELMT('a', i) := n+1\nsq := a[2]\nEND\ny = sq(3)\n", 0,
       "y\t4\t\n"},
      {"FUNCTION sq(n)\ni := 2\nsq := ARRAYELMT('b', i)\nEND\ny = sq(3)\n", 1,
       "error 37: The right-hand side of equations in a Function or Procedure can refer only "
       "to previously defined variables. b[2] is not defined.\n"
       "equation at line 3: sq := ARRAYELMT('b', i)\ncalled at line 5: y = sq(3)\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, c.status) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

// An element whose subscript a loop computes is found by that subscript at
// each run of the body, read or assigned; one never assigned is named.
TEST_F(KyvSolveRoutines, ArraysOfBodiesWalkedByLoops) {
  for (const auto& model : kyv::testing::kRoutineArrayModels) {
    const Outcome run = Run(model.text);
    EXPECT_EQ(run.status, 0) << model.text;
    EXPECT_EQ(run.output, model.values) << model.text;
  }
  const struct {
    const char* model;
    const char* output;
  } unset[] = {
      {"FUNCTION h(n)\r\n  a[1] := 1\r\n  h := a[n]\r\nEND\r\nz = h(3)\r\n",
       "error 37: The right-hand side of equations in a Function or Procedure can refer only to "
       "previously defined variables. a[3] is not defined.\n"
       "equation at line 3: h := a[n]\ncalled at line 5: z = h(3)\n"},
      // An element of an array argument that the call did not supply, read
      // by its number and by a computed subscript.
      {"FUNCTION tot(v[1..5])\r\n  tot := v[1] + v[4]\r\nEND\r\nx[1] = 1\r\nx[2] = 2\r\n"
       "x[3] = 3\r\ns = tot(x[1..3])\r\n",
       "error 37: The right-hand side of equations in a Function or Procedure can refer only to "
       "previously defined variables. v[4] is not defined.\n"
       "equation at line 2: tot := v[1] + v[4]\ncalled at line 7: s = tot(x[1..3])\n"},
      {"FUNCTION tot(v[1..5])\r\n  s := 0\r\n  j := 0\r\n  REPEAT\r\n    j := j + 1\r\n"
       "    s := s + v[j]\r\n  UNTIL (j = 5)\r\n  tot := s\r\nEND\r\nx[1] = 1\r\nx[2] = 2\r\n"
       "x[3] = 3\r\nt = tot(x[1..3])\r\n",
       "error 37: The right-hand side of equations in a Function or Procedure can refer only to "
       "previously defined variables. v[4] is not defined.\n"
       "equation at line 6: s := s + v[j]\ncalled at line 13: t = tot(x[1..3])\n"},
  };
  for (const auto& c : unset) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

// In complex mode a Function, a Procedure and a Subprogram compute with the
// real parts of their inputs: their results reach plain variables with
// imaginary parts 0, and an output written as a part takes that part.
TEST_F(KyvSolveRoutines, RoutineResultsReachComplexVariables) {
  const std::string routines =
      "$COMPLEX ON\nFUNCTION Twice(X)\n  twice := 2*x\nEND\nPROCEDURE pp(x : y, w)\n  y := 2*x\n"
      "  w := x + 1\nEND\nSUBPROGRAM sp(x : y)\n  y = 3*x\nEND\nT_in = 300\n";
  const struct {
    const char* equations;
    std::map<std::string, long double> values;
  } cases[] = {
      {"r = TWICE(t_in)\nz = (1+2*i)*r\n", {{"r_r", 600}, {"r_i", 0}, {"z_r", 600}, {"z_i", 1200}}},
      {"CALL pp(T_in : r, q)\nz = (1+2*i)*r + q\n",
       {{"r_r", 600}, {"r_i", 0}, {"q_r", 301}, {"q_i", 0}, {"z_r", 901}, {"z_i", 1200}}},
      {"CALL sp(T_in : r)\nz = i*r\n", {{"r_r", 900}, {"r_i", 0}, {"z_r", 0}, {"z_i", 900}}},
      {"r_r = TWICE(t_in)\nr_i = 5\n", {{"r_r", 600}, {"r_i", 5}}},
      {"CALL pp(T_in : r_r, q)\nr_i = 1\n", {{"r_r", 600}, {"r_i", 1}, {"q_r", 301}, {"q_i", 0}}},
  };
  for (const auto& c : cases)
    ExpectSolvedValues(Run(routines + c.equations), c.equations, c.values);
}

// Used the other way round, from a known result, a routine finds its real
// input in complex mode as in real mode, with imaginary part 0; a CALL's
// outputs may be array elements, in a DUPLICATE too.
TEST_F(KyvSolveRoutines, RoutinesSolveBackwardsAndIntoElementsInComplexMode) {
  const std::string routines =
      "$COMPLEX ON\nFUNCTION Twice(X)\n  twice := 2*x\nEND\nPROCEDURE pp(x : y, w)\n  y := 2*x\n"
      "  w := x + 1\nEND\nSUBPROGRAM sp(x : y)\n  y = 3*x\nEND\n";
  const struct {
    const char* equations;
    std::map<std::string, long double> values;
  } cases[] = {
      {"h = 600\nh = TWICE(T)\n", {{"T_r", 300}, {"T_i", 0}, {"h_r", 600}, {"h_i", 0}}},
      {"h = 600\nCALL pp(T : h, q)\n", {{"T_r", 300}, {"T_i", 0}, {"q_r", 301}, {"q_i", 0}}},
      {"h = 600\nCALL sp(T : h)\n", {{"T_r", 200}, {"T_i", 0}}},
      {"x[1] = 3\nCALL pp(x[1] : y[1], q[1])\n",
       {{"y[1]_r", 6}, {"y[1]_i", 0}, {"q[1]_r", 4}, {"q[1]_i", 0}}},
      {"DUPLICATE k = 1,2\n  x[k] = k\n  CALL pp(x[k] : y[k], q[k])\nEND\n",
       {{"y[1]_r", 2}, {"y[2]_r", 4}, {"y[2]_i", 0}, {"q[2]_r", 3}}},
      {"x[1] = 3\nCALL sp(x[1] : y[1])\n", {{"y[1]_r", 9}, {"y[1]_i", 0}}},
      // A real argument's call may be written with its output's real part.
      {"w = 3\nCALL pp(w : r_r, q_r)\n", {{"r_r", 6}, {"q_r", 4}}},
  };
  for (const auto& c : cases)
    ExpectSolvedValues(Run(routines + c.equations), c.equations, c.values);
}

// A routine computes with real numbers: an argument whose imaginary part is
// not 0 is refused, not cut to its real part, whether it is given or found.
TEST_F(KyvSolveRoutines, ComplexArgumentsOfRoutinesAreRefused) {
  const std::string routines =
      "$COMPLEX ON\nFUNCTION Twice(X)\n  twice := 2*x\nEND\nPROCEDURE pp(x : y)\n  y := 2*x\n"
      "END\nSUBPROGRAM sp(x : y)\n  y = 3*x\nEND\n";
  const struct {
    const char* equations;
    const char* message;
  } cases[] = {
      {"w = 3 + 4*i\nr = TWICE(w)\n",
       "error 261: FUNCTION Twice is not implemented for complex numbers.\n"
       "equation at line 12: r = TWICE(w)\n"},
      {"w = 3 + 4*i\nCALL pp(w : r)\n",
       "error 261: PROCEDURE pp is not implemented for complex numbers.\n"
       "equation at line 12: CALL pp(w : r)\n"},
      {"w = 3 + 4*i\nCALL sp(w : r)\n",
       "error 261: SUBPROGRAM sp is not implemented for complex numbers.\n"
       "equation at line 12: CALL sp(w : r)\n"},
      // An output written as its real part takes no more of the call.
      {"w = 3 + 4*i\nCALL pp(w : r_r)\n",
       "error 261: PROCEDURE pp is not implemented for complex numbers.\n"
       "equation at line 12: CALL pp(w : r_r)\n"},
      {"w = 3 + 4*i\nCALL sp(2*w : r_r)\n",
       "error 261: SUBPROGRAM sp is not implemented for complex numbers.\n"
       "equation at line 12: CALL sp(2*w : r_r)\n"},
      // Found: the result is known and has an imaginary part.
      {"h = 600 + 2*i\nh = TWICE(T)\n",
       "error 261: FUNCTION Twice is not implemented for complex numbers.\n"
       "equation at line 12: h = TWICE(T)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(routines + c.equations);
    EXPECT_EQ(run.status, 1) << c.equations << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.equations << run.output;
  }
}

// RANDOM's generator starts from the clock: two runs of the program draw
// two numbers, and within one run every call draws.
TEST_F(KyvSolveRoutines, RandomDrawsOtherNumbersAtEveryStart) {
  const std::string model =
      "FUNCTION rnd(a, b)\n  rnd := RANDOM(a, b)\nEND\nx = rnd(0, 1)\ny = rnd(0, 1)\n";
  const Outcome first = Run(model);
  const Outcome second = Run(model);
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(first.output, second.output);
  EXPECT_NE(Value(first.output, "x"), Value(first.output, "y")) << first.output;
}

// A statement of a body assigns a variable: any other left side is refused.
TEST_F(KyvSolveRoutines, StatementsOfBodiesAssignVariables) {
  const std::string refused =
      "error 33: Syntax error in Function or Procedure equation.  Required syntax:   Variable = "
      "Equation\n";
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      {"FUNCTION f(x)\n  x*2 := 6\n  f := x\nEND\ny = f(1)\n", "equation at line 2: x*2 := 6\n"},
      {"FUNCTION f(x)\n  sin(x) := 1\n  f := x\nEND\ny = f(1)\n",
       "equation at line 2: sin(x) := 1\n"},
      {"PROCEDURE p(a : z)\n  z+1 := 7\nEND\nCALL p(1 : y)\n", "equation at line 2: z+1 := 7\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, refused + c.output) << c.model;
  }
  // Names, elements and a name cut to 30 characters, as the main program
  // cuts it and says so, are variables.
  const Outcome run =
      Run("PROCEDURE p(a : z)\n  k := 2\n  w[k] := a\n  abcdefghijklmnopqrstuvwxyz12345 := w[2]\n"
          "  z := abcdefghijklmnopqrstuvwxyz1234\nEND\nCALL p(4 : y)\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "y\t4\t\nwarning: The maximum length of a variable name is 30 characters.  Variable "
            "abcdefghijklmnopqrstuvwxyz12345 has been truncated.\n");
}

// A body cuts a long name to 30 characters as the main program does, and
// says so; an element keeps its whole subscript, so that elements 1, 10, 11
// and 12 of a long array's name are four locals.
TEST_F(KyvSolveRoutines, LongNamesInBodiesFollowTheMainProgramsRule) {
  const std::string cut =
      "warning: The maximum length of a variable name is 30 characters.  Variable "
      "heat_transfer_coefficient_inner has been truncated.\n";
  const struct {
    const char* model;
    std::string output;
  } cases[] = {
      {"FUNCTION f(j, k)\n  i := 1\n  REPEAT\n    T_wall_inner_surface_segment[i] := i\n"
       "    i := i + 1\n  UNTIL (i > 12)\n"
       "  f := T_wall_inner_surface_segment[j]*100 + T_wall_inner_surface_segment[k]\nEND\n"
       "y = f(1, 10)\n",
       "y\t110\t\n"},
      {"FUNCTION g(x)\n  T_wall_inner_surface_segment[1] := 1\n"
       "  T_wall_inner_surface_segment[10] := 10\n"
       "  g := T_wall_inner_surface_segment[1]*100 + T_wall_inner_surface_segment[10]\nEND\n"
       "y = g(0)\n",
       "y\t110\t\n"},
      {"FUNCTION h(x)\n  heat_transfer_coefficient_inner := 2*x\n"
       "  h := heat_transfer_coefficient_inner + 1\nEND\ny = h(3)\n",
       "y\t7\t\n" + cut},
      {"PROCEDURE p(x : z)\n  heat_transfer_coefficient_inner := 2*x\n"
       "  z := heat_transfer_coefficient_inner + 1\nEND\nCALL p(3 : y)\n",
       "y\t7\t\n" + cut},
      // An array's name longer than 30 characters is cut before its subscript.
      {"FUNCTION f(j)\n  i := 1\n  REPEAT\n    wall_temperature_of_segment_number[i] := i\n"
       "    i := i + 1\n  UNTIL (i > 11)\n"
       "  f := wall_temperature_of_segment_number[j] + wall_temperature_of_segment_number[1]\n"
       "END\ny = f(11)\n",
       "y\t12\t\nwarning: The maximum length of a variable name is 30 characters.  Variable "
       "wall_temperature_of_segment_number[1] has been truncated.\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 0) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
}

// A $COMMON local reads the main program's variable, which a body cannot
// set: the assignment is refused at its line, as in a SUBPROGRAM, rather
// than dropped.
TEST_F(KyvSolveRoutines, ABodyCannotSetACommonVariable) {
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      {"PROCEDURE pp(x : y)\n  $COMMON g\n  g := g*2\n  y := x*g\nEND\ng = 3\nCALL pp(5 : y)\n",
       "error 310: The value of variable g has been previously set.\n"
       "equation at line 3: g := g*2\n"},
      {"FUNCTION f(x)\n  $COMMON g\n  IF (x > 0) THEN g := 1\n  f := x*g\nEND\ng = 3\ny = f(2)\n",
       "error 310: The value of variable g has been previously set.\n"
       "equation at line 3: IF (x > 0) THEN g := 1\n"},
      {"FUNCTION f(x)\n  $COMMON c[1..3]\n  c[2] := 7\n  f := x + c[2]\nEND\n"
       "c[1] = 1\nc[2] = 2\nc[3] = 3\ny = f(1)\n",
       "error 310: The value of variable c[2] has been previously set.\n"
       "equation at line 3: c[2] := 7\n"},
      // A subscript only the call knows is refused when the call sets it.
      {"FUNCTION f(k)\n  $COMMON c[1..3]\n  c[k] := 7\n  f := c[k]\nEND\n"
       "c[1] = 1\nc[2] = 2\nc[3] = 3\ny = f(2)\n",
       "error 310: The value of variable c[2] has been previously set.\n"
       "equation at line 3: c[k] := 7\ncalled at line 9: y = f(2)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
  // Read, it is the main program's value.
  const Outcome run = Run("FUNCTION f(x)\n  $COMMON g\n  f := x*g\nEND\ng = 3\ny = f(2)\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "g\t3\t\ny\t6\t\n");
}

// The checks of the compiler, each at the statement it is about.
TEST_F(KyvSolveRoutines, CompilerChecksNameTheirStatements) {
  const struct {
    const char* model;
    const char* output;
  } cases[] = {
      // A SUM or PRODUCT whose index is the DUPLICATE's around it.
      {"DUPLICATE i=1,3\nx[i] = SUM(i*2, i=1,2)\nEND\n",
       "error 224: Variable I is currently being used as an index in a Duplicate statement.  To "
       "avoid confusion, please use a loop variable name other than I in the SUM function.\n"
       "equation at line 2: x[i] = SUM(i*2, i=1,2)\n"},
      {"DUPLICATE i=1,3\nDUPLICATE j=1,2\nx[i,j] = 1\nEND\ny[i] = PRODUCT(j+1, j=1,2)\nEND\n",
       "error 224: Variable J is currently being used as an index in a Duplicate statement.  To "
       "avoid confusion, please use a loop variable name other than J in the PRODUCT function.\n"
       "equation at line 5: y[i] = PRODUCT(j+1, j=1,2)\n"},
      // An IF block with two ELSE lines.
      {"FUNCTION f(x)\n  IF (x > 1) THEN\n    f := 1\n  ELSE\n    f := 2\n  ELSE\n    f := 3\n"
       "  ENDIF\nEND\ny = f(2)\n",
       "error 218: IF-THEN-ELSE statements appear to be improperly nested.  Please ensure that "
       "each "
       "IF statements has no more than one ELSE keyword.\n"
       "equation at line 1: FUNCTION f(x)\n"},
      // A range with a variable bound in more than one dimension.
      {"FUNCTION f(a[1..n,1..2])\n  f := a[1,1]\nEND\ny = f(1,2)\n",
       "error 187: Array range notation with variables for dimensions is supported only for "
       "one-dimensional arrays.\n"
       "equation at line 1: FUNCTION f(a[1..n,1..2])\n"},
      // The same in a SUBPROGRAM's header.
      {"SUBPROGRAM s(a[1..3,1..n] : b)\n  b = a[1,1]\nEND\ny = 1\n",
       "error 187: Array range notation with variables for dimensions is supported only for "
       "one-dimensional arrays.\n"
       "equation at line 1: SUBPROGRAM s(a[1..3,1..n] : b)\n"},
      // A subscript no expression gives, said as in the main program.
      {"FUNCTION f(x)\n  a[-1] := 5\n  f := x\nEND\ny = f(1)\n",
       "error 14: Subscripts must be enclosed within square brackets using  only 0-9, +, -, *, / "
       "and variables that have been previously set to constant values. \n"
       "equation at line 2: a[-1] := 5\n"},
      // A REPEAT whose UNTIL never comes, and an UNTIL in another IF block
      // than its REPEAT, one way and the other.
      {"FUNCTION f(x)\n  k := 0\n  REPEAT\n    k := k + 1\n  f := k\nEND\ny = f(1)\n",
       "error 80: Unbalanced REPEAT - UNTIL statements.\nequation at line 6: END\n"},
      {"FUNCTION f(x)\n  k := 0\n  IF (x > 0) THEN\n    REPEAT\n      k := k + 1\n  ENDIF\n"
       "  UNTIL (k > 3)\n  f := k\nEND\ny = f(1)\n",
       "error 80: Unbalanced REPEAT - UNTIL statements.\nequation at line 7: UNTIL (k > 3)\n"},
      {"FUNCTION f(x)\n  k := 0\n  REPEAT\n    k := k + 1\n    IF (x > 0) THEN\n"
       "      k := k + 1\n  UNTIL (k > 3)\n    ENDIF\n  f := k\nEND\ny = f(1)\n",
       "error 80: Unbalanced REPEAT - UNTIL statements.\nequation at line 7: UNTIL (k > 3)\n"},
      {"FUNCTION f(x)\n  k := 0\n  IF (x > 0) THEN\n    REPEAT\n      k := k + 1\n  ELSE\n"
       "    UNTIL (k > 3)\n  ENDIF\n  f := k\nEND\ny = f(1)\n",
       "error 80: Unbalanced REPEAT - UNTIL statements.\nequation at line 7: UNTIL (k > 3)\n"},
      // The header is quoted whole.
      {"FUNCTION sin(x)\n  sin := x\nEND\ny = sin(1)\n",
       "error 82: sin is the name of an existing KYV function.  Use a different name for your "
       "function.\n"
       "equation at line 1: FUNCTION sin(x)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, c.output) << c.model;
  }
  // The SUM of the loop's own elements is another name for its index.
  const Outcome run = Run("DUPLICATE i=1,3\nx[i] = SUM(i*k, k=1,2)\nEND\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "x[1]\t3\t\nx[2]\t6\t\nx[3]\t9\t\n");
}

// A two-dimensional range stands for its elements wherever a range may be
// written: in a CALL and in the headers of routines and units.
TEST_F(KyvSolveRoutines, TwoDimensionalRangesStandForTheirElements) {
  const std::string x = "x[1,1] = 1\nx[1,2] = 2\nx[2,1] = 3\nx[2,2] = 4\n";
  const std::string y = "y[1,1]\t1\t\ny[1,2]\t2\t\ny[2,1]\t3\t\ny[2,2]\t4\t\n";
  const std::string x4 = "x[1,1]\t1\t\nx[1,2]\t2\t\nx[2,1]\t3\t\nx[2,2]\t4\t\n";
  const struct {
    std::string model;
    std::string output;
  } cases[] = {
      {"PROCEDURE q(v[1..4] : s)\n  s := v[1] + 2*v[4]\nEND\n" + x + "CALL q(x[1..2,1..2] : s)\n",
       "s\t9\t\n" + x4},
      {"PROCEDURE p(a : w[1..4])\n  w[1] := a\n  w[2] := 2*a\n  w[3] := 3*a\n  w[4] := 4*a\nEND\n"
       "CALL p(1 : y[1..2,1..2])\n",
       y},
      {"PROCEDURE p(a : b[1..2,1..2])\n  b[1,1] := a\n  b[1,2] := 2*a\n  b[2,1] := 3*a\n"
       "  b[2,2] := 4*a\nEND\nCALL p(1 : y[1..2,1..2])\n",
       y},
      {"FUNCTION f(a[1..2,1..2])\n  f := a[1,2] + 10*a[2,1]\nEND\n" + x + "g = f(x[1..2,1..2])\n",
       "g\t32\t\n" + x4},
      {"SUBPROGRAM sp(a : z[1..2,1..2])\n  z[1,1] = a\n  z[1,2] = 2*a\n  z[2,1] = 3*a\n"
       "  z[2,2] = 4*a\nEND\nCALL sp(1 : y[1..2,1..2])\n",
       y},
      {"SUBPROGRAM sp(v[1..2,1..2] : s)\n  s = v[1,2] + 10*v[2,1]\nEND\n" + x +
           "CALL sp(x[1..2,1..2] : t)\n",
       "t\t32\t\n" + x4},
      {"MODULE sp(a : z[1..4])\n  z[1] = a\n  z[2] = 2*a\n  z[3] = 3*a\n  z[4] = 4*a\nEND\n"
       "CALL sp(1 : y[1..2,1..2])\n",
       y},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 0) << c.model << run.output;
    EXPECT_EQ(run.output.substr(0, c.output.size()), c.output) << c.model;
  }
  // A range of more elements than a model may have variables is refused
  // before its names are written out.
  const std::string limit =
      "error 70: KYV provides memory space for up to 10000 variables.  This problem has exceeded "
      "this limit.  You may be able to recover the memory for variables that are no longer being "
      "used by using the Save As... command and selecting Purge Unused Variables. \n";
  const struct {
    const char* model;
    const char* place;
  } refused[] = {
      {"PROCEDURE q(v[1..4] : s)\n  s := v[1]\nEND\nCALL q(x[1..100000,1..100000] : s)\n",
       "equation at line 4: CALL q(x[1..100000,1..100000] : s)\n"},
      {"FUNCTION f(a[1..100000,1..100000])\n  f := a[1,1]\nEND\ny = f(1)\n",
       "equation at line 1: FUNCTION f(a[1..100000,1..100000])\n"},
  };
  for (const auto& c : refused) {
    const Outcome run = Run(c.model);
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(run.output, limit + c.place) << c.model;
  }
}

TEST_F(KyvSolveRoutines, LookupRowsCountsTabsAndFiles) {
  const std::string pump = (dir_ / "pump.txt").string();
  std::ofstream(pump, std::ios::binary) << "5 -2\nQ\nH\n0 50\n10 48\n20 42\n30 32\n40 18\n";
  Outcome run = Run("n = NLOOKUPROWS('" + pump + "')\nm = NLOOKUPROWS('" +
                    (dir_ / "nosuch.txt").string() + "')\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "m\t0\t\nn\t5\t\n");

  // A Lookup tab by its name, and a file named by a string variable.
  run = Run("$OPENLOOKUP '" + pump + "' Pump\nn = NLOOKUPROWS('Pump')\n");
  EXPECT_EQ(run.output, "n\t5\t\n");
  run = Run("T$ = '" + pump + "'\nn = NLOOKUPROWS(T$)\n");
  EXPECT_EQ(run.output, "n\t5\t\nT$\t" + pump + "\t\n");
}
