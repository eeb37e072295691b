// The Solve Table dialog: which Parametric table (or all of them), the runs
// to solve and the options of the runs. It holds no calculation: OK hands
// its choices to the table runs of the engine.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QWidget;

namespace kyv {

class TSolveTableDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSolveTableDlg(QWidget* parent = nullptr);
  ~TSolveTableDlg() override;

  QComboBox* TableIDBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QCheckBox* UpdateGuessBox;
  QCheckBox* StoponWarningBox;
  QCheckBox* UseDiagramW;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void FormActivate();
  void TableIDBoxChange();
  void OKBtnClick();

 private:
  void LoadRunRange();
};

// The Solve Table command's dialog; true when it ended with OK (the runs made).
bool RunSolveTableDialog(QWidget* owner);

// Installs the table runs' window hooks (the Parametric table brought
// forward, the results repainted).
void InstallSolveTableDialog();

}  // namespace kyv
