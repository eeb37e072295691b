// The Residuals window: draws the engine's rows, with selection, search and
// copying.

#include "results/ui/residuals_window.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/opcodes.h"
#include "core/options.h"
#include "core/text_helpers.h"
#include "model/program_units.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "results/solution_layout.h"
#include "results/solution_text.h"

namespace kyv {

namespace {

// Keeps one report of residual rows and maps its line numbers to pixels and back. Rebuild fills
// Report and sets the scroll ranges from it; PaintView, EquationAt and Find then read that same
// Report, so a row's line number means the same in drawing, clicking and searching. A mouse press
// or double click stores the row's equation in ClickedEquation, which JumptoEqns and CheckUnits
// work on later. FoundLine is shared by Find, which sets it, and PaintView, which marks it; 0
// means no match. Line n starts at n times the line height plus this offset, less the vertical
// scroll.
constexpr int32_t kTopOffset = 5;

// Without colour, text of every style gets the palette's text colour. Bold also falls to the
// default, because PaintView shows it by the font and not by the pen.
QColor StyleColor(int32_t style, bool colour) {
  if (!colour) return QApplication::palette().color(QPalette::WindowText);
  switch (style) {
    case rsRed: return Qt::red;
    case rsBlue: return Qt::blue;
    case rsGreen: return QColor(0, 128, 0);
    default: return QApplication::palette().color(QPalette::WindowText);
  }
}

}  // namespace

TResidualView::TResidualView(TResidualForm* form) : QAbstractScrollArea(form), form_(form) {
  setFocusPolicy(Qt::StrongFocus);
  // With the Base role and auto fill, Qt clears the viewport before paintEvent, so PaintView draws
  // without erasing first.
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
}

void TResidualView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  form_->PaintView(painter);
}

void TResidualView::mousePressEvent(QMouseEvent* event) {
  // The local point finds the row and the global one places the menu. The button is not tested, so
  // any button that hits a row opens the menu.
  form_->FormMouseDown(event->position().toPoint(), event->globalPosition().toPoint());
}

void TResidualView::mouseDoubleClickEvent(QMouseEvent* event) {
  // This may store null when no row is hit; JumptoEqns then returns without doing anything.
  form_->ClickedEquation = form_->EquationAt(event->position().toPoint());
  form_->JumptoEqns();
}

void TResidualView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The scroll ranges depend on the viewport's size, so they must be set again after a resize.
  form_->Rebuild();
}

TResidualForm::TResidualForm(QWidget* parent) : TGForm(wsResiduals, parent) {
  setObjectName("ResidualForm");
  setWindowTitle(QStringLiteral("Residuals"));
  View = new TResidualView(this);
  View->setFont(ProgramDisplayFont());
  setWidget(View);
  resize(600, 320);
  PopupMenu1 = new QMenu(this);
  Comment1 = PopupMenu1->addAction(QStringLiteral("Jump to  Equation Window"));
  CheckUnits1 = PopupMenu1->addAction(QStringLiteral("Check Units"));
  connect(Comment1, &QAction::triggered, this, [this] { JumptoEqns(); });
  connect(CheckUnits1, &QAction::triggered, this, [this] { CheckUnits(); });
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Acts on the change to active, not on other state changes while the window stays
            // active.
            if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
              FormActivate();
          });
}

bool TResidualForm::event(QEvent* event) {
  // Rows are made again at each show, so that a solve run while the window was hidden is
  // reflected.
  if (event->type() == QEvent::Show) Rebuild();
  return TGForm::event(event);
}

int32_t TResidualForm::DisplayLineHeight() const { return View->fontMetrics().height(); }
int32_t TResidualForm::AvgCharWidth() const {
  // At least 1, so that the horizontal step and the column positions cannot collapse to 0.
  return std::max(1, View->fontMetrics().averageCharWidth());
}

void TResidualForm::Rebuild() {
  TResidualsOptions options;
  // Needs both the preference and an installed checking service; without the service the report is
  // built without a units check.
  options.CheckUnits = Options.AutoCheckUnits != 0 && SolutionServices.CheckEquationUnits;
  options.CallSourceText = CallSourceText;
  Report = BuildResidualsReport(options);
  const int32_t lineHeight = DisplayLineHeight();
  const int32_t contentWidth = Report.ContentColumns * AvgCharWidth();
  // The range is the part that does not fit: 800 pixels of content in a 600 pixel viewport gives 0
  // to 200, and narrower content gives 0.
  View->horizontalScrollBar()->setRange(0, std::max(0, contentWidth - View->viewport()->width()));
  View->horizontalScrollBar()->setPageStep(View->viewport()->width());
  View->horizontalScrollBar()->setSingleStep(AvgCharWidth());
  // Lines count from 0, so + 2 leaves one blank line at the end. With LastLine 20 and a height of
  // 16, the content is 22 * 16 + 5 = 357 pixels, while the last line ends at 341.
  const int32_t contentHeight = (Report.LastLine + 2) * lineHeight + kTopOffset;
  View->verticalScrollBar()->setRange(0, std::max(0, contentHeight - View->viewport()->height()));
  View->verticalScrollBar()->setPageStep(View->viewport()->height());
  View->verticalScrollBar()->setSingleStep(lineHeight);
  CheckUnits1->setEnabled(options.CheckUnits && !Report.Rows.empty());
  View->viewport()->update();
}

void TResidualForm::FormActivate() {
  ActiveChildForm = this;
  FoundLine = 0;
  // Comes before Rebuild, so that the report is built after the clearing.
  if (Options.AutoCheckUnits) ClearUnitsCheck();
  Comment1->setEnabled(true);
  Rebuild();
}

void TResidualForm::PaintView(QPainter& painter) {
  const int32_t lineHeight = DisplayLineHeight();
  const int32_t charWidth = AvgCharWidth();
  const int32_t dx = View->horizontalScrollBar()->value();
  const int32_t dy = View->verticalScrollBar()->value();
  const int32_t visibleTop = dy;
  const int32_t visibleBottom = dy + View->viewport()->height();
  const bool colour = !(QApplication::keyboardModifiers() & Qt::ControlModifier);
  // The Ctrl of a shortcut may still be down: draw in colour once it is up.
  if (!colour) QTimer::singleShot(300, View->viewport(), [this] { View->viewport()->update(); });
  QFont normal = View->font();
  QFont bold = normal;
  bold.setBold(true);
  // Painted before the pieces, so the text stays readable on top of the yellow band.
  if (FoundLine > 0) {
    const int32_t y = FoundLine * lineHeight + kTopOffset - dy;
    painter.fillRect(QRect(0, y, View->viewport()->width(), lineHeight), Qt::yellow);
  }
  for (const TResidualPiece& piece : Report.Pieces) {
    const int32_t top = piece.Line * lineHeight + kTopOffset;
    // Skips pieces wholly above or below the view; lines cut by an edge are still drawn.
    if (top + lineHeight < visibleTop || top > visibleBottom) continue;
    int32_t x = piece.Column * charWidth - dx;
    const int32_t baseline = top - dy + painter.fontMetrics().ascent();
    bool isBold = piece.Style == rsBold;
    bool red = piece.Style == rsRed;
    painter.setFont(isBold ? bold : normal);
    painter.setPen(StyleColor(red ? rsRed : piece.Style, colour));
    std::string run;
    // Draws the collected run with the font and pen now set and moves x past it. It must therefore
    // run before either changes, or text already collected would take the new look.
    auto flush = [&] {
      if (run.empty()) return;
      const QString text = ToQString(run);
      painter.drawText(x, baseline, text);
      x += painter.fontMetrics().horizontalAdvance(text);
      run.clear();
    };
    for (char c : piece.Text) {
      // Marks count only in pieces flagged as Marked; elsewhere the same characters are drawn as
      // text. Plain "a", a bold mark, "T1", a bold mark and "=5" come out as three runs, the
      // middle one bold, each starting where the previous one ended.
      if (piece.Marked && c == kBoldMark) {
        flush();
        isBold = !isBold;
        painter.setFont(isBold ? bold : normal);
      } else if (piece.Marked && c == kRedMark) {
        flush();
        // The mark toggles, so a piece that begins red turns normal at its first mark.
        red = !red;
        painter.setPen(StyleColor(red ? rsRed : rsNormal, colour));
      } else {
        run += c;
      }
    }
    // Text after the last mark is still waiting in run.
    flush();
  }
}

TEquationRecord* TResidualForm::EquationAt(QPoint at) {
  const int32_t y = at.y() + View->verticalScrollBar()->value() - kTopOffset;
  if (y < 0) return nullptr;
  const int32_t line = y / DisplayLineHeight();
  for (const TResidualRowRef& row : Report.Rows)
    if (row.Line == line) return row.Equation;
  return nullptr;
}

void TResidualForm::FormMouseDown(QPoint at, QPoint global) {
  TEquationRecord* e = EquationAt(at);
  if (!e) return;
  ClickedEquation = e;
  PopupMenu1->popup(global);
}

void TResidualForm::JumptoEqns() {
  if (!ShowEquationText) return;
  if (!ClickedEquation) return;
  ShowEquationText(ClickedEquation->StartPos, ClickedEquation->EndPos);
}

void TResidualForm::CheckUnits() {
  if (!ClickedEquation || !SolutionServices.CheckEquationUnits) return;
  // Empties the error state first, so that what is read after the call comes from this check.
  ClearError();
  const int32_t result = SolutionServices.CheckEquationUnits(*ClickedEquation, 0, 0);
  Err.CalcErrorContext = 0;
  if (result == 0 && Err.CalcErrorCode <= 0) {
    ShowMessageBox(GetMessageText(kMsgNoUnitProblems), 1, false);
    return;
  }
  // These two codes carry their own text. For others the message is looked up, by the error code
  // when it is positive and by the returned result otherwise. The text must be taken before
  // ClearError below.
  std::string text = Err.CalcErrorCode == kErrComposed || Err.CalcErrorCode == kErrWarningText
                         ? Err.CalcErrorText
                         : GetMessageText(Err.CalcErrorCode > 0 ? Err.CalcErrorCode : result);
  ClearError();
  if (ShowMessageBox(text + "  Show Variable Information?", 5, false) != platform::mrYes) return;
  // Stops one word short of the end, so that Code[i + 1] exists; written as a sum, the test also
  // holds for empty code.
  for (std::size_t i = 0; i + 1 < ClickedEquation->Code.size(); ++i) {
    if (ClickedEquation->Code[i] == op::kVariable) {
      const TProgramUnit* main = Model.MainProgramUnit;
      const int32_t index = ClickedEquation->Code[i + 1];
      // Variables count from 1. One whose name starts with '@' ends the command with a message
      // instead of the dialog.
      if (main && index > 0 && index <= main->VariableCount() &&
          !main->Variable(index).Name.empty() && main->Variable(index).Name[0] == '@') {
        ShowMessageBox(GetMessageText(kMsgModuleVariable), 1, false);
        return;
      }
    }
    // Steps over the operand, so that it is not taken for an opcode: in {kVariable, 7, ...} the 7
    // is read as an index and the next turn starts at word 2.
    if (op::HasIndexWord(ClickedEquation->Code[i])) ++i;
  }
  if (ShowVariableInfoFor && ShowVariableInfoFor(*ClickedEquation)) ClearUnitsCheck();
  Rebuild();
}

void TResidualForm::Find(const std::string& text, bool fromLast, bool& notFound, bool wholeWord,
                         bool matchCase) {
  // A result of 0 means no match, and the earlier FoundLine is then kept.
  const int32_t line =
      FindResidualRow(Report.RowTexts, text, fromLast ? FoundLine : 0, wholeWord, matchCase);
  if (line == 0) {
    BeepOnce();
    notFound = true;
    return;
  }
  notFound = false;
  FoundLine = line;
  const int32_t lineHeight = DisplayLineHeight();
  const int32_t y = line * lineHeight;
  QScrollBar* bar = View->verticalScrollBar();
  const int32_t height = View->viewport()->height();
  // Scrolls only when the row is out of view. A row below goes near the middle: y 640 in a 300
  // pixel view sets 490. A row above goes to the top.
  if (y + lineHeight > bar->value() + height) bar->setValue(y - height / 2);
  else if (y < bar->value()) bar->setValue(y);
  View->viewport()->update();
}

void TResidualForm::CopytoClip() {
  // Falls back to the main program when no unit is current.
  const TProgramUnit* unit = Model.CurrentProgramUnit ? Model.CurrentProgramUnit : Model.MainProgramUnit;
  if (!unit) return;
  if (!CopyTextToClipboard(ResidualsClipboardText(*unit))) BeepOnce();
}

void TResidualForm::TakeDisplayPreferences() {
  // The font goes first, because Rebuild takes its line height and character width from it.
  View->setFont(ProgramDisplayFont());
  Rebuild();
}

namespace {
// A QPointer turns null by itself when the form is destroyed.
QPointer<TResidualForm> Installed;
}

TResidualForm* InstallResidualsWindow(QMdiArea* area) {
  auto* form = new TResidualForm;
  if (area) area->addSubWindow(form);
  form->hide();
  WindowSlots[wsResiduals] = form;
  Installed = form;
  return form;
}

}  // namespace kyv
