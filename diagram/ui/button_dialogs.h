// The set-up dialogs of the Diagram's buttons and the scale-limits dialog.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/kyv_types.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kyv {

// "Calculate Button Characteristics". Delete closes with the Abort result:
// the caller hides the button and keeps its settings.
class TCalcButtonDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kAbort = 3;
  // `tables` are the Parametric tables' captions in tab order; `parametric`
  // tells whether the Parametric window exists; `currentTable` is 1-based.
  TCalcButtonDlg(const std::vector<std::string>& tables, bool parametric, int32_t currentTable,
                 QWidget* parent = nullptr);

  std::string Caption;
  int32_t Action = 0;
  bool ShowBitmap = true;
  bool SkipConfirmations = false;
  int32_t TableNumber = 0;

  // Fills the fields from the data (the form's activation).
  void FormActivate();

  QLineEdit* Edit1 = nullptr;
  QCheckBox* ShowBitmapB = nullptr;
  QCheckBox* SkipConfirmsCB = nullptr;
  QRadioButton* RadioButtons[4] = {};
  QComboBox* TableIDBox = nullptr;

 private:
  void OKBtnClick();
  void DeleteBtnClick();
  void ActionClicked(int action);
  std::vector<std::string> tables_;
  bool parametric_ = false;
  int32_t currentTable_ = 0;
};

// "Help Button Information": OK only with a file name; Delete empties both
// fields and closes with OK, which hides the button.
class THelpButtonInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit THelpButtonInfoDlg(QWidget* parent = nullptr);
  std::string Caption = "Help";
  std::string FileName;
  bool ShowBitmap = true;
  void FormActivate();
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* OKBtn = nullptr;

 private:
  void OKBtnClick();
};

// The limits of a grid: OK only when both texts are numbers; a bad one beeps
// and is selected.
class TScaleMinMax : public QDialog {
  Q_OBJECT
 public:
  explicit TScaleMinMax(QWidget* parent = nullptr);
  QLineEdit* MinEdit = nullptr;
  QLineEdit* MaxEdit = nullptr;
  Extended MinValue = 0;
  Extended MaxValue = 0;
  void accept() override;
};

}  // namespace kyv
