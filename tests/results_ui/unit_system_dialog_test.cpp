// The Unit System dialog, driven offscreen.

#include "results/ui/unit_system_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "compiler/compile_fixture.h"
#include "core/automation_state.h"
#include "core/byte_io.h"
#include "core/defaults_file.h"
#include "model/solve_state.h"
#include "plots/plot_model.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/real_fluid_state.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

std::vector<std::string> recordedLines;
void RecordLine(const std::string& line) { recordedLines.push_back(line); }

class UnitSystemDialogTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    UnitSystem = TUnitSystem{};
    recordedLines.clear();
    changes = 0;
    TUnitSysDlg::EquationsChanged = [this] { ++changes; };
  }
  void TearDown() override {
    TUnitSysDlg::EquationsChanged = nullptr;
    Automation = TAutomationState{};
    UnitSystem = DefaultUnitSystem = TUnitSystem{};
    Plots.PropPlotFluidIndex = -1;
    testing::CompileTest::TearDown();
  }
  void Open(TUnitSysDlg& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  }
  // Clicks a radio button on its indicator, as a user would.
  static void Click(QRadioButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  static std::string Bytes(const TUnitSystem& u) {
    TByteWriter w;
    WriteUnitSystem(w, u);
    return w.Bytes();
  }

  int changes = 0;
  testing::TempProgramFolder folder;
};

TEST_F(UnitSystemDialogTest, EachClickWritesTheUnitSystemAtOnce) {
  UnitSystem.English = 1;
  UnitSystem.Molar = 1;
  UnitSystem.Radians = 1;
  UnitSystem.AngleFactor = 1;
  TUnitSysDlg dlg;
  Open(dlg);
  EXPECT_EQ(dlg.windowTitle(), "Specify Unit System");
  EXPECT_EQ(dlg.HelpContext, 37);
  EXPECT_TRUE(dlg.EngButton->isChecked());
  EXPECT_TRUE(dlg.Molebutton->isChecked());
  EXPECT_TRUE(dlg.Radiansbutton->isChecked());
  EXPECT_TRUE(dlg.CFbutton->isChecked());
  EXPECT_EQ(dlg.CFbutton->text(), "Fahrenheit");
  EXPECT_EQ(dlg.KRbutton->text(), "Rankine");
  EXPECT_EQ(dlg.kPbutton->text(), "psia");
  EXPECT_EQ(dlg.baratmbutton->text(), "atm");

  for (QRadioButton* b :
       {dlg.SIbutton, dlg.KRbutton, dlg.baratmbutton, dlg.MassButton, dlg.DegButton})
    Click(b);
  EXPECT_EQ(Bytes(UnitSystem).substr(0, 5), std::string("\0\0\1\1\0", 5));
  EXPECT_EQ(UnitSystem.AngleFactor, kDegreeAngleFactor);
  EXPECT_EQ(UnitSystem.AngleFactor, 3.14159265358979323846264338327950288L / 180);
  EXPECT_EQ(dlg.KRbutton->text(), "Kelvin");
  EXPECT_EQ(dlg.baratmbutton->text(), "bar");
  Click(dlg.Radiansbutton);
  EXPECT_EQ(UnitSystem.AngleFactor, 1);
  EXPECT_EQ(UnitSystem.Radians, 1);
}

TEST_F(UnitSystemDialogTest, CancelRestoresEveryFieldAndKeepsTheCompiledEquations) {
  Check("x = 2");
  ASSERT_NE(Main().FirstEquation, nullptr);
  UnitSystem.Radians = 1;
  UnitSystem.AngleFactor = 1;
  const TUnitSystem before = UnitSystem;
  for (bool escape : {false, true}) {
    TUnitSysDlg dlg;
    Open(dlg);
    for (QRadioButton* b :
         {dlg.EngButton, dlg.Molebutton, dlg.KRbutton, dlg.baratmbutton, dlg.DegButton})
      Click(b);
    EXPECT_NE(Bytes(UnitSystem), Bytes(before));
    if (escape)
      QTest::keyClick(&dlg, Qt::Key_Escape);
    else
      dlg.CancelBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Bytes(UnitSystem), Bytes(before));
  }
  EXPECT_NE(Main().FirstEquation, nullptr);
  EXPECT_EQ(changes, 0);
}

TEST_F(UnitSystemDialogTest, OkWithoutAChangeStillCompilesEveryEquationAnew) {
  Check("x = 2\ny = x + 1");
  ASSERT_NE(Main().FirstEquation, nullptr);
  Compile.EquationsCompiled = true;
  // A mark that a record kept for reuse by the next compile would carry.
  Main().FirstEquation->Scale = 12345;
  SubstanceState.WaterLastState.fill(1);
  RealFluidState.MartinHouLastState.fill(1);
  RealFluidState.HighAccuracyLastState.fill(1);
  Plots.PropPlotFluidIndex = 3;
  Solver.SolutionConverged = true;
  AppState.ModelSaved = true;

  TUnitSysDlg dlg;
  Open(dlg);
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(Compile.EquationsCompiled);
  EXPECT_EQ(Main().FirstEquation, nullptr);
  for (auto& v : Main().Variables) EXPECT_EQ(v->Order, 0);
  EXPECT_EQ(SubstanceState.WaterLastState[0], EmptyValue);
  EXPECT_EQ(RealFluidState.MartinHouLastState[9], EmptyValue);
  EXPECT_EQ(RealFluidState.HighAccuracyLastState[9], 0);
  EXPECT_EQ(Plots.PropPlotFluidIndex, -1);
  EXPECT_FALSE(Solver.SolutionConverged);
  EXPECT_FALSE(AppState.ModelSaved);
  EXPECT_EQ(changes, 1);
  // Nothing is recorded without a macro being recorded.
  EXPECT_TRUE(recordedLines.empty());

  // The next check compiles the text again.
  CheckEquations(false);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  ASSERT_NE(Main().FirstEquation, nullptr);
  EXPECT_NE(Main().FirstEquation->Scale, 12345);
  EXPECT_EQ(EquationCount(), 2);
}

TEST_F(UnitSystemDialogTest, OkRecordsTheUnitsMacroLine) {
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = RecordLine;
  TUnitSysDlg dlg;
  Open(dlg);
  for (QRadioButton* b : {dlg.KRbutton, dlg.baratmbutton}) Click(b);
  dlg.OKBtn->click();
  ASSERT_EQ(recordedLines.size(), 1u);
  EXPECT_EQ(recordedLines[0], "UNITS K bar MASS DEG ");

  TUnitSystem u;
  u.English = u.Molar = u.Radians = 1;
  EXPECT_EQ(UnitsMacroLine(u), "UNITS F psia MOLAR RAD ");
  u.AbsTemperature = u.PressureBar = 1;
  EXPECT_EQ(UnitsMacroLine(u), "UNITS R atm MOLAR RAD ");
  EXPECT_EQ(UnitsMacroLine(TUnitSystem{}), "UNITS C kPa MASS DEG ");
}

TEST_F(UnitSystemDialogTest, StoreMakesItTheDefaultAndWritesTheDefaultsFile) {
  TUnitSysDlg dlg;
  Open(dlg);
  Click(dlg.EngButton);
  dlg.Store->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Bytes(DefaultUnitSystem), Bytes(UnitSystem));
  EXPECT_EQ(DefaultUnitSystem.English, 1);
  EXPECT_EQ(folder.Read("KYV.DFT"), EncodeDefaultsFile());
  EXPECT_EQ(changes, 1);

  // A new problem starts with the stored unit system.
  UnitSystem = TUnitSystem{};
  NewProblem();
  EXPECT_EQ(UnitSystem.English, 1);
}

}  // namespace
}  // namespace kyv

#include "core/property_units.h"
#include "substances/basic/steam/steam_nbs.h"

namespace kyv {
namespace {

// The same numbers mean another state in other units: the steam state
// solved in SI must not be served once the units are English.
TEST_F(UnitSystemDialogTest, OkForgetsTheSteamStateOfTheOldUnits) {
  PropertyUnits.PropertyUnitConversion = true;
  ClearError();
  SolveSteamNBSState(false, 2, 1, 2, 3, 1000, 3000);  // P = 1000 kPa, h = 3000 kJ/kg
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const Extended tSI = SubstanceState.WaterLastState[0];

  TUnitSysDlg dlg;
  Open(dlg);
  Click(dlg.EngButton);
  dlg.OKBtn->click();
  ASSERT_EQ(UnitSystem.English, 1);

  SolveSteamNBSState(false, 2, 1, 2, 3, 1000, 3000);  // now psia and Btu/lbm
  EXPECT_EQ(Err.CalcErrorCode, 0);
  const Extended tEnglish = SubstanceState.WaterLastState[0];
  EXPECT_NE(tEnglish, tSI);
  // 1000 psia and 3000 Btu/lbm is a vapour far hotter than 3000 kJ/kg at 1000 kPa.
  EXPECT_GT(tEnglish, 2000);
  PropertyUnits.PropertyUnitConversion = false;
}

}  // namespace
}  // namespace kyv
