// The Unit System dialog: SI or English units, mass or mole basis,
// temperature, pressure and energy units and the angle unit. Each click writes
// UnitSystem at once; Cancel restores the copy taken when the dialog opened;
// OK discards what was compiled under the old units; Store also makes the
// unit system the stored default.
#pragma once

#include <QDialog>
#include <functional>

#include "core/unit_system.h"

class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kyv {

class TUnitSysDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TUnitSysDlg(QWidget* parent = nullptr);

  int HelpContext = 0;
  QRadioButton* SIbutton;
  QRadioButton* EngButton;
  QRadioButton* MassButton;
  QRadioButton* Molebutton;
  QRadioButton* DegButton;
  QRadioButton* Radiansbutton;
  QRadioButton* kPbutton;
  QRadioButton* baratmbutton;
  QRadioButton* PaButton;
  QRadioButton* MPaButton;
  QGroupBox* EnergyBox;
  QRadioButton* JButton;
  QRadioButton* kJButton;
  QRadioButton* CFbutton;
  QRadioButton* KRbutton;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* Store;

  void FormActivate();
  void FixSIEng();
  void SIbuttonClick();
  void EngButtonClick();
  void MassButtonClick();
  void MolebuttonClick();
  void DegButtonClick();
  void RadiansbuttonClick();
  void kPbuttonClick();
  void baratmbuttonClick();
  void PaButtonClick();
  void MPaButtonClick();
  void JButtonClick();
  void kJButtonClick();
  void CFbuttonClick();
  void KRbuttonClick();
  void OKBtnClick();
  void CancelBtnClick();
  void StoreClick();

  // The Equations window's reaction to a change of the equations; set by
  // the main window.
  static std::function<void()> EquationsChanged;
  // What a new unit system does to the model, whoever chose it (this
  // dialog, a macro's UNITS line): the compile and the states computed under
  // the old units go.
  static void UnitSystemChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the frame's close button act as Cancel.
  void reject() override;

 private:
  // What OK does with the unit system already set.
  void ApplyNewUnitSystem();
  // Puts a pressure button into a cell of its box.
  void Place(QRadioButton* button, int row, int column);

  TUnitSystem copy_;
  QGridLayout* pressureGrid_ = nullptr;
};

}  // namespace kyv
