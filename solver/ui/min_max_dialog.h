// "Find Minimum or Maximum": the objective, the independent variables, the
// direction, the method and its limits; in table mode also the runs. OK
// leaves the choices in MinMaxSetup for the optimisation.
#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kyv {

class TMinMaxDlg : public QDialog {
  Q_OBJECT
 public:
  TMinMaxDlg(QWidget* parent, bool tableMode);
  ~TMinMaxDlg() override;

  bool TableMode = false;
  QListWidget* ListBox1;
  QListWidget* ListBox2;
  QLabel* Select;
  QLabel* Label2;
  QRadioButton* MinimizeB;
  QRadioButton* MaximizeB;
  QLineEdit* MaxItV;
  QLineEdit* TolV;
  QGroupBox* Method;
  QRadioButton* Algorithm1;
  QRadioButton* Algorithm2;
  QPushButton* BoundsB;
  QCheckBox* ShowArrays1CB;
  QCheckBox* ShowArrays2CB;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QGroupBox* TableGroupBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QCheckBox* Update;
  QLabel* TableIDBox;

  void FormActivate();
  void FillList1();
  void FillList2();
  void ListBox1Click();
  void ListBox2Click();
  void BoundsBClick();
  void OKBtnClick();
  void CancelBtnClick();
  // Escape and the close box cancel as the Cancel button does.
  void reject() override;

 private:
  void StoreSelection();
  // Greys the objective out in the independent-variable list.
  void MarkObjective();
  void FocusBadEntry(QLineEdit* edit);
  std::vector<int16_t> candidates_;
  bool filling_ = false;
};

// Edits the guess and bounds of the setup's independent variables; true with OK.
bool EditIndependentBounds(QWidget* parent);

// Installs the dialog as the Min/Max and Min/Max Table commands' hooks.
void InstallMinMaxDialog(QWidget* parent);

}  // namespace kyv
