// The Tolerances dialog: the stop criteria of the solvers and the step
// control of the integration. Store also makes them the stored defaults and
// rewrites the defaults file. The dialog holds no calculation: it reads and
// writes the engine's records.
#pragma once

#include <QDialog>

#include "core/stop_criteria.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;

namespace kyv {

class TStopCritDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStopCritDlg(QWidget* parent = nullptr);

  int HelpContext = 0;

  QTabBar* TabSet;
  QStackedWidget* Notebook;
  QPushButton* OKBtn;
  QPushButton* Store;
  QPushButton* CancelBtn;

  // "Stop Criteria" page.
  QLineEdit* Iters;
  QLineEdit* RelResid;
  QLineEdit* ChgVars;
  QLineEdit* Elapsed;

  // "Integration" page.
  QRadioButton* FixedRB;
  QSpinBox* FixedEdit;
  QRadioButton* VariableRB;
  QSpinBox* IntervalEdit;
  QCheckBox* UseRichardsonCB;
  QGroupBox* VariableInfoGB;
  QSpinBox* MinEdit;
  QSpinBox* MaxEdit;
  QLineEdit* HalveEdit;
  QLineEdit* DoubleEdit;

  void FormActivate();
  // Reads the entries in order into the engine's records, stopping at the
  // first that does not read; false then.
  bool GetV();
  void OKBtnClick();
  void StoreClick();
  void CancelBtnClick();
  void TabSetClick();
  void FixedRBClick();
  void VariableRBClick();
  void IntervalEditExit();
  void FormClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // Escape and the frame's close button act as Cancel.
  void reject() override;

 private:
  void Refuse(QLineEdit* edit);

  TStopCriteria copy_;
  bool invalidEntry_ = false;
};

}  // namespace kyv
