// The "Find Minimum or Maximum" dialog driven offscreen as a user would, and
// Min/Max Table: one optimisation per Parametric run.

#include "solver/ui/min_max_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/errors.h"
#include "solver/min_max.h"
#include "solver/solve_table.h"
#include "solver/solver_fixture.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"

namespace kyv::testing {
namespace {

using platform::mrNo;

// The choices, the hooks and the tables are globals that a dialog reads and writes. They are reset
// on both sides of a test, so a dialog opens on a new problem unless the test itself has made
// choices before.
class MinMaxDialogTest : public SolverTest {
 protected:
  // Qt needs an application object before the first widget is made. It is asked for once, ahead of
  // all the tests.
  static void SetUpTestSuite() { EnsureQApplication(); }
  void SetUp() override {
    SolverTest::SetUp();
    ResetMinMaxSetup();
    MinMaxHooks = TMinMaxHooks{};
  }
  void TearDown() override {
    DisposeAll(tkParametric);
    MinMaxHooks = TMinMaxHooks{};
    ResetMinMaxSetup();
    SolverTest::TearDown();
  }

  // Compiles as the Min/Max command does, up to the dialog.
  void Prepare(const std::string& text) {
    // The mode must be on before compiling, as these texts have more variables than equations. It
    // stays on until the dialog is cancelled or an OK is turned down.
    Solver.MinMaxMode = true;
    CompileOnly(text);
    ASSERT_TRUE(CheckMinMaxFreedom(false));
  }

  static QStringList Items(QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) names << list->item(row)->text();
    return names;
  }

  // Sends a real mouse click to the middle of the row, so a greyed row refuses it as it would for
  // a user. Selecting the item in code would go round that. The dialog must be shown first so that
  // its rows have their places.
  static void Click(QListWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const QRect r = list->visualItemRect(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }

  // Goes through the rows from the top, so the names come in list order and not in the order of
  // the clicks.
  static QStringList Selected(QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->isSelected()) names << list->item(row)->text();
    return names;
  }
};

TEST_F(MinMaxDialogTest, OneFreedomOffersTheOneVariableMethodsAndTheNewProblemSettings) {
  // Two variables and one equation leave one degree of freedom, which decides both the number to
  // select and the pair of methods offered.
  Prepare("A = w*(10 - w)");
  TMinMaxDlg dlg(nullptr, false);
  EXPECT_EQ(dlg.windowTitle(), "Find Minimum or Maximum");
  EXPECT_EQ(dlg.Select->text(), "Select 1");
  EXPECT_EQ(dlg.Label2->text(), "independent variable");
  EXPECT_EQ(dlg.Algorithm1->text(), "Golden Section search");
  EXPECT_EQ(dlg.Algorithm2->text(), "Quadratic approximations");
  EXPECT_TRUE(dlg.Algorithm2->isChecked());
  EXPECT_TRUE(dlg.MinimizeB->isChecked());
  EXPECT_EQ(dlg.MaxItV->text(), "400");
  EXPECT_EQ(dlg.TolV->text(), "1.000E-04");
  EXPECT_FALSE(dlg.TableGroupBox->isVisible());
  EXPECT_EQ(Items(dlg.ListBox1), QStringList({"A", "w"}));
  EXPECT_EQ(Items(dlg.ListBox2), QStringList({"A", "w"}));
}

TEST_F(MinMaxDialogTest, VariablesFixedByASquareBlockAreNotOffered) {
  // The first two equations alone give x = 2 and y = 1, so neither can be varied. Only A = w*(2 -
  // w) is left open, with one degree of freedom.
  Prepare("x + y = 3\nx - y = 1\nA = w*(x - w)");
  TMinMaxDlg dlg(nullptr, false);
  EXPECT_EQ(Items(dlg.ListBox1), QStringList({"A", "w"}));
  EXPECT_EQ(Items(dlg.ListBox2), QStringList({"A", "w"}));
}

// The objective is listed among the independent variables greyed out: a click
// on it chooses nothing, and choosing an independent variable as the objective
// drops it from the independent ones with a beep.
TEST_F(MinMaxDialogTest, TheObjectiveCannotBeAnIndependentVariable) {
  Prepare("A = w*(10 - w)");
  TMinMaxDlg dlg(nullptr, false);
  dlg.show();
  auto offered = [&](const char* name) {
    return (dlg.ListBox2->findItems(name, Qt::MatchExactly)[0]->flags() & Qt::ItemIsEnabled) != 0;
  };
  ASSERT_EQ(dlg.ListBox1->currentItem()->text(), "A");
  EXPECT_FALSE(offered("A"));
  EXPECT_TRUE(offered("w"));
  Click(dlg.ListBox2, "A");
  EXPECT_TRUE(Selected(dlg.ListBox2).isEmpty());
  Click(dlg.ListBox2, "w");
  EXPECT_EQ(Selected(dlg.ListBox2), QStringList({"w"}));
  EXPECT_EQ(ui.beeps, 0);
  // "w" is selected as the independent variable at this point. Making it the objective must take
  // it out of that selection and free "A" for use there.
  Click(dlg.ListBox1, "w");
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(Selected(dlg.ListBox2).isEmpty());
  EXPECT_TRUE(offered("A"));
  EXPECT_FALSE(offered("w"));
  // Showing array variables again refills the list and keeps the mark.
  dlg.ShowArrays2CB->toggle();
  // The refilled list has new rows, so the greying has to be applied again after each refill.
  EXPECT_FALSE(offered("w"));
}

TEST_F(MinMaxDialogTest, SelectingOneMoreThanTheFreedomDropsTheEarliestOther) {
  Prepare("S = a + b + c\nT = S + d");
  TMinMaxDlg dlg(nullptr, false);
  dlg.show();
  // Six variables, S, a, b, c, T and d, less two equations.
  EXPECT_EQ(dlg.Select->text(), "Select 4");
  EXPECT_EQ(dlg.Algorithm1->text(), "Direct search method");
  EXPECT_EQ(dlg.Algorithm2->text(), "Variable metric method");
  Click(dlg.ListBox1, "T");
  Click(dlg.ListBox2, "c");
  // Too few: the dialog says how many and stays open.
  ui.boxes.clear();
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Select 4 independent variables");
  EXPECT_TRUE(dlg.isVisible());
  for (const char* name : {"a", "d", "b", "S"}) Click(dlg.ListBox2, name);
  // c, a, d and b make four, and S is one too many. "a" is dropped although "c" was clicked first:
  // the earliest is the one nearest the top of the list, leaving out the row just clicked.
  EXPECT_EQ(Selected(dlg.ListBox2), QStringList({"b", "c", "d", "S"}));
  EXPECT_EQ(ui.beeps, 1);  // the refused OK only
}

TEST_F(MinMaxDialogTest, OkWithoutBoundsAsks240ThenOkWithBoundsStoresTheSetup) {
  Prepare("A = w*(10 - w)");
  TMinMaxDlg dlg(nullptr, false);
  dlg.show();
  dlg.MaximizeB->setChecked(true);
  dlg.Algorithm1->setChecked(true);
  Click(dlg.ListBox2, "w");
  // The answer waiting for the question about missing bounds. With No the dialog stays open, and
  // the optimisation mode is off until a later OK is accepted.
  ui.answers = {mrNo};
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, CatalogueText(kMsgSetBounds));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(Solver.MinMaxMode);

  // A function-call limit that is no integer keeps the dialog open.
  Var("w")->Lower = 0;
  Var("w")->Upper = 10;
  // Outside the bounds on purpose. The accepted OK moves it to 5, the middle of 0 and 10.
  Var("w")->Guess = 20;
  dlg.MaxItV->setText("4.5");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  // Either sign will do, since an offscreen window may not be given the keyboard focus.
  EXPECT_TRUE(dlg.MaxItV->hasFocus() || dlg.MaxItV->selectedText() == "4.5");

  dlg.MaxItV->setText("50");
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(Solver.MinMaxMode);
  EXPECT_TRUE(MinMaxSetup.Maximize);
  EXPECT_EQ(MinMaxSetup.Algorithm, 1);
  EXPECT_EQ(MinMaxSetup.MaxIterations, 50);
  EXPECT_EQ(Main().Variable(MinMaxSetup.Variable).Name, "A");
  // The setup holds indexes of variables, not names.
  EXPECT_EQ(Main().Variable(MinMaxSetup.Independent[0]).Name, "w");
  EXPECT_EQ(Var("w")->Guess, 5);  // moved into its bounds
}

TEST_F(MinMaxDialogTest, BoundsEditorTakesTypedBoundsAndReturnAcceptsThem) {
  Prepare("A = w*(10 - w)");
  MinMaxSetup.Independent = {static_cast<int16_t>(FindVariableIndex("w"))};
  // The editor runs its own event loop and the call below does not return until it closes. The
  // typing is therefore queued beforehand and carried out inside that loop.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* grid = dialog->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->item(0, 0)->text(), "w");
    EXPECT_EQ(grid->item(0, 2)->text(), "-infinity");
    grid->item(0, 2)->setText("0");
    grid->item(0, 3)->setText("10");
    // The current cell is moved off the bounds to the name, so that Return goes to the grid and
    // not to a cell being edited.
    grid->setCurrentCell(0, 0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // If Return did not close the editor, it is rejected here. The test then fails on the result
    // instead of waiting for ever.
    if (QApplication::activeModalWidget() == dialog) dialog->reject();
  });
  EXPECT_TRUE(EditIndependentBounds(nullptr));
  EXPECT_EQ(Var("w")->Lower, 0);
  EXPECT_EQ(Var("w")->Upper, 10);
}

TEST_F(MinMaxDialogTest, ReturnAfterTheBoundsMeansOk) {
  Prepare("A = w*(10 - w)");
  Var("w")->Lower = 0;
  Var("w")->Upper = 10;
  TMinMaxDlg dlg(nullptr, false);
  dlg.show();
  Click(dlg.ListBox2, "w");
  dlg.BoundsB->setFocus();
  int editors = 0;
  // Looks out for a bounds editor that Return might have opened by pressing the focused button. It
  // would be counted and closed, so the test could go on.
  QTimer::singleShot(0, [&] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++editors;
      modal->reject();
    }
  });
  QTest::keyClick(dlg.BoundsB, Qt::Key_Return);
  EXPECT_EQ(editors, 0);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The dialog opens on the choices last made, every independent variable of
// them: OK takes them again without a word.
TEST_F(MinMaxDialogTest, TheDialogOpensAgainOnEveryIndependentVariableChosen) {
  Prepare("S = (a - 1)^2 + 2*(b - 2)^2 + a*b");
  // With bounds already set, OK has no question to ask, and the empty list of boxes at the end
  // means what it says.
  for (const char* name : {"a", "b"}) {
    Var(name)->Lower = -5;
    Var(name)->Upper = 5;
  }
  {
    // The first dialog lives only in this block. The second can know the choices only from
    // MinMaxSetup.
    TMinMaxDlg dlg(nullptr, false);
    dlg.show();
    Click(dlg.ListBox1, "S");
    Click(dlg.ListBox2, "a");
    Click(dlg.ListBox2, "b");
    QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
  }
  TMinMaxDlg again(nullptr, false);
  again.show();
  EXPECT_EQ(again.ListBox1->currentItem()->text(), "S");
  EXPECT_EQ(Selected(again.ListBox2), QStringList({"a", "b"}));
  QTest::mouseClick(again.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
  EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(MinMaxDialogTest, EscapeCancelsAndClearsTheOptimisationMode) {
  Prepare("A = w*(10 - w)");
  TMinMaxDlg dlg(nullptr, false);
  dlg.show();
  QTest::keyClick(&dlg, Qt::Key_Escape);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // Prepare had switched the mode on, so this shows that cancelling switches it off.
  EXPECT_FALSE(Solver.MinMaxMode);
}

TEST_F(MinMaxDialogTest, MinMaxTableOptimisesEachRun) {
  // A = x*(c - x) is largest at x = c/2 with A = c^2/4; c comes from the table.
  CompileOnly("A = x*(c - x)");
  const std::vector<int16_t> columns = {static_cast<int16_t>(FindVariableIndex("c")),
                                        static_cast<int16_t>(FindVariableIndex("x")),
                                        static_cast<int16_t>(FindVariableIndex("A"))};
  ASSERT_TRUE(NewTable(tkParametric, 3, 3, "Table 1", columns));
  // Run r gets c = 2r, so the best x is r and the best A is r^2: for run 3, c = 6, x = 3 and A =
  // 9.
  for (int r = 1; r <= 3; ++r) SetmyCell(tkParametric, 0, -1, 1, 1, r, 2.0 * r);
  Tables.ParametricRunRange = {1, 3};
  MultipleTableRefresh(tkParametric);

  Solver.MinMaxMode = true;
  CompileOnly("A = x*(c - x)");
  Solver.CurrentTableRun = 1;
  // Three variables less one equation leave two, and the column c entered in the table takes one
  // more away.
  ASSERT_TRUE(CheckMinMaxFreedom(true, CountTableInputs(1)));
  EXPECT_EQ(Solver.DegreesOfFreedom, 1);
  {
    TMinMaxDlg dlg(nullptr, true);
    EXPECT_EQ(dlg.windowTitle(), "Minimize or Maximize Table Table 1");
    // The entered column c is an input, not a candidate.
    EXPECT_EQ(Items(dlg.ListBox2), QStringList({"A", "x"}));
  }
  // The choices are written straight into the setup, as the dialog above was only looked at and
  // never accepted.
  MinMaxSetup.Maximize = true;
  MinMaxSetup.Variable = static_cast<int16_t>(FindVariableIndex("A"));
  MinMaxSetup.Independent = {static_cast<int16_t>(FindVariableIndex("x"))};
  Var("x")->Lower = 0;
  Var("x")->Upper = 10;
  SolveTable();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const auto& table = *Tables.List(tkParametric)[0];
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    // Runs count from 1 and Values from 0. x has the looser tolerance because A is flat at its
    // maximum: an error of 1E-3 in x changes A by only 1E-6.
    EXPECT_NEAR(table.Columns[1]->Values[r - 1], r, 1E-3);
    EXPECT_NEAR(table.Columns[2]->Values[r - 1], r * r, 1E-5);
  }
}

}  // namespace
}  // namespace kyv::testing
