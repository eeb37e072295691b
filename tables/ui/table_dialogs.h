// The dialogs of a table window: Alter Values of a column, Sort, the tab
// information dialog and Format column. Each binds its controls to a model
// of the table engine (tables/alter_values.h, table_sort.h, table_layout.h)
// and calls the engine's function on OK, so the dialogs hold no table logic.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "tables/alter_values.h"
#include "tables/table_layout.h"
#include "tables/table_sort.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kyv {

class TTableChgDlg : public QDialog {
  Q_OBJECT
 public:
  TTableChgDlg(const TAlterValuesModel& model, QWidget* parent = nullptr);

  TAlterValuesModel Model;
  QRadioButton* ClearValues;
  QRadioButton* SetValues;
  QSpinBox* FirstRunV;
  QSpinBox* LastRunV;
  QLabel* FirstValueL;
  QLineEdit* FirstValue;
  QComboBox* LastIncBox;
  QLineEdit* IncorLast;
  QLabel* Units1;
  QLabel* Units2;
  QCheckBox* RepeatApplyCB;
  QComboBox* RepeatApplyBox;
  QSpinBox* RepeatApplyRowsEdit;
  QLabel* RepeatApplyLabel;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void ClearValuesClick();
  void SetValuesClick();
  void RepeatApplyCBClick();
  void LastIncBoxChange();
  void OKBtnClick();

 private:
  void ReadControls();
};

class TSortForm : public QDialog {
  Q_OBJECT
 public:
  TSortForm(const std::string& caption, const TSortModel& model, QWidget* parent = nullptr);

  TSortModel Model;
  QRadioButton* Ascending;
  QRadioButton* Descending;
  QRadioButton* thisColumn;
  QRadioButton* AllColumns;
  QSpinBox* TopSpin;
  QSpinBox* BotSpin;
  QPushButton* OK;
  QPushButton* Cancel;

  void OKClick();
};

// Set while a tab dialog exists.
extern bool TabInfoDlgExists;

// A value a fill needs that was left empty: a box names it (`what`, as
// "first value"), and the field takes the focus with its text selected.
// False, and nothing shown, when the field holds text.
bool SayValueMissing(QLineEdit* field, const std::string& what);

class TTabInfoDlg : public QDialog {
  Q_OBJECT
 public:
  // Modal results beside OK (1) and Cancel (2).
  static constexpr int kDuplicate = 4;
  static constexpr int kDelete = 6;

  explicit TTabInfoDlg(QWidget* parent = nullptr);
  ~TTabInfoDlg() override;

  QLineEdit* TitleEdit;
  QSpinBox* SpinPos;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* Delete;
  QPushButton* DuplicateBtn;

  void DeleteClick();
};

class TFormatTableDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDelete = 6;

  TFormatTableDlg(const TFormatColumnModel& model, QWidget* parent = nullptr);

  TFormatColumnModel Model;
  QGroupBox* Format;
  QPushButton* Stylebox;
  QPushButton* DigitBox;
  QLabel* Example;
  QMenu* StylePopUp;
  QMenu* DigitPopUp;
  QComboBox* ColorBox;
  QSpinBox* SpinWidth;
  QGroupBox* GroupBox1;
  QLineEdit* Title;
  QLineEdit* Units;
  QGroupBox* Position;
  QSpinBox* SpinCol;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* DeleteBtn;

  void SetStyle(int32_t style);
  void SetDigits(int32_t digits);
  void OKBtnClick();
  void DeleteBtnClick();

 private:
  void ShowStyle();
};

}  // namespace kyv
