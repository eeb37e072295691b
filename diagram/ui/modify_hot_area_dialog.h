// The properties of one hot area: its name (the caption of its window), the
// window it lies in, whether it answers clicks, its place; and its deletion
// with everything in its window.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kyv {

class TModifyHotAreaDlg : public QDialog {
  Q_OBJECT
 public:
  // hotArea: the 1-based number of the hot area to edit.
  TModifyHotAreaDlg(int32_t hotArea, QWidget* parent = nullptr);

  QLineEdit* NameBox = nullptr;
  QComboBox* AccessedFromBox = nullptr;
  QCheckBox* EnabledRB = nullptr;
  QLineEdit* LeftBox = nullptr;
  QLineEdit* TopBox = nullptr;
  QLineEdit* WidthBox = nullptr;
  QLineEdit* HeightBox = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* Delete = nullptr;
  QPushButton* CancelBtn = nullptr;

  void FormActivate();
  void OKBtnClick();
  void DeleteClick();

 private:
  int32_t hotArea_;
};

}  // namespace kyv
