// The X-Y-Z Plot Setup dialog over its model (plots/xyz_setup.h): contour
// lines, colour bands and surfaces from table data, with the progress panel
// and Abort while the interpolation runs.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "plots/xyz_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace kyv {

class TContourSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TContourSetup(int32_t tabHeight, QWidget* parent = nullptr);

  TContourSetupModel Model;
  QLineEdit* TitleEdit;
  QComboBox *WhichTableBox, *TableIDBox;
  QRadioButton *ColumnsRB, *TableRB;
  QGroupBox* GroupRowBox;
  QSpinBox *SpinFirst, *SpinLast;
  QListWidget *ListBoxX, *ListBoxY, *ListBoxZ;
  QLineEdit *MinXV, *MaxXV, *IntervalVX, *MinYV, *MaxYV, *IntervalVY, *MinZV, *MaxZV, *IntervalVZ;
  QRadioButton *LinearX, *LogX, *LinearY, *LogY;
  QComboBox *XStylebox, *XDigitBox, *YStyleBox, *YDigitBox;
  QCheckBox *GridX, *GridY;
  QWidget *ColBox2D, *RowBox2D;
  QLineEdit *FirstCol2D, *LastCol2D, *FirstRow2D, *LastRow2D;
  QGroupBox* GroupBox3;
  QRadioButton *LinesB, *BandsB, *Plot3DRB;
  QCheckBox* LegendBox;
  QSlider *ResolutionInd, *SmoothIndic;
  QWidget* ProgressPanel;
  QProgressBar* ProgressBar1;
  QPushButton *AbortBtn, *OKBtn, *CancelBtn;

  void OKBtnClick();
  void AbortBtnClick();
  // True while the interpolation runs.
  bool Computing() const { return computing_; }

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show();   // the model into the controls
  void Store();  // the controls into the model
  template <class F>
  void Change(F f);
  void SetControlsEnabled(bool on);
  bool Progress(int percent);
  bool syncing_ = false;
  bool computing_ = false;
  bool abortRequest_ = false;
  QElapsedTimer sinceEvents_;
};

// The X-Y-Z Plot command: the dialog, then the plot window on the new plot.
void RunContourSetup(QWidget* owner);

}  // namespace kyv
