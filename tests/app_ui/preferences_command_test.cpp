// Options > Preferences confirmed in the whole program offscreen: over an
// opened and solved model, OK with nothing changed leaves the screen and
// the model as they were, and a change leaves the Solution window showing
// what it holds.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/preferences_dialog.h"
#include "core/app_state.h"
#include "core/options.h"
#include "core/startup_state.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "platform/qt/gform.h"
#include "platform/qt/qt_text.h"
#include "results/ui/solution_window.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class PreferencesCommandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    main = testing::StartProgramWindow(folder);
    ASSERT_TRUE(main);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Startup.VersionText = kVersionText;
  }

  void TearDown() override {
    main.reset();
    ModelFileHooks = TModelFileHooks{};
  }

  // A model saved, opened as File > Open opens it, and solved.
  void OpenSolvedModel() {
    main->EquationForm->SetText("a = 3\nb = a^2\nc = sqrt(b)");
    const std::string file = FromQString(dir.filePath("s.kyv"));
    ASSERT_TRUE(SaveModelFile(file, false, false, false));
    ASSERT_TRUE(main->OpenFileName(file));
    main->Solve1Click();
    ASSERT_TRUE(Compile.SolutionAvailable);
    ASSERT_TRUE(Solution()->isVisible());
    testing::SettleEvents();
  }

  TSolutionForm* Solution() { return static_cast<TSolutionForm*>(WindowSlots[wsSolution].data()); }
  QWidget* Page() { return Solution()->View->viewport(); }

  // What the screen shows of the Solution window's page, and what the page
  // draws when asked now.
  QImage OnScreen() {
    const QPoint at = Page()->mapTo(main.get(), QPoint(0, 0));
    return main->screen()
        ->grabWindow(main->winId(), at.x(), at.y(), Page()->width(), Page()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage Drawn() { return Page()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Options > Preferences from the menu bar, `change` made in the dialog,
  // then OK.
  void PreferencesOk(const std::function<void(TPreferencesDlg&)>& change = {}) {
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dlg = qobject_cast<TPreferencesDlg*>(QApplication::activeModalWidget());
      if (!dlg) return;
      answer.stop();
      if (change) change(*dlg);
      dlg->OKBtn->click();
    });
    answer.start();
    QMenu* options = nullptr;
    for (QAction* item : main->menuBar()->actions())
      if (item->text() == "&Options") options = item->menu();
    ASSERT_NE(options, nullptr);
    options->popup(main->mapToGlobal(QPoint(20, 20)));
    QTest::keyClick(options, Qt::Key_P);
    testing::SettleEvents();
    EXPECT_FALSE(answer.isActive());
  }

  // The question the model's replacement (New, Open, Exit) asks, answered
  // with Cancel; empty when none is asked.
  std::string ChangeQuestion() {
    std::string asked;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      answer.stop();
      asked = FromQString(box->text());
      box->button(QMessageBox::Cancel)->click();
    });
    answer.start();
    main->CanClear();
    return asked;
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
  std::unique_ptr<TKYV_D> main;
  QTemporaryDir dir;
};

TEST_F(PreferencesCommandTest, OkWithNothingChangedLeavesTheSolutionAndTheSavedModelAlone) {
  for (const int hide : {1, 0}) {
    SCOPED_TRACE(hide);
    Options.HideSolutionAfterChange = static_cast<uint8_t>(hide);
    OpenSolvedModel();
    ASSERT_TRUE(AppState.ModelSaved);
    const QImage before = OnScreen();
    ASSERT_EQ(before, Drawn());

    PreferencesOk();
    EXPECT_TRUE(Solution()->isVisible());
    EXPECT_TRUE(Compile.SolutionAvailable);
    EXPECT_TRUE(OnScreen() == before);
    // Exit asks nothing of an opened model nobody changed.
    EXPECT_TRUE(AppState.ModelSaved);
    EXPECT_EQ(ChangeQuestion(), "");
  }
}

// A change is taken as the model's (it is marked changed and compiled
// again); a Solution window left shown shows its values, not the empty page
// it drew as the equations were being compiled again.
TEST_F(PreferencesCommandTest, AChangeLeavesTheSolutionWindowShowingItsValues) {
  Options.HideSolutionAfterChange = 0;
  OpenSolvedModel();
  const QImage before = OnScreen();
  const int16_t gridlines = Options.Gridlines;
  // The window system has the window drawn as the compile begins again (the
  // compile's progress window lets paint events through).
  main->EquationForm->LineRead = [this, read = main->EquationForm->LineRead](int32_t line) {
    if (line == 1) Page()->repaint();
    if (read) read(line);
  };

  PreferencesOk([](TPreferencesDlg& dlg) { dlg.GridlinesCB->setChecked(!dlg.GridlinesCB->isChecked()); });
  EXPECT_NE(Options.Gridlines, gridlines);
  EXPECT_NE(ChangeQuestion().find("has changed."), std::string::npos);
  ASSERT_TRUE(Solution()->isVisible());
  EXPECT_TRUE(Compile.SolutionAvailable);
  EXPECT_TRUE(OnScreen() == Drawn());
  EXPECT_TRUE(OnScreen() == before);
}

}  // namespace
}  // namespace kyv
