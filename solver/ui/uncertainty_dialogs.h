// The two dialogs of uncertainty propagation: "Determine Propagation of
// Uncertainty" chooses the calculated and the measured variables (and for
// the table form the table and its runs); "Uncertainties of Measured
// Variables" takes each measured variable's uncertainty as a number or as
// the name of a variable whose value gives it.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace kyv {

class TMeasuredUncertainties : public QDialog {
  Q_OBJECT
 public:
  // `measured`: main-program variable indices in list order.
  TMeasuredUncertainties(const std::vector<int32_t>& measured, bool table, QWidget* parent = nullptr);

  QTableWidget* Grid;
  QPushButton* OK;
  QPushButton* Cancel;

  // Validates the text of the cell; false (after the message) when rejected.
  bool CheckEntry(int row, int column, const std::string& text);
  void OKClick();
  void CancelClick();
  // Fills the grid from the variables.
  void LoadGrid();

 private:
  struct Kept {
    Extended Uncertainty;
    uint8_t Relative;
    int32_t Source;
  };
  void CellEdited(int row, int column);
  void CellClicked(int row, int column);
  std::vector<int32_t> measured_;
  std::vector<Kept> kept_;
  bool table_;
  bool loading_ = false;
};

class TUncert : public QDialog {
  Q_OBJECT
 public:
  explicit TUncert(bool table, QWidget* parent = nullptr);
  ~TUncert() override;

  QListWidget* ListBox1;  // "Calculated variable"
  QListWidget* ListBox2;  // "Measured variable(s)"
  QPushButton* SetUncertB;
  QPushButton* IncludeBtn;
  QLabel* MoveLabel1;
  QLabel* MoveLabel2;
  QComboBox* TableIDBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QLabel* FirstL;
  QLabel* LastL;
  QPushButton* OK;
  QPushButton* Cancel;

  // The calculated variable after a successful OK, else 0.
  int32_t Result = 0;

  void FormActivate();
  void OKClick();
  void SetUncertBClick();
  void IncludeBtnClick();
  void ListBox1Click();
  void ListBox2Click();
  void TableIDBoxChange();

 private:
  void FillCalculatedList();
  void FillMeasuredList();
  std::vector<int32_t> SelectedMeasured() const;
  bool table_;
  bool rerunFirstPass_ = false;
};

// The uncertainty dialog of the main window's uncertainty commands: the
// main-program variable whose uncertainty was determined, 0 without OK.
int32_t RunUncertaintyDialog(QWidget* owner);

}  // namespace kyv
