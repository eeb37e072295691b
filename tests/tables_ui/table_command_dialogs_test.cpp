// The Tables menu's dialogs and file commands as a user drives them: the
// New Parametric Table dialog's lists and buttons, Insert/Delete Runs
// refusing a row beyond the table, the Delete Tables caption, and opening
// and saving Lookup tables through a scripted file dialog.

#include "tables/ui/table_command_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/engine_hooks.h"
#include "app/startup.h"
#include "app/ui/model_commands.h"
#include "app/ui/table_menu_commands.h"
#include "core/automation_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "model/variables.h"
#include "support/fake_user_interface.h"
#include "support/model_fixture.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/ui/table_window.h"

namespace kyv::testing {
namespace {

// Drives the table dialogs and the Lookup file commands through their own widgets, without a real
// file dialog or message box. SetUp replaces the file dialog with a runner that hands out the
// names queued in `answers`, and sends macro lines to `lines`; boxes and beeps are counted in
// `ui`. Tests queue their answers first, then click, type or call the command, and read the
// outcome from the dialog, the global Tables and these recorders. Because hooks, options and
// tables are global, SetUp and TearDown put them back around every test.
class TableCommandDialogsTest : public ModelTest {
 protected:
  FakeUserInterface ui;
  std::deque<std::string> answers;
  // Static, so the lambda installed in SetUp can append to it without capturing the fixture; it
  // therefore outlives a test and is cleared in SetUp.
  static inline std::vector<std::string> lines;
  std::filesystem::path folder;

  void SetUp() override {
    EnsureQApplication();
    ModelTest::SetUp();
    // Undo steps are kept per table kind outside the fixture, so steps left by an earlier test are
    // dropped here.
    for (int32_t k = tkParametric; k <= tkIntegral; ++k) DisposeUndo(k);
    InstallTableWindows(nullptr);
    Options.TableSumRow = 0;
    // Each call takes one name from the front of the queue; with the queue empty it returns false
    // and names no file. A test must therefore queue a name before every command that asks for
    // one.
    FileDialogRunner() = [this](QWidget*, const TFileRequest&, TFileAnswer& a) {
      if (answers.empty()) return false;
      a.Names = {answers.front()};
      answers.pop_front();
      return true;
    };
    lines.clear();
    Automation.AppendMacroLine = [](const std::string& line) { lines.push_back(line); };
    // The process id keeps test processes running at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() /
             ("kyv_table_commands_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    DisposeTableWindows();
    // The test's runner captures this fixture, so it has to be replaced before the fixture is
    // destroyed.
    FileDialogRunner() = &RunQtFileDialog;
    Automation.MacroRecording = false;
    Automation.AppendMacroLine = nullptr;
    ModelTest::TearDown();
    // Widgets released with deleteLater wait for an event loop to delete them; sending the
    // deferred deletes now destroys them within this test instead of during a later one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TableViewHooks = TTableViewHooks{};
    std::filesystem::remove_all(folder);
  }
  std::string File(const std::string& name) { return (folder / name).string(); }
};

TEST_F(TableCommandDialogsTest, NewTableDialogMovesVariablesAndMakesTheTable) {
  for (const char* n : {"d", "A", "X[1]"}) FindOrAddVariable(n, 0);
  TNewTableDlg dlg(false, true, -1);
  EXPECT_EQ(dlg.windowTitle(), "New Parametric Table");
  EXPECT_EQ(dlg.TableNameEdit->text(), "Table 1");
  EXPECT_EQ(dlg.SpinRuns->maximum(), 99999);
  // Three variables exist, but the array element X[1] stays out of the list until ShowArrayVars is
  // clicked.
  ASSERT_EQ(dlg.VarList->count(), 2);
  EXPECT_FALSE(dlg.OKBtn->isEnabled());
  EXPECT_FALSE(dlg.IncludeBtn->isEnabled());
  dlg.ShowArrayVars->click();
  EXPECT_EQ(dlg.VarList->count(), 3);
  dlg.VarList->item(0)->setSelected(true);
  dlg.VarList->item(1)->setSelected(true);
  EXPECT_TRUE(dlg.IncludeBtn->isEnabled());
  dlg.IncludeBtn->click();
  ASSERT_EQ(dlg.TableList->count(), 2);
  EXPECT_EQ(dlg.TableList->item(1)->text(), "A");
  EXPECT_TRUE(dlg.OKBtn->isEnabled());
  dlg.SpinRuns->setValue(5);
  // Recording starts just before OK, so the only line expected is the one for making the table.
  Automation.MacroRecording = true;
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Tables.TableRows[tkParametric], 5);
  // The line holds the quoted name, the run count and then each column's name followed by a space,
  // which is why the text ends in one.
  EXPECT_EQ(lines, std::vector<std::string>{"NewTable 'Table 1'  Runs=5 d A "});
  EXPECT_NE(TableWindow(tkParametric), nullptr);
}

// Enter on the equations' variables takes the chosen ones into the table, as
// a double-click does; with none chosen it is OK's, and the table is made.
TEST_F(TableCommandDialogsTest, EnterOnTheEquationsVariablesAddsThemThenMakesTheTable) {
  for (const char* n : {"d", "A", "T"}) FindOrAddVariable(n, 0);
  TNewTableDlg dlg(false, true, -1);
  dlg.show();
  // QApplication::focusWidget() reports a widget only in the active window, so the focus checks
  // need the dialog activated first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  QListWidget* list = dlg.VarList;
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  ASSERT_EQ(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(dlg.TableList->count(), 1);
  EXPECT_EQ(dlg.TableList->item(0)->text(), "A");
  EXPECT_TRUE(dlg.isVisible());
  QTest::keyClick(list, Qt::Key_Down);  // keyboard choice, then Enter of the keypad
  ASSERT_EQ(list->selectedItems().size(), 1);
  // The name is read from the list instead of assumed, because the item that Down reaches depends
  // on the current row left by the first addition.
  const QString second = list->selectedItems().front()->text();
  QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(dlg.TableList->count(), 2);
  EXPECT_EQ(dlg.TableList->item(1)->text(), second);
  ASSERT_TRUE(list->selectedItems().isEmpty());
  // Nothing is selected now, so this third Enter acts as OK and makes the table with the two
  // columns added before.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Tables.TableCols[tkParametric], 2);
}

// Tab follows the layout: name, runs, the two lists, the buttons under them, OK and Cancel.
TEST_F(TableCommandDialogsTest, NewTableDialogTabOrderFollowsTheLayout) {
  for (const char* n : {"d", "A"}) FindOrAddVariable(n, 0);
  TNewTableDlg dlg(false, true, -1);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.VarList->item(0)->setSelected(true);
  dlg.IncludeBtn->click();
  // A selected table column enables ExcludeBtn, which puts it among the Tab stops; the variable
  // added above does the same for OK.
  dlg.TableList->item(0)->setSelected(true);
  dlg.TableNameEdit->setFocus();
  std::vector<std::string> walk;
  // There are eight stops; the ninth step shows that Tab wraps round to the name again.
  for (int k = 0; k < 9; ++k) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    walk.push_back(focus->objectName().toStdString());
    QTest::keyClick(focus, Qt::Key_Tab);
  }
  // Add is disabled with nothing chosen in the first list, and is passed over.
  EXPECT_EQ(walk, (std::vector<std::string>{"TableNameEdit", "SpinRuns", "VarList", "TableList",
                                             "ExcludeBtn", "ShowArrayVars", "OKBtn", "CancelBtn",
                                             "TableNameEdit"}));
}

// Alter Values opens on the column to fill; a value left empty is named in a
// box and keeps the focus, and nothing is filled until it is given.
TEST_F(TableCommandDialogsTest, AlterValuesStartsAtTheColumnsAndNamesAnEmptyValue) {
  const auto d = static_cast<int16_t>(FindOrAddVariable("d", 0));
  const auto a = static_cast<int16_t>(FindOrAddVariable("A", 0));
  ASSERT_TRUE(NewTable(tkParametric, 3, 2, "T", {d, a}));
  TAlterValuesDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  EXPECT_EQ(QApplication::focusWidget(), dlg.ListBox);
  EXPECT_EQ(dlg.ListBox->currentRow(), 0);

  // One refused entry: the two texts typed, the box expected (null when there is none) and the
  // object name of the edit that must end up with the focus.
  struct Case {
    const char* first;
    const char* incOrLast;
    const char* box;
    const char* focused;
  };
  // Spaces alone count as empty, so the second case gets the same box as the first.
  const Case cases[] = {
      {"", "1", "Please enter the first value.", "FirstValue"},
      {"  ", "1", "Please enter the first value.", "FirstValue"},
      {"1", "", "Please enter the increment.", "IncorLast"},
      {"abc", "1", nullptr, "FirstValue"},  // not empty: the beep says it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("first '") + c.first + "', increment '" + c.incOrLast + "'");
    ui.boxes.clear();
    dlg.FirstValue->setText(c.first);
    dlg.IncorLast->setText(c.incOrLast);
    // The focus goes back to the list before each case, so finding it in an edit afterwards proves
    // that the refusal moved it there.
    dlg.ListBox->setFocus();
    QTest::keyClick(dlg.ListBox, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(ui.boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(ui.boxes[0].text, c.box);
    }
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focused);
    // Entered stays 0 in the first row, so the refused entry has filled nothing.
    EXPECT_EQ(Tables.Display(tkParametric).Shown->Columns[0]->Entered[0], 0);
  }
  // With index 0 the second value is the last value instead of the increment, and the box for an
  // empty one changes its wording to match.
  dlg.LastIncBox->setCurrentIndex(0);
  dlg.FirstValue->setText("1");
  dlg.IncorLast->clear();
  ui.boxes.clear();
  dlg.Apply->click();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Please enter the last value.");
  dlg.IncorLast->setText("5");
  // From 1 to 5 over three runs the step is 2, giving 1, 3, 5; the third run therefore holds 5.
  QTest::keyClick(dlg.IncorLast, Qt::Key_Return);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Columns[0]->Values[2], 5);
}

TEST_F(TableCommandDialogsTest, InsertRunsDialogKeepsAnAfterRowBeyondTheTableForMending) {
  ASSERT_TRUE(NewTable(tkLookup, 4, 2, "L"));
  TInsertRunsDlg dlg(tkLookup);
  EXPECT_EQ(dlg.windowTitle(), "Insert or Delete Lookup Table Rows");
  EXPECT_EQ(dlg.Attop->text(), "At top");
  dlg.DeleteButton->click();
  EXPECT_EQ(dlg.Atbottom->text(), "From the bottom");
  dlg.InsertButton->click();
  // The row number can be edited only while AfterRow is the chosen position.
  EXPECT_FALSE(dlg.AfterRowEdit->isEnabled());
  dlg.AfterRow->click();
  EXPECT_TRUE(dlg.AfterRowEdit->isEnabled());
  // The edit accepts 9 although the table has 4 rows; the refusal comes from OK, with a beep and
  // the BadAfter result.
  dlg.AfterRowEdit->setValue(9);
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.Result, TReshapeResult::BadAfter);
  // A QDialog result is 0 until the dialog is finished, so this shows it was not accepted.
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_EQ(ui.beeps, 1);
  // Row 4 is the last row and still valid: two rows inserted after it make 4 + 2 = 6.
  dlg.AfterRowEdit->setValue(4);
  dlg.RowsEdit->setValue(2);
  dlg.OKBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Tables.TableRows[tkLookup], 6);
}

TEST_F(TableCommandDialogsTest, DeleteDialogCaptionFollowsTheSelection) {
  for (const char* n : {"One", "Two"}) ASSERT_TRUE(NewTable(tkLookup, 2, 2, n));
  TDeleteTableDlg dlg(tkLookup);
  ASSERT_TRUE(dlg.HasTables);
  // The caption counts the selected tables and is singular only for 1; the two spaces before
  // "table" belong to the text.
  EXPECT_EQ(dlg.windowTitle(), "Delete 1 Lookup  table");
  EXPECT_TRUE(dlg.TableListBox->item(1)->isSelected());
  dlg.TableListBox->item(1)->setSelected(false);
  EXPECT_EQ(dlg.windowTitle(), "Delete 0 Lookup  tables");
  EXPECT_FALSE(dlg.Delete->isEnabled());
  // Only the first table is selected at this point, so "Two" must survive the deletion.
  dlg.TableListBox->item(0)->setSelected(true);
  dlg.Delete->click();
  ASSERT_EQ(Tables.List(tkLookup).size(), 1u);
  EXPECT_EQ(Tables.List(tkLookup)[0]->Name, "Two");
}

TEST_F(TableCommandDialogsTest, SavedTextTableOpensAsANewTabAndAClashCanBeCancelled) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Steam"));
  TTableColumn& x = *DisplayedColumn(tkLookup, 1);
  TTableColumn& y = *DisplayedColumn(tkLookup, 2);
  x.Header = "x";
  // A style and digit count are set so that the reopened table can show that the text file carries
  // the format as well as the values.
  x.FormatStyle = 1;
  x.FormatDigits = 2;
  y.Header = "y\r[m]";
  for (int32_t r = 1; r <= 3; ++r) {
    // SetmyCell counts columns and rows from 1, while Columns and Values count from 0: row 2 here
    // is 2 * 1.5 = 3.0 and is read back below as Values[1].
    SetmyCell(tkLookup, 0, -1, 1, 1, r, r * 1.5);
    SetmyCell(tkLookup, 0, -1, 1, 2, r, r * 100.0);
  }
  answers = {File("DATA.TXT")};
  SaveLookupTableCommand(nullptr);
  ASSERT_TRUE(std::filesystem::exists(File("DATA.TXT")));

  // Recording begins after the save, so `lines` holds the opening alone.
  Automation.MacroRecording = true;
  answers = {File("DATA.TXT")};
  OpenLookupTableCommand(nullptr);
  ASSERT_EQ(Tables.List(tkLookup).size(), 2u);
  const TTableEntry& opened = *Tables.List(tkLookup)[1];
  // The new table is named after the file, without folder or extension.
  EXPECT_EQ(opened.Name, "DATA");
  ASSERT_EQ(opened.Columns.size(), 2u);
  EXPECT_EQ(opened.Columns[0]->Header, "x");
  EXPECT_EQ(opened.Columns[0]->FormatStyle, 1);
  EXPECT_EQ(opened.Columns[0]->FormatDigits, 2);
  EXPECT_EQ(opened.Columns[1]->Header, "y\r[m]");
  EXPECT_EQ(opened.Columns[1]->Values[2], 300.0);
  EXPECT_EQ(opened.Columns[0]->Values[1], 3.0);
  EXPECT_EQ(lines, std::vector<std::string>{"OpenLookup " + File("DATA.TXT")});

  // Opening it again asks about the table of that name; Cancel keeps the old one.
  ui.answers = {platform::mrCancel};
  // The earlier opening used up its queued name, so the same file is queued again.
  answers = {File("DATA.TXT")};
  OpenLookupTableCommand(nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "A Lookup table with name DATA exists.  Delete the existing table?");
  EXPECT_EQ(Tables.List(tkLookup).size(), 2u);
  EXPECT_EQ(Tables.List(tkLookup)[1]->Name, "DATA");
  // The count is still 1: the cancelled opening added no macro line.
  EXPECT_EQ(lines.size(), 1u);

  // A missing ".LKT" file is reported here, with no macro line.
  answers = {File("NONE.LKT")};
  OpenLookupTableCommand(nullptr);
  ASSERT_EQ(ui.boxes.size(), 2u);
  // Message 374 takes the file name from this argument, so it is set before the expected text is
  // built.
  Err.MessageArgs[0] = File("NONE.LKT");
  EXPECT_EQ(ui.boxes[1].text, GetMessageText(374));
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(Tables.List(tkLookup).size(), 2u);

  // A CSV file holding a non-number is refused with the reading's message.
  std::ofstream(File("BAD.CSV"), std::ios::binary) << "1.5,abc,\r\n";
  answers = {File("BAD.CSV")};
  OpenLookupTableCommand(nullptr);
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[2].text, "Row 1, column 2 of " + File("BAD.CSV") +
                                  " holds \"abc\" where a number is expected: a lookup file holds numbers, and "
                                  "text only in single quotes.");
  EXPECT_EQ(Tables.List(tkLookup).size(), 2u);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TableCommandDialogsTest, ABinaryLookupFileOpensAgainUnderItsNameWithItsValues) {
  InstallEngineHooks();
  ASSERT_TRUE(NewTable(tkLookup, 2, 2, "Steam"));
  // The second column gets 7.25 and 14.5; the checks below read 14.5 as Columns[1]->Values[1].
  for (int32_t r = 1; r <= 2; ++r) SetmyCell(tkLookup, 0, -1, 1, 2, r, r * 7.25);
  answers = {File("DATA")};  // no extension typed: the first type offered, ".LKT"
  SaveLookupTableCommand(nullptr);
  ASSERT_TRUE(std::filesystem::exists(File("DATA.LKT")));
  answers = {File("DATA.LKT")};
  OpenLookupTableCommand(nullptr);
  ASSERT_EQ(Tables.List(tkLookup).size(), 2u);
  EXPECT_EQ(Tables.List(tkLookup)[1]->Name, "DATA");
  EXPECT_EQ(Tables.List(tkLookup)[1]->Columns[1]->Values[1], 14.5);
  // Cancelling the name clash must leave the table opened earlier in place with its values.
  ui.answers = {platform::mrCancel};
  answers = {File("DATA.LKT")};
  OpenLookupTableCommand(nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "A Lookup table with name DATA exists.  Delete the existing table?");
  ASSERT_EQ(Tables.List(tkLookup).size(), 2u);
  EXPECT_EQ(Tables.List(tkLookup)[1]->Columns[1]->Values[1], 14.5);
}

}  // namespace
}  // namespace kyv::testing
