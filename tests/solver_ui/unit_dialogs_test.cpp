// The Unit Conversion Information and Add New Constant dialogs, driven
// offscreen with the shipped unit list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/app_state.h"
#include "core/constants.h"
#include "core/errors.h"
#include "core/unit_system.h"
#include "platform/user_interface.h"
#include "solver/ui/new_constant_dialog.h"
#include "solver/ui/unit_conversion_dialog.h"
#include "solver/units.h"
#include "support/fake_user_interface.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Checks what two dialogs show and store when a test types and clicks as a user would. Both work
// on global state (units, constants, unit system, error), so the base fixture resets and loads it
// before a test and empties the lists afterwards. Message boxes do not block: they are recorded in
// ui.boxes, and ui.answers supplies the button pressed. The derived fixture adds one open constant
// dialog, filled through Fill and submitted with its OK button.
class UnitDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    ClearError();
    UnitSystem = TUnitSystem{};
    // The program directory is switched just for the load, so the units come from KYV_PROGRAM_DIR
    // and later code finds the previous directory again.
    const std::string saved = AppState.ProgramDir;
    AppState.ProgramDir = KYV_PROGRAM_DIR;
    LoadUnitsFile();
    AppState.ProgramDir = saved;
    UnitDefinitions.LastDimensionIndex = 0;
    ui.now += 5000;
  }
  void TearDown() override {
    FreeUnitsList();
    UnitDefinitions.LastDimensionIndex = 0;
    ConstantList.clear();
    ClearError();
  }

  // Clicks a row of a list as the user would.
  static void ClickRow(QListWidget* list, int row) {
    // visualItemRect gives viewport coordinates, so a row scrolled out of view would put the click
    // outside the viewport and select nothing.
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  }
  // Finds the first row whose text starts with the prefix, matching case, or returns -1. Matching
  // a prefix lets a row carry further text after the name.
  static int RowOf(QListWidget* list, const QString& prefix) {
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text().startsWith(prefix)) return row;
    return -1;
  }

  testing::FakeUserInterface ui;
};

TEST_F(UnitDialogsTest, ConversionInfoShowsTheUnitsOfADimensionAndAFactor) {
  TConvertInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.windowTitle(), "Unit Conversion Information");
  EXPECT_EQ(dlg.HelpContext, 182);
  EXPECT_FALSE(dlg.HelpBtn->isVisible());
  ASSERT_GT(dlg.DimensionBox->count(), 10);
  EXPECT_EQ(dlg.DimensionBox->currentRow(), 0);
  EXPECT_EQ(dlg.UnitsBox->item(0)->text(), "(L)");

  const int energy = RowOf(dlg.DimensionBox, "Energy");
  // Row 0 is selected when the dialog opens, so the match must lie below it for the click to
  // change the selection; this also catches the -1 of a missing row.
  ASSERT_GT(energy, 0);
  ClickRow(dlg.DimensionBox, energy);
  EXPECT_EQ(UnitDefinitions.LastDimensionIndex, energy);
  EXPECT_EQ(dlg.UnitsBox->item(0)->text(), "(L^2-M/T^2)");
  const int btu = RowOf(dlg.UnitsBox, "Btu");
  ClickRow(dlg.UnitsBox, btu);
  // The factor leads to the base SI units of the dimension: 1 Btu is 1055.06 J, and a joule is one
  // m^2-kg/sec^2.
  EXPECT_EQ(dlg.ConvValue->text(), "1 Btu = 1055.06 m^2-kg/sec^2");
  // The dimension text itself shows nothing.
  ClickRow(dlg.UnitsBox, 0);
  EXPECT_EQ(dlg.ConvValue->text(), "");
  EXPECT_TRUE(ui.boxes.empty());
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  // The next opening in the run starts on the dimension chosen last.
  TConvertInfoDlg again;
  // Nothing is passed from the first dialog to this one; the row comes from
  // UnitDefinitions.LastDimensionIndex, which the click on Energy set.
  again.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
  EXPECT_EQ(again.DimensionBox->currentRow(), energy);
  EXPECT_EQ(again.UnitsBox->item(0)->text(), "(L^2-M/T^2)");
}

TEST_F(UnitDialogsTest, ConversionInfoWithoutUnitsListsNothing) {
  // The list has to be emptied before the dialog is built. TearDown then frees it a second time,
  // so FreeUnitsList must accept a list that is already empty.
  FreeUnitsList();
  TConvertInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  EXPECT_EQ(dlg.DimensionBox->count(), 0);
  EXPECT_EQ(dlg.UnitsBox->count(), 0);
}

class NewConstantTest : public UnitDialogsTest {
 protected:
  void SetUp() override {
    UnitDialogsTest::SetUp();
    dlg = std::make_unique<TNewConstDlg>();
    dlg->show();
    dlg->activateWindow();
    // Keyboard focus needs an active window, and a later test checks which field has it. A fatal
    // failure here makes GoogleTest skip the test body but still run TearDown.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
  }
  void TearDown() override {
    // The dialog goes first, while the units and constants it works with still exist.
    dlg.reset();
    UnitDialogsTest::TearDown();
  }
  // Replaces the five name, value and unit fields and leaves the description alone. An empty
  // string leaves its field blank, which is how a test asks for that value to be converted.
  void Fill(const char* name, const char* si, const char* siUnits, const char* eng,
            const char* engUnits) {
    const std::pair<QLineEdit*, const char*> fields[] = {{dlg->NameE, name},
                                                         {dlg->SIValueE, si},
                                                         {dlg->SIUnitsE, siUnits},
                                                         {dlg->EngValueE, eng},
                                                         {dlg->EngUnitsE, engUnits}};
    for (const auto& [edit, text] : fields) {
      // Without this, text from an earlier case, or a value the dialog converted itself, would
      // stay in front of the typed text.
      edit->clear();
      testing::TypeInto(edit, text);
    }
  }
  std::string LastBox() const { return ui.boxes.empty() ? std::string() : ui.boxes.back().text; }

  std::unique_ptr<TNewConstDlg> dlg;
};

TEST_F(NewConstantTest, ConvertFillsTheMissingValueAndIsThenDisabled) {
  EXPECT_EQ(dlg->windowTitle(), "Add New Constant");
  EXPECT_EQ(dlg->HelpContext, 307);
  EXPECT_FALSE(dlg->ConvertBtn->isEnabled());
  Fill("R_u#", "8.314462618", "kJ/kmol-K", "", "Btu/lbmol-R");
  testing::TypeInto(dlg->DescriptE, "universal gas constant");
  EXPECT_TRUE(dlg->ConvertBtn->isEnabled());
  dlg->ConvertBtn->click();
  // Btu/lbmol-R is 4.1868 kJ/kmol-K, so 8.314462618 / 4.1868 = 1.985875 to the seven digits shown.
  EXPECT_EQ(dlg->EngValueE->text(), "1.985875E+00");
  EXPECT_FALSE(dlg->ConvertBtn->isEnabled());
  EXPECT_TRUE(ui.boxes.empty());

  dlg->OKBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  const TConstantRecord& c = dlg->NewConstant;
  EXPECT_EQ(c.Name, "R_u#");
  EXPECT_EQ(c.Description, "universal gas constant");
  EXPECT_EQ(c.SIValueText, "8.314462618");
  EXPECT_EQ(c.EnglishValueText, "1.985875E+00");
  // OK reads both values again, the converted one as it is shown.
  EXPECT_EQ(c.SIValue, 8.314462618L);
  EXPECT_EQ(c.EnglishValue, 1.985875L);
  EXPECT_EQ(c.SIUnits, "kJ/kmol-K");
  EXPECT_EQ(c.EnglishUnits, "Btu/lbmol-R");
}

TEST_F(NewConstantTest, TheEnglishValueAloneGivesTheSIValue) {
  // The blanks before the name must be trimmed, and OK must do the conversion itself, since
  // Convert is not clicked: 32.174 * 0.3048 = 9.806635.
  Fill("  g_c#", "", "m/s^2", "32.174", "ft/s^2");
  dlg->OKBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(dlg->NewConstant.Name, "g_c#");
  EXPECT_EQ(dlg->NewConstant.SIValueText, "9.806635E+00");
}

TEST_F(NewConstantTest, RefusedNamesAndUnitsKeepTheDialogOpen) {
  // Taken so that the case named r# collides with it: names are compared without regard to case.
  ConstantList.push_back(TConstantRecord{"R#", "gas constant", "8.314", "1.986", 8.314L, 1.986L,
                                         "kJ/kmol-K", "Btu/lbmol-R", 0});
  // One refused entry and the exact message it must raise. The rest of the entry is kept
  // acceptable, so the message can be traced to a single mistake; the English value stays blank in
  // all of them.
  struct Case {
    const char* name;
    const char* si;
    const char* siUnits;
    const char* eng;
    const char* engUnits;
    const char* box;
  } cases[] = {
      {"9g#", "1", "m", "", "ft",
       "Constant names must begin with a letter and end with the # character."},
      {"g", "1", "m", "", "ft",
       "Constant names must begin with a letter and end with the # character."},
      {"r#", "1", "m", "", "ft", "This constant name is already in use.  Choose another."},
      {"x#", "1", "m", "", "", "Please enter the English units."},
      {"x#", "1", "", "", "ft", "Please enter the SI units."},
      {"x#", "1", "J", "", "W",
       "Inconsistent units. J has dimensions of (L^2-M/T^2) and W has dimensions of "
       "(L^2-M/T^3)."},
      {"x#", "1", "wombat", "", "ft",
       "WOMBAT is not a recognized unit.  If you wish, you can add this unit definition to the "
       "Units file."},
      {"x#", "1.2.3", "m", "", "ft",
       "Error encountered in interpreting 1.2.3.  Check for illegal characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.siUnits + " " + c.engUnits);
    // Emptied for each case, so the size check below counts this case's messages alone and shows
    // that one mistake raises one box.
    ui.boxes.clear();
    Fill(c.name, c.si, c.siUnits, c.eng, c.engUnits);
    dlg->OKBtn->click();
    testing::SettleEvents();
    EXPECT_TRUE(dlg->isVisible());
    // The dialog has not been accepted yet in this test, so its result is still the initial 0.
    EXPECT_EQ(dlg->result(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, c.box);
    EXPECT_EQ(ui.boxes[0].kind, 4);
  }
  // The refused name is selected for retyping.
  Fill("9g#", "1", "m", "", "ft");
  dlg->OKBtn->click();
  testing::SettleEvents();
  EXPECT_EQ(QApplication::focusWidget(), dlg->NameE);
  EXPECT_EQ(dlg->NameE->selectedText(), "9g#");
  // An empty name only moves the focus to it.
  ui.boxes.clear();
  Fill("", "1", "m", "", "ft");
  dlg->OKBtn->click();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(NewConstantTest, InconsistentValuesAreAcceptedOnlyAfterYes) {
  // 1 m and 3.3 ft agree within 0.1 %: no question.
  Fill("a#", "1", "m", "3.2808", "ft");
  // 3.2808 ft is 0.999988 m, about 0.001 % from the 1 m entered.
  dlg->OKBtn->click();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(dlg->result(), QDialog::Accepted);

  // Accepting hid the dialog and left its result at Accepted. Without the reset, the check for 0
  // after the answer No would see the old result.
  dlg->setResult(0);
  dlg->show();
  Fill("b#", "1", "m", "3", "ft");
  // 3 ft is 0.9144 m, nearly 9 % short of 1 m, so the question must come up.
  ui.answers = {platform::mrNo};
  dlg->OKBtn->click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "The numerical values for SI and English units are inconsistent.  (KYV will "
            "automatically convert if one of the values is left blank.) Do you wish to accept "
            "these values?");
  EXPECT_EQ(dlg->result(), 0);
  ui.answers = {platform::mrYes};
  // The fields still hold the refused values; a second OK asks again, and this time the answer
  // lets them through.
  dlg->OKBtn->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // Yes keeps the value as typed and does not replace it with the converted 3.28084.
  EXPECT_EQ(dlg->NewConstant.EnglishValue, 3);
}

}  // namespace
}  // namespace kyv
