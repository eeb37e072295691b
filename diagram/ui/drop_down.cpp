// The drop-down box of a Diagram string input and its delegate, which draws
// formatted entries in the Diagram's mark language.

#include "diagram/ui/drop_down.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>

#include "core/text_letters.h"
#include "diagram/diagram_dropdown.h"
#include "diagram/ui/diagram_form.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Made on first use and shared by every drop-down, so that measuring and drawing use the same font
// metrics.
TDiagramPainter& EntryPainter() {
  static TDiagramPainter painter;
  return painter;
}

// The entry as a text item of the input's font and colours.
TDiagramTextItem EntryItem(const TDiagramTextItem& item, const QString& entry, QPoint at) {
  TDiagramTextItem text;
  text.Kind = dkText;
  text.Text = CutToCharacters(DropDownLabel(FromQString(entry)), 255);
  text.FontSize = item.FontSize;
  text.FontIndex = item.FontIndex;
  text.FontStyle = item.FontStyle;
  text.ColorIndex = item.ColorIndex;
  text.TextColor = item.TextColor;
  text.BackColor = item.BackColor;
  text.FormatDisplay = item.FormatDisplay;
  // The callers that draw have already filled the background, so the text is laid over it.
  text.Opaque = 0;
  // Right and bottom stay unmeasured until the layout pass fills them in.
  text.Rect = {static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), kUnmeasured, kUnmeasured};
  return text;
}

}  // namespace

// With a null painter this only measures, which is how EntryWidth sizes a box without drawing.
// Both ways run the same layout, so the width fits what is drawn.
int DrawFormattedEntry(QPainter* painter, const TDiagramTextItem& item, const QString& entry, QPoint at,
                       bool grey) {
  TDiagramTextItem text = EntryItem(item, entry, at);
  TLayoutContext context = ScreenLayoutContext();
  context.SolutionCurrent = true;
  // The marks are the point of a formatted list, whatever the Greek preference.
  context.GreekNames = true;
  TItemLayout layout;
  // The layout writes its measured Rect into a copy, and PrintItem gets the untouched item.
  TDiagramTextItem measured = text;
  LayoutTextItem(measured, context, EntryPainter().Metrics(), layout);
  if (painter) {
    painter->save();
    // Entries of a window in edit mode are grey.
    if (grey) painter->setOpacity(0.5);
    EntryPainter().PrintItem(*painter, text, context, true);
    painter->restore();
  }
  // Two pixels of slack are added: an entry measured from 0 to 80 answers 82.
  return measured.Rect.Right - measured.Rect.Left + 2;
}

void TDropDownDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The index is checked on every paint because a box taken out of use has ItemIndex -1; its rows
  // are then plain white.
  const TDiagramTextItem* item = box_->ItemIndex >= 0 &&
                                         box_->ItemIndex < static_cast<int32_t>(Diagram.TextItems.size())
                                     ? &Diagram.TextItems[static_cast<std::size_t>(box_->ItemIndex)]
                                     : nullptr;
  // No highlight colour: the chosen entry looks like the others.
  painter->fillRect(option.rect, item ? WindowsColor(item->BackColor) : QColor(Qt::white));
  // Black at 24 of 255, about 9 percent, shades the row under the mouse while the item's own
  // background shows through.
  if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, QColor(0, 0, 0, 24));
  if (!item) return;
  DrawFormattedEntry(painter, *item, index.data().toString(), option.rect.topLeft() + QPoint(2, 2),
                     box_->Form && box_->Form->EditMode());
}

QSize TDropDownDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize base = QStyledItemDelegate::sizeHint(option, index);
  // The 4 extra pixels of height make room for the inset of 2 at which paint places the entry. An
  // entry 80 wide asks for at least 86.
  return {std::max(base.width(), box_->EntryWidth(index.data().toString()) + 6), base.height() + 4};
}

TDropDownBox::TDropDownBox(TDiagramForm* form, QWidget* parent) : QComboBox(parent), Form(form) {
  setObjectName(QStringLiteral("DropDown"));
  setEditable(false);
  setFrame(false);
  setFocusPolicy(Qt::StrongFocus);
  // Qt emits activated for a choice by the user, not for setCurrentIndex, so Setup can select an
  // entry without passing through Chosen.
  connect(this, &QComboBox::activated, this, &TDropDownBox::Chosen);
}

// The item is looked up by position on each call, so callers take it again after anything that may
// change TextItems. An index out of range or an item without a list gives null.
TDiagramTextItem* TDropDownBox::Item() const {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int32_t>(Diagram.TextItems.size())) return nullptr;
  TDiagramTextItem* item = &Diagram.TextItems[static_cast<std::size_t>(ItemIndex)];
  return item->DropDown ? item : nullptr;
}

bool TDropDownBox::OwnerDrawn() const {
  const TDiagramTextItem* item = Item();
  return item && item->FormatDisplay > 0;
}

// The order matters: entries first, then the selection, then the font, then the width, which is
// measured with that font. An index without a drop-down item leaves the box as it was, apart from
// ItemIndex.
void TDropDownBox::Setup(int32_t index) {
  ItemIndex = index;
  TDiagramTextItem* item = Item();
  if (!item) return;
  filling_ = true;
  QStringList entries;
  for (const std::string& line : item->DropDown->Lines) entries << ToQString(line);
  QStringList now;
  for (int k = 0; k < count(); ++k) now << itemText(k);
  // Refilling only on a difference keeps the list undisturbed when Setup runs again for the same
  // entries.
  if (now != entries) {
    clear();
    addItems(entries);
  }
  // The delegate is replaced only when the box changes between formatted and plain entries, since
  // one box can serve different items over time.
  if (OwnerDrawn()) {
    if (!dynamic_cast<TDropDownDelegate*>(itemDelegate())) setItemDelegate(new TDropDownDelegate(this));
  } else if (dynamic_cast<TDropDownDelegate*>(itemDelegate())) {
    setItemDelegate(new QStyledItemDelegate(this));
  }
  // Comes after the filling because clear() loses the current entry.
  setCurrentIndex(item->DropDown->Selected);
  filling_ = false;
  ApplyItemFont();
  FitWidth();
  // ValueOffset moves the box right from the item's left edge, to where the value stands.
  move(item->Rect.Left + item->ValueOffset, item->Rect.Top);
  const bool edit = Form && Form->EditMode();
  setEnabled(!edit);
  // In edit mode the window beneath takes every press: select, drag, set up.
  setAttribute(Qt::WA_TransparentForMouseEvents, edit);
  show();
}

void TDropDownBox::ApplyItemFont() {
  const TDiagramTextItem* item = Item();
  if (!item) return;
  QFont f = EntryPainter().Metrics().Font(
      TRunFont{item->FontIndex, std::abs(item->FontSize), item->FontStyle, item->TextColor, 0, 0});
  setFont(f);
  QPalette p = palette();
  // The colours go into both the field roles and the button roles, because a style may paint a
  // closed, non-editable combo box as a button.
  p.setColor(QPalette::Text, WindowsColor(item->TextColor));
  p.setColor(QPalette::ButtonText, WindowsColor(item->TextColor));
  p.setColor(QPalette::Base, WindowsColor(item->BackColor));
  p.setColor(QPalette::Button, WindowsColor(item->BackColor));
  setPalette(p);
}

int TDropDownBox::EntryWidth(const QString& entry) const {
  const TDiagramTextItem* item = Item();
  if (item && item->FormatDisplay > 0) return DrawFormattedEntry(nullptr, *item, entry, {0, 0}, false);
  return fontMetrics().horizontalAdvance(entry);
}

// Leaves room for the frame and arrow: a widest entry of 100 gives a box 128 wide and a list at
// least 112 wide. An empty list still gives a box 28 wide.
void TDropDownBox::FitWidth() {
  int widest = 0;
  for (int k = 0; k < count(); ++k) widest = std::max(widest, EntryWidth(itemText(k)));
  resize(widest + 28, std::max(22, fontMetrics().height() + 8));
  view()->setMinimumWidth(widest + 12);
}

// For formatted entries the style draws just the frame and arrow. The field is then filled with
// the item's background and the current entry drawn over it, with the same inset of 2 as in the
// open list.
void TDropDownBox::paintEvent(QPaintEvent* event) {
  if (!OwnerDrawn()) {
    QComboBox::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.fillRect(field, palette().color(QPalette::Base));
  if (const TDiagramTextItem* item = Item(); item && currentIndex() >= 0)
    DrawFormattedEntry(&painter, *item, currentText(), field.topLeft() + QPoint(2, 2), Form && Form->EditMode());
}

void TDropDownBox::ReloadFromFile() {
  TDiagramTextItem* item = Item();
  // The kyv:: prefix is needed: without it the name would mean this member, which hides the free
  // function.
  if (!item || !kyv::ReloadFromFile(*item)) return;
  // New lines can change the widest entry, so the box is set up again before the window is laid
  // out around it.
  Setup(ItemIndex);
  if (Form) Form->Relayout();
}

void TDropDownBox::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  if (!Form || Form->EditMode()) return;
  ReloadFromFile();
  // Tab goes on from the list the user clicked into, unless a typed value
  // is still open in the edit box.
  if (!Form->theEdit->isVisible() && ItemIndex >= 0) Form->Input.CurrentInput = Form->Input.ActiveInput = ItemIndex;
}

// Tab is taken here because QWidget's own event handling would use it to move the focus. Shift+Tab
// is left to Qt, as is a Tab that RespondtoTabKey does not take.
bool TDropDownBox::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && Form && !Form->EditMode()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && Form->RespondtoTabKey()) return true;
  }
  return QComboBox::event(event);
}

void TDropDownBox::showPopup() {
  // Reloading before the base call lets the list open with the file's current lines.
  if (!(Form && Form->EditMode())) ReloadFromFile();
  QComboBox::showPopup();
}

void TDropDownBox::Chosen(int index) {
  TDiagramTextItem* item = Item();
  // Selections made while Setup fills the box are not the user's and must not be stored.
  if (filling_ || !item) return;
  if (Form) {
    if (TDiagramForm* main = MainDiagramForm()) main->UnloadHide();
  }
  item = Item();  // the commit may have touched the list
  if (!item) return;
  item->DropDown->Selected = index;
  // The choice is kept in both the list and the item, and both are set before EntryChosen runs.
  item->DropDownIndex = static_cast<int16_t>(index);
  EntryChosen(*item);
}

bool TDropDownBox::ToWindow(QMouseEvent* event) const {
  const Qt::KeyboardModifiers m = event->modifiers();
  return (m & Qt::ControlModifier) && !(m & Qt::ShiftModifier) && Form;
}

void TDropDownBox::mousePressEvent(QMouseEvent* event) {
  // A right press never reaches the combo box: it opens the item's dialog in edit mode and does
  // nothing otherwise.
  if (event->button() == Qt::RightButton) {
    if (Form && Form->EditMode() && Form->ModifyItemCommand) Form->ModifyItemCommand(ItemIndex);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    Pressed = true;
    PressPoint = event->position().toPoint();
  }
  if (!ToWindow(event)) {
    QComboBox::mousePressEvent(event);
    return;
  }
  // Adding pos() turns box coordinates into those of the parent canvas: a press at (5, 3) in a box
  // at (40, 20) arrives as (45, 23).
  Form->ClickAt(pos() + event->position().toPoint(), {});
}

void TDropDownBox::mouseMoveEvent(QMouseEvent* event) {
  if (!ToWindow(event)) {
    QComboBox::mouseMoveEvent(event);
    return;
  }
  Form->MoveTo(pos() + event->position().toPoint(), {});
}

void TDropDownBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Pressed = false;
  if (!ToWindow(event)) {
    QComboBox::mouseReleaseEvent(event);
    return;
  }
  Form->ReleaseAt(pos() + event->position().toPoint(), {});
}

void TDropDownBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (Form && Form->EditMode() && Form->ModifyItemCommand) {
    Form->ModifyItemCommand(ItemIndex);
    return;
  }
  QComboBox::mouseDoubleClickEvent(event);
}

// Accepting the event keeps it from travelling on to the parent widget.
void TDropDownBox::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// Boxes are handed out in the order of TextItems, not tied to an item, so one may serve another
// item on the next call. Setup therefore sets everything that depends on the item.
void PlaceDropDowns(TDiagramForm& form, QRect& extent) {
  QList<TDropDownBox*> boxes = form.Canvas->findChildren<TDropDownBox*>(Qt::FindDirectChildrenOnly);
  int used = 0;
  for (std::size_t k = 0; k < Diagram.TextItems.size(); ++k) {
    const TDiagramTextItem& item = Diagram.TextItems[k];
    if (item.Window != form.WindowNumber || item.Kind != dkInput || !item.DropDown) continue;
    TDropDownBox* box = used < boxes.size() ? boxes[used] : new TDropDownBox(&form, form.Canvas);
    ++used;
    box->Setup(static_cast<int32_t>(k));
    extent |= box->geometry();
    // The item's measure makes room for the box: lay out again once it changed.
    TDiagramTextItem& placed = Diagram.TextItems[k];
    if (placed.DropDownWidth != box->width()) {
      // Stored before Relayout, so that a later pass finds the same width and does not ask for
      // another layout.
      placed.DropDownWidth = box->width();
      form.Relayout();
    }
  }
  for (int k = used; k < boxes.size(); ++k) {
    boxes[k]->hide();
    // Surplus boxes are kept for reuse. Index -1 makes Item() answer null, so a late event on one
    // changes no item.
    boxes[k]->ItemIndex = -1;
  }
}

}  // namespace kyv
