// The Plot Setup dialog over its model (plots/plot_setup.h): new x-y and
// bar plots and overlays from the columns of a table.
#pragma once

#include <QDialog>

#include "plots/plot_setup.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace kyv {

class TPlotSetup : public QDialog {
  Q_OBJECT
 public:
  // Prepares the model at once: a new plot is in PlotList from here on.
  TPlotSetup(bool barMode, bool overlayMode, int32_t tabHeight, QWidget* parent = nullptr);

  TPlotSetupModel Model;
  QLineEdit* TitleEdit;
  QComboBox* WhichTableBox;
  QComboBox* TableIDBox;
  QListWidget* ListBoxX;
  QListWidget* ListBoxY;
  QComboBox* XScaleBox;
  QComboBox* YScaleBox;
  QLineEdit *MinXV, *MaxXV, *IntervalVX, *MinYV, *MaxYV, *IntervalVY;
  QRadioButton *LinearX, *LogX, *LinearY, *LogY;
  QComboBox *XStylebox, *XDigitBox, *YStyleBox, *YDigitBox;
  QCheckBox *GridX, *GridY;
  // The labels of a string x column.
  QGroupBox* AxisLabelsBoxX;
  QComboBox *SFontBoxX, *StyleBoxX, *OrientationBoxX;
  QSpinBox* SizeVX;
  QSpinBox *SpinFirst, *SpinLast;
  QCheckBox *SmoothingBox, *AutoUpdate, *LegendBox, *ErrorBarsCB;
  QComboBox *LineBox, *SymbolBox, *ColorBox;
  QLabel* SymbolLabel;
  QPushButton *OKBtn, *CancelBtn;

  void OKBtnClick();
  void CancelBtnClick();

 private:
  void Show();    // the model into the controls
  void Store();   // the controls into the model
  template <class F>
  void Change(F f);
  bool syncing_ = false;
  bool done_ = false;
};

// Runs the dialog for one command: new plot (x-y or bar) or overlay; the
// plot window shows the result.
void RunPlotSetup(QWidget* owner, bool barMode, bool overlayMode);

}  // namespace kyv
