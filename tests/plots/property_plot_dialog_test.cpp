// The Property Plot window over its model: the controls follow the chosen
// substance, a refused OK keeps the dialog open on the offending edit, and
// Enter draws the plot.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "app/substance_types.h"
#include "core/property_tables.h"
#include "core/reference_states.h"
#include "core/unit_system.h"
#include "plots/ui/property_plot_dialog.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

class PropertyPlotDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    InstallSubstanceTypes();
    UnitSystem = TUnitSystem{};
    PropPlotMemory = TPropPlotMemory{};
    Plots.PropPlotFluidIndex = -1;
  }
  static void Choose(TPropPlotDlg& dlg, const char* name) {
    const auto found = dlg.ListBox1->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dlg.ListBox1->setCurrentItem(found.front());
  }
};

TEST_F(PropertyPlotDialogTest, ControlsFollowTheSubstance) {
  TPropPlotDlg dlg;
  dlg.FormActivate();
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Choose(dlg, "AirH2O");
  EXPECT_TRUE(dlg.PlotTypeGB->isHidden());
  EXPECT_FALSE(dlg.PressureGB->isHidden());
  EXPECT_EQ(dlg.PressureV->text(), "101.3");
  EXPECT_EQ(dlg.FirstChecks[1]->text(), "wb=");
  Choose(dlg, "Nitrogen");
  EXPECT_FALSE(dlg.PlotTypeGB->isHidden());
  EXPECT_TRUE(dlg.TypeButtons[kPlotTS]->isChecked());
  EXPECT_TRUE(dlg.TypeButtons[kPlotTH]->isEnabled());
  EXPECT_FALSE(dlg.doQualityB->isHidden());
  Choose(dlg, "Air");
  EXPECT_FALSE(dlg.TypeButtons[kPlotTH]->isEnabled());
  EXPECT_TRUE(dlg.doQualityB->isHidden());
}

// The units beside the edits read as the unit system writes them, the
// degree sign included (it was shown as "\u00c2\u00b0").
TEST_F(PropertyPlotDialogTest, TemperatureUnitsShowTheDegreeSign) {
  TPropPlotDlg dlg;
  dlg.FormActivate();
  Choose(dlg, "AirH2O");
  EXPECT_EQ(dlg.TempUnits1->text(), QString::fromUtf8("[\u00b0C]"));
  Choose(dlg, "Nitrogen");
  dlg.TypeButtons[kPlotPH]->click();
  EXPECT_EQ(dlg.FirstUnits[1]->text(), QString::fromUtf8(" [\u00b0C]"));
}

// Substances that show other parts of the dialog leave its size alone.
TEST_F(PropertyPlotDialogTest, TheDialogKeepsOneSizeForEverySubstance) {
  TPropPlotDlg dlg;
  dlg.FormActivate();
  Choose(dlg, "Nitrogen");
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QApplication::processEvents();
  const QSize first = dlg.size();
  for (const char* name : {"AirH2O", "R134a", "Air", "Steam_IAPWS", "Nitrogen"}) {
    SCOPED_TRACE(name);
    Choose(dlg, name);
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), first);
  }
}

TEST_F(PropertyPlotDialogTest, RefusedRangeKeepsTheDialogOpenAndEnterDraws) {
  TPropPlotDlg dlg;
  dlg.FormActivate();
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Choose(dlg, "AirH2O");
  dlg.THighEB->setText("0");
  dlg.OKBtnClick();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Plot, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), dlg.THighEB);
  dlg.THighEB->setText("30");
  dlg.ListBox1->setFocus();
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_NE(dlg.Plot, nullptr);
  EXPECT_EQ(dlg.Plot->Curves.front().XMax, 30);
  EXPECT_EQ(dlg.Plot->Title, "Psychrometric Plot");
}

// The Reference box belongs to the high-accuracy fluids; the option it
// sets moves the enthalpies of the next plot by one constant.
TEST_F(PropertyPlotDialogTest, ReferenceBoxSetsTheFluidsReferenceState) {
  ResetReferenceStates();
  auto plotPH = [this](int reference) {
    TPropPlotDlg dlg;
    dlg.FormActivate();
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    Choose(dlg, "Air");
    EXPECT_TRUE(dlg.ReferenceBox->isHidden());
    Choose(dlg, "R134a");
    EXPECT_FALSE(dlg.ReferenceBox->isHidden());
    EXPECT_EQ(dlg.ReferenceList->currentText(), "DFT");
    if (reference >= 0) dlg.ReferenceList->setCurrentIndex(reference);
    dlg.TypeButtons[kPlotPH]->click();
    dlg.OKBtnClick();
    EXPECT_NE(dlg.Plot, nullptr);
    return dlg.Plot ? dlg.Plot->Curves.front() : TPlotCurve{};
  };
  const TPlotCurve dft = plotPH(-1);
  const TPlotCurve iir = plotPH(3);
  ASSERT_EQ(dft.X.size(), iir.X.size());
  ASSERT_GT(dft.X.size(), 2u);
  const Extended shift = iir.X[0] - dft.X[0];
  EXPECT_GT(shift, 100);
  for (std::size_t i = 0; i < dft.X.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(iir.X[i] - dft.X[i]), static_cast<double>(shift), 1e-6) << i;
    EXPECT_EQ(iir.Y[i], dft.Y[i]) << i;
  }
  // The option stays with the fluid: the next dialog shows it.
  TPropPlotDlg again;
  again.FormActivate();
  Choose(again, "R134a");
  EXPECT_EQ(again.ReferenceList->currentText(), "IIR");
  ResetReferenceStates();
}

}  // namespace
}  // namespace kyv
