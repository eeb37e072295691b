// The check-list dialog: pick several items of one kind (Solution tabs,
// Parametric and Lookup tables, Diagram windows, plots, Integral tables) for
// printing, or the library files that load at start-up.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "printing/print_select.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kyv {

inline constexpr int32_t kLibraryListKind = 999;

class TPrintSelectDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintSelectDlg(QWidget* parent = nullptr);

  QListWidget* ListBox;
  QPushButton* OKBtn;
  QPushButton* AllButton;
  QPushButton* NoneButton;
  QPushButton* CancelBtn;

  int32_t ListKind = 0;
  int32_t TableKind = 0;
  // The items of the kind, which the windows that own them give the caller;
  // set before the dialog shows.
  std::vector<TSelectItem> Items;
  int32_t SelectedAtOpen = 0;
  uint8_t SelectionState = 0;

  void FormActivate();
  void OKBtnClick();
  void CancelBtnClick();
  void AllButtonClick();
  void NoneButtonClick();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CheckAll(bool checked);
  std::size_t CheckedCount() const;
  int Ppi() const;

  std::vector<TSelectItem> items_;
  std::array<uint8_t, kMaxIntegralSelection + 1> savedIntegral_{};
  QElapsedTimer lastCheckClick_;
};

}  // namespace kyv
