// The Solve Table dialog, driven offscreen as a user would, and the caption
// of the progress window during the runs.

#include "solver/ui/solve_table_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include "core/options.h"
#include "solver/newton.h"
#include "solver/solve_table.h"
#include "solver/solver_fixture.h"
#include "solver/ui/progress_window.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/ui/table_window.h"

namespace kyv::testing {
namespace {

// Checks the path from the Solve Table dialog to the values in parametric tables. MakeTables
// compiles a model and builds tables whose runs give d the values 1, 2, 3 and so on; a test then
// solves through the dialog or by calling SolveTable, and reads the results back from the table
// columns. Tables, TableRunSettings and SolverEnvironment are shared globals, so the settings are
// reset before each test and the parametric tables disposed of after it.
class SolveTableDialogTest : public SolverTest {
 protected:
  static void SetUpTestSuite() { EnsureQApplication(); }
  void SetUp() override {
    SolverTest::SetUp();
    // Accepting the dialog writes its choices here, so without a reset one test's options would be
    // the next one's starting point.
    TableRunSettings = TTableRunSettings{};
  }
  void TearDown() override {
    DisposeAll(tkParametric);
    SolverTest::TearDown();
  }

  // "A = pi*d^2/4" with one table per entry of `rows`, d entered 1..n.
  void MakeTables(const std::vector<int>& rows, const std::string& model = "A = pi*d^2/4") {
    // Compiling comes first because it creates the variables whose indexes are looked up next.
    CompileOnly(model);
    const std::vector<int16_t> variables = {static_cast<int16_t>(FindVariableIndex("d")),
                                            static_cast<int16_t>(FindVariableIndex("A"))};
    for (std::size_t t = 0; t < rows.size(); ++t) {
      ASSERT_TRUE(NewTable(tkParametric, rows[t], 2, "Table " + std::to_string(t + 1), variables));
      // The last three arguments are column, row and value, so run r gets d = r.
      for (int r = 1; r <= rows[t]; ++r) SetmyCell(tkParametric, 0, -1, 1, 1, r, r);
      // There is a single global run range, set again for each table as it is made; with rows {4,
      // 3} it ends as 1 to 3, the range of the last table.
      Tables.ParametricRunRange = {1, rows[t]};
      MultipleTableRefresh(tkParametric);
    }
    // Marks the equations as not compiled, so the solve does not rest on the compile done above.
    Compile.EquationsCompiled = false;
  }

  // Tabs and runs count from 1 here and from 0 in the containers. Columns[1] is A, the second
  // entry of the variables given to NewTable.
  static Extended Cell(int tab, int run) {
    return Tables.List(tkParametric)[tab - 1]->Columns[1]->Values[run - 1];
  }
};

TEST_F(SolveTableDialogTest, OpensOnTheDisplayedTableWithItsRunsAndOptions) {
  MakeTables({4, 3});
  // With warnings switched off, stopping on one makes no sense: the box is unticked and disabled
  // although StopOnWarning is set to true below.
  Options.DisplayWarnings = 0;
  TableRunSettings.StopOnWarning = true;
  TableRunSettings.UpdateGuesses = true;
  TSolveTableDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Solve Table");
  // The entry for all tables takes index 0, so table n is found at index n and the count is one
  // more than the number of tables.
  ASSERT_EQ(dlg.TableIDBox->count(), 3);
  EXPECT_EQ(dlg.TableIDBox->itemText(0), "All Parametric Tables");
  EXPECT_EQ(dlg.TableIDBox->itemText(1), "Table 1");
  EXPECT_EQ(dlg.TableIDBox->currentIndex(), 2);
  EXPECT_TRUE(dlg.TableIDBox->isEnabled());
  EXPECT_EQ(dlg.SpinFirst->value(), 1);
  EXPECT_EQ(dlg.SpinLast->value(), 3);
  EXPECT_EQ(dlg.SpinLast->maximum(), 3);
  EXPECT_TRUE(dlg.UpdateGuessBox->isChecked());
  EXPECT_FALSE(dlg.StoponWarningBox->isChecked());
  EXPECT_FALSE(dlg.StoponWarningBox->isEnabled());
  EXPECT_FALSE(dlg.UseDiagramW->isEnabled());

  dlg.TableIDBox->setCurrentIndex(0);
  // The handler is called directly, so the test does not depend on which combo box signal reaches
  // it.
  dlg.TableIDBoxChange();
  // With all tables chosen there is no single range to edit, so the first run is locked.
  EXPECT_FALSE(dlg.SpinFirst->isEnabled());
  dlg.TableIDBox->setCurrentIndex(1);
  dlg.TableIDBoxChange();
  EXPECT_TRUE(dlg.SpinFirst->isEnabled());
  // Table 1 brings back its own four runs, not the three of the table shown at opening.
  EXPECT_EQ(dlg.SpinLast->maximum(), 4);
  EXPECT_EQ(dlg.SpinLast->value(), 4);
}

TEST_F(SolveTableDialogTest, ASingleTableLeavesNoChoiceOfTable) {
  MakeTables({2});
  TSolveTableDlg dlg;
  EXPECT_FALSE(dlg.TableIDBox->isEnabled());
  // The sole table sits at index 1, after the entry for all tables, and is chosen in advance.
  EXPECT_EQ(dlg.TableIDBox->currentIndex(), 1);
}

TEST_F(SolveTableDialogTest, ReturnSolvesTheChosenRunsAndKeepsTheOptions) {
  MakeTables({4});
  TSolveTableDlg dlg;
  dlg.SpinFirst->setValue(2);
  dlg.SpinLast->setValue(3);
  dlg.UpdateGuessBox->setChecked(true);
  dlg.show();
  dlg.activateWindow();
  // Key events need an active window, so the test stops here if activation does not come.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Cell(1, 1), EmptyValue);
  // Run 2 has d = 2, so A = pi*4/4 = 3.14159; run 3 gives pi*9/4 = 7.06858. Runs 1 and 4 lie
  // outside the chosen range and stay empty.
  EXPECT_NEAR(Cell(1, 2), 3.14159265359L, 1E-9);
  EXPECT_NEAR(Cell(1, 3), 7.06858347058L, 1E-9);
  EXPECT_EQ(Cell(1, 4), EmptyValue);
  EXPECT_TRUE(TableRunSettings.UpdateGuesses);
}

TEST_F(SolveTableDialogTest, AllParametricTablesSolvesEveryTabWithItsOwnRange) {
  MakeTables({3, 2});
  // MakeTables leaves the last table displayed. Switching to the first tab before setting the
  // range makes 2 to 3 belong to Table 1, while Table 2 keeps 1 to 2.
  TabControl1Change(tkParametric, 1);
  Tables.ParametricRunRange = {2, 3};
  MultipleTableRefresh(tkParametric);
  TSolveTableDlg dlg;
  dlg.TableIDBox->setCurrentIndex(0);
  dlg.TableIDBoxChange();
  dlg.OKBtnClick();
  EXPECT_EQ(Cell(1, 1), EmptyValue);
  EXPECT_NEAR(Cell(1, 3), 7.06858347058L, 1E-9);
  // Table 2 is solved from its first run: pi*1/4 = 0.785398.
  EXPECT_NEAR(Cell(2, 1), 0.785398163397L, 1E-9);
  EXPECT_NEAR(Cell(2, 2), 3.14159265359L, 1E-9);
}

// w reads row 1's y, which the first solve leaves as an earlier one made it.
// The lookup cell then changes, and the whole table is solved: run 1 has
// emptied the cell it reads, says so, and no run shows the old value.
TEST_F(SolveTableDialogTest, EachRunReadsTheTableCellsAsTheyAreInThatRun) {
  ASSERT_TRUE(NewTable(tkLookup, 1, 1, "L"));
  SetmyCell(tkLookup, 0, 0, 0, 1, 1, 1);
  CompileOnly("k = Lookup('L', 1, 1)\ny = 10*a + k\nw = TableValue('T1', 1, 'y')");
  std::vector<int16_t> variables;
  for (const char* name : {"a", "y", "w"}) variables.push_back(static_cast<int16_t>(FindVariableIndex(name)));
  ASSERT_TRUE(NewTable(tkParametric, 3, 3, "T1", variables));
  for (int r = 1; r <= 3; ++r) SetmyCell(tkParametric, 0, -1, 1, 1, r, r);
  // Stands for an earlier solve's result in run 1: y = 10*1 + 1 = 11 with the lookup cell at 1.
  SetmyCell(tkParametric, 0, -1, 0, 2, 1, 11);
  Compile.EquationsCompiled = false;
  auto cell = [](int column, int run) {
    return Tables.List(tkParametric)[0]->Columns[column - 1]->Values[run - 1];
  };
  auto solve = [](int first, int last) {
    TSolveTableDlg dlg;
    dlg.SpinFirst->setValue(first);
    dlg.SpinLast->setValue(last);
    dlg.OKBtnClick();
  };

  // Run 1 is left out, so its y stays 11 and both runs read w = 11, while their own y come to 10*2
  // + 1 = 21 and 10*3 + 1 = 31.
  solve(2, 3);
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastBox();
  EXPECT_EQ(cell(2, 2), 21);
  EXPECT_EQ(cell(2, 3), 31);
  EXPECT_EQ(cell(3, 2), 11);
  EXPECT_EQ(cell(3, 3), 11);

  SetmyCell(tkLookup, 0, 0, 0, 1, 1, 5);
  // Emptied so that the last box can come from the second solve alone.
  ui.boxes.clear();
  solve(1, 3);
  EXPECT_EQ(LastBox(), "Run 1: " + GetMessageText(79));
  // The results 21, 31 and 11 of the first solve must be gone too, although the error arose in run
  // 1 and the later runs gave no new values.
  for (int column = 2; column <= 3; ++column)
    for (int run = 1; run <= 3; ++run) EXPECT_EQ(cell(column, run), EmptyValue) << column << run;
}

// The window names the run in progress whenever its interval has passed,
// and not at every run: a redraw per run repainted the table after each.
TEST_F(SolveTableDialogTest, TheProgressWindowNamesTheTableRunsAndTheRunInProgress) {
  MakeTables({3});
  QStringList captions;
  // Replaces the usual window with one whose captions are recorded; the signal is connected before
  // the solver gets the window, so the first caption change it makes is caught.
  Progress.CreateWindow = [&captions] {
    auto window = std::make_unique<TProgressDlg>();
    QObject::connect(window.get(), &QWidget::windowTitleChanged,
                     [&captions](const QString& title) { captions << title; });
    return window;
  };
  // Kept for restoring at the end, because the replacement refers to a variable local to the loop.
  const auto clock = SolverEnvironment.NowMs;
  // At 1 ms a look the three runs finish before the redraw interval has passed, so no run is
  // named; at 600 ms each look finds it over and every run is.
  for (const int64_t step : {1, 600}) {
    SCOPED_TRACE(step);
    captions.clear();
    int64_t now = 1000000;
    // Each look at the clock finds it moved on by `step` ms.
    SolverEnvironment.NowMs = [&now, step] { return now += step; };
    Tables.ParametricRunRange = {1, 3};
    SolveTable();
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.first(), "Table Solution Progress");
    EXPECT_EQ(captions.contains("Calculation progress in Run 1"), step > 500);
    EXPECT_EQ(captions.contains("Calculation progress in Run 2"), step > 500);
    EXPECT_EQ(captions.contains("Calculation progress in Run 3"), step > 500);
    // SolveTable has released its window by the time it returns.
    EXPECT_FALSE(Progress.Window);
  }
  SolverEnvironment.NowMs = clock;
}

TEST_F(SolveTableDialogTest, TheIntegralTableHasATabPerRunFromTheFirstRunSolved) {
  // Forgets windows left in the slots, so the integral table window found later is one made by
  // this solve.
  for (auto& slot : WindowSlots) slot = nullptr;
  InstallTableWindows(nullptr);
  InstallSolveTableDialog();
  MakeTables({4}, "$INTEGRALTABLE t:0.5, A\nv = 3*t^2 + d\nA = INTEGRAL(v, t, 0, 2, 0.5)");
  // Starting at run 3 separates the run number from the tab position: the first tab must read Run
  // 3, not Run 1.
  Tables.ParametricRunRange = {3, 4};
  SolveTable();
  ASSERT_EQ(Err.CalcErrorCode, 0);
  TTableForm* integral = TableWindow(tkIntegral);
  ASSERT_NE(integral, nullptr);
  ASSERT_EQ(integral->TabControl1->count(), 2);
  EXPECT_EQ(integral->TabControl1->tabText(0), "Run 3");
  EXPECT_EQ(integral->TabControl1->tabText(1), "Run 4");
  // The tab of the last run solved is the one left in front.
  EXPECT_EQ(integral->TabControl1->currentIndex(), 1);
  DisposeAll(tkIntegral);
  // Objects given to deleteLater go when an event loop runs, and the test has none running, so the
  // pending deletions are carried out here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Both sets of hooks are global; emptied so that later tests do not open these windows.
  TableViewHooks = TTableViewHooks{};
  SolveTableHooks = TSolveTableHooks{};
}

}  // namespace
}  // namespace kyv::testing
