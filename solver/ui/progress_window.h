// The Calculation Progress window: block, iteration, largest residual and
// change, elapsed time, and the integration or optimisation variables while
// a solve runs; its Abort button stops the solve, and at the end it shows a
// summary and waits for Continue. It reads the engine's records and holds
// no calculation.
#pragma once

#include <QDialog>
#include <string>

#include "solver/progress.h"

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kyv {

class TProgressDlg : public QDialog, public TProgressView {
  Q_OBJECT
 public:
  explicit TProgressDlg(QWidget* parent = nullptr);

  QLabel* Summary;
  QFrame* Bevel;
  QLabel* SubProgram;
  QLabel* BlockL;
  QLabel* BlockV;
  QLabel* IterLabel;
  QLabel* LabelRight;
  QLabel* TimeV;
  QLabel* seconds;
  QLabel* Residual;
  QLabel* residualV;
  QLabel* VarChange;
  QLabel* VarChangeV;
  QLabel* MinMaxVar;
  QLabel* MinMaxVal;
  QLabel* FuncCalls;
  QLabel* FuncCallsV;
  QLabel* GridLabel1;
  QLabel* GridLabel2;
  QTableWidget* Grid;
  QPushButton* Abort;
  QPushButton* Continue;

  // TProgressView
  void Activate() override;
  void Draw(int64_t redrawTick) override;
  void WaitEvent() override;

  void FormCreate();
  void AbortClick();
  void ContinueClick();

  bool ContinuePressed() const { return continuePressed_; }

 protected:
  void changeEvent(QEvent* event) override;
  void reject() override;

 private:
  void FillGrid();

  bool active_ = false;
  bool continuePressed_ = false;
  // The completed window waits for Continue.
  bool waiting_ = false;
  std::string savedCaption_;
};

// Lets the solvers make this window for plain solves.
void InstallProgressWindow();

}  // namespace kyv
