// The table window as the user meets it, offscreen: labels, header metrics,
// the run-range marker, clicks right after activation, a refused entry,
// the Arrays window across solves and tabs.

#include "tables/ui/table_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTest>

#include "core/display_geometry.h"
#include "core/options.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "model/variables.h"
#include "platform/qt/gform.h"
#include "support/model_fixture.h"
#include "support/qt_application.h"
#include "tables/arrays_table.h"
#include "tables/table_cells.h"
#include "tables/table_edit.h"

namespace kyv::testing {
namespace {

class TableWindowTest : public ModelTest {
 protected:
  void SetUp() override {
    EnsureQApplication();
    ModelTest::SetUp();
    for (auto& slot : WindowSlots) slot = nullptr;
    InstallTableWindows(nullptr);
    Options.TableSumRow = 1;
  }
  void TearDown() override {
    ModelTest::TearDown();  // the reset frees the windows
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TableViewHooks = TTableViewHooks{};
    Options.TableSumRow = 0;
    Options.UseArraysWindow = 0;
  }

  TTableForm* Parametric(const std::string& name = "Table 1", int32_t runs = 4) {
    std::vector<int16_t> vars;
    for (const char* n : {"a", "b", "c"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
    EXPECT_TRUE(NewTable(tkParametric, runs, 3, name, vars));
    return Shown(tkParametric);
  }

  TTableForm* Shown(int32_t kind) {
    TTableForm* form = TableWindow(kind);
    if (!form) return nullptr;
    form->resize(520, 360);
    form->show();
    form->FormActivate();
    SettleEvents();
    return form;
  }

  QImage Paint(TTableForm* form) { return form->Grid->viewport()->grab().toImage(); }

  // Pixels of dark green text (smoothed edges included) inside a rectangle.
  static int GreenTextPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int py = area.top(); py <= area.bottom(); ++py)
      for (int px = area.left(); px <= area.right(); ++px) {
        const QColor c = image.pixelColor(px, py);
        if (c.green() > c.red() + 60 && c.green() > c.blue() + 60 && c.green() < 0xE0) ++n;
      }
    return n;
  }

  void Click(TTableForm* form, int32_t col, int32_t row) {
    const QRect r = form->CellRect(col, row);
    QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, r.center());
  }

  void ArrayElement(const std::string& name, Extended value) {
    const int32_t index = FindOrAddVariable(name, 0);
    AddToVariableOrder(index, name);
    Main().Variable(index).Value = value;
  }
};

TEST_F(TableWindowTest, ParametricGridLabelsHeaderAndRunRangeMarker) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), "Parametric Table");
  EXPECT_EQ(form->GridRowCount(), 1 + 4 + 1);
  std::vector<QString> labels;
  for (int32_t row = 1; row < form->GridRowCount(); ++row) labels.push_back(form->RowLabel(row));
  EXPECT_EQ(labels, (std::vector<QString>{"Run 1", "Run 2", "Run 3", "Run 4", "Sum"}));

  const int header = 2 * std::max(DisplayState.LineHeight + 2, 19) + 8;
  EXPECT_EQ(form->HeaderRowHeight, header);
  EXPECT_EQ(form->CellRect(0, 0).height(), header);
  EXPECT_EQ(form->CellRect(1, 1).top(), header + 1);

  const QImage image = Paint(form);
  const int x = (form->LabelColWidth - 8) / 2;
  const int y = 10;
  EXPECT_EQ(form->RunRangeMarker, QRect(QPoint(x, y), QPoint(x + 8, y + 15)));
  EXPECT_EQ(image.pixelColor(x + 2, y + 7), QColor(0x00, 0xFF, 0x00));
  EXPECT_EQ(form->ShownRunRange, (std::array<int32_t, 2>{1, 4}));
  // "1..4" in dark green below the marker, and each column's number at its header's top left.
  EXPECT_GT(GreenTextPixels(image, QRect(0, 25, form->LabelColWidth, 16)), 5);
  const QRect h1 = form->CellRect(1, 0);
  EXPECT_GT(GreenTextPixels(image, QRect(h1.left(), h1.top(), 12, 14)), 3);
  EXPECT_EQ(GreenTextPixels(image, QRect(h1.left() + 20, h1.top() + 20, 40, 20)), 0);
}

// The click that activates the window makes the clicked cell current, and
// what is typed next goes there, not into the cell current before; it starts
// nothing else (a press on a row label then selects no run).
TEST_F(TableWindowTest, TheActivatingClickMakesTheClickedCellCurrentAndNothingMore) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  form->SelectCell(1, 3);
  form->FormActivate();
  ui.now += 50;
  Click(form, 2, 1);
  EXPECT_EQ(form->Selection, QRect(QPoint(2, 1), QPoint(2, 1)));
  QTest::keyClicks(form->Grid, "7");
  QTest::keyClick(form->CellEditor, Qt::Key_Return);
  std::string text;
  uint8_t entered = 0;
  EXPECT_EQ(GetMyCell(tkParametric, 0, 1, kWantEither, entered, 255, text, 2), 7);
  EXPECT_EQ(GetMyCell(tkParametric, 0, 3, kWantEither, entered, 255, text, 1), EmptyValue);

  form->FormActivate();
  ui.now += 50;
  Click(form, 0, 3);
  EXPECT_EQ(form->Selection, QRect(QPoint(2, 2), QPoint(2, 2)));
  ui.now += 100;
  // A press on a row label selects the run over all columns.
  Click(form, 0, 3);
  EXPECT_EQ(form->Selection, QRect(QPoint(1, 3), QPoint(3, 3)));
}

// Shift with an arrow moves the selection's far corner by one cell each
// time; the cell the selection began at stays its other corner.
TEST_F(TableWindowTest, ShiftArrowsGrowTheSelectionFromItsMovingCorner) {
  TTableForm* form = Parametric("Table 1", 6);
  ASSERT_TRUE(form);
  ui.now += 500;
  Click(form, 2, 3);
  auto shift = [form](Qt::Key key) { QTest::keyClick(form->Grid, key, Qt::ShiftModifier); };
  const struct {
    Qt::Key key;
    QRect selection;
  } steps[] = {
      {Qt::Key_Down, QRect(QPoint(2, 3), QPoint(2, 4))},
      {Qt::Key_Down, QRect(QPoint(2, 3), QPoint(2, 5))},
      {Qt::Key_Down, QRect(QPoint(2, 3), QPoint(2, 6))},
      {Qt::Key_Right, QRect(QPoint(2, 3), QPoint(3, 6))},
      {Qt::Key_Up, QRect(QPoint(2, 3), QPoint(3, 5))},
      {Qt::Key_Left, QRect(QPoint(2, 3), QPoint(2, 5))},
      {Qt::Key_Left, QRect(QPoint(1, 3), QPoint(2, 5))},
      {Qt::Key_Up, QRect(QPoint(1, 3), QPoint(2, 4))},
      {Qt::Key_Up, QRect(QPoint(1, 3), QPoint(2, 3))},
      {Qt::Key_Up, QRect(QPoint(1, 2), QPoint(2, 3))},
  };
  for (const auto& step : steps) {
    shift(step.key);
    EXPECT_EQ(form->Selection, step.selection);
    EXPECT_EQ(QPoint(form->CurCol, form->CurRow), QPoint(2, 3));
  }
  // Shift+End takes the corner to the last cell, from the same anchor.
  shift(Qt::Key_End);
  EXPECT_EQ(form->Selection, QRect(QPoint(2, 3), QPoint(3, 7)));
}

TEST_F(TableWindowTest, ARefusedNumberSaysWhyAndKeepsItsCell) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  ui.now += 500;
  Click(form, 3, 2);
  QTest::keyClicks(form->Grid, "1.2.3");
  ASSERT_TRUE(form->Editing());
  QTest::keyClick(form->CellEditor, Qt::Key_Return);
  EXPECT_EQ(ui.beeps, 1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text,
            "'1.2.3' typed in row 2 column 3 is not a number and was not entered.  Correct it, or "
            "press Escape to take it back.  If this column is to hold strings, click in the column "
            "header and set the format style to String.");
  // The window losing the activation just after the box says nothing more;
  // a command the user gives as soon says it again, or it would seem to do
  // nothing.
  ui.now += 200;
  EXPECT_FALSE(form->FormDeactivate());
  EXPECT_EQ(ui.boxes.size(), 1u);
  ui.now += 300;
  EXPECT_FALSE(form->CommitEdit());
  EXPECT_EQ(ui.boxes.size(), 2u);
  // Closing the window would hide the entry that every command stops on:
  // the close says why it is refused.
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(ui.boxes.size(), 3u);
  // The activation lost long after the last box says it again.
  ui.now += 1500;
  EXPECT_FALSE(form->FormDeactivate());
  EXPECT_EQ(ui.boxes.size(), 4u);
  EXPECT_TRUE(form->Editing());
  EXPECT_EQ(form->CellEditor->text(), "1.2.3");
  EXPECT_EQ(form->Selection, QRect(QPoint(3, 2), QPoint(3, 2)));
  std::string text;
  uint8_t entered = 0;
  EXPECT_EQ(GetMyCell(tkParametric, 0, 2, kWantEither, entered, 255, text, 3), EmptyValue);

  form->CellEditor->selectAll();
  QTest::keyClicks(form->CellEditor, "7");
  QTest::keyClick(form->CellEditor, Qt::Key_Return);
  EXPECT_FALSE(form->Editing());
  EXPECT_EQ(GetMyCell(tkParametric, 0, 2, kWantEither, entered, 255, text, 3), 7);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(form->Selection, QRect(QPoint(3, 3), QPoint(3, 3)));
}

// A key typed while a cell is being edited reaches its editor and goes no
// further, whether the editor or the grid has the focus: a lone modifier, a
// key the editor leaves unused, an exponent's capital E. A name's capital,
// Shift held, starts its entry.
TEST_F(TableWindowTest, KeysTypedInACellNeverComeBackToIt) {
  const Qt::Key unused[] = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta,
                            Qt::Key_AltGr, Qt::Key_CapsLock, Qt::Key_F2,  Qt::Key_F7};
  for (const int32_t kind : {tkParametric, tkLookup}) {
    SCOPED_TRACE(kind == tkParametric ? "Parametric" : "Lookup");
    TTableForm* form = nullptr;
    int32_t textColumn = 2;
    if (kind == tkParametric) {
      std::vector<int16_t> vars;
      for (const char* n : {"a", "b", "f$"}) vars.push_back(static_cast<int16_t>(FindOrAddVariable(n, 0)));
      Main().Variable(vars[2]).IsString = 1;
      ASSERT_TRUE(NewTable(tkParametric, 4, 3, "Table 1", vars));
      form = Shown(tkParametric);
      textColumn = 3;
    } else {
      ASSERT_TRUE(NewTable(tkLookup, 4, 2, "Lookup 1"));
      DisplayedColumn(tkLookup, 2)->FormatStyle = kFormatString;
      form = Shown(tkLookup);
    }
    ASSERT_TRUE(form);
    auto cell = [kind](int32_t col, int32_t row, std::string& text) {
      uint8_t entered = 0;
      return GetMyCell(kind, 0, row, kWantEither, entered, 255, text, col);
    };
    std::string text;
    ui.now += 500;
    Click(form, 1, 1);
    QTest::keyClicks(form->Grid, "1");
    ASSERT_TRUE(form->Editing());
    for (QWidget* to : {static_cast<QWidget*>(form->CellEditor), static_cast<QWidget*>(form->Grid)})
      for (Qt::Key key : unused)
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          QKeyEvent event(type, key, Qt::NoModifier);
          QApplication::sendEvent(to, &event);
        }
    QTest::keyClick(form->CellEditor, Qt::Key_S, Qt::ControlModifier);
    // The capital as the keyboard sends it: Shift goes down first.
    QTest::keyPress(form->CellEditor, Qt::Key_Shift);
    QTest::keyClicks(form->CellEditor, "E", Qt::ShiftModifier);
    QTest::keyRelease(form->CellEditor, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClicks(form->Grid, "5");
    EXPECT_EQ(form->CellEditor->text(), "1E5");
    QTest::keyClick(form->CellEditor, Qt::Key_Return);
    EXPECT_FALSE(form->Editing());
    EXPECT_EQ(cell(1, 1, text), 1E5L);

    // Escape leaves the cell as it was.
    Click(form, 1, 2);
    QTest::keyClicks(form->Grid, "2");
    QTest::keyPress(form->CellEditor, Qt::Key_Control);
    QTest::keyClick(form->CellEditor, Qt::Key_Escape);
    EXPECT_FALSE(form->Editing());
    EXPECT_EQ(cell(1, 2, text), EmptyValue);

    // A name typed with its capital first into a column of text.
    Click(form, textColumn, 3);
    QTest::keyPress(form->Grid, Qt::Key_Shift);
    QTest::keyClicks(form->Grid, "W", Qt::ShiftModifier);
    QTest::keyRelease(form->CellEditor, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClicks(form->CellEditor, "ater");
    QTest::keyClick(form->CellEditor, Qt::Key_Return);
    cell(textColumn, 3, text);
    EXPECT_EQ(text, "Water");
    EXPECT_TRUE(form->EditingAllowed);
  }
}

TEST_F(TableWindowTest, ThePressOnTheRunRangeMarkerCommitsTheCellFirst) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  ui.now += 500;
  Click(form, 1, 4);
  QTest::keyClicks(form->Grid, "2.5");
  ASSERT_TRUE(form->Editing());
  QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->RunRangeMarker.center());
  EXPECT_FALSE(form->Editing());
  std::string text;
  uint8_t entered = 0;
  EXPECT_EQ(GetMyCell(tkParametric, 0, 4, kWantEither, entered, 255, text, 1), 2.5L);
  // The run range the marker solved over is the table's own again.
  EXPECT_EQ(Tables.ParametricRunRange, (std::array<int32_t, 2>{1, 4}));
}

TEST_F(TableWindowTest, DraggingAHeadersRightEdgeWidensTheColumn) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  ui.now += 500;
  const QRect h2 = form->CellRect(2, 0);
  const int before = form->ColWidth(2);
  const QPoint edge(h2.right() + 1, h2.center().y());
  QTest::mousePress(form->Grid->viewport(), Qt::LeftButton, {}, edge);
  QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(30, 0)), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->Grid->viewport(), &move);
  QTest::mouseRelease(form->Grid->viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
  EXPECT_EQ(form->ColWidth(2), before + 30);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Columns[1]->Width, before + 30);
  EXPECT_EQ(form->CellRect(3, 0).left(), h2.right() + 2 + 30);
}

// A command that runs other runs (Solve Table, Min/Max Table) moves the
// marker's range at once, without the window being entered again.
TEST_F(TableWindowTest, TheRunRangeMarkerFollowsTheRangeACommandRan) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  const QRect text(0, 25, form->LabelColWidth, 16);
  const QImage before = Paint(form).copy(text);
  Tables.ParametricRunRange = {2, 3};
  RepaintParametricGrid();
  EXPECT_EQ(form->ShownRunRange, (std::array<int32_t, 2>{2, 3}));
  EXPECT_NE(Paint(form).copy(text), before) << "the marker reads 2..3";
  // The idle refresh keeps it so too, whoever set the range.
  Tables.ParametricRunRange = {1, 2};
  form->FollowRunRange();
  EXPECT_EQ(form->ShownRunRange, (std::array<int32_t, 2>{1, 2}));
}

TEST_F(TableWindowTest, ShiftShowsTheSelectedRunsAsTheRunRange) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  ui.now += 500;
  Click(form, 0, 2);
  QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    form->CellRect(0, 3).center());
  ASSERT_EQ(form->Selection, QRect(QPoint(1, 2), QPoint(3, 3)));
  QTest::keyPress(form->Grid, Qt::Key_Shift);
  EXPECT_EQ(form->ShownRunRange, (std::array<int32_t, 2>{2, 3}));
  EXPECT_FALSE(form->EditingAllowed);
  QTest::keyRelease(form->Grid, Qt::Key_Shift);
  EXPECT_EQ(form->ShownRunRange, (std::array<int32_t, 2>{1, 4}));
  EXPECT_TRUE(form->EditingAllowed);
}

TEST_F(TableWindowTest, AResizedWindowSnapsToWholeColumnsAndRows) {
  TTableForm* form = Parametric("Table 1", 40);
  ASSERT_TRUE(form);
  const int frameWidth = form->width() - form->Grid->width();
  const int frameHeight = form->height() - form->Grid->height();
  const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form);
  const int oneColumn = form->LabelColWidth + 1 + form->ColWidth(1) + 1;
  form->resize(frameWidth + oneColumn + form->ColWidth(2) / 2 + bar,
               frameHeight + form->HeaderRowHeight + 5 * (form->DefaultRowHeight + 1) + 9);
  form->FormCanResize();
  EXPECT_EQ(form->Grid->width(), oneColumn + bar);
  EXPECT_EQ(form->Grid->height(),
            form->HeaderRowHeight + 1 + 5 * (form->DefaultRowHeight + 1) + bar);
}

TEST_F(TableWindowTest, DeletingTheShownFirstTabShowsTheFormerSecond) {
  Parametric("Table 1");
  Parametric("Table 2");
  TTableForm* form = Parametric("Table 3");
  ASSERT_TRUE(form);
  ASSERT_EQ(form->TabControl1->count(), 3);
  form->TabControl1->setCurrentIndex(0);
  EXPECT_EQ(Tables.Display(tkParametric).CurrentTab, 1);
  DeleteSingleTable(tkParametric, 1);
  ASSERT_EQ(form->TabControl1->count(), 2);
  EXPECT_EQ(form->TabControl1->tabText(0), "Table 2");
  EXPECT_EQ(form->TabControl1->currentIndex(), 0);
  EXPECT_EQ(Tables.Display(tkParametric).Shown->Name, "Table 2");
}

// The lowest row of dark pixels in a few columns round the middle of a
// header cell's units line.
int LowestInkAtCentre(const QImage& image, const QRect& cell) {
  const int cx = cell.center().x();
  int lowest = -1;
  for (int y = cell.top() + cell.height() / 3; y < cell.bottom() - 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x)
      if (qGray(image.pixel(x, y)) < 100) lowest = y;
  return lowest;
}

// A power in the units ("m^3") stands raised above the line, never below it
// as an index would; with formatted names off it is written as typed.
TEST_F(TableWindowTest, APowerInTheUnitsIsDrawnRaised) {
  Options.ShowSubscripts = 1;
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  const auto lowest = [&](const char* units) {
    Main().Variable(FindVariableIndex("a")).Units = units;
    form->Grid->viewport()->update();
    return LowestInkAtCentre(Paint(form), form->CellRect(1, 0));
  };
  const int plain = lowest("3"), power = lowest("^3");
  Options.ShowSubscripts = 0;
  ASSERT_GT(plain, 0);
  ASSERT_GT(power, 0);
  EXPECT_LT(power, plain - 2) << "the power sits on the line or below it";
}

// Units of any script are drawn as their letters, formatted names on or
// off alike: the units line holds the same ink either way. Before, the
// formatted line crossed to Qt a byte at a time, each byte of a letter a box.
TEST_F(TableWindowTest, UnitsOfEveryScriptAreDrawnAsTheirLetters) {
  TTableForm* form = Parametric();
  ASSERT_TRUE(form);
  const auto inkWidth = [&](const std::string& units, int32_t subscripts) {
    Options.ShowSubscripts = subscripts;
    Main().Variable(FindVariableIndex("a")).Units = units;
    form->Grid->viewport()->update();
    const QImage image = Paint(form);
    const QRect cell = form->CellRect(1, 0);
    int left = cell.right(), right = cell.left();
    for (int y = cell.top() + cell.height() * 3 / 5; y < cell.bottom() - 1; ++y)
      for (int x = cell.left() + 1; x < cell.right() - 1; ++x)
        if (qGray(image.pixel(x, y)) < 100) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left;
  };
  for (const char* units : {"kPa", "\u043a\u041f\u0430", "\u00b0C", "\u6c34", "\U0001D70B"}) {
    SCOPED_TRACE(units);
    const int typed = inkWidth(units, 0), formatted = inkWidth(units, 1);
    EXPECT_GT(typed, 0);
    EXPECT_NEAR(formatted, typed, 1);
  }
  Options.ShowSubscripts = 0;
}

TEST_F(TableWindowTest, ArraysWindowFollowsTheSolution) {
  Options.UseArraysWindow = 1;
  for (int i : {1, 2, 3, 0}) ArrayElement("X[" + std::to_string(i) + "]", i);
  BuildArraysTable(true);
  TTableForm* form = TableWindow(tkArrays);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Arrays Table");
  std::vector<QString> labels;
  for (int32_t row = 1; row < form->GridRowCount(); ++row) labels.push_back(form->RowLabel(row));
  EXPECT_EQ(labels, (std::vector<QString>{"[0]", "[1]", "[2]", "[3]"}));
  // Cells of Arrays tables are not typed into.
  ui.now += 500;
  Click(form, 1, 2);
  QTest::keyClicks(form->Grid, "5");
  EXPECT_FALSE(form->Editing());

  Main().Variable(1).Name = "x1";
  Main().Variable(2).Name = "x2";
  Main().Variable(3).Name = "x3";
  Main().Variable(4).Name = "x0";
  for (int i = 1; i <= 4; ++i) Main().Variable(i).ArrayMarker = -32766;
  BuildArraysTable(true);
  EXPECT_EQ(TableWindow(tkArrays), nullptr);
  EXPECT_EQ(WindowSlots[wsArrays], nullptr);
}

}  // namespace
}  // namespace kyv::testing
