// The Set Tab Positions dialog: the explicit tab stops of the paragraphs a
// rich-text control has selected, listed in inches or centimetres, added
// and removed, and set back on OK.
#pragma once

#include <QDialog>

#include "diagram/tab_stops.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace kyv {

class TSetTabsDlg : public QDialog {
  Q_OBJECT
 public:
  TSetTabsDlg(QTextEdit* richText, QWidget* parent = nullptr);

  QLineEdit* Edit1;
  QPushButton* Units;
  QListWidget* ListBox1;
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  void FormActivate();
  void UnitsClick();
  void AddButtonClick();
  void RemoveButtonClick();
  void Edit1Change();
  void ListBox1Click();
  void OKBtnClick();

 private:
  void ShowList();
  QTextEdit* richText_;
  TTabStopList list_;
};

// The formatted-text pop-up's "Tabs": the dialog over a rich-text control.
void Tabs1Click(QTextEdit* richText);

}  // namespace kyv
