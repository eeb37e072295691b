// The Print dialog: printer, copies, the windows to print, page range, page
// breaks and colour. A run prints the chosen windows one after another into
// one job of the print engine.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "printing/print_select.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kyv {

// What the dialog needs of one window slot; installed by the main window.
// A slot without Print keeps its box disabled.
struct TPrintWindowHooks {
  std::function<bool()> Exists;
  std::function<bool()> Shown;
  std::function<void()> Print;  // draws onto the active job
  // For the three-state boxes: the items whose output-selection flags the
  // box shows; more than one opens the check list.
  std::function<std::vector<TSelectItem>()> Items;
  // The items chosen before the first run since a new problem (the current
  // plot, the main Diagram window when it is shown).
  std::function<void()> FirstChoice = {};
  // The box's caption when it depends on the window (the Integral table's
  // run); the fixed caption otherwise.
  std::function<std::string()> Caption = {};
};

// By window slot (1 Equations, 2 Solution, 3 Residuals, 4 Parametric,
// 5 Formatted, 6 Lookup, 7 Diagram, 8 Arrays, 9 Plots, 10 Integral).
extern std::array<TPrintWindowHooks, 11> PrintWindows;
// The model's file name, for the page header; installed by the main window.
extern std::function<std::string()> PrintModelFileName;
// Asks where the pseudo-printer "PDF file" writes; "" when the user cancels.
extern std::function<std::string(QWidget* owner)> AskPdfFileName;
// The file dialog AskPdfFileName starts as: a name typed without an
// extension gets ".pdf"; empty when cancelled.
std::string AskPdfFileNameDialog(QWidget* owner);

class TPrintDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintDlg(QWidget* parent = nullptr);
  ~TPrintDlg() override;

  QComboBox* PrinterListBox;
  QSpinBox* SpinCopy;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* PreviewButton;
  // By window slot; null for slot 0.
  std::array<QCheckBox*, 11> Boxes{};
  QCheckBox* PageB;
  QCheckBox* PrintColorCB;
  QRadioButton* AllRB;
  QRadioButton* PagesRB;
  QLineEdit* PageRangeEdit;

  bool RefreshChoices = true;
  bool Activating = false;
  // The run stops before its next window (the progress box's Abort); the
  // progress box's by default.
  std::function<bool()> AbortRequested;
  class TPrintProgressDlg* Progress = nullptr;

  void FormActivate();
  // The run; false when it did not happen (bad range, job refused).
  bool OKBtnClick();
  void PreviewButtonClick();
  void CancelBtnClick();
  void PageRangeEditEnter();
  // A click on a three-state box (Solution, tables, Diagram, plots).
  void SelectionBoxClick(int slot);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void AbortPrinting();
  void ShowItemsState(int slot);
  qint64 lastClickTime_ = -1000;
};

}  // namespace kyv
