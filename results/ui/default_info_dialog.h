// The Default Variable Information dialog: the defaults by initial letter
// in a grid of 26 rows; OK and Store apply the changed fields to the
// variables of the current unit, Store and Load keep the table in ".DVI"
// files, Cancel gives the table back as it was.
#pragma once

#include <QDialog>
#include <string>

#include "core/default_var_info.h"

class QMenu;
class QPushButton;
class QTableWidget;

namespace kyv {

// The initial name of the Store and Load dialogs, and the name chosen last.
extern std::string LastDVIFileName;

class TDVarInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDVarInfoDlg(QWidget* parent = nullptr);

  QTableWidget* Grid;
  QPushButton* OKBtn;
  QPushButton* Store;
  QPushButton* LoadBTN;
  QPushButton* CancelBtn;
  QMenu* StyleMenu;
  QMenu* DigitMenu;

  TDefaultVarInfoTable TableCopy;
  int32_t PendingRow = -1;
  int32_t PendingCol = 0;

  void FillRow(int32_t row);
  void SetCellText(int32_t row, int32_t col, const std::string& text);
  void ChooseStyle(int32_t row, int32_t style);
  void ChooseDigits(int32_t row, int32_t digits);
  // False when a pending cell stops it.
  bool Apply();
  bool OKBtnClick();
  void CancelBtnClick();
  // Apply, then write the table; true when written.
  bool StoreTo(const std::string& path);
  void LoadFrom(const std::string& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool filling_ = false;
  bool committing_ = false;
  int32_t menuRow_ = -1;
};

}  // namespace kyv
