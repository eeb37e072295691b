// The uncertainty dialogs driven offscreen as a user would.

#include "solver/ui/uncertainty_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QImage>
#include <QTest>
#include <string>

#include "core/errors.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "solver/solver_fixture.h"
#include "solver/uncertainty.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

// Runs the uncertainty dialogs on small compiled models and checks the results against values
// worked out by hand. Prepare compiles a model in the state the command uses, after which TUncert
// offers calculated variables in ListBox1 and measured ones in ListBox2, and its OK button runs
// the propagation. TMeasuredUncertainties edits the uncertainty of each measured variable, as an
// absolute or relative number or as the name of another variable. Both work on the shared variable
// records, so a dialog must be built after Prepare; uncertainty settings are reset before and
// after each test.
class UncertaintyDialogsTest : public SolverTest {
 protected:
  static void SetUpTestSuite() { EnsureQApplication(); }
  void SetUp() override {
    SolverTest::SetUp();
    ResetUncertaintySettings();
  }
  void TearDown() override {
    ResetUncertaintySettings();
    SolverTest::TearDown();
  }
  // Compiles as the Uncertainty Propagation command does.
  void Prepare(const std::string& text) {
    doc.SetText(text);
    // Set before compiling, so the compile already runs in uncertainty mode.
    Solver.UncertaintyRunning = true;
    Compile.CheckMode = false;
    CompileEquations(false, false);
    // A failed ASSERT leaves just this helper, not the calling test, which carries on and may
    // report further failures.
    ASSERT_EQ(Err.CalcErrorCode, 0);
  }
  static void Select(QListWidget* list, const std::string& name) {
    const auto items = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
    // Checked before front() is used, which needs a non-empty list.
    ASSERT_EQ(items.size(), 1) << name;
    items.front()->setSelected(true);
  }
  static int32_t Index(const std::string& name) { return FindVariableIndex(name); }
};

TEST_F(UncertaintyDialogsTest, OkPropagatesAndShowsTheBasePoint) {
  Prepare("F = k*x^2\nk = 50\nx = 0.1");
  Var("k")->Uncertainty = 2;
  Var("x")->Uncertainty = 0.01L;
  // x is taken as relative: 0.01 of 0.1 is 0.001 absolute.
  Var("x")->Relative = 1;
  TUncert dialog(false);
  // k and x are given outright, so F is the one variable left to calculate.
  ASSERT_EQ(dialog.ListBox1->count(), 1);
  EXPECT_EQ(dialog.ListBox1->currentItem()->text(), "F");
  // With no measured variable chosen there is nothing to propagate, so OK stays disabled.
  EXPECT_FALSE(dialog.OK->isEnabled());
  Select(dialog.ListBox2, "k");
  Select(dialog.ListBox2, "x");
  EXPECT_TRUE(dialog.OK->isEnabled());
  QTest::mouseClick(dialog.OK, Qt::LeftButton);
  EXPECT_EQ(dialog.Result, Index("F"));
  // k adds x^2*2 = 0.02 and x adds 2*k*x*0.001 = 0.01; the root of 0.0004 + 0.0001 is 0.0223607.
  EXPECT_NEAR(Var("F")->Uncertainty, 0.0223607, 0.0223607 * 1E-5);
  EXPECT_NEAR(Value("F"), 0.5, 1E-12);
  // Compared exactly: the propagation must leave x at its given value, not at a shifted one.
  EXPECT_EQ(Value("x"), 0.1L);
  EXPECT_TRUE(ui.boxes.empty());
}

// A base point that a limit keeps off its equation is said with message 54,
// as F2 says it; the propagation's result is still shown.
TEST_F(UncertaintyDialogsTest, AConstrainedBasePointIsReportedAsTheSolveReportsIt) {
  Prepare("a = 25\nX = a/5 + 3");
  // The equation gives 25/5 + 3 = 8, so an upper limit of 4 holds X away from its solution.
  Var("X")->Upper = 4;
  Var("a")->Uncertainty = 1;
  TUncert dialog(false);
  Select(dialog.ListBox2, "a");
  QTest::mouseClick(dialog.OK, Qt::LeftButton);
  EXPECT_EQ(dialog.Result, Index("X"));
  EXPECT_NEAR(Value("X"), 4, 1E-12);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, GetMessageText(54));
  EXPECT_TRUE(Solver.Constrained);
}

// A calculated variable that the given values fix (shown red) moves to the
// measured list and is then taken as given.
TEST_F(UncertaintyDialogsTest, ARedVariableMovesToTheMeasuredList) {
  Prepare("F = k*x^2\nk = 50\nx = 0.1\nG = 2*F + k");
  TUncert dialog(false);
  auto red = dialog.ListBox1->findItems("F", Qt::MatchExactly);
  ASSERT_EQ(red.size(), 1);
  EXPECT_EQ(red.front()->foreground().color(), QColor(Qt::red));
  EXPECT_TRUE(dialog.MoveLabel1->isVisibleTo(&dialog));
  // A red variable must be the current one before the button that moves it is enabled.
  dialog.ListBox1->setCurrentItem(red.front());
  ASSERT_TRUE(dialog.IncludeBtn->isEnabled());
  QTest::mouseClick(dialog.IncludeBtn, Qt::LeftButton);
  // The move takes F out of one list and puts it in the other, so it is never offered as both
  // calculated and measured.
  EXPECT_TRUE(dialog.ListBox1->findItems("F", Qt::MatchExactly).isEmpty());
  ASSERT_EQ(dialog.ListBox2->findItems("F", Qt::MatchExactly).size(), 1);
  Var("F")->Uncertainty = 0.1L;
  dialog.ListBox1->setCurrentItem(dialog.ListBox1->findItems("G", Qt::MatchExactly).front());
  QTest::mouseClick(dialog.OK, Qt::LeftButton);
  ASSERT_EQ(dialog.Result, Index("G"));
  // F is 0.5, so G = 2*0.5 + 50 = 51. With F alone measured, its 0.1 is doubled to 0.2; k was not
  // chosen and adds nothing.
  EXPECT_NEAR(Value("G"), 51, 1E-9);
  EXPECT_NEAR(Var("G")->Uncertainty, 0.2, 1E-6);
  // The text after << is evaluated when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
}

// A click toggles one measured variable, Shift+click takes the whole range from the last one
// clicked; the selected calculated variable stays red when it may be moved.
TEST_F(UncertaintyDialogsTest, ShiftClickExtendsTheMeasuredChoiceAndRedStaysRedWhenSelected) {
  Prepare("F = a + b + c + d + e\na = 1\nb = 2\nc = 3\nd = 4\ne = 5\nG = 2*a");
  TUncert dialog(false);
  dialog.show();
  // Row rectangles are needed for the clicks, so the list has to be shown and laid out first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.ListBox2;
  ASSERT_EQ(list->count(), 5);
  const auto click = [&](int row, Qt::KeyboardModifiers keys) {
    // Mouse events go to the viewport, whose coordinates visualItemRect uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                      list->visualItemRect(list->item(row)).center());
  };
  const auto chosen = [&] {
    std::string names;
    for (int r = 0; r < list->count(); ++r)
      if (list->item(r)->isSelected()) names += list->item(r)->text().toStdString();
    return names;
  };
  // Rows 0 to 4 are a to e. A click on b and Shift+click on d take b, c and d.
  click(1, {});
  click(3, Qt::ShiftModifier);
  EXPECT_EQ(chosen(), "bcd");
  // A plain click adds a without dropping the others; the one on c below takes it out again and
  // leaves a gap in the range.
  click(0, {});
  EXPECT_EQ(chosen(), "abcd");
  click(2, {});
  EXPECT_EQ(chosen(), "abd");
  EXPECT_TRUE(dialog.SetUncertB->isEnabled());

  // G is fixed by a given value and listed red; selected, it is drawn red still.
  auto red = dialog.ListBox1->findItems("G", Qt::MatchExactly);
  ASSERT_EQ(red.size(), 1);
  dialog.ListBox1->setCurrentItem(red.front());
  // The viewport is grabbed, not the whole list, so that the item's rectangle can be used on the
  // image unchanged.
  const QImage shot = dialog.ListBox1->viewport()->grab().toImage();
  const QRect r = dialog.ListBox1->visualItemRect(red.front());
  int redPixels = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Counts pixels that are clearly red. If selection drew the name in the usual highlight
      // colour, there would be too few.
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++redPixels;
    }
  EXPECT_GT(redPixels, 3);
}

TEST_F(UncertaintyDialogsTest, ThirtyOneMeasuredVariablesKeepTheDialogOpen) {
  std::string model = "y = 0";
  // Builds y = 0 + a1 + ... + a31, then one line per variable giving it a value: 31 measured
  // candidates, one above the limit of 30.
  for (int i = 1; i <= 31; ++i) model += " + a" + std::to_string(i);
  for (int i = 1; i <= 31; ++i) model += "\na" + std::to_string(i) + " = " + std::to_string(i);
  Prepare(model);
  TUncert dialog(false);
  dialog.show();
  ASSERT_EQ(dialog.ListBox2->count(), 31);
  dialog.ListBox2->selectAll();
  QTest::mouseClick(dialog.OK, Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Uncertainty analysis is limited to a maximum of 30 measured variables.");
  // Result stays 0, meaning no variable was propagated, and the dialog remains open for a smaller
  // choice.
  EXPECT_EQ(dialog.Result, 0);
  EXPECT_TRUE(dialog.isVisible());
}

// Entries of the uncertainty cells: numbers, empty cells and names of
// variables set in the equations are taken; an unknown name gives 594 and
// the cursor stays in its cell.
TEST_F(UncertaintyDialogsTest, GridEntriesAreCheckedWhenTheCellIsLeft) {
  Prepare("F = k*x^2\nk = 50\nx = 10\ndk = 3");
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  // Gives the variables set by single equations their values, so dk is known to be 3 when its name
  // is entered.
  SolveSingleUnknownEquations(1);
  TMeasuredUncertainties grid({Index("k"), Index("x")}, false);
  grid.show();
  struct Case {
    const char* text;
    bool accepted;
    Extended uncertainty;
    int32_t source;
  };
  // The cases run in order and each starts from what the one before left. A blank keeps 0.5, dk
  // becomes the source while the number stays 0.5, and the two refused entries change neither.
  const Case cases[] = {{"0.5", true, 0.5L, 0},
                        {"  ", true, 0.5L, 0},
                        {"dk", true, 0.5L, Index("dk")},
                        {"dT", false, 0.5L, Index("dk")},
                        {"1.2.3", false, 0.5L, Index("dk")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ui.boxes.clear();
    // Row 1 is x, the second index given to the grid; column 3 takes the absolute uncertainty.
    EXPECT_EQ(grid.CheckEntry(1, 3, c.text), c.accepted);
    EXPECT_EQ(Var("x")->Uncertainty, c.uncertainty);
    EXPECT_EQ(UncertaintySource(Index("x")), c.source);
    EXPECT_EQ(ui.boxes.size(), c.accepted ? 0u : 1u);
  }
  ui.boxes.clear();
  // This time the text is put into the cell itself, so the check is reached through the grid's own
  // signals and not by a direct call.
  grid.Grid->item(0, 3)->setText("dT");
  QApplication::processEvents();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unrecognized variable: dT");
  EXPECT_EQ(grid.Grid->currentRow(), 0);
  EXPECT_EQ(grid.Grid->currentColumn(), 3);

  // The name's value is read when the propagation runs.
  EXPECT_EQ(MeasuredUncertainty(Index("x")), 3);
  Var("dk")->Value = 4;
  EXPECT_EQ(MeasuredUncertainty(Index("x")), 4);
}

TEST_F(UncertaintyDialogsTest, AClickInTheOtherColumnSwitchesBetweenAbsoluteAndRelative) {
  struct Case {
    const char* model;
    Extended uncertainty;
    uint8_t relative;
    int column;  // clicked
    Extended switched;
    const char* shown;
  };
  // Column 3 is absolute and column 4 relative. With x = 10, an absolute 0.5 becomes 0.5/10 =
  // 0.05; with x = 0.1, a relative 0.01 becomes 0.01*0.1 = 0.001.
  const Case cases[] = {{"F = k*x^2\nk = 50\nx = 10", 0.5L, 0, 4, 0.05L, "0.05"},
                        {"F = k*x^2\nk = 50\nx = 0.1", 0.01L, 1, 3, 0.001L, "0.001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Prepare(c.model);
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    SolveSingleUnknownEquations(1);
    Var("x")->Uncertainty = c.uncertainty;
    Var("x")->Relative = c.relative;
    TMeasuredUncertainties grid({Index("x")}, false);
    grid.show();
    auto click = [&](int column) {
      // The rectangle is looked up again for each click, so a change in the grid's layout cannot
      // send the click astray.
      const QRect r = grid.Grid->visualItemRect(grid.Grid->item(0, column));
      QTest::mouseClick(grid.Grid->viewport(), Qt::LeftButton, {}, r.center());
    };
    click(c.column);
    EXPECT_EQ(Var("x")->Relative, 1 - c.relative);
    EXPECT_NEAR(Var("x")->Uncertainty, c.switched, 1E-15);
    EXPECT_EQ(grid.Grid->item(0, c.column)->text(), c.shown);
    // The two columns add up to 7, so 7 - c.column is the other one; it is emptied because a
    // single form applies at a time.
    EXPECT_EQ(grid.Grid->item(0, 7 - c.column)->text(), "");
    // Switching back must restore the first value, so the conversion loses nothing beyond
    // rounding.
    click(7 - c.column);
    EXPECT_EQ(Var("x")->Relative, c.relative);
    EXPECT_NEAR(Var("x")->Uncertainty, c.uncertainty, 1E-15);
    // Cancel puts back what the dialog found.
    click(c.column);
    // The click before this left the other form in force, so Cancel has both a changed number and
    // a changed flag to undo.
    QTest::mouseClick(grid.Cancel, Qt::LeftButton);
    EXPECT_EQ(Var("x")->Uncertainty, c.uncertainty);
    EXPECT_EQ(Var("x")->Relative, c.relative);
  }
}

}  // namespace
}  // namespace kyv::testing
