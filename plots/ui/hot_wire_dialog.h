// The Modify Automatic Plot Data dialog over its model (plots/hot_wire_data.h).
#pragma once

#include <QDialog>

#include "plots/hot_wire_data.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kyv {

class THotWirePropDlg : public QDialog {
  Q_OBJECT
 public:
  // The model is filled and activated by the caller.
  explicit THotWirePropDlg(THotWirePropModel& model, QWidget* parent = nullptr);

  THotWirePropModel& Model;
  QGroupBox* TableBox;
  QComboBox *WhichTableBox, *TableIDBox;
  QSpinBox *SpinFirst, *SpinLast;
  QLabel *FromRow, *ToRow;
  QCheckBox* AllRowsCB;
  QGroupBox *GroupBox1, *GroupBox2;
  QListWidget *ListBoxX, *ListBoxY;
  QPushButton *OKBtn, *CancelBtn;

  void OKBtnClick();

 private:
  void Show();
  void Store();
  bool syncing_ = false;
};

}  // namespace kyv
