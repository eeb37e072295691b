// "Property Plot Information": the window over TPropPlotModel. Every choice
// lives in the model; the controls mirror it after each list or diagram
// change and are read back into it before OK.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "plots/property_plot_model.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kyv {

class TPropPlotDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPropPlotDlg(QWidget* parent = nullptr);

  TPropPlotModel Model;
  // The plot OK made, waiting for the caller to store it.
  std::unique_ptr<TMPR> Plot;
  int32_t TabHeight = 0;
  // The lines OK drew the plot without, said once it shows.
  std::string LeftOutText;

  QListWidget* ListBox1 = nullptr;
  QGroupBox* PlotTypeGB = nullptr;
  std::array<QRadioButton*, 7> TypeButtons{};  // by PlotType; none for 4
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  std::array<QCheckBox*, 7> FirstChecks{}, SecondChecks{};
  std::array<QLineEdit*, 7> FirstEdits{}, SecondEdits{};
  std::array<QLabel*, 7> FirstUnits{}, SecondUnits{};
  QCheckBox* doQualityB = nullptr;
  QGroupBox* PressureGB = nullptr;
  QGroupBox* TemperatureGB = nullptr;
  QLineEdit* PressureV = nullptr;
  QLineEdit* TLowEB = nullptr;
  QLineEdit* THighEB = nullptr;
  QLabel* PressureUnits = nullptr;
  QLabel* TempUnits1 = nullptr;
  QLabel* TempUnits2 = nullptr;
  QCheckBox* MollierCB = nullptr;
  QPushButton* FluidInfo = nullptr;
  // The reference state of a high-accuracy fluid: "DFT", "NBP", "ASH", "IIR".
  QGroupBox* ReferenceBox = nullptr;
  QComboBox* ReferenceList = nullptr;

  void FormActivate();
  void OKBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowModel();
  void ReadControls();
  QLineEdit* EditOfTag(int32_t tag) const;
  bool filling_ = false;
};

// The Plots menu's Property Plot command: the dialog, then the new plot in
// the plot window.
void RunPropertyPlotDialog(QWidget* parent, int32_t tabHeight);

}  // namespace kyv
