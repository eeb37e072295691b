// The grid of the variable-information dialogs: Enter moves to the next row
// while a cell is edited, and is left to the dialog's OK otherwise.
#pragma once

#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>

namespace kyv {

class TInfoGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;

  // Moving the current cell away and back ends the cell editor with its text.
  void CommitEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    const QModelIndex at = currentIndex();
    setCurrentIndex(QModelIndex());
    setCurrentIndex(at);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (state() != QAbstractItemView::EditingState) {
        event->ignore();  // the dialog's OK
        return;
      }
      const int row = std::min(currentRow() + 1, rowCount() - 1);
      setCurrentCell(row, currentColumn());
      event->accept();
      return;
    }
    QTableWidget::keyPressEvent(event);
  }
};

}  // namespace kyv
