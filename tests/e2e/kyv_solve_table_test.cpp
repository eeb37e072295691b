// Solve Table end to end: model files with a Parametric table, solved by
// kyv-solve --solve-table, checked on the table it prints.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/string_values.h"
#include "support/kyv_solve_run.h"
#include "support/parametric_model_file.h"

namespace kyv::testing {
namespace {

std::string Catalogue(int32_t id) { return GetMessageText(id); }

class SolveTableE2eTest : public ParametricModelFileTest {
 protected:
  void SetUp() override {
    ParametricModelFileTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "kyv-table-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ParametricModelFileTest::TearDown();
  }

  // Writes the model and solves its table; `range` is "FIRST-LAST" or empty.
  Outcome SolveTable(const std::string& equations, const std::vector<std::string>& columns,
                     const std::vector<EnteredRow>& entered, const std::string& range = "",
                     const std::vector<EnteredRow>& computed = {}) {
    const std::string path = (dir_ / "Table.KYV").string();
    WriteModel(path, equations, columns, entered, computed);
    return RunCommand(std::string(KYV_SOLVE) + " --solve-table " + range + " " + path + " 2>&1");
  }

  // The printed table: cell (run, column) as text; "" when empty.
  static std::string Cell(const std::string& output, int run, int column) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream cells(line);
      std::string cell;
      std::getline(cells, cell, '\t');
      if (cell != std::to_string(run)) continue;
      for (int c = 1; c <= column; ++c)
        if (!std::getline(cells, cell, '\t')) return "";
      return cell;
    }
    return "?";
  }
  static long double Number(const std::string& output, int run, int column) {
    return std::strtold(Cell(output, run, column).c_str(), nullptr);
  }

  std::filesystem::path dir_;
};

TEST_F(SolveTableE2eTest, EachRunSolvesFromItsEnteredCells) {
  const Outcome run = SolveTable("A = pi*d^2/4", {"d", "A"}, {{1, {}}, {2, {}}, {3, {}}, {4, {}}});
  ASSERT_EQ(run.status, 0) << run.output;
  const long double expected[] = {0.785398163397L, 3.14159265359L, 7.06858347058L, 12.5663706144L};
  for (int r = 1; r <= 4; ++r) {
    EXPECT_NEAR(Number(run.output, r, 1), r, 1E-12) << r;
    EXPECT_NEAR(Number(run.output, r, 2), expected[r - 1], 1E-9) << r;
  }
}

// The Function's arguments are the same in every run; only g, which the
// Subprogram it calls reads, changes: its last result is not reused.
TEST_F(SolveTableE2eTest, AFunctionRunsAgainWhenAVariableItsCallsReadChanges) {
  const Outcome run = SolveTable(
      "SUBPROGRAM sp(a : b)\n$COMMON g\nb = a*g\nEND\n"
      "FUNCTION f(x)\nCALL sp(x : r)\nf := r\nEND\ny = f(3)\n",
      {"g", "y"}, {{1, {}}, {2, {}}, {5, {}}});
  ASSERT_EQ(run.status, 0) << run.output;
  const long double expected[] = {3, 6, 15};
  for (int r = 1; r <= 3; ++r) EXPECT_NEAR(Number(run.output, r, 2), expected[r - 1], 1E-9) << r;
}

// TableRun# read inside a routine, at any depth of calls: y = 2*TableRun#.
TEST_F(SolveTableE2eTest, ARoutineReadingTheRunNumberGivesEachRunsNumber) {
  const char* models[] = {
      "FUNCTION r(x)\nr := x*TableRun#\nEND\nk = 2\ny = r(k)\n",
      "PROCEDURE p(x : v)\nv := x*TableRun#\nEND\nk = 2\nCALL p(k : y)\n",
      "SUBPROGRAM s(x : v)\nv = x*TableRun#\nEND\nk = 2\nCALL s(k : y)\n",
      "FUNCTION f(x)\nf := x*TableRun#\nEND\nFUNCTION g(x)\ng := f(x)/10\nEND\nk = 20\ny = g(k)\n",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    const Outcome run = SolveTable(model, {"k", "y"}, std::vector<EnteredRow>(3));
    ASSERT_EQ(run.status, 0) << run.output;
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(Number(run.output, r, 2), 2 * r, 1E-12) << r;
  }
}

TEST_F(SolveTableE2eTest, ARangeSolvesOnlyItsRunsAndLeavesTheOthersAsTheyWere) {
  // Runs 1 and 4 hold the results of an earlier solve (made up, so that a
  // solve of them would show).
  const Outcome run = SolveTable("A = pi*d^2/4", {"d", "A"}, {{1, {}}, {2, {}}, {3, {}}, {4, {}}},
                                 "2-3", {{{}, 11}, {{}, 22}, {{}, 33}, {{}, 99}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Cell(run.output, 1, 2), "11");
  EXPECT_NEAR(Number(run.output, 2, 2), 3.14159265359L, 1E-9);
  EXPECT_NEAR(Number(run.output, 3, 2), 7.06858347058L, 1E-9);
  EXPECT_EQ(Cell(run.output, 4, 2), "99");
}

// A range that names no run of the table solves nothing: it is refused, not
// answered with the table as it was; one that reaches past the table is cut
// to its runs, and says so.
TEST_F(SolveTableE2eTest, ARangeThatNamesNoRunIsRefusedAndOneReachingPastIsCut) {
  const std::vector<EnteredRow> entered = {{1, {}}, {2, {}}, {3, {}}, {4, {}}, {5, {}}};
  for (const char* range : {"5-2", "99-100", "0-0"}) {
    const Outcome run = SolveTable("A = 2*d", {"d", "A"}, entered, range);
    EXPECT_EQ(run.status, 2) << range;
    EXPECT_EQ(run.output, "kyv-solve: runs " + std::string(range) +
                              " name no run of the table, whose runs are 1 to 5\n")
        << range;
  }
  const Outcome run = SolveTable("A = 2*d", {"d", "A"}, entered, "3-99");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("kyv-solve: warning: runs 3-99 reach past the table, whose runs are "
                            "1 to 5: runs 3-5 are solved\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Cell(run.output, 2, 2), "");
  for (int r = 3; r <= 5; ++r) EXPECT_NEAR(Number(run.output, r, 2), 2 * r, 1E-12) << r;
}

TEST_F(SolveTableE2eTest, TheTableIntegralSumsTrapezoidsOverTheRuns) {
  const Outcome run =
      SolveTable("g = 3*s^2\nH = INTEGRAL(g, s)", {"s", "g", "H"}, {{0, {}, {}}, {1, {}, {}},
                                                                      {2, {}, {}}, {3, {}, {}}});
  ASSERT_EQ(run.status, 0) << run.output;
  const long double expected[] = {0, 1.5, 9, 28.5};
  for (int r = 1; r <= 4; ++r) EXPECT_NEAR(Number(run.output, r, 3), expected[r - 1], 1E-9) << r;
}

TEST_F(SolveTableE2eTest, TheTableIntegralNeedsItsVariableAsAColumn) {
  const Outcome run =
      SolveTable("g = 3*s^2\nH = INTEGRAL(g, s)", {"g", "H"}, {{3, {}}, {12, {}}});
  EXPECT_EQ(run.status, 1);
  SetError(71, "s");
  EXPECT_NE(run.output.find("error 71: " + Catalogue(71)), std::string::npos) << run.output;
}

TEST_F(SolveTableE2eTest, ATableIntegralOutsideTheRunsGives43) {
  const std::string path = (dir_ / "Table.KYV").string();
  WriteModel(path, "g = 3*s^2\nH = INTEGRAL(g, s)", {"s", "g", "H"}, {{0, {}, {}}, {1, {}, {}}});
  const Outcome run = RunCommand(std::string(KYV_SOLVE) + " " + path + " 2>&1");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("error 43: " + Catalogue(43)), std::string::npos) << run.output;
}

TEST_F(SolveTableE2eTest, AVariableSetInTheEquationsCannotBeEnteredInARun) {
  const Outcome run = SolveTable("x = 5\ny = 2*x", {"x", "y"}, {{{}, {}}, {7, {}}, {{}, {}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("error 44: Run 2: x is set to a value in the worksheet and cannot be "
                            "reassigned in the parametric table."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Cell(run.output, 1, 2), "10");
  EXPECT_EQ(Cell(run.output, 2, 2), "");
  EXPECT_EQ(Cell(run.output, 3, 2), "");
}

TEST_F(SolveTableE2eTest, AnUnderspecifiedRunStopsAfterTheRunsBefore) {
  const Outcome run =
      SolveTable("P = V*I", {"V", "I", "P"}, {{2, 3, {}}, {4, 5, {}}, {6, {}, {}}, {1, 1, {}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Cell(run.output, 1, 3), "6");
  EXPECT_EQ(Cell(run.output, 2, 3), "20");
  EXPECT_EQ(Cell(run.output, 3, 3), "");
  EXPECT_EQ(Cell(run.output, 4, 3), "");
  EXPECT_NE(run.output.find("error 1000: Error in Run 3: There is one equation and 3 variables "
                            "with 1 set in the Parametric table.  The problem is underspecified "
                            "and cannot be solved.\n"),
            std::string::npos)
      << run.output;
}

// An error that a run raises names the run; a message that names it already
// is left as it is.
TEST_F(SolveTableE2eTest, AnErrorOfARunNamesTheRun) {
  const Outcome run = SolveTable("A = 1/d\nB = A + 1", {"d", "A", "B"}, {{2, {}, {}}, {4, {}, {}}, {0, {}, {}}, {1, {}, {}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Cell(run.output, 2, 2), "0.25");
  EXPECT_EQ(Cell(run.output, 3, 2), "");
  EXPECT_NE(run.output.find("error 4: Run 3: " + Catalogue(4) + "\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("error 4: " + Catalogue(4)), std::string::npos) << run.output;
}

// A run reads a Parametric cell as the run finds it, whether the equation,
// a routine it calls, a Module's equation or a Subprogram reads it. The
// cells the runs fill are emptied before them: row 1's y of an earlier solve
// (made with k = 1) is never read, and run 1 reports the cell it lacks; a
// range that leaves row 1 alone reads the cell as it stands.
TEST_F(SolveTableE2eTest, ARunReadsATableCellAsItIsInThatRun) {
  const std::string rest = "k = 5\ny = 10*a + k\n";
  const std::string models[] = {
      rest + "w = TableValue('Table 1', 1, 'y')\n",
      "FUNCTION g(d)\ng := TableValue('Table 1', 1, 'y') + d\nEND\n" + rest + "w = g(0)\n",
      "FUNCTION f(d)\nf := TableValue('Table 1', 1, 'y') + d\nEND\nFUNCTION g(d)\ng := f(d)\nEND\n" +
          rest + "w = g(0)\n",
      "PROCEDURE p(d : v)\nv := TableValue('Table 1', 1, 'y') + d\nEND\n" + rest + "CALL p(0 : w)\n",
      "MODULE m(d : v)\nv = TableValue('Table 1', 1, 'y') + d\nEND\n" + rest + "CALL m(0 : w)\n",
      "SUBPROGRAM s(d : v)\nv = TableValue('Table 1', 1, 'y') + d\nEND\n" + rest + "CALL s(0 : w)\n",
  };
  const std::vector<EnteredRow> entered = {{1, {}, {}}, {2, {}, {}}, {3, {}, {}}};
  const std::vector<EnteredRow> earlier = {{{}, 11, 11}, {{}, 21, 11}, {{}, 31, 11}};
  const std::string lacking = "error 79: Run 1: " + Catalogue(79) + "\n";
  for (const std::string& model : models) {
    SCOPED_TRACE(model);
    for (const bool solvedBefore : {true, false}) {
      // The tables of the cases before would be found first by the name.
      DisposeAll(tkParametric);
      const Outcome run =
          SolveTable(model, {"a", "y", "w"}, entered, "", solvedBefore ? earlier : std::vector<EnteredRow>{});
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(lacking), std::string::npos) << run.output;
      for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Cell(run.output, r, 2), "") << r << run.output;
        EXPECT_EQ(Cell(run.output, r, 3), "") << r << run.output;
      }
    }
    DisposeAll(tkParametric);
    const Outcome part = SolveTable(model, {"a", "y", "w"}, entered, "2-3", earlier);
    ASSERT_EQ(part.status, 0) << part.output;
    EXPECT_EQ(Cell(part.output, 1, 2), "11");
    for (int r = 2; r <= 3; ++r) {
      EXPECT_NEAR(Number(part.output, r, 2), 10 * r + 5, 1E-12) << r;
      EXPECT_NEAR(Number(part.output, r, 3), 11, 1E-12) << r;
    }
  }
}

// d = 2 lists a warning; d = 1 makes the logarithm fail. A and B are
// solved together, as one block.
constexpr const char* kWarningModel =
    "FUNCTION chk(d)\n"
    "  IF (d = 2) THEN CALL WARNING('d is two')\n"
    "  chk := d\n"
    "END\n"
    "A + B = chk(d)*2 + ln(d - 1)\n"
    "A - B = 1\n";

// The same warning from an equation that a run solves alone.
constexpr const char* kAloneWarningModel =
    "FUNCTION chk(d)\n"
    "  IF (d = 2) THEN CALL WARNING('d is two')\n"
    "  chk := d\n"
    "END\n"
    "A = chk(d)*2 + ln(d - 1)\n";

TEST_F(SolveTableE2eTest, AWarningStopsTheRunsWhenAskedTo) {
  for (const char* model : {kWarningModel, kAloneWarningModel}) {
    TableRunSettings.StopOnWarning = true;
    const Outcome run = SolveTable(model, {"d", "A"}, {{4, {}}, {2, {}}, {5, {}}, {3, {}}});
    EXPECT_EQ(run.status, 1) << model;
    EXPECT_NE(Cell(run.output, 1, 2), "") << model;
    EXPECT_NE(Cell(run.output, 2, 2), "") << model;
    EXPECT_EQ(Cell(run.output, 3, 2), "") << model;
    EXPECT_EQ(Cell(run.output, 4, 2), "") << model;
    EXPECT_NE(run.output.find("error 100: Run 2: d is two"), std::string::npos)
        << model << run.output;
  }
}

TEST_F(SolveTableE2eTest, StringCellsKeepTheirSpellingThroughTheFileAndTheRuns) {
  const long double smith = StoreStringValue("Smith"), upper = StoreStringValue("SMITH"),
                    lower = StoreStringValue("smith");
  const Outcome run = SolveTable("u$ = UPPERCASE$(n$)\nl$ = LOWERCASE$(n$)\nr = STRINGPOS('Sm', n$)",
                                 {"n$", "u$", "l$", "r"},
                                 {{smith, {}, {}, {}}, {upper, {}, {}, {}}, {lower, {}, {}, {}}});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("1\tSmith\tSMITH\tsmith\t1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2\tSMITH\tSMITH\tsmith\t0\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("3\tsmith\tSMITH\tsmith\t0\n"), std::string::npos) << run.output;
}

TEST_F(SolveTableE2eTest, WarningRunsAreListedAfterTheRuns) {
  for (const char* model : {kWarningModel, kAloneWarningModel}) {
    TableRunSettings.StopOnWarning = false;
    const Outcome run = SolveTable(model, {"d", "A"}, {{4, {}}, {2, {}}, {5, {}}, {3, {}}});
    EXPECT_EQ(run.status, 1) << model;
    for (int r = 1; r <= 4; ++r) EXPECT_NE(Cell(run.output, r, 2), "") << model << r;
    EXPECT_NE(run.output.find("error 335: Calculation warnings occurred in runs 2 ."),
              std::string::npos)
        << model << run.output;
  }
}

TEST_F(SolveTableE2eTest, AnErrorAfterWarningRunsIsReportedWithItsRunBeforeTheWarnings) {
  TableRunSettings.StopOnWarning = false;
  const Outcome run = SolveTable(kWarningModel, {"d", "A"}, {{4, {}}, {2, {}}, {5, {}}, {1, {}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(Cell(run.output, 3, 2), "");
  EXPECT_EQ(Cell(run.output, 4, 2), "");
  const std::size_t error = run.output.find(": Run 4: ");
  const std::size_t notice = run.output.find("error 335: Calculation warnings occurred in runs 2 .");
  ASSERT_NE(error, std::string::npos) << run.output;
  ASSERT_NE(notice, std::string::npos) << run.output;
  EXPECT_LT(error, notice);
}

// An error inside a unit that a run solves is shown at the unit's equation,
// then at each CALL that led to it, as in a single solve.
TEST_F(SolveTableE2eTest, AnErrorInsideAUnitNamesItsEquationAndEachCall) {
  const std::string division = "error 4: Run 2: " + Catalogue(4) + "\n";
  const struct {
    const char* model;
    const char* place;
  } cases[] = {
      {"SUBPROGRAM Sq(a : x)\n  x = 1/(a-4)\nEND\nCALL Sq(a : y)\n",
       "equation at line 2: x = 1/(a-4)\ncalled at line 4: CALL Sq(a : y)\n"},
      {"MODULE Sq(a : x)\n  x = 1/(a-4)\nEND\nCALL Sq(a : y)\n",
       "equation at line 2: x = 1/(a-4)\ncalled at line 4: CALL Sq(a : y)\n"},
      {"SUBPROGRAM In(a : x)\n  x = 1/(a-4)\nEND\nSUBPROGRAM Out(b : z)\n  CALL In(b : z)\nEND\n"
       "CALL Out(a : y)\n",
       "equation at line 2: x = 1/(a-4)\ncalled at line 5: CALL In(b : z)\n"
       "called at line 7: CALL Out(a : y)\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = SolveTable(c.model, {"a", "y"}, {{3, {}}, {4, {}}, {5, {}}});
    EXPECT_EQ(run.status, 1) << c.model;
    EXPECT_EQ(Cell(run.output, 1, 2), "-1") << c.model;
    EXPECT_NE(run.output.find(division + c.place), std::string::npos) << c.model << run.output;
  }
}

// RANDOM draws afresh in every run: the Function that calls it is run
// again, not answered from its last run.
TEST_F(SolveTableE2eTest, RandomDrawsInEveryRun) {
  const Outcome run = SolveTable("FUNCTION rnd(a, b)\n  rnd := RANDOM(a, b)\nEND\nx = rnd(0, 1)\n",
                                 {"x"}, {{{}}, {{}}, {{}}, {{}}});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> drawn;
  for (int r = 1; r <= 4; ++r) {
    const long double x = Number(run.output, r, 1);
    EXPECT_GE(x, 0) << run.output;
    EXPECT_LT(x, 1) << run.output;
    EXPECT_EQ(std::find(drawn.begin(), drawn.end(), Cell(run.output, r, 1)), drawn.end())
        << run.output;
    drawn.push_back(Cell(run.output, r, 1));
  }
}

// Hours 5 to 19 of a day's irradiance.
constexpr const char* kIrradiance =
    "15 -2\nA3 hour\nA3 G\n5 0\n6 100\n7 250\n8 420\n9 580\n10 700\n11 780\n12 810\n13 780\n"
    "14 700\n15 580\n16 420\n17 250\n18 100\n19 0\n";

// An integral over hours of the lookup solves its points from the lower
// limit on: the guess of the hour (1) is no point of it and warns of
// nothing, so a table that stops on a warning runs through.
TEST_F(SolveTableE2eTest, AnIntegralOfALookupWarnsOnlyAtItsPoints) {
  std::ofstream(dir_ / "irradiance.txt", std::ios::binary) << kIrradiance;
  TableRunSettings.StopOnWarning = true;
  const std::string file = (dir_ / "irradiance.txt").string();
  const Outcome run = SolveTable("G = Interpolate1('" + file +
                                     "', 'G', 'hour', hour=t)\nQ = A*G/1000\n"
                                     "E = INTEGRAL(Q, t, 6, 18, 0.5)\nE_m2 = E/A\n",
                                 {"A", "E", "E_m2"}, {{2, {}, {}}, {4, {}, {}}});
  ASSERT_EQ(run.status, 0) << run.output;
  // The trapezoids of the half-hour steps over the straight pieces.
  EXPECT_NEAR(static_cast<double>(Number(run.output, 1, 3)), 6.37, 1E-9) << run.output;
  EXPECT_NEAR(static_cast<double>(Number(run.output, 2, 2)), 25.48, 1E-9) << run.output;
}

// A warning that stops the runs is shown as the error it stood for: its
// message's number, at the equation that raised it.
TEST_F(SolveTableE2eTest, AWarningThatStopsTheRunsNamesItsEquationAndNumber) {
  std::ofstream(dir_ / "irradiance.txt", std::ios::binary) << kIrradiance;
  TableRunSettings.StopOnWarning = true;
  const std::string file = (dir_ / "irradiance.txt").string();
  const std::string lookup = "G = Interpolate1('" + file + "', 'G', 'hour', hour=h)";
  const Outcome run = SolveTable(lookup + "\nQ = 2*G\n", {"h", "Q"}, {{12, {}}, {21, {}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Cell(run.output, 1, 2), "1620");
  EXPECT_NE(run.output.find("error 338: Run 2: Extrapolation was required for G in Lookup file "
                            "irradiance.txt for hour=21.\nequation at line 1: " +
                            lookup + "\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
}  // namespace kyv::testing
