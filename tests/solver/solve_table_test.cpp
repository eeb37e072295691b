// The table runs in the engine: what each run starts from, when the model is
// blocked again, the questions of a run, the Integral table's pages, the
// macro line, and what later commands read of the solved table.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/automation_state.h"
#include "core/startup_state.h"
#include "solver/solve_table.h"
#include "solver/solver_fixture.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

using Row = std::vector<std::optional<long double>>;

class SolveTableTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    TableRunSettings = TTableRunSettings{};
    SolveTableHooks = TSolveTableHooks{};
    StartupHooks.CtrlKeyDown = nullptr;
  }
  void TearDown() override {
    TableRunSettings = TTableRunSettings{};
    StartupHooks.CtrlKeyDown = nullptr;
    DisposeAll(tkParametric);
    DisposeAll(tkIntegral);
    SolverTest::TearDown();
  }

  // Compiles the text and makes "Table 1" of the named columns with the
  // given entered cells.
  void MakeTable(const std::string& text, const std::vector<std::string>& columns,
                 const std::vector<Row>& rows) {
    CompileOnly(text);
    ASSERT_LE(Err.CalcErrorCode, 0);
    std::vector<int16_t> variables;
    for (const auto& name : columns) variables.push_back(static_cast<int16_t>(FindVariableIndex(name)));
    ASSERT_TRUE(NewTable(tkParametric, static_cast<int32_t>(rows.size()),
                         static_cast<int32_t>(columns.size()), "Table 1", variables));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c])
          SetmyCell(tkParametric, 0, -1, 1, static_cast<int32_t>(c) + 1,
                    static_cast<int32_t>(r) + 1, *rows[r][c]);
    Compile.EquationsCompiled = false;
  }

  void Run(int32_t first, int32_t last) {
    ClearError();
    Tables.ParametricRunRange = {first, last};
    SolveTable();
  }

  static Extended Cell(int32_t run, int32_t column) {
    return Tables.Display(tkParametric).Shown->Columns[column - 1]->Values[run - 1];
  }
};

// Three unknowns that only a block solves when p is given, two when u is.
constexpr const char* kLinearModel =
    "u + v + w = p\n"
    "u - v + 2*w = 1\n"
    "u + 2*v - w = 2\n";

TEST_F(SolveTableTest, TheModelIsBlockedOnceUnlessTheEnteredCellsChangeOrCtrlIsHeld) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    bool ctrl;
    int32_t blockings;
  };
  const std::vector<Case> cases = {
      {"same columns", {{6, {}}, {9, {}}, {12, {}}, {3, {}}}, false, 1},
      {"alternating", {{6, {}}, {{}, 2}, {12, {}}, {{}, 1}}, false, 4},
      {"Ctrl held", {{6, {}}, {9, {}}, {12, {}}, {3, {}}}, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(kLinearModel, {"p", "u", "v", "w"}, c.rows);
    StartupHooks.CtrlKeyDown = c.ctrl ? +[] { return true; } : nullptr;
    Run(1, 4);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(SolveTableState.Blockings, c.blockings);
    for (int32_t r = 1; r <= 4; ++r) {
      EXPECT_NEAR(Cell(r, 2) + Cell(r, 3) + Cell(r, 4), Cell(r, 1), 1E-9) << r;
      EXPECT_NEAR(Cell(r, 2) - Cell(r, 3) + 2 * Cell(r, 4), 1, 1E-9) << r;
    }
    DisposeAll(tkParametric);
  }
}

// The runs that keep one blocking solve each run's block from the forms
// made for the first; a table of the same layout over changed equations
// solves the new ones.
TEST_F(SolveTableTest, RunsOfOneBlockingAndATableOverChangedEquationsSolveTheirOwnEquations) {
  const std::vector<Row> rows = {{6, {}}, {9, {}}, {12, {}}, {3, {}}};
  for (const int32_t factor : {2, 3}) {
    SCOPED_TRACE(factor);
    const std::string model = "u + v + w = p\nu - v + " + std::to_string(factor) +
                              "*w = 1\nu + 2*v - w = 2\n";
    MakeTable(model, {"p", "u", "v", "w"}, rows);
    Run(1, 4);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(SolveTableState.Blockings, 1);
    for (int32_t r = 1; r <= 4; ++r) {
      EXPECT_NEAR(Cell(r, 2) + Cell(r, 3) + Cell(r, 4), Cell(r, 1), 1E-9) << r;
      EXPECT_NEAR(Cell(r, 2) - Cell(r, 3) + factor * Cell(r, 4), 1, 1E-9) << r;
      EXPECT_NEAR(Cell(r, 2) + 2 * Cell(r, 3) - Cell(r, 4), 2, 1E-9) << r;
    }
    DisposeAll(tkParametric);
  }
}

// Equations of TableRun# solved once by Solve, then over a new table of the
// same variables: each run takes its own run number, none is stale.
TEST_F(SolveTableTest, ARunNumberModelSolvedBeforeItsTableTakesEachRunsNumber) {
  const char* model =
      "x = trunc((TableRun#-1)/12)/3.5\n"
      "y = mod(TableRun#-1, 12)/3.5\n"
      "z = sin(x*50)*cos(y*50)\n";
  Solve(model);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  MakeTable(model, {"x", "y", "z"}, std::vector<Row>(36, Row{}));
  Run(1, 36);
  ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
  for (int32_t r = 1; r <= 36; ++r) {
    const long double x = std::trunc((r - 1) / 12.0L) / 3.5L;
    const long double y = ((r - 1) % 12) / 3.5L;
    EXPECT_NEAR(Cell(r, 1), x, 1E-15L) << r;
    EXPECT_NEAR(Cell(r, 2), y, 1E-15L) << r;
    // Angles in degrees, as the stock unit settings have them.
    const long double degree = 3.14159265358979323846264338327950288L / 180;
    EXPECT_NEAR(Cell(r, 3), std::sin(x * 50 * degree) * std::cos(y * 50 * degree), 1E-12L) << r;
  }
}

// TableRun# read inside a routine, at any depth of calls, gives each run
// its own number; y = 2*TableRun# (plus 1 through the Function that adds
// it to what a Subprogram gives).
TEST_F(SolveTableTest, ARoutineReadingTheRunNumberGivesEachRunsNumber) {
  const char* models[] = {
      "FUNCTION r(x)\nr := x*TableRun#\nEND\nk = 2\ny = r(k)\n",
      "PROCEDURE p(x : v)\nv := x*TableRun#\nEND\nk = 2\nCALL p(k : y)\n",
      "SUBPROGRAM s(x : v)\nv = x*TableRun#\nEND\nk = 2\nCALL s(k : y)\n",
      "MODULE m(x : v)\nv = x*TableRun#\nEND\nk = 2\nCALL m(k : y)\n",
      "FUNCTION f(x)\nf := x*TableRun#\nEND\nFUNCTION g(x)\ng := f(x)/10\nEND\nk = 20\ny = g(k)\n",
      "SUBPROGRAM s(x : v)\nv = x*TableRun#\nEND\nFUNCTION f(x)\nCALL s(x : w)\nf := w + 1\nEND\n"
      "k = 2\ny = f(k) - 1\n",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    // A Solve first: the table's compile keeps the routines and their bodies.
    Solve(model);
    ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
    MakeTable(model, {"k", "y"}, std::vector<Row>(3, Row{}));
    Run(1, 3);
    ASSERT_EQ(Err.CalcErrorCode, 0) << Err.CalcErrorText;
    for (int32_t r = 1; r <= 3; ++r) EXPECT_NEAR(Cell(r, 2), 2 * r, 1E-12L) << r;
    DisposeAll(tkParametric);
  }
}

TEST_F(SolveTableTest, EveryGuessIsWhatItWasBeforeTheRuns) {
  for (bool update : {true, false}) {
    SCOPED_TRACE(update);
    MakeTable("y^3 + y = a", {"a", "y"}, {{2, {}}, {10, {}}, {30, {}}});
    Var("y")->Guess = 0.5;
    TableRunSettings.UpdateGuesses = update;
    Run(1, 3);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    EXPECT_NEAR(Cell(1, 2), 1, 1E-6);
    EXPECT_NEAR(Cell(2, 2), 2, 1E-6);
    EXPECT_NEAR(Cell(3, 2), 3, 1E-6);
    EXPECT_EQ(Var("y")->Guess, 0.5L);
    DisposeAll(tkParametric);
  }
}

// x = y = sqrt(a): a = 1 is solved at the guesses, a = 100 needs iterations.
constexpr const char* kSlowModel = "x*y = a\nx - y = 0\n";

TEST_F(SolveTableTest, CancellingTheIterationQuestionKeepsTheRunsBeforeAndShowsNothingMore) {
  MakeTable(kSlowModel, {"a", "x"}, {{1, {}}, {1, {}}, {1, {}}, {100, {}}});
  TableRunSettings.UpdateGuesses = false;
  StopCriteria.MaxIterations = 2;
  ui.answers = {platform::mrCancel};
  Run(1, 4);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  for (int32_t r = 1; r <= 3; ++r) EXPECT_NEAR(Cell(r, 2), 1, 1E-9) << r;
  EXPECT_EQ(Cell(4, 2), EmptyValue);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Run 4" + CatalogueText(57).substr(11));
  EXPECT_EQ(ui.boxes[0].kind, 2);
}

TEST_F(SolveTableTest, OkOnTheIterationQuestionGoesOnFromTheLastValues) {
  MakeTable(kSlowModel, {"a", "x"}, {{1, {}}, {100, {}}});
  TableRunSettings.UpdateGuesses = false;
  StopCriteria.MaxIterations = 2;
  ui.answers = std::deque<int32_t>(20, platform::mrOk);
  Run(1, 2);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Cell(2, 2), 10, 1E-6);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text, "Run 2" + CatalogueText(57).substr(11));
}

TEST_F(SolveTableTest, EnteredCellsThatCannotBeUsedStopTheRuns) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::vector<Row> rows;
    int32_t code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"integration variable",
       "v = 3*t^2 + 1\nD = INTEGRAL(v, t, 0, 2, 0.25)",
       {"t", "D"},
       {{1, {}}},
       309,
       "Run 1: t is used as an integration variable and it cannot be set to a constant or assigned to a "
       "value in the Parametric table."},
      {"not a number", "A = pi*d^2/4", {"d", "A"}, {{2, {}}, {INFINITY, {}}}, 45,
       "Illegal table entry in run 2 column 1."},
      {"division by zero", "A = 1/d", {"d", "A"}, {{2, {}}, {0, {}}, {1, {}}}, 4,
       "Run 2: Evaluation of this equation resulted in division by zero."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(c.text, c.columns, c.rows);
    ui.boxes.clear();
    Run(1, static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.message);
    DisposeAll(tkParametric);
  }
}

// The report of a column whose variable the equations set shows the
// equation that sets it, not the last one compiled.
TEST_F(SolveTableTest, AVariableSetInTheEquationsIsShownAtItsEquation) {
  const std::string text = "P_boiler = 8000\nT = 2*P_boiler + q\nq = 3\neta = T/100\n";
  MakeTable(text, {"P_boiler", "eta"}, {{7000, {}}});
  Run(1, 1);
  ASSERT_EQ(Err.CalcErrorCode, 44);
  EXPECT_EQ(text.substr(static_cast<std::size_t>(LastErrorReport.Start),
                        static_cast<std::size_t>(LastErrorReport.End - LastErrorReport.Start)),
            "P_boiler = 8000");
}

// A run that fails inside a Subprogram selects the Subprogram's equation,
// as a single solve does, not the CALL.
TEST_F(SolveTableTest, ARunThatFailsInsideASubprogramSelectsItsEquation) {
  const std::string text = "SUBPROGRAM Sq(a : x)\r\n  x = 1/(a-4)\r\nEND\r\nCALL Sq(a : y)\r\n";
  MakeTable(text, {"a", "y"}, {{3, {}}, {4, {}}});
  Run(1, 2);
  ASSERT_EQ(Err.CalcErrorCode, 4);
  EXPECT_EQ(text.substr(static_cast<std::size_t>(LastErrorReport.Start),
                        static_cast<std::size_t>(LastErrorReport.End - LastErrorReport.Start)),
            "x = 1/(a-4)");
  EXPECT_EQ(LastErrorReport.Place, "called at line 4: CALL Sq(a : y)");
}

TEST_F(SolveTableTest, AfterTheRunsTableValueReadsTheSolvedCells) {
  MakeTable("A = pi*d^2/4", {"d", "A"}, {{1, {}}, {2, {}}, {3, {}}, {4, {}}});
  Run(1, 4);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  Solve("t = TABLEVALUE('Table 1', 2, 'A')");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(Value("t"), 3.14159265359L, 1E-9);
  ui.boxes.clear();
  Solve("t = TABLEVALUE('Table 1', 0, 'A')");
  EXPECT_EQ(Err.CalcErrorCode, 77);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text, GetMessageText(77));
}

TEST_F(SolveTableTest, TheIntegralTableKeepsAPagePerRunFromTheFirstRun) {
  MakeTable("$INTEGRALTABLE t:0.5, D\nv = 3*t^2 + w\nD = INTEGRAL(v, t, 0, 2, 0.5)", {"w", "D"},
            {{1, {}}, {2, {}}, {3, {}}, {4, {}}});
  Run(3, 4);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const TTableDisplay& integral = Tables.Display(tkIntegral);
  EXPECT_EQ(integral.IntegralTabOffset, 3);
  EXPECT_EQ(integral.CurrentTab, 2);
  for (const auto& column : integral.Shown->Columns) EXPECT_EQ(column->PageValues.size(), 2u);
  // Each page holds its own run's integration: the trapezoid sum D(2) = 8.25 + 2w.
  const auto& pages = integral.Shown->Columns[1]->PageValues;
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pages[0][4], 14.25, 1E-9);
  EXPECT_NEAR(pages[1][4], 16.25, 1E-9);
}

TEST_F(SolveTableTest, TheMacroLineSelectsItsTableAndRuns) {
  struct Case {
    const char* line;
    const char* log;
    bool firstSolved;
  };
  const std::vector<Case> cases = {
      {"SOLVETABLE 'Table 1' Rows=2..3", "Solving Table 'Table 1'  Runs 2..3", false},
      {"SolveTable 'Table 1' RUNS 2 3", "Solving Table 'Table 1'  Runs 2..3", false},
      {"SOLVETABLE 'Table 1'", "Solving Table 'Table 1'  Runs 1..4", true},
      {"SOLVETABLE 'Table 1' ROWS 0..99", "Solving Table 'Table 1'  Runs 0..99", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MakeTable("A = pi*d^2/4", {"d", "A"}, {{1, {}}, {2, {}}, {3, {}}, {4, {}}});
    std::string log;
    ClearError();
    ui.boxes.clear();
    EXPECT_TRUE(RunSolveTableMacro(c.line, log));
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
    EXPECT_EQ(Cell(1, 2) != EmptyValue, c.firstSolved);
    EXPECT_NEAR(Cell(3, 2), 7.06858347058L, 1E-9);
    EXPECT_EQ(Cell(4, 2) != EmptyValue, c.firstSolved);
    // The runs end with the table: the Sum row's place after them stays as it was.
    EXPECT_EQ(Cell(5, 2), EmptyValue);
    DisposeAll(tkParametric);
  }
  std::string log;
  EXPECT_FALSE(RunSolveTableMacro("SOLVE", log));
  EXPECT_TRUE(RunSolveTableMacro("SOLVETABLE 'Table 1'", log));
  EXPECT_EQ(Err.CalcErrorCode, 360);
}

TEST_F(SolveTableTest, TheDialogsCommandRecordsItsMacroLineAndClampsTheRange) {
  MakeTable("A = pi*d^2/4", {"d", "A"}, {{1, {}}, {2, {}}, {3, {}}});
  std::vector<std::string> lines;
  static std::vector<std::string>* recorded = nullptr;
  recorded = &lines;
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { recorded->push_back(line); };
  SolveTableCommand(1, 2, 99);
  Automation.MacroRecording = false;
  Automation.AppendMacroLine = nullptr;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "SolveTable 'Table 1' Rows=2..99");
  EXPECT_EQ(Tables.ParametricRunRange[0], 2);
  EXPECT_EQ(Tables.ParametricRunRange[1], 3);
  EXPECT_EQ(Cell(1, 2), EmptyValue);
  EXPECT_NEAR(Cell(3, 2), 7.06858347058L, 1E-9);
}

TEST_F(SolveTableTest, CheckingTheEquationsCountsTheTablesColumnsAsVariables) {
  MakeTable("y = 2*x\nz = 1", {"x", "y", "z"}, {{1, {}, {}}});
  doc.SetText("y = 2*x");
  Compile.EquationsCompiled = false;
  CheckEquations(false);
  EXPECT_EQ(Var("z")->Order, 0);
  Compile.EquationsCompiled = false;
  CheckEquations(true);
  EXPECT_GT(Var("z")->Order, 0);
  EXPECT_EQ(Main().ListedCount(), 3);
}

// The runs of message 46 as its sentence reads them.
TEST(RunListWordsTest, ReadsAsASentence) {
  std::string many;
  for (int run = 1000; run < 1040; ++run) many += std::to_string(run) + " ";
  const struct {
    std::string list;
    std::string words;
  } cases[] = {
      {"3 ", "run 3"},
      {"1 2 ", "runs 1 and 2"},
      {"2 4 7 ", "runs 2, 4 and 7"},
      // The length limit cut the last number: it is left out.
      {"5 6 12", "runs 5 and 6"},
      {many, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const std::string words = RunListWords(c.list);
    if (c.words.empty()) {
      EXPECT_LE(words.size(), 120u);
      EXPECT_EQ(words.rfind("runs 1000, 1001, ", 0), 0u) << words;
      EXPECT_EQ(words.substr(words.size() - 9), " and more") << words;
    } else {
      EXPECT_EQ(words, c.words);
    }
  }
}

}  // namespace
}  // namespace kyv::testing
