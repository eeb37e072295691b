// The compile-progress window, the problem index, the about box and the
// question about other running copies, driven offscreen.

#include "app/ui/small_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/session.h"
#include "app/ui/about_box.h"
#include "app/ui/running_copies.h"
#include "core/startup_state.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Drives small windows with no user present: each test sets program-wide state, feeds input
// through posted events or timers, then reads back widgets, return values and globals. The fixture
// resets the error, session and automation globals before a test, so one test's settings do not
// reach the next. Calls that block until a window closes are answered by a zero-delay timer queued
// beforehand, which fires inside their event loop. The tests on running copies extend the fixture
// with a temporary program folder and a lock folder inside it.
class SmallDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    ClearError();
    Err.CancelRequested = false;
    // Whole fresh values undo whatever an earlier test set, such as HiddenMode, which the
    // hidden-mode test switches on and does not put back.
    Session = TSessionState{};
    Automation = TAutomationState{};
    ui.now += 5000;
  }
  void TearDown() override {
    // Cancelling leaves kErrCancelled and CancelRequested set in the global Err, so both are
    // cleared again for whatever runs next.
    ClearError();
    Err.CancelRequested = false;
  }
  testing::FakeUserInterface ui;
};

// The compile lets queued events through at the line update, as a compile does.
void PostKey(QWidget* to, Qt::Key key) {
  // The event must come from new, because the queue takes ownership and deletes it after delivery.
  // Nothing is handled yet when this returns.
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}
void PostClick(QWidget* on, QPoint at) {
  // A click needs both halves. The press reports the left button as held, while the release
  // reports no button, since that argument is the state after the event.
  QCoreApplication::postEvent(on, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at),
                                                  on->mapToGlobal(QPointF(at)), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(on, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at),
                                                  on->mapToGlobal(QPointF(at)), Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier));
}

// Input is only queued here, and compiling.Update delivers it, so each round posts first and
// checks Err after the update. The keys go to a separate editor widget, which shows that a key
// cancels even when it is not aimed at the compile window.
TEST_F(SmallDialogsTest, TheCompileWindowCancelsOnAnyKeyButShiftAndOnAbortOnly) {
  QWidget editor;
  editor.show();
  TCompiling compiling;
  compiling.ShowForCompile(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&compiling));

  // Both harmless inputs wait for the same Update(12), which must show the line number and still
  // leave Err untouched.
  PostKey(&editor, Qt::Key_Shift);
  PostClick(&compiling, QPoint(2, 2));  // inside the window, outside Abort
  compiling.Update(12);
  EXPECT_EQ(compiling.LineL->text(), "12");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_FALSE(Err.CancelRequested);

  ui.now += 100;
  PostClick(compiling.OKBtn, compiling.OKBtn->rect().center());
  compiling.Update(13);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);
  EXPECT_TRUE(Err.CancelRequested);

  // Without this reset the code left by the Abort click would satisfy the next check even if the A
  // key did nothing.
  ClearError();
  Err.CancelRequested = false;
  ui.now += 100;
  PostKey(&editor, Qt::Key_A);
  compiling.Update(14);
  EXPECT_EQ(Err.CalcErrorCode, kErrCancelled);

  compiling.ShowForCompile(false);
  EXPECT_FALSE(compiling.Running);
}

// Update must return without touching the label, so LineL keeps "0" instead of showing 7, and the
// queued Escape must not set an error.
TEST_F(SmallDialogsTest, InHiddenModeTheCompileWindowNeitherShowsNorCancels) {
  Session.HiddenMode = true;
  QWidget editor;
  TCompiling compiling;
  compiling.ShowForCompile(true);
  EXPECT_FALSE(compiling.isVisible());
  PostKey(&editor, Qt::Key_Escape);
  compiling.Update(7);
  EXPECT_EQ(compiling.LineL->text(), "0");
  EXPECT_EQ(Err.CalcErrorCode, 0);
  // Delivers whatever is still queued while both windows exist.
  QCoreApplication::processEvents();
}

TEST_F(SmallDialogsTest, TheProblemIndexListsOneSectionAndStopsAtAMalformedLine) {
  testing::TempProgramFolder folder;
  // Five heading lines come first, the third shown in Label1 and the fifth in Label3. Each ">"
  // line then opens a section, whose entries read name|model file|help file|. Section 1 holds only
  // Pump. In section 2 the comment and the blank line are skipped, Turbine is listed without a
  // help file, and "Nozzle only" has no bar, so reading stops there and Valve is never listed.
  folder.Write("BOOK.TXB",
               "Book index\r\nversion 1\r\nThermodynamics\r\nChapter problems\r\nPick one\r\n"
               ">Chapter 1\r\n  Pump|PUMP.KYV|PUMP.HLP|\r\n>Chapter 2\r\n; a comment\r\n\r\n"
               "  Turbine|TURB.KYV|\r\nNozzle only\r\nValve|VALVE.KYV|\r\n");
  folder.Write("PUMP.HLP", "help");
  TIndexDlg one;
  one.IndexFileName = folder.Path("BOOK.TXB");
  one.Section = 1;
  one.Title = "Book";
  one.FormActivate();
  EXPECT_EQ(one.windowTitle(), "Select problem from Book");
  EXPECT_EQ(one.Label1->text(), "Thermodynamics");
  EXPECT_EQ(one.Label3->text(), "Pick one");
  ASSERT_EQ(one.theList->count(), 1);
  EXPECT_EQ(one.theList->currentRow(), 0);
  EXPECT_TRUE(one.OKBtn->isEnabled());
  EXPECT_TRUE(one.HelpBtn->isEnabled());
  EXPECT_EQ(one.ProblemHelpFile, folder.Path("PUMP.HLP"));

  TIndexDlg two;
  two.IndexFileName = folder.Path("BOOK.TXB");
  two.Section = 2;
  two.FormActivate();
  // The count covers both dialogs, so it also shows that section 1 was read without a message: the
  // bad line lies beyond its end.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Error in file " + folder.Path("BOOK.TXB") + ".");
  // The entries before the bad line stay listed; a single one is chosen.
  ASSERT_EQ(two.theList->count(), 1);
  EXPECT_EQ(two.theList->item(0)->text(), "Turbine");
  EXPECT_TRUE(two.OKBtn->isEnabled());
  EXPECT_FALSE(two.HelpBtn->isEnabled());

  // Accepting reuses Title for the result: it holds the caption text going in and the chosen model
  // file coming out.
  two.theListDblClick();
  EXPECT_EQ(two.result(), QDialog::Accepted);
  EXPECT_EQ(two.Title, "TURB.KYV");
  EXPECT_EQ(two.ProblemName, "Turbine");
}

TEST_F(SmallDialogsTest, SaveAppendGivesTheMacroLine) {
  TSaveAppendDlg dlg("Save Solution Results in File");
  dlg.FileNameEdit->setText("out.txt");
  EXPECT_EQ(dlg.MacroLine("SaveSolution"), "SaveSolution out.txt");
  dlg.doAppendCB->setChecked(true);
  EXPECT_EQ(dlg.MacroLine("SaveSolution"), "SaveSolution out.txt  /APPEND");
  // A name that SAVESOL would cut at a blank, "=" or a quote mark is written
  // in quote marks; a letter stays as typed.
  const struct {
    const char* typed;  // UTF-8, as typed
    const char* line;
  } names[] = {
      {"My Documents/out.txt", "SaveSolution 'My Documents/out.txt'  /APPEND"},
      {"a=b.txt", "SaveSolution 'a=b.txt'  /APPEND"},
      {"it's.txt", "SaveSolution 'it''s.txt'  /APPEND"},
      {"s\xC3\xB3l.txt", "SaveSolution s\xC3\xB3l.txt  /APPEND"},
  };
  // The append box is still ticked from above, so each expected line ends in two blanks and
  // /APPEND. A quote mark inside a quoted name is doubled: it's.txt becomes 'it''s.txt'.
  for (const auto& n : names) {
    dlg.FileNameEdit->setText(QString::fromUtf8(n.typed));
    EXPECT_EQ(dlg.MacroLine("SaveSolution"), n.line) << n.typed;
  }
}

TEST_F(SmallDialogsTest, SaveAppendIsWideEnoughForItsLongestCaption) {
  const QString caption = "Save Parametric Table Results in File";
  TSaveAppendDlg dlg(caption);
  dlg.show();
  // Room for the caption in a bold title bar, its icon and its three buttons.
  QFont title = dlg.font();
  title.setBold(true);
  EXPECT_GE(dlg.width(), QFontMetrics(title).horizontalAdvance(caption) + 100);
}

TEST_F(SmallDialogsTest, TheAboutBoxWaitsForAKeyWithoutCtrl) {
  TAboutBox box;
  bool stillWaitingAfterCtrl = false;
  // Has to be queued before WaitEvent, which does not return until the box closes. Ctrl+A must
  // leave the box open, and the plain X then ends the wait.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(box.OKButton, Qt::Key_A, Qt::ControlModifier);
    stillWaitingAfterCtrl = box.isVisible();
    QTest::keyClick(box.OKButton, Qt::Key_X);
  });
  box.WaitEvent();
  EXPECT_TRUE(stillWaitingAfterCtrl);
  EXPECT_FALSE(box.isVisible());
}

TEST_F(SmallDialogsTest, TheSplashShowsLoadingWhileTheLibraryLoadsThenWaitsForOK) {
  TAboutBox box;
  box.show();
  // The hook's lambda captures nothing, so it reaches the box and hands back its findings through
  // statics. Their starting values, empty and true, fail the checks below if the hook never runs.
  static std::string shownWhileLoading;
  static bool okVisibleWhileLoading = true;
  static TAboutBox* current = nullptr;
  current = &box;
  SessionHooks.LoadUserLibrary = [] {
    shownWhileLoading = current->Loading->isVisible() ? current->Loading->text().toStdString() : "";
    okVisibleWhileLoading = current->OKButton->isVisible();
  };
  box.ReadExternals();
  // The hook reads a pointer to this test's local box, so it must not stay installed once the box
  // is gone.
  SessionHooks.LoadUserLibrary = nullptr;
  EXPECT_EQ(shownWhileLoading, "Loading user library... ");
  EXPECT_FALSE(okVisibleWhileLoading);
  QTimer::singleShot(0, [&] {
    EXPECT_FALSE(box.Loading->isVisible());
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
  });
  box.WaitEvent();
  EXPECT_FALSE(box.isVisible());
}

TEST_F(SmallDialogsTest, TheSplashOpensOnlyAWebAddressAndShowsItOnlyWhenSet) {
  // The fixture does not reset Startup, so the address is kept here and put back at the end.
  const std::string saved = Startup.MakerWebAddress;
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {{"", false},
               {"https://example.org/kyv", true},
               {"file:///bin/sh", false},
               {"javascript:alert(1)", false}};
  for (const Case& c : cases) {
    Startup.MakerWebAddress = c.address;
    TAboutBox box;
    EXPECT_EQ(!TAboutBox::MakerUrl().isEmpty(), c.opens) << c.address;
    // The box is never shown, so isVisible would be false in each case. isVisibleTo asks whether
    // the label would appear if the box did.
    EXPECT_EQ(box.Address->isVisibleTo(&box), c.opens) << c.address;
  }
  Startup.MakerWebAddress = saved;
}

class RunningCopiesTest : public SmallDialogsTest {
 protected:
  testing::TempProgramFolder folder;
  // Initialised from folder, so it must stay declared after it.
  std::string locks = folder.Path("locks");
  void SetUp() override {
    SmallDialogsTest::SetUp();
    std::filesystem::create_directories(locks);
  }
  // Answers the question when it appears; records that it did.
  void Answer(bool yes, bool tick) {
    asked = false;
    // Runs once an event loop turns. If a question is open it is answered there; if none is, the
    // cast gives null and asked stays false.
    QTimer::singleShot(0, [this, yes, tick] {
      auto* dialog = qobject_cast<TWarnMultCopy*>(QApplication::activeModalWidget());
      asked = dialog != nullptr;
      if (!dialog) return;
      text = dialog->Label1->text().toStdString();
      dialog->nomoreWarnCB->setChecked(tick);
      (yes ? dialog->YesBtn : dialog->Button2)->click();
    });
  }
  bool asked = false;
  std::string text;
};

// Register returns whether another copy already holds a number. With 1, 2 and 3 taken, destroying
// the second frees its number, so the fourth copy gets 2 and not 4.
TEST_F(RunningCopiesTest, CopiesTakeTheFirstFreeNumber) {
  TRunningCopies first(locks);
  EXPECT_FALSE(first.Register());
  auto second = std::make_unique<TRunningCopies>(locks);
  EXPECT_TRUE(second->Register());
  EXPECT_EQ(second->CopyNumber(), 2);
  TRunningCopies third(locks);
  EXPECT_TRUE(third.Register());
  EXPECT_EQ(third.CopyNumber(), 3);
  second.reset();
  TRunningCopies fourth(locks);
  EXPECT_TRUE(fourth.Register());
  EXPECT_EQ(fourth.CopyNumber(), 2);
}

// Only copies of the same user on the same display count: one on another
// display (or of another user) in the same folder neither asks nor numbers.
TEST_F(RunningCopiesTest, CopiesOfAnotherDisplayOrUserAreNotCounted) {
  // The second argument separates the groups. Three different keys each find themselves alone, and
  // only the repeated "u1000-_0" meets an earlier copy, so it gets 2 although three copies exist.
  TRunningCopies here(locks, "u1000-_0");
  EXPECT_FALSE(here.Register());
  TRunningCopies otherDisplay(locks, "u1000-_1");
  EXPECT_FALSE(otherDisplay.Register());
  TRunningCopies otherUser(locks, "u1001-_0");
  EXPECT_FALSE(otherUser.Register());
  TRunningCopies again(locks, "u1000-_0");
  EXPECT_TRUE(again.Register());
  EXPECT_EQ(again.CopyNumber(), 2);
}

TEST_F(RunningCopiesTest, ASecondCopyAsksAndYesWithTheBoxTickedWritesTheMarkerFile) {
  TRunningCopies first(locks);
  first.Register();
  TRunningCopies second(locks);
  Answer(true, true);
  EXPECT_TRUE(CountRunningInstances(TCommandLine{}, second));
  EXPECT_TRUE(asked);
  EXPECT_EQ(text, "KYV is currently running.  Start up another copy?");
  EXPECT_EQ(folder.Read("KYV.NWM"), "N\n");

  // With the marker file the next copy starts without a question.
  TRunningCopies third(locks);
  // Prepared to say No, so an unexpected question would also turn the result below to false.
  Answer(false, false);
  EXPECT_TRUE(CountRunningInstances(TCommandLine{}, third));
  // With no question there was no event loop to fire the timer. It has to run now, before asked is
  // checked and while the fixture it points to is alive.
  QCoreApplication::processEvents();
  EXPECT_FALSE(asked);
}

TEST_F(RunningCopiesTest, NoEndsTheCopyAndMultNeverAsks) {
  TRunningCopies first(locks);
  first.Register();
  TRunningCopies second(locks);
  Answer(false, true);
  EXPECT_FALSE(CountRunningInstances(TCommandLine{}, second));
  EXPECT_TRUE(asked);
  // The one entry is the lock folder itself.
  EXPECT_EQ(folder.EntryCount(), 1u) << "No writes no marker file";

  TCommandLine mult = ParseCommandLine({"model.kyv", "/mult"});
  TRunningCopies third(locks);
  Answer(false, false);
  EXPECT_TRUE(CountRunningInstances(mult, third));
  QCoreApplication::processEvents();
  EXPECT_FALSE(asked);
  // A copy started with /MULT is not counted by later ones.
  TRunningCopies fourth(locks);
  // The first copy holds 1 and the second, though answered No, still exists and holds 2. The /MULT
  // copy took no number, so this one gets 3 and not 4.
  EXPECT_TRUE(fourth.Register());
  EXPECT_EQ(fourth.CopyNumber(), 3);
}

// The Yes still lets the copy start; only the marker is left out, so reading it gives empty text.
TEST_F(RunningCopiesTest, YesWithTheBoxTickedWritesNothingIntoAReadOnlyFolder) {
  AppState.FolderWritable = false;
  TRunningCopies first(locks);
  first.Register();
  TRunningCopies second(locks);
  Answer(true, true);
  EXPECT_TRUE(CountRunningInstances(TCommandLine{}, second));
  EXPECT_TRUE(asked);
  EXPECT_EQ(folder.Read("KYV.NWM"), "");
}

}  // namespace
}  // namespace kyv
