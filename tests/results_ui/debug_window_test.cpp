// The Debug window as the user meets it: the page drawn in its colours, a
// click on a variable that selects it in the Equations window (never the
// click that only activates the window), and the units of routine variables.

#include "results/ui/debug_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "../solver/solver_fixture.h"
#include "app/session.h"
#include "core/app_state.h"
#include "model/routines.h"
#include "platform/user_interface.h"
#include "results/ui/var_info_dialog.h"
#include "solver/units.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

class DebugWindowTest : public SolverTest {
 protected:
  void SetUp() override {
    EnsureQApplication();
    SolverTest::SetUp();
    SolveSteps.ShowDebugWindow = [](int32_t, TProgramUnit&) {};
    ui.answers = {platform::mrYes};
    Solve("x + y = 3\ny = 2\nz = 2*x\nw = xx");
  }
  void TearDown() override {
    ReleaseDebugWindow();
    QCoreApplication::processEvents();
    SolverTest::TearDown();
  }

  // The point of a row of the page, at the left of its first column.
  QPoint RowPoint(TDebugForm& form, int row) {
    const int lh = form.View()->LineHeight();
    return QPoint(form.View()->CharWidth() * 2, row * lh + lh / 2);
  }
};

TEST_F(DebugWindowTest, TheActivatingClickDoesNotJumpButTheNextOneDoes) {
  TDebugForm* form = ShowDebugForm(dmCounts, Main());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowSlots[wsDebug], form);
  EXPECT_EQ(form->windowTitle(), "Debug");
  form->resize(608, 400);
  form->FormActivate();

  const TDebugTarget* xx = nullptr;
  for (const TDebugTarget& t : form->Report().Targets)
    if (t.Name == "xx") xx = &t;
  ASSERT_NE(xx, nullptr);
  const int row = xx->Row;
  doc.ShowRange(0, 0);

  QTest::mouseClick(form->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    RowPoint(*form, row));
  EXPECT_EQ(doc.SelectionStart(), 0);
  EXPECT_EQ(doc.SelectedText(), "");

  ui.now += 500;
  QTest::mouseClick(form->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    RowPoint(*form, row));
  EXPECT_EQ(doc.SelectedText(), "xx");
}

// A first Debug window in the main window's area shows its whole page: it
// grows from its stock size until nothing is left to scroll.
TEST_F(DebugWindowTest, AFirstWindowInTheAreaShowsItsWholePage) {
  QMdiArea area;
  area.resize(1000, 700);
  area.show();
  InstallDebugWindow(&area);
  TDebugForm* form = ShowDebugForm(dmCounts, Main());
  SettleEvents();
  EXPECT_GE(form->width(), 608);
  EXPECT_GT(form->height(), 172);
  EXPECT_EQ(form->View()->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(form->View()->horizontalScrollBar()->maximum(), 0);
  InstallDebugWindow(nullptr);
}

TEST_F(DebugWindowTest, ThePageIsDrawnInItsColours) {
  TDebugForm* form = ShowDebugForm(dmCounts, Main());
  form->resize(608, 400);
  form->FormActivate();
  QCoreApplication::processEvents();
  const QImage image = form->View()->viewport()->grab().toImage();
  int blue = 0, red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 150 && c.red() < 100 && c.green() < 100) ++blue;
      if (c.red() > 150 && c.blue() < 100 && c.green() < 100) ++red;
    }
  EXPECT_GT(blue, 50);  // messages 545 and 549
  EXPECT_GT(red, 20);   // the column headers
}

// Copy puts the whole page on the clipboard as text, a line per row and
// each text at its column; Select All shows the page selected.
TEST_F(DebugWindowTest, CopyTakesThePageAsText) {
  TDebugForm* form = ShowDebugForm(dmCounts, Main());
  form->FormActivate();
  form->SelectAll();
  EXPECT_TRUE(form->AllSelected());
  form->CopytoClip();
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = ui.clipboard.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(ui.clipboard.substr(from, end - from));
  ASSERT_GE(lines.size(), 3u) << ui.clipboard;
  EXPECT_EQ(lines[0], CatalogueText(545));
  // " Variable " at the left and " Line" 30 columns on, the blanks that end a line dropped.
  EXPECT_EQ(lines[1], " Variable " + std::string(20, ' ') + " Line");
  // The name one column in, its line 31 columns in.
  EXPECT_NE(std::find(lines.begin(), lines.end(), " xx" + std::string(28, ' ') + "4"), lines.end())
      << ui.clipboard;
}

// A variable at its limit opens Variable Information on its own unit's list,
// a Module's copy on the Module's, with the cursor on the limit it sits at.
TEST_F(DebugWindowTest, AVariableAtItsLimitOpensItsUnitsListAtThatLimit) {
  const std::string model = "MODULE sq(a: c)\nc^2 = a\nEND\nCALL sq(4: r)\nx = 1";
  CompileOnly(model);
  int32_t copy = 0, x = 0;
  for (int32_t i = 1; i <= Main().VariableCount(); ++i) {
    TVariableRecord& v = Main().Variable(i);
    if (v.Name[0] == '@') v.Lower = 3;
    if (v.UpperName == "@1\\1.C") copy = i;
    if (v.UpperName == "X") x = i;
  }
  ASSERT_GT(copy, 0);
  ASSERT_GT(x, 0);
  ui.answers = {platform::mrYes};
  Solve(model);
  struct TSeen {
    std::string unit, name;
    int column = -1;
  } seen;
  auto look = [&seen] {
    QTimer::singleShot(0, [&seen] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TVarInfoDlg*>(w); d && d->isVisible()) {
          const int row = d->Grid->currentRow();
          seen = {
              d->ShownUnit()->Name,
              row >= 0 && d->Grid->item(row, 0) ? d->Grid->item(row, 0)->text().toStdString() : "",
              d->Grid->currentColumn()};
          d->reject();
        }
    });
  };
  look();
  RunVariableInfoOnVariable(nullptr, Main(), copy, true);
  EXPECT_EQ(seen.unit, "sq");
  EXPECT_EQ(seen.name, "c");
  EXPECT_EQ(seen.column, 2);  // Lower
  look();
  RunVariableInfoOnVariable(nullptr, Main(), x, false);
  EXPECT_EQ(seen.unit, Main().Name);
  EXPECT_EQ(seen.name, "x");
  EXPECT_EQ(seen.column, 3);  // Upper
}

TEST_F(DebugWindowTest, TheRoutineUnitsDialogKeepsTypedUnitsOnOK) {
  TLocalVariableRecord a, b;
  a.Name = "a";
  a.Units = "m";
  b.Name = "B";
  b.Units = "";
  TFuncProcUnits dialog({&a, &b});
  EXPECT_EQ(dialog.windowTitle(), "Enter units for the following variables");
  ASSERT_EQ(dialog.Grid->rowCount(), 2);
  EXPECT_EQ(dialog.Grid->item(1, 0)->text(), "B");
  // Only the units column is typed in.
  EXPECT_FALSE(dialog.Grid->item(0, 0)->flags() & Qt::ItemIsEditable);
  dialog.Grid->item(1, 1)->setText("kg");
  AppState.ModelSaved = true;
  dialog.OKBtn->click();
  EXPECT_EQ(b.Units, "kg");
  EXPECT_EQ(a.Units, "m");
  EXPECT_FALSE(AppState.ModelSaved);

  // Without a variable it shows nothing and answers Cancel.
  TFuncProcUnits empty({});
  EXPECT_EQ(empty.Run(), QDialog::Rejected);
}

}  // namespace
}  // namespace kyv::testing

namespace kyv::testing {
namespace {

TEST_F(DebugWindowTest, ClosingDiscardsTheCompiledModelButNotWhileACommandRuns) {
  TDebugForm* form = ShowDebugForm(dmCounts, Main());
  Compile.EquationsCompiled = true;
  Session.Calculating = true;
  form->close();
  EXPECT_EQ(WindowSlots[wsDebug], form);
  EXPECT_NE(Main().FirstEquation, nullptr);
  Session.Calculating = false;
  form->close();
  EXPECT_EQ(WindowSlots[wsDebug], nullptr);
  EXPECT_EQ(Main().FirstEquation, nullptr);
  EXPECT_FALSE(Compile.EquationsCompiled);
}

}  // namespace
}  // namespace kyv::testing
