// What the commands of the automation channel mean and answer, with the
// program's commands replaced by fakes.

#include "app/automation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "model/compile_state.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

// Checks the automation channel from the raw text of a command to its answer: parsing, the name of
// the solution file, the private folder, and the running of commands. The fixture puts fakes in
// AutomationHooks that log to Fakes::calls, and Send hands a text to ExecuteAutomationCommand,
// whose answer is "CalcsDone", "Error" or nothing. Session, Automation, Err and Compile are
// program-wide, so they are reset around each test. The answer of a command that has run follows
// the error code left in Err, and AutomationReport gives the reason for a refusal.
TEST(AutomationCommand, CaseAndTrimmingFollowTheKindOfMessage) {
  using K = TAutomationKind;
  struct Case {
    std::string text;
    K kind;
    // For a macro line the keyword stays empty and the text between the brackets goes to the
    // argument; a missing closing bracket is accepted.
    bool macro;
    std::string keyword, argument;
  } cases[] = {
      {"  solve", K::Request, false, "SOLVE", ""},
      {"run  /a/b.kyv ", K::Request, false, "RUN", " /A/B.KYV "},  // a request trims nothing more
      {"solve", K::Execute, false, "solve", ""},
      {"RUN   /a/Heat.KYV", K::Execute, false, "RUN", "/a/Heat.KYV"},
      {"[solve]", K::Request, true, "", "SOLVE"},
      {"[Solve]", K::Execute, true, "", "Solve"},
      {"[", K::Execute, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A request is put in upper case as a whole, an execute message keeps its case. One blank ends
    // the keyword and is dropped: "run  /a/b.kyv " as a request leaves " /A/B.KYV ", with the
    // second blank and the last one, while an execute message has its argument trimmed.
    const TAutomationCommand parsed = ParseAutomationCommand(c.text, c.kind);
    EXPECT_EQ(parsed.MacroLine, c.macro);
    EXPECT_EQ(parsed.Keyword, c.keyword);
    EXPECT_EQ(parsed.Argument, c.argument);
  }
}

TEST(AutomationCommand, TheSolutionFileCutsTheFileNameAtItsFirstKyvOnly) {
  const struct {
    const char* model;
    const char* solution;
  } cases[] = {
      {"/tmp/a.kyv.d/Heat.KYV", "/tmp/a.kyv.d/Heat.TXT"},
      {"/tmp/a.kyv.d/Pump", "/tmp/a.kyv.d/Pump.TXT"},
      {"/m/Run.2.kyv", "/m/Run.2.TXT"},
      {"/m/a.Kyv.bak", "/m/a.TXT"},
      {"/m/PUMP.TXT", "/m/PUMP.TXT.TXT"},
      {"/m/model.dat", "/m/model.dat.TXT"},
      {"Pump.kyv", "Pump.TXT"},
  };
  // Just the part after the last slash is searched, in either case, so the folder a.kyv.d stays
  // whole. The name is cut where .kyv begins, which also drops what follows: a.Kyv.bak gives
  // a.TXT. A name without .kyv gets .TXT added, so PUMP.TXT becomes PUMP.TXT.TXT and the solution
  // does not land on the model itself.
  for (const auto& c : cases) EXPECT_EQ(AutomationSolutionFileName(c.model), c.solution) << c.model;
}

TEST(AutomationLine, NamesTheKindAndCarriesARequestsSecondText) {
  TAutomationKind kind{};
  std::string command, format;
  // In a request the tab parts the command from the second text. In an execute line, further down,
  // the tab is an ordinary character of the command.
  ASSERT_TRUE(ParseAutomationLine("REQUEST RUN\t/m/Heat.KYV", kind, command, format));
  EXPECT_EQ(kind, TAutomationKind::Request);
  EXPECT_EQ(command, "RUN");
  EXPECT_EQ(format, "/m/Heat.KYV");
  ASSERT_TRUE(ParseAutomationLine("EXECUTE RUN /m/a\tb", kind, command, format));
  EXPECT_EQ(kind, TAutomationKind::Execute);
  EXPECT_EQ(command, "RUN /m/a\tb");
  // Without a leading kind word the line is not a command.
  EXPECT_FALSE(ParseAutomationLine("SOLVE", kind, command, format));
}

TEST(AutomationFolder, IsMadeForItsOwnerOnly) {
  testing::TempProgramFolder temp;
  const std::string folder = temp.Path("auto");
  std::string reason;
  ASSERT_TRUE(PrepareAutomationFolder(folder, reason)) << reason;
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A folder left open to others is closed before it is used.
  chmod(folder.c_str(), 0777);
  ASSERT_TRUE(PrepareAutomationFolder(folder, reason));
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A link in the folder's place is refused, not followed.
  const std::string link = temp.Path("link");
  // The link leads to a folder that has just passed with the right mode, so the refusal can come
  // from nothing but the link itself.
  std::filesystem::create_directory_symlink(folder, link);
  EXPECT_FALSE(PrepareAutomationFolder(link, reason));
}

// The program's commands, as fakes that say what they were asked.
struct Fakes {
  // Static, because the fakes are lambdas without captures. The values outlive a test, so SetUp
  // clears them.
  static inline std::vector<std::string> calls;
  // Left in Err.CalcErrorCode by the fake Solve; a value above zero counts as an error.
  static inline int32_t solveError = 0;
  static inline bool openResult = true;
  static inline std::string nested;  // a command sent while Solve runs
  // Empty when no nested command was sent, or when it was sent and gave no answer.
  static inline std::optional<std::string> nestedReply;
};

// Gives each test fresh program state and fakes in place of the program's commands, and takes both
// away again afterwards so that nothing leaks into other tests.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fakes::calls.clear();
    Fakes::solveError = 0;
    Fakes::openResult = true;
    Fakes::nested.clear();
    Fakes::nestedReply.reset();
    Session = TSessionState{};
    Automation = TAutomationState{};
    ClearError();
    AutomationHooks.OpenModel = [](const std::string& path) {
      Fakes::calls.push_back("open " + path);
      return Fakes::openResult;
    };
    AutomationHooks.Solve = [] {
      // The word quiet is added while MacroRunning is set, so the log also proves that the flag
      // was on during the call and not just before or after it.
      Fakes::calls.push_back(std::string("solve") + (Automation.MacroRunning ? " quiet" : ""));
      if (!Fakes::nested.empty())
        Fakes::nestedReply = ExecuteAutomationCommand(Fakes::nested, TAutomationKind::Request);
      // Set after the nested command, so that the outer answer depends on solveError and not on
      // what the nested call left in Err.
      Err.CalcErrorCode = Fakes::solveError;
      // As the program's solve: one that ends without an error has its Solution.
      Compile.SolutionAvailable = Fakes::solveError <= 0;
    };
    AutomationHooks.ExecuteMacroCommand = [](const std::string& line) {
      Fakes::calls.push_back("macro " + line + (Automation.MacroRunning ? " quiet" : ""));
      return true;
    };
    AutomationHooks.Quit = [] { Fakes::calls.push_back("quit"); };
  }
  void TearDown() override {
    Compile.SolutionAvailable = false;
    AutomationHooks = TAutomationHooks{};
    Session = TSessionState{};
    Automation = TAutomationState{};
    ClearError();
  }
  // The default kind is a request; format is the second text that a request line carries behind
  // its tab.
  std::optional<std::string> Send(const std::string& text,
                                  TAutomationKind kind = TAutomationKind::Request,
                                  const std::string& format = {}) {
    return ExecuteAutomationCommand(text, kind, format);
  }
  testing::FakeUserInterface ui;
  testing::TempProgramFolder folder;
};

TEST_F(AutomationTest, SolveAnswersWhetherTheSolveLeftAnError) {
  EXPECT_EQ(Send("solve"), "CalcsDone");
  Fakes::solveError = 7;
  EXPECT_EQ(Send("SOLVE"), "Error");
  EXPECT_EQ(Fakes::calls, (std::vector<std::string>{"solve quiet", "solve quiet"}));
  // Nobody is told to stay quiet once the command is over.
  EXPECT_FALSE(Automation.MacroRunning);
  EXPECT_FALSE(Session.DDECommandActive);
}

TEST_F(AutomationTest, UnknownOrLowerCaseExecuteKeywordsDoNothingAndAnswerNothing) {
  // An execute keyword must match in upper case, so "solve" is as unknown here as "HELLO". No
  // answer at all is a different result from "Error".
  for (const char* text : {"solve", "Run /x.kyv", "HELLO", ""})
    EXPECT_EQ(Send(text, TAutomationKind::Execute), std::nullopt) << text;
  EXPECT_EQ(Send("QUIT", TAutomationKind::Execute), std::nullopt);
  EXPECT_EQ(Fakes::calls, std::vector<std::string>{"quit"});
}

// A command that would act under another, or under a question the user is
// answering, changes nothing and says why; QUIT still ends the program.
TEST_F(AutomationTest, ACommandWhileAnotherRunsOrTheUserIsAskedIsRefusedWithItsReason) {
  // Static so that the hooks can read them without captures. They keep their values between cases,
  // hence the reset at the end of the loop body.
  static bool asking = false;
  static int32_t typing = 0;
  AutomationHooks.UserIsAsked = [] { return asking; };
  AutomationHooks.UserIsTyping = [] { return typing; };
  const std::string busy = "The command was refused: another command is running.";
  const std::string asked =
      "The command was refused: the program waits for its user to answer a question or close a "
      "dialog.";
  const std::string cell =
      "The command was refused: a value typed in a table cell has not been entered yet.";
  // The user's box is what the command waits for, though the command that
  // opened it holds the program busy (a dialog, the completed calculation).
  bool askedUnderCommand = false;
  // The flags are switched on for the length of one case. The number typed is what the
  // UserIsTyping hook returns: the id of the message that gives the reason, or 0 when nobody is
  // typing.
  const struct {
    std::vector<bool*> flags;
    std::string reason;
    int32_t typed = 0;
  } cases[] = {
      {{&Session.Calculating}, busy},
      {{&Session.DDEBusy}, busy},
      {{&asking}, asked},
      {{&askedUnderCommand}, asked},
      {{}, cell, kMsgRefusedWhileTypingCell},
  };
  // The model exists, so a refused RUN cannot be mistaken for one whose file was not found.
  folder.Write("Heat.KYV", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    for (bool* flag : c.flags) *flag = true;
    // Both states hold at once here, and the expected reason is the question, so a waiting
    // question must take precedence over the busy state.
    if (askedUnderCommand) Session.Calculating = asking = true;
    typing = c.typed;
    for (const std::string& command : {std::string("SOLVE"), std::string("[Solve]"),
                                       "RUN " + folder.Path("Heat.KYV")}) {
      EXPECT_EQ(Send(command, TAutomationKind::Execute), "Error") << command;
      // One reason after each of the three commands shows that reasons do not pile up in the
      // report.
      EXPECT_EQ(AutomationReport(), std::vector<std::string>{c.reason}) << command;
    }
    EXPECT_TRUE(Fakes::calls.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Heat.TXT")));
    EXPECT_EQ(Send("QUIT", TAutomationKind::Execute), std::nullopt);
    EXPECT_EQ(Fakes::calls, std::vector<std::string>{"quit"});
    Fakes::calls.clear();
    for (bool* flag : c.flags) *flag = false;
    Session.Calculating = asking = false;
    typing = 0;
  }
  // One that arrives while the first lets events through.
  Fakes::nested = "SOLVE";
  EXPECT_EQ(Send("SOLVE"), "CalcsDone");
  EXPECT_EQ(Fakes::nestedReply, "Error");
  // A single call proves that the nested SOLVE was turned away before it reached the hook. The
  // report is empty too: the refusal does not stay behind in the outer command's report.
  EXPECT_EQ(Fakes::calls.size(), 1u);
  EXPECT_TRUE(AutomationReport().empty());
}

TEST_F(AutomationTest, AMacroLineGoesToTheInterpreterWithoutItsBrackets) {
  EXPECT_EQ(Send("[solve]"), "CalcsDone");
  EXPECT_EQ(Send("[Solve]", TAutomationKind::Execute), "CalcsDone");
  // Nobody is at the screen for a macro line either: it asks no question.
  EXPECT_EQ(Fakes::calls, (std::vector<std::string>{"macro SOLVE quiet", "macro Solve quiet"}));
  // The hook returns true and still leaves an error code; the answer follows the code, not the
  // returned value.
  AutomationHooks.ExecuteMacroCommand = [](const std::string&) {
    Err.CalcErrorCode = 3;
    return true;
  };
  EXPECT_EQ(Send("[Bad]"), "Error");
  EXPECT_FALSE(Session.DDECommandActive);
}

TEST_F(AutomationTest, RunOpensSolvesAndWritesTheSolutionBesideTheModel) {
  const std::string model = folder.Path("Heat.KYV");
  // The content does not matter, since opening is faked; RUN just needs the file to exist.
  folder.Write("Heat.KYV", "x");
  EXPECT_EQ(Send("RUN " + model, TAutomationKind::Execute), "CalcsDone");
  EXPECT_EQ(Fakes::calls, (std::vector<std::string>{"open " + model, "solve quiet"}));
  EXPECT_TRUE(std::filesystem::exists(folder.Path("Heat.TXT")));
  // A request takes the model from its second text, whatever follows RUN.
  Fakes::calls.clear();
  // The second text is trimmed but keeps its case, unlike the first text of a request. Put in
  // upper case, the path would name another file where case counts.
  EXPECT_EQ(Send("run ignored", TAutomationKind::Request, " " + model + " "), "CalcsDone");
  EXPECT_EQ(Fakes::calls.front(), "open " + model);
}

TEST_F(AutomationTest, RunOfAMissingOrUnreadableModelAnswersError) {
  const std::string missing = folder.Path("None.KYV");
  EXPECT_EQ(Send("RUN " + missing, TAutomationKind::Execute), "Error");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "File " + missing + " was not found.");
  // The missing file is noticed before OpenModel is called, so the open model is left alone.
  EXPECT_TRUE(Fakes::calls.empty());

  folder.Write("Bad.KYV", "x");
  Fakes::openResult = false;
  EXPECT_EQ(Send("RUN " + folder.Path("Bad.KYV"), TAutomationKind::Execute), "Error");
  // A failed open ends the command: no solve follows, and no solution file is written that would
  // hold the results of another model.
  EXPECT_EQ(Fakes::calls, std::vector<std::string>{"open " + folder.Path("Bad.KYV")});
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Bad.TXT")));
}

TEST_F(AutomationTest, PlayRunsTheMacroFileOrSaysItWasNotFound) {
  static std::vector<std::string> played;
  // The list is static and would otherwise still hold the paths of an earlier run of this test.
  played.clear();
  SessionHooks.RunMacro = [](const std::string& path, bool endProgram) {
    played.push_back(path + (endProgram ? " end" : ""));
    // The busy flag must be up while the macro plays, since that is what makes other commands be
    // refused; it is checked to be down again at the end.
    EXPECT_TRUE(Session.DDEBusy);
  };
  folder.Write("m.emf", "Solve\n");
  EXPECT_EQ(Send("PLAY " + folder.Path("m.emf"), TAutomationKind::Execute), "CalcsDone");
  // A request falls back to its second text when no file follows.
  EXPECT_EQ(Send("PLAY", TAutomationKind::Request, folder.Path("m.emf")), "CalcsDone");
  // Neither entry ends in " end": a played macro does not close the program.
  EXPECT_EQ(played, (std::vector<std::string>{folder.Path("m.emf"), folder.Path("m.emf")}));
  EXPECT_EQ(Send("PLAY " + folder.Path("none.emf"), TAutomationKind::Execute), "Error");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, folder.Path("none.emf") + " was not found");
  // Nobody sees that box: the program's log says it.
  EXPECT_EQ(AutomationReport(), std::vector<std::string>{folder.Path("none.emf") + " was not found"});
  EXPECT_FALSE(Session.DDEBusy);
  // SetUp and TearDown of the fixture do not touch SessionHooks, so the test takes its own fake
  // out.
  SessionHooks.RunMacro = nullptr;
}

}  // namespace
}  // namespace kyv
