// The Linear Regression dialog as a user drives it: picking the columns of a
// Lookup table, excluding a term by clicking it, fitting, the statistics
// dialog and what both put on the clipboard.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "core/errors.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/linear_regression_dialogs.h"

namespace kyv::testing {
namespace {

class LinearRegressionDialogTest : public ModelTest {
 protected:
  FakeUserInterface ui;
  void SetUp() override {
    ModelTest::SetUp();
    EnsureQApplication();
    // Beeps are rate-limited by the clock: start past any earlier test's beep.
    static uint32_t clock = 100000;
    clock += 100000;
    ui.now = clock;
    TableViewHooks = TTableViewHooks{};
    ASSERT_TRUE(NewTable(tkLookup, 8, 2, "Lookup 1"));
    TTableEntry* table = AddressedTable(tkLookup, 0);
    table->Columns[0]->Header = "X";
    table->Columns[1]->Header = "Y\r[kg]";
    const Extended y[] = {1.1L, 2.9L, 7.2L, 12.8L, 21.1L, 30.9L, 43.2L, 57.0L};
    for (int r = 0; r < 8; ++r) {
      table->Columns[0]->Values[r] = r;
      table->Columns[1]->Values[r] = y[r];
    }
  }
  void Choose(TLinearRegressionDlg& dlg) {
    dlg.ListBox1->setCurrentRow(1);
    dlg.ListBox2->item(0)->setSelected(true);
  }
};

TEST_F(LinearRegressionDialogTest, FitShowsCoefficientsStatisticsAndCopiesTheEquation) {
  TLinearRegressionDlg dlg;
  dlg.show();
  SettleEvents();
  EXPECT_EQ(dlg.WhichTableBox->currentText(), "Lookup Table");
  EXPECT_EQ(dlg.SpinFirst->value(), 1);
  EXPECT_EQ(dlg.SpinLast->value(), 8);
  // Fit before any independent column is chosen only beeps.
  int beeps = ui.beeps;
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(dlg.OKBtn->text(), "Fit");
  EXPECT_TRUE(ui.boxes.empty());
  ui.now += 5000;
  Choose(dlg);
  EXPECT_EQ(dlg.EquationText, "Y=a0+a1*X+a2*X^2");
  EXPECT_EQ(dlg.OKBtn->text(), "Fit");
  EXPECT_FALSE(dlg.StatsBtn->isEnabled());

  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.EquationText, "Y=1.0583+0.96071*X+1.006*X^2");
  EXPECT_EQ(dlg.OKBtn->text(), "Copy");
  EXPECT_EQ(dlg.Cancel->text(), "Done");
  EXPECT_TRUE(dlg.StatsBtn->isEnabled());
  EXPECT_TRUE(ui.boxes.empty());

  TLinRegressStatsDlg stats(dlg.Reg);
  EXPECT_EQ(stats.windowTitle(), "Linear Regression Coefficients");
  EXPECT_EQ(stats.NoPts->text(), "No. points = 8");
  EXPECT_EQ(stats.R2->text(), "R^2 = 99.99%");
  ASSERT_EQ(stats.Grid->rowCount(), 3);
  EXPECT_EQ(stats.Grid->item(2, 0)->text(), "  1.005952E+00");
  stats.Clipbox->setChecked(true);
  QTest::mouseClick(stats.OKBtn, Qt::LeftButton);
  EXPECT_EQ(ui.clipboard.substr(0, 29), "  1.058333E+00\t  1.325435E-01");

  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(ui.clipboard, "Y=1.0583+0.96071*X+1.006*X^2");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A column named in any script is drawn letter by letter: two more letters
// widen its term by two letters' width. Before, each byte of a letter was
// drawn as a box of its own.
TEST_F(LinearRegressionDialogTest, TheEquationDrawsColumnNamesOfEveryScript) {
  TRegressionEquationView view;
  const QFontMetrics fm(QFont("Arial", 10));
  for (const std::string letter : {"z", "\u03bb", "\u0436", "\u6c34"}) {
    SCOPED_TRACE(letter);
    const auto termWidth = [&](const std::string& name) {
      view.SetEquation("Y=a0+a1*" + name, false, {}, 600);
      return view.TermRects[1].width();
    };
    EXPECT_NEAR(termWidth(letter + letter + letter) - termWidth(letter),
                2 * fm.horizontalAdvance(QString::fromStdString(letter)), 1);
  }
}

TEST_F(LinearRegressionDialogTest, ClickingATermExcludesItAndRowRefusalsBeep) {
  TLinearRegressionDlg dlg;
  dlg.show();
  SettleEvents();
  Choose(dlg);
  // The a0 term: click inside its rectangle, then Exclude.
  const QRect a0 = dlg.Image->TermRects[0];
  ASSERT_GT(a0.width(), 0);
  QTest::mouseClick(dlg.Image, Qt::LeftButton, {}, a0.center());
  EXPECT_TRUE(dlg.ExcludeBtn->isEnabled());
  EXPECT_EQ(dlg.ExcludeBtn->text(), "Exclude");
  QTest::mouseClick(dlg.ExcludeBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.Reg.Excluded[0], 1);
  QTest::mouseClick(dlg.Image, Qt::LeftButton, {}, a0.center());
  EXPECT_EQ(dlg.ExcludeBtn->text(), "Include");

  // A last row before the first is refused like a bad first row.
  dlg.SpinFirst->setValue(5);
  dlg.SpinLast->setValue(4);
  const int beeps = ui.beeps;
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(dlg.OKBtn->text(), "Fit");

  dlg.SpinFirst->setValue(1);
  dlg.SpinLast->setValue(8);
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_EQ(dlg.EquationText.substr(0, 4), "Y=0+");
  TLinRegressStatsDlg stats(dlg.Reg);
  EXPECT_EQ(stats.Grid->item(0, 0)->text(), "  *****");
  EXPECT_EQ(stats.Grid->item(0, 1)->text(), "  *****");

  // Changing the order goes back to Fit and forgets the exclusion.
  dlg.SpinDIG->setValue(0);
  EXPECT_EQ(dlg.EquationText, "Y=a0");
  EXPECT_EQ(dlg.OKBtn->text(), "Fit");
  EXPECT_EQ(dlg.Reg.Excluded[0], 0);
}

}  // namespace
}  // namespace kyv::testing
