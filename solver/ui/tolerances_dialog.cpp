// The Tolerances dialog over the solvers' stop criteria and the integration's
// step control, with Store for the defaults file.

#include "solver/ui/tolerances_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/options.h"
#include "platform/qt/qt_text.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

// Edits the solvers' stop criteria and the integration's step control directly in the shared
// StopCriteria and IntegrationSettings records. Each fresh showing loads the controls and takes a
// copy of the stop criteria; GetV reads the controls back for both OK and Store, and Cancel
// restores the copy. The integration records hold reciprocals of step counts, and the sign of
// FixedStep tells fixed from variable stepping, so loading and reading must convert in matching
// ways. The page in view is remembered between openings.
constexpr int kHelpTolerances = 38;

// The page shown when the dialog last closed, for the next opening in this run.
int lastTab = 0;

// The range is set before the value, since a spin box clamps a value to the range it has at that
// moment.
QSpinBox* SpinEdit(QWidget* parent, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

// Turns a stored step fraction into a whole number of steps, ignoring the sign that carries the
// step mode: 0.02 and -0.02 both give 50. A zero fraction has no reciprocal and gives the
// fallback.
int RoundedSteps(Extended fraction, int otherwise) {
  return fraction != 0 ? static_cast<int>(std::lround(static_cast<double>(1 / std::fabs(fraction))))
                       : otherwise;
}

}  // namespace

TStopCritDlg::TStopCritDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Tolerances");
  QFont bold = font();
  bold.setPointSize(8);
  bold.setBold(true);
  setFont(bold);

  // Stop Criteria page.
  auto* stopPage = new QWidget;
  auto* stopGroup = new QGroupBox("Stop Criteria Parameters", stopPage);
  auto* grid = new QGridLayout(stopGroup);
  Iters = new QLineEdit(stopGroup);
  RelResid = new QLineEdit(stopGroup);
  ChgVars = new QLineEdit(stopGroup);
  Elapsed = new QLineEdit(stopGroup);
  const std::pair<const char*, QLineEdit*> rows[] = {{"No. of Iterations > ", Iters},
                                                     {"Relative Residuals < ", RelResid},
                                                     {"Change in Variables < ", ChgVars},
                                                     {"Elapsed Time (sec) > ", Elapsed}};
  int row = 0;
  for (const auto& [label, edit] : rows) {
    grid->addWidget(new QLabel(label, stopGroup), row, 0);
    grid->addWidget(edit, row++, 1);
  }
  (new QVBoxLayout(stopPage))->addWidget(stopGroup);

  // Integration page.
  auto* integrationPage = new QWidget;
  auto* stepGroup = new QGroupBox("Automatic Step Size Selection Parameters", integrationPage);
  auto* steps = new QGridLayout(stepGroup);
  FixedRB = new QRadioButton("Use fixed step size with", stepGroup);
  FixedEdit = SpinEdit(stepGroup, 10, 1000, 50);
  VariableRB = new QRadioButton("Vary step at intervals of ", stepGroup);
  IntervalEdit = SpinEdit(stepGroup, 1, 24, 5);
  UseRichardsonCB = new QCheckBox("Use Richardson Extrapolation", stepGroup);
  steps->addWidget(FixedRB, 0, 0);
  steps->addWidget(FixedEdit, 0, 1);
  steps->addWidget(new QLabel("steps", stepGroup), 0, 2);
  steps->addWidget(VariableRB, 1, 0);
  steps->addWidget(IntervalEdit, 1, 1);
  steps->addWidget(new QLabel("steps", stepGroup), 1, 2);
  steps->addWidget(UseRichardsonCB, 2, 0, 1, 3);
  VariableInfoGB = new QGroupBox(stepGroup);
  auto* limits = new QGridLayout(VariableInfoGB);
  MinEdit = SpinEdit(VariableInfoGB, 5, 1000, 5);
  MaxEdit = SpinEdit(VariableInfoGB, 50, 99999, 1000);
  HalveEdit = new QLineEdit("1e-4", VariableInfoGB);
  DoubleEdit = new QLineEdit("1e-6", VariableInfoGB);
  const std::pair<const char*, QWidget*> limitRows[] = {
      {"Minimum number of steps", MinEdit},
      {"Maximum number of steps", MaxEdit},
      {"Reduce step if rel. error >", HalveEdit},
      {"Increase step if rel. error <", DoubleEdit}};
  row = 0;
  for (const auto& [label, edit] : limitRows) {
    limits->addWidget(new QLabel(label, VariableInfoGB), row, 0);
    limits->addWidget(edit, row++, 1);
  }
  steps->addWidget(VariableInfoGB, 3, 0, 1, 3);
  (new QVBoxLayout(integrationPage))->addWidget(stepGroup);

  Notebook = new QStackedWidget(this);
  Notebook->addWidget(stopPage);
  Notebook->addWidget(integrationPage);
  TabSet = new QTabBar(this);
  TabSet->setShape(QTabBar::RoundedSouth);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  Store = new QPushButton("Store", this);
  CancelBtn = new QPushButton("Cancel", this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(Store);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();

  auto* pages = new QVBoxLayout;
  pages->addWidget(Notebook);
  pages->addWidget(TabSet);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(pages);
  layout->addLayout(buttons);
  resize(376, 225);

  // FormCreate: the tabs are the notebook's pages.
  TabSet->addTab("Stop Criteria");
  TabSet->addTab("Integration");

  // Connected after both tabs are added, because a tab bar also reports a change of current tab
  // when it receives its first one.
  connect(TabSet, &QTabBar::currentChanged, this, [this] { TabSetClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(Store, &QPushButton::clicked, this, [this] { StoreClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(FixedRB, &QRadioButton::clicked, this, [this] { FixedRBClick(); });
  connect(VariableRB, &QRadioButton::clicked, this, [this] { VariableRBClick(); });
  connect(IntervalEdit, &QSpinBox::editingFinished, this, [this] { IntervalEditExit(); });
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Loading again then would overwrite what the user has typed and replace the copy that
// Cancel needs.
void TStopCritDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormActivate();
}

// Accepting and rejecting both end here, so the page is remembered however the dialog is closed.
void TStopCritDlg::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TStopCritDlg::FormActivate() {
  HelpContext = kHelpTolerances;
  TabSet->setCurrentIndex(lastTab);
  Notebook->setCurrentIndex(lastTab);
  // Taken before any entry can be read back, so it holds the criteria as they were when the dialog
  // opened.
  copy_ = StopCriteria;
  const int32_t exponential4 = PackDisplayFormat(kStyleExponential, 4);
  Iters->setText(QString::number(StopCriteria.MaxIterations));
  Elapsed->setText(QString::number(StopCriteria.MaxTimeSeconds));
  RelResid->setText(ToQString(FormatNumber(exponential4, StopCriteria.RelativeResidual)));
  ChgVars->setText(ToQString(FormatNumber(exponential4, StopCriteria.ChangeInVariables)));

  const TIntegrationSettings& s = IntegrationSettings;
  // The magnitude is shown in either mode: a FixedStep of -0.02 still puts 50 in the disabled box.
  // The box's own range raises results below 10 to 10.
  FixedEdit->setValue(std::max(RoundedSteps(s.FixedStep, 2), 2));
  const int minimum = std::max(RoundedSteps(s.MinStepsReciprocal, 5), 5);
  MinEdit->setValue(minimum);
  // A missing maximum falls back to the minimum, and a maximum below the minimum is replaced by
  // twice the minimum. With a minimum of 200 and a stored fraction of 0.01, the 100 steps become
  // 400.
  int maximum = RoundedSteps(s.MaxStepsReciprocal, minimum);
  if (maximum < minimum) maximum = 2 * minimum;
  MaxEdit->setValue(maximum);
  const int32_t exponential = PackDisplayFormat(kStyleExponential, 2);
  HalveEdit->setText(ToQString(FormatValue(exponential, s.ReduceAbove)));
  DoubleEdit->setText(ToQString(FormatValue(exponential, s.IncreaseBelow)));
  IntervalEdit->setValue(s.StepCheckInterval);
  UseRichardsonCB->setChecked(s.Extrapolate);
  // A zero or negative FixedStep means variable stepping. The enabled and visible states are set
  // here as well as in the click handlers, because setChecked does not emit clicked.
  const bool fixed = s.FixedStep > 0;
  FixedRB->setChecked(fixed);
  VariableRB->setChecked(!fixed);
  VariableInfoGB->setVisible(!fixed);
  FixedEdit->setEnabled(fixed);
  IntervalEdit->setEnabled(!fixed);
}

// The timer has the edit as its context object, so the delayed call is dropped if the edit is
// destroyed first.
void TStopCritDlg::Refuse(QLineEdit* edit) {
  invalidEntry_ = true;
  BeepOnce();
  edit->selectAll();
  // The focus is handed back once the focus change under way has finished.
  QTimer::singleShot(0, edit, [edit] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  });
}

// Each good entry is written as soon as it is read. If the iterations read but the residual does
// not, StopCriteria already holds the new iteration count when this returns false; the integration
// settings are still untouched, as they follow all four text entries.
bool TStopCritDlg::GetV() {
  invalidEntry_ = false;
  auto readInteger = [&](QLineEdit* edit, int32_t& field) {
    int32_t value = 0;
    bool ok = false;
    StrToIntChecked(FromQString(edit->text()), value, ok);
    if (!ok) {
      Refuse(edit);
      return false;
    }
    field = value;
    return true;
  };
  auto readReal = [&](QLineEdit* edit, Extended& field) {
    Extended value = 0;
    int32_t errorPos = 0;
    StrToFloatLocale(FromQString(edit->text()), value, errorPos);
    if (errorPos != 0) {
      Refuse(edit);
      return false;
    }
    field = value;
    return true;
  };
  // The chain stops at the first failure, so one entry is refused at a time and the focus goes to
  // it.
  if (!readInteger(Iters, StopCriteria.MaxIterations) ||
      !readReal(RelResid, StopCriteria.RelativeResidual) ||
      !readReal(ChgVars, StopCriteria.ChangeInVariables) ||
      !readInteger(Elapsed, StopCriteria.MaxTimeSeconds))
    return false;

  TIntegrationSettings& s = IntegrationSettings;
  // 50 steps are stored as 0.02, and as -0.02 when the step may vary. In fixed mode the step
  // limits and error thresholds keep their former values.
  s.FixedStep = 1.0L / FixedEdit->value();
  s.Extrapolate = UseRichardsonCB->isChecked();
  s.StepCheckInterval = IntervalEdit->value();
  if (!FixedRB->isChecked()) {
    s.FixedStep = -s.FixedStep;
    s.MinStepsReciprocal = 1.0L / MinEdit->value();
    s.MaxStepsReciprocal = 1.0L / MaxEdit->value();
    // A threshold that is not a positive number keeps the old one.
    Extended threshold = 0;
    if (TryStrToFloatLocale(FromQString(HalveEdit->text()), threshold) && threshold > 0)
      s.ReduceAbove = threshold;
    if (TryStrToFloatLocale(FromQString(DoubleEdit->text()), threshold) && threshold > 0)
      s.IncreaseBelow = threshold;
  }
  return true;
}

void TStopCritDlg::OKBtnClick() {
  if (GetV()) accept();
}

// A refused entry leaves the dialog open and the stored defaults and their file unchanged.
void TStopCritDlg::StoreClick() {
  if (!GetV()) return;
  DefaultStopCriteria = StopCriteria;
  const TIntegrationSettings& s = IntegrationSettings;
  TOptions& stored = DefaultOptions;
  stored.StoredCheckInterval = static_cast<int16_t>(s.StepCheckInterval);
  // The names cross over because a fraction is the reciprocal of a count: at most 1000 steps gives
  // the smallest fraction, 0.001, and at least 5 steps gives the largest, 0.2.
  stored.StoredMinStepFraction = s.MaxStepsReciprocal;
  stored.StoredMaxStepFraction = s.MinStepsReciprocal;
  stored.StoredReduceThreshold = s.ReduceAbove;
  stored.StoredIncreaseThreshold = s.IncreaseBelow;
  // The sign is stored too, so the choice between fixed and variable stepping goes with the step.
  stored.StoredStepFraction = s.FixedStep;
  stored.StoredExtrapolation = s.Extrapolate ? 1 : 0;
  WriteDefaultsFile();
  accept();
}

void TStopCritDlg::CancelBtnClick() {
  // Undoes what an OK refused for a bad entry had already taken.
  StopCriteria = copy_;
  // The base class is named because this class's own reject calls CancelBtnClick, and calling that
  // here would recurse without end. Only StopCriteria needs restoring: once GetV has reached the
  // integration settings it succeeds, and the dialog closes.
  QDialog::reject();
}

void TStopCritDlg::reject() { CancelBtnClick(); }

void TStopCritDlg::TabSetClick() { Notebook->setCurrentIndex(TabSet->currentIndex()); }

void TStopCritDlg::FixedRBClick() {
  FixedEdit->setEnabled(true);
  IntervalEdit->setEnabled(false);
  VariableInfoGB->setVisible(false);
  UseRichardsonCB->setEnabled(true);
}

// Hiding and disabling do not clear the controls, so their entries are still there when the user
// switches back.
void TStopCritDlg::VariableRBClick() {
  FixedEdit->setEnabled(false);
  IntervalEdit->setEnabled(true);
  VariableInfoGB->setVisible(true);
}

// Leaving the interval box at 5, or any value other than 1, clears the Richardson tick; leaving it
// at 1 keeps the tick as it is.
void TStopCritDlg::IntervalEditExit() {
  if (IntervalEdit->value() != 1) UseRichardsonCB->setChecked(false);
}

void TStopCritDlg::FormClose() { lastTab = TabSet->currentIndex(); }

}  // namespace kyv
