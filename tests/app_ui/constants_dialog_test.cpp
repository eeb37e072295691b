// The Constants dialog, driven offscreen.

#include "app/ui/constants_dialog.h"

#include <gtest/gtest.h>

#include "support/qt_application.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "core/errors.h"
#include "core/unit_system.h"
#include "support/fake_user_interface.h"
#include "support/program_folder.h"

namespace kyv {
namespace {

// Drives TConstantDlg without showing it, against a Constants.txt of three constants that is
// loaded into the global ConstantList. The tests click headers and buttons, then read back the
// grid, the list, the saved file or the clipboard. UnitSystem, ConstantList and the two static
// callbacks outlive a dialog, so they are put back after each test. UnitSystem has to be set
// before a dialog is built, because its columns are read straight after construction.
class ConstantsDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    UnitSystem = TUnitSystem{};
    folder.Write("Constants.txt",
                 "g#\tgravity\t9.80665\tm/s^2\t32.174\tft/s^2\n"
                 "R#\tgas constant\t8.314\tkJ/kmol-K\t1.986\tBtu/lbmol-R\n"
                 "c#\tspeed of light\t299792458\tm/s\t983571056\tft/s\n");
    LoadConstantsFile();
  }
  void TearDown() override {
    TConstantDlg::NewConstantDialog = nullptr;
    // The paste test's lambda captures a local counter by reference, so it must not stay installed
    // once that test has returned.
    TConstantDlg::PasteIntoEquations = nullptr;
    ConstantList.clear();
    UnitSystem = TUnitSystem{};
  }
  static std::vector<QString> Column(const TConstantDlg& dlg, int column) {
    std::vector<QString> texts;
    for (int row = 0; row < dlg.Grid->rowCount(); ++row)
      texts.push_back(dlg.Grid->item(row, column)->text());
    return texts;
  }
  static void ClickHeader(TConstantDlg& dlg, int column) {
    // Emitting the signal directly reaches the sort handler without a laid-out header or mouse
    // coordinates.
    emit dlg.Grid->horizontalHeader()->sectionClicked(column);
  }
  static bool AddElectron(TConstantRecord& c) {
    c.Name = "e#";
    c.Description = "elementary charge";
    c.SIValueText = c.EnglishValueText = "1.602E-19";
    c.SIValue = c.EnglishValue = 1.602E-19L;
    c.SIUnits = c.EnglishUnits = "C";
    return true;
  }

  testing::TempProgramFolder folder;
  testing::FakeUserInterface ui;
};

TEST_F(ConstantsDialogTest, ColumnsFollowTheUnitSystemAndHeadersSort) {
  UnitSystem.English = 1;
  TConstantDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Constants");
  EXPECT_TRUE(dlg.StoreBtn->isHidden());
  // No header has been clicked yet: the opening order is by description, although the file lists
  // gravity first.
  EXPECT_EQ(Column(dlg, 1), (std::vector<QString>{"gas constant", "gravity", "speed of light"}));
  EXPECT_EQ(Column(dlg, 2), (std::vector<QString>{"1.986", "32.174", "983571056"}));
  EXPECT_EQ(Column(dlg, 3), (std::vector<QString>{"Btu/lbmol-R", "ft/s^2", "ft/s"}));

  ClickHeader(dlg, 2);
  EXPECT_EQ(Column(dlg, 0), (std::vector<QString>{"R#", "g#", "c#"}));
  ClickHeader(dlg, 2);
  EXPECT_EQ(Column(dlg, 0), (std::vector<QString>{"c#", "g#", "R#"}));
  EXPECT_EQ(dlg.ConstantSortDirection, -1);
  // A different column starts ascending again, even though the last sort ran descending.
  ClickHeader(dlg, 0);
  EXPECT_EQ(Column(dlg, 0), (std::vector<QString>{"c#", "g#", "R#"}));  // "C#" < "G#" < "R#"
  EXPECT_EQ(dlg.ConstantSortDirection, 1);
  // Sorting reorders ConstantList itself, not only the rows shown.
  EXPECT_EQ(ConstantList[0].Name, "c#");
}

TEST_F(ConstantsDialogTest, AddThenDoneDropsTheConstantAddThenStoreKeepsIt) {
  TConstantDlg::NewConstantDialog = AddElectron;
  {
    TConstantDlg dlg;
    ClickHeader(dlg, 0);  // the order before the dialog comes back too
    dlg.AddBtn->click();
    EXPECT_EQ(dlg.Grid->rowCount(), 4);
    // Row 3 is the end of the grid; sorted by name, e# would come at row 1, after c#.
    EXPECT_EQ(dlg.Grid->currentRow(), 3);
    EXPECT_TRUE(dlg.PasteBtn->isHidden());
    EXPECT_FALSE(dlg.StoreBtn->isHidden());
    EXPECT_EQ(dlg.CancelBtn->text(), "Cancel");
    dlg.CancelBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
  ASSERT_EQ(ConstantList.size(), 3u);
  // R# leads in description order; the name order clicked above would put c# first.
  EXPECT_EQ(ConstantList[0].Name, "R#");

  TConstantDlg dlg;
  dlg.AddBtn->click();
  dlg.StoreBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(ConstantList.size(), 4u);
  // Fields run name, description, SI value and units, then English value and units, so the charge
  // appears twice.
  EXPECT_NE(folder.Read("Constants.txt").find("e#\telementary charge\t1.602E-19\tC\t1.602E-19\tC\n"),
            std::string::npos);
}

TEST_F(ConstantsDialogTest, AddIsDisabledInAReadOnlyProgramFolder) {
  AppState.FolderWritable = false;
  TConstantDlg dlg;
  EXPECT_FALSE(dlg.AddBtn->isEnabled());
}

TEST_F(ConstantsDialogTest, PastePutsTheNameOnTheClipboardForTheEquations) {
  int pastes = 0;
  TConstantDlg::PasteIntoEquations = [&] { ++pastes; };
  TConstantDlg dlg;
  // Row 1 in the opening description order is gravity, hence g# below.
  dlg.Grid->selectRow(1);
  dlg.PasteBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(ui.clipboard, "g#");
  EXPECT_EQ(pastes, 1);
}

}  // namespace
}  // namespace kyv
