// Editing in the table window as the user meets it, offscreen: the Edit
// commands, the Alter Values, Sort, tab and Format dialogs, and the printed
// table on a 300 dpi page.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/options.h"
#include "core/string_values.h"
#include "model/variables.h"
#include "platform/qt/gform.h"
#include "support/model_fixture.h"
#include "support/qt_application.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"
#include "tables/ui/table_dialogs.h"
#include "tables/ui/table_edit_commands.h"
#include "tables/ui/table_print.h"
#include "tables/ui/table_window.h"

namespace kyv::testing {
namespace {

// The printed texts, with the font they were drawn in.
struct TPrinted {
  QString text;
  bool bold;
  // In the pixels of the 300 dpi canvas, the same units as PageRect().
  QRect rect;
  // Counted from 0: the number of NewPage calls made before the text was drawn.
  int page;
};

// Notes each text passed to DrawText and still paints it through the base class, so a test can
// check both the list of texts and the pixels of the page. Names drawn in formatted form do not
// come through here as plain text.
class TRecordingCanvas : public TImageCanvas {
 public:
  TRecordingCanvas() : TImageCanvas(300) {}
  std::vector<TPrinted> texts;
  int page = 0;
  void DrawText(const QRect& rect, int flags, const QString& text) override {
    // The font is read from the painter at the moment of the call, so `bold` tells what was in
    // force for this text.
    texts.push_back({text, Painter().font().bold(), rect, page});
    TImageCanvas::DrawText(rect, flags, text);
  }
  bool NewPage() override {
    ++page;
    return TImageCanvas::NewPage();
  }
  // Counts exact matches only: "Run 1" does not count "Run 15".
  int Count(const QString& text) const {
    int n = 0;
    for (const auto& t : texts) n += t.text == text;
    return n;
  }
  // Returns the first match, or null when the text was not drawn. The pointer leads into `texts`,
  // so a later DrawText can make it invalid.
  const TPrinted* Find(const QString& text) const {
    for (const auto& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
};

// Opens table windows on small tables with known values and works them by keys, edit commands and
// modal dialogs. Parametric makes a table and shows its window, Cell reads a value back, and
// WhenOpen must be called before the command whose dialog it is to drive.
class TableEditingTest : public ModelTest {
 protected:
  FakeUserInterface ui;

  void SetUp() override {
    // The printed-page checks need the same faces on every machine.
    setenv("FONTCONFIG_FILE", KYV_TEST_FIXTURES "/fonts/fonts.conf", 0);
    // The application is made only after the font configuration is named, since fonts may be
    // loaded from then on. The 0 passed to setenv keeps a value already set in the environment.
    EnsureQApplication();
    ModelTest::SetUp();
    // Empties the window slots so that no form of an earlier test is taken for a current one.
    for (auto& slot : WindowSlots) slot = nullptr;
    for (int32_t k = tkParametric; k <= tkIntegral; ++k) DisposeUndo(k);
    InstallTableWindows(nullptr);
    Options.TableSumRow = 0;
  }
  void TearDown() override {
    ModelTest::TearDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TableViewHooks = TTableViewHooks{};
    // Options are global, and a test here switches the Sum row on; it must not show up in later
    // tables.
    Options.TableSumRow = 0;
    Options.PrintEnteredTableStyle = 0;
  }

  // Makes a table of variables v1, v2, ... and fills each cell with 10 * row + column, so row 2 of
  // column 1 holds 21. Up to nine columns, a value thus tells which cell it came from. Tables made
  // by repeated calls share the same variables.
  TTableForm* Parametric(int32_t runs, int32_t columns = 3, const std::string& name = "Table 1") {
    std::vector<int16_t> vars;
    for (int32_t c = 1; c <= columns; ++c)
      vars.push_back(static_cast<int16_t>(FindOrAddVariable("v" + std::to_string(c), 0)));
    // EXPECT and not ASSERT: the latter returns without a value, which does not compile in a
    // function that returns a form.
    EXPECT_TRUE(NewTable(tkParametric, runs, columns, name, vars));
    for (int32_t r = 1; r <= runs; ++r)
      for (int32_t c = 1; c <= columns; ++c) SetmyCell(tkParametric, 0, -1, 1, c, r, 10 * r + c);
    TTableForm* form = TableWindow(tkParametric);
    form->resize(520, 360);
    form->show();
    form->FormActivate();
    SettleEvents();
    return form;
  }
  // Column and row count from 1, as in the window; Values counts from 0.
  Extended Cell(int32_t column, int32_t row) {
    return DisplayedColumn(tkParametric, column)->Values[row - 1];
  }
  // Runs `drive` on the modal dialog that the next call opens.
  template <class Dialog>
  void WhenOpen(std::function<void(Dialog&)> drive) {
    // The command that opens the dialog blocks in the dialog's own event loop, and that loop fires
    // this timer. Events processed between WhenOpen and the command would fire it too early.
    // `drive` has to close the dialog, or the command does not return.
    QTimer::singleShot(0, [drive] {
      auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      // A failed ASSERT leaves only this lambda, not the test.
      ASSERT_NE(dlg, nullptr);
      drive(*dlg);
    });
  }
};

TEST_F(TableEditingTest, EditMenuCopiesPastesDeletesAndUndoes) {
  TTableForm* form = Parametric(5);
  form->SelectRange(1, 1, 2, 2);
  EXPECT_TRUE(TableEditItemEnabled(*form, "Copy1"));
  EXPECT_FALSE(TableEditItemEnabled(*form, "Undo1"));
  ASSERT_TRUE(TableEditItem(*form, "Copy1"));
  // Tabs separate columns and CR LF separates rows, with nothing after the last row.
  EXPECT_EQ(ui.clipboard, "11\t12\r\n21\t22");
  EXPECT_EQ(form->Selection, QRect(1, 1, 1, 1));  // collapsed to its first cell

  // Ctrl+Shift+C in the grid: names and units first.
  form->SelectRange(1, 1, 1, 1);
  QTest::keyClick(form->Grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  // v1 has no units, so their line is empty between the name and the value.
  EXPECT_EQ(ui.clipboard, "v1\r\n\r\n11");

  ui.clipboard = "7\r\n8";
  // Pasting starts at column 3, row 4 and goes downwards, so the two lines land in rows 4 and 5.
  form->SelectCell(3, 4);
  ASSERT_TRUE(TableEditItem(*form, "Paste1"));
  EXPECT_EQ(Cell(3, 4), 7);
  EXPECT_EQ(Cell(3, 5), 8);

  // Rows 2-3, all columns: Delete takes them; Undo and Undo again.
  form->SelectRange(1, 2, 3, 3);
  ASSERT_TRUE(TableEditItem(*form, "Clear1"));
  EXPECT_EQ(Tables.TableRows[tkParametric], 3);
  // The grid has one heading row on top of the runs: 3 + 1.
  EXPECT_EQ(form->GridRowCount(), 4);
  EXPECT_TRUE(TableEditItemEnabled(*form, "Undo1"));
  ASSERT_TRUE(TableEditItem(*form, "Undo1"));
  EXPECT_EQ(Tables.TableRows[tkParametric], 5);
  EXPECT_EQ(form->GridRowCount(), 6);
  ASSERT_TRUE(TableEditItem(*form, "SelectAll1"));
  // A QRect built from two points includes both corners: three columns by five rows.
  EXPECT_EQ(form->Selection, QRect(QPoint(1, 1), QPoint(3, 5)));
}

// A value typed into a cell is taken back by Undo (Ctrl+Z), and a second
// Undo puts it again; an entry that leaves the cell as it was keeps the
// earlier undo step.
TEST_F(TableEditingTest, UndoTakesBackATypedEntry) {
  for (const int32_t kind : {tkParametric, tkLookup}) {
    SCOPED_TRACE(kind);
    TTableForm* form = nullptr;
    if (kind == tkParametric) {
      form = Parametric(3);
    } else {
      ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lookup 1"));
      // Puts 22 in column 2, row 2, the value Parametric gives that cell, so the checks below
      // serve both kinds.
      SetmyCell(tkLookup, 0, -1, 1, 2, 2, 22);
      form = TableWindow(tkLookup);
      form->show();
      form->FormActivate();
    }
    ui.now += 500;
    auto cell = [kind](int32_t column, int32_t row) {
      return DisplayedColumn(kind, column)->Values[row - 1];
    };
    EXPECT_FALSE(TableEditItemEnabled(*form, "Undo1"));
    form->SelectCell(2, 2);
    // The keys are sent to the grid, which opens the cell editor; Return then goes to the editor
    // to finish the entry.
    QTest::keyClicks(form->Grid, "-50");
    QTest::keyClick(form->CellEditor, Qt::Key_Return);
    ASSERT_EQ(cell(2, 2), -50);
    // The same value typed again is no new step.
    form->SelectCell(2, 2);
    QTest::keyClicks(form->Grid, "-50");
    QTest::keyClick(form->CellEditor, Qt::Key_Return);
    ASSERT_TRUE(TableEditItemEnabled(*form, "Undo1"));
    // Had the repeated -50 become a step of its own, this Undo would bring back -50 instead of 22.
    ASSERT_TRUE(TableEditItem(*form, "Undo1"));
    EXPECT_EQ(cell(2, 2), 22);
    ASSERT_TRUE(TableEditItem(*form, "Undo1"));
    EXPECT_EQ(cell(2, 2), -50);
  }
}

TEST_F(TableEditingTest, AlterValuesDialogFillsTheColumnAndKeepsABadNumberForMending) {
  TTableForm* form = Parametric(10);
  WhenOpen<TTableChgDlg>([](TTableChgDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "v1:  Column 1");
    EXPECT_EQ(dlg.LastRunV->value(), 10);
    // "x" is not a number, so Return is refused and the dialog stays open for the corrected value
    // below.
    TypeInto(dlg.FirstValue, "x");
    TypeInto(dlg.IncorLast, "9");
    QTest::keyClick(dlg.IncorLast, Qt::Key_Return);
    ASSERT_TRUE(dlg.isVisible());  // refused: the first value is selected for mending
    EXPECT_EQ(dlg.FirstValue->selectedText(), "x");
    TypeInto(dlg.FirstValue, "0");
    // The fill repeats in blocks of five rows. From 0 to 9 in five values the step is 9 / 4 =
    // 2.25, giving 0, 2.25, 4.5, 6.75, 9; row 6 starts at 0 again.
    dlg.RepeatApplyCB->setChecked(true);
    dlg.RepeatApplyRowsEdit->setValue(5);
    QTest::keyClick(dlg.FirstValue, Qt::Key_Return);
  });
  TableAlterValues(*form, 1);
  for (int32_t r = 1; r <= 10; ++r) EXPECT_EQ(Cell(1, r), 2.25L * ((r - 1) % 5)) << r;
}

TEST_F(TableEditingTest, SortDialogSortsDescendingWithAllColumns) {
  TTableForm* form = Parametric(4);
  WhenOpen<TSortForm>([](TSortForm& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "Sort v2 in Table 1");
    EXPECT_EQ(dlg.BotSpin->value(), 4);
    dlg.Descending->setChecked(true);
    dlg.AllColumns->setChecked(true);
    QTest::keyClick(&dlg, Qt::Key_Return);
  });
  TableSort(*form, 2);
  // Column 2 held 12, 22, 32, 42. Descending order puts 42 first, and with AllColumns the rest of
  // the row comes along: 41 in column 1, while the former first row, with 13 in column 3, ends up
  // last.
  EXPECT_EQ(Cell(2, 1), 42);
  EXPECT_EQ(Cell(1, 1), 41);
  EXPECT_EQ(Cell(3, 4), 13);
}

TEST_F(TableEditingTest, SortDialogPutsAStringColumnInTheOrderOfItsTexts) {
  TTableForm* form = Parametric(4);
  DisplayedColumn(tkParametric, 3)->IsString = 1;
  // Stored in an order that is not theirs, a capital among them.
  const char* texts[] = {"pear", "Apple", "fig", "banana"};
  for (int32_t r = 1; r <= 4; ++r)
    SetmyCell(tkParametric, 0, -1, 1, 3, r, StoreStringValue(texts[r - 1]));
  WhenOpen<TSortForm>([](TSortForm& dlg) {
    dlg.AllColumns->setChecked(true);
    QTest::keyClick(&dlg, Qt::Key_Return);
  });
  TableSort(*form, 3);
  std::vector<std::string> sorted;
  // The cell of a string column holds the number under which the text is stored, so it is turned
  // back into the text here.
  for (int32_t r = 1; r <= 4; ++r) sorted.push_back(GetStringValue(static_cast<int32_t>(Cell(3, r))));
  EXPECT_EQ(sorted, (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
  // "Apple" came from row 2 and "pear" from row 1, so column 1 must now begin with 21 and end with
  // 11.
  EXPECT_EQ(Cell(1, 1), 21);
  EXPECT_EQ(Cell(1, 4), 11);
}

TEST_F(TableEditingTest, TabDialogMovesDuplicatesAndDeletes) {
  Parametric(2, 3, "A");
  Parametric(2, 3, "B");
  TTableForm* form = Parametric(2, 3, "C");
  WhenOpen<TTabInfoDlg>([](TTabInfoDlg& dlg) {
    EXPECT_TRUE(TabInfoDlgExists);
    EXPECT_EQ(dlg.windowTitle(), "Information for Parametric Table 3");
    EXPECT_EQ(dlg.TitleEdit->text(), "C");
    EXPECT_EQ(dlg.SpinPos->maximum(), 3);
    // Tab C moves from position 3 to 1, giving the order C, A, B, and it stays the current tab.
    dlg.SpinPos->setValue(1);
    QTest::keyClick(dlg.TitleEdit, Qt::Key_Return);
  });
  TableTabInfo(*form, 2);
  // The flag is true only while the dialog is open.
  EXPECT_FALSE(TabInfoDlgExists);
  ASSERT_EQ(form->TabControl1->count(), 3);
  EXPECT_EQ(form->TabControl1->tabText(0), "C");
  EXPECT_EQ(form->TabControl1->tabText(1), "A");
  EXPECT_EQ(form->TabControl1->currentIndex(), 0);

  WhenOpen<TTabInfoDlg>([](TTabInfoDlg& dlg) { dlg.DuplicateBtn->click(); });
  // Index 1 is now A; its copy is added after the three existing tabs.
  TableTabInfo(*form, 1);
  ASSERT_EQ(form->TabControl1->count(), 4);
  EXPECT_EQ(form->TabControl1->tabText(3), "A (copy)");
  EXPECT_EQ(Cell(1, 2), 21);
}

TEST_F(TableEditingTest, FormatDialogSetsALookupHeaderAndAsksAboutALongOne) {
  ASSERT_TRUE(NewTable(tkLookup, 3, 2, "Lk"));
  TTableForm* form = TableWindow(tkLookup);
  form->show();
  ui.answers = {platform::mrYes};
  WhenOpen<TFormatTableDlg>([this](TFormatTableDlg& dlg) {
    EXPECT_EQ(dlg.windowTitle(), "Format Lookup Table Column 1");
    EXPECT_TRUE(dlg.DeleteBtn->isVisibleTo(&dlg));
    // 24 characters of name and 8 of units make 32, over the limit. The Yes queued above answers
    // the box and keeps the dialog open for changes.
    TypeInto(dlg.Title, "Temperature of the inlet");
    TypeInto(dlg.Units, "degC abc");
    dlg.OKBtn->click();
    ASSERT_TRUE(dlg.isVisible());  // Yes: modify
    // The header stores the units as CR "[units]" within 30 characters.
    EXPECT_EQ(ui.boxes.back().text,
              "The combined length of the column name and units must be less than 28 "
              "characters.  Modify?");
    // 24 + 4: under 30 typed, but the stored "]" would be cut.
    ui.answers = {platform::mrYes};
    // With CR and both brackets the header would need 24 + 4 + 3 = 31 characters, one more than it
    // can hold.
    TypeInto(dlg.Title, "Temperature of the pumps");
    TypeInto(dlg.Units, "degC");
    dlg.OKBtn->click();
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(ui.boxes.size(), 2u);
    // 11 + 4 + 3 = 18 characters fit, so no further box is expected.
    TypeInto(dlg.Title, "Temperature");
    TypeInto(dlg.Units, "degC");
    dlg.SetStyle(kFormatDlgFixed);
    dlg.SetDigits(2);
    EXPECT_EQ(dlg.Example->text(), "Format: 987.65");
    QTest::keyClick(dlg.Units, Qt::Key_Return);
  });
  TableFormat(*form, 1);
  EXPECT_EQ(DisplayedColumn(tkLookup, 1)->Header, "Temperature\r[degC]");
  EXPECT_EQ(DisplayedColumn(tkLookup, 1)->FormatDigits, 2);
}

TEST_F(TableEditingTest, WideTablePrintsInColumnBlocksWithTheirHeaders) {
  Parametric(3, 14);
  // Long numbers in the first row widen the columns until 14 of them no longer fit side by side on
  // a page.
  for (int32_t c = 1; c <= 14; ++c) SetmyCell(tkParametric, 0, -1, 1, c, 1, 123456.789 * c);
  TRecordingCanvas canvas;
  const TTablePrintLayout layout = PrintTable(canvas, tkParametric, 0, false, {});
  ASSERT_GE(layout.BlockStarts.size(), 2u);
  const int blocks = static_cast<int>(layout.BlockStarts.size());
  // The title and the run labels are repeated in every block, while each column name below appears
  // in just one.
  EXPECT_EQ(canvas.Count("Parametric Table: Table 1"), blocks);
  EXPECT_EQ(canvas.Count("Run 1"), blocks);
  EXPECT_EQ(canvas.Count("Run 3"), blocks);
  for (int32_t c = 1; c <= 14; ++c) EXPECT_EQ(canvas.Count(QString("v%1").arg(c)), 1) << c;
  EXPECT_TRUE(canvas.Find("v1")->bold);
  EXPECT_FALSE(canvas.Find("Run 1")->bold);
  // Each block fits the page width.
  const QRect page = canvas.PageRect();
  // QRect::right() is the last pixel inside the rectangle; one pixel beyond the page edge is
  // tolerated.
  for (const auto& t : canvas.texts) EXPECT_LE(t.rect.right(), page.right() + 1) << t.text.toStdString();
  EXPECT_FALSE(canvas.Pages().front().isNull());
}

TEST_F(TableEditingTest, PrintSelectionPrintsJustTheSelectedCells) {
  // The Sum row is switched on, yet the texts expected for the selection contain none; it appears
  // only when the whole table is printed.
  Options.TableSumRow = 1;
  Parametric(6, 4);
  TRecordingCanvas canvas;
  // The selection is first column, first row, last column, last row: columns 2 to 3 of runs 3 to
  // 5.
  PrintTable(canvas, tkParametric, 0, true, {2, 3, 3, 5});
  QStringList texts;
  for (const auto& t : canvas.texts) texts << t.text;
  EXPECT_EQ(texts, (QStringList{"Parametric Table: Table 1", "v2", "v3", "Run 3", "32 ", "33 ",
                                "Run 4", "42 ", "43 ", "Run 5", "52 ", "53 "}));
  // The whole table ends with its Sum row, in bold.
  for (int32_t c = 1; c <= 4; ++c) FillSumAvg(c);
  TRecordingCanvas whole;
  PrintTable(whole, tkParametric, 0, false, {});
  ASSERT_NE(whole.Find("Sum"), nullptr);
  EXPECT_TRUE(whole.Find("Sum")->bold);
  ASSERT_NE(whole.Find("222 "), nullptr);  // 12 + 22 + ... + 62 in column 2
  EXPECT_TRUE(whole.Find("222 ")->bold);
}

TEST_F(TableEditingTest, FormattedNamesPrintWithTheirSubscripts) {
  Options.ShowSubscripts = 1;
  Parametric(2, 2);
  TRecordingCanvas canvas;
  PrintTable(canvas, tkParametric, 0, false, {});
  // Put back here because the TearDown above does not name this option.
  Options.ShowSubscripts = 0;
  EXPECT_EQ(canvas.Count("v1"), 0);  // drawn as a formatted name, not as plain text
  const QRect run1 = canvas.Find("Run 1")->rect;
  const QImage page = canvas.Pages().front();
  int ink = 0;
  // Counts dark pixels in the strip one row high above "Run 1", from the label's right edge to the
  // middle of the page. That is the heading row, so ink there shows the names were painted
  // although no plain text was recorded.
  for (int y = run1.top() - run1.height(); y < run1.top(); ++y)
    for (int x = run1.right(); x < page.width() / 2; ++x) ink += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(ink, 50);
}

TEST_F(TableEditingTest, LongTablesReserveFourDigitsAndBreakPagesWithHeaders) {
  Parametric(1500, 1);
  TRecordingCanvas canvas;
  const TTablePrintLayout layout = PrintTable(canvas, tkParametric, 0, false, {});
  // Measured on the canvas's own device, so the widths are in its 300 dpi pixels and can be
  // compared with the layout.
  const QFontMetrics fm(TablePrintFont(), canvas.Painter().device());
  // 1500 runs need four digits: the label column is "Run ", four nines and a margin on either
  // side.
  EXPECT_EQ(layout.LabelWidth,
            fm.horizontalAdvance("Run ") + 4 * fm.horizontalAdvance("9") + 2 * layout.CellMargin);
  EXPECT_GT(canvas.page, 5);
  // `page` counts the page breaks, so there is one page more than that, each with the title once.
  EXPECT_EQ(canvas.Count("Parametric Table: Table 1"), canvas.page + 1);
  // The last run appears exactly once, neither lost nor repeated across the page breaks.
  EXPECT_EQ(canvas.Count("Run 1500"), 1);
}

}  // namespace
}  // namespace kyv::testing
