// The Diagram window's edit mode beyond the mouse: the drawing tools, the
// selection commands, grouping, stacking, alignment and the object dialogs.
#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QToolBar>

#include "core/app_state.h"
#include "diagram/diagram_clipboard.h"
#include "diagram/diagram_edit.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/drawing_object_paint.h"
#include "diagram/ui/object_dialogs.h"
#include "platform/qt/metafile_player.h"

namespace kyv {

namespace {

// Groups are recorded at this many picture pixels per window pixel, so that
// a printed group stays sharp.
constexpr int kGroupPictureScale = 3;

}  // namespace

// The lists changed order: an input remembered by its place is forgotten.
void TDiagramForm::ForgetInputPlaces() {
  // The value -1 means no input, so nothing later follows a place that may now hold another item.
  Input.CurrentInput = Input.ActiveInput = Input.LastInput = -1;
}

// Only arms the tool: the kind waits in tool_ until a drag uses it or Escape drops it, and nothing
// is added to Diagram.Objects here.
void TDiagramForm::AddLine() {
  UnselectAll();
  tool_ = okLine;
  LineAction->setChecked(true);
  Canvas->setCursor(Qt::CrossCursor);
}

// Works as AddLine does, with the kind given by the caller. Any kind but okRectangle checks the
// ellipse button.
void TDiagramForm::AddBox(uint8_t kind) {
  UnselectAll();
  tool_ = kind;
  (kind == okRectangle ? BoxAction : CircleAction)->setChecked(true);
  Canvas->setCursor(Qt::CrossCursor);
}

bool TDiagramForm::HasSelection() const {
  const auto window = static_cast<int16_t>(WindowNumber);
  return SelectedItemCount(Diagram, window) + SelectedObjectCount(Diagram, window) > 0;
}

void TDiagramForm::UnselectAll() {
  UnselectWindow(Diagram, static_cast<int16_t>(WindowNumber));
  // The anchor refers to something that was selected, so it must not outlive the selection.
  Anchor = {};
  UpdateToolbarButtons();
  Canvas->update();
}

void TDiagramForm::UpdateToolbarButtons() {
  // The actions start as null, and UnselectAll can call this before they are made.
  if (!AlignAction) return;
  const auto window = static_cast<int16_t>(WindowNumber);
  const int32_t objects = SelectedObjectCount(Diagram, window);
  const int32_t n = SelectedItemCount(Diagram, window) + objects;
  // Becomes true when an input or output is selected, which rules out grouping. Two texts and a
  // line give n = 3 and enable both Align and Group; adding an input makes n = 4 and leaves only
  // Align.
  bool io = false;
  for (const auto& item : Diagram.TextItems)
    if (item.Window == WindowNumber && item.Selected && item.Kind != dkText) io = true;
  AlignAction->setEnabled(n > 1);
  GroupAction->setEnabled(n > 1 && !io);
  bool group = false;
  // Ungroup needs exactly one selected thing, and that an object, so the loop below meets a single
  // selected object and its answer is final.
  if (n == 1 && objects == 1)
    for (const auto& o : Diagram.Objects)
      if (o.Window == WindowNumber && o.Selected) group = o.IsGroup();
  UngroupAction->setEnabled(group);
}

void TDiagramForm::MakeCalcButtonClick() {
  // Null means the main window, whose button is kept in Diagram.CalcButton. The reference below
  // writes straight into whichever record applies.
  TChildWindowState* child = ChildWindowState(WindowNumber);
  bool& visible = child ? child->Calc.Visible : Diagram.CalcButton.Visible;
  visible = !visible;
  // A shown button is content: the empty window's help lines give way to it.
  if (visible && !child) Diagram.DiagramEmpty = false;
  QPoint at = CalcButtonPlace();
  const QSize client = Scroll->viewport()->size();
  const int width = std::max(91, CalcButton->sizeHint().width());
  constexpr int kHeight = 25;
  // A place beyond the far edge is brought back by the button's own size: with a client 400 wide
  // and a button 91 wide, x = 500 becomes 309.
  if (at.x() > client.width()) at.setX(client.width() - width);
  if (at.y() > client.height()) at.setY(client.height() - kHeight);
  // A client smaller than the button gives a negative place, such as 60 - 91 = -31, which becomes
  // 0. The upper limit is the largest int16_t, so the casts for a child window lose nothing.
  at = QPoint(std::clamp(at.x(), 0, 32767), std::clamp(at.y(), 0, 32767));
  if (child) {
    child->Calc.Left = static_cast<int16_t>(at.x());
    child->Calc.Top = static_cast<int16_t>(at.y());
  } else {
    Diagram.CalcButton.Left = at.x();
    Diagram.CalcButton.Top = at.y();
  }
  CalcButton->resize(width, kHeight);
  AppState.ModelSaved = false;
  Relayout();
}

void TDiagramForm::doSelectAll() {
  SelectAllInWindow(Diagram, static_cast<int16_t>(WindowNumber));
  UpdateToolbarButtons();
  Relayout();
}

void TDiagramForm::DeletefromMenu() {
  // A selected formatted text is deleted as Cut takes it: alone, its text
  // kept on the clipboard, so that a mistaken Delete can be pasted back.
  if (CopyDiagramSelection(Diagram, static_cast<int16_t>(WindowNumber)).FormattedText >= 0) {
    CopySelection(true);
    return;
  }
  // Deleting shifts the places of the items behind, so a remembered input index could name a
  // different item afterwards.
  ForgetInputPlaces();
  DeleteSelection(Diagram, static_cast<int16_t>(WindowNumber));
  Anchor = {};
  AppState.ModelSaved = false;
  UpdateToolbarButtons();
  Relayout();
}

void TDiagramForm::MakeGroupPicture(TDrawingObject& group) {
  // The box's right and bottom edges are drawn too, so they count.
  const int w = std::max(1, group.Rect.Right - group.Rect.Left + 1);
  // Both edges count, so Top 10 and Bottom 19 give a height of 10 and an image 30 pixels high. The
  // minimum of 1 keeps the image from being empty.
  const int h = std::max(1, group.Rect.Bottom - group.Rect.Top + 1);
  QImage image(w * kGroupPictureScale, h * kGroupPictureScale, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is turned into the group's picture.
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(kGroupPictureScale, kGroupPictureScale);
    // Applied after the scale, the shift is in window pixels: the group's left edge lands at 0 and
    // a point 5 pixels to its right at 15.
    p.translate(-group.Rect.Left, -group.Rect.Top);
    TObjectPaintContext context;
    context.Picture = true;
    context.Handles = false;
    for (const TDrawingObject& member : group.Members) DrawDrawingObject(p, member, context);
    const TLayoutContext screen = ScreenLayoutContext();
    for (const TDiagramTextItem& item : group.MemberItems) {
      // The unmeasured mark goes on a copy, so the member keeps its stored Rect; Left and Top
      // still give its place.
      TDiagramTextItem placed = item;
      placed.Rect.Right = placed.Rect.Bottom = kUnmeasured;
      painter_.PrintItem(p, placed, screen, true);
    }
  }
  // The size handed over is in window pixels, not the tripled size of the image.
  group.Picture = BitmapEmf(image, QSize(w, h));
}

void TDiagramForm::GroupBtnClick() {
  const int32_t g = GroupSelection(Diagram, static_cast<int16_t>(WindowNumber));
  // A negative index means no group was made, so the model is not marked as changed.
  if (g < 0) return;
  ForgetInputPlaces();
  MakeGroupPicture(Diagram.Objects[static_cast<std::size_t>(g)]);
  // The group replaces its members as the anchor, by its index in Diagram.Objects.
  Anchor = {2, g};
  AppState.ModelSaved = false;
  UpdateToolbarButtons();
  Relayout();
}

void TDiagramForm::UnGroupBtnClick() {
  if (UngroupSelection(Diagram, static_cast<int16_t>(WindowNumber)) == 0) return;
  Anchor = {};
  AppState.ModelSaved = false;
  UpdateToolbarButtons();
  Relayout();
}

void TDiagramForm::MoveInStack(TZOrder how) {
  ForgetInputPlaces();
  MoveInZOrder(Diagram, static_cast<int16_t>(WindowNumber), how);
  AppState.ModelSaved = false;
  Relayout();
}

void TDiagramForm::AlignButtonClick() {
  const auto window = static_cast<int16_t>(WindowNumber);
  const int32_t n = SelectedItemCount(Diagram, window) + SelectedObjectCount(Diagram, window);
  if (n <= 1) {
    // The click may already have checked the button, so it is released when there is nothing to
    // align.
    AlignAction->setChecked(false);
    return;
  }
  int32_t horizontal = 0, vertical = 0;
  // With no dialog installed, or on Cancel, nothing moves, but the selection is still cleared
  // below. Aligning must come first because UnselectAll resets Anchor.
  if (AskAlignment && AskAlignment(n, horizontal, vertical)) {
    AlignSelection(Diagram, window, horizontal, vertical, Anchor);
    AppState.ModelSaved = false;
  }
  UnselectAll();
  Relayout();
}

// The index must be valid. It only chooses the dialog, which receives the whole object list and
// the window number instead of the index.
bool TDiagramForm::OpenObjectDialog(int32_t index) {
  const TDrawingObject& o = Diagram.Objects[static_cast<std::size_t>(index)];
  const TObjectScope scope{&Diagram.Objects, WindowNumber};
  if (o.Kind == okLine) {
    TPlotLineDlg dialog(scope, true, this);
    dialog.exec();
  } else if (o.Kind == okRectangle || o.Kind == okEllipse || o.Kind == okPicture ||
             o.Kind == okFormattedText) {
    TPlotBoxDlg dialog(scope, true, this);
    dialog.exec();
  } else {
    return false;
  }
  Relayout();
  return true;
}

bool TDiagramForm::EditKey(int key, Qt::KeyboardModifiers modifiers) {
  // Tested before the edit mode check, so Escape ends an unfinished drag or tool in either mode.
  if (key == Qt::Key_Escape && (banding_ || newObject_ >= 0 || tool_ >= 0)) {
    // Escape ends a band with nothing selected, and drops a tool.
    if (banding_) {
      banding_ = false;
      if (band_) band_->hide();
      UnselectAll();
    }
    // The half-drawn object is already in the list and is removed while newObject_ still holds its
    // index.
    if (newObject_ >= 0) Diagram.Objects.erase(Diagram.Objects.begin() + newObject_);
    newObject_ = -1;
    tool_ = -1;
    for (QAction* tool : {LineAction, BoxAction, CircleAction}) tool->setChecked(false);
    Canvas->unsetCursor();
    Relayout();
    return true;
  }
  if (!EditMode()) return false;
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Delete:
      if (!HasSelection()) return false;
      DeletefromMenu();
      return true;
    default: return false;
  }
  // Without a selection the arrow keys are reported as not taken, leaving them to the caller.
  if (!HasSelection()) return false;
  if (modifiers & Qt::ShiftModifier)
    ResizeSelection(Diagram, static_cast<int16_t>(WindowNumber), dx, dy);
  else
    NudgeSelection(Diagram, static_cast<int16_t>(WindowNumber), dx, dy);
  Relayout();
  return true;
}

void TDiagramForm::DrawObjects(QPainter& painter, bool selectedOnly) {
  TObjectPaintContext context;
  context.DrawScale = 1;
  context.Handles = EditMode();
  context.RichTextSource = context.RichTextByEditor = EditMode();
  // Objects are painted in list order, so a later one covers an earlier one.
  for (const TDrawingObject& o : Diagram.Objects) {
    if (o.Window != WindowNumber || (selectedOnly && !o.Selected)) continue;
    DrawDrawingObject(painter, o, context);
  }
}

}  // namespace kyv
