// The Formatted Equations window, offscreen: clicks and drags, the jump to
// an equation's text, copying, printing and partial repaints.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "model/comment_list.h"
#include "results/ui/format_window.h"
#include "support/qt_application.h"

namespace kyv {
namespace {

// Sends synthetic mouse and key events to an offscreen TFormattedForm and checks what they leave
// in the equations, the comments and the global FormatView. Open compiles a text, shows and
// activates the form, moves the hand-set clock ui.now past the activation and paints. Tests then
// take positions from form->Recs or FormatView.CommentRects, which describe the last paint, so
// after a move or a scroll the window has to be painted again before they are relied on.
// FormatView outlives a form and is therefore reset on both sides of a test.
class FormatWindowTest : public testing::CompileTest {
 protected:
  void SetUp() override {
    testing::CompileTest::SetUp();
    testing::EnsureQApplication();
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    FormatView = TFormatViewState{};
    form = std::make_unique<TFormattedForm>();
    form->resize(600, 400);
  }
  void TearDown() override {
    ActiveChildForm = nullptr;
    form.reset();
    FormatView = TFormatViewState{};
    testing::CompileTest::TearDown();
  }
  void Open(const std::string& text) {
    ASSERT_NE(Check(text), "") << LastBox();
    form->show();
    form->FormActivate();
    ui.now += 200;  // clicks count from 100 ms after the activation
    Paint();
  }
  // grab() renders the viewport at once, without waiting for the event loop, so a call whose image
  // is dropped still refreshes the layout and Recs.
  QImage Paint() { return form->View->viewport()->grab().toImage(); }
  QWidget* Viewport() { return form->View->viewport(); }
  TEquationRecord* Equation(int n) {
    TEquationRecord* e = Main().FirstEquation.get();
    while (--n > 0 && e) e = e->Next.get();
    return e;
  }
  // Null when the last paint made no rec for the equation, as for one scrolled far out of view.
  // The pointer leads into form->Recs and lasts no longer than its contents.
  const TFormatRec* RecOf(const TEquationRecord* e) {
    for (const TFormatRec& rec : form->Recs)
      if (rec.Equation == e) return &rec;
    return nullptr;
  }
  // Rects are in scrolled content coordinates, so the result is a viewport position only while the
  // view stands at the top.
  QPoint CentreOf(const TEquationRecord* e) {
    const TFormatRec* rec = RecOf(e);
    EXPECT_TRUE(rec != nullptr);
    if (!rec) return {};
    return QPoint((rec->Rect.left + rec->Rect.right) / 2, (rec->Rect.top + rec->Rect.bottom) / 2);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Viewport(), to);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, to);
  }
  std::unique_ptr<TFormattedForm> form;
};

// The box of the non-white pixels of an image.
QRect Ink(const QImage& image) {
  // A null QRect adds nothing to a union, so a blank image gives an empty box. The limit of 128
  // leaves out light pixels such as faint antialiased edges.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(FormatWindowTest, SmallMovesSelectLargerOnesDrag) {
  Open("x = 1\ny = 2\n");
  TEquationRecord* x = Equation(1);
  ASSERT_TRUE(x);
  const QPoint at = CentreOf(x);
  // dx and dy are the offsets summed over the steps so far: the last row moves by (0, -3) but
  // expects (2, -3).
  struct Step {
    QPoint move;
    bool selected;
    int16_t dx, dy;
  } steps[] = {
      {{1, 1}, true, 0, 0},    // at most 1 pixel: a click, selects
      {{0, 1}, false, 0, 0},   // and again: unselects
      {{2, 0}, false, 2, 0},   // 2 pixels across: a drag
      {{0, -3}, false, 2, -3}, // and up
  };
  QPoint from = at;
  for (const Step& s : steps) {
    Drag(from, from + s.move);
    EXPECT_EQ(x->Extras().FormatSelected != 0, s.selected) << s.move.x() << "," << s.move.y();
    EXPECT_EQ(x->Extras().FormatOffsetX, s.dx);
    EXPECT_EQ(x->Extras().FormatOffsetY, s.dy);
    // The drawn equation has moved with its offset, so the next press starts from there; after the
    // third step that is at + (2, 0).
    from = at + QPoint(x->Extras().FormatOffsetX, x->Extras().FormatOffsetY);
    Paint();
  }
  // A click on nothing unselects everything.
  Drag(at, at + QPoint(1, 0));
  ASSERT_TRUE(form->IsSelected());
  Drag(QPoint(590, 390), QPoint(590, 390));
  EXPECT_FALSE(form->IsSelected());
}

TEST_F(FormatWindowTest, SelectAllTakesTheLinesWhollyInView) {
  std::string text;
  for (int k = 1; k <= 200; ++k) text += "x" + std::to_string(k) + " = " + std::to_string(k) + "\n";
  Open(text);
  QScrollBar* bar = form->View->verticalScrollBar();
  QTest::keyClick(form->View, Qt::Key_End);
  EXPECT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(form->View, Qt::Key_Home);
  EXPECT_EQ(bar->value(), 0);
  // Halfway down, lines lie both above and below the view, and SelectAll has to leave both kinds
  // alone.
  bar->setValue(bar->maximum() / 2);
  Paint();
  form->SelectAll();
  const int top = bar->value(), bottom = bar->value() + Viewport()->height();
  int selected = 0;
  for (TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get()) {
    if (!e->Extras().FormatSelected) continue;
    ++selected;
    EXPECT_GE(e->Extras().LayoutRect.Top, top - 5);
    EXPECT_LE(e->Extras().LayoutRect.Bottom, bottom + 5);
  }
  EXPECT_GT(selected, 5);
  EXPECT_LT(selected, 40);
  form->UnselectAll();
  EXPECT_FALSE(form->IsSelected());
}

TEST_F(FormatWindowTest, HeaderLinesAreDraggedAndHiddenWindowForgetsItsLines) {
  Open("FUNCTION f(a)\n  f := a\nEND\nz = f(1)\n");
  const TFormatRec* header = nullptr;
  for (const TFormatRec& rec : form->Recs)
    if (!rec.Equation && rec.RoutineIndex == 1) header = &rec;
  ASSERT_TRUE(header);
  const QPoint at((header->Rect.left + header->Rect.right) / 2, (header->Rect.top + header->Rect.bottom) / 2);
  Drag(at, at + QPoint(5, 7));
  const TFormatLineMark& mark = FormatView.LineMarks[{1, 0}];
  EXPECT_EQ(mark.OffsetX, 5);
  EXPECT_EQ(mark.OffsetY, 7);
  // Recs hold raw equation pointers, which a later compile could leave dangling while the window
  // is hidden.
  form->hide();
  EXPECT_TRUE(form->Recs.empty());
}

TEST_F(FormatWindowTest, CommentsAreSelectedAndDraggedLikeEquations) {
  Open("{a note}\nx = 1\n");
  ASSERT_EQ(Comments.CommentList.size(), 1u);
  ASSERT_EQ(FormatView.CommentRects.size(), 1u);
  // A copy, since later paints may rewrite CommentRects while at and band must keep to the first
  // place.
  const TFormatRect r = FormatView.CommentRects[0];
  const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Drag(at, at);
  EXPECT_EQ(Comments.CommentList[0].DisplayMark, 1);
  EXPECT_TRUE(form->IsSelected());
  Drag(at, at + QPoint(20, 0));
  EXPECT_EQ(Comments.CommentList[0].OffsetX, 20);
  EXPECT_EQ(Comments.CommentList[0].DisplayMark, 1);
  // Drawn 20 pixels further right.
  const QRect band(0, r.top, Viewport()->width(), r.bottom - r.top);
  Comments.CommentList[0].DisplayMark = 0;
  const QRect moved = Ink(Paint().copy(band));
  Comments.CommentList[0].OffsetX = 0;
  const QRect back = Ink(Paint().copy(band));
  ASSERT_FALSE(back.isEmpty());
  EXPECT_EQ(moved.left() - back.left(), 20);
}

TEST_F(FormatWindowTest, ClickRightAfterActivationIsIgnored) {
  Open("x = 1\n");
  // Open has already moved the clock 200 ms on, so a second activation restarts the wait; 50 ms
  // falls short of its 100.
  form->FormActivate();
  ui.now += 50;
  Drag(CentreOf(Equation(1)), CentreOf(Equation(1)));
  EXPECT_FALSE(form->IsSelected());
}

TEST_F(FormatWindowTest, RightClickShowsTheEquationText) {
  Open("x = 1\nyy = 2\n");
  int32_t start = -1, end = -1;
  form->ShowEquationText = [&](int32_t s, int32_t e) {
    start = s;
    end = e;
  };
  TEquationRecord* yy = Equation(2);
  QTest::mousePress(Viewport(), Qt::RightButton, {}, CentreOf(yy));
  // end lies one past the last character, so end - start is 6 here, the line break left out.
  EXPECT_EQ(doc.Text().substr(start, end - start), "yy = 2");
}

TEST_F(FormatWindowTest, DraggedEquationPrintsScaledToThePrinter) {
  Open("x = 1\n");
  QImage page(2400, 1800, QImage::Format_RGB32);
  // 600 dots per inch in dots per metre: 6000000 / 254 gives 23622 in integers, and adding 1 keeps
  // the value just above the exact 23622.05.
  page.setDotsPerMeterX(600 * 10000 / 254 + 1);
  page.setDotsPerMeterY(600 * 10000 / 254 + 1);
  auto print = [&] {
    page.fill(Qt::white);
    QPainter painter(&page);
    TFormatPrintPage p;
    p.DpiX = p.DpiY = 600;
    p.LeftMargin = 300;
    p.RightMargin = 300;
    p.PageWidth = 2400;
    p.PageHeight = 1800;
    p.LineHeight = 100;
    p.FirstLine = 2;
    p.Canvas = [&painter] { return &painter; };
    form->Print(p);
    painter.end();
    return Ink(page);
  };
  const QRect before = print();
  ASSERT_FALSE(before.isEmpty());
  Drag(CentreOf(Equation(1)), CentreOf(Equation(1)) + QPoint(32, 8));
  ASSERT_EQ(Equation(1)->Extras().FormatOffsetX, 32);
  const QRect after = print();
  // The screen's 96 dots per inch become 600, a factor of 6.25: 32 * 6.25 = 200 and 8 * 6.25 = 50,
  // both whole, so the comparison can be exact.
  EXPECT_EQ(after.topLeft() - before.topLeft(), QPoint(200, 50));
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(FormatWindowTest, CopyPutsOnlyTheSelectionOnTheClipboard) {
  Open("x = 1\nlongername = 12345\n");
  TEquationRecord* second = Equation(2);
  Drag(CentreOf(second), CentreOf(second));
  ASSERT_TRUE(second->Extras().FormatSelected);
  const TFormatRec* rec = RecOf(second);
  const int width = rec->Rect.right - rec->Rect.left;
  form->CopytoClip();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data && data->hasImage());
  const QImage picture = qvariant_cast<QImage>(data->imageData());
  // One line high, as wide as the equation and the margins.
  EXPECT_LT(picture.height(), 3 * (rec->Rect.bottom - rec->Rect.top));
  EXPECT_LE(picture.width(), width + 10 + 20);
  const QRect ink = Ink(picture);
  EXPECT_FALSE(ink.isEmpty());
  const QByteArray svg = data->data("image/svg+xml");
  EXPECT_TRUE(svg.contains(">longername<"));
  EXPECT_TRUE(svg.contains("12345"));
  // The angle brackets match a whole text element; a bare x would also be found in the SVG's own
  // markup.
  EXPECT_FALSE(svg.contains(">x<"));
  EXPECT_FALSE(form->IsSelected());
  EXPECT_FALSE(second->Extras().FormatSelected);
}

TEST_F(FormatWindowTest, ScrollingTypesetsOnlyTheVisibleBand) {
  std::string text;
  for (int k = 1; k <= 10000; ++k) text += "x" + std::to_string(k) + " = " + std::to_string(k) + "\n";
  Open(text);
  EXPECT_EQ(form->LastTypeset, 10000);
  QScrollBar* bar = form->View->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100000);
  bar->setValue(bar->maximum() / 2);
  Paint();
  EXPECT_GT(form->LastTypeset, 0);
  // The band may reach 64 pixels above the view and 128 below it; with at most 400 in view that is
  // 592, or fewer than 60 lines of more than 10 pixels.
  EXPECT_LT(form->LastTypeset, 60);
  // What is drawn is the band's equations.
  ASSERT_FALSE(form->Recs.empty());
  for (const TFormatRec& rec : form->Recs) {
    EXPECT_GE(rec.Rect.bottom, bar->value() - 64);
    EXPECT_LE(rec.Rect.top, bar->value() + Viewport()->height() + 128);
  }
}

}  // namespace
}  // namespace kyv
