// The Formatted Equations window: the typeset model with selection,
// dragging, the jump to an equation's text, copying and printing.

#include "results/ui/format_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "compiler/equation_document.h"
#include "core/char_conventions.h"
#include "core/options.h"
#include "model/comment_list.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "platform/user_interface.h"
#include "results/format_draw.h"
#include "results/ui/format_painter.h"

namespace kyv {

namespace {

// Shows the typeset equations and lets the user select, drag, copy and print them. The view passes
// its events to the form; PaintView runs a layout pass into a canvas, replays the recorded ops,
// and keeps the resulting Recs for hit tests. Recs hold bare equation pointers and are replaced by
// each paint, so the mouse and selection code calls DropStaleRecs before using them, and a drag
// remembers an index, not a pointer. Positions are in document coordinates, which are viewport
// coordinates plus the scroll offset. Setting PaintedHeight to 0 makes the next paint lay out
// everything.
uint32_t Now() { return platform::UI().TickCount(); }

// The right and bottom of a TFormatRect lie just outside it, while this QRect constructor takes
// the last pixel inside. Left 10 and right 20 with dx 5 give 15 to 24, still 10 wide.
QRect ToQRect(const TFormatRect& r, int32_t dx = 0, int32_t dy = 0) {
  return QRect(QPoint(r.left + dx, r.top + dy), QPoint(r.right + dx - 1, r.bottom + dy - 1));
}

// Painting and copying share this setup, so both use the same sizes. The layout keeps a pointer to
// the metrics, which therefore have to outlive it.
void ScreenLayout(TFormatLayout& layout, TFormatMetrics& metrics) {
  layout.Metrics = &metrics;
  layout.DisplaySubscripts = Options.ShowSubscripts != 0;
  SetupFormatLayout(layout, Options.DisplayFontSizeIndex);
}

}  // namespace

// ---- The client area ------------------------------------------------------------

TFormattedView::TFormattedView(TFormattedForm* form) : QAbstractScrollArea(form), form_(form) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(palette);
  // Without tracking, moves arrive only while a button is held, which is enough for dragging.
  viewport()->setMouseTracking(false);
}

void TFormattedView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  form_->PaintView(painter);
}

void TFormattedView::mousePressEvent(QMouseEvent* event) {
  form_->FormMouseDown(event->button(), event->pos());
}

void TFormattedView::mouseMoveEvent(QMouseEvent* event) { form_->FormMouseMove(event->pos()); }

void TFormattedView::mouseReleaseEvent(QMouseEvent* event) {
  // Other buttons may be released during a drag without ending it.
  if (event->button() == Qt::LeftButton) form_->FormMouseUp(event->pos());
}

void TFormattedView::keyPressEvent(QKeyEvent* event) {
  form_->FormKeyDown(event->key(), event->modifiers());
}

void TFormattedView::wheelEvent(QWheelEvent* event) {
  form_->FormMouseWheel(event->angleDelta().y());
  event->accept();
}

void TFormattedView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  form_->FormResize();
}

// ---- The window -----------------------------------------------------------------

TFormattedForm::TFormattedForm(QWidget* parent) : TGForm(wsFormatted, parent) {
  View = new TFormattedView(this);
  View->setObjectName("View");
  setWidget(View);
  setWindowTitle(QStringLiteral("Formatted Equations"));
  resize(600, 400);
  const QFontMetrics fm(View->font());
  View->verticalScrollBar()->setSingleStep(fm.height());
  View->horizontalScrollBar()->setSingleStep(std::max(1, fm.averageCharWidth()));
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // The signal also comes for changes such as maximizing; only the step from inactive to
            // active counts.
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
              FormActivate();
          });
}

void TFormattedForm::FormActivate() {
  ActiveChildForm = this;
  activatedAt_ = Now();
  // The first paint after activation lays out everything again.
  PaintedHeight = 0;
  // An empty range also pulls the scroll position back to 0. PaintView only ever widens the
  // ranges, so this is where they can shrink after the model got shorter.
  View->verticalScrollBar()->setRange(0, 0);
  View->horizontalScrollBar()->setRange(0, 0);
  View->viewport()->update();
}

void TFormattedForm::hideEvent(QHideEvent* event) {
  // No paint renews the records while the window is hidden, and their equations may be gone by the
  // time it is shown again.
  Recs.clear();
  dragging_ = false;
  dragRec_ = dragComment_ = -1;
  PaintedHeight = 0;
  TGForm::hideEvent(event);
}

// Collects the addresses of the equations that exist now, in routines and program units, and looks
// up each record's pointer among them without following it. One miss discards the whole list, and
// the repaint asked for here builds a new one.
void TFormattedForm::DropStaleRecs() {
  std::unordered_set<const TEquationRecord*> alive;
  auto add = [&alive](const TEquationRecord* e) {
    for (; e != nullptr; e = e->Next.get()) alive.insert(e);
  };
  for (int32_t n = 1; n <= RoutineCount(); ++n)
    if (const TRoutineRecord* r = Routine(n)) add(r->Body.get());
  for (const auto& unit : Model.ProgramUnitList)
    if (unit) add(unit->FirstEquation.get());
  for (const TFormatRec& rec : Recs) {
    if (rec.Equation != nullptr && !alive.count(rec.Equation)) {
      Recs.clear();
      // The index of the dragged item has lost its meaning along with the list.
      dragging_ = false;
      View->viewport()->update();
      return;
    }
  }
}

QPoint TFormattedForm::Scroll() const {
  return {View->horizontalScrollBar()->value(), View->verticalScrollBar()->value()};
}

// Lays out first and paints second: the pass records ops in document coordinates, and the painter
// is then shifted by the scroll offset. The scroll ranges are set last because they need the
// measured height and extent.
void TFormattedForm::PaintView(QPainter& painter) {
  QWidget* viewport = View->viewport();
  TQtFormatMetrics metrics(viewport, viewport->logicalDpiY() / 96.0);
  TFormatLayout layout;
  ScreenLayout(layout, metrics);
  layout.LineCursor = 5;
  TFormatCanvas canvas(layout);
  canvas.ListSeparator = Chars.ListSeparator;
  const QPoint scroll = Scroll();
  TFormatPassOptions options;
  options.FormatAll = PaintedHeight == 0;
  // The band reaches 64 pixels beyond the view on both sides: scrolled to 500 in a view 400 high,
  // it runs from 436 to 964.
  options.BandTop = scroll.y() - 64;
  options.BandBottom = scroll.y() + viewport->height() + 64;
  // Holding Shift during a paint shows the equations without colour.
  options.Colour = !QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
  options.PageWidth = std::max(viewport->width(), 200);
  options.IndentStep = 3 * View->horizontalScrollBar()->singleStep();
  options.Text = EquationDocument().Text();
  TFormatPassResult result;
  DrawFormatEqns(layout, canvas, options, result);
  // Pointers into the old list, such as one from HitRec, end here.
  Recs = std::move(result.Recs);
  LastTypeset = result.Typeset;

  painter.fillRect(viewport->rect(), Qt::white);
  painter.translate(-scroll);
  PaintFormatOps(painter, metrics, canvas.Ops);
  if (dragging_) {
    // The outline of what is being dragged, where it would go.
    QRect r;
    // The list was just rebuilt and may be shorter than at the mouse press, so the index is
    // checked again.
    if (dragRec_ >= 0 && static_cast<std::size_t>(dragRec_) < Recs.size()) {
      const auto [dx, dy] = FormatRecOffset(Recs[dragRec_]);
      r = ToQRect(Recs[dragRec_].Rect, dx, dy);
    } else if (dragComment_ >= 0 &&
               static_cast<std::size_t>(dragComment_) < FormatView.CommentRects.size()) {
      const TCommentRecord& c = Comments.CommentList[dragComment_];
      r = ToQRect(FormatView.CommentRects[dragComment_], c.OffsetX, c.OffsetY);
    }
    if (!r.isNull()) {
      painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
      painter.setBrush(Qt::NoBrush);
      // Both points include the scroll offset, so the outline follows the mouse even if the view
      // scrolls during the drag.
      painter.drawRect(r.translated(last_ - start_));
    }
  }
  painter.resetTransform();

  QScrollBar* v = View->verticalScrollBar();
  QScrollBar* h = View->horizontalScrollBar();
  // Starting from the old maximum keeps the range from shrinking between paints. A height of 960
  // in a view of 400 gives 960 * 100 / 96 - 400 = 600.
  const int vmax = std::max(v->maximum(), result.Height * 100 / 96 - viewport->height());
  const int hmax = std::max(h->maximum(), result.Extent + 25 - viewport->width());
  if (vmax != v->maximum()) v->setRange(0, std::max(0, vmax));
  if (hmax != h->maximum()) h->setRange(0, std::max(0, hmax));
  v->setPageStep(viewport->height());
  h->setPageStep(viewport->width());
  PaintedHeight = result.Height;
}

// Rect is the place without the user's shift, so the offset is added before the test. Where items
// overlap, the first in the list wins; the pointer is good until Recs changes.
const TFormatRec* TFormattedForm::HitRec(QPoint p) const {
  for (const TFormatRec& rec : Recs) {
    const auto [dx, dy] = FormatRecOffset(rec);
    if (ToQRect(rec.Rect, dx, dy).contains(p)) return &rec;
  }
  return nullptr;
}

int32_t TFormattedForm::HitComment(QPoint p) const {
  const auto& list = Comments.CommentList;
  // The two lists go together by index, and either may be the longer one, so the shorter sets the
  // end.
  for (std::size_t k = 0; k < list.size() && k < FormatView.CommentRects.size(); ++k) {
    const TFormatRect& r = FormatView.CommentRects[k];
    // An empty rectangle means there is no area to hit.
    if (r.right <= r.left) continue;
    if (ToQRect(r, list[k].OffsetX, list[k].OffsetY).contains(p)) return static_cast<int32_t>(k);
  }
  return -1;
}

void TFormattedForm::FormMouseDown(Qt::MouseButton button, QPoint at) {
  // The click that activated the window neither selects nor moves anything.
  if (ActiveChildForm != this || Now() - activatedAt_ < 100) return;
  DropStaleRecs();
  const QPoint p = at + Scroll();
  const TFormatRec* rec = HitRec(p);
  if (button == Qt::RightButton) {
    if (rec == nullptr) return;
    // The right button makes the equation current and jumps to its text. A record without an
    // equation sets the current one to null and does not jump.
    Compile.CurrentEquation = rec->Equation;
    if (rec->Equation != nullptr && ShowEquationText)
      ShowEquationText(rec->Equation->StartPos, rec->Equation->EndPos);
    return;
  }
  if (button != Qt::LeftButton) return;
  dragRec_ = rec != nullptr ? static_cast<int32_t>(rec - Recs.data()) : -1;
  // Comments are tried only where no equation item was hit, so at most one of the two indexes is
  // set.
  dragComment_ = rec == nullptr ? HitComment(p) : -1;
  if (dragRec_ < 0 && dragComment_ < 0) {
    UnselectAll();
    return;
  }
  dragging_ = true;
  start_ = last_ = p;
}

void TFormattedForm::FormMouseMove(QPoint at) {
  if (!dragging_) return;
  last_ = at + Scroll();
  View->viewport()->update();
}

// Decides between a click and a drag only now, from the whole distance. A click toggles the
// selection of the item; a drag moves it.
void TFormattedForm::FormMouseUp(QPoint at) {
  if (!dragging_) return;
  // Cleared first, so the repaint below draws no outline.
  dragging_ = false;
  DropStaleRecs();
  const QPoint d = at + Scroll() - start_;
  // A shake of one pixel in either direction still counts as a click; two pixels are a move.
  const bool moved = std::abs(d.x()) > 1 || std::abs(d.y()) > 1;
  if (dragRec_ >= 0 && static_cast<std::size_t>(dragRec_) < Recs.size()) {
    const TFormatRec& rec = Recs[dragRec_];
    if (moved) MoveFormatRec(rec, d.x(), d.y());
    else SetFormatRecSelected(rec, !FormatRecSelected(rec));
  } else if (dragComment_ >= 0 && static_cast<std::size_t>(dragComment_) < Comments.CommentList.size()) {
    TCommentRecord& c = Comments.CommentList[dragComment_];
    c.OffsetX += d.x();
    c.OffsetY += d.y();
    if (!moved) c.DisplayMark = c.DisplayMark ? 0 : 1;
  }
  dragRec_ = dragComment_ = -1;
  View->viewport()->update();
}

void TFormattedForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  QScrollBar* v = View->verticalScrollBar();
  QScrollBar* h = View->horizontalScrollBar();
  const int client = View->viewport()->height();
  switch (key) {
    // Paging keeps one line step in view: with 400 visible pixels and a step of 16, it moves by
    // 384. The scroll bar itself limits the value to its range.
    case Qt::Key_PageUp: v->setValue(v->value() + v->singleStep() - client); break;
    case Qt::Key_PageDown: v->setValue(v->value() + client - v->singleStep()); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_C:
      if (modifiers.testFlag(Qt::ControlModifier)) CopytoClip();
      break;
    default: break;
  }
}

void TFormattedForm::FormMouseWheel(int delta) {
  QScrollBar* v = View->verticalScrollBar();
  // A common wheel notch reports 120, taken here as pixels; turning away from the user is positive
  // and scrolls up.
  v->setValue(v->value() - delta);
}

void TFormattedForm::FormResize() {
  // A resize repaints at most every 150 ms.
  const uint32_t now = Now();
  if (now - lastResize_ > 150) {
    lastResize_ = now;
    View->viewport()->update();
  }
}

// Selects what is in view, not the whole model: items and comments must lie fully inside the
// visible height, with 5 pixels of tolerance. Earlier selections elsewhere are dropped first.
void TFormattedForm::SelectAll() {
  DropStaleRecs();
  UnselectAllFormatted();
  const QPoint scroll = Scroll();
  const int32_t top = scroll.y() - 5;
  const int32_t bottom = scroll.y() + View->viewport()->height() + 5;
  for (const TFormatRec& rec : Recs)
    if (rec.Rect.top >= top && rec.Rect.bottom <= bottom) SetFormatRecSelected(rec, true);
  for (std::size_t k = 0; k < Comments.CommentList.size() && k < FormatView.CommentRects.size(); ++k) {
    const TFormatRect& r = FormatView.CommentRects[k];
    if (r.right > r.left && r.top >= top && r.bottom <= bottom) Comments.CommentList[k].DisplayMark = 1;
  }
  View->viewport()->update();
}

void TFormattedForm::UnselectAll() {
  UnselectAllFormatted();
  View->viewport()->update();
}

bool TFormattedForm::IsSelected() {
  DropStaleRecs();
  for (const TFormatRec& rec : Recs)
    if (FormatRecSelected(rec)) return true;
  // Recs come from the last paint, so the selection is also looked up outside them.
  return AnythingFormattedSelected();
}

// Runs the layout twice over the selection. The first pass only measures and leaves the selection
// in place, since the second still needs it; the second delivers the ops and clears it. The same
// ops then become a bitmap and an SVG picture.
void TFormattedForm::CopytoClip() {
  if (!IsSelected()) return;
  QWidget* viewport = View->viewport();
  TQtFormatMetrics metrics(viewport, viewport->logicalDpiY() / 96.0);
  auto pass = [&](bool clear, TFormatPassResult& result) {
    // Each pass needs a fresh layout, because the line cursor moves on as equations are laid out.
    TFormatLayout layout;
    ScreenLayout(layout, metrics);
    layout.LineCursor = 5;
    auto canvas = std::make_unique<TFormatCanvas>(layout);
    canvas->ListSeparator = Chars.ListSeparator;
    TFormatPassOptions options;
    options.Copying = true;
    options.ClearSelection = clear;
    options.Colour = Options.CopyInColor != 0;
    options.Text = EquationDocument().Text();
    DrawFormatEqns(layout, *canvas, options, result);
    return std::vector<TFormatDrawOp>(canvas->Ops);
  };
  TFormatPassResult measured;
  pass(false, measured);
  TFormatPassResult drawn;
  const std::vector<TFormatDrawOp> ops = pass(true, drawn);
  // At least one pixel each way, as an empty image could not be painted on.
  const QSize size(std::max(1, measured.Extent + 20), std::max(1, measured.Height + 5));

  QImage image(size, QImage::Format_ARGB32);
  // Dots per inch become dots per metre: 96 * 10000 / 254 gives 3779.
  image.setDotsPerMeterX(viewport->logicalDpiX() * 10000 / 254);
  image.setDotsPerMeterY(viewport->logicalDpiY() * 10000 / 254);
  image.fill(Qt::white);
  {
    // The block ends the painter before the image is handed on; the SVG block below likewise
    // finishes its output before the buffer is read.
    QPainter painter(&image);
    PaintFormatOps(painter, metrics, ops);
  }
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  {
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(viewport->logicalDpiY());
    generator.setTitle(QStringLiteral("Formatted Equations"));
    QPainter painter(&generator);
    PaintFormatOps(painter, metrics, ops);
  }
  auto* data = new QMimeData;
  data->setImageData(image);
  data->setData(QStringLiteral("image/svg+xml"), svg.data());
  // The clipboard takes ownership of data.
  QGuiApplication::clipboard()->setMimeData(data);
  View->viewport()->update();
}

// Prints from page.FirstLine on and returns the line reached, in the same unit, so the result can
// serve as the next start. With a line height of 50, FirstLine 10 starts at 500, and an end at
// 1530 returns 30. Without a painter nothing is printed and FirstLine comes back unchanged.
int32_t TFormattedForm::Print(const TFormatPrintPage& page) {
  QPainter* canvas = page.Canvas ? page.Canvas() : nullptr;
  if (canvas == nullptr) return page.FirstLine;
  TQtFormatMetrics metrics(canvas->device(), page.DpiY / 96.0);
  TFormatLayout layout;
  layout.Metrics = &metrics;
  layout.DisplaySubscripts = Options.ShowSubscripts != 0;
  layout.Printing = true;
  // A whole number of printer dots per screen pixel: 600 / 96 gives 6.
  layout.HUnit = std::max(1, page.DpiX / page.ScreenDpi);
  layout.VUnit = std::max(1, page.DpiY / page.ScreenDpi);
  SetupFormatLayout(layout, Options.PrinterFontSizeIndex);
  if (Options.TabWidth / 100 >= 1 && page.ScreenDpi > 0)
    layout.TabWidth = static_cast<int32_t>(std::lround(Options.TabWidth / 100.0 * page.DpiX / page.ScreenDpi));
  const int32_t line = std::max(1, page.LineHeight);
  layout.LineStep = line;
  layout.PageHeight = page.PageHeight;
  layout.LineCursor = page.FirstLine * line;
  TFormatCanvas draw(layout);
  draw.ListSeparator = Chars.ListSeparator;
  // The page callback captures nothing and receives only a void pointer, so what it needs is
  // gathered here. The struct lives on the stack, which suffices because the callback runs inside
  // DrawFormatEqns.
  struct TPageBreak {
    const TFormatPrintPage* page;
    TFormatCanvas* draw;
    TQtFormatMetrics* metrics;
    QPainter* canvas;
  } state{&page, &draw, &metrics, canvas};
  layout.NewPageContext = &state;
  layout.NewPage = [](void* context) -> int32_t {
    auto* s = static_cast<TPageBreak*>(context);
    // What was drawn so far belongs to the page being left.
    PaintFormatOps(*s->canvas, *s->metrics, s->draw->Ops);
    // Otherwise the next page would repeat these ops.
    s->draw->Ops.clear();
    const QPen pen = s->canvas->pen();
    const int32_t next = s->page->NewPage ? s->page->NewPage() : 0;
    // The new page may come with another painter; the pen is carried over to whichever is used.
    if (QPainter* c = s->page->Canvas ? s->page->Canvas() : nullptr) s->canvas = c;
    s->canvas->setPen(pen);
    return next;
  };
  TFormatPassOptions options;
  options.FormatAll = true;
  options.Colour = Options.PrintInColor != 0;
  options.LeftMargin = page.LeftMargin;
  options.RightMargin = page.RightMargin;
  options.PageWidth = page.PageWidth;
  // Offsets from dragging are scaled without rounding, so 600 over 96 stays 6.25 where HUnit is 6.
  options.OffsetScaleX = static_cast<double>(page.DpiX) / page.ScreenDpi;
  options.OffsetScaleY = static_cast<double>(page.DpiY) / page.ScreenDpi;
  options.Text = EquationDocument().Text();
  // Lines a printer's dot wide would vanish: they take the scale unit.
  const QPen pen(Qt::black, std::max(1, layout.HUnit - 1));
  canvas->setPen(pen);
  TFormatPassResult result;
  DrawFormatEqns(layout, draw, options, result);
  state.canvas->setPen(pen);
  // The callback paints a page only when the next one begins, so the last page is still waiting
  // here.
  PaintFormatOps(*state.canvas, metrics, draw.Ops);
  return layout.LineCursor / line;
}

void TFormattedForm::TakeDisplayPreferences() {
  PaintedHeight = 0;
  View->viewport()->update();
}

TFormattedForm* InstallFormattedWindow(QMdiArea* area) {
  auto* form = new TFormattedForm;
  if (area) area->addSubWindow(form);
  form->hide();
  WindowSlots[wsFormatted] = form;
  return form;
}

}  // namespace kyv
