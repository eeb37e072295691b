// The Variable Information and Default Variable Information dialogs and the
// Residuals window, driven offscreen as a user would.

#include "platform/qt/focus_style.h"
#include "results/ui/var_info_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "core/automation_state.h"
#include "core/files.h"
#include "core/number_format.h"
#include "results/ui/default_info_dialog.h"
#include "results/ui/residuals_window.h"
#include "solver/solver_fixture.h"
#include "tables/arrays_table.h"
#include "tables/table_cells.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

std::vector<std::string> recordedLines;
void RecordLine(const std::string& line) { recordedLines.push_back(line); }

class VarInfoDialogTest : public testing::SolverTest {
 protected:
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
  void SetUp() override {
    testing::SolverTest::SetUp();
    recordedLines.clear();
  }
  void TearDown() override {
    DisposeAll(tkParametric);
    DisposeAll(tkArrays);
    Automation = TAutomationState{};
    testing::SolverTest::TearDown();
  }
  std::string Cell(TVarInfoDlg& dlg, int row, int col) {
    return dlg.Grid->item(row, col)->text().toStdString();
  }
  int RowOf(TVarInfoDlg& dlg, const std::string& name) {
    for (int r = 0; r < dlg.Grid->rowCount(); ++r)
      if (Cell(dlg, r, 0) == name) return r;
    return -1;
  }
  // Types into a cell through the grid's editor and presses Enter (or
  // leaves the editor open, for a click elsewhere to end).
  void Type(TVarInfoDlg& dlg, int row, int col, const char* text, bool enter = true) {
    dlg.Grid->setCurrentCell(row, col);
    dlg.Grid->editItem(dlg.Grid->item(row, col));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : dlg.Grid->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;  // an ended editor lingers until deleted
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (enter) QTest::keyClick(editor, Qt::Key_Return);
  }
};

TEST_F(VarInfoDialogTest, LimitsGuessesLinksAndPendingNames) {
  CompileOnly("X = a + b\na = 1\nb = 2\nz = 3");
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const int x = RowOf(dlg, "X");
  ASSERT_GE(x, 0);
  Type(dlg, x, 2, "-INF");
  EXPECT_EQ(Var("X")->Lower, -InfiniteValue);
  EXPECT_EQ(Cell(dlg, x, 2), "-infinity");
  Type(dlg, x, 3, "1e3");
  EXPECT_EQ(Var("X")->Upper, 1000);

  // A guess given as a listed variable's name links it.
  Type(dlg, x, 1, "b");
  EXPECT_EQ(Var("X")->GuessSource, FindVariableIndex("b"));
  EXPECT_EQ(Cell(dlg, x, 1), "b");

  // A name that is not listed leaves a pending cell: OK beeps and stays.
  Type(dlg, x, 1, "nothere", false);
  ui.now += 5000;
  const int beeps = ui.beeps;
  QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_GT(ui.beeps, beeps);
  EXPECT_EQ(dlg.Grid->currentRow(), x);
  EXPECT_EQ(dlg.Grid->currentColumn(), 1);
  Type(dlg, x, 1, "5");
  EXPECT_EQ(Var("X")->Guess, 5);
  EXPECT_EQ(Var("X")->GuessSource, 0);
  // Enter is OK.
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A guess typed for the variable a CALL binds to a Subprogram's output is
// that output's guess when the Subprogram is called once: -3 asks for the
// root -2, the default guess 1 finds 2.
TEST_F(VarInfoDialogTest, AGuessOfTheCallsVariableReachesASubprogramCalledOnce) {
  const std::string model = "SUBPROGRAM Sq(a : x)\nx^2 = a\nEND\nCALL Sq(4 : y)\n";
  CompileOnly(model);
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const int y = RowOf(dlg, "y");
  ASSERT_GE(y, 0);
  Type(dlg, y, 1, "-3");
  ASSERT_TRUE(dlg.OKBtnClick());
  Solve(model);
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_NEAR(static_cast<double>(Value("y")), -2, 1E-6);
}

// The dialog opens for its variables: the keys go to the grid, so that
// Down walks the rows at once.
TEST_F(VarInfoDialogTest, TheGridHasTheFocusWhenTheDialogOpens) {
  CompileOnly("a = 1\nb = 2\nc = 3");
  TVarInfoDlg dlg;
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  EXPECT_EQ(QApplication::focusWidget(), dlg.Grid);
  const int row = dlg.Grid->currentRow();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_GT(dlg.Grid->currentRow(), row);
}

// Every column fits the dialog as it first opens: the narrow digits and
// format columns stay narrow, the Units column is seen whole and nothing
// scrolls sideways when a units cell is edited.
TEST_F(VarInfoDialogTest, AllColumnsFitWithoutScrollingSideways) {
  std::string model;
  for (int i = 1; i <= 30; ++i) model += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  CompileOnly(model);
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QApplication::processEvents();
  EXPECT_EQ(dlg.Grid->horizontalScrollBar()->maximum(), 0);
  for (int c : {5, 6}) EXPECT_EQ(dlg.Grid->columnWidth(c), 18) << c;
  EXPECT_GE(dlg.Grid->columnWidth(7), 80);
}

// The height of a scroll bar's drawn thumb: the middle of the rows of its
// darkest pixels down the bar's centre, the arrows left out.
int DrawnThumbCentre(QScrollBar* bar) {
  const QImage image = bar->grab().toImage();
  const int x = image.width() / 2, arrow = image.width();
  int darkest = 255, lightest = 0;
  std::vector<int> grey;
  for (int y = arrow; y < image.height() - arrow; ++y) {
    grey.push_back(qGray(image.pixel(x, y)));
    darkest = std::min(darkest, grey.back()), lightest = std::max(lightest, grey.back());
  }
  long sum = 0, n = 0;
  for (std::size_t i = 0; i < grey.size(); ++i)
    if (grey[i] < (darkest + lightest) / 2) sum += static_cast<long>(i) + arrow, ++n;
  return n > 0 ? static_cast<int>(sum / n) : -1;
}

// The vertical scroll bar follows the list, as drawn too: with the first
// variable at the top the thumb is drawn at the top, at the end at the
// bottom, and dragging the thumb down brings later variables into view.
TEST_F(VarInfoDialogTest, TheVerticalScrollBarShowsAndMovesTheListTheRightWay) {
  std::string model;
  for (int i = 1; i <= 25; ++i) model += "v[" + std::to_string(i) + "] = " + std::to_string(i) + "\n";
  CompileOnly(model);
  TFocusMarkStyle style;  // the program's style
  TVarInfoDlg dlg;
  dlg.ShowArrayElmtsCB->setChecked(true);
  dlg.SetSize();
  QScrollBar* bar = dlg.Grid->verticalScrollBar();
  bar->setStyle(&style);
  dlg.resize(dlg.width(), 360);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  QApplication::processEvents();
  ASSERT_EQ(dlg.Grid->rowCount(), 25);
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(dlg.Grid->rowAt(0), 0);
  const int top = DrawnThumbCentre(bar);
  ASSERT_GT(top, 0) << "no thumb drawn";
  EXPECT_LT(top, bar->height() / 2) << "thumb drawn low with the list at its top";

  // Dragging the drawn thumb down scrolls the list down (the events go to the
  // bar itself, so no earlier click can make the press a double click).
  const auto send = [bar](QEvent::Type type, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(bar->width() / 2, y);
    QMouseEvent e(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
  };
  send(QEvent::MouseButtonPress, top, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, top + 20, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, top + 40, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, top + 40, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(dlg.Grid->rowAt(0), bar->value());

  bar->setValue(bar->maximum());
  QApplication::processEvents();
  // The last row whole at the bottom: the top row may show in part.
  EXPECT_GE(dlg.Grid->rowAt(0), bar->maximum() - 1);
  EXPECT_GT(DrawnThumbCentre(bar), bar->height() / 2) << "thumb drawn high with the list at its end";
}

TEST_F(VarInfoDialogTest, ShiftCtrlStylesReachTheRowsBelowAndOnlyFormatsAreRecorded) {
  CompileOnly("X = a + b\na = 1\nb = 2\nz = 3");
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = &RecordLine;
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  ASSERT_EQ(dlg.Grid->rowCount(), 4);
  dlg.ChooseStyle(2, 1, Qt::ShiftModifier | Qt::ControlModifier);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Cell(dlg, r, 4), r >= 2 ? "F" : "A") << r;
  dlg.ChooseDisplay(2, 3);
  EXPECT_EQ(Cell(dlg, 2, 6), "B");
  EXPECT_EQ(Cell(dlg, 3, 6), "N");

  const std::string third = Cell(dlg, 2, 0), fourth = Cell(dlg, 3, 0);
  ASSERT_TRUE(dlg.OKBtnClick());
  // The display style (bold) is not recorded.
  EXPECT_EQ(recordedLines, (std::vector<std::string>{"VARINFO  " + third + "   DISPLAY=F4",
                                                     "VARINFO  " + fourth + "   DISPLAY=F4"}));
}

TEST_F(VarInfoDialogTest, AGuessChangedInFixedFormatIsRecorded) {
  CompileOnly("X = a + b\na = 1\nb = 2");
  Var("X")->Format = 1;
  Var("X")->Digits = 3;
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = &RecordLine;
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Type(dlg, RowOf(dlg, "X"), 1, "2");
  ASSERT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(recordedLines, std::vector<std::string>{"VARINFO  X   GUESS=2.000"});
}

// Bounds show and are recorded as typed, not as 2.0000E+00; the recorded
// line reads back to the same bounds.
TEST_F(VarInfoDialogTest, LimitsShowAndAreRecordedAsTyped) {
  CompileOnly("X = a + b\na = 1\nb = 2");
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = &RecordLine;
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const int x = RowOf(dlg, "X");
  const struct {
    int column;
    const char* typed;
    const char* shown;
    Extended value;
  } cases[] = {
      {2, "2", "2", 2},
      {3, "20", "20", 20},
      {3, "0.125", "0.125", 0.125L},
      {2, "-1.5e-7", "-1.5E-07", -1.5E-7L},
      {3, "2.5e9", "2.5E+09", 2.5E9L},
      {3, "inf", "infinity", InfiniteValue},
  };
  for (const auto& c : cases) {
    Type(dlg, x, c.column, c.typed);
    QApplication::processEvents();
    EXPECT_EQ(Cell(dlg, x, c.column), c.shown) << c.typed;
    EXPECT_EQ(c.column == 2 ? Var("X")->Lower : Var("X")->Upper, c.value) << c.typed;
  }
  Type(dlg, x, 3, "20");
  ASSERT_TRUE(dlg.OKBtnClick());
  EXPECT_EQ(recordedLines, std::vector<std::string>{"VARINFO  X   LOWER=-1.5E-07 UPPER=20"});
}

TEST_F(VarInfoDialogTest, CancelPutsEverythingBack) {
  CompileOnly("X = a + 1\na = 1");
  TVarInfoDlg dlg;
  dlg.show();
  const int x = RowOf(dlg, "X");
  Type(dlg, x, 7, "kPa");
  Type(dlg, x, 0, "Y");
  EXPECT_EQ(Var("X")->Units, "kPa");
  dlg.CancelBtnClick();
  EXPECT_EQ(Var("X")->Units, "");
  EXPECT_EQ(Var("X")->Name, "X");
  EXPECT_EQ(doc.Text(), "X = a + 1\r\na = 1");
}

TEST_F(VarInfoDialogTest, RenamingAsksAndRewritesTheEquations) {
  CompileOnly("T = 300 {T in K}\nT_1 = T + 1\np1 = 2*T");
  {
    TVarInfoDlg dlg;
    dlg.show();
    Type(dlg, RowOf(dlg, "T"), 0, "Temp");
    ui.answers.push_back(platform::mrYes);
    ASSERT_TRUE(dlg.OKBtnClick());
    EXPECT_EQ(LastBox(), "Change every occurrence of variable T to Temp?");
  }
  EXPECT_EQ(doc.Text(), "Temp = 300 {T in K}\r\nT_1 = Temp + 1\r\np1 = 2*Temp");

  TVarInfoDlg dlg;
  dlg.show();
  Type(dlg, RowOf(dlg, "p1"), 0, "P1");
  EXPECT_FALSE(dlg.OKBtnClick());
  EXPECT_EQ(LastBox(), "Variable p1 cannot be changed to P1 because variable P1 is already defined.");
  Type(dlg, RowOf(dlg, "P1"), 0, "3q");
  EXPECT_FALSE(dlg.OKBtnClick());
  EXPECT_EQ(LastBox(), "3q is not a legal variable name.");
  dlg.CancelBtnClick();
  EXPECT_EQ(Var("p1")->Name, "p1");
}

TEST_F(VarInfoDialogTest, ARenameRenamesTheParametricColumnsOfThatVariable) {
  CompileOnly("T = 300\np1 = 2*T");
  ASSERT_TRUE(NewTable(tkParametric, 2, 2, "Table 1",
                       {static_cast<int16_t>(FindVariableIndex("T")),
                        static_cast<int16_t>(FindVariableIndex("p1"))}));
  TVarInfoDlg dlg;
  dlg.show();
  Type(dlg, RowOf(dlg, "T"), 0, "Temp");
  ui.answers.push_back(platform::mrYes);
  ASSERT_TRUE(dlg.OKBtnClick()) << LastBox();
  const auto& columns = Tables.Display(tkParametric).Shown->Columns;
  EXPECT_EQ(columns[0]->Header, "Temp");
  EXPECT_EQ(columns[1]->Header, "p1");
}

TEST_F(VarInfoDialogTest, ACollapsedArrayRowChangesEveryElement) {
  CompileOnly("X[1] = 1\nX[2] = X[1]*2\nMAX[1] = 3");
  BuildArraysTable(false);
  ASSERT_TRUE(Tables.Display(tkArrays).Exists);
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  ASSERT_EQ(dlg.Grid->rowCount(), 3);
  dlg.ShowArrayElmtsCB->click();
  ASSERT_EQ(dlg.Grid->rowCount(), 2);
  const int x = RowOf(dlg, "X[]");
  ASSERT_GE(x, 0);
  Type(dlg, x, 7, "m");
  Type(dlg, x, 0, "Z[]");
  ui.answers.push_back(platform::mrYes);
  ASSERT_TRUE(dlg.OKBtnClick()) << LastBox();
  EXPECT_EQ(LastBox(), "Change every occurrence of array X[] to Z[]?");
  EXPECT_EQ(doc.Text(), "Z[1] = 1\r\nZ[2] = Z[1]*2\r\nMAX[1] = 3");
  ASSERT_NE(Var("Z[1]"), nullptr);
  ASSERT_NE(Var("Z[2]"), nullptr);
  EXPECT_EQ(Var("Z[1]")->Units, "m");
  EXPECT_EQ(Var("Z[2]")->Units, "m");
  EXPECT_EQ(Var("X[2]"), nullptr);
  // The Arrays table was rebuilt under the new name and units.
  std::vector<std::string> headers;
  for (const auto& c : Tables.Display(tkArrays).Shown->Columns) headers.push_back(c->Header);
  EXPECT_EQ(headers, (std::vector<std::string>{"MAX[i]", "Z[i]\r[m]"}));
}

TEST_F(VarInfoDialogTest, DefaultInfoAppliesUnitsAndRecordsTheLine) {
  CompileOnly("p1 = 2\nP2 = p1 + q\nq = 1");
  Automation.MacroRecording = true;
  Automation.AppendMacroLine = &RecordLine;
  TDVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  dlg.SetCellText('P' - 'A', 6, "kPa");
  dlg.SetCellText('Q' - 'A', 1, "abc");
  ui.now += 5000;
  const int beeps = ui.beeps;
  EXPECT_FALSE(dlg.OKBtnClick());
  EXPECT_GT(ui.beeps, beeps);
  dlg.SetCellText('Q' - 'A', 1, "3");
  QTest::keyClick(&dlg, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Var("p1")->Units, "kPa");
  EXPECT_EQ(Var("P2")->Units, "kPa");
  EXPECT_EQ(Var("q")->Units, "");
  EXPECT_EQ(Var("q")->Guess, 3);
  EXPECT_EQ(recordedLines, (std::vector<std::string>{"DEFVARINFO P  UNITS='kPa'", "DEFVARINFO Q  GUESS=3"}));

  // Store writes the header field and the table; Load of it after a change
  // brings the stored table back, and Cancel the table from before.
  const std::string path = (std::filesystem::temp_directory_path() / "kyv_dialog_store.DVI").string();
  TDVarInfoDlg second;
  ASSERT_TRUE(second.StoreTo(path));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes.size(), 1675u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x05" "DVI_1"));
  second.SetCellText('P' - 'A', 6, "bar");
  second.LoadFrom(path);
  EXPECT_EQ(DefaultVarInfoTable['P' - 'A'].Units, "kPa");
  EXPECT_EQ(second.Grid->item('P' - 'A', 6)->text().toStdString(), "kPa");
  std::filesystem::remove(path);
  DefaultVarInfoTable = TDefaultVarInfoTable{};
}

// Units typed in either dialog keep 30 letters of any script, cut between
// letters; a name likewise. Before, they were cut at 30 bytes, inside a
// Cyrillic letter.
TEST_F(VarInfoDialogTest, TypedUnitsAndNamesKeepThirtyLettersOfAnyScript) {
  CompileOnly("x = 2");
  std::string letters;
  for (int i = 0; i < 31; ++i) letters += "\u0436";
  const std::string thirty = letters.substr(0, letters.size() - 2);
  TDVarInfoDlg defaults;
  defaults.SetCellText('P' - 'A', 6, letters);
  EXPECT_EQ(DefaultVarInfoTable['P' - 'A'].Units, thirty);
  DefaultVarInfoTable = TDefaultVarInfoTable{};
  TVarInfoDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  const int x = RowOf(dlg, "x");
  ASSERT_GE(x, 0);
  const auto* v = Var("x");
  ASSERT_NE(v, nullptr);
  dlg.SetCellText(x, 7, letters, {});
  EXPECT_EQ(v->Units, thirty);
  dlg.SetCellText(x, 0, "x_" + letters, {});
  EXPECT_EQ(v->Name, "x_" + thirty.substr(0, thirty.size() - 4));
}

TEST_F(VarInfoDialogTest, ResidualsWindowFindsAndSelectsRows) {
  Solve("XY = 2\nX = XY + 1");
  ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
  TResidualForm form;
  form.resize(600, 300);
  form.Show();
  form.FormActivate();
  bool notFound = true;
  form.Find("X", false, notFound, true, false);
  ASSERT_FALSE(notFound);
  EXPECT_EQ(form.Report.RowTexts[form.FoundLine - 1], "\x01X\x01=XY+1");
  form.Find("X", true, notFound, true, false);
  EXPECT_TRUE(notFound);
  // A click on a row remembers its equation for the popup's commands.
  const int y = form.Report.Rows[0].Line * form.DisplayLineHeight() + 5 + 2;
  EXPECT_EQ(form.EquationAt(QPoint(10, y)), form.Report.Rows[0].Equation);
}

}  // namespace
}  // namespace kyv
