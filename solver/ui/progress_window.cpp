// The Calculation Progress window: the figures of a running solve, its Abort
// button and the summary at the end.

#include "solver/ui/progress_window.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include "core/errors.h"
#include "core/number_format.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"
#include "solver/newton.h"
#include "solver/solver_services.h"

namespace kyv {

namespace {

// Continue is waited for this long before the window goes by itself.
constexpr int64_t kContinueWait = 10001;
constexpr int kClientWidth = 342;

QString FormatExponential4(Extended x) {
  return ToQString(FormatNumber(PackDisplayFormat(kStyleExponential, 4), x) + " ");
}

bool ControlHeld() { return QGuiApplication::keyboardModifiers() & Qt::ControlModifier; }

std::vector<int32_t> IndependentVariables() {
  std::vector<int32_t> list;
  for (int16_t index : MinMaxSetup.Independent)
    if (index > 0) list.push_back(index);
  return list;
}

// The window a widget belongs to, also for events sent to the platform
// window before they reach a widget.
QWidget* WindowOf(QObject* watched) {
  if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window();
  if (watched && watched->isWindowType()) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == watched) return top;
  }
  return nullptr;
}

// The program's main window, over which the progress window stands.
QWidget* ProgramWindow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->inherits("QMainWindow") && top->isVisible()) return top;
  return nullptr;
}

// While the completed window waits, it is answered as a dialog is: keys and
// clicks meant for it go through (Enter and Space press Continue, Escape
// means the same), and input meant for any other window is held back, so
// that nothing typed for this window reaches the one behind it.
class TCompletedWaitFilter : public QObject {
 public:
  explicit TCompletedWaitFilter(QWidget* window) : window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return WindowOf(watched) != window_;
      case QEvent::Shortcut:
        return true;
      default:
        return false;
    }
  }

 private:
  QWidget* window_;
};

}  // namespace

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Calculation Progress");
  auto* layout = new QVBoxLayout(this);
  Summary = new QLabel(this);
  SubProgram = new QLabel(this);
  Bevel = new QFrame(this);
  Bevel->setFrameShape(QFrame::StyledPanel);
  auto* values = new QGridLayout(Bevel);
  BlockL = new QLabel("Block ", Bevel);
  BlockV = new QLabel(Bevel);
  IterLabel = new QLabel("Iteration", Bevel);
  LabelRight = new QLabel(Bevel);
  TimeV = new QLabel("Elapsed time = ", Bevel);
  seconds = new QLabel(Bevel);
  Residual = new QLabel("Maximum residual = ", Bevel);
  residualV = new QLabel(Bevel);
  VarChange = new QLabel("Maximum variable change = ", Bevel);
  VarChangeV = new QLabel(Bevel);
  MinMaxVar = new QLabel(Bevel);
  MinMaxVal = new QLabel(Bevel);
  FuncCalls = new QLabel("Function calls = ", Bevel);
  FuncCallsV = new QLabel(Bevel);
  const std::pair<QLabel*, QLabel*> rows[] = {{BlockL, BlockV},       {IterLabel, LabelRight},
                                              {Residual, residualV},  {VarChange, VarChangeV},
                                              {MinMaxVar, MinMaxVal}, {FuncCalls, FuncCallsV},
                                              {TimeV, seconds}};
  int row = 0;
  for (const auto& [label, value] : rows) {
    values->addWidget(label, row, 0, Qt::AlignRight);
    values->addWidget(value, row++, 1, Qt::AlignLeft);
  }
  GridLabel1 = new QLabel(this);
  GridLabel2 = new QLabel(this);
  Grid = new QTableWidget(0, 2, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->hide();
  auto* gridLabels = new QHBoxLayout;
  gridLabels->addWidget(GridLabel1);
  gridLabels->addWidget(GridLabel2);
  Abort = new QPushButton("Abort", this);
  Continue = new QPushButton("Continue", this);
  Continue->setDefault(true);
  Continue->hide();
  // The keyboard poll of a running calculation lets clicks on these through.
  Abort->setProperty(QtUserInterface::kAbortButtonProperty, true);
  Continue->setProperty(QtUserInterface::kAbortButtonProperty, true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Abort);
  buttons->addWidget(Continue);
  buttons->addStretch();

  layout->addWidget(Summary);
  layout->addWidget(SubProgram);
  layout->addWidget(Bevel);
  layout->addLayout(gridLabels);
  layout->addWidget(Grid);
  layout->addLayout(buttons);
  // The window is as tall as what it shows: no grid, no room for one; the
  // summary line takes the place of the unit line when the solve is over.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  const QMargins margins = layout->contentsMargins();
  const int inner = kClientWidth - margins.left() - margins.right();
  Bevel->setMinimumWidth(inner);
  Grid->setFixedWidth(inner);
  // The values change as the solve runs; their column keeps its width so
  // that the window does not jump.
  values->setColumnMinimumWidth(
      1, residualV->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000E-0000  ")));

  connect(Abort, &QPushButton::clicked, this, [this] { AbortClick(); });
  connect(Continue, &QPushButton::clicked, this, [this] { ContinueClick(); });
  FormCreate();
}

void TProgressDlg::FormCreate() {
  int32_t slotCount = 0;
  TProgramUnit* saved = Model.CurrentProgramUnit;
  Model.CurrentProgramUnit = Model.MainProgramUnit;
  if (Model.MainProgramUnit) CountIntegrationVariables(slotCount);
  Model.CurrentProgramUnit = saved;
  int rows = 0;
  if (Solver.MinMaxMode) {
    GridLabel1->setText("Independent Variable");
    GridLabel2->setText("Value");
    rows = static_cast<int>(IndependentVariables().size());
  } else if (slotCount > 0) {
    GridLabel1->setText("Integration Variable");
    GridLabel2->setText("Value");
    rows = slotCount;
  }
  if (rows == 0) {
    Grid->hide();
    GridLabel1->hide();
    GridLabel2->hide();
    return;
  }
  Grid->setRowCount(rows);
  const int height = rows * Grid->verticalHeader()->defaultSectionSize() + 4;
  Grid->setFixedHeight(height);
  Grid->setColumnWidth(0, (Grid->width() - 4) / 2);
  Grid->setColumnWidth(1, Grid->width() - Grid->columnWidth(0) - 4);
  // Read-only, but drawn in full colour: a disabled grid greys out the values.
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  Grid->setFocusPolicy(Qt::NoFocus);
  QFont bold = Grid->font();
  bold.setBold(true);
  Grid->setFont(bold);
  Grid->setStyleSheet("background-color: palette(button);");
  Grid->show();
}

void TProgressDlg::Activate() {
  active_ = true;
  continuePressed_ = false;
  Continue->hide();
  Abort->show();
  platform::UI().SetBusyCursor(platform::BusyCursor::Standard);
  Summary->hide();
  // The unit line is there only when there are units to name.
  SubProgram->setVisible(Model.ProgramUnitList.size() > 1);
  FuncCalls->hide();
  FuncCallsV->hide();
  savedCaption_.clear();
  if (!Progress.Caption.empty()) setWindowTitle(ToQString(Progress.Caption));
  const bool minMax = Solver.MinMaxMode;
  for (QLabel* label :
       {IterLabel, LabelRight, Residual, residualV, VarChange, VarChangeV, BlockL, BlockV})
    label->setVisible(!minMax);
  MinMaxVar->setVisible(minMax);
  MinMaxVal->setVisible(minMax);
  if (minMax) {
    const TVariableRecord* objective = MainVariable(MinMaxSetup.Variable);
    const std::string name = objective ? objective->Name : std::string();
    MinMaxVar->setText(ToQString(name + " = "));
    savedCaption_ = (MinMaxSetup.Maximize ? "Maximization of " : "Minimization of ") + name;
    setWindowTitle(ToQString(savedCaption_));
    FuncCalls->show();
    FuncCallsV->show();
  }
  Bevel->update();
  show();
  raise();
  activateWindow();
}

void TProgressDlg::Draw(int64_t redrawTick) {
  if (!active_) {
    raise();
    active_ = true;
  }
  // Pending events go through here, held back to Escape and the buttons.
  if (platform::UI().PollKey() == platform::PolledKey::Escape) Err.CancelRequested = true;

  const int32_t run = Solver.CurrentTableRun;
  if (run > 0) {
    setWindowTitle(ToQString(Solver.MinMaxMode
                                 ? savedCaption_ + " in Run " + std::to_string(run)
                                 : "Calculation progress in Run " + std::to_string(run)));
  }
  const TProgramUnit* current = Model.CurrentProgramUnit;
  if (Model.ProgramUnitList.size() <= 1)
    SubProgram->clear();
  else if (current == Model.MainProgramUnit || ControlHeld() || !current)
    SubProgram->setText("Main program");
  else
    SubProgram->setText(ToQString(current->Name));

  if (Solver.MinMaxMode) {
    FuncCallsV->setText(QString::number(Progress.FunctionCalls) + " ");
    FillGrid();
    const TVariableRecord* objective = MainVariable(MinMaxSetup.Variable);
    if (!objective || objective->Value == EmptyValue)
      MinMaxVal->clear();
    else
      MinMaxVal->setText(ToQString(
          FormatValue(PackDisplayFormat(objective->Format, objective->Digits), objective->Value) +
          " "));
  } else {
    if (Grid->isVisible()) FillGrid();
    // Only the main program is solved by blocks: its counters are the ones shown.
    BlockV->setText(QString::number(Newton.BlockNumber) + "   ");
    LabelRight->setText(QString::number(Newton.IterationCount));
    residualV->setText(FormatExponential4(Newton.LargestResidual));
    VarChangeV->setText(FormatExponential4(Newton.LargestChange));
  }
  seconds->setText(ToQString(ElapsedTimeText(redrawTick - Solver.SolveStartTick)));
  if (Completed) setWindowTitle("Calculations Completed");
  repaint();
}

void TProgressDlg::FillGrid() {
  auto set = [this](int r, int c, const std::string& text) {
    auto* item = Grid->item(r, c);
    if (!item) {
      item = new QTableWidgetItem;
      Grid->setItem(r, c, item);
    }
    item->setText(ToQString(text));
  };
  const int32_t automatic = PackDisplayFormat(kStyleAutomatic, 0);
  if (Solver.MinMaxMode) {
    const auto list = IndependentVariables();
    for (int r = 0; r < Grid->rowCount() && r < static_cast<int>(list.size()); ++r) {
      const TVariableRecord* v = MainVariable(list[r]);
      if (!v) continue;
      set(r, 0, v->Name);
      set(r, 1, FormatValue(PackDisplayFormat(v->Format, v->Digits), v->Value));
    }
    return;
  }
  const TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  for (int r = 0; r < Grid->rowCount() && r < kIntegrationSlots; ++r) {
    const TVariableRecord* v = MainVariable(main->IntegrationVariables[r].VariableIndex);
    if (!v) continue;
    set(r, 0, v->Name);
    set(r, 1, FormatValue(automatic, v->Value));
  }
}

void TProgressDlg::reject() {
  // Escape or the close box on the completed window: the same as Continue.
  if (waiting_) ContinueClick();
}

void TProgressDlg::WaitEvent() {
  Abort->hide();
  Continue->show();
  for (QWidget* w : std::initializer_list<QWidget*>{FuncCalls, FuncCallsV, LabelRight, SubProgram,
                                                    IterLabel, BlockL, BlockV})
    w->hide();
  std::string summary = ProgressSummaryText(*Model.MainProgramUnit);
  if (Solver.MinMaxMode) summary += " - " + std::to_string(Progress.FunctionCalls) + " iterations";
  Summary->setText(ToQString(summary));
  Summary->show();
  raise();
  activateWindow();
  Continue->setFocus();
  TCompletedWaitFilter filter(this);
  qApp->installEventFilter(&filter);
  // Cleared before the window takes events: a press that comes with the
  // first of them answers this wait.
  continuePressed_ = false;
  waiting_ = true;
  QApplication::processEvents();
  const int64_t start = SolverNow();
  while (!Solver.UncertaintyRunning && !continuePressed_ && !Err.CancelRequested &&
         SolverNow() - start < kContinueWait) {
    QApplication::processEvents();
    if (!continuePressed_) QThread::msleep(20);
  }
  waiting_ = false;
  qApp->removeEventFilter(&filter);
}

void TProgressDlg::AbortClick() { Err.CancelRequested = true; }

void TProgressDlg::ContinueClick() { continuePressed_ = true; }

void TProgressDlg::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) active_ = false;
}

void InstallProgressWindow() {
  // A window of the program's main window: it stands over it, centred, and
  // the desktop gives it the focus as it would a dialog of that window.
  Progress.CreateWindow = [] { return std::make_unique<TProgressDlg>(ProgramWindow()); };
}

}  // namespace kyv
