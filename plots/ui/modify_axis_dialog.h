// The Modify Axis dialog over its model (plots/modify_axis.h).
#pragma once

#include <QDialog>

#include "plots/modify_axis.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kyv {

class TModAxisDlg : public QDialog {
  Q_OBJECT
 public:
  TModAxisDlg(TMPR& plot, int32_t plotNumber, int32_t axis, QWidget* parent = nullptr);

  TModAxisModel Model;
  QRadioButton *Xaxis, *YAxis1, *XAxis2, *YAxis2;
  QCheckBox* AutoRescaleCB;
  QLineEdit *MinVE, *MaxVE, *IntervalV, *MinorTicksV, *SizeV;
  QLabel* IntervalL;
  QCheckBox* LogTicks;
  QRadioButton *LinearBox, *LogBox;
  QCheckBox *GridBox, *ZeroBox, *ShowScaleBox, *BoldBox, *ItalicBox;
  QPushButton* GridsorTicksC;
  QComboBox *Stylebox, *DigitBox, *SFontBox, *ColorBox;
  QPushButton *OKBtn, *CancelBtn;

  void OKBtnClick();
  void CancelBtnClick();

 private:
  void Show();
  void Store();
  void SwitchTo(int32_t axis);
  bool syncing_ = false;
};

// The menu command and the double click on an axis: slot 0 upper x, 1 lower
// x, 2 left y, 3 right y of the plot window's current plot.
void RunModifyAxis(QWidget* owner, int32_t axis);

}  // namespace kyv
