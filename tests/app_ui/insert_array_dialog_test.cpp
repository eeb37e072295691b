// The Insert/Modify Array dialog driven offscreen: the grid the user types
// into and the block it writes into the equations.

#include "app/ui/insert_array_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "support/model_fixture.h"
#include "support/qt_application.h"

namespace kyv::testing {
namespace {

// Works the array dialog against a plain vector in place of the equations: ReadLines and
// WriteLines are bound to lines, so the effect of OK is checked by comparing that vector. SetUp
// clears the static last name and bounds before FormActivate, because they outlive a dialog and
// could carry one test's array into the next.
class InsertArrayDialogTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    EnsureQApplication();
    dlg = std::make_unique<TInsertArrayDlg>();
    TInsertArrayDlg::InsertArrayLastName.clear();
    TInsertArrayDlg::InsertArrayBounds = {};
    dlg->ReadLines = [this] { return lines; };
    dlg->WriteLines = [this](const std::vector<std::string>& l) { lines = l; };
    dlg->FormActivate();
  }
  void Type(int row, int col, const QString& text) {
    // The table takes ownership of the item and deletes the one it replaces.
    dlg->Grid->setItem(row, col, new QTableWidgetItem(text));
  }
  std::unique_ptr<TInsertArrayDlg> dlg;
  std::vector<std::string> lines = {"x = 1"};
};

TEST_F(InsertArrayDialogTest, OkWritesTheBlockAndOkAgainReplacesIt) {
  dlg->ArrayNameList->setEditText("K");
  // Selecting first makes the typed digit replace the present count instead of adding to it.
  dlg->RowEdit->selectAll();
  QTest::keyClicks(dlg->RowEdit, "2");
  dlg->ColEdit->selectAll();
  QTest::keyClicks(dlg->ColEdit, "2");
  // The grid follows the keystrokes at once, before OK.
  ASSERT_EQ(dlg->Grid->rowCount(), 2);
  ASSERT_EQ(dlg->Grid->columnCount(), 2);
  EXPECT_EQ(dlg->Grid->horizontalHeaderItem(1)->text(), "K[i,2]");
  Type(0, 0, "4");
  Type(0, 1, "5");
  Type(1, 0, "6");
  Type(1, 1, "7");
  dlg->OKBtnClick();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  // The cells go row by row onto one line between the two marker lines.
  const std::vector<std::string> block = {"x = 1", "{Array K}",
                                          "K[1,1]=4;  K[1,2]=5;  K[2,1]=6;  K[2,2]=7",
                                          "{Array K end}"};
  EXPECT_EQ(lines, block);
  // The second OK has to find the block by its markers; otherwise K would be written twice.
  dlg->OKBtnClick();
  EXPECT_EQ(lines, block);
  // Only the cell items go, the grid stays 2 by 2. With no values left, OK removes the block
  // together with its markers.
  dlg->Grid->clearContents();
  dlg->OKBtnClick();
  EXPECT_EQ(lines, std::vector<std::string>{"x = 1"});
}

TEST_F(InsertArrayDialogTest, ThePromptAndBadNamesAreRefused) {
  ASSERT_EQ(dlg->ArrayNameList->currentText(), TInsertArrayDlg::kPrompt);
  EXPECT_EQ(dlg->Grid->horizontalHeaderItem(0)->text(), "Column 1");
  Type(0, 0, "1");
  dlg->OKBtnClick();
  dlg->ArrayNameList->setEditText("A[1]");
  dlg->OKBtnClick();
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Please enter the array name.");
  EXPECT_EQ(ui.boxes[1].text, "Please enter a valid name (without brackets) for the array.");
  EXPECT_EQ(lines, std::vector<std::string>{"x = 1"});
}

// The digits arrive one at a time, so the count passes through 5 and 50 before 500 is cut to 200,
// in the grid and in the edit field alike.
TEST_F(InsertArrayDialogTest, TypedCountsAreClamped) {
  dlg->ColEdit->selectAll();
  QTest::keyClicks(dlg->ColEdit, "500");
  EXPECT_EQ(dlg->Grid->columnCount(), 200);
  EXPECT_EQ(dlg->ColEdit->text(), "200");
}

}  // namespace
}  // namespace kyv::testing
