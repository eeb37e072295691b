// The plot window's mouse and key editing of the working copy: select, move,
// resize, nudge, delete, align, undo and the readout.

#include "plots/ui/plot_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <cmath>

#include "core/app_state.h"
#include "diagram/ui/object_dialogs.h"
#include "platform/qt/qt_text.h"
#include "plots/ui/plot_form.h"

namespace kyv {

namespace {

// Turns mouse and key events of the plot canvas into edits of the form's working plot. An event
// filter scales mouse positions to plot pixels and CanvasEvent passes the events on: a press picks
// what lies under the pointer and sets DragMode, moves act by that mode, and the release ends the
// drag and calls Store. Items move during the drag itself, while moving or resizing the plot area
// changes only RubberBand until the release. The coordinate readout is a mode of its own, and
// PaintOverlay draws the marks of all these states over the plot.
TPixelPoint ToPixel(QPoint p) { return {p.x(), p.y()}; }

// The two-point QRect includes both corners, so Left 10 and Right 20 give a width of 11.
// Normalizing first keeps the width positive when the corners are swapped.
QRect ToQRect(const TSmallRect& r) {
  const TSmallRect n = NormalizedRect(r);
  return QRect(QPoint(n.Left, n.Top), QPoint(n.Right, n.Bottom));
}

// Gives the resize cursor that fits the direction of a handle; a hit on any other part gets the
// closed hand for moving.
Qt::CursorShape PartCursor(uint8_t part) {
  switch (part) {
    case hpLineStart:
    case hpLineEnd: return Qt::SizeAllCursor;
    case hpTopLeft:
    case hpBottomRight: return Qt::SizeFDiagCursor;
    case hpTopRight:
    case hpBottomLeft: return Qt::SizeBDiagCursor;
    case hpTopMiddle:
    case hpBottomMiddle: return Qt::SizeVerCursor;
    case hpRightMiddle:
    case hpLeftMiddle: return Qt::SizeHorCursor;
    default: return Qt::ClosedHandCursor;
  }
}

// Every kind other than line, rectangle and ellipse counts as a picture.
uint8_t PickedKindOf(const TDrawingObject& o) {
  switch (o.Kind) {
    case okLine: return pkLine;
    case okRectangle: return pkRectangle;
    case okEllipse: return pkEllipse;
    default: return pkPicture;
  }
}

// The top of a plot move stops this far below the tab row.
constexpr int32_t kMoveTopMargin = 15;
// The left edge of a moved plot area stops at this x, in plot pixels.
constexpr int32_t kMoveLeftMargin = 50;

}  // namespace

TPlotEditor::TPlotEditor(TPlotForm* form) : QObject(form), form_(form) {
  form_->Canvas->installEventFilter(this);
  // Without tracking, Qt reports moves only while a button is down, and neither the cursor over
  // the resize handle nor the crosshair would follow the mouse.
  form_->Canvas->setMouseTracking(true);
  // The canvas needs keyboard focus for nudging, deleting and the readout keys to reach the
  // filter.
  form_->Canvas->setFocusPolicy(Qt::StrongFocus);
  BuildToolBar();
}

TPlotEditor::~TPlotEditor() {
  form_->Canvas->removeEventFilter(this);
  if (ToolBar) ToolBar->removeEventFilter(this);
}

void TPlotEditor::Store() { form_->MPRFreshen(form_->Working.WorkingPlotNumber); }

// Also ends a running drag by resetting DragMode, so a caller that starts a new drag has to set
// its mode after this call.
void TPlotEditor::UnselectAll() {
  UnselectAllItems(form_->Working.Plot);
  PickedKind = pkNone;
  DragMode = TPlotDragMode::None;
  if (AlignButton) AlignButton->setEnabled(false);
  form_->Canvas->unsetCursor();
  form_->Canvas->update();
}

bool TPlotEditor::HasSelection() const {
  const TMPR& p = form_->Working.Plot;
  return NTextItemsSelected(p) + NObjectItemsSelected(p) > 0;
}

void TPlotEditor::Undo() {
  DoUndo(form_->Working);
  PickedKind = pkNone;
  Store();
  form_->Canvas->update();
}

// Needs an anchor, that is, an item picked before; without one it does nothing. The selection is
// dropped after the dialog whether it was accepted or not.
void TPlotEditor::AlignSelection() {
  TMPR& p = form_->Working.Plot;
  if (p.AnchorKind == 0) return;
  ClearUndo(form_->Working);
  // The copy is taken before the dialog because DoAlign changes the items in place.
  MakeUndo(form_->Working, kUndoText | kUndoObjects);
  TAllignDlg dialog(NTextItemsSelected(p) + NObjectItemsSelected(p), form_);
  if (form_->RunDialog(dialog) == QDialog::Accepted) {
    DoAlign(p, dialog.AlignHorizontal, dialog.AlignVertical);
    AppState.ModelSaved = false;
  }
  UnselectAll();
  Store();
}

// Handles one sort of item per call: with two texts and one object selected, the texts go and the
// object stays in the plot. With nothing selected it returns before touching the undo copy.
void TPlotEditor::DeleteSelection() {
  TMPR& p = form_->Working.Plot;
  std::vector<TPlotTextItem> texts;
  std::vector<TDrawingObject> objects;
  if (NTextItemsSelected(p) > 0) {
    ClearUndo(form_->Working);
    MakeUndo(form_->Working, kUndoText);
    for (auto it = p.TextItems.begin(); it != p.TextItems.end();)
      if (it->Selected) {
        texts.push_back(*it);
        // erase() invalidates the iterator and returns the next one, so the loop advances by
        // itself only for items that stay.
        it = p.TextItems.erase(it);
      } else {
        ++it;
      }
  } else if (NObjectItemsSelected(p) > 0) {
    ClearUndo(form_->Working);
    MakeUndo(form_->Working, kUndoObjects);
    for (auto it = p.Objects.begin(); it != p.Objects.end();)
      if (it->Selected) {
        objects.push_back(*it);
        // Only the copy handed to ItemsCut is unlocked, so a locked object leaves the plot without
        // its lock.
        objects.back().Locked = 0;
        it = p.Objects.erase(it);
      } else {
        ++it;
      }
  } else {
    return;
  }
  AppState.ModelSaved = false;
  if (ItemsCut) ItemsCut(std::move(texts), std::move(objects));
  UnselectAll();
  Store();
}

// Returning true stops the event here, and false lets the canvas handle it as usual.
bool TPlotEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ToolBar) return ToolBarEvent(event);
  if (watched != form_->Canvas) return false;
  const QEvent::Type type = event->type();
  const qreal scale = form_->ViewScale();
  if (scale != 1 && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                     type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
    // The editor works in the plot's own pixels, which a maximised window
    // draws larger.
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the local position is scaled; scene and global positions stay in real screen terms. At
    // scale 2 a press at (300, 200) reaches the editor as (150, 100).
    QMouseEvent plotted(type, mouse->position() / scale, mouse->scenePosition(),
                        mouse->globalPosition(), mouse->button(), mouse->buttons(),
                        mouse->modifiers(), mouse->pointingDevice());
    return CanvasEvent(&plotted);
  }
  return CanvasEvent(event);
}

bool TPlotEditor::CanvasEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (DrawingToCanvas || ReadoutOn) return true;
      // A waiting drawing tool takes the left press ahead of any picking, so an item under the
      // pointer is not selected.
      if (AddKind >= 0 && mouse->button() == Qt::LeftButton) {
        Adding = true;
        AddStart = mouse->position().toPoint();
        AddRect = RubberBox(ToPixel(AddStart), ToPixel(AddStart), false);
        form_->Canvas->update();
      } else if (mouse->button() == Qt::RightButton) {
        DoubleClick(mouse->position().toPoint());
      } else {
        MousePress(mouse);
      }
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Qt delivers this in place of the second press, so the first press has already gone through
      // MousePress.
      if (!DrawingToCanvas && !ReadoutOn && AddKind < 0 && mouse->button() == Qt::LeftButton)
        DoubleClick(mouse->position().toPoint());
      return true;
    }
    case QEvent::MouseMove:
      if (Adding) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool shift = mouse->modifiers() & Qt::ShiftModifier;
        const TPixelPoint m = ToPixel(mouse->position().toPoint());
        AddRect = AddKind == okLine ? RubberLine(ToPixel(AddStart), m, shift) : RubberBox(ToPixel(AddStart), m, shift);
        form_->Canvas->update();
      } else if (ReadoutOn)
        MoveReadout(static_cast<QMouseEvent*>(event)->position().toPoint());
      else
        MouseMove(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (Adding && mouse->button() == Qt::LeftButton)
        FinishAdding(mouse->position().toPoint(), mouse->modifiers() & Qt::ShiftModifier);
      else if (!ReadoutOn)
        MouseRelease(mouse);
      return true;
    }
    case QEvent::KeyPress:
      if (DrawingToCanvas) return true;
      return KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
      // The release of any key ends the readout. Auto-repeat sends releases for a key still held
      // down, and those must not end it.
      if (ReadoutOn && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        EndReadout();
        return true;
      }
      return false;
    case QEvent::FocusOut:
      // Once the focus is gone the key release goes elsewhere, so the readout has to end here or
      // it would stay on.
      if (ReadoutOn) EndReadout();
      return false;
    default: return false;
  }
}

void TPlotEditor::MousePress(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  form_->Canvas->setFocus();
  TMPR& p = form_->Working.Plot;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  const QPoint at = e->position().toPoint();
  const TPixelPoint pt = ToPixel(at);
  p.SavedRight = p.Descriptor.PlotRect.Right;
  p.SavedBottom = p.Descriptor.PlotRect.Bottom;
  LastMouse = at;
  const QRect plotRect = ToQRect(p.Descriptor.PlotRect);
  // The handle is tested before texts and objects, so it wins where they overlap.
  if (form_->Renderer.ResizeHandle.contains(at)) {
    // Has to come before DragMode is set below, because it resets the mode to None.
    UnselectAll();
    ResizeStart = p.Descriptor.PlotRect;
    RubberBand = plotRect;
    DragMode = TPlotDragMode::PlotResize;
    ClearUndo(form_->Working);
    MakeUndo(form_->Working, kUndoText | kUndoObjects | kUndoPlot);
    form_->Canvas->setCursor(Qt::SizeFDiagCursor);
    form_->Canvas->update();
    return;
  }
  p.ClickedText = InTextRect(p, pt, shift);
  if (p.ClickedText >= 0) {
    // Only the first pick sets the anchor and takes the undo copy. Adding items to the selection
    // keeps both, so one undo covers what is done with that selection.
    if (p.AnchorKind == 0) {
      p.AnchorIndex = p.ClickedText;
      p.AnchorKind = kAnchorText;
      ClearUndo(form_->Working);
      MakeUndo(form_->Working, kUndoText | kUndoObjects);
    }
    // A click can end with no text selected; then no drag starts.
    if (NTextItemsSelected(p) == 0) {
      form_->Canvas->update();
      return;
    }
    PickedKind = pkText;
    SetFirstSelectedText(p);
    DragMode = TPlotDragMode::Text;
    form_->Canvas->setCursor(Qt::ClosedHandCursor);
  } else {
    Hit = OnObject(p, pt, shift);
    // With no item hit, the selection is dropped, and a press inside the plot rectangle starts
    // moving the whole plot area.
    if (Hit.Index < 0) {
      UnselectAll();
      if (plotRect.contains(at)) {
        ClearUndo(form_->Working);
        MakeUndo(form_->Working, kUndoText | kUndoObjects | kUndoPlot);
        DragMode = TPlotDragMode::PlotMove;
        form_->Canvas->setCursor(Qt::SizeAllCursor);
      }
    } else {
      const TDrawingObject& o = p.Objects[Hit.Index];
      if (p.AnchorKind == 0) {
        p.AnchorIndex = Hit.Index;
        p.AnchorKind = kAnchorObject;
        ClearUndo(form_->Working);
        MakeUndo(form_->Working, kUndoText | kUndoObjects);
      }
      PickedKind = PickedKindOf(o);
      DragMode = TPlotDragMode::Object;
      form_->Canvas->setCursor(PartCursor(Hit.Part));
      // A single locked object stays selected but cannot be dragged; with more objects selected
      // the drag mode stays on.
      if (o.Locked && NObjectItemsSelected(p) == 1) DragMode = TPlotDragMode::None;
    }
  }
  // MouseMove shifts this band from here on, so it has to start as the current plot rectangle.
  RubberBand = plotRect;
  // Aligning takes at least two items, texts and objects counted together.
  AlignButton->setEnabled(NTextItemsSelected(p) + NObjectItemsSelected(p) > 1);
  form_->Canvas->update();
}

void TPlotEditor::MouseMove(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const int32_t dx = at.x() - LastMouse.x(), dy = at.y() - LastMouse.y();
  TMPR& p = form_->Working.Plot;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  switch (DragMode) {
    case TPlotDragMode::Object:
    case TPlotDragMode::Text: {
      AppState.ModelSaved = false;
      // One object picked by itself gives false, and DragObjectPart then acts on the part that was
      // hit. Two objects, or an object selected along with an anchor text, give true and move as a
      // group.
      const bool objectsTogether = NObjectItemsSelected(p) > 1 || p.AnchorKind == kAnchorText;
      if (DragMode == TPlotDragMode::Object && !objectsTogether && Hit.Index >= 0 &&
          Hit.Index < static_cast<int32_t>(p.Objects.size()))
        DragObjectPart(p.Objects[Hit.Index], Hit.Part, ToPixel(at), shift, dx, dy);
      MoveSelectedItems(p, dx, dy, objectsTogether);
      break;
    }
    case TPlotDragMode::PlotMove: {
      int32_t mx = dx, my = dy;
      // Shortens the step so that the band stops at the margin: with the left edge at 60 and a
      // step of -20 it would land on 40, so the step becomes -10 and the edge rests at 50.
      if (RubberBand.left() + mx < kMoveLeftMargin) mx = kMoveLeftMargin - RubberBand.left();
      if (RubberBand.top() + my < kMoveTopMargin) my = kMoveTopMargin - RubberBand.top();
      RubberBand.translate(mx, my);
      AppState.ModelSaved = false;
      break;
    }
    case TPlotDragMode::PlotResize: {
      RubberBand.setBottomRight(at);
      // The test on the width keeps the division below from having a zero divisor. For a start
      // rectangle 400 wide and 300 high the ratio is 0.75, so a pointer 500 to the right of the
      // band's left edge puts its bottom 375 below its top.
      if (shift && ResizeStart.Right != ResizeStart.Left) {
        const double ratio = double(ResizeStart.Bottom - ResizeStart.Top) / (ResizeStart.Right - ResizeStart.Left);
        RubberBand.setBottom(RubberBand.top() + static_cast<int>(std::lround((at.x() - RubberBand.left()) * ratio)));
      }
      AppState.ModelSaved = false;
      break;
    }
    case TPlotDragMode::None:
      // With no drag running only the cursor changes, so this case returns without a repaint.
      if (form_->Renderer.ResizeHandle.contains(at))
        form_->Canvas->setCursor(Qt::SizeFDiagCursor);
      else
        form_->Canvas->unsetCursor();
      LastMouse = at;
      return;
  }
  LastMouse = at;
  form_->Canvas->update();
}

void TPlotEditor::MouseRelease(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  TMPR& p = form_->Working.Plot;
  switch (DragMode) {
    case TPlotDragMode::PlotMove: {
      // PlotRect has not changed during the drag, so the band's distance from it is the whole move
      // with the margins already applied: a band at 80 over a plot at 60 gives 20.
      const int32_t dx = RubberBand.left() - p.Descriptor.PlotRect.Left;
      const int32_t dy = RubberBand.top() - p.Descriptor.PlotRect.Top;
      DragMode = TPlotDragMode::None;
      form_->Canvas->unsetCursor();
      // A press that barely moved up or down is a click, not a move.
      if (dx == 0 && std::abs(dy) <= 1) {
        form_->Canvas->update();
        return;
      }
      MovePlotArea(p, dx, dy);
      break;
    }
    case TPlotDragMode::PlotResize:
      FinishPlotResize(p, ResizeStart, ToPixel(LastMouse), e->modifiers() & Qt::ControlModifier);
      break;
    // Dragged texts and objects already sit at their new place, so the release only has to store
    // them.
    default: break;
  }
  DragMode = TPlotDragMode::None;
  form_->Canvas->unsetCursor();
  Store();
  form_->Canvas->update();
}

// Returns false for keys it does not use, so that they go on to the canvas. Arrow keys move
// selected texts first, else selected objects, else, with Ctrl, the upper and right axes.
bool TPlotEditor::KeyPress(QKeyEvent* e) {
  TMPR& p = form_->Working.Plot;
  const int key = e->key();
  int32_t dx = 0, dy = 0;
  if (key == Qt::Key_Left) dx = -1;
  if (key == Qt::Key_Right) dx = 1;
  if (key == Qt::Key_Up) dy = -1;
  if (key == Qt::Key_Down) dy = 1;
  if (dx || dy) {
    if (NTextItemsSelected(p) > 0) {
      // A run of nudges keeps the copy made at the first one, so a single undo takes the whole run
      // back.
      if (p.UndoBits != kUndoText) {
        ClearUndo(form_->Working);
        MakeUndo(form_->Working, kUndoText);
      }
      MoveSelectedItems(p, dx, dy, false);
    } else if (NObjectItemsSelected(p) > 0) {
      for (auto& o : p.Objects)
        if (o.Selected) OffsetSmallRect(o.Rect, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
    } else if (e->modifiers() & Qt::ControlModifier) {
      bool upper = false, right = false;
      // An offset changes only if some curve uses that axis: Ctrl+Up with a curve on the upper x
      // axis lowers UpperXOffset by 1, and does nothing to it otherwise.
      for (const auto& c : p.Curves) upper |= c.XAxis == 2, right |= c.YAxis == 2;
      if (upper && dy) p.Descriptor.UpperXOffset = static_cast<int16_t>(p.Descriptor.UpperXOffset + dy);
      if (right && dx) p.Descriptor.RightYOffset = static_cast<int16_t>(p.Descriptor.RightYOffset + dx);
    } else {
      return false;
    }
    AppState.ModelSaved = false;
    Store();
    form_->Canvas->update();
    return true;
  }
  if (key == Qt::Key_Delete) {
    DeleteSelection();
    return true;
  }
  // The key that completes Shift + Ctrl is itself one of the two; Qt leaves
  // its own modifier out of the event.
  Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (key == Qt::Key_Shift) mods |= Qt::ShiftModifier;
  if (key == Qt::Key_Control) mods |= Qt::ControlModifier;
  // Alt stays in the mask, so Shift+Ctrl+Alt does not match. A held mouse button blocks the
  // readout as well, which keeps it out of a running drag.
  if (mods == (Qt::ShiftModifier | Qt::ControlModifier) && !ReadoutOn && QApplication::mouseButtons() == Qt::NoButton) {
    StartReadout();
    return true;
  }
  return false;
}

void TPlotEditor::StartReadout() {
  const TMPR& p = form_->Working.Plot;
  // PrepareReadout fills readout_, which MoveReadout needs for its text, so the mode starts only
  // if it succeeds.
  if (p.IsSurfacePlot() || !PrepareReadout(p, readout_)) return;
  savedCaption_ = form_->windowTitle();
  ReadoutOn = true;
  // Zero makes the MoveReadout below go through even if the pointer stands where the last readout
  // ended.
  CrosshairDraws = 0;
  form_->Canvas->setCursor(Qt::BlankCursor);
  MoveReadout(
      (QPointF(form_->Canvas->mapFromGlobal(QCursor::pos())) / form_->ViewScale()).toPoint());
}

void TPlotEditor::MoveReadout(QPoint at) {
  const TPlotFrame& f = form_->Working.Plot.Frame;
  // Outside the frame the crosshair stays at its edge, so the text always belongs to a point of
  // the plot frame.
  const TPixelPoint c = ClampToPlotFrame(ToPixel(at), f, 0, 0);
  const QPoint point(c.X, c.Y);
  // An unchanged point needs no new caption or repaint, provided the crosshair has been drawn at
  // least once since the start.
  if (point == ReadoutPoint && CrosshairDraws > 0) return;
  ReadoutPoint = point;
  form_->setWindowTitle(ToQString(ReadoutText(form_->Working.Plot, readout_, c)));
  form_->Canvas->update();
}

void TPlotEditor::EndReadout() {
  ReadoutOn = false;
  form_->setWindowTitle(savedCaption_);
  form_->Canvas->unsetCursor();
  form_->Canvas->update();
}

void TPlotEditor::PaintOverlay(QPainter& painter) {
  const TMPR& p = form_->Working.Plot;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  QPen dotted(Qt::black, 1, Qt::DotLine);
  painter.setPen(dotted);
  // Left 10 and Right 20 give a dotted frame from 8 to 22, two pixels clear of the text on either
  // side, because drawRect puts its right and bottom lines one pixel past the rectangle.
  for (const auto& t : p.TextItems)
    if (t.Selected) painter.drawRect(ToQRect(t.Rect).adjusted(-2, -2, 1, 1));
  painter.setPen(Qt::black);
  for (const auto& o : p.Objects) {
    if (!o.Selected) continue;
    auto handle = [&](int x, int y) { painter.fillRect(QRect(x - 3, y - 3, 6, 6), o.Locked ? Qt::gray : Qt::black); };
    // The ends of a line are taken without normalizing; swapping its corners would put the handles
    // on the other diagonal.
    if (o.Kind == okLine) {
      handle(o.Rect.Left, o.Rect.Top);
      handle(o.Rect.Right, o.Rect.Bottom);
      continue;
    }
    const TSmallRect r = NormalizedRect(o.Rect);
    const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    // Eight handles, clockwise from the top left corner. The middles use integer division, so
    // edges at 10 and 21 put the middle handle at 15.
    for (auto [x, y] : {std::pair{r.Left, r.Top}, {mx, r.Top}, {r.Right, r.Top}, {r.Right, my},
                        {r.Right, r.Bottom}, {mx, r.Bottom}, {r.Left, r.Bottom}, {r.Left, my}})
      handle(x, y);
  }
  if (DragMode == TPlotDragMode::PlotMove || DragMode == TPlotDragMode::PlotResize) {
    painter.setPen(dotted);
    // Dragging the corner above or left of the start gives the band a negative size, which is
    // turned round for drawing.
    painter.drawRect(RubberBand.normalized());
  }
  if (Adding) {
    painter.setPen(Qt::black);
    if (AddKind == okLine)
      painter.drawLine(AddRect.Left, AddRect.Top, AddRect.Right, AddRect.Bottom);
    else if (AddKind == okEllipse)
      painter.drawEllipse(ToQRect(AddRect));
    else
      painter.drawRect(ToQRect(AddRect));
  }
  if (ReadoutOn) {
    const TPlotFrame& f = p.Frame;
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(f.Left, ReadoutPoint.y(), f.Right, ReadoutPoint.y());
    painter.drawLine(ReadoutPoint.x(), f.Bottom, ReadoutPoint.x(), f.Top);
    // Tells MoveReadout that the crosshair is on screen, so that it may skip moves that change
    // nothing.
    ++CrosshairDraws;
  }
  painter.restore();
}

}  // namespace kyv
