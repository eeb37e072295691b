// The Tolerances dialog, driven offscreen.

#include "solver/ui/tolerances_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/options.h"
#include "solver/solver_services.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Drives the two pages of the Tolerances dialog and compares its fields with the globals behind
// them: StopCriteria on page 0 and IntegrationSettings on page 1. A test sets the globals, opens
// the dialog, edits fields and leaves by OK, Cancel or Store, then checks what was written. The
// fixture resets both globals around each test, counts beeps through a fake user interface and
// gives each test a temporary program folder, which keeps the stored defaults apart.
class TolerancesDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    SetStockDefaults();
    StopCriteria = TStopCriteria{};
    IntegrationSettings = TIntegrationSettings{};
    ui.now += 5000;
  }
  void TearDown() override {
    StopCriteria = TStopCriteria{};
    IntegrationSettings = TIntegrationSettings{};
    ClearError();
  }

  testing::FakeUserInterface ui;
  testing::TempProgramFolder folder;
};

TEST_F(TolerancesDialogTest, ShowsTheStopCriteriaAndTakesNewOnes) {
  StopCriteria.MaxIterations = 100;
  StopCriteria.RelativeResidual = 1E-6L;
  StopCriteria.ChangeInVariables = 1E-9L;
  StopCriteria.MaxTimeSeconds = 60;
  TStopCritDlg dlg;
  // The page is named explicitly because the dialog otherwise reopens on the page used last,
  // possibly by another test.
  testing::ShowOnPage(dlg, 0);
  EXPECT_EQ(dlg.windowTitle(), "Tolerances");
  EXPECT_EQ(dlg.HelpContext, 38);
  EXPECT_EQ(dlg.Iters->text(), "100");
  EXPECT_EQ(dlg.RelResid->text(), "1.0000E-06");
  EXPECT_EQ(dlg.ChgVars->text(), "1.0000E-09");
  EXPECT_EQ(dlg.Elapsed->text(), "60");
  testing::TypeInto(dlg.Iters, "7");
  testing::TypeInto(dlg.RelResid, "1e-8");
  testing::TypeInto(dlg.Elapsed, "10");
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(StopCriteria.MaxIterations, 7);
  // Compared exactly with a long double literal: where long double is wider than double, a value
  // read through a double would not be equal.
  EXPECT_EQ(StopCriteria.RelativeResidual, 1E-8L);
  EXPECT_EQ(StopCriteria.MaxTimeSeconds, 10);
}

TEST_F(TolerancesDialogTest, ABadEntryKeepsWhatWasReadBeforeItUntilCancel) {
  // A copy, since OK and Cancel both write to the global itself.
  const TStopCriteria before = StopCriteria;
  TStopCritDlg dlg;
  testing::ShowOnPage(dlg, 0);
  testing::TypeInto(dlg.Iters, "12");
  testing::TypeInto(dlg.RelResid, "1e-7");
  // The fields are read in the order Iters, RelResid, ChgVars, so the two good entries are already
  // stored when this one fails.
  testing::TypeInto(dlg.ChgVars, "small");
  const int beeps = ui.beeps;
  dlg.OKBtn->click();
  // Focus and selection are checked after pending events have run, when they have reached their
  // final state.
  testing::SettleEvents();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_TRUE(dlg.ChgVars->hasFocus());
  EXPECT_EQ(dlg.ChgVars->selectedText(), "small");
  EXPECT_EQ(StopCriteria.MaxIterations, 12);
  EXPECT_EQ(StopCriteria.RelativeResidual, 1E-7L);
  EXPECT_EQ(StopCriteria.ChangeInVariables, before.ChangeInVariables);

  // Cancel must undo the partly accepted entries as well, going back to the values found when the
  // dialog opened.
  dlg.CancelBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(StopCriteria.MaxIterations, before.MaxIterations);
  EXPECT_EQ(StopCriteria.RelativeResidual, before.RelativeResidual);
}

TEST_F(TolerancesDialogTest, FixedAndVariableStepsStoreTheStepFractionWithItsSign) {
  // One number holds both choices: the sign is the method, negative for variable steps, and the
  // size is one step as a fraction of the range. So -0.004 means variable steps, with 1/0.004 =
  // 250 in the fixed step field.
  IntegrationSettings.FixedStep = -0.004L;
  {
    TStopCritDlg dlg;
    testing::ShowOnPage(dlg, 1);
    EXPECT_TRUE(dlg.VariableRB->isChecked());
    EXPECT_FALSE(dlg.VariableInfoGB->isHidden());
    EXPECT_EQ(dlg.FixedEdit->value(), 250);
    EXPECT_FALSE(dlg.FixedEdit->isEnabled());
    QTest::mouseClick(dlg.FixedRB, Qt::LeftButton);
    EXPECT_TRUE(dlg.VariableInfoGB->isHidden());
    EXPECT_TRUE(dlg.FixedEdit->isEnabled());
    // The check interval belongs to variable steps and is locked with fixed ones.
    EXPECT_FALSE(dlg.IntervalEdit->isEnabled());
    dlg.FixedEdit->setValue(100);
    dlg.OKBtn->click();
  }
  // 100 steps are stored as 1/100, positive because the steps are now fixed. The first dialog is
  // gone, so the next one has to read this back.
  EXPECT_EQ(IntegrationSettings.FixedStep, 0.01L);

  TStopCritDlg dlg;
  testing::ShowOnPage(dlg, 1);
  EXPECT_TRUE(dlg.FixedRB->isChecked());
  EXPECT_TRUE(dlg.VariableInfoGB->isHidden());
  QTest::mouseClick(dlg.VariableRB, Qt::LeftButton);
  dlg.MinEdit->setValue(20);
  dlg.MaxEdit->setValue(400);
  // A threshold that is not a positive number keeps the old one.
  dlg.HalveEdit->setText("-1");
  dlg.DoubleEdit->setText("2e-7");
  dlg.OKBtn->click();
  // The step count stays 100 although its field is not in use; switching the method changes just
  // the sign.
  EXPECT_EQ(IntegrationSettings.FixedStep, -0.01L);
  // Step limits are stored as reciprocals: 20 steps give 1/20 = 0.05 and 400 give 1/400.
  EXPECT_EQ(IntegrationSettings.MinStepsReciprocal, 0.05L);
  EXPECT_EQ(IntegrationSettings.MaxStepsReciprocal, 1 / 400.0L);
  // The refused -1 leaves the default in place and does not stop OK from storing the other fields.
  EXPECT_EQ(IntegrationSettings.ReduceAbove, TIntegrationSettings{}.ReduceAbove);
  EXPECT_EQ(IntegrationSettings.IncreaseBelow, 2E-7L);
}

TEST_F(TolerancesDialogTest, LeavingAnIntervalOtherThanOneClearsRichardson) {
  IntegrationSettings.StepCheckInterval = 1;
  IntegrationSettings.Extrapolate = true;
  TStopCritDlg dlg;
  testing::ShowOnPage(dlg, 1);
  EXPECT_TRUE(dlg.UseRichardsonCB->isChecked());
  // The interval takes focus first because the check happens when the field is left; changing the
  // value alone would not show that.
  dlg.IntervalEdit->setFocus();
  dlg.IntervalEdit->setValue(3);
  dlg.UseRichardsonCB->setFocus();
  testing::SettleEvents();
  // An interval of 3 rules out the extrapolation, so the box that started ticked is now clear.
  EXPECT_FALSE(dlg.UseRichardsonCB->isChecked());
}

TEST_F(TolerancesDialogTest, StoreMakesTheValuesTheDefaultsInTheDefaultsFile) {
  TStopCritDlg dlg;
  testing::ShowOnPage(dlg, 0);
  testing::TypeInto(dlg.Iters, "33");
  testing::TypeInto(dlg.ChgVars, "1e-12");
  // Changing pages keeps what was typed on the first one, and Store must take the fields of both.
  dlg.TabSet->setCurrentIndex(1);
  QTest::mouseClick(dlg.FixedRB, Qt::LeftButton);
  dlg.FixedEdit->setValue(40);
  dlg.Store->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  // The defaults in memory are wiped, so the values checked after reading can have come from the
  // file alone.
  DefaultStopCriteria = TStopCriteria{};
  DefaultOptions.StoredStepFraction = 0;
  ASSERT_TRUE(ReadDefaultsFile());
  EXPECT_EQ(DefaultStopCriteria.MaxIterations, 33);
  EXPECT_EQ(DefaultStopCriteria.ChangeInVariables, 1E-12L);
  // 40 fixed steps are stored as 1/40 = 0.025, in the defaults and in the current settings alike.
  EXPECT_EQ(DefaultOptions.StoredStepFraction, 0.025L);
  EXPECT_EQ(IntegrationSettings.FixedStep, 0.025L);
}

TEST_F(TolerancesDialogTest, TheLastPageIsShownAgainNextTime) {
  {
    TStopCritDlg dlg;
    testing::ShowOnPage(dlg, 1);
    // The page is remembered even when the dialog is cancelled and destroyed.
    dlg.CancelBtn->click();
  }
  TStopCritDlg dlg;
  dlg.show();
  EXPECT_EQ(dlg.TabSet->currentIndex(), 1);
  EXPECT_EQ(dlg.Notebook->currentIndex(), 1);
  // The remembered page outlives this test, so it is put back to the first one before closing.
  dlg.TabSet->setCurrentIndex(0);
  dlg.OKBtn->click();
}

}  // namespace
}  // namespace kyv
