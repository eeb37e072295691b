// The Add New Constant dialog of the Constants dialog: a name ending in "#",
// a description, and the value in SI and in English units. Convert (and OK)
// fills a missing value from the other through the unit conversion, or asks
// when both are given and disagree. OK leaves the complete record in
// NewConstant; nothing is added to the constants list here.
#pragma once

#include <QDialog>
#include <string>

#include "core/constants.h"
#include "core/kyv_types.h"

class QLineEdit;
class QPushButton;

namespace kyv {

class TNewConstDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewConstDlg(QWidget* parent = nullptr);

  int HelpContext = 0;
  QLineEdit* NameE;
  QLineEdit* DescriptE;
  QLineEdit* SIValueE;
  QLineEdit* SIUnitsE;
  QLineEdit* EngValueE;
  QLineEdit* EngUnitsE;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* ConvertBtn;

  // The record built by OK.
  TConstantRecord NewConstant;

  void FormActivate();
  void SIValueEChange();
  void EngValueEChange();
  void ConvertBtnClick();
  void OKBtnClick();
  // Reads the four texts and converts or checks the values; leaves
  // CalcErrorCode positive (after its message) when the dialog must stay open.
  void ApplyConvert();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RefuseField(QLineEdit* edit);
  void EnableConvert();

  std::string siValueText_, engValueText_, siUnits_, engUnits_;
  Extended siValue_ = EmptyValue;
  Extended engValue_ = EmptyValue;
  Extended factor_ = 1;
  int siLength_ = 0;
  int engLength_ = 0;
};

// Shows the dialog over the active window; true with the new record on OK.
bool RunNewConstantDialog(TConstantRecord& record);

}  // namespace kyv
