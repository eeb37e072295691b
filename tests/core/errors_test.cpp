#include "core/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "core/app_state.h"
#include "core/headless_text.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    Err.MessageArgs = {};
    Err.CancelRequested = false;
  }
  void TearDown() override {
    ClearError();
    Err.CancelRequested = false;
  }
  testing::FakeUserInterface ui;
};

TEST_F(ErrorsTest, ComposesCatalogueMessagesWithArguments) {
  Err.MessageArgs[0] = "x";
  EXPECT_EQ(GetMessageText(310), "The value of variable x has been previously set.");
  EXPECT_EQ(GetMessageText(58), "Calculations cancelled by user.");
  EXPECT_EQ(GetMessageText(999999), "");
  EXPECT_EQ(GetMessageText(-5), "");
}

TEST_F(ErrorsTest, PlaceholdersInAnyOrderAndNeverLoop) {
  Err.MessageArgs = {"one", "two", "%%1", ""};
  EXPECT_EQ(ComposeMessageText("b=%%2, a=%%1."), "b=two, a=one.");
  // An argument that itself holds a placeholder is put in as it stands.
  EXPECT_EQ(ComposeMessageText("[%%3]"), "[%%1]");
  EXPECT_EQ(ComposeMessageText("no placeholders"), "no placeholders");
  EXPECT_EQ(ComposeMessageText("100%% sure %%9"), "100%% sure %%9");
}

TEST_F(ErrorsTest, ComposedTextNeverExceeds255Characters) {
  Err.MessageArgs[0] = std::string(120, 'a');
  Err.MessageArgs[1] = std::string(120, 'b');
  std::string text = ComposeMessageText(std::string(100, '-') + "%%1%%2 tail");
  EXPECT_EQ(text.size(), 255u);
  EXPECT_EQ(text.substr(100, 120), std::string(120, 'a'));
  EXPECT_EQ(text.back(), 'b');
  // SetError cuts arguments at 120 characters.
  SetError(310, std::string(200, 'z'));
  EXPECT_EQ(Err.MessageArgs[0].size(), 120u);
}

// A message built around a file name keeps the name whole, however long, and
// an argument that holds a placeholder stands as it is.
TEST_F(ErrorsTest, CatalogueTextWithKeepsArgumentsWhole) {
  const std::string backup = "/tmp/" + std::string(200, 'd') + "/~M.KYV";
  const std::string text = CatalogueTextWith(kErrBackupFile, backup, "%%1.KYV");
  EXPECT_EQ(text, "Unable to create backup file " + backup + ".  %%1.KYV was not saved.");
  EXPECT_GT(text.size(), 255u);
  EXPECT_EQ(CatalogueTextWith(kErrRunsOutsideTable, "4", "9", "Table 1", "3"),
            "Runs 4..9 name no run of table 'Table 1', whose runs are 1 to 3.");
  EXPECT_EQ(CatalogueTextWith(kErrMacroLineFailed, ""), "The line failed: ");
}

TEST_F(ErrorsTest, HelpContextPutsHelpButtonOnNextBoxOnly) {
  Err.CalcErrorContext = 42;
  ShowMessageBox("first", 0, false);
  ShowMessageBox("second", 0, false);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].helpContext, 42);
  EXPECT_EQ(ui.boxes[1].helpContext, 0);
  EXPECT_EQ(Err.CalcErrorContext, 0);
}

TEST_F(ErrorsTest, BoxLeavesCurrentFolderAsItWas) {
  auto before = std::filesystem::current_path();
  AppState.ProgramDir = std::filesystem::temp_directory_path().string();
  ui.answers.push_back(platform::mrYes);
  EXPECT_EQ(ShowMessageBox("Start?", 5, false), platform::mrYes);
  EXPECT_EQ(std::filesystem::current_path(), before);
  AppState.ProgramDir.clear();
}

// Each failure a user meets by the name or folder chosen is said in words;
// only a code nobody expects keeps its number alone.
TEST_F(ErrorsTest, IOErrorBoxes) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {5,
       "File access denied.  Either the file is marked read-only or the drive is write-protected."},
      {2, "The file or a folder of its path was not found."},
      {3, "A part of the file's path is a file, not a folder."},
      {20, "A part of the file's path is a file, not a folder."},
      {21, "The name is that of a folder, not of a file."},
      {36, "The file's name or path is longer than the file system allows."},
      {40, "The file's path holds symbolic links that lead round in a loop."},
      {101, "File error 101:  Disk full"},
      {100, "Unexpected I/O error: number 100"},
  };
  for (const auto& c : cases) ShowIOErrorMessage(c.code);
  ASSERT_EQ(ui.boxes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ui.boxes[i].text, cases[i].text) << cases[i].code;
    EXPECT_EQ(ui.boxes[i].kind, 0);
  }
}

TEST_F(ErrorsTest, BeepAtMostOnceASecond) {
  ui.now += 5000;
  BeepOnce();
  ui.now += 500;
  BeepOnce();
  EXPECT_EQ(ui.beeps, 1);
  ui.now += 501;
  BeepOnce();
  EXPECT_EQ(ui.beeps, 2);
  // An error box with a beep goes through the same limit.
  ShowMessageBox("again", 0, true);
  EXPECT_EQ(ui.beeps, 2);
}

TEST_F(ErrorsTest, EscapeIsNoticedOnlyAtAPollAfter250ms) {
  ForgetCurrentEquation = [] {};
  ui.now += 10000;
  CheckUserBreak();  // a poll: nothing pressed
  int polls = ui.polls;
  ui.keys.push_back(platform::PolledKey::Escape);
  ui.now += 100;
  CheckUserBreak();
  EXPECT_EQ(ui.polls, polls) << "polled before 250 ms had passed";
  EXPECT_EQ(Err.CalcErrorCode, 0);
  ui.now += 200;
  CheckUserBreak();
  EXPECT_TRUE(Err.CancelRequested);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  ForgetCurrentEquation = nullptr;
}

TEST_F(ErrorsTest, OtherKeysAreDiscardedAndDoNotCancel) {
  ui.now += 10000;
  ui.keys.push_back(platform::PolledKey::Other);
  CheckUserBreak();
  EXPECT_FALSE(Err.CancelRequested);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

TEST_F(ErrorsTest, BusyCursorAlternatesFiveSecondsAndOne) {
  StartBusyCursorCycle();
  for (int i = 0; i < 30; ++i) {  // 7.5 s of polls every 250 ms
    ui.now += 250;
    CheckUserBreak();
  }
  ASSERT_EQ(ui.cursors.size(), 2u);
  EXPECT_EQ(ui.cursors[0], platform::BusyCursor::Own);
  EXPECT_EQ(ui.cursors[1], platform::BusyCursor::Standard);
}

TEST_F(ErrorsTest, CancelForgetsTheEquationToHighlight) {
  static bool forgotten;
  forgotten = false;
  ForgetCurrentEquation = [] { forgotten = true; };
  AbortIfCancelled();
  EXPECT_FALSE(forgotten);
  Err.CancelRequested = true;
  AbortIfCancelled();
  EXPECT_TRUE(forgotten);
  EXPECT_EQ(Err.CalcErrorCode, 58);
  ForgetCurrentEquation = nullptr;
}

// A probe's own failure never reaches its caller; a Stop met during it
// always does, and a kept failure stands.
TEST_F(ErrorsTest, AnErrorProbeGivesBackTheRecordUnlessKeptOrStopped) {
  enum class Trial { Fails, FailsKept, Stopped, StopRequestedThenReset };
  for (const Trial trial :
       {Trial::Fails, Trial::FailsKept, Trial::Stopped, Trial::StopRequestedThenReset}) {
    SCOPED_TRACE(static_cast<int>(trial));
    ClearError();
    Err.CancelRequested = false;
    Err.CalcErrorCode = -kErrWarningText;
    Err.CalcErrorText = "the caller's warning";
    Err.MessageArgs = {"a", "b", "", ""};
    {
      TErrorProbe probe;
      SetError(kErrNotFound, "JANAF.DLP");
      Err.CalcErrorText = "the trial's text";
      if (trial == Trial::FailsKept) probe.Keep();
      if (trial == Trial::Stopped) {
        Err.CancelRequested = true;
        AbortIfCancelled();
      }
      if (trial == Trial::StopRequestedThenReset) {
        Err.CancelRequested = true;
        Err.CalcErrorCode = 0;
      }
    }
    switch (trial) {
      case Trial::Fails:
        EXPECT_EQ(Err.CalcErrorCode, -kErrWarningText);
        EXPECT_EQ(Err.CalcErrorText, "the caller's warning");
        EXPECT_EQ(Err.MessageArgs[0], "a");
        EXPECT_FALSE(Err.CancelRequested);
        break;
      case Trial::FailsKept:
        EXPECT_EQ(Err.CalcErrorCode, kErrNotFound);
        EXPECT_EQ(Err.MessageArgs[0], "JANAF.DLP");
        break;
      case Trial::Stopped:
        EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
        EXPECT_TRUE(Err.CancelRequested);
        break;
      case Trial::StopRequestedThenReset:
        EXPECT_TRUE(Err.CancelRequested);
        AbortIfCancelled();
        EXPECT_EQ(GetMessageText(Err.CalcErrorCode), "Calculations cancelled by user.");
        break;
    }
  }
}

// A Stop left from a run that has ended does not count as one met by a probe
// after it (the results drawn after a cancelled run probe the units).
TEST_F(ErrorsTest, AStopRequestedBeforeTheProbeDoesNotKeepItsError) {
  Err.CancelRequested = true;
  {
    TErrorProbe probe;
    SetError(kErrNotFound, "x");
  }
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(Err.CancelRequested);
  // A probe that clears the request for a solve of its own gives it back.
  {
    TErrorProbe probe;
    Err.CancelRequested = false;
    SetError(kErrNotFound, "x");
  }
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(Err.CancelRequested);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

// Where nobody can answer, an offer's closing question goes and the
// statement before it stays; every other text, a question of its own
// among them, is left as it is.
TEST(HeadlessTextTest, DropsOnlyTheClosingQuestionOfAnOffer) {
  const struct {
    std::string text;
    std::string said;
  } cases[] = {
      {GetMessageText(57), "The problem failed to converge in the allowable number of iterations."},
      {"Run 12 failed to converge in the allowable number of iterations.  Update guess values and "
       "continue?",
       "Run 12 failed to converge in the allowable number of iterations."},
      {GetMessageText(54),
       "One or more equations are constrained and could not be solved to the specified tolerance."},
      {"Error in Run 1: There are 1 equations and 2 variables.  The problem is underspecified."
           + CatalogueText(47),
       "Error in Run 1: There are 1 equations and 2 variables.  The problem is underspecified."},
      {GetMessageText(656), "One or more warning messages were generated during the calculations."},
      // A question that is the whole message, or one the catalogue does not
      // offer, is the message itself.
      {CatalogueText(47), CatalogueText(47)},
      {"x = 0.5.  Missing delimeter?", "x = 0.5.  Missing delimeter?"},
      {GetMessageText(58), GetMessageText(58)},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WithoutClosingQuestion(c.text), c.said);
  }
}

}  // namespace
}  // namespace kyv
