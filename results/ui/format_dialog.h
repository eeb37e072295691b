// The Format Selected Variables dialog: number format, units and display
// attributes of the variable the Solution window opened it for, and of every
// variable selected with it (or of the selected locals of a routine). The
// change itself is the engine's (results/display_format.h); the dialog only
// collects the choice.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "model/variable_record.h"
#include "results/display_format.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kyv {

struct TLocalVariableRecord;
struct TProgramUnit;

class TFormatSolnDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFormatSolnDlg(QWidget* parent = nullptr);

  // Variable mode: the 1-based index in the current program unit. Routine
  // mode: the routine's number and the local clicked.
  int32_t VariableIndex = 0;
  int32_t RoutineIndex = 0;
  TLocalVariableRecord* LocalVariable = nullptr;
  // Where the change is recorded for Undo (the Solution window's list).
  TFormatUndoList* UndoList = nullptr;

  // The working values.
  uint8_t Style = kNumberAutomatic;
  int16_t Digits = 4;
  int32_t TextColor = 0;
  int32_t HiliteColor = 0;
  int32_t DisplayStyle = kDisplayNormal;
  int32_t ComplexStyle = kComplexRectangular;
  // The starting variable as the dialog found it.
  TVariableRecord Snapshot;

  QPushButton* Stylebox;
  QPushButton* DigitBox;
  QPushButton* ComplexStyleBox;
  QPushButton* HiliteBox;
  QComboBox* FColorBox;
  QComboBox* BColorBox;
  QLineEdit* Unitstr;
  QLabel* FormatL;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  QMenu* StylePopUp;
  QAction* A1;
  QAction* F1;
  QAction* E1;
  QMenu* DigitPopUp;
  // N01 .. N91: the digit counts 0 to 9.
  std::array<QAction*, 10> DigitItems{};
  QMenu* HilitePopup;
  QAction* Normal1;
  QAction* Underline1;
  QAction* Bold1;
  QAction* Box1;
  QAction* Hidden1;
  QMenu* ComplexStylePopUp;
  QAction* Rectangular1;
  QAction* Polar1;
  QAction* Polarradians1;

  // Reads the variable or local; runs once, when the dialog is first shown.
  void FormActivate();
  // The captions of the drop-down buttons from the working values.
  void Update();
  // Enables and greys the controls that apply to the working values.
  void ShowExample();
  void Apply();
  void OKBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetStyle(uint8_t style);
  void SetDisplayStyle(int32_t style, const char* caption);
  void SetComplexStyle(int32_t style);
  bool activated_ = false;
  // The unit of the starting variable; the window may repaint (and reset the
  // current unit) while the dialog is open.
  TProgramUnit* unit_ = nullptr;
};

}  // namespace kyv
