// The macro commands on tables, results files and variable information,
// played as macro files against a compiled model and the engine's table
// store: the tables and variables they leave and the log they write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/char_conventions.h"
#include "core/default_var_info.h"
#include "core/errors.h"
#include "core/string_values.h"
#include "macros/macro_language.h"
#include "model/program_units.h"
#include "results/var_info_file.h"
#include "solver/solve_table.h"
#include "solver/solver_fixture.h"
#include "support/idle_macro_host.h"
#include "core/automation_state.h"
#include "tables/alter_values.h"
#include "tables/table_cells.h"
#include "tables/table_commands.h"

namespace kyv::testing {
namespace {

// The table and variable commands never call the host; it only has to exist.
using IdleHost = IdleMacroHost;

// Sets up a fresh solver, table and macro state, and a scratch folder that serves as current
// directory. Tests compile a model, then either play lines as a macro file through Play and
// compare the log, or run a single line with ExecuteMacroCommand and read Err. Most of the state
// is global, so whatever a test changes has to be reset here or in the test itself.
class MacroTablesTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    // Settings and hooks are global and are put back to their defaults, so nothing set by an
    // earlier test reaches this one.
    TableRunSettings = TTableRunSettings{};
    SolveTableHooks = TSolveTableHooks{};
    TableViewHooks = TTableViewHooks{};
    MacroHost = &host;
    MacroRun = TMacroRunState{};
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("kyv_macro_tables_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    previous = std::filesystem::current_path();
    // Relative names such as run.emf and out.txt now land in the scratch folder, both for the
    // macros and for the checks that look for the files.
    std::filesystem::current_path(dir);
    MacroRunHooks = TMacroRunHooks{};
    MacroRunHooks.LogFolders = {dir.string()};
    // A fixed text in place of the time lets whole log lines be compared exactly.
    MacroRunHooks.Now = [] { return std::string("<time>"); };
    // DEFVARINFO writes to this global table, so a copy is kept and put back in TearDown.
    savedDefaults = DefaultVarInfoTable;
  }
  void TearDown() override {
    DefaultVarInfoTable = savedDefaults;
    MacroHost = nullptr;
    MacroRunHooks = TMacroRunHooks{};
    MacroRun = TMacroRunState{};
    DisposeAll(tkParametric);
    DisposeAll(tkLookup);
    // The process leaves the folder before it is deleted; otherwise its current directory would be
    // removed under it, which some systems refuse.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    SolverTest::TearDown();
  }

  // Plays the lines as a macro file; gives the log between its first and last lines.
  TMacroRunResult Play(const std::string& lines, std::string& log) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before RunMacro opens it.
    std::ofstream("run.emf") << lines;
    const TMacroRunResult r = RunMacro("run.emf");
    std::ifstream in(dir / kMacroLogName);
    std::stringstream s;
    s << in.rdbuf();
    log = s.str();
    const std::string first = "Starting execution of run.emf at: <time>\n";
    const std::string last = "Stopping at: <time>\n";
    EXPECT_EQ(log.substr(0, first.size()), first);
    EXPECT_GE(log.size(), first.size() + last.size());
    // The EXPECT above does not end the function. With a shorter log the unsigned subtractions
    // below would wrap round and substr could throw.
    if (log.size() >= first.size() + last.size()) {
      EXPECT_EQ(log.substr(log.size() - last.size()), last);
      log = log.substr(first.size(), log.size() - first.size() - last.size());
    }
    return r;
  }
  // For tests that look at the log alone; the result of the run is dropped, so use the other
  // overload where stopping matters.
  std::string Play(const std::string& lines) {
    std::string log;
    Play(lines, log);
    return log;
  }

  // The cells of a column of the displayed Parametric table, "-" for empty.
  static std::string Column(int32_t column) {
    // Reads the table now shown, which must exist. A test with several tables has to bring the
    // right one to the front first.
    const TTableEntry* t = Tables.Display(tkParametric).Shown;
    std::string s;
    for (int32_t r = 0; r < Tables.TableRows[tkParametric]; ++r) {
      const Extended v = t->Columns[column - 1]->Values[r];
      // The cast cuts off the fraction, so 62.5 reads as 62. Tests that need the exact value read
      // the cell itself.
      s += (s.empty() ? "" : " ") + (v == EmptyValue ? std::string("-") : std::to_string(static_cast<long long>(v)));
    }
    return s;
  }

  IdleHost host;
  std::filesystem::path dir;
  std::filesystem::path previous;
  TDefaultVarInfoTable savedDefaults;
};

TEST_F(MacroTablesTest, NewTableMakesTheParametricTableWithItsRunsAndColumns) {
  // Compiling is enough here: the table needs the variables to exist, not to be solved.
  CompileOnly("T = 2*P");
  EXPECT_EQ(Play("NEWTABLE 'Loop' Runs=4 P T\n"),
            "Creating Parametric Table 'LOOP' with 4 rows and variables P T\n");
  ASSERT_TRUE(Tables.Display(tkParametric).Exists);
  // The name is stored in capitals, however the macro writes it.
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "LOOP");
  EXPECT_EQ(Tables.TableRows[tkParametric], 4);
  ASSERT_EQ(Tables.ParametricVariables.size(), 2u);
  // Columns are kept as variable indices in the order the command names them, P before T.
  EXPECT_EQ(Tables.ParametricVariables[0], FindVariableIndex("P"));
  EXPECT_EQ(Tables.ParametricVariables[1], FindVariableIndex("T"));

  struct Case {
    const char* line;
    int32_t code;
    const char* text;
  };
  // The last two rows, an empty name and zero runs, raise no error at all; that they make no table
  // shows in the count checked below.
  const Case faults[] = {
      {"NEWTABLE", 358, "Error in NEWTABLE command.  Check the format."},
      {"NEWTABLE 'X' Runs=many P", kErrComposed, "The number of runs of NEWTABLE must be a whole number: MANY."},
      {"NEWTABLE '' Runs=3 P", 0, ""},
      {"NEWTABLE 'Y' Runs=0 P", 0, ""},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.line);
    ClearError();
    ExecuteMacroCommand(c.line);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    if (c.code == kErrComposed) {
      EXPECT_EQ(Err.CalcErrorText, c.text);
    } else if (c.code > 0) {
      EXPECT_EQ(GetMessageText(c.code), c.text);
    }
    // Still the one table made above, so a refused command leaves no half-made table behind.
    EXPECT_EQ(Tables.List(tkParametric).size(), 1u);
  }
}

TEST_F(MacroTablesTest, AlterValuesFillsClearsAndRefusesWhatItCannotDo) {
  // N$ holds text, which gives the table a column that the last part of this test expects
  // ALTERVALUES to refuse.
  CompileOnly("T = 2*P\nQ = 1\nN$ = 'a'");
  ASSERT_EQ(Play("NEWTABLE 'Loop' Runs=4 P T N$\n"
                 "ALTERVALUES 'Loop' P Rows=1..4 First=100 Last=400\n"
                 "AlterValues 'loop' T Rows=1..4 First=3 Mult=2\n"),
            "Creating Parametric Table 'LOOP' with 4 rows and variables P T N$\n"
            "Altering values for P  1..4  First=100  Last=400  \n"
            "Altering values for T  1..4  First=3  Mult=2  \n");
  // First and Last give equal steps of (400 - 100) / 3 = 100 over four rows.
  EXPECT_EQ(Column(1), "100 200 300 400");
  // Mult starts at 3 and doubles from row to row.
  EXPECT_EQ(Column(2), "3 6 12 24");
  // Entered cells are the run's inputs.
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Columns[0]->Entered[0], 1);

  Play("ALTERVALUES 'Loop' P Rows=2..3 Clear\n");
  EXPECT_EQ(Column(1), "100 - - 400");
  // The increment spans the table's rows, only the rows given are written.
  Play("ALTERVALUES 'Loop' P First=0 Last=6 Rows=1..2\n");
  // The step is 6 / (4 - 1) = 2, so rows 1 and 2 get 0 and 2. Row 3 stays empty and row 4 keeps
  // its 400.
  EXPECT_EQ(Column(1), "0 2 - 400");
  // With neither rows nor a step the command is logged but changes no cell.
  EXPECT_EQ(Play("ALTERVALUES 'Loop' P First=7\n"), "Altering values for P  First=7  ");
  EXPECT_EQ(Column(1), "0 2 - 400");

  // A variable that is no column is noted and the macro goes on.
  std::string log;
  EXPECT_EQ(Play("ALTERVALUES 'Loop' Q Rows=1..2 First=1\nALTERVALUES 'Loop' P Rows=3..3 First=9 Inc=1\n", log),
            TMacroRunResult::Completed);
  EXPECT_EQ(log,
            "Variable Q is not in the Parametric table. ALTERVALUES 'Loop' Q Rows=1..2 First=1\n"
            "Altering values for P  3..3  First=9  Inc=1  \n");
  // A range of a single row is fine with Inc: row 3 takes the first value, 9.
  EXPECT_EQ(Column(1), "0 2 9 400");

  struct Case {
    const char* line;
    int32_t code;
    const char* text;
  };
  // The state left above is the baseline for these rows: each must fail and leave column P as it
  // is.
  const Case faults[] = {
      {"ALTERVALUES 'Loop' P Rows=2..2 First=1 Last=5", kErrComposed,
       "ALTERVALUES with LAST needs a last row after the first row."},
      {"ALTERVALUES 'Loop' P Rows=1..4 First=abc", 359,
       "Unrecognized command: ALTERVALUES 'Loop' P Rows=1..4 First=abc."},
      {"ALTERVALUES 'Loop' N$ Rows=1..4 First=1", kErrComposed, "ALTERVALUES cannot fill N$, a column of text."},
      {"ALTERVALUES 'None' P Rows=1..4 First=1", 360,
       "ALTERVAL macro command cannot be processed;  Parametric table does not exist"},
  };
  for (const Case& c : faults) {
    SCOPED_TRACE(c.line);
    ClearError();
    ExecuteMacroCommand(c.line);
    ASSERT_EQ(Err.CalcErrorCode, c.code);
    // A composed error carries its finished text in Err; for the other codes the text is looked up
    // by number.
    EXPECT_EQ(c.code == kErrComposed ? Err.CalcErrorText : GetMessageText(c.code), c.text);
    EXPECT_EQ(Column(1), "0 2 9 400");
  }
}

TEST_F(MacroTablesTest, CellAssignmentsWriteTheNamedTableOrAreLoggedAndPassedOver) {
  CompileOnly("T = 2*P");
  // The second table made becomes the shown one, so the lines below have to find 'Loop' by its
  // name rather than write to what is displayed.
  Play("NEWTABLE 'Loop' Runs=4 P T\nNEWTABLE 'Other' Runs=2 P\n");
  ASSERT_EQ(Tables.Display(tkParametric).Shown->Name, "OTHER");
  std::string log;
  EXPECT_EQ(Play("PARAMETRIC['Loop',3,2]=1.5\nPARAMETRIC['Loop',5,1]=1\nParametric['Loop',1,3]=1\n"
                 "Parametric['Loop',2,1]=x\n",
                 log),
            TMacroRunResult::Completed);
  // The log opens with an empty line, followed by one message for each of the three refused
  // assignments. None of them stops the run.
  EXPECT_EQ(log,
            "\n"
            "Row 5 is outside the range of the Parametric table.\n"
            "Column 3 is outside the range of the Parametric table.\n"
            "A non-numeric value was encountered in row 2, column 1 of the Parametric table.\n");
  int32_t tab = 0;
  // Column reads the shown table, so 'LOOP' is looked up and its tab selected before its cells are
  // checked.
  ASSERT_TRUE(ExistingName(tkParametric, "LOOP", tab));
  TabControl1Change(tkParametric, tab);
  // The macro gives row then column, counted from 1: [3,2] is Columns[1], Values[2]. The value is
  // read directly because Column would show 1.5 as 1.
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Columns[1]->Values[2], 1.5L);
  // The line with x named a valid cell, row 2 of this column, and still left it empty.
  EXPECT_EQ(Column(1), "- - - -");

  // Played from the Macro window the same line stops the macro and is shown.
  MacroRun.FromWindow = true;
  ClearError();
  ExecuteMacroCommand("PARAMETRIC['Loop',5,1]=1");
  // Put back before the checks, so the command further down runs as it would from a file.
  MacroRun.FromWindow = false;
  EXPECT_EQ(Err.CalcErrorCode, kErrComposed);
  EXPECT_EQ(Err.CalcErrorText, "Row 5 is outside the range of the Parametric table.");
  // A table that does not exist makes the line unrecognised.
  ClearError();
  // Here the fault is in the table name, not in the row or column, and the code is the general one
  // for an unknown command.
  ExecuteMacroCommand("PARAMETRIC['None',1,1]=1");
  EXPECT_EQ(Err.CalcErrorCode, 359);
}

TEST_F(MacroTablesTest, SolveTableSolvesTheRunsItNames) {
  CompileOnly("T = 2*P");
  std::string log;
  ASSERT_EQ(Play("NEWTABLE 'Loop' Runs=4 P T\nALTERVALUES 'Loop' P Rows=1..4 First=100 Last=400\n"
                 "SolveTable 'Loop' Rows=2..3\n",
                 log),
            TMacroRunResult::Completed)
      << log;
  EXPECT_NE(log.find("Solving Table 'LOOP'  Runs 2..3\n"), std::string::npos) << log;
  // Runs outside the range keep an empty T: run 2 gives 2 * 200 = 400 and run 3 gives 2 * 300 =
  // 600.
  EXPECT_EQ(Column(2), "- 400 600 -");
  // Without Rows the command covers the whole table, including runs 1 and 4 left out before.
  Play("SOLVETABLE 'Loop'\n");
  EXPECT_EQ(Column(2), "200 400 600 800");
}

// A range that holds no run of the table stops the macro instead of letting
// the lines after it work on a table nothing was solved in.
TEST_F(MacroTablesTest, SolveTableOfARangeThatNamesNoRunStopsTheMacro) {
  CompileOnly("T = 2*P");
  std::string log;
  // Fills the inputs but solves nothing, so any value in column T later on would come from the
  // commands under test.
  ASSERT_EQ(Play("NEWTABLE 'Loop' Runs=4 P T\nALTERVALUES 'Loop' P Rows=1..4 First=100 Last=400\n",
                 log),
            TMacroRunResult::Completed)
      << log;
  // The first range lies past the last run, the second runs backwards. Both must be reported in
  // the same way.
  for (const char* range : {"5..6", "3..2"}) {
    // SAVETABLE follows as a probe: if the macro went on after the error, out.txt would exist.
    EXPECT_EQ(Play("SolveTable 'Loop' Rows=" + std::string(range) + "\nSAVETABLE 'Loop' out.txt\n", log),
              TMacroRunResult::Stopped)
        << range;
    EXPECT_NE(log.find("*** Error *** Runs " + std::string(range) +
                       " name no run of table 'LOOP', whose runs are 1 to 4.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(Column(2), "- - - -");
    EXPECT_FALSE(std::filesystem::exists("out.txt"));
  }
}

TEST_F(MacroTablesTest, SaveCommandsWriteTheirFilesOrNothing) {
  CompileOnly("T = 2*P");
  std::string log;
  // The second save names no table and asks to append to a file that is not there yet; it still
  // creates the file.
  ASSERT_EQ(Play("NEWTABLE 'Loop' Runs=2 P T\nALTERVALUES 'Loop' P Rows=1..2 First=1 Last=2\n"
                 "SAVETABLE 'Loop' out.txt\nSaveTable again.txt  /APPEND\nSAVESOL A.B\n",
                 log),
            TMacroRunResult::Completed);
  EXPECT_EQ(log,
            "Creating Parametric Table 'LOOP' with 2 rows and variables P T\n"
            "Altering values for P  1..2  First=1  Last=2  \n"
            "Saving Parametric Table to file out.txt\n"
            "Saving Parametric Table to file again.txt\n");
  EXPECT_EQ(std::filesystem::exists("out.txt"), true);
  EXPECT_EQ(std::filesystem::exists("again.txt"), true);
  // SAVESOL with this name leaves neither a file nor a log line, and the run still counts as
  // completed.
  EXPECT_EQ(std::filesystem::exists("A.B"), false);
  std::ifstream in("out.txt");
  std::string header;
  std::getline(in, header);
  EXPECT_NE(header.find('P'), std::string::npos);
  // Without its window SAVELOOK is no command at all.
  ClearError();
  ExecuteMacroCommand("SAVELOOK 'Steam' look.txt");
  EXPECT_EQ(Err.CalcErrorCode, 359);
}

// Lives at namespace scope, so the recording callbacks need no capture. Each test that records has
// to clear it first, since it outlasts the test.
std::vector<std::string> RecordedLines;

// What the user did in the table dialogs and cells, recorded, rebuilds the
// same table when it is played in a model without tables.
TEST_F(MacroTablesTest, RecordedTableLinesPlayBackToTheSameTable) {
  CompileOnly("T = 2*P + Q");
  RecordedLines.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { RecordedLines.push_back(line); };
  TNewTableModel table;
  NewTableOpen(table, false);
  table.Runs = 4;
  // Variables are picked by name, because the order of the dialog's list is not assumed. For the
  // same reason the columns are looked up after the table is made.
  for (TVarItem& v : table.VarList) v.Selected = v.Name == "P" || v.Name == "T" || v.Name == "Q";
  NewTableAdd(table);
  ASSERT_EQ(NewTableOK(table), TNewTableResult::Done);
  TAlterValuesModel alter;
  // Counts columns from 1, so 0 means that P was not found.
  int32_t pColumn = 0;
  for (std::size_t i = 0; i < Tables.ParametricVariables.size(); ++i)
    if (Tables.ParametricVariables[i] == FindVariableIndex("P")) pColumn = static_cast<int32_t>(i) + 1;
  ASSERT_GT(pColumn, 0);
  // The rectangle covers one column, rows 1 to 4, as if the user had opened the dialog on P's
  // column.
  ASSERT_TRUE(AlterValuesOpen(alter, tkParametric, pColumn, TTableRect{pColumn, 1, pColumn, 4}, 4));
  alter.FirstValue = "10";
  alter.IncOrLast = "40";
  // In this mode the second field is the last value, not an increment: (40 - 10) / 3 = 10 gives
  // 10, 20, 30, 40.
  alter.Mode = amLastValue;
  ASSERT_EQ(AlterValuesApply(alter), TAlterFault::None);
  // Takes Q to be the other one of the first two columns. This fails if T comes before Q in the
  // table, so keep that in mind when renaming variables.
  const int32_t qColumn = pColumn == 1 ? 2 : 1;
  for (int32_t row = 1; row <= 4; ++row) {
    // Setting the text only types into the cell; RegisterEdit then commits it. Both calls are
    // needed, as for a user who types and leaves the cell. Row 3 gets 2.5 so that one run differs.
    GridSetEditText(tkParametric, row, qColumn, row == 3 ? "2.5" : "1");
    ASSERT_TRUE(RegisterEdit(tkParametric));
  }
  SolveTableCommand(1, 1, 4);
  // Recording ends before playback, so the played commands cannot add lines of their own.
  Automation.MacroRecording = false;
  Automation.AppendMacroLine = nullptr;
  ASSERT_GE(RecordedLines.size(), 4u);

  // Reads all columns of the shown table, so it can be taken once from the original and once from
  // the rebuilt table.
  auto snapshot = [] {
    std::vector<std::string> columns;
    for (int32_t c = 1; c <= Tables.TableCols[tkParametric]; ++c) columns.push_back(Column(c));
    return columns;
  };
  const std::vector<std::string> made = snapshot();
  EXPECT_EQ(made[static_cast<std::size_t>(pColumn - 1)], "10 20 30 40");
  // T = 2*P + Q was solved in every run (62.5 shows as 62).
  EXPECT_EQ(made[static_cast<std::size_t>(FindParametricColumn(FindVariableIndex("T")) - 1)], "21 41 62 81");
  // With the original gone, a matching snapshot later can come only from the played lines.
  DisposeAll(tkParametric);
  ASSERT_FALSE(Tables.Display(tkParametric).Exists);

  std::string lines;
  for (const std::string& l : RecordedLines) lines += l + "\n";
  std::string log;
  ASSERT_EQ(Play(lines, log), TMacroRunResult::Completed) << lines << log;
  EXPECT_EQ(snapshot(), made) << lines;
}

// A typed cell's line gives the cell back whole, whatever its text holds:
// blanks, separators, quote marks, "//", more than 255 characters.
TEST_F(MacroTablesTest, RecordedCellLinesOfAnyTextPlayBackWhole) {
  CompileOnly("x = 1");
  // Nine rows for the nine texts below; the loops rely on the two numbers being equal.
  ASSERT_TRUE(NewTable(tkLookup, 9, 2, "lk"));
  // A reference into the live table. It stays usable through the playback because the table is
  // kept and only its cells are rewritten.
  TTableColumn& names = *Tables.Display(tkLookup).Shown->Columns[1];
  // With this style the column takes text. Its cells then hold string numbers, which
  // WholeStringValue turns back into the text.
  names.FormatStyle = 4;
  const std::string texts[] = {"he said hi, a;b", "a,b;c", "it's 'quoted'", "x = y", "http://host/a",
                               "'abc", "trailing  ", std::string(300, 'q'), "plain"};
  RecordedLines.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { RecordedLines.push_back(line); };
  for (int32_t row = 1; row <= 9; ++row) {
    GridSetEditText(tkLookup, row, 2, texts[row - 1]);
    ASSERT_TRUE(RegisterEdit(tkLookup));
  }
  Automation.MacroRecording = false;
  Automation.AppendMacroLine = nullptr;
  ASSERT_EQ(RecordedLines.size(), 9u);
  EXPECT_EQ(RecordedLines[0], "Lookup['lk',1,2]='he said hi, a;b'");
  // Quote marks inside the text are doubled and one pair is put around the whole, so the line ends
  // in three: two for the last mark of the text and one that closes it.
  EXPECT_EQ(RecordedLines[2], "Lookup['lk',3,2]='it''s ''quoted'''");
  // A text that needs no quote marks is written as older recorders wrote it.
  EXPECT_EQ(RecordedLines[8], "Lookup['lk',9,2]=plain");

  auto text = [&](int32_t row) { return WholeStringValue(static_cast<int32_t>(names.Values[row - 1])); };
  std::string lines;
  for (const std::string& l : RecordedLines) lines += l + "\n";
  // Emptied first, so a text found after the run must have come from the played lines and not from
  // the typing above.
  for (Extended& v : names.Values) v = EmptyValue;
  std::string log;
  ASSERT_EQ(Play(lines, log), TMacroRunResult::Completed) << lines << log;
  for (int32_t row = 1; row <= 9; ++row) EXPECT_EQ(text(row), texts[row - 1]) << row;

  // Lines an older recorder wrote, unquoted, give their whole value too.
  ASSERT_EQ(Play("Lookup['lk',1,2]=he said hi, a;b\nLOOKUP['lk',2,2]=a,b;c\n", log), TMacroRunResult::Completed);
  EXPECT_EQ(text(1), "he said hi, a;b");
  EXPECT_EQ(text(2), "a,b;c");
}

TEST_F(MacroTablesTest, TheRecordedNewLookupLinePlaysBackToTheSameTable) {
  CompileOnly("x = 1");
  RecordedLines.clear();
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = [](const std::string& line) { RecordedLines.push_back(line); };
  TNewLookupModel m;
  NewLookupOpen(m);
  m.Title = "My Steam";
  m.Rows = 12;
  m.Columns = 3;
  // The test sets the dialog's fields directly and confirms it, which both makes the table and
  // records one line.
  ASSERT_TRUE(NewLookupOK(m));
  Automation.MacroRecording = false;
  Automation.AppendMacroLine = nullptr;
  // The line keeps the title as typed, with two blanks before each option. The log of the playback
  // shows the title in capitals.
  ASSERT_EQ(RecordedLines, std::vector<std::string>{"NewLookup 'My Steam'  Rows=12  Cols=3"});
  DisposeAll(tkLookup);
  EXPECT_EQ(Play(RecordedLines[0] + "\n"), "New Lookup Table 'MY STEAM' with 12 rows and 3 columns.\n");
  int32_t tab = 0;
  EXPECT_TRUE(ExistingName(tkLookup, "My Steam", tab));
  EXPECT_EQ(Tables.TableRows[tkLookup], 12);
  EXPECT_EQ(Tables.TableCols[tkLookup], 3);
}

TEST_F(MacroTablesTest, LookupTablesAreMadeAndMissingFilesReported) {
  CompileOnly("x = 1");
  std::string log;
  // The options work without an equals sign here. The second line names a missing file, and that
  // ends the run.
  EXPECT_EQ(Play("NEWLOOK 'Steam' Rows 10 Cols 3\nOPENLOOK nothere.lkt\n", log), TMacroRunResult::Stopped);
  // The missing file is reported twice, first as a plain log line and then as the error that
  // stopped the macro.
  EXPECT_EQ(log,
            "New Lookup Table 'STEAM' with 10 rows and 3 columns.\n"
            "A Lookup table or file with name nothere.lkt was not found.\n"
            "*** Error *** A Lookup table or file with name nothere.lkt was not found.\n");
  EXPECT_EQ(Tables.Display(tkLookup).Shown->Name, "STEAM");
  EXPECT_EQ(Tables.TableRows[tkLookup], 10);
  EXPECT_EQ(Tables.TableCols[tkLookup], 3);
  ClearError();
  ExecuteMacroCommand("NEWLOOK 'Two' Rows ten Cols 3");
  EXPECT_EQ(Err.CalcErrorText, "The ROWS of NEWLOOK must be a whole number: TEN.");
  ClearError();
  ExecuteMacroCommand("PASTE LOOKUP R1 C2x");
  // The leading C is taken off and the rest, 2X, has to be a whole number.
  EXPECT_EQ(Err.CalcErrorText, "The column of PASTE must be a whole number: 2X.");
}

TEST_F(MacroTablesTest, VarInfoSetsTheFieldsItNames) {
  CompileOnly("T1 = 300\nX = 1\nY = 2");
  std::string log;
  // The second line uses the other spelling of the command and a bare number, which is taken as
  // the guess.
  ASSERT_EQ(Play("VARINFO T1 GUESS=350 LOWER=-INF UPPER=1000 DISPLAY=E3 UNITS='kPa'\nVARIABLE Y 2\n", log),
            TMacroRunResult::Completed);
  EXPECT_EQ(log,
            "Setting VarInfo for T1:Guess=350  Lower=-INF  Upper=1000  Format=E3  Units=kPa\n"
            "Setting VarInfo for Y:Guess=2  \n");
  const TVariableRecord* t = Var("T1");
  EXPECT_EQ(t->Guess, 350);
  EXPECT_EQ(t->Lower, -InfiniteValue);
  EXPECT_EQ(t->Upper, 1000);
  // DISPLAY=E3 splits into a style, stored as 0, and the digit count 3.
  EXPECT_EQ(t->Format, 0);
  EXPECT_EQ(t->Digits, 3);
  EXPECT_EQ(t->Units, "kPa");
  EXPECT_EQ(Var("Y")->Guess, 2);

  struct Case {
    const char* line;
    uint8_t format;
    int16_t digits;
  };
  // These rows run in order on the same variable. F12 yields one digit, not twelve, and the empty
  // DISPLAY expects the same 1 and 1 as the row before, so the order matters.
  const Case formats[] = {{"VARINFO X DISPLAY=F2", 1, 2}, {"VARINFO X DISPLAY=H", 2, 2},
                          {"VARINFO X DISPLAY=A", 3, 3},  {"VARINFO X DISPLAY=F12", 1, 1},
                          {"VARINFO X DISPLAY=", 1, 1}};
  for (const Case& c : formats) {
    SCOPED_TRACE(c.line);
    ClearError();
    ExecuteMacroCommand(c.line);
    EXPECT_EQ(Err.CalcErrorCode, 0);
    EXPECT_EQ(Var("X")->Format, c.format);
    EXPECT_EQ(Var("X")->Digits, c.digits);
  }

  struct Fault {
    const char* line;
    int32_t code;
    const char* text;
  };
  // The second row sets GUESS before LOWER fails; the check on X further down relies on that 7.
  const Fault faults[] = {
      {"VARINFO X FOO", 363, "Unrecognized instruction in VarInfo command: VARINFO X FOO."},
      {"VARINFO X GUESS=7 LOWER=abc", 362, "Numerical conversion error in VarInfo statement: VARINFO X GUESS=7 LOWER=abc."},
      {"VARINFO X UNITS='kJ/kg", 343, "Unmatched quote marks. (VARINFO X UNITS='kJ/kg)"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.line);
    ClearError();
    ExecuteMacroCommand(f.line);
    EXPECT_EQ(Err.CalcErrorCode, f.code);
    EXPECT_EQ(GetMessageText(f.code), f.text);
  }
  ClearError();
  // Both the equals sign and the quote marks may be left out, and the next option is still
  // recognised.
  ExecuteMacroCommand("VARINFO Y UNITS kJ GUESS=4");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Var("Y")->Units, "kJ");
  EXPECT_EQ(Var("Y")->Guess, 4);
  // The fields set before the failing item keep their values.
  EXPECT_EQ(Var("X")->Guess, 7);

  // With a comma as decimal sign, 2,5 is one number and not two items. The setting is global and
  // is put back before the checks.
  SetDecimalSeparator(',');
  ClearError();
  ExecuteMacroCommand("VARINFO X GUESS=2,5");
  SetDecimalSeparator('.');
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Var("X")->Guess, 2.5L);
}

TEST_F(MacroTablesTest, VarInfoOfAModuleVariableLeavesTheCurrentUnit) {
  CompileOnly("x = 1");
  TProgramUnit* pump = FindOrCreateProgramUnit("PUMP");
  ASSERT_NE(pump, nullptr);
  // The unit is looked up as PUMP, named Pump, and written pump in the macro, so the match cannot
  // depend on case.
  pump->Name = "Pump";
  // Kept to show that naming another unit does not leave that unit current afterwards.
  TProgramUnit* const current = Model.CurrentProgramUnit;
  ClearError();
  ExecuteMacroCommand("VARINFO pump/W LOWER=-INF UNITS='kW'");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Model.CurrentProgramUnit, current);
  // The new unit's one variable is W, added by the command. It must not turn up in the current
  // unit as well, hence the null check below.
  ASSERT_EQ(pump->VariableCount(), 1);
  EXPECT_EQ(pump->Variable(1).Lower, -InfiniteValue);
  EXPECT_EQ(pump->Variable(1).Units, "kW");
  EXPECT_EQ(Var("W"), nullptr);
  // An unknown unit raises no error, and the line must not fall back to the x of the current unit,
  // whose guess stays 1.
  ExecuteMacroCommand("VARINFO NOSUCH/X GUESS=5");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(Var("x")->Guess, 1);
}

TEST_F(MacroTablesTest, RecordedVarInfoLinesPlayBackToTheSameRecord) {
  CompileOnly("x = 1");
  struct Case {
    const char* name;
    Extended guess, lower, upper;
    uint8_t format;
    int16_t digits;
    const char* units;
  };
  const Case cases[] = {
      {"guess", 1.25L, -InfiniteValue, InfiniteValue, 1, 2, ""},
      {"limits", 1, -5.5L, 1E20L, 3, 4, ""},
      {"hidden", 1, -InfiniteValue, InfiniteValue, 2, 4, "kJ/kg"},
      {"exp", 300, 0, InfiniteValue, 0, 3, "K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVariableRecord& x = *Var("x");
    // Each case starts from the values of a new record, because the case before has left its own
    // in x.
    const TVariableRecord fresh;
    x.Guess = fresh.Guess, x.Lower = fresh.Lower, x.Upper = fresh.Upper, x.Format = fresh.Format;
    x.Digits = fresh.Digits, x.Units = fresh.Units;
    const TVariableRecord before = x;
    x.Guess = c.guess, x.Lower = c.lower, x.Upper = c.upper, x.Format = c.format, x.Digits = c.digits;
    x.Units = c.units;
    const TVariableRecord now = x;
    // The line is made from the state after the edit and the state before it, in that order;
    // swapping the two would describe the edit backwards.
    const std::string line = VarInfoMacroLine(*Model.MainProgramUnit, now, before);
    // The old values go back in, so the checks below can pass only if the played line sets every
    // field that changed.
    x.Guess = before.Guess, x.Lower = before.Lower, x.Upper = before.Upper, x.Format = before.Format;
    x.Digits = before.Digits, x.Units = before.Units;
    ClearError();
    ExecuteMacroCommand(line);
    EXPECT_EQ(Err.CalcErrorCode, 0) << line;
    // Compared exactly, so the text of the line must not lose digits: 1.25 has to come back as
    // 1.25.
    EXPECT_EQ(x.Guess, now.Guess) << line;
    EXPECT_EQ(x.Lower, now.Lower) << line;
    EXPECT_EQ(x.Upper, now.Upper) << line;
    EXPECT_EQ(x.Format, now.Format) << line;
    EXPECT_EQ(x.Digits, now.Digits) << line;
    EXPECT_EQ(x.Units, now.Units) << line;
  }
}

TEST_F(MacroTablesTest, DefVarInfoSetsTheDefaultsOfALetter) {
  CompileOnly("x = 1");
  // The letter may be given in lower case; the log and the table use T.
  EXPECT_EQ(Play("DEFVARINFO t GUESS=300 UPPER=INFINITY DISPLAY=A UNITS='K'\n"),
            "Setting Default VarInfo for T  Guess=300  Upper=INFINITY  Format=A  Units=K\n");
  // The table has one entry per letter starting at A, so T is entry 19.
  const TDefaultVarInfo& t = DefaultVarInfoTable['T' - 'A'];
  EXPECT_EQ(t.Guess, 300);
  EXPECT_EQ(t.Upper, InfiniteValue);
  EXPECT_EQ(t.DisplayStyle, 3);
  EXPECT_EQ(t.Digits, 3);
  EXPECT_EQ(t.Units, "K");
  struct Fault {
    const char* line;
    int32_t code;
  };
  // Each fault has its own code: a name that is not a letter, a value that is no number, an
  // unknown option and an open quote mark. The last row has to stay last, since its message is
  // read after the loop.
  for (const Fault& f : {Fault{"DEFVARINFO 2 GUESS=1", 359}, Fault{"DEFVARINFO T GUESS=x", 364},
                         Fault{"DEFVARINFO T FOO", 365}, Fault{"DEFVARINFO T UNITS='K", 343}}) {
    SCOPED_TRACE(f.line);
    ClearError();
    ExecuteMacroCommand(f.line);
    EXPECT_EQ(Err.CalcErrorCode, f.code);
  }
  EXPECT_EQ(GetMessageText(343), "Unmatched quote marks. DEFVARINFO T UNITS='K");
}

}  // namespace
}  // namespace kyv::testing
