// The list box of a string input whose allowed strings are offered as a list.
// Entries whose item formats its display are drawn in the Diagram's mark
// language, showing only the text before "//"; plain lists show whole entries.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

#include "diagram/diagram_model.h"

namespace kyv {

class TDiagramForm;

class TDropDownBox : public QComboBox {
  Q_OBJECT
 public:
  TDropDownBox(TDiagramForm* form, QWidget* parent);

  // Places and fills the box for item `index` of TextItems.
  void Setup(int32_t index);
  // Takes font and colours from the item.
  void ApplyItemFont();
  // Wide enough for the widest entry.
  void FitWidth();
  // The width an entry takes when drawn (owner-drawn lists: its label).
  int EntryWidth(const QString& entry) const;
  bool OwnerDrawn() const;
  // A list linked to a strings file takes the file's lines when the file
  // changed since they were loaded (on focus and before the list opens).
  void ReloadFromFile();

  int32_t ItemIndex = -1;
  TDiagramForm* Form = nullptr;
  bool Pressed = false;
  QPoint PressPoint;

 protected:
  // With Ctrl held (Shift not) the mouse goes to the Diagram window beneath,
  // so that a box can be selected and dragged in edit mode.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // Tab walks the window's inputs and buttons, as it does from an edit box.
  bool event(QEvent* event) override;
  void showPopup() override;

 private:
  TDiagramTextItem* Item() const;
  bool ToWindow(QMouseEvent* event) const;
  void Chosen(int index);
  bool filling_ = false;
};

// Draws an owner-drawn list's entries with the layout pass of the Diagram.
class TDropDownDelegate : public QStyledItemDelegate {
 public:
  explicit TDropDownDelegate(TDropDownBox* box) : QStyledItemDelegate(box), box_(box) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TDropDownBox* box_;
};

// Draws a label in the mark language with its top left at `at` in the item's
// font; answers the width it took.
int DrawFormattedEntry(QPainter* painter, const TDiagramTextItem& item, const QString& entry, QPoint at,
                       bool grey);

// Places a box on each drop-down input of the form's window (reusing the ones
// it has), hides the rest, and widens `extent` to hold them.
void PlaceDropDowns(TDiagramForm& form, QRect& extent);

}  // namespace kyv
