// The Diagram's buttons without windows: Calculate's table loop, the inputs
// file, and what link buttons run.
#include "app/diagram_buttons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/automation_state.h"
#include "core/files.h"
#include "macros/macro_language.h"
#include "model/variable_lookup.h"
#include "support/model_fixture.h"

namespace kyv::testing {
namespace {

namespace fs = std::filesystem;

// Checks what the Diagram's buttons and links do: running calculations and tables, saving the
// inputs, playing macros, showing child windows, opening models and finding help files. The
// fixture gives each test a folder of its own and fills LinkCommands with recorders, while
// FakeUserInterface collects the message boxes. Expected box texts come from GetMessageText, which
// for messages with parameters reads Err.MessageArgs, so a test sets those first and compares
// afterwards.
class DiagramButtonsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("kyv_buttons_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    LinkCommands = {};
    LinkCommands.PlayMacro = [this](const std::string& path) {
      played.push_back(path);
      // Copied during the call, because PlayLinkedMacro empties the arguments and lowers the flag
      // before it returns.
      arguments = MacroRun.Arguments;
      runningDuringPlay = Automation.MacroRunning;
    };
    // With three hot areas, the numbers 1 to 3 are the valid targets of a child window link.
    LinkCommands.HotAreaCount = [] { return 3; };
    LinkCommands.ShowChildWindow = [this](int32_t area) { shownAreas.push_back(area); };
  }
  void TearDown() override {
    // The recorders hold a pointer to the fixture, so they must be gone before it is destroyed.
    LinkCommands = {};
    fs::remove_all(dir);
    ModelTest::TearDown();
  }
  TVariableRecord& AddVariable(const std::string& name, Extended value) {
    TVariableRecord& v = Main().Variable(FindOrAddVariable(name, 0));
    v.Value = value;
    return v;
  }
  std::string Read(const fs::path& path) {
    // Binary mode keeps the line ends as written; the saved file is compared down to its \r\n.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
  FakeUserInterface ui;
  std::vector<std::string> played;
  std::vector<std::string> arguments;
  bool runningDuringPlay = false;
  std::vector<int32_t> shownAreas;
};

TEST_F(DiagramButtonsTest, CalculateRunsTheChosenTablesAndStopsAtTheFirstError) {
  struct Case {
    TCalcButtonSettings settings;
    // A count of -1 makes the table actions open their dialog instead of running a table.
    int32_t tables;
    // The table whose run sets an error; 0 matches no table, as they are numbered from 1.
    int32_t failingTab;
    std::vector<std::string> calls;
  };
  // For the two table actions, the flag set to true runs tables directly and false opens the
  // dialog. Table number 0 stands for the tables from 1 to the count, another number for that
  // table alone. With three tables and a failure in table 2, the calls are table 1 and table 2,
  // and table 3 is not started.
  const std::vector<Case> cases = {
      {{caSolve, true, 0}, 3, 0, {"solve"}},
      {{caMinMax, false, 0}, 3, 0, {"minmax"}},
      {{caSolveTable, true, 0}, 3, 0, {"table 1", "table 2", "table 3"}},
      {{caSolveTable, true, 0}, 3, 2, {"table 1", "table 2"}},
      {{caSolveTable, true, 3}, 3, 0, {"table 3"}},
      {{caMinMaxTable, true, 2}, 3, 0, {"optimise 2"}},
      {{caSolveTable, false, 0}, 3, 0, {"solve table dialog"}},
      {{caSolveTable, true, 0}, -1, 0, {"solve table dialog"}},
      {{caMinMaxTable, true, 0}, -1, 0, {"min/max table dialog"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    TCalcCommands commands;
    commands.Solve = [&] { calls.push_back("solve"); };
    commands.MinMax = [&] { calls.push_back("minmax"); };
    commands.SolveTableMenu = [&] { calls.push_back("solve table dialog"); };
    commands.MinMaxTableMenu = [&] { calls.push_back("min/max table dialog"); };
    commands.TableCount = [&] { return c.tables; };
    commands.RunTable = [&](int32_t tab, bool optimise) {
      calls.push_back((optimise ? "optimise " : "table ") + std::to_string(tab));
      if (tab == c.failingTab) SetError(45);
    };
    SetError(45);  // a previous error does not stop the button
    RunCalcButton(c.settings, commands);
    EXPECT_EQ(calls, c.calls) << "action " << c.settings.Action << " table " << c.settings.TableNumber;
  }
}

TEST_F(DiagramButtonsTest, SavedInputsNameTheModelFirstAndSortTheVariables) {
  // The guess of 9 differs from the value of 2 on purpose: the saved line must show 2, which
  // proves that the guess was updated.
  AddVariable("zeta", 2).Guess = 9;
  AddVariable("Alpha", 1.5L);
  AddVariable("beta", 3);
  const std::string model = (dir / "Pump.kyv").string();
  // Never the model's own file, whatever its kind.
  const std::pair<const char*, const char*> names[] = {
      {"Pump.kyv", "Pump.VAR"},   {"model1.txt", "model1.VAR"}, {"Plain", "Plain.VAR"},
      {"Old.var", "Old.var.VAR"}, {"a.b.TXT", "a.b.VAR"},
  };
  // The extensions .kyv and .txt are replaced, in either case; another one stays and .VAR is
  // added, so Old.var becomes Old.var.VAR. Just the last extension counts: a.b.TXT gives a.b.VAR.
  for (const auto& [modelName, inputs] : names)
    EXPECT_EQ(ProposedInputsFileName((dir / modelName).string()), (dir / inputs).string());
  EXPECT_EQ(ProposedInputsFileName(""), "");

  const std::string path = (dir / "Pump.VAR").string();
  ASSERT_TRUE(SaveDiagramInputs(path, model));
  const std::string text = Read(path);
  const std::vector<std::string> lines = DiagramInputLines(model);
  // One line for the model and one for each of the three variables. The test stops here on another
  // count, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "//" + model);
  EXPECT_EQ(lines[1].substr(0, 6), "ALPHA\t");
  EXPECT_EQ(lines[2].substr(0, 5), "BETA\t");
  EXPECT_EQ(lines[3].substr(0, 5), "ZETA\t");
  // The values became the guesses before the lines were made.
  EXPECT_EQ(lines[3].substr(0, 7), "ZETA\t2\t");
  // The file holds the same lines as DiagramInputLines, and the last one is ended by \r\n too.
  EXPECT_EQ(text, lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n");

  // An untitled model writes no model line.
  EXPECT_EQ(DiagramInputLines("").front().substr(0, 6), "ALPHA\t");
}

TEST_F(DiagramButtonsTest, AFailedSaveKeepsThePreviousFile) {
  AddVariable("x", 1);
  const fs::path blocked = dir / "blocked";
  fs::create_directories(blocked / "In.VAR");  // a folder where the file should go
  EXPECT_FALSE(SaveDiagramInputs((blocked / "In.VAR").string(), ""));
  EXPECT_TRUE(fs::is_directory(blocked / "In.VAR"));
  // One entry, the blocking folder itself, means that the failed save left no other file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(blocked), fs::directory_iterator()), 1);
}

TEST_F(DiagramButtonsTest, MacroLinksPassVariablesByValueAndOtherParametersAsWritten) {
  TVariableRecord& t1 = AddVariable("T1", 300);
  t1.Format = 1;  // F1
  t1.Digits = 1;
  std::ofstream(dir / "Run.emf") << "SOLVE\n";
  const std::string macro = (dir / "Run.emf").string();
  struct Case {
    std::string list;
    std::vector<std::string> arguments;
    bool refused;
  };
  // The comma inside the brackets of X[1,2] does not part parameters, and names that are no
  // variables come out in upper case. T1 is found as t1 too and passed as 300.0, its value in its
  // own format. At f(x) the reading stops with a box: A is kept, and B is not reached.
  const std::vector<Case> cases = {
      {" T1, P1", {"300.0", "P1"}, false},
      {" X[1,2], 5", {"X[1,2]", "5"}, false},
      {" t1 ,  p1", {"300.0", "P1"}, false},
      {" A, f(x), B", {"A"}, true},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ui.boxes.clear();
    // The list follows the path directly, so the end of the path has to be found from the .emf
    // extension.
    PlayLinkedMacro(macro + c.list);
    // The macro is played even when a parameter was refused, with the arguments read up to that
    // point.
    EXPECT_EQ(played.back(), macro);
    EXPECT_EQ(arguments, c.arguments);
    EXPECT_TRUE(runningDuringPlay);
    EXPECT_FALSE(Automation.MacroRunning);
    EXPECT_TRUE(MacroRun.Arguments.empty());
    ASSERT_EQ(ui.boxes.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(ui.boxes[0].text, GetMessageText(16));
    }
  }

  played.clear();
  ui.boxes.clear();
  PlayLinkedMacro((dir / "Run.txt").string() + " T1");
  PlayLinkedMacro((dir / "Gone.EMF").string());
  EXPECT_TRUE(played.empty());
  ASSERT_EQ(ui.boxes.size(), 2u);
  // A file that is not a macro and a macro that does not exist get different messages, and neither
  // is played.
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(625));
  Err.MessageArgs = {(dir / "Gone.EMF").string(), "", "", ""};
  EXPECT_EQ(ui.boxes[1].text, GetMessageText(374));
}

TEST_F(DiagramButtonsTest, ChildWindowLinksNeedTheNumberOfAHotArea) {
  struct Case {
    std::string target;
    std::vector<int32_t> shown;
    bool reported;
  };
  // Blanks around the number are accepted. A number outside 1 to 3, such as 0 or 4, does nothing
  // and stays silent, while a text that is no number gets a box; 99999999999 does not fit 32 bits
  // and counts as no number.
  const std::vector<Case> cases = {
      {"2", {2}, false}, {" 3 ", {3}, false}, {"4", {}, false},
      {"0", {}, false},  {"abc", {}, true},   {"2x", {}, true},
      {"", {}, true},    {"99999999999", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    shownAreas.clear();
    ui.boxes.clear();
    FollowLink(lkChildWindow, c.target);
    EXPECT_EQ(shownAreas, c.shown);
    ASSERT_EQ(ui.boxes.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      Err.MessageArgs = {c.target, "", "", ""};
      EXPECT_EQ(ui.boxes[0].text, GetMessageText(744));
    }
  }
}

TEST_F(DiagramButtonsTest, AModelLinkOpensOnlyAFoundFileTheUserMayReplace) {
  std::ofstream(dir / "Other.kyv") << "x";
  std::vector<std::string> opened;
  bool mayClear = false;
  LinkCommands.CanClear = [&] { return mayClear; };
  LinkCommands.OpenModel = [&](const std::string& path) { opened.push_back(path); };
  FollowLink(lkModel, (dir / "Other.kyv").string());
  EXPECT_TRUE(opened.empty());
  mayClear = true;
  FollowLink(lkModel, (dir / "Other.kyv").string());
  FollowLink(lkModel, (dir / "Missing.kyv").string());
  EXPECT_EQ(opened, std::vector<std::string>{(dir / "Other.kyv").string()});
  // One box after three links: it belongs to the missing file, so the link refused by CanClear was
  // dropped without a message.
  ASSERT_EQ(ui.boxes.size(), 1u);
  Err.MessageArgs = {(dir / "Missing.kyv").string(), "", "", ""};
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(374));
}

}  // namespace
}  // namespace kyv::testing

namespace kyv::testing {
namespace {

TEST_F(DiagramButtonsTest, AHelpFileIsFoundBesideTheModelFirst) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "model");
  fs::create_directories(dir / "work");
  // Pump.txt lies in both folders with different content and Only.txt just in the current one, so
  // the path returned tells which folder was searched first.
  std::ofstream(dir / "model" / "Pump.txt") << "beside";
  std::ofstream(dir / "work" / "Pump.txt") << "current";
  std::ofstream(dir / "work" / "Only.txt") << "current";
  const fs::path saved = fs::current_path();
  fs::current_path(dir / "work");
  const std::string model = (dir / "model" / "Pump.kyv").string();
  EXPECT_EQ(HelpFilePath("Pump.txt", model), (dir / "model" / "Pump.txt").string());
  EXPECT_EQ(HelpFilePath("Only.txt", model), (dir / "work" / "Only.txt").string());
  // A full path is taken as it stands, although the model's folder has a file of the same name.
  EXPECT_EQ(HelpFilePath((dir / "work" / "Pump.txt").string(), model), (dir / "work" / "Pump.txt").string());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(HelpFilePath("Gone.txt", model), "");
  ASSERT_EQ(ui.boxes.size(), 1u);
  Err.MessageArgs = {"Gone.txt", "", "", ""};
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(374));
  // The current folder belongs to the whole process, and TearDown deletes the one in use here, so
  // the old one is restored first.
  fs::current_path(saved);
}

}  // namespace
}  // namespace kyv::testing
