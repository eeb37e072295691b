// The check-list dialog over the items' output-selection flags.

#include "printing/ui/print_select_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <fstream>
#include <sstream>

#include "core/app_state.h"
#include "support/program_folder.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// The items hold raw pointers into flags_ and saved_, so what the dialog writes on OK can be read
// straight from the fixture. Each test's dialog is a local and is gone before these arrays are.
class PrintSelectDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    flags_ = {0, 1, 1, 0};
    saved_ = {9, 9, 9, 9};
  }
  std::vector<TSelectItem> Tables() {
    std::vector<TSelectItem> items;
    for (std::size_t i = 0; i < 4; ++i)
      items.push_back({"Table " + std::to_string(i + 1), &flags_[i], &saved_[i]});
    return items;
  }
  std::array<uint8_t, 4> flags_{};
  std::array<uint8_t, 4> saved_{};
};

TEST_F(PrintSelectDialogTest, OkWritesTheChecksAndCancelKeepsTheSelection) {
  struct Case {
    const char* name;
    std::function<void(TPrintSelectDlg&)> act;
    std::array<uint8_t, 4> flags;
    // The rows expect 0 for nothing checked, 1 for everything and 2 for a mix; after Cancel it is
    // 2 because two of the four flags are still set.
    uint8_t state;
  };
  const std::vector<Case> cases = {
      {"None + OK", [](TPrintSelectDlg& d) { d.NoneButton->click(); d.OKBtn->click(); },
       {0, 0, 0, 0}, 0},
      {"All + OK", [](TPrintSelectDlg& d) { d.AllButton->click(); d.OKBtn->click(); },
       {1, 1, 1, 1}, 1},
      {"change + Cancel", [](TPrintSelectDlg& d) { d.AllButton->click(); d.CancelBtn->click(); },
       {0, 1, 1, 0}, 2},
      {"OK as it stands", [](TPrintSelectDlg& d) { d.OKBtn->click(); }, {0, 1, 1, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OK in the case before has written into flags_, and SetUp runs once for the whole test, so
    // the start is put back here.
    flags_ = {0, 1, 1, 0};
    TPrintSelectDlg dlg;
    dlg.Items = Tables();
    dlg.ListKind = 4;
    dlg.TableKind = 1;
    // The dialog is never shown, so the test activates it itself, after the items and kinds that
    // the title and rows depend on are in place.
    dlg.FormActivate();
    EXPECT_EQ(dlg.windowTitle(), "Select Parametric Tables to print");
    ASSERT_EQ(dlg.ListBox->count(), 4);
    EXPECT_EQ(dlg.ListBox->item(1)->text(), "Table 2");
    EXPECT_EQ(dlg.SelectedAtOpen, 2);
    c.act(dlg);
    EXPECT_EQ(flags_, c.flags);
    EXPECT_EQ(dlg.SelectionState, c.state);
  }
}

TEST_F(PrintSelectDialogTest, IntegralTablesStopAtOneHundred) {
  // The selection array is global and may hold marks from another test. Run k + 1 uses slot k + 1,
  // so slot 0 belongs to no run, and runs past the maximum get a null flag that OK has to pass
  // over.
  IntegralTableSelection.fill(0);
  TPrintSelectDlg dlg;
  for (std::size_t k = 0; k < 120; ++k)
    dlg.Items.push_back({"Run " + std::to_string(k + 1),
                         k < kMaxIntegralSelection ? &IntegralTableSelection[k + 1] : nullptr,
                         nullptr});
  dlg.ListKind = 10;
  dlg.FormActivate();
  ASSERT_EQ(dlg.ListBox->count(), 120);
  dlg.AllButton->click();
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.SelectedAtOpen, 100);
  EXPECT_EQ(IntegralTableSelection[100], 1);
  EXPECT_EQ(IntegralTableSelection[0], 0);
}

TEST_F(PrintSelectDialogTest, TheDialogKeepsItsSmallestSize) {
  TPrintSelectDlg dlg;
  dlg.Items = Tables();
  dlg.ListKind = 4;
  dlg.FormActivate();
  dlg.resize(100, 50);
  const int ppi = dlg.screen() ? static_cast<int>(dlg.screen()->logicalDotsPerInch()) : 96;
  // Multiplying before dividing keeps the scale in integers: at 120 dots per inch 340 * 120 / 96
  // gives 425, while 120 / 96 taken first would give 1.
  EXPECT_EQ(dlg.width(), ppi * 340 / 96);
  EXPECT_EQ(dlg.height(), ppi * 168 / 96);
}

TEST(PrintSelectTest, PlotsWithoutCaptionAreNumbered) {
  EXPECT_EQ(PlotItemText("", 3), "Plot 3");
  EXPECT_EQ(PlotItemText("Pressure", 3), "Pressure");
}

TEST(PrintSelectTest, LibraryListReadAndWrittenBack) {
  testing::EnsureQApplication();
  testing::TempProgramFolder folder;
  const std::string prefix = AppState.ProgramDir + "/USERLIB/";
  // Four lines give two rows: the two-letter line is no entry, and the second pumps.lib is a
  // duplicate. The list is sorted, so Alpha.lib comes first, and OK writes that order back with
  // the mark in upper case.
  folder.Write("USERLIB/LibraryManager.txt",
               prefix + "pumps.lib y\n" + "ab\n" + prefix + "Alpha.lib N\n" + prefix + "pumps.lib y\n");
  TPrintSelectDlg dlg;
  dlg.ListKind = kLibraryListKind;
  dlg.FormActivate();
  EXPECT_EQ(dlg.windowTitle(), "Indicate files in \\USERLIB that automatically load");
  ASSERT_EQ(dlg.ListBox->count(), 2);
  EXPECT_EQ(dlg.ListBox->item(0)->text(), "Alpha.lib");
  EXPECT_EQ(dlg.ListBox->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(dlg.ListBox->item(1)->text(), "pumps.lib");
  EXPECT_EQ(dlg.ListBox->item(1)->checkState(), Qt::Checked);
  dlg.OKBtn->click();
  std::ifstream in(LibraryListFile(AppState.ProgramDir));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), prefix + "Alpha.lib N\n" + prefix + "pumps.lib Y\n");
}

}  // namespace
}  // namespace kyv
