// Runs that stop, seen with nobody at the screen: kyv-solve and a macro
// played by the program each say why with the stop's own message, name the
// equation the window would select, and after the iteration limit show the
// last iterate and the variables a limit held.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"
#include "support/methane_oxidation.h"

namespace kyv::testing {
namespace {

// Without the window's question: nobody is there to answer it.
constexpr const char* kIterationLimitText =
    "The problem failed to converge in the allowable number of iterations.";

// Broyden's tridiagonal system of ten unknowns, its guesses (-1) from a
// variable information file included after the equations; with `limit`,
// x[1] <= -0.6 holds the block from its root (x[1] = -0.5707).
std::string BroydenModel(const std::string& varFile) {
  return "n = 10\nx[0] = 0\nx[11] = 0\nDUPLICATE i=1,10\n"
         "(3 - 2*x[i])*x[i] - x[i-1] - 2*x[i+1] + 1 = 0\nEND\n$INCLUDE " +
         varFile + "\n";
}

std::string BroydenGuesses(bool limit) {
  std::string text;
  for (int i = 1; i <= 10; ++i)
    text += "x[" + std::to_string(i) + "]\t-1\t-infinity\t" + (i == 1 && limit ? "-0.6" : "infinity") +
            "\tA3\t1\t\r\n";
  return text;
}

struct TStopCase {
  const char* model;
  const char* message;   // the stop's line
  const char* equation;  // the line that names its equation, "" for none
};

// Each stop as kyv-solve prints it and as a macro's log writes it.
const TStopCase kStops[] = {
    {"t0 = 0\nv = INTEGRAL(2*t, t, t0, 2)\n$INTEGRALTABLE t:0.5 v, Q\n",
     "606: Variable Q was not found.  This variable will not be included in the Integral Table.",
     ""},
    {"t0 = 0\nD = 1\nv = INTEGRAL(2*t, t, t0, 2)\n$INTEGRALTABLE t:0.5 v+D\n",
     "607: Syntax error in the $IntegralTable directive.", ""},
    {"3 = 4\n", "21: This equation does not contain a variable.", "equation at line 1: 3 = 4"},
    {"x = 2\n3 = 4\n", "21: This equation does not contain a variable.",
     "equation at line 2: 3 = 4"},
    {"D = 0.05\nrho = 1000\nP_1 = 100\nP_2 = P_1 - 0.02*(50/D)*rho*3^2/2000\n\n"
     "dP = (P_2 - 50)^1.5\n",
     "5: This equation attempts to raise a negative number to a non-integer power.",
     "equation at line 6: dP = (P_2 - 50)^1.5"},
    {"FUNCTION f(a)\n  f := ln(a)\nEND\nx = -2\ny = f(x)\n",
     "6: Evaluation of this equation resulted in a logarithm of a number less than or equal to "
     "zero.  Try setting variable limits with the Variable Information command.",
     "equation at line 2: f := ln(a)\ncalled at line 5: y = f(x)"},
    {"x = y\ny = x + 1\n",
     "55: The highlighted equation is either singular (not independent of other equations) or "
     "inconsistent (conflicts with other equations).  This problem can also occur if the guess "
     "value is way off or if the limits are incorrect.",
     "equation at line 1: x = y"},
    {"x = 2\ny = 3 +\n", "3: There is a syntax error in this equation.",
     "equation at line 2: y = 3 +"},
};

std::string Expected(const TStopCase& c, const std::string& prefix) {
  std::string text = prefix + c.message + "\n";
  if (*c.equation) text += std::string(c.equation) + "\n";
  return text;
}

class RunStopsTest : public KyvSolveModelTest {};

TEST_F(RunStopsTest, EachStopPrintsItsOwnMessageAndNamesItsEquation) {
  for (const TStopCase& c : kStops) {
    SCOPED_TRACE(c.model);
    const Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, Expected(c, "error "));
  }
}

TEST_F(RunStopsTest, AfterTheIterationLimitTheLastIterateAndTheVariablesAtALimitArePrinted) {
  std::ofstream(dir_ / "G.VAR", std::ios::binary) << BroydenGuesses(true);
  const Outcome held = Solve(BroydenModel((dir_ / "G.VAR").string()));
  EXPECT_EQ(held.status, 1);
  // Thirteen value lines (n, x[0] .. x[11]), then the stop and what held it.
  std::istringstream lines(held.output);
  std::string line;
  for (int i = 0; i < 13 && std::getline(lines, line); ++i)
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
  const std::string rest = held.output.substr(static_cast<std::size_t>(lines.tellg()));
  EXPECT_EQ(rest, std::string("error 57: ") + kIterationLimitText +
                      "\nequation at line 5: (3 - 2*x[i])*x[i] - x[i-1] - 2*x[i+1] + 1 = 0\n"
                      "constrained variable: x[1] = -0.6 (lower -infinity, upper -0.6)\n")
      << held.output;
  EXPECT_NEAR(static_cast<double>(Values(held.output)["x[1]"]), -0.6, 1E-12);
  EXPECT_EQ(Values(held.output)["n"], 10);

  // Without the limit the same guesses lead to the root.
  std::ofstream(dir_ / "G.VAR", std::ios::binary) << BroydenGuesses(false);
  const Outcome free = Solve(BroydenModel((dir_ / "G.VAR").string()));
  EXPECT_EQ(free.status, 0) << free.output;
  EXPECT_NEAR(static_cast<double>(Values(free.output)["x[1]"]), -0.570722, 1E-5);
}

// A block that three limits hold stops at the iteration limit naming the
// equation furthest from zero (not the last one evaluated) and each unknown
// a limit held in the last iterations, with that limit, though none ends
// on it.
TEST_F(RunStopsTest, AtTheIterationLimitTheFurthestEquationAndTheHeldVariablesAreNamed) {
  std::ofstream(dir_ / "model.VAR", std::ios::binary) << kMethaneVarFile;
  const Outcome run = Solve(kMethaneModel);
  EXPECT_EQ(run.status, 1);
  const std::size_t stop = run.output.find("error ");
  ASSERT_NE(stop, std::string::npos) << run.output;
  EXPECT_EQ(Values(run.output.substr(0, stop)).size(), 7u) << run.output;
  const std::regex rest(std::string("error 57: ") + kIterationLimitText + "\n" +
                        "equation at line 4: " +
                        std::regex_replace(kMethaneFurthestEquation, std::regex(R"([\[\]()*+^/.])"),
                                           R"(\$&)") +
                        "\n" + MethaneHeldLines("constrained variable: "));
  EXPECT_TRUE(std::regex_match(run.output.substr(stop), rest)) << run.output;
}

// Where nobody can answer, no stop ends in the window's question, and each
// has its own message: two lookup files that give one table name are no
// cancel by the user.
TEST_F(RunStopsTest, NoStopEndsInAQuestion) {
  const struct {
    std::vector<std::pair<std::string, std::string>> files;
    const char* model;
    const char* output;
  } cases[] = {
      {{},
       "MODULE M(a : b)\nb = a + c\nEND\nCALL M(2 : y)\n",
       "error 251: There is one equation and 2 variables.  Module M is underspecified and cannot "
       "be solved.\n"},
      {{{"model.VAR", "C\t1\t-infinity\t5\tA3\t1\t\r\n"}},
       "c = 10*a\na + b = 3\na - b = 1\n",
       "a\t2\t\nb\t1\t\nc\t5\t\n"
       "error 54: One or more equations are constrained and could not be solved to the specified "
       "tolerance.\n"
       "constrained variable: c = 5 (lower -infinity, upper 5)\nconstrained equation: c=10*a\n"},
      {{{"a/L.txt", "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n"}, {"b/L.txt", "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n"}},
       "$OPENLOOKUP 'a/L.txt'\n$OPENLOOKUP 'b/L.txt'\nz = 1\n",
       "error 641: The table name provided is either illegal or it duplicates an existing Lookup "
       "Table name.\nequation at line 2: $OPENLOOKUP 'b/L.txt'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    for (const auto& [name, text] : c.files) {
      std::filesystem::create_directories((dir_ / name).parent_path());
      std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    const Outcome run = Solve(c.model);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
    std::filesystem::remove(dir_ / "model.VAR");
  }
}

// The same stops in a macro's log and on standard error: the line that
// stops, then the equation; what follows the SOLVE does not run.
TEST(RunStopsMacro, EachStopIsLoggedWithItsOwnMessageAndItsEquation) {
  for (const TStopCase& c : kStops) {
    SCOPED_TRACE(c.model);
    MacroProgramFolder folder;
    folder.Write("m.txt", c.model);
    folder.Write("run.emf", "OPEN m.txt\nSOLVE\nSAVE after.kyv\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, 1) << r.Log;
    const std::string message = std::string(c.message).substr(std::string(c.message).find(": ") + 2);
    const std::string stopped = "Solving " + folder.Path("m.txt") + "\n*** Error *** " + message + "\n" +
                                (*c.equation ? std::string(c.equation) + "\n" : "") + "Stopping at";
    EXPECT_NE(r.Log.find(stopped), std::string::npos) << r.Log;
    EXPECT_NE(r.Errors.find("*** Error *** " + message + "\n" + c.equation), std::string::npos)
        << r.Errors;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("after.kyv")));
  }
}

TEST(RunStopsMacro, TheIterationLimitIsLoggedWithTheVariablesALimitHeld) {
  MacroProgramFolder folder;
  folder.Write("G.VAR", BroydenGuesses(true));
  folder.Write("m.txt", BroydenModel(folder.Path("G.VAR")));
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Log.find("Solving " + folder.Path("m.txt") +
                       "\nConstrained variable: x[1] = -0.6 (lower -infinity, upper -0.6)\n"
                       "*** Error *** " + kIterationLimitText + "\n"),
            std::string::npos)
      << r.Log;
}

TEST(RunStopsMacro, TheIterationLimitIsLoggedWithWhatHeldTheBlock) {
  MacroProgramFolder folder;
  folder.Write("m.txt", kMethaneModel);
  folder.Write("m.VAR", kMethaneVarFile);
  folder.Write("run.emf", "OPEN m.txt\nSOLVE\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1);
  const std::regex logged(
      "\nSolving [^\n]*m\\.txt\n" + MethaneHeldLines("Constrained variable: ") + "\\*\\*\\* Error \\*\\*\\* " +
      kIterationLimitText + "\nequation at line 4: -28837\\*x\\[1\\] [^\n]*= 0\nStopping at");
  EXPECT_TRUE(std::regex_search(r.Log, logged)) << r.Log;
}

// The stops of NoStopEndsInAQuestion in a macro's log: the message without
// the question, and its own message where two lookup files give one name.
TEST(RunStopsMacro, NoLoggedStopEndsInAQuestion) {
  const struct {
    const char* model;
    const char* logged;
  } cases[] = {
      {"MODULE M(a : b)\nb = a + c\nEND\nCALL M(2 : y)\n",
       "*** Error *** There is one equation and 2 variables.  Module M is underspecified and "
       "cannot be solved.\nStopping at"},
      {"$OPENLOOKUP 'a/L.txt'\n$OPENLOOKUP 'b/L.txt'\nz = 1\n",
       "*** Error *** The table name provided is either illegal or it duplicates an existing "
       "Lookup Table name.\nequation at line 2: $OPENLOOKUP 'b/L.txt'\nStopping at"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    MacroProgramFolder folder;
    std::filesystem::create_directories(folder.Path("a"));
    std::filesystem::create_directories(folder.Path("b"));
    folder.Write("a/L.txt", "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n");
    folder.Write("b/L.txt", "2 -2\nA3 Q\nA3 H\n0 50\n10 48\n");
    folder.Write("m.txt", c.model);
    folder.Write("run.emf", "OPEN m.txt\nSOLVE\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Log.find(c.logged), std::string::npos) << r.Log;
    EXPECT_EQ(r.Log.find("?\n"), std::string::npos) << r.Log;
  }
}

// A table run that a limit keeps off its equation: the runs' results stand
// in the table, and the log says which runs, what held them and at which
// equation, though the last run solved.
TEST(RunStopsMacro, ATableRunHeldAtALimitIsLoggedWithItsRunsAndEndsTheMacro) {
  MacroProgramFolder folder;
  folder.Write("m.txt", "X = a/5 + 3\nY = 2*X\n");
  folder.Write("run.emf",
               "OPEN m.txt\nVARINFO X UPPER=4\nNEWTABLE 'T' 3 a X Y\n"
               "ALTERVALUES 'T' a Rows=1..3 First=10 Last=0\nSOLVETABLE 'T'\nSAVETABLE 'T' t.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  EXPECT_EQ(r.ExitCode, 1) << r.Log;
  EXPECT_NE(r.Log.find("Solving Table 'T'  Runs 1..3\n"
                       "Run 1: Constrained variable: X = 4 (lower -infinity, upper 4)\n"
                       "Run 1: Constrained equation: X=a/5+3\n"
                       "*** Error *** One or more equations in run 1 were constrained and "
                       "thereby not solved to within the specified tolerance.\n"
                       "equation at line 1: X = a/5 + 3\n"),
            std::string::npos)
      << r.Log;
  EXPECT_FALSE(std::filesystem::exists(folder.Path("t.txt")));
}

}  // namespace
}  // namespace kyv::testing
