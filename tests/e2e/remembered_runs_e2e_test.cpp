// A routine's remembered run against what its body reads besides its
// arguments, played by the whole program: the unit system and a Lookup cell
// changed between two solves, a cell a Procedure assigns within one solve
// (also through kyv-solve), and TableRun# and the table's own cells in the
// runs of a table.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

// The values of one column of a table that SAVETABLE wrote (a line of
// names, then a line per row).
std::vector<long double> SavedColumn(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::istringstream header(line);
  int column = 0;
  for (std::string cell; std::getline(header, cell, '\t') && cell != name;) ++column;
  std::vector<long double> values;
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    std::string cell;
    for (int c = 0; c <= column; ++c) std::getline(cells, cell, '\t');
    values.push_back(std::strtold(cell.c_str(), nullptr));
  }
  return values;
}

TEST(RememberedRunsE2E, ASecondSolveFollowsTheUnitSystemAndTheLookupCellsTheBodyReads) {
  struct Case {
    const char* model;
    std::string lines;  // between the two solves
    std::vector<std::pair<std::string, std::pair<long double, long double>>> expected;
    long double tolerance;
  };
  const Case cases[] = {
      {"FUNCTION hh(t)\nhh := Enthalpy(Water, T=t, P=100)\nEND\ny = hh(50)\n", "UNITS ENG F PSIA\n",
       {{"y", {209.2L, 18.36L}}}, 0.05L},
      {"FUNCTION f(x)\nf := x + LOOKUP('L1', 1, 1)\nEND\ny = f(1)\nz = LOOKUP('L1', 1, 1)\n",
       "LOOKUP['L1',1,1] = 20\n", {{"y", {11, 21}}, {"z", {10, 20}}}, 1E-9L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    MacroProgramFolder folder;
    folder.Write("m.txt", c.model);
    folder.Write("run.emf", "OPEN m.txt\nNEWLOOKUP 'L1' ROWS=2 COLS=1\nLOOKUP['L1',1,1] = 10\nSOLVE\n"
                            "SAVESOL s1.txt\n" + c.lines + "SOLVE\nSAVESOL s2.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const auto first = SolutionValues(folder.Read("s1.txt"));
    const auto second = SolutionValues(folder.Read("s2.txt"));
    for (const auto& [name, values] : c.expected) {
      ASSERT_EQ(first.count(name), 1u) << folder.Read("s1.txt");
      ASSERT_EQ(second.count(name), 1u) << folder.Read("s2.txt");
      EXPECT_NEAR(first.at(name), values.first, c.tolerance) << name;
      EXPECT_NEAR(second.at(name), values.second, c.tolerance) << name;
    }
  }
}

// The Function ran before the Procedure assigned the cell: its call with
// the same argument afterwards reads the new value, in the macro's solve
// and in kyv-solve's of the model it saved.
TEST(RememberedRunsE2E, AFunctionReadsTheCellAProcedureAssignedInTheSameSolve) {
  MacroProgramFolder folder;
  folder.Write("m.txt",
               "PROCEDURE put(x : d)\nLOOKUP('L1', 1, 1) := x\nd := x\nEND\n"
               "FUNCTION cell(i)\ncell := LOOKUP('L1', i, 1)\nEND\n"
               "before = cell(1)\nCALL put(7 : d)\nafter = cell(1) + 0*d\n");
  folder.Write("run.emf", "OPEN m.txt\nNEWLOOKUP 'L1' ROWS=2 COLS=1\nLOOKUP['L1',1,1] = 10\n"
                          "SAVE m.kyv\nSOLVE\nSAVESOL s.txt\n");
  const TMacroProgramResult r = folder.Play("run.emf");
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
  const auto values = SolutionValues(folder.Read("s.txt"));
  ASSERT_EQ(values.count("after"), 1u) << folder.Read("s.txt");
  EXPECT_EQ(values.at("before"), 10);
  EXPECT_EQ(values.at("after"), 7);

  const Outcome run = RunCommand(std::string(KYV_SOLVE) + " '" + folder.Path("m.kyv") + "' 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto printed = Values(run.output);
  ASSERT_EQ(printed.count("after"), 1u) << run.output;
  EXPECT_EQ(printed.at("before"), 10);
  EXPECT_EQ(printed.at("after"), 7);
}

// TableRun# read inside a routine, at any depth of calls: y = 2*TableRun#.
TEST(RememberedRunsE2E, SolveTableGivesARoutineEachRunsNumber) {
  const char* models[] = {
      "FUNCTION r(x)\nr := x*TableRun#\nEND\nk = 2\ny = r(k)\n",
      "PROCEDURE p(x : v)\nv := x*TableRun#\nEND\nk = 2\nCALL p(k : y)\n",
      "SUBPROGRAM s(x : v)\nv = x*TableRun#\nEND\nk = 2\nCALL s(k : y)\n",
      "FUNCTION f(x)\nf := x*TableRun#\nEND\nFUNCTION g(x)\ng := f(x)/10\nEND\nk = 20\ny = g(k)\n",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    MacroProgramFolder folder;
    folder.Write("m.txt", model);
    folder.Write("run.emf", "OPEN m.txt\nNEWTABLE 'T1' Runs=3 k y\nSOLVETABLE 'T1' Rows=1..3\n"
                            "SAVETABLE 'T1' t.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << r.Log;
    const std::vector<long double> y = SavedColumn(folder.Read("t.txt"), "y");
    ASSERT_EQ(y.size(), 3u) << folder.Read("t.txt");
    for (int run = 1; run <= 3; ++run) EXPECT_NEAR(y[run - 1], 2 * run, 1E-9L) << run;
  }
}

// Run 1 empties the cell it reads before it reads it, directly or in a
// Function: it stops the table with the message of that cell, naming itself.
TEST(RememberedRunsE2E, ARunReadingATableCellItHasNotFilledNamesItself) {
  const char* models[] = {
      "k = Lookup('L', 1, 1)\ny = 10*a + k\nw = TableValue('T1', 1, 'y')\n",
      "FUNCTION g(d)\ng := TableValue('T1', 1, 'y') + d\nEND\nk = Lookup('L', 1, 1)\ny = 10*a + k\nw = g(0)\n",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    MacroProgramFolder folder;
    folder.Write("m.txt", model);
    folder.Write("run.emf", "OPEN m.txt\nNEWLOOKUP 'L' ROWS=1 COLS=1\nLOOKUP['L',1,1] = 1\n"
                            "NEWTABLE 'T1' Runs=3 a y w\nALTERVALUES 'T1' a Rows=1..3 First=1 Inc=1\n"
                            "SOLVETABLE 'T1' Rows=1..3\nSAVETABLE 'T1' t.txt\n");
    const TMacroProgramResult r = folder.Play("run.emf");
    EXPECT_EQ(r.ExitCode, 1) << r.Log;
    EXPECT_NE(r.Log.find("*** Error *** Run 1: The cell referenced by the TableValue function does not "
                         "have a value.\n"),
              std::string::npos)
        << r.Log;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("t.txt")));
  }
}

}  // namespace
}  // namespace kyv::testing
