// Function Information: the built-in functions, the property functions with
// their substances and the library routines, each with an example call that
// Paste puts into the Equations window.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "compiler/function_info.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kyv {

class TFuncInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFuncInfoDlg(QWidget* parent = nullptr);

  QRadioButton* Mathfunctions;
  QRadioButton* ThermoFunctions;
  QRadioButton* Userlibrary;
  QRadioButton* Externalfunctions;
  QRadioButton* SolidLiquidRB;
  QListWidget* ListBox1;
  QListWidget* ListBox2;
  QTreeWidget* Outline1;
  QLineEdit* Example;
  QPushButton* OKBtn;
  QPushButton* HelpBtn;
  QPushButton* CancelBtn;
  QPushButton* View;
  QPushButton* FluidInfo;
  QPushButton* AutoLoadBtn;

  // Puts a text into the Equations window at its caret; set by the main window.
  std::function<void(const std::string&)> PasteIntoEquations;
  // Opens the program's help; set by the main window.
  std::function<void()> OpenProgramHelp;
  // Shows a help file in the help window; tests replace it.
  std::function<void(const THelpRequest&)> ShowHelpRequest;
  // The choice of the library files that load at start-up, applied to the
  // loaded library; true when the choice was made with OK. Set by the main
  // window.
  std::function<bool()> ChooseAutoLoad;

  // Each showing: the radios that have something to list, and the list of
  // the last showing with its selection.
  void FormActivate();
  void MathfunctionsClick();
  void ThermoFunctionsClick();
  void UserlibraryClick();
  void ExternalfunctionsClick();
  void SetExample();
  void PasteClick();
  void HelpBtnClick();
  void FluidInfoClick();
  void ViewClick();
  void AutoLoadBtnClick();

  int32_t Mode = 0;

 private:
  void ShowControls(bool list1, bool list2, bool outline);
  // The help file of the selected library or external routine; empty when none.
  std::string SelectedHelpFile() const;
  // The user fluid's help text, or the program's help for a built-in one.
  int32_t SelectedFluidHelp() const;
  // The outline item's data: a library file (0, or -1 with a help file), a
  // routine's number (1 to 300), or 300 + a Module's or Subprogram's unit.
  int32_t SelectedData() const;
  std::vector<TExternalRoutineItem> externals_;
  std::array<int32_t, 7> savedIndex_{};
  int32_t savedSubstance_ = 0;
  // The library file of the routine the example shows, for View Code.
  std::string viewFile_;
};

}  // namespace kyv
