// The Modify Plot dialog over its model (plots/modify_plot.h).
#pragma once

#include <QDialog>

#include "plots/modify_plot.h"

// Holds the dialog's widgets and the model they edit side by side, with Show filling the widgets
// from the model and Store reading them back.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kyv {

class TModPlot : public QDialog {
  Q_OBJECT
 public:
  // The plot is taken by reference and edited through the model, so it must outlive the dialog.
  TModPlot(TMPR& plot, int32_t plotNumber, QWidget* parent = nullptr);

  TModPlotModel Model;
  QLineEdit* TitleEdit;
  QListWidget* PlotListBox;
  QPushButton* Delete;
  QComboBox *LineBox, *ColorBox, *SymbolBox, *BorderLineBox, *BorderColorBox, *GridLineBox, *GridColorBox;
  QSpinBox *SizeTrack, *SpinShow, *MajorTickSpin, *MinorTickSpin;
  QCheckBox *SmoothingBox, *AutoUpdate, *XChange;
  QPushButton* HotWirePropsB;
  QGroupBox *LineGroup, *ErrorBarGB, *GroupBox4, *GroupBox5;
  QCheckBox *ErrorBarsXCB, *ErrorBarsYCB, *BandedLegendBox;
  QRadioButton *X1RB, *X2RB, *Y1RB, *Y2RB;
  QLineEdit *Width, *Height;
  QLabel *WidthLabel, *HeightLabel;
  QPushButton *OKBtn, *ApplyBtn, *CancelBtn;

  void OKBtnClick();
  void ApplyClick();
  void CancelBtnClick();
  void HotWirePropsBClick();

 private:
  void Show();
  void Store();
  // True only while Show fills the widgets, so that slots can ignore signals the program causes
  // itself.
  bool syncing_ = false;
};

// The menu command and the double click inside the plot rectangle.
void RunModifyPlot(QWidget* owner);

}  // namespace kyv
