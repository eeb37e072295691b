// The Solve Table dialog, which hands the chosen table, runs and options to
// the table runs.

#include "solver/ui/solve_table_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/options.h"
#include "diagram/diagram_model.h"
#include "model/solve_state.h"
#include "platform/qt/gform.h"
#include "platform/qt/qt_text.h"
#include "solver/solve_sequence.h"
#include "solver/solve_table.h"
#include "tables/table_cells.h"
#include "tables/ui/table_window.h"

namespace kyv {

namespace {

// Lets the user pick a Parametric table, a run range and run options, then starts the table runs.
// FormActivate fills the controls from the shared Tables, TableRunSettings, Options, Diagram and
// Solver records, and OKBtnClick writes the options back before it calls SolveTableCommand.
// Picking another table switches the shared current table at once, so the run range can be
// reloaded from it. The install function gives the engine callbacks with which it can reach the
// windows.
constexpr int kMostRuns = 99999;
constexpr const char* kAllTables = "All Parametric Tables";

}  // namespace

TSolveTableDlg::TSolveTableDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Solve Table");
  AppState.DialogOpen = true;
  auto* layout = new QVBoxLayout(this);
  TableIDBox = new QComboBox(this);
  layout->addWidget(TableIDBox);
  auto* form = new QFormLayout;
  SpinFirst = new QSpinBox(this);
  SpinLast = new QSpinBox(this);
  for (QSpinBox* spin : {SpinFirst, SpinLast}) spin->setRange(1, kMostRuns);
  form->addRow("First Run", SpinFirst);
  form->addRow("Last Run", SpinLast);
  layout->addLayout(form);
  UpdateGuessBox = new QCheckBox("Update guess values", this);
  StoponWarningBox = new QCheckBox("Stop if warning occurs", this);
  UseDiagramW = new QCheckBox("Use input from Diagram", this);
  for (QCheckBox* box : {UpdateGuessBox, StoponWarningBox, UseDiagramW}) layout->addWidget(box);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  CancelBtn = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  OKBtn->setDefault(true);
  layout->addWidget(buttons);
  // accept hides the dialog before the runs start, but exec returns after this handler has ended,
  // so RunSolveTableDialog reports true once SolveTableCommand has returned.
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    accept();
    OKBtnClick();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(TableIDBox, &QComboBox::activated, this, [this] { TableIDBoxChange(); });
  FormActivate();
}

TSolveTableDlg::~TSolveTableDlg() { AppState.DialogOpen = false; }

// The maximum is set before the values because a spin box clamps to its range. With 10 rows and a
// stored range of 0 to 0 the boxes show 1 and 10; a stored last run of 25 shows as 10.
void TSolveTableDlg::LoadRunRange() {
  const int rows = std::max(1, Tables.TableRows[tkParametric]);
  for (QSpinBox* spin : {SpinFirst, SpinLast}) spin->setMaximum(std::min(rows, kMostRuns));
  SpinFirst->setValue(std::max(1, Tables.ParametricRunRange[0]));
  SpinLast->setValue(Tables.ParametricRunRange[1] >= 1 ? Tables.ParametricRunRange[1] : rows);
}

void TSolveTableDlg::FormActivate() {
  TableIDBox->clear();
  TableIDBox->addItem(kAllTables);
  const auto& tabs = Tables.List(tkParametric);
  for (const auto& tab : tabs) TableIDBox->addItem(ToQString(tab ? tab->Name : std::string()));
  // Entry 0 is the all-tables line, so the one-based tab number is also the index in the box.
  TableIDBox->setCurrentIndex(std::max(0, Tables.Display(tkParametric).CurrentTab));
  TableIDBox->setEnabled(tabs.size() > 1);
  LoadRunRange();
  UpdateGuessBox->setChecked(TableRunSettings.UpdateGuesses);
  // With warnings switched off the box is cleared and disabled, so OK then stores false for
  // StopOnWarning.
  const bool warnings = Options.DisplayWarnings != 0;
  StoponWarningBox->setChecked(warnings && TableRunSettings.StopOnWarning);
  StoponWarningBox->setEnabled(warnings);
  const bool diagram = Diagram.HasInput();
  UseDiagramW->setEnabled(diagram);
  UseDiagramW->setChecked(diagram && Solver.UseDiagramInput);
}

void TSolveTableDlg::TableIDBoxChange() {
  const int index = TableIDBox->currentIndex();
  const bool all = index <= 0;
  SpinFirst->setEnabled(!all);
  SpinLast->setEnabled(!all);
  if (all) return;
  // The switch comes first, as LoadRunRange reads the row count and run range from Tables.
  TabControl1Change(tkParametric, index);
  LoadRunRange();
}

void TSolveTableDlg::OKBtnClick() {
  TableRunSettings.UpdateGuesses = UpdateGuessBox->isChecked();
  TableRunSettings.StopOnWarning = StoponWarningBox->isChecked();
  Solver.UseDiagramInput = UseDiagramW->isChecked();
  // An error or cancel request left by an earlier solve must not carry over into these runs.
  ClearError();
  Err.CancelRequested = false;
  const int index = TableIDBox->currentIndex();
  SolveTableCommand(index <= 0 ? 0 : index, SpinFirst->value(), SpinLast->value());
}

bool RunSolveTableDialog(QWidget* owner) {
  TSolveTableDlg dialog(owner);
  return dialog.exec() == QDialog::Accepted;
}

void InstallSolveTableDialog() {
  SolveTableHooks.ShowParametricTable = [] { ShowTableWindow(tkParametric); };
  SolveTableHooks.InvalidateResults = [] {
    for (int slot : {wsSolution, wsResiduals})
      if (TGForm* form = WindowSlots[slot]; form && form->isVisible()) form->update();
  };
  // The inner hook is looked up at each call, so it may be installed after this one, or not at
  // all.
  SolveTableHooks.ShowWarningsList = [] {
    if (SolveSteps.ShowWarningsList) SolveSteps.ShowWarningsList();
  };
  SolveTableHooks.IntegralPagesChanged = [] {
    if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(tkIntegral);
  };
}

}  // namespace kyv
