// The whole program offscreen: a model saved with its document windows
// placed, stacked and one of them maximised opens again with each window
// where it was, in the same stacking and state.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/new_problem.h"
#include "app/ui/equations_window.h"
#include "app/ui/main_window.h"
#include "app/ui/model_commands.h"
#include "core/app_state.h"
#include "core/startup_state.h"
#include "files/model_file.h"
#include "model/compile_state.h"
#include "model/variable_lookup.h"
#include "platform/qt/gform.h"
#include "platform/qt/qt_text.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/program_window.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class StoredWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }

  void SetUp() override {
    main = testing::StartProgramWindow(folder);
    ASSERT_TRUE(main);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Startup.VersionText = kVersionText;
    AppState.ModelSaved = true;
  }

  void TearDown() override {
    main.reset();
    ModelFileHooks = TModelFileHooks{};
  }

  // Equations, a solution, a Parametric table and a plot, each window shown.
  void MakeModel() {
    main->EquationForm->SetText("y = 2*x\nx = 3");
    main->Solve1Click();
    ASSERT_TRUE(Compile.SolutionAvailable);
    const auto x = static_cast<int16_t>(FindVariableIndex("x")), y = static_cast<int16_t>(FindVariableIndex("y"));
    ASSERT_TRUE(NewTable(tkParametric, 3, 2, "Table 1", {x, y}));
    TPlotCurve curve;
    curve.TableKind = 2, curve.XName = "X", curve.YName = "Y";
    curve.X = {1, 2, 3}, curve.Y = {2, 4, 6};
    CreateMPRPtr(20).Curves.push_back(curve);
    ThePlotForm->RebuildTabs(0);
    ui.boxes.clear();
  }

  void Front(TGForm& form) {
    form.Show();
    main->MdiArea->setActiveSubWindow(&form);
    form.raise();
  }

  // Places the window and brings it to the front.
  void Place(int slot, const QRect& r) {
    TGForm* form = WindowSlots[slot];
    ASSERT_NE(form, nullptr) << slot;
    Front(*form);
    form->setGeometry(r);
  }

  // The shown document windows' slots, back to front.
  std::vector<int> Stacking() const {
    std::vector<int> stacking;
    for (QMdiSubWindow* w : main->MdiArea->subWindowList(QMdiArea::StackingOrder))
      if (auto* form = qobject_cast<TGForm*>(w); form && form->isVisible()) stacking.push_back(form->Tag());
    return stacking;
  }

  // Opens the file over a model whose windows all stand elsewhere.
  void Reopen(const std::string& file) {
    main->New1Click();
    for (int slot : {wsEquations, wsSolution, wsParametric, wsPlot})
      if (TGForm* form = WindowSlots[slot]) {
        form->showNormal();
        form->setGeometry(5, 5, 200, 150);
        Front(*form);
      }
    ASSERT_TRUE(main->OpenFileName(file));
    QApplication::processEvents();
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
  std::unique_ptr<TKYV_D> main;
  QTemporaryDir dir;
};

TEST_F(StoredWindowsTest, EachWindowComesBackWhereItWasInItsStackingAndState) {
  MakeModel();
  const QRect equations(10, 20, 420, 300), solution(60, 40, 380, 260), table(120, 90, 450, 220),
      plot(200, 130, 520, 380);
  Place(wsSolution, solution);
  Place(wsEquations, equations);
  Place(wsPlot, plot);
  Place(wsParametric, table);
  // A table window keeps to whole rows and columns.
  QApplication::processEvents();
  static_cast<TTableForm*>(WindowSlots[wsParametric].data())->FormCanResize();
  const QRect tableShown = WindowSlots[wsParametric]->geometry();
  ASSERT_EQ(Stacking(), (std::vector<int>{wsSolution, wsEquations, wsPlot, wsParametric}));
  const std::string normal = FromQString(dir.filePath("normal.kyv"));
  ASSERT_TRUE(SaveModelFile(normal, false, false, false));
  WindowSlots[wsParametric]->showMaximized();
  const std::string maximised = FromQString(dir.filePath("maximised.kyv"));
  ASSERT_TRUE(SaveModelFile(maximised, false, false, false));

  for (const auto& [file, max] : {std::pair{normal, false}, std::pair{maximised, true}}) {
    SCOPED_TRACE(file);
    Reopen(file);
    // The model was saved solved: its Solution window comes back too.
    EXPECT_TRUE(Compile.SolutionAvailable);
    EXPECT_EQ(Stacking(), (std::vector<int>{wsSolution, wsEquations, wsPlot, wsParametric}));
    EXPECT_EQ(WindowSlots[wsSolution]->geometry(), solution);
    EXPECT_EQ(main->MdiArea->activeSubWindow(), WindowSlots[wsParametric].data());
    EXPECT_EQ(WindowSlots[wsParametric]->isMaximized(), max);
    for (int slot : {wsEquations, wsPlot}) EXPECT_FALSE(WindowSlots[slot]->isMaximized()) << slot;
    WindowSlots[wsParametric]->showNormal();
    EXPECT_EQ(WindowSlots[wsEquations]->geometry(), equations);
    EXPECT_EQ(WindowSlots[wsPlot]->geometry(), plot);
    EXPECT_EQ(WindowSlots[wsParametric]->geometry(), tableShown);
  }
}

// Saved on a larger screen: the windows are cascaded inside this one and
// none is maximised, though the file asks for it.
TEST_F(StoredWindowsTest, ALayoutLargerThanTheScreenIsCascaded) {
  MakeModel();
  const QSize screen = main->screen()->availableGeometry().size();
  Place(wsEquations, QRect(0, 0, screen.width() + 200, 300));
  Place(wsParametric, QRect(50, 50, 300, 200));
  WindowSlots[wsParametric]->showMaximized();
  const std::string big = FromQString(dir.filePath("big.kyv"));
  ASSERT_TRUE(SaveModelFile(big, false, false, false));

  Reopen(big);
  EXPECT_EQ(Stacking(), (std::vector<int>{wsSolution, wsEquations, wsParametric}));
  EXPECT_FALSE(WindowSlots[wsParametric]->isMaximized());
  const QRect area = main->MdiArea->viewport()->rect();
  for (int slot : {wsSolution, wsEquations, wsParametric})
    EXPECT_TRUE(area.contains(WindowSlots[slot]->geometry())) << slot;
  EXPECT_NE(WindowSlots[wsEquations]->pos(), WindowSlots[wsParametric]->pos());
}

// Stored where this work area ends (a layout of a larger one), a window is
// moved in with its size, so that it reaches past no edge.
TEST_F(StoredWindowsTest, AWindowPastTheWorkAreaIsMovedInsideIt) {
  MakeModel();
  const QSize area = main->MdiArea->viewport()->size();
  Place(wsPlot, QRect(area.width() - 150, area.height() - 120, 300, 240));
  const std::string file = FromQString(dir.filePath("past.kyv"));
  ASSERT_TRUE(SaveModelFile(file, false, false, false));
  Reopen(file);
  const QRect shown = WindowSlots[wsPlot]->geometry();
  EXPECT_TRUE(main->MdiArea->viewport()->rect().contains(shown)) << shown.x() << "," << shown.y();
  EXPECT_EQ(shown.size(), QSize(300, 240));
  EXPECT_EQ(shown.bottomRight(), QPoint(area.width() - 1, area.height() - 1));
}

// A model kept as text has no layout: it opens in its Equations window.
TEST_F(StoredWindowsTest, ATextModelShowsItsEquations) {
  const std::string text = FromQString(dir.filePath("model.txt"));
  {
    std::FILE* f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("y = 2*x\nx = 3\n", f);
    std::fclose(f);
  }
  main->EquationForm->close();
  ASSERT_TRUE(main->OpenFileName(text));
  EXPECT_TRUE(main->EquationForm->isVisible());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), main->EquationForm);
}

}  // namespace
}  // namespace kyv
