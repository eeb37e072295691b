// The Debug window: draws the engine's page and turns clicks into jumps to
// variables and equations.

#include "results/ui/debug_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/session.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/equation_record.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "results/solution_layout.h"
#include "solver/solve_sequence.h"

namespace kyv {

namespace {

// Shows a debug report as a scrollable page and turns mouse clicks on it into actions.
// ShowDebugForm finds or creates the one form kept in WindowSlots, sets its Mode and Unit, and
// Refresh builds the report from them. The view keeps no text of its own: it reads the form's
// report to measure, paint and set the scroll ranges, and hands mouse presses back to the form,
// which looks up the target there. InstallDebugWindow has to run first for the solver and compiler
// hooks to reach this window and for it to be placed in an MDI area.
constexpr int kClickDelayMs = 100;
// Pixels moved by one arrow key press, and the single step of the vertical scroll bar.
constexpr int kScrollIncrement = 16;

// Null until InstallDebugWindow runs, so each use tests it; without an area the form is still
// created and shown, only not as a subwindow.
QMdiArea* DebugArea = nullptr;
// Size and position of the last Debug window, for the next one of the run.
QRect LastGeometry;

// Bold and plain underlined text have no case here and come out black; StyleFont is what sets them
// apart.
QColor StyleColor(int32_t style) {
  switch (style) {
    case kDebugRedUnderlined: return Qt::red;
    case kDebugBlue: return Qt::blue;
    case kDebugGreen: return QColor(0, 128, 0);
    default: return Qt::black;
  }
}

// Measuring and painting must both go through this font, because bold text is wider than plain
// text and a width taken from the base font would misplace whatever follows it.
QFont StyleFont(const QFont& base, int32_t style) {
  QFont f = base;
  f.setUnderline(style == kDebugRedUnderlined || style == kDebugUnderlined);
  f.setBold(style == kDebugBold);
  return f;
}

}  // namespace

// These three start empty and are tested before each call; a click on a variable or equation falls
// back to OpenVariableInformation when the specific handler is not set.
std::function<void(TProgramUnit&, int32_t, bool)> TDebugForm::ShowVariableInfo;
std::function<void(TProgramUnit&, const std::vector<int32_t>&)> TDebugForm::ShowEquationVariableInfo;
std::function<void()> TDebugForm::OpenVariableInformation;

// ---- The page -----------------------------------------------------------------------

TDebugView::TDebugView(TDebugForm* form) : QAbstractScrollArea(form), form_(form) {
  // paintEvent draws no background except for Select All, so the white page comes from this
  // automatic fill.
  viewport()->setAutoFillBackground(true);
  QPalette p = viewport()->palette();
  p.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(p);
  viewport()->setFont(ProgramDisplayFont());
  verticalScrollBar()->setSingleStep(kScrollIncrement);
  // Without a focus policy that accepts clicks and tabbing, keyPressEvent would not receive the
  // scrolling keys.
  setFocusPolicy(Qt::StrongFocus);
}

// At least 1, because FormMouseDown divides by this value.
int TDebugView::LineHeight() const {
  return std::max(1, QFontMetrics(viewport()->font()).height());
}

int TDebugView::CharWidth() const {
  return std::max(1, QFontMetrics(viewport()->font()).averageCharWidth());
}

// Walks the texts as paintEvent does to find the widest row, then sets each scroll bar to the part
// of the page that does not fit. With a widest row of 700 pixels and a viewport of 600, the
// horizontal range is 0 to 110, the extra 10 being a right margin. It has to run again whenever
// the report or the viewport size changes.
void TDebugView::UpdateRanges() {
  const QFont base = viewport()->font();
  int widest = 0;
  int rowEnd = 0;
  int lastRow = -1;
  for (const TDebugText& t : form_->Report().Texts) {
    const int w = QFontMetrics(StyleFont(base, t.Style)).horizontalAdvance(ToQString(t.Text));
    // A text that follows the previous one on the same row starts where that one ended; any other
    // starts at its column times the average character width. paintEvent and LinkRect repeat this
    // rule, and all three must stay in step or the ranges and the link's click area will not match
    // what is drawn.
    const int x = t.FollowsPrevious && t.Row == lastRow ? rowEnd : t.Column * CharWidth();
    rowEnd = x + w;
    lastRow = t.Row;
    widest = std::max(widest, rowEnd);
  }
  horizontalScrollBar()->setRange(0, std::max(0, widest + 10 - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  // Three spare lines below the last row: 20 rows of 16 pixels give a height of 368, and a
  // viewport 172 high then scrolls from 0 to 196.
  const int height = (form_->Report().Rows + 3) * LineHeight();
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  // One line less than the viewport, so that a line from the old page stays visible after Page
  // Down.
  verticalScrollBar()->setPageStep(std::max(1, viewport()->height() - LineHeight()));
}

void TDebugView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (form_->AllSelected())
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Highlight).lighter(170));
  // From here on coordinates are those of the page. The selection fill above comes before the
  // shift, so it covers the visible area at any scroll position.
  painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  const QFont base = viewport()->font();
  const int lh = LineHeight();
  int rowEnd = 0;
  int lastRow = -1;
  for (const TDebugText& t : form_->Report().Texts) {
    const QFont font = StyleFont(base, t.Style);
    painter.setFont(font);
    painter.setPen(StyleColor(t.Style));
    const int x = t.FollowsPrevious && t.Row == lastRow ? rowEnd : t.Column * CharWidth();
    const int y = t.Row * lh;
    if (t.RuleAbove) painter.drawLine(5, y - 2, 500, y - 2);
    const QString text = ToQString(t.Text);
    // drawText takes the baseline, so the ascent is added to put the top of the text at the top of
    // its row.
    painter.drawText(x, y + QFontMetrics(font).ascent(), text);
    rowEnd = x + QFontMetrics(font).horizontalAdvance(text);
    lastRow = t.Row;
  }
}

// The point is passed in viewport coordinates; FormMouseDown adds the scroll offsets itself.
void TDebugView::mousePressEvent(QMouseEvent* event) {
  form_->FormMouseDown(event->position().toPoint(), event->button());
}

// The sums need no bounds checks because QScrollBar::setValue clamps to the range. Keys not listed
// go on to the base class.
void TDebugView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); break;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    case Qt::Key_Home:
      v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_Up: v->setValue(v->value() - kScrollIncrement); break;
    case Qt::Key_Down: v->setValue(v->value() + kScrollIncrement); break;
    case Qt::Key_Left: h->setValue(h->value() - kScrollIncrement); break;
    case Qt::Key_Right: h->setValue(h->value() + kScrollIncrement); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
}

// ---- The window ---------------------------------------------------------------------

TDebugForm::TDebugForm(QWidget* parent) : TGForm(wsDebug, parent), view_(new TDebugView(this)) {
  setObjectName("DebugForm");
  // Closing must not delete the form by itself; closeEvent hands that step to ReleaseDebugWindow.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWidget(view_);
  setWindowTitle("Debug");
  resize(LastGeometry.isValid() ? LastGeometry.size() : QSize(608, 172));
  if (LastGeometry.isValid()) move(LastGeometry.topLeft());
  // Only the change from inactive to active counts. Other state changes of an active window, such
  // as maximizing, must not restart the click delay or rebuild the report.
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
              FormActivate();
          });
}

// The slot is cleared only while it still holds this form, so a successor already placed there is
// left alone.
TDebugForm::~TDebugForm() {
  if (WindowSlots[wsDebug] == this) WindowSlots[wsDebug] = nullptr;
}

// The report comes first, since the caption, the scroll ranges and the repaint all read it. With
// no Unit the previous report stays and is only laid out and drawn again.
void TDebugForm::Refresh() {
  if (Unit) report_ = BuildDebugReport(Mode, *Unit, DebugTextInFrench());
  setWindowTitle(ToQString(report_.Caption));
  view_->UpdateRanges();
  view_->viewport()->update();
}

// The tick stored here is what FormMouseDown compares with kClickDelayMs: a press 60 ms after
// activation is ignored, one after 100 ms is acted on.
void TDebugForm::FormActivate() {
  ActiveChildForm = this;
  activatedTick_ = platform::UI().TickCount();
  Refresh();
}

void TDebugForm::CopytoClip() {
  if (!CopyTextToClipboard(DebugReportText(report_))) BeepOnce();
}

// Selection is just a flag that colours the background; CopytoClip copies the whole report whether
// it is set or not.
void TDebugForm::SelectAll() {
  allSelected_ = true;
  view_->viewport()->update();
}

void TDebugForm::closeEvent(QCloseEvent* event) {
  // The page's marks point into the compiled model that a running command
  // may be using: the window stays until the command ends.
  if (Session.Calculating) {
    event->ignore();
    return;
  }
  // Saved before the window is released, so that the next form opens at the same place and size.
  LastGeometry = geometry();
  event->accept();
  // The marks and blocks of modes 0 and 1 belong to the compiled equations
  // they were drawn from. (A command that releases the window compiles anew
  // itself, so only the user's close discards them.)
  if (Mode == dmCounts || Mode == dmConstrained) DiscardCompiledEquations();
  ReleaseDebugWindow();
}

// Finds the first text marked as a link and returns its box in page coordinates, using the same
// layout rule as paintEvent. With no link the rectangle is empty and contains no point.
QRect TDebugForm::LinkRect() const {
  const QFont base = view_->viewport()->font();
  int rowEnd = 0;
  int lastRow = -1;
  for (const TDebugText& t : report_.Texts) {
    const QFont font = StyleFont(base, t.Style);
    const int x = t.FollowsPrevious && t.Row == lastRow ? rowEnd : t.Column * view_->CharWidth();
    const int w = QFontMetrics(font).horizontalAdvance(ToQString(t.Text));
    if (t.Link) return QRect(x, t.Row * view_->LineHeight(), w, view_->LineHeight());
    rowEnd = x + w;
    lastRow = t.Row;
  }
  return {};
}

void TDebugForm::FormMouseDown(QPoint point, Qt::MouseButton button) {
  // Any press ends the selection, even one that the delay below then ignores.
  if (allSelected_) {
    allSelected_ = false;
    view_->viewport()->update();
  }
  // The click that brings the window forward only activates it.
  if (platform::UI().TickCount() - activatedTick_ < static_cast<uint32_t>(kClickDelayMs)) return;
  const int lh = view_->LineHeight();
  const int vpos = view_->verticalScrollBar()->value();
  const int hpos = view_->horizontalScrollBar()->value();
  // LinkRect is in page coordinates, so the scroll offsets are added to the point. A press on the
  // link ends here even when no residuals window exists to be shown.
  if (Mode != dmUnits && LinkRect().contains(point + QPoint(hpos, vpos))) {
    if (TGForm* residuals = WindowSlots[wsResiduals]) {
      residuals->Show();
      ShowAndFocusForm(residuals);
    }
    return;
  }
  const int row = (point.y() - 6) / lh + (vpos + 10) / lh;
  // Only the leftmost columns react, how many depending on the mode; the horizontal scroll offset
  // is added so that the limit moves with the page.
  if (point.x() + hpos >= DebugClickColumns(Mode) * view_->CharWidth()) return;
  const TDebugTarget* target = DebugTargetAt(report_, row);
  if (!target) return;
  switch (target->Kind) {
    case TDebugTargetKind::JumpToLine:
      if (button == Qt::LeftButton) JumpToLine(*target);
      break;
    case TDebugTargetKind::ConstrainedVariable:
      if (target->Unit && ShowVariableInfo)
        ShowVariableInfo(*target->Unit, target->Variable, target->AtLower);
      else if (OpenVariableInformation)
        OpenVariableInformation();
      break;
    // The right button opens the variables of the equation; any other button selects the equation
    // in the document.
    case TDebugTargetKind::Equation:
      if (button == Qt::RightButton)
        EquationVariableInfo(*target);
      else if (target->Equation)
        SelectEquation(*target->Equation);
      break;
    case TDebugTargetKind::RoutineStatement:
      if (button == Qt::RightButton)
        RoutineUnits(*target);
      else if (target->Equation)
        SelectEquation(*target->Equation);
      break;
  }
}

// When DebugJumpRange finds no range the click does nothing, and the document neither scrolls nor
// takes the focus.
void TDebugForm::JumpToLine(const TDebugTarget& target) {
  TEquationDocument& doc = EquationDocument();
  int32_t start = 0;
  int32_t end = 0;
  if (!DebugJumpRange(doc, target.Line, target.Name, start, end)) return;
  doc.ShowRange(start, end);
  doc.Focus();
}

void TDebugForm::SelectEquation(const TEquationRecord& equation) {
  TEquationDocument& doc = EquationDocument();
  doc.ShowRange(equation.StartPos, equation.EndPos);
  doc.Focus();
}

// Collects the variables used in the equation, each once and in order of first appearance, and
// passes their indexes to the dialog. Variable codes with indexes 3, 5, 3 give the list 3, 5.
// Indexes are 1-based, and those outside 1 to VariableCount are skipped.
void TDebugForm::EquationVariableInfo(const TDebugTarget& target) {
  if (!target.Unit || !target.Equation) return;
  std::vector<int32_t> variables;
  bool moduleVariable = false;
  ForEachCode(*target.Equation, [&](int32_t code, int32_t index) {
    if (code != op::kVariable || index < 1 || index > target.Unit->VariableCount()) return;
    if (std::find(variables.begin(), variables.end(), index) != variables.end()) return;
    variables.push_back(index);
    if (target.Unit->Variable(index).Name.find('@') != std::string::npos) moduleVariable = true;
  });
  // One name containing '@' is enough to refuse the whole equation with a message, before any
  // dialog opens.
  if (moduleVariable) {
    ShowMessageBox(CatalogueText(kMsgModuleVariable), 1, false);
    return;
  }
  if (ShowEquationVariableInfo)
    ShowEquationVariableInfo(*target.Unit, variables);
  else if (OpenVariableInformation)
    OpenVariableInformation();
  else
    return;
  // Reached only after one of the handlers ran. The target was looked up in report_, which Refresh
  // replaces, so it must not be read after this point.
  ClearUnitsCheck();
  Refresh();
}

// The dialog runs modally on the stack, and the report is rebuilt afterwards whether it ended with
// OK or Cancel.
void TDebugForm::RoutineUnits(const TDebugTarget& target) {
  if (!target.Equation) return;
  TFuncProcUnits dialog(StatementLocals(*target.Equation, target.Routine), this);
  dialog.setWindowTitle(ToQString(RestoreRoutineOperators(target.Equation->Text)));
  dialog.Run();
  Refresh();
}

// ---- The units of a routine's variables ------------------------------------------

TFuncProcUnits::TFuncProcUnits(const std::vector<TLocalVariableRecord*>& locals, QWidget* parent)
    : QDialog(parent), locals_(locals) {
  setWindowTitle("Enter units for the following variables");
  Grid = new QTableWidget(this);
  Grid->setColumnCount(2);
  Grid->setHorizontalHeaderLabels({"VARIABLE", "UNITS"});
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(0, 128);
  Grid->setColumnWidth(1, 206);
  // Row n shows locals_[n]; OKBtnClick relies on this order when it hands the units back as a
  // plain list.
  Grid->setRowCount(static_cast<int>(locals_.size()));
  for (int row = 0; row < static_cast<int>(locals_.size()); ++row) {
    auto* name = new QTableWidgetItem(ToQString(locals_[row]->Name));
    // Only the units are typed.
    name->setFlags(Qt::ItemIsEnabled);
    name->setTextAlignment(Qt::AlignCenter);
    Grid->setItem(row, 0, name);
    auto* units = new QTableWidgetItem(ToQString(locals_[row]->Units));
    units->setTextAlignment(Qt::AlignCenter);
    Grid->setItem(row, 1, units);
  }
  if (!locals_.empty()) Grid->setCurrentCell(0, 1);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid);
  layout->addLayout(buttons);
  // Grows by 24 pixels per variable up to 400: 5 variables give 230, 13 would give 422 and are
  // held at 400, after which the grid scrolls.
  resize(380, std::min(400, 110 + 24 * static_cast<int>(locals_.size())));
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int TFuncProcUnits::Run() {
  if (locals_.empty()) return QDialog::Rejected;
  return exec();
}

void TFuncProcUnits::OKBtnClick() {
  // A cell still being typed in counts.
  if (QWidget* editor = Grid->focusWidget()) editor->clearFocus();
  Grid->setCurrentItem(nullptr);
  // One entry per row, empty where a cell has no item, so the list stays as long as locals_.
  std::vector<std::string> units;
  for (int row = 0; row < Grid->rowCount(); ++row)
    units.push_back(FromQString(Grid->item(row, 1) ? Grid->item(row, 1)->text() : QString()));
  ApplyLocalUnits(locals_, units);
  accept();
}

// ---- Opening ------------------------------------------------------------------------

TDebugForm* ShowDebugForm(int32_t mode, TProgramUnit& unit) {
  auto* form = static_cast<TDebugForm*>(WindowSlots[wsDebug].data());
  // Must be worked out before the form is created below, since form is no longer null after that.
  const bool fresh = !form && !LastGeometry.isValid();
  if (!form) {
    form = new TDebugForm;
    if (DebugArea) DebugArea->addSubWindow(form);
    WindowSlots[wsDebug] = form;
  }
  // Mode and Unit go in before Show, because showing can activate the window, and FormActivate
  // builds the report from them.
  form->Mode = mode;
  form->Unit = &unit;
  form->Show();
  form->raise();
  if (DebugArea) DebugArea->setActiveSubWindow(form);
  // A reused window that is already active gets no activation change, so the new mode and unit
  // would not appear without this call.
  form->Refresh();
  if (fresh && DebugArea && !form->isMaximized()) {
    // A first window grows from its stock size to show its whole page, as
    // far as the area has room; a size the user chose is kept.
    const QSize room = DebugArea->viewport()->size() - QSize(form->x(), form->y());
    // The scroll bar maxima are the pixels that do not fit yet. A width of 608 with a maximum of
    // 92 asks for 700; if the area has room for 650, the window becomes 650 wide, and it does not
    // shrink below its present size.
    const QSize want = form->size() + QSize(form->View()->horizontalScrollBar()->maximum(),
                                            form->View()->verticalScrollBar()->maximum());
    form->resize(std::max(form->width(), std::min(want.width(), room.width())),
                 std::max(form->height(), std::min(want.height(), room.height())));
    // The scroll ranges were computed for the smaller viewport and have to be set again after the
    // resize.
    form->Refresh();
  }
  return form;
}

void ShowUnitsCheck() {
  // The report is built inside ShowDebugForm, before ClearUnitsCheck runs on the next line.
  if (Model.MainProgramUnit) ShowDebugForm(dmUnits, *Model.MainProgramUnit);
  ClearUnitsCheck();
}

void InstallDebugWindow(QMdiArea* area) {
  DebugArea = area;
  // The first window in a new area opens at its stock size.
  LastGeometry = QRect();
  SolveSteps.ShowDebugWindow = [](int32_t mode, TProgramUnit& unit) { ShowDebugForm(mode, unit); };
  // Raises a window that already exists; unlike the other two hooks it does not create one.
  SolveSteps.BringDebugWindowToFront = [] {
    if (TGForm* form = WindowSlots[wsDebug]) {
      form->raise();
      if (DebugArea) DebugArea->setActiveSubWindow(form);
    }
  };
  CompileSteps.ShowDebugWindow = [] {
    // Falls back to the main program when no unit is current; with neither, no window opens.
    TProgramUnit* unit = Model.CurrentProgramUnit ? Model.CurrentProgramUnit : Model.MainProgramUnit;
    if (unit) ShowDebugForm(dmCounts, *unit);
  };
}

}  // namespace kyv
