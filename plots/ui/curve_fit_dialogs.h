// The Curve Fit dialog over the current plot, its guess-value dialog and its
// statistics dialog. The fit is plots/curve_fit.h; these windows choose the
// curve and the form, show the equation and add the fitted curve.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

#include "plots/curve_fit.h"
#include "plots/curve_fit_user_equation.h"
#include "plots/plot_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace kyv {

// Draws plot-text marks: "\u" raises, "\d" lowers, a lone "\" ends the mark.
class TCurveFitEquationView : public QWidget {
  Q_OBJECT
 public:
  explicit TCurveFitEquationView(QWidget* parent = nullptr);
  void SetEquation(const std::string& text, bool fitted);
  std::string Text;
  bool Fitted = false;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TCurveFitDlg : public QDialog {
  Q_OBJECT
 public:
  // plot is the plot window's working copy, which Plot extends.
  explicit TCurveFitDlg(TMPR& plot, QWidget* parent = nullptr);
  ~TCurveFitDlg() override;

  QListWidget* ListBox;
  QRadioButton* PolyB;
  QRadioButton* ExpoB;
  QRadioButton* PowerB;
  QRadioButton* LogB;
  QRadioButton* UserB;
  QToolButton* SpinUp;
  QToolButton* SpinDown;
  QLabel* PaintDIG;
  QLineEdit* XName;
  QLineEdit* YName;
  TCurveFitEquationView* PaintEqn;
  QPlainTextEdit* UserEqn;
  QCheckBox* LegendBox;
  QCheckBox* CopyBox;
  QPushButton* OKBtn;
  QPushButton* StatsBtn;
  QPushButton* RetryBtn;
  QPushButton* CancelBtn;

  TMPR& Plot;
  TCurveFit Fit;
  TUserEquation UserEquation;
  bool Fitted = false;
  std::string XNameText = "?9";
  std::string YNameText = "Y";
  int32_t SelectedCurve = -1;  // index into Plot.Curves
  int32_t NewCurveNumber = 0;  // of the fitted curve Plot added

  // Runs the guess and statistics dialogs (tests answer them).
  std::function<int(QDialog&)> RunDialog;

  void SpinDIGUpClick();
  void SpinDIGDownClick();
  void OKBtnClick();
  void StatsBtnClick();
  void RetryBtnClick();
  void CancelBtnClick();
  void ChooseFitType(int32_t type);
  // The equation as the dialog shows it (display notation) or copies it.
  std::string MakeEqn(bool fitted, bool copyMode) const;
  // What the memo says while no equation has been typed.
  std::string UserPrompt() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string leading_ = "Enter your equation here in the form ";
  std::string trailing_ =
      " The coefficients which are to be determined must be represented as a0, a1, a2, ... a6.";
  std::vector<Extended> x_, y_;
  bool activating_ = false;
  void FormActivate();
  void SetFit();
  void SetPlot();
  void ListBoxClick();
  void GetAxisNames();
  void NamesChanged();
  void ShowEquation();
  void MakePlot();
  void CopytoClip();
  int RunChild(QDialog& dialog);
};

// The running Curve Fit dialog while it is open, for its child dialogs.
extern TCurveFitDlg* CurveFitDlg;

class TcfGuessDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TcfGuessDlg(TUserEquation& equation, QWidget* parent = nullptr);
  QTableWidget* Grid;
  QLineEdit* MaxIt;
  QLineEdit* tol;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  void OKBtnClick();

 private:
  TUserEquation& equation_;
};

class TCFStatsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCFStatsDlg(const TCurveFit& fit, QWidget* parent = nullptr);
  QLabel* NoPts;
  QLabel* rms;
  QLabel* bias;
  QLabel* R2;
  QTableWidget* Grid;
  QCheckBox* Clipbox;
  QPushButton* OKBtn;
  void OKBtnClick();
  // The selected cells as the clipboard gets them.
  std::string SelectionText() const;
};

// Plots > Curve Fit: the dialog over the plot window's current plot.
void RunCurveFit(QWidget* owner);

}  // namespace kyv
