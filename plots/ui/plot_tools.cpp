// The plot window's tool bar, drawing new lines and boxes, and the double
// click that opens the dialog for what lies under the mouse.

#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_state.h"
#include "diagram/ui/object_dialogs.h"
#include "plots/ui/plot_editor.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/surface_view.h"

namespace kyv {

namespace {

// Runs the plot window's tool bar and turns mouse actions into new objects or the right dialog.
// The bar's place and visibility live in the plot's descriptor; PlaceToolBar brings the widget in
// line with it, and Store is called after the plot has been changed. A drawing tool is armed by
// AddTool and completed by FinishAdding, with AddKind holding the tool in between. DoubleClick
// looks under the mouse for text first, then objects, axes and the plot area. The undo is made
// before a dialog or a tool can change the items.
TPixelPoint ToPixel(QPoint p) { return {p.x(), p.y()}; }

// The parent must already have its layout, since the button is added to it right here.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(glyph);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  b->setFixedSize(26, 24);
  parent->layout()->addWidget(b);
  return b;
}

// A press on the line itself, not only in its box.
bool OnLine(const TSmallRect& r, QPoint p) {
  const double dx = r.Right - r.Left, dy = r.Bottom - r.Top;
  const double length = std::hypot(dx, dy);
  // A line shorter than one pixel has no usable direction, and dividing by its length could fail;
  // the distance to its start point is taken instead.
  if (length < 1) return std::hypot(p.x() - r.Left, p.y() - r.Top) <= 3;
  // The cross product divided by the length is the distance from the line. For a line from (0,0)
  // to (30,40) and a press at (15,25) it is |600 - 750| / 50 = 3, which still counts. The line is
  // taken as endless, so the caller tests the box as well.
  return std::fabs((p.x() - r.Left) * dy - (p.y() - r.Top) * dx) / length <= 3;
}

}  // namespace

// Builds the bar once and leaves it hidden; PlaceToolBar shows it when the plot asks for it.
void TPlotEditor::BuildToolBar() {
  ToolBar = new QFrame(form_->Canvas);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setFrameShape(QFrame::Panel);
  ToolBar->setFrameShadow(QFrame::Raised);
  ToolBar->setAutoFillBackground(true);
  // A column of buttons: it fits the strip right of the plot that a new plot
  // window leaves for it, where a row would run off the window's edge.
  auto* layout = new QVBoxLayout(ToolBar);
  layout->setContentsMargins(2, 8, 2, 2);  // the top margin is the handle to drag it by
  layout->setSpacing(1);
  TextButton = ToolButton(ToolBar, "TextButton", QStringLiteral("A"), QStringLiteral("Add text"));
  lineButton = ToolButton(ToolBar, "lineButton", QStringLiteral("\u2571"), QStringLiteral("Add line"));
  BoxButton = ToolButton(ToolBar, "BoxButton", QStringLiteral("\u25AD"), QStringLiteral("Add rectangle "));
  CircleButton = ToolButton(ToolBar, "CircleButton", QStringLiteral("\u25EF"), QStringLiteral("Add ellipse"));
  AlignButton = ToolButton(ToolBar, "AlignButton", QStringLiteral("\u2261"), QStringLiteral("Align"));
  CloseToolBar = ToolButton(ToolBar, "CloseToolBar", QStringLiteral("\u00D7"), QString());
  // These buttons can stay pressed: the drawing tools until the object is finished, Align while it
  // works. The text button opens its dialog at once and needs no such state.
  for (QToolButton* b : {lineButton, BoxButton, CircleButton, AlignButton}) b->setCheckable(true);
  AlignButton->setEnabled(false);
  QObject::connect(TextButton, &QToolButton::clicked, this, [this] { TextButtonClick(); });
  QObject::connect(lineButton, &QToolButton::clicked, this, [this] { AddTool(okLine); });
  QObject::connect(BoxButton, &QToolButton::clicked, this, [this] { AddTool(okRectangle); });
  QObject::connect(CircleButton, &QToolButton::clicked, this, [this] { AddTool(okEllipse); });
  QObject::connect(AlignButton, &QToolButton::clicked, this, [this] {
    // The click has already toggled the button, so both states are set outright: down during the
    // alignment and up after it.
    AlignButton->setChecked(true);
    AlignSelection();
    AlignButton->setChecked(false);
  });
  QObject::connect(CloseToolBar, &QToolButton::clicked, this, [this] {
    // Closing only clears the plot's flag and hides the bar, so ToggleToolBar can bring it back.
    form_->Working.Plot.Descriptor.ToolBarVisible = 0;
    PlaceToolBar();
    Store();
  });
  ToolBar->adjustSize();
  ToolBar->installEventFilter(this);
  ToolBar->hide();
}

// Must be called after the descriptor or the selection has changed. It reads both and stores
// nothing.
void TPlotEditor::PlaceToolBar() {
  const TPlotDescriptor& d = form_->Working.Plot.Descriptor;
  const bool shown = d.ToolBarVisible != 0 && form_->Working.WorkingPlotNumber > 0;
  // A surface plot's tools sit in the 3-D panel, shown in the tool bar's stead.
  const bool surface = form_->Working.Plot.IsSurfacePlot();
  if (form_->Surface3D) form_->Surface3D->Panel3D->setVisible(surface && shown);
  ToolBar->move(std::max<int>(0, d.ToolBarLeft), std::max<int>(0, d.ToolBarTop));
  ToolBar->setVisible(shown && !surface);
  if (shown) ToolBar->raise();
  // Text items and objects count together, so one text and one box are enough to enable Align.
  AlignButton->setEnabled(NTextItemsSelected(form_->Working.Plot) + NObjectItemsSelected(form_->Working.Plot) > 1);
}

void TPlotEditor::ToggleToolBar() {
  if (form_->Working.WorkingPlotNumber < 1) return;
  TPlotDescriptor& d = form_->Working.Plot.Descriptor;
  d.ToolBarVisible = d.ToolBarVisible ? 0 : 1;
  if (d.ToolBarVisible) {
    // The part of the canvas in view, in canvas coordinates. With the canvas scrolled to x = -100
    // in a viewport 400 wide, it covers 100 to 499; a bar 30 wide stored at 490 then moves to 469.
    const QRect view(-form_->Canvas->pos(), form_->Scroll->viewport()->size());
    int left = d.ToolBarLeft, top = d.ToolBarTop;
    if (left + ToolBar->width() > view.right()) left = view.right() - ToolBar->width();
    if (top + ToolBar->height() > view.bottom()) top = view.bottom() - ToolBar->height();
    d.ToolBarLeft = static_cast<int16_t>(std::max(0, left));
    d.ToolBarTop = static_cast<int16_t>(std::max(0, top));
  }
  AppState.ModelSaved = false;
  UnselectAll();
  PlaceToolBar();
  Store();
  form_->Canvas->update();
}

// Moves the bar off the drawing without changing the stored place, so it returns there once the
// drawing no longer covers that spot. A hidden bar and one being dragged are left alone.
void TPlotEditor::KeepToolBarBeside() {
  if (!ToolBar->isVisible() || toolBarDrag_) return;
  // The drawing is in the plot's pixels, the tool bar on the canvas's.
  const QRect drawn = QTransform::fromScale(form_->ViewScale(), form_->ViewScale())
                          .mapRect(form_->Renderer.DrawnExtent.united(form_->Renderer.ScalesExtent))
                          .adjusted(-4, -4, 4, 4);
  const QRect bar(QPoint(std::max<int>(0, form_->Working.Plot.Descriptor.ToolBarLeft),
                         std::max<int>(0, form_->Working.Plot.Descriptor.ToolBarTop)),
                  ToolBar->size());
  // The test uses the stored place and not the present one. right() is the last column inside the
  // rectangle, so one more puts the bar just outside it.
  const QPoint to = bar.intersects(drawn) ? QPoint(drawn.right() + 1, std::max(0, drawn.top())) : bar.topLeft();
  if (ToolBar->pos() != to) ToolBar->move(to);
}

// Drags the bar by its free area and returns true for the events it has used up. Moves and
// releases without a press before them are passed on.
bool TPlotEditor::ToolBarEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  // Only now is the event known to be a mouse event.
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      UnselectAll();
      toolBarDrag_ = true;
      // The point within the bar where it was gripped, which the moves below subtract to keep that
      // point under the mouse.
      toolBarGrab_ = mouse->position().toPoint();
      ToolBar->setCursor(Qt::ClosedHandCursor);
      return true;
    case QEvent::MouseMove:
      if (!toolBarDrag_) return false;
      {
        // With the bar at (200,50), gripped at (5,4) and the mouse now at (15,10) inside it, the
        // parent position is (215,60) and the new corner (210,56).
        const QPoint to = ToolBar->mapToParent(mouse->position().toPoint()) - toolBarGrab_;
        TPlotDescriptor& d = form_->Working.Plot.Descriptor;
        d.ToolBarLeft = static_cast<int16_t>(std::max(0, to.x()));
        d.ToolBarTop = static_cast<int16_t>(std::max(0, to.y()));
        ToolBar->move(d.ToolBarLeft, d.ToolBarTop);
      }
      return true;
    case QEvent::MouseButtonRelease:
      if (!toolBarDrag_) return false;
      // Cleared before KeepToolBarBeside, which returns at once during a drag.
      toolBarDrag_ = false;
      ToolBar->unsetCursor();
      // Dropped on the plot, it goes beside it, and the plot keeps that place.
      KeepToolBarBeside();
      form_->Working.Plot.Descriptor.ToolBarLeft = static_cast<int16_t>(ToolBar->x());
      form_->Working.Plot.Descriptor.ToolBarTop = static_cast<int16_t>(ToolBar->y());
      Store();
      form_->Canvas->update();
      return true;
    default: return false;
  }
}

void TPlotEditor::TextButtonClick() {
  if (DrawingToCanvas) return;
  if (HasSelection()) UnselectAll();
  ClearUndo(form_->Working);
  // The undo is made before the dialog opens, because the dialog appends its new item as soon as
  // it is constructed.
  MakeUndo(form_->Working, kUndoText);
  if (EditTextHook) EditTextHook(-1);
}

// Arms a drawing tool; the object itself is made by FinishAdding.
void TPlotEditor::AddTool(uint8_t kind) {
  if (DrawingToCanvas) return;
  if (HasSelection()) UnselectAll();
  ClearUndo(form_->Working);
  MakeUndo(form_->Working, kUndoObjects);
  AddKind = kind;
  // All three are set because a click toggles only the button it hits; the one chosen before would
  // otherwise stay down.
  lineButton->setChecked(kind == okLine);
  BoxButton->setChecked(kind == okRectangle);
  CircleButton->setChecked(kind == okEllipse);
  form_->Canvas->setCursor(Qt::CrossCursor);
  form_->Canvas->setFocus();
}

void TPlotEditor::FinishAdding(QPoint at, bool shift) {
  TMPR& p = form_->Working.Plot;
  // Read before AddKind goes back to -1, its value for no tool. The cast needs an armed tool.
  const uint8_t kind = static_cast<uint8_t>(AddKind);
  AddRect = kind == okLine ? RubberLine(ToPixel(AddStart), ToPixel(at), shift)
                           : RubberBox(ToPixel(AddStart), ToPixel(at), shift);
  p.Objects.push_back(NewPlotObject(p, kind, AddRect, static_cast<int16_t>(form_->Working.WorkingPlotNumber)));
  Adding = false;
  AddKind = -1;
  for (QToolButton* b : {lineButton, BoxButton, CircleButton}) b->setChecked(false);
  form_->Canvas->unsetCursor();
  AppState.ModelSaved = false;
  Store();
  form_->Canvas->update();
}

// Tries the targets in order and stops at the first that fits. A selection holding both text and
// objects has no common dialog, so nothing happens then.
void TPlotEditor::DoubleClick(QPoint at) {
  TMPR& p = form_->Working.Plot;
  const TPixelPoint pt = ToPixel(at);
  if (NTextItemsSelected(p) > 0 && NObjectItemsSelected(p) > 0) return;
  p.ClickedText = -1;
  for (std::size_t i = 0; i < p.TextItems.size(); ++i) {
    TPlotTextItem& t = p.TextItems[i];
    // A copy, so that putting the corners in order does not alter the item.
    TSmallRect r = t.Rect;
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) {
      std::swap(r.Top, r.Bottom);
      OffsetSmallRect(r, 0, t.FontSize);
    }
    if (!InSmallRect(r, pt)) continue;
    // If the press picked a text, the selection stays, and the dialog can format the whole group;
    // otherwise the earlier selection is dropped first.
    if (PickedKind != pkText) UnselectAllItems(p);
    t.Selected = 1;
    p.ClickedText = static_cast<int32_t>(i);
    break;
  }
  ClearUndo(form_->Working);
  if (p.ClickedText >= 0) {
    MakeUndo(form_->Working, kUndoText);
    // Draws at once, so the selection is visible before the dialog takes over; update() would only
    // schedule it.
    form_->Canvas->repaint();
    if (EditTextHook) EditTextHook(p.ClickedText);
    UnselectAll();
    Store();
    return;
  }
  MakeUndo(form_->Working, kUndoObjects);
  for (auto& o : p.Objects) {
    TSmallRect r = NormalizedRect(o.Rect);
    // A vertical line has a box without width: 50 to 50 becomes 49 to 51, so it can be hit. The
    // next line does the same for height.
    if (r.Right == r.Left) r.Left = static_cast<int16_t>(r.Left - 1), r.Right = static_cast<int16_t>(r.Right + 1);
    if (r.Bottom == r.Top) r.Top = static_cast<int16_t>(r.Top - 1), r.Bottom = static_cast<int16_t>(r.Bottom + 1);
    // OnLine gets the original rectangle, because the ordered one would turn a rising line into a
    // falling one.
    if (!InSmallRect(r, pt) || (o.Kind == okLine && !OnLine(o.Rect, at))) continue;
    if (PickedKind != (o.Kind == okLine ? pkLine : o.Kind == okRectangle ? pkRectangle : o.Kind == okEllipse ? pkEllipse : pkNone))
      UnselectAllItems(p);
    o.Selected = 1;
    break;
  }
  if (NObjectItemsSelected(p) > 0) {
    form_->Canvas->repaint();
    bool line = false;
    // The first selected object decides between the line dialog and the box dialog for the whole
    // selection.
    for (const auto& o : p.Objects)
      if (o.Selected) {
        line = o.Kind == okLine;
        break;
      }
    const TObjectScope scope{&p.Objects, -1};
    if (line) {
      TPlotLineDlg dialog(scope, false, form_);
      form_->RunDialog(dialog);
    } else {
      TPlotBoxDlg dialog(scope, false, form_);
      form_->RunDialog(dialog);
    }
    AppState.ModelSaved = false;
    UnselectAll();
    Store();
    return;
  }
  // The upper and right axes count only if some curve uses the second axis; their areas are
  // ignored otherwise.
  bool upper = false, right = false;
  for (const auto& c : p.Curves) upper |= c.XAxis == 2, right |= c.YAxis == 2;
  const TPlotRenderer& r = form_->Renderer;
  const QRect plotRect = QRect(QPoint(p.Descriptor.PlotRect.Left, p.Descriptor.PlotRect.Top),
                               QPoint(p.Descriptor.PlotRect.Right, p.Descriptor.PlotRect.Bottom)).normalized();
  auto axis = [&](int32_t code) {
    UnselectAll();
    if (ModifyAxisHook) ModifyAxisHook(code);
  };
  // On a surface plot neither the lower x axis nor the plot area is a target, so a double click
  // there can fall through to the tool bar switch.
  if (!p.IsSurfacePlot() && r.LowerXArea.contains(at)) {
    axis(1);
  } else if (r.LeftYArea.contains(at)) {
    axis(2);
  } else if (upper && r.UpperXArea.contains(at)) {
    axis(0);
  } else if (right && r.RightYArea.contains(at)) {
    axis(3);
  } else if (!p.IsSurfacePlot() && plotRect.contains(at)) {
    UnselectAll();
    if (ModifyPlotHook) ModifyPlotHook();
  } else {
    // A double click on none of the targets shows or hides the tools, which also brings back a
    // closed tool bar.
    p.Descriptor.ToolBarVisible = p.Descriptor.ToolBarVisible ? 0 : 1;
    PlaceToolBar();
    UnselectAll();
    Store();
  }
  form_->Canvas->update();
}

}  // namespace kyv
