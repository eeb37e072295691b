// The Calculation Progress window, driven offscreen: what it shows while a
// solve runs, its Abort button, Escape, and the wait for Continue.

#include "solver/ui/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/char_conventions.h"
#include "core/errors.h"
#include "model/program_units.h"
#include "platform/qt/qt_user_interface.h"
#include "solver/block_partition.h"
#include "solver/newton.h"
#include "solver/solver_services.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Exercises a TProgressDlg through the globals a solve shares with it: Draw is expected to show
// what Solver and Newton hold, and Abort or Escape to raise Err.CancelRequested. The fixture puts
// in a Qt user interface, a new main program unit and a clock that moves by clockStep at each
// reading. Draw gets its time as an argument, while WaitEvent goes by that clock, so clockStep
// sets how fast its ten seconds pass. TearDown detaches the interface and the clock while the
// fixture's members still exist.
class ProgressWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    platform::SetUserInterface(&qtui);
    CreateMainProgramUnit();
    Solver = TSolverState{};
    Newton = TNewtonState{};
    Err.CancelRequested = false;
    // Time moves by clockStep per reading and not by itself; at the default step of 0 it stands at
    // 50,000.
    SolverEnvironment.NowMs = [this] { return clock += clockStep; };
    Solver.SolveStartTick = clock;
  }
  void TearDown() override {
    platform::SetUserInterface(nullptr);
    // The clock lambda holds a pointer to this fixture, so it must leave the global environment
    // before the fixture is destroyed.
    ResetSolverEnvironment();
    Solver = TSolverState{};
    Err.CancelRequested = false;
    // The separator is global and the counters test sets a comma, which would otherwise reach
    // later tests.
    SetDecimalSeparator('.');
  }

  QtUserInterface qtui;
  int64_t clock = 50'000;
  int64_t clockStep = 0;
};

TEST_F(ProgressWindowTest, ShowsTheCountersOfTheBlockBeingSolved) {
  TProgressDlg dlg;
  dlg.Activate();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.windowTitle(), "Calculation Progress");
  EXPECT_TRUE(dlg.Continue->isHidden());
  EXPECT_TRUE(dlg.Grid->isHidden());
  Newton.BlockNumber = 2;
  Newton.IterationCount = 7;
  // Five significant digits are shown, so 1.23456E-3 rounds to 1.2346E-03, written with the comma
  // set below.
  Newton.LargestResidual = -1.23456E-3L;
  Newton.LargestChange = 0.5;
  SetDecimalSeparator(',');
  dlg.Draw(Solver.SolveStartTick + 1234);
  EXPECT_EQ(dlg.BlockV->text(), "2   ");
  EXPECT_EQ(dlg.LabelRight->text(), "7");
  EXPECT_EQ(dlg.residualV->text(), "-1,2346E-03 ");
  EXPECT_EQ(dlg.VarChangeV->text(), "5,0000E-01 ");
  EXPECT_EQ(dlg.seconds->text(), "1,2 sec");
  EXPECT_EQ(dlg.SubProgram->text(), "");

  // A run number is set together with Completed to show that the completed caption wins; the run
  // is named once Completed is cleared.
  Solver.CurrentTableRun = 3;
  dlg.Completed = true;
  dlg.Draw(Solver.SolveStartTick + 99);
  EXPECT_EQ(dlg.windowTitle(), "Calculations Completed");
  // 99 ms is 0.099 s: tenths are cut off, not rounded up to ,1, and a zero before the separator is
  // not written.
  EXPECT_EQ(dlg.seconds->text(), ",0 sec");
  dlg.Completed = false;
  dlg.Draw(Solver.SolveStartTick);
  EXPECT_EQ(dlg.windowTitle(), "Calculation progress in Run 3");
}

TEST_F(ProgressWindowTest, AbortAndEscapeGetThroughWhileTheSolverPolls) {
  TProgressDlg dlg;
  dlg.Activate();
  ASSERT_TRUE(dlg.Abort->property(QtUserInterface::kAbortButtonProperty).toBool());
  // A click queued while the solver works reaches the button at the next redraw.
  const QPoint centre = dlg.Abort->rect().center();
  // postEvent takes ownership of the event, so it must come from new and is not deleted here.
  // Nothing is delivered until Draw lets Qt process its events.
  QCoreApplication::postEvent(
      dlg.Abort, new QMouseEvent(QEvent::MouseButtonPress, centre, dlg.Abort->mapToGlobal(centre),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      dlg.Abort, new QMouseEvent(QEvent::MouseButtonRelease, centre, dlg.Abort->mapToGlobal(centre),
                                 Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  dlg.Draw(Solver.SolveStartTick);
  EXPECT_TRUE(Err.CancelRequested);

  // Cleared so that the second check can be met by Escape alone.
  Err.CancelRequested = false;
  QCoreApplication::postEvent(&dlg,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  dlg.Draw(Solver.SolveStartTick);
  EXPECT_TRUE(Err.CancelRequested);
  // Escape during a solve asks for cancellation but leaves the window open.
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ProgressWindowTest, TheCompletedWindowWaitsTenSecondsForContinue) {
  // With no equation list the summary has zero equations and zero blocks to count.
  Model.MainProgramUnit->FirstEquation.reset();
  TProgressDlg dlg;
  dlg.Activate();
  // Continue pressed during the wait ends it. The fake clock moves slowly so
  // that a loaded machine still fires the click well inside the wait.
  clockStep = 10;
  // The timer runs on real time, 60 ms, while the wait counts fake time: at 10 ms a reading, ten
  // seconds take about 1,000 readings.
  QTimer::singleShot(60, dlg.Continue, [&dlg] { dlg.Continue->click(); });
  const int64_t start = clock;
  dlg.WaitEvent();
  EXPECT_TRUE(dlg.ContinuePressed());
  EXPECT_LT(clock - start, 10001);
  EXPECT_TRUE(dlg.Abort->isHidden());
  EXPECT_FALSE(dlg.Continue->isHidden());
  EXPECT_TRUE(dlg.LabelRight->isHidden());
  EXPECT_EQ(dlg.Summary->text(), "0 equations in 0 block ");

  // Nobody presses it: the wait ends on its own after ten seconds.
  clockStep = 2500;
  // At 2,500 ms a reading, about five readings use up the ten seconds.
  dlg.WaitEvent();
  // The first wait ended with Continue pressed, so this also shows that a new wait forgets the
  // earlier answer.
  EXPECT_FALSE(dlg.ContinuePressed());
  EXPECT_GE(clock - start, 10001);
}

// The completed window is answered from the keyboard as a dialog is.
TEST_F(ProgressWindowTest, EnterSpaceOrEscapeAnswerTheCompletedWindow) {
  Model.MainProgramUnit->FirstEquation.reset();
  TProgressDlg dlg;
  clockStep = 10;
  // Return and Escape are sent to the dialog, Space to the button itself, since a button answers
  // Space when it is the one receiving keys.
  const std::pair<Qt::Key, QWidget*> keys[] = {
      {Qt::Key_Return, &dlg}, {Qt::Key_Space, dlg.Continue}, {Qt::Key_Escape, &dlg}};
  for (const auto& [key, target] : keys) {
    SCOPED_TRACE(key);
    dlg.Activate();
    // The key and target are copied into the lambda because it runs later, from the event
    // processing inside WaitEvent.
    QTimer::singleShot(30, target, [target = target, key = key] { QTest::keyClick(target, key); });
    const int64_t start = clock;
    dlg.WaitEvent();
    EXPECT_TRUE(dlg.ContinuePressed());
    EXPECT_LT(clock - start, 10001);
    // Unlike during a solve, Escape here counts as Continue and must not request cancellation.
    EXPECT_FALSE(Err.CancelRequested);
  }
}

TEST_F(ProgressWindowTest, TheInstalledWindowIsTheOneTheSolverMakes) {
  InstallProgressWindow();
  ASSERT_TRUE(Progress.CreateWindow);
  CreateProgressWindow();
  auto* dlg = dynamic_cast<TProgressDlg*>(Progress.Window.get());
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  ReleaseProgressWindow();
  // The factory is a global hook that outlives the released window, so it is removed separately.
  Progress.CreateWindow = nullptr;
}

}  // namespace
}  // namespace kyv
