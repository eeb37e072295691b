// The Unit System dialog, driven offscreen.

#include "results/ui/unit_system_dialog.h"

#include <gtest/gtest.h>

#include <QGroupBox>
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

// Clicks through an offscreen TUnitSysDlg and checks the global UnitSystem, the compiled
// equations, the remembered fluid states and the macro line, which RecordLine collects here. The
// dialog takes its first state from UnitSystem, so a test sets the fields before it opens one. A
// click writes UnitSystem at once; Cancel and Escape put the old record back, while OK and Store
// keep the new one and call the static EquationsChanged hook, counted in changes. Much of this
// state is global, so SetUp and TearDown reset it around a test.
std::vector<std::string> recordedLines;
void RecordLine(const std::string& line) { recordedLines.push_back(line); }

class UnitSystemDialogTest : public testing::CompileTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::CompileTest::SetUp();
    SetStockDefaults();
    // Set after the base fixture and the stock defaults, so that tests start from the plain
    // record: C, kPa, mass, degrees, kJ.
    UnitSystem = TUnitSystem{};
    recordedLines.clear();
    changes = 0;
    TUnitSysDlg::EquationsChanged = [this] { ++changes; };
  }
  void TearDown() override {
    // The hook is static and captures this, so it must be gone before the fixture is destroyed.
    TUnitSysDlg::EquationsChanged = nullptr;
    Automation = TAutomationState{};
    // The default goes too: the English system that the Store test saves could otherwise reach
    // later tests through NewProblem.
    UnitSystem = DefaultUnitSystem = TUnitSystem{};
    Plots.PropPlotFluidIndex = -1;
    testing::CompileTest::TearDown();
  }
  // Returns once the window is active, when the layout has given the buttons the places that Click
  // and the position checks use.
  void Open(TUnitSysDlg& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  }
  // Clicks a radio button on its indicator, as a user would.
  static void Click(QRadioButton* b) {
    // The centre of a wide radio button may lie beyond its indicator and caption, where a click
    // has no effect.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  static std::string Bytes(const TUnitSystem& u) {
    TByteWriter w;
    WriteUnitBlock(w, u);
    return w.Bytes();
  }

  int changes = 0;
  // Gives the test a program folder of its own, where Store writes the defaults file that Read
  // fetches back.
  testing::TempProgramFolder folder;
};

TEST_F(UnitSystemDialogTest, EachClickWritesTheUnitSystemAtOnce) {
  UnitSystem.English = 1;
  UnitSystem.Molar = 1;
  UnitSystem.Radians = 1;
  // The record holds the flag and the factor separately, so both are set by hand to agree.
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

  // SI comes first, so that the two shared buttons then stand for Kelvin and bar instead of
  // Rankine and atm.
  for (QRadioButton* b :
       {dlg.SIbutton, dlg.KRbutton, dlg.baratmbutton, dlg.MassButton, dlg.DegButton})
    Click(b);
  // The length is given because the text begins with a zero byte, where a std::string built
  // without one would end at once.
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
  // Radians differ from the fresh record, so a Cancel that merely reset to defaults would fail.
  UnitSystem.Radians = 1;
  UnitSystem.AngleFactor = 1;
  const TUnitSystem before = UnitSystem;
  for (bool escape : {false, true}) {
    TUnitSysDlg dlg;
    Open(dlg);
    // MPa and J are clicked before English, which hides them.
    for (QRadioButton* b : {dlg.MPaButton, dlg.JButton, dlg.EngButton, dlg.Molebutton,
                            dlg.KRbutton, dlg.baratmbutton, dlg.DegButton})
      Click(b);
    // Shows that the clicks took effect; otherwise the comparison after Cancel would prove
    // nothing.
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
  SubstanceState.WaterLastState.Forget(1);
  RealFluidState.MartinHouLastState.Forget(1);
  RealFluidState.HighAccuracyLastState.Forget(1);
  // These start out opposite to what is checked after OK, so the checks cannot pass on leftover
  // values.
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
  EXPECT_EQ(RealFluidState.MartinHouLastState[0], EmptyValue);
  EXPECT_EQ(RealFluidState.MartinHouLastState.Owner, 0);
  EXPECT_EQ(RealFluidState.HighAccuracyLastState.Owner, 0);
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
  // The count alone could not tell a rebuilt record from a reused one; the lost mark does.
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
  EXPECT_EQ(recordedLines[0], "UNITS K bar MASS DEG KJ ");

  TUnitSystem u;
  u.English = u.Molar = u.Radians = 1;
  // English has no energy word, since its energies are Btu.
  EXPECT_EQ(UnitsMacroLine(u), "UNITS F psia MOLAR RAD ");
  u.AbsTemperature = u.PressureCode = 1;
  EXPECT_EQ(UnitsMacroLine(u), "UNITS R atm MOLAR RAD ");
  EXPECT_EQ(UnitsMacroLine(TUnitSystem{}), "UNITS C kPa MASS DEG KJ ");
}

// SI offers four pressures in two rows (Pa, bar over kPa, MPa) and the
// energy box; English only psia over atm.
TEST_F(UnitSystemDialogTest, SIShowsFourPressuresAndTheEnergyBoxEnglishTwo) {
  UnitSystem.PressureCode = kPressureMPa;
  UnitSystem.KJ = 0;
  TUnitSysDlg dlg;
  Open(dlg);
  EXPECT_TRUE(dlg.MPaButton->isChecked());
  EXPECT_TRUE(dlg.JButton->isChecked());
  EXPECT_EQ(dlg.EnergyBox->title(), "Energy Units");
  EXPECT_EQ(dlg.PaButton->text(), "Pa");
  EXPECT_EQ(dlg.MPaButton->text(), "MPa");
  EXPECT_EQ(dlg.JButton->text(), "J");
  EXPECT_EQ(dlg.kJButton->text(), "kJ");
  for (QWidget* w : std::initializer_list<QWidget*>{dlg.PaButton, dlg.MPaButton, dlg.kPbutton,
                                                    dlg.baratmbutton, dlg.EnergyBox})
    EXPECT_TRUE(w->isVisible());
  // Positions are mapped to the window, as widgets with different parents could not be compared by
  // their own x and y.
  auto at = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)); };
  EXPECT_EQ(at(dlg.PaButton).y(), at(dlg.baratmbutton).y());
  EXPECT_EQ(at(dlg.kPbutton).y(), at(dlg.MPaButton).y());
  EXPECT_LT(at(dlg.PaButton).y(), at(dlg.kPbutton).y());
  EXPECT_EQ(at(dlg.PaButton).x(), at(dlg.kPbutton).x());
  EXPECT_LT(at(dlg.PaButton).x(), at(dlg.baratmbutton).x());

  Click(dlg.EngButton);
  EXPECT_FALSE(dlg.PaButton->isVisible());
  EXPECT_FALSE(dlg.MPaButton->isVisible());
  EXPECT_FALSE(dlg.EnergyBox->isVisible());
  EXPECT_EQ(dlg.kPbutton->text(), "psia");
  EXPECT_EQ(dlg.baratmbutton->text(), "atm");
  // In SI these two stand in different columns and rows; English moves them into one column.
  EXPECT_EQ(at(dlg.kPbutton).x(), at(dlg.baratmbutton).x());
  EXPECT_LT(at(dlg.kPbutton).y(), at(dlg.baratmbutton).y());
}

// Leaving SI maps MPa and bar to atm, Pa and kPa to psia; the choices write
// the record at once.
TEST_F(UnitSystemDialogTest, SwitchingToEnglishMapsThePressureCode) {
  // Member pointers let the table name buttons of dialogs that are built later, one per case. si
  // is clicked and must store code; the switch to English must then check english and store
  // englishCode, as MPa becomes atm with code 1.
  struct Case {
    QRadioButton* TUnitSysDlg::*si;
    uint8_t code;
    QRadioButton* TUnitSysDlg::*english;
    uint8_t englishCode;
  } const cases[] = {
      {&TUnitSysDlg::MPaButton, kPressureMPa, &TUnitSysDlg::baratmbutton, 1},
      {&TUnitSysDlg::PaButton, kPressurePa, &TUnitSysDlg::kPbutton, 0},
      {&TUnitSysDlg::baratmbutton, kPressureBar, &TUnitSysDlg::baratmbutton, 1},
      {&TUnitSysDlg::kPbutton, kPressureKPa, &TUnitSysDlg::kPbutton, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    UnitSystem = TUnitSystem{};
    TUnitSysDlg dlg;
    Open(dlg);
    Click(dlg.*c.si);
    EXPECT_EQ(UnitSystem.PressureCode, c.code);
    Click(dlg.EngButton);
    EXPECT_TRUE((dlg.*c.english)->isChecked());
    EXPECT_EQ(UnitSystem.PressureCode, c.englishCode);
    dlg.CancelBtn->click();
  }
}

// English energies are Btu: OK there sets the kJ flag, so SI shows kJ again.
TEST_F(UnitSystemDialogTest, LeavingInEnglishSetsKJ) {
  {
    TUnitSysDlg dlg;
    Open(dlg);
    Click(dlg.JButton);
    EXPECT_EQ(UnitSystem.KJ, 0);
    Click(dlg.EngButton);
    dlg.OKBtn->click();
  }
  EXPECT_EQ(UnitSystem.English, 1);
  // Choosing J had cleared the flag, so the 1 here comes from leaving in English.
  EXPECT_EQ(UnitSystem.KJ, 1);
  TUnitSysDlg dlg;
  Open(dlg);
  Click(dlg.SIbutton);
  EXPECT_TRUE(dlg.EnergyBox->isVisible());
  EXPECT_TRUE(dlg.kJButton->isChecked());
}

TEST_F(UnitSystemDialogTest, RecordsPaAndTheEnergyWord) {
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = RecordLine;
  // Molar and J are the opposite of what the line must say, so MASS and KJ there have to come from
  // the clicks.
  UnitSystem.Molar = 1;
  UnitSystem.KJ = 0;
  TUnitSysDlg dlg;
  Open(dlg);
  for (QRadioButton* b : {dlg.PaButton, dlg.MassButton, dlg.DegButton, dlg.kJButton}) Click(b);
  dlg.OKBtn->click();
  ASSERT_EQ(recordedLines.size(), 1u);
  EXPECT_EQ(recordedLines[0], "UNITS C Pa MASS DEG KJ ");

  TUnitSystem u;
  u.PressureCode = kPressureMPa;
  u.KJ = 0;
  u.AbsTemperature = 1;
  EXPECT_EQ(UnitsMacroLine(u), "UNITS K MPa MASS DEG J ");
  u.English = 1;  // a code left from SI reads as the dialog shows it
  // MPa maps to atm, and the J left in the record is not written.
  EXPECT_EQ(UnitsMacroLine(u), "UNITS R atm MASS DEG ");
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
  // UnitSystem has just been cleared, so English can come back only from DefaultUnitSystem.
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
  // With conversion on, inputs are read in the units of UnitSystem; it is switched off again at
  // the end because TearDown here does not do it.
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

  // The arguments are the same as before: a state recognised by its numbers alone would answer
  // with the SI temperature.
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
