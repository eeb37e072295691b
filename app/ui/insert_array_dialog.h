// Insert/Modify Array: the values of a one- or two-dimensional array typed
// in a grid and written into the Equations window as a block of assignments.
#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <string>

#include "app/array_block.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kyv {

class TInsertArrayDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kPrompt = "-> Enter Array Name";
  // The name given at the last OK, selected when the dialog opens next, and
  // the dialog's place then.
  static inline std::string InsertArrayLastName;
  static inline QRect InsertArrayBounds;

  explicit TInsertArrayDlg(QWidget* parent = nullptr);

  QComboBox* ArrayNameList;
  QLineEdit* RowEdit;
  QLineEdit* ColEdit;
  QToolButton* SpinRowUp;
  QToolButton* SpinRowDown;
  QToolButton* SpinColUp;
  QToolButton* SpinColDown;
  QTableWidget* Grid;
  QPushButton* CopyButton;
  QPushButton* PasteButton;
  QPushButton* OKBtn;
  QPushButton* Cancel;

  // The Equations window's lines and where the block goes; set by the main
  // window. `LineFits` says whether a line of that many characters fits.
  std::function<std::vector<std::string>()> ReadLines;
  std::function<void(const std::vector<std::string>&)> WriteLines;
  std::function<bool(std::size_t)> LineFits = [](std::size_t) { return true; };

  // Fills the list from the current program unit and selects the last array.
  void FormActivate();
  void LoadArray();
  void SetHeaders();
  void SetCounts(int rows, int cols);
  void OKBtnClick();
  void CopyCells();
  void PasteCells();

  TArrayGrid GridCells() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool PromptSelected() const;
  bool updating_ = false;
};

}  // namespace kyv
