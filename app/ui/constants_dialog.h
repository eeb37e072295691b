// The Constants dialog: lists the named constants, pastes a chosen name into
// the Equations window, adds constants and stores the list back into
// "Constants.txt". It reads and writes ConstantList; the file work is the
// engine's.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "core/constants.h"

class QPushButton;
class QTableWidget;

namespace kyv {

class TConstantDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TConstantDlg(QWidget* parent = nullptr);
  ~TConstantDlg() override;

  int HelpContext = 0;
  QTableWidget* Grid;
  QPushButton* PasteBtn;
  QPushButton* AddBtn;
  QPushButton* CancelBtn;  // "Done"
  QPushButton* StoreBtn;

  // 1 ascending, -1 descending, for the column sorted last.
  int32_t ConstantSortDirection = 1;
  TConstantColumn SortColumn = TConstantColumn::Description;

  void FormCreate();
  QString GridDrawCell(int row, int column) const;
  void GridMouseDown(int column);
  void PasteBtnClick();
  void AddBtnClick();
  void CancelBtnClick();
  void StoreBtnClick();
  void FormResize();
  void FormDestroy();

  // The Add New Constant dialog: fills the record and gives true on OK.
  static std::function<bool(TConstantRecord&)> NewConstantDialog;
  // Pastes the clipboard into the Equations window's editor at its cursor.
  static std::function<void()> PasteIntoEquations;
  // Set at start-up: the first opening of a run takes the design size.
  static bool FirstOpening;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  void RedrawGrid();
  std::vector<TConstantRecord> backup_;
  bool backupKept_ = true;
};

}  // namespace kyv
