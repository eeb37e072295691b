// The Unit Conversion Information dialog: the defined units by dimension,
// and the chosen unit's factor to the base units of its dimension. It reads
// the unit list; the conversion is the engine's.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace kyv {

class TConvertInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TConvertInfoDlg(QWidget* parent = nullptr);

  int HelpContext = 0;
  QListWidget* DimensionBox;
  QListWidget* UnitsBox;
  QLabel* ConvValue;
  QPushButton* OKBtn;
  QPushButton* HelpBtn;

  void FormActivate();
  void DimensionBoxClick();
  void UnitsBoxClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowUnitsOfDimension(int row);
};

}  // namespace kyv
