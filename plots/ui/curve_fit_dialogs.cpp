// The Curve Fit dialog, its guess-value and statistics dialogs, over the fit
// the plot engine computes.

#include "plots/ui/curve_fit_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/variable_record.h"
#include "platform/qt/qt_text.h"
#include "plots/curve_fit_plot.h"
#include "plots/modify_plot.h"
#include "plots/ui/plot_form.h"
#include "tables/linear_regression.h"

namespace kyv {

// Fits a curve to one plotted curve and adds the result to the plot, in two presses of one button:
// the first computes the fit, the second plots it and closes. The flag Fitted holds that state;
// SetFit drops it whenever the curve, form, order, names or typed equation change, and SetPlot
// raises it after a calculation without error. The equation box draws MakeEqn's text before and
// after the fit, while the guess dialog edits the user equation in place and the statistics dialog
// reads the finished Fit. RunCurveFit opens all this on the plot window's working copy and redraws
// only when the dialog was accepted.
TCurveFitDlg* CurveFitDlg = nullptr;

namespace {

constexpr int32_t kBoxWarning = 4;
// Seven rows hold a0 to a6, just enough for the highest polynomial order the spin buttons allow,
// 6, which has 7 coefficients. Both grids add one more row on top for their headings.
constexpr int32_t kGuessRows = 7;

// What follows "\" in a mark, and where a lone "\" ends it.
struct TMarkState {
  // Both flags can hold at once, for a subscript inside a superscript. A lone "\" then ends the
  // lowering first and the raising only at the next one.
  bool raised = false;
  bool lowered = false;
};

// A cell that was never given an item reads as empty text, so callers need no null test.
// SelectionText relies on that to pass over coefficients that have no value.
std::string CellText(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? FromQString(item->text()) : std::string();
}

void SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
  // The table owns the new item and deletes the one it replaces, so calling this again on the same
  // cell leaks nothing.
  grid->setItem(row, column, new QTableWidgetItem(ToQString(text)));
}

}  // namespace

// ---- The equation box ------------------------------------------------------------------

TCurveFitEquationView::TCurveFitEquationView(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(60);
}

void TCurveFitEquationView::SetEquation(const std::string& text, bool fitted) {
  Text = text;
  Fitted = fitted;
  update();
}

void TCurveFitEquationView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
  if (Text.empty()) return;
  p.setPen(Fitted ? Qt::red : Qt::blue);
  QFont font("Arial");
  auto setSize = [&](int points) {
    font.setPointSize(points);
    p.setFont(font);
  };
  setSize(10);
  // Measured once at 10 points, so that line spacing and the lowering steps stay the same whatever
  // size is set later. Ending a mark must undo exactly what beginning it added.
  const int h = p.fontMetrics().height();
  int x = 0;
  int base = 2 + p.fontMetrics().ascent();
  TMarkState mark;
  // The step is the byte length of the letter at i, and at least 1, so that a length of 0 cannot
  // keep the loop in place.
  for (size_t i = 0; i < Text.size(); i += std::max<std::size_t>(LetterBytesAt(Text, i), 1)) {
    const char c = Text[i];
    if (c == '\\' && i + 1 < Text.size() && (Text[i + 1] == 'u' || Text[i + 1] == 'd')) {
      if (Text[i + 1] == 'u') {
        mark.raised = true;
        base -= 2;
        setSize(8);
      } else {
        mark.lowered = true;
        base += mark.raised ? h / 4 : h / 2;
        setSize(mark.raised ? 7 : 8);
      }
      // Steps onto the u or d; the loop's own step then passes it, so neither character of the
      // mark is drawn.
      ++i;
      continue;
    }
    if (c == '\\') {
      if (mark.lowered) {
        mark.lowered = false;
        base -= mark.raised ? h / 4 : h / 2;
        setSize(mark.raised ? 8 : 10);
      } else if (mark.raised) {
        mark.raised = false;
        base += 2;
        setSize(10);
      }
      continue;
    }
    // A letter is drawn whole, whatever the bytes of its script.
    const QString glyph =
        c == '-' ? QString(QChar(0x2013)) : ToQString(Text.substr(i, LetterBytesAt(Text, i)));
    p.drawText(x, base, glyph);
    x += p.fontMetrics().horizontalAdvance(glyph);
    // With fewer than 10 pixels left, drawing goes on one line down, indented by 15. The shift is
    // added to base rather than setting it afresh, so a raised or lowered run keeps its offset
    // across the break.
    if (width() - x < 10) {
      x = 15;
      base += h + 2;
    }
  }
}

// ---- The Curve Fit dialog --------------------------------------------------------------

TCurveFitDlg::TCurveFitDlg(TMPR& plot, QWidget* parent) : QDialog(parent), Plot(plot) {
  setWindowTitle("Curve Fit Plotted Data");
  setProperty("helpContext", 72);
  ListBox = new QListWidget(this);
  PolyB = new QRadioButton("Polynomial order", this);
  ExpoB = new QRadioButton("Exponential", this);
  PowerB = new QRadioButton("Power", this);
  LogB = new QRadioButton("Logarithmic", this);
  UserB = new QRadioButton("Enter/edit equation", this);
  SpinUp = new QToolButton(this);
  SpinUp->setArrowType(Qt::UpArrow);
  SpinDown = new QToolButton(this);
  SpinDown->setArrowType(Qt::DownArrow);
  PaintDIG = new QLabel(this);
  PaintDIG->setStyleSheet("background: white; border: 1px solid black; padding: 1px;");
  PaintDIG->setFixedWidth(24);
  XName = new QLineEdit(this);
  YName = new QLineEdit(this);
  PaintEqn = new TCurveFitEquationView(this);
  UserEqn = new QPlainTextEdit(this);
  UserEqn->setMaximumHeight(80);
  UserEqn->hide();
  LegendBox = new QCheckBox("Place equation on plot", this);
  CopyBox = new QCheckBox("Copy equation to Clipboard", this);
  OKBtn = new QPushButton("Fit", this);
  OKBtn->setDefault(true);
  StatsBtn = new QPushButton("Stats", this);
  RetryBtn = new QPushButton("Retry", this);
  RetryBtn->setProperty("helpContext", 721);
  CancelBtn = new QPushButton("Exit", this);

  auto* forms = new QGridLayout;
  forms->addWidget(PolyB, 0, 0);
  auto* spin = new QHBoxLayout;
  spin->addWidget(PaintDIG);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(SpinUp);
  arrows->addWidget(SpinDown);
  spin->addLayout(arrows);
  spin->addStretch();
  forms->addLayout(spin, 0, 1);
  forms->addWidget(ExpoB, 1, 0);
  forms->addWidget(PowerB, 2, 0);
  forms->addWidget(LogB, 3, 0);
  forms->addWidget(UserB, 4, 0);
  auto* names = new QHBoxLayout;
  names->addWidget(new QLabel("X", this));
  names->addWidget(XName);
  names->addWidget(new QLabel("Y", this));
  names->addWidget(YName);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {OKBtn, StatsBtn, RetryBtn, CancelBtn}) {
    // Auto-default buttons would become the default when they get the focus. Turning that off
    // keeps Enter on the Fit/Plot button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  OKBtn->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Curve", this));
  layout->addWidget(ListBox);
  layout->addLayout(forms);
  layout->addLayout(names);
  layout->addWidget(PaintEqn);
  layout->addWidget(UserEqn);
  layout->addWidget(LegendBox);
  layout->addWidget(CopyBox);
  layout->addLayout(buttons);
  resize(460, 520);

  // Filling the list in FormActivate moves the current row too; the guard keeps that from running
  // ListBoxClick before the other controls are loaded.
  connect(ListBox, &QListWidget::currentRowChanged, this, [this] {
    if (!activating_) ListBoxClick();
  });
  connect(PolyB, &QRadioButton::clicked, this, [this] { ChooseFitType(kCurveFitPolynomial); });
  connect(ExpoB, &QRadioButton::clicked, this, [this] { ChooseFitType(kCurveFitExponential); });
  connect(PowerB, &QRadioButton::clicked, this, [this] { ChooseFitType(kCurveFitPower); });
  connect(LogB, &QRadioButton::clicked, this, [this] { ChooseFitType(kCurveFitLogarithmic); });
  connect(UserB, &QRadioButton::clicked, this, [this] { ChooseFitType(kCurveFitUserEquation); });
  connect(SpinUp, &QToolButton::clicked, this, [this] { SpinDIGUpClick(); });
  connect(SpinDown, &QToolButton::clicked, this, [this] { SpinDIGDownClick(); });
  // textEdited fires for typing only, so the setText calls in GetAxisNames do not come back
  // through NamesChanged and overwrite the equation memo.
  connect(XName, &QLineEdit::textEdited, this, [this] { NamesChanged(); });
  connect(YName, &QLineEdit::textEdited, this, [this] { NamesChanged(); });
  // textChanged also fires when the program sets the text, so activating_ must be true around each
  // setPlainText. Otherwise the typing prompt would be stored as the user's equation.
  connect(UserEqn, &QPlainTextEdit::textChanged, this, [this] {
    if (activating_) return;
    CurveFitSettings.UserEquation = FromQString(UserEqn->toPlainText());
    SetFit();
    ShowEquation();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(StatsBtn, &QPushButton::clicked, this, [this] { StatsBtnClick(); });
  connect(RetryBtn, &QPushButton::clicked, this, [this] { RetryBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

  CurveFitDlg = this;
  // Must come last, since it fills and reads controls that have to exist by then.
  FormActivate();
}

TCurveFitDlg::~TCurveFitDlg() {
  // Cleared only if it still points here, so that a dialog opened later keeps its own
  // registration.
  if (CurveFitDlg == this) CurveFitDlg = nullptr;
}

// A RunDialog hook, when set, runs the child dialog in place of the modal exec. Its result is
// compared with QDialog::Accepted in the same way.
int TCurveFitDlg::RunChild(QDialog& dialog) { return RunDialog ? RunDialog(dialog) : dialog.exec(); }

// Loads the controls from CurveFitSettings with the handlers held off, then runs the steps in
// order: SetFit clears the fit state, ListBoxClick takes the axis names of the first curve, and
// ChooseFitType shows the right equation box, whose text needs those names.
void TCurveFitDlg::FormActivate() {
  activating_ = true;
  RetryBtn->hide();
  PaintDIG->setText(QString::number(CurveFitSettings.Order));
  ListBox->clear();
  for (const TPlotCurve& c : Plot.Curves) ListBox->addItem(ToQString(CurveLegendText(c)));
  if (ListBox->count() > 0) ListBox->setCurrentRow(0);
  LegendBox->setChecked(CurveFitSettings.PlaceOnPlot != 0);
  CopyBox->setChecked(CurveFitSettings.CopyToClipboard != 0);
  UserEqn->setPlainText(ToQString(CurveFitSettings.UserEquation));
  activating_ = false;
  SetFit();
  ListBoxClick();
  ChooseFitType(CurveFitSettings.FitType);
}

// Back to the state before a fit. Disabling CopyBox matters beyond looks: CancelBtnClick reads it
// as the sign that there is a fitted equation to copy.
void TCurveFitDlg::SetFit() {
  Fitted = false;
  OKBtn->setText("Fit");
  LegendBox->setEnabled(false);
  CopyBox->setEnabled(false);
  StatsBtn->setEnabled(false);
}

void TCurveFitDlg::SetPlot() {
  Fitted = true;
  OKBtn->setText("Plot");
  LegendBox->setEnabled(true);
  CopyBox->setEnabled(true);
  StatsBtn->setEnabled(true);
}

// The former fit belongs to another curve, so it is dropped first. A row outside the plot's curves
// gives SelectedCurve -1, which OKBtnClick and MakePlot both refuse to use as an index.
void TCurveFitDlg::ListBoxClick() {
  SetFit();
  const int row = ListBox->currentRow();
  SelectedCurve = row >= 0 && row < static_cast<int>(Plot.Curves.size()) ? row : -1;
  if (SelectedCurve < 0) {
    BeepOnce();
    return;
  }
  GetAxisNames();
  ShowEquation();
}

// Takes the names from one of three places, depending on the curve's table: names stored in the
// curve, the names of the variables in its columns, or the plot's first two text items. Needs
// SelectedCurve to be a valid index.
void TCurveFitDlg::GetAxisNames() {
  const TPlotCurve& c = Plot.Curves[SelectedCurve];
  if ((c.TableKind == 1 && c.Kind == 4) || c.TableKind == 2 || c.TableKind == 3) {
    XNameText = c.XName;
    YNameText = c.YName;
  } else if (c.TableKind == 1) {
    const TVariableRecord* vx = MainVariable(c.XColumn);
    const TVariableRecord* vy = MainVariable(c.YColumn);
    XNameText = vx ? vx->Name : "X";
    YNameText = vy ? vy->Name : "Y";
  } else {
    auto title = [this](size_t item, const char* fallback) -> std::string {
      if (Plot.TextItems.size() < 2) return fallback;
      std::string t = Plot.TextItems[item].Text;
      // Cuts the title at the unit bracket and then removes the spaces, so "Flow rate [kg/s]"
      // becomes "Flowrate". Without a bracket, find gives npos and the whole title is kept.
      t = t.substr(0, t.find('['));
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      return t;
    };
    XNameText = title(0, "X");
    YNameText = title(1, "Y");
  }
  XName->setText(ToQString(XNameText));
  YName->setText(ToQString(YNameText));
  // A kept equation stays; without one the memo says what to type.
  if (CurveFitSettings.UserEquation.empty()) {
    // The old value is put back rather than false, so a caller that already holds the guard keeps
    // it. As the prompt is not stored, UserEquation stays empty and the next curve gets a prompt
    // with its own names.
    const bool was = activating_;
    activating_ = true;
    UserEqn->setPlainText(ToQString(UserPrompt()));
    activating_ = was;
  }
}

std::string TCurveFitDlg::UserPrompt() const {
  return leading_ + YNameText + " = f(" + XNameText + ").  " + trailing_;
}

// The names are part of the equation, so new ones replace the memo's text with a fresh prompt and
// drop the fit. The guard leaves CurveFitSettings.UserEquation as it was until the memo is edited
// or fitted.
void TCurveFitDlg::NamesChanged() {
  XNameText = FromQString(XName->text());
  YNameText = FromQString(YName->text());
  activating_ = true;
  UserEqn->setPlainText(ToQString(UserPrompt()));
  activating_ = false;
  SetFit();
  ShowEquation();
}

void TCurveFitDlg::ChooseFitType(int32_t type) {
  CurveFitSettings.FitType = type;
  Fit.FitType = type;
  Fit.Order = CurveFitSettings.Order;
  SetFit();
  // Indexed by type - 1, so the order must follow the numbering of the fit types. setChecked does
  // not emit clicked, so this does not call ChooseFitType again.
  QRadioButton* buttons[] = {PolyB, ExpoB, PowerB, LogB, UserB};
  if (type >= 1 && type <= 5) buttons[type - 1]->setChecked(true);
  OKBtn->setEnabled(true);
  if (type == kCurveFitUserEquation) {
    PaintEqn->hide();
    UserEqn->show();
    // With the whole text selected, the first key typed replaces the prompt.
    UserEqn->selectAll();
    UserEqn->setFocus();
  } else {
    PaintEqn->show();
    UserEqn->hide();
  }
  ShowEquation();
}

void TCurveFitDlg::SpinDIGUpClick() {
  // The order runs from 0 to 6 and wraps: up from 6 gives 0, and down from 0 gives 6. Either
  // button also selects the polynomial form, which drops the present fit.
  CurveFitSettings.Order = CurveFitSettings.Order >= 6 ? 0 : CurveFitSettings.Order + 1;
  PaintDIG->setText(QString::number(CurveFitSettings.Order));
  ChooseFitType(kCurveFitPolynomial);
}

void TCurveFitDlg::SpinDIGDownClick() {
  CurveFitSettings.Order = CurveFitSettings.Order <= 0 ? 6 : CurveFitSettings.Order - 1;
  PaintDIG->setText(QString::number(CurveFitSettings.Order));
  ChooseFitType(kCurveFitPolynomial);
}

// Works on a copy, so that showing a form not yet fitted leaves Fit alone.
std::string TCurveFitDlg::MakeEqn(bool fitted, bool copyMode) const {
  TCurveFit shown = Fit;
  if (!fitted) {
    // Before the fit the form's slots are what the labels name.
    shown.FitType = CurveFitSettings.FitType;
    shown.Order = CurveFitSettings.Order;
    if (shown.FitType != kCurveFitUserEquation) {
      // Order 3 gives M = 4, for a0 to a3; the exponential, power and logarithmic forms have two
      // coefficients. The slots are then numbered straight through, whatever an earlier user
      // equation left in SlotMap.
      shown.M = shown.FitType == kCurveFitPolynomial ? shown.Order + 1 : 2;
      for (int32_t s = 0; s < kCurveFitMaxParameters; ++s) shown.SlotMap[s] = s;
    }
  }
  return CurveFitEquationText(shown, XNameText, YNameText, fitted, copyMode);
}

void TCurveFitDlg::ShowEquation() {
  PaintEqn->SetEquation(MakeEqn(Fitted, false), Fitted);
}

// With a fit in hand, plots it and closes; otherwise computes one and stays open. A refusal on the
// way returns with Fitted still false, so the next press tries again.
void TCurveFitDlg::OKBtnClick() {
  if (Fitted) {
    MakePlot();
    AppState.ModelSaved = false;
    CopytoClip();
    accept();
    return;
  }
  if (SelectedCurve < 0) {
    BeepOnce();
    return;
  }
  const TPlotCurve& c = Plot.Curves[SelectedCurve];
  // Fit.X and Fit.Y point into these members, which therefore have to outlive the call and stay
  // unchanged as long as Fit is used.
  x_ = c.X;
  y_ = c.Y;
  Fit = TCurveFit{};
  Fit.FitType = CurveFitSettings.FitType;
  Fit.Order = CurveFitSettings.Order;
  Fit.X = x_.data();
  Fit.Y = y_.data();
  Fit.N = c.PointCount();
  // A polynomial of order n needs n + 1 points. Order 3 on 3 points is refused, and the message
  // gives 4.
  if (Fit.FitType == kCurveFitPolynomial && Fit.Order >= Fit.N) {
    ShowMessageBox(CatalogueTextWith(kErrFitPointCount, std::to_string(Fit.Order + 1)), kBoxWarning,
                   true);
    return;
  }
  if (Fit.FitType == kCurveFitUserEquation) {
    // Shown before the equation is checked, so that Escape already means Retry if the check or the
    // guess dialog stops the fit.
    RetryBtn->show();
    CurveFitSettings.UserEquation = FromQString(UserEqn->toPlainText());
    UserEquation = TUserEquation{};
    if (!CheckUserEqn(CurveFitSettings.UserEquation, XNameText, YNameText, UserEquation)) return;
    TcfGuessDlg guess(UserEquation, this);
    if (RunChild(guess) != QDialog::Accepted) return;
    // Taken only after the guess dialog has closed, because that dialog writes the guesses and
    // limits into UserEquation. Model is a pointer to the member, while SlotMap and M are copied.
    Fit.Model = &UserEquation.Model;
    Fit.SlotMap = UserEquation.SlotMap;
    Fit.M = UserEquation.M;
  }
  // Override cursors stack, so the restore below must be reached on both outcomes; do not return
  // in between.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  doCurveFit(Fit);
  if (Err.CalcErrorCode == 0) {
    SetPlot();
    if (Fit.FitType == kCurveFitUserEquation) {
      UserEqn->hide();
      PaintEqn->show();
    }
  }
  QApplication::restoreOverrideCursor();
  ShowEquation();
}

void TCurveFitDlg::StatsBtnClick() {
  TCFStatsDlg stats(Fit, this);
  RunChild(stats);
}

// Brings the typed equation back for editing and drops the fit, so the next press of OK fits
// again. With the button hidden, Escape means Exit once more.
void TCurveFitDlg::RetryBtnClick() {
  PaintEqn->hide();
  UserEqn->show();
  UserEqn->setFocus();
  RetryBtn->hide();
  SetFit();
}

void TCurveFitDlg::CancelBtnClick() {
  // The enabled test stands for "there is a fit", since CopytoClip asks MakeEqn for the text with
  // fitted values.
  if (CopyBox->isEnabled() && CopyBox->isChecked()) CopytoClip();
  reject();
}

void TCurveFitDlg::keyPressEvent(QKeyEvent* event) {
  // While Retry is offered, Escape is Retry rather than Exit.
  if (event->key() == Qt::Key_Escape && !RetryBtn->isHidden()) {
    RetryBtnClick();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    CancelBtnClick();  // Exit, which may copy the equation
    return;
  }
  QDialog::keyPressEvent(event);
}

void TCurveFitDlg::MakePlot() {
  if (SelectedCurve < 0) return;
  // A copy, because MakeFittedCurve is also given the plot, and a reference into Plot.Curves would
  // dangle if that list grew.
  const TPlotCurve selected = Plot.Curves[SelectedCurve];
  NewCurveNumber = MakeFittedCurve(Plot, selected, Fit);
  if (!LegendBox->isChecked()) {
    CurveFitSettings.PlaceOnPlot = 0;
    return;
  }
  CurveFitSettings.PlaceOnPlot = 1;
  PlaceEquationOnPlot(Plot, MakeEqn(true, false), NewCurveNumber);
}

void TCurveFitDlg::CopytoClip() {
  if (!CopyBox->isChecked()) {
    CurveFitSettings.CopyToClipboard = 0;
    return;
  }
  CurveFitSettings.CopyToClipboard = 1;
  CopyTextToClipboard(MakeEqn(true, true));
}

// ---- Guess values ----------------------------------------------------------------------

TcfGuessDlg::TcfGuessDlg(TUserEquation& equation, QWidget* parent)
    : QDialog(parent), equation_(equation) {
  setProperty("helpContext", 76);
  setWindowTitle(ToQString(CurveFitSettings.UserEquation));
  Grid = new QTableWidget(kGuessRows + 1, 4, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setColumnWidth(0, 52);
  SetCell(Grid, 0, 1, "         Guess");
  SetCell(Grid, 0, 2, "         Lower");
  SetCell(Grid, 0, 3, "         Upper");
  const int32_t e4 = PackDisplayFormat(kStyleExponential, 4);
  for (int32_t row = 1; row <= kGuessRows; ++row) {
    const int32_t s = row - 1;
    // Rows go by slot here: row s + 1 edits slot s, and its label shows the coefficient number
    // from SlotMap. Rows past M stay blank and are not read back.
    const bool shown = s < equation.M;
    SetCell(Grid, row, 0, "    a" + std::to_string(shown ? equation.SlotMap[s] : row - 1));
    for (int col = 1; col <= 3; ++col) SetCell(Grid, row, col, "");
    if (!shown) continue;
    // OKBtnClick reads these texts back, so even an untouched value goes into the fit as it is
    // displayed here.
    SetCell(Grid, row, 1, "  " + FormatNumber(e4, equation.Model.Guess[s]));
    SetCell(Grid, row, 2, "  " + FormatNumber(e4, equation.Model.Lower[s]));
    SetCell(Grid, row, 3, "  " + FormatNumber(e4, equation.Model.Upper[s]));
  }
  MaxIt = new QLineEdit(QString::number(CurveFitSettings.MaxIterations), this);
  tol = new QLineEdit(
      ToQString(FormatNumber(PackDisplayFormat(kStyleExponential, 3), CurveFitSettings.Tolerance)),
      this);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid);
  auto* limits = new QHBoxLayout;
  limits->addWidget(new QLabel("Maximum iterations", this));
  limits->addWidget(MaxIt);
  limits->addWidget(new QLabel("Tolerance", this));
  limits->addWidget(tol);
  layout->addLayout(limits);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  resize(480, 330);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the grid into the equation, then the two limits, and accepts only if everything parses.
// Each good cell is stored as it is read. A bad cell ends its own row but not the loop, so the
// cursor finally rests on the last row that failed.
void TcfGuessDlg::OKBtnClick() {
  bool failed = false;
  for (int32_t s = 0; s < equation_.M && s < kGuessRows; ++s) {
    TVariableRecord* v = nullptr;
    // CoefficientVariables is indexed by coefficient number, not by slot, and 0 means no variable.
    // With SlotMap[1] = 2, grid row 2 fills slot 1 of the model and also the variable of a2.
    if (TProgramUnit* unit = Model.CurrentProgramUnit)
      if (equation_.CoefficientVariables[equation_.SlotMap[s]] != 0)
        v = &unit->Variable(equation_.CoefficientVariables[equation_.SlotMap[s]]);
    Extended* targets[] = {&equation_.Model.Guess[s], &equation_.Model.Lower[s],
                           &equation_.Model.Upper[s]};
    for (int col = 1; col <= 3; ++col) {
      bool ok = false;
      const Extended value = StrToValue(CellText(Grid, s + 1, col), ok);
      if (!ok) {
        BeepOnce();
        Grid->setCurrentCell(s + 1, col);
        Grid->setFocus();
        failed = true;
        break;
      }
      *targets[col - 1] = value;
      if (v) (col == 1 ? v->Guess : col == 2 ? v->Lower : v->Upper) = value;
    }
  }
  if (failed) return;
  int32_t iterations = 0;
  bool ok = false;
  StrToIntChecked(FromQString(MaxIt->text()), iterations, ok);
  // At least 2 iterations are required; text that is not a whole number is refused in the same
  // way.
  if (!ok || iterations < 2) {
    MaxIt->setFocus();
    MaxIt->selectAll();
    BeepOnce();
    return;
  }
  CurveFitSettings.MaxIterations = iterations;
  const Extended tolerance = StrToValue(FromQString(tol->text()), ok);
  if (!ok) {
    tol->setFocus();
    tol->selectAll();
    BeepOnce();
    return;
  }
  CurveFitSettings.Tolerance = tolerance;
  accept();
}

// ---- Statistics ------------------------------------------------------------------------

TCFStatsDlg::TCFStatsDlg(const TCurveFit& fit, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Curve Fit Statistics");
  setProperty("helpContext", 75);
  // EmptyValue marks a statistic that has no value and is shown as stars instead of a number.
  auto stat = [](Extended v) {
    return v == EmptyValue ? std::string("  *****") : FormatExponentDigits(v, 5, 2);
  };
  NoPts = new QLabel(ToQString("No. points = " + std::to_string(fit.N)), this);
  rms = new QLabel(ToQString("rms = " + stat(fit.Rms)), this);
  bias = new QLabel(ToQString("bias = " + stat(fit.Bias)), this);
  // R2 is printed with a percent sign and no scaling, so it is taken as a percentage already.
  // Without a positive R2, a user equation shows its iteration count in this place and the other
  // forms show stars.
  if (fit.R2 > 0) {
    R2 = new QLabel(ToQString("R^2 = " +
                              FormatNumber(PackDisplayFormat(kStyleFixed, 2), fit.R2) + "%"),
                    this);
  } else if (fit.FitType == kCurveFitUserEquation) {
    R2 = new QLabel(ToQString("No. iterations = " + std::to_string(CurveFitSettings.Iterations)), this);
  } else {
    R2 = new QLabel("R^2 =   *****", this);
  }
  // Sizes are given for 96 pixels per inch. At 144 the scale is 1.5, and the 108-pixel columns
  // become 162.
  const double scale = AppState.ScreenPixelsPerInch / 96.0;
  Grid = new QTableWidget(kGuessRows + 1, 3, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(static_cast<int>(20 * scale));
  Grid->setColumnWidth(0, static_cast<int>(52 * scale));
  Grid->setColumnWidth(1, static_cast<int>(108 * scale));
  Grid->setColumnWidth(2, static_cast<int>(108 * scale));
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetCell(Grid, 0, 1, "         Value");
  SetCell(Grid, 0, 2, "     Std. Error");
  for (int32_t row = 1; row <= kGuessRows; ++row) SetCell(Grid, row, 0, "    a" + std::to_string(row - 1));
  for (int32_t s = 0; s < fit.M; ++s) {
    // Unlike the guess grid, rows here go by coefficient number: with SlotMap[1] = 2 the second
    // value lands in row 3, labelled a2, and the a1 row stays empty. Numbers outside a0 to a6 are
    // skipped.
    const int32_t k = fit.FitType == kCurveFitUserEquation ? fit.SlotMap[s] : s;
    if (k < 0 || k >= kGuessRows) continue;
    SetCell(Grid, k + 1, 1, "  " + FormatExponentDigits(fit.Coefficients[s], 7, 2));
    SetCell(Grid, k + 1, 2,
            fit.StdErrors[s] == EmptyValue ? "  *****"
                                           : "  " + FormatExponentDigits(fit.StdErrors[s], 7, 2));
  }
  Clipbox = new QCheckBox("Copy to Clipboard", this);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  for (QLabel* l : {NoPts, rms, bias, R2}) layout->addWidget(l);
  layout->addWidget(Grid);
  layout->addWidget(Clipbox);
  layout->addWidget(OKBtn);
  resize(static_cast<int>(320 * scale), static_cast<int>(360 * scale));
  // Selecting more than one filled cell is taken as a wish to copy, so it ticks the box; a smaller
  // selection later does not untick it.
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] {
    if (Grid->selectedItems().size() > 1) Clipbox->setChecked(true);
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

// Builds text from the first selected range only, leaving out the headings, the labels and rows
// without a value. Value and error are separated by a tab and rows by a carriage return.
std::string TCFStatsDlg::SelectionText() const {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return {};
  const QTableWidgetSelectionRange& r = ranges.front();
  std::string text;
  for (int row = std::max(1, r.topRow()); row <= r.bottomRow(); ++row) {
    if (CellText(Grid, row, 1).empty()) continue;
    // With only the value column selected, each row ends in a tab, which becomes the row break
    // once another row follows: "v0\t" turns into "v0\rv1\t", and the last tab is removed after
    // the loop.
    if (!text.empty() && text.back() == '\t') text.back() = '\r';
    if (r.leftColumn() <= 1) text += CellText(Grid, row, 1) + "\t";
    if (r.rightColumn() >= 2) text += CellText(Grid, row, 2) + "\r";
  }
  if (!text.empty() && text.back() == '\t') text.pop_back();
  return CutToCharacters(std::move(text), 255);
}

void TCFStatsDlg::OKBtnClick() {
  if (Clipbox->isChecked()) CopyTextToClipboard(SelectionText());
  accept();
}

// ---- The command -----------------------------------------------------------------------

void RunCurveFit(QWidget* owner) {
  // Needs the plot window, at least one plot, and a working plot number, which counts from 1.
  if (!ThePlotForm || Plots.PlotList.empty() || ThePlotForm->Working.WorkingPlotNumber < 1) return;
  TPlotWorkingCopy& w = ThePlotForm->Working;
  TCurveFitDlg dialog(w.Plot, owner);
  const int result = ThePlotForm->RunDialog ? ThePlotForm->RunDialog(dialog) : dialog.exec();
  // Accepted means MakePlot has run on the working plot, so only then is there something new to
  // refresh and draw.
  if (result != QDialog::Accepted) return;
  ThePlotForm->MPRFreshen(w.WorkingPlotNumber);
  ThePlotForm->show();
  ThePlotForm->raise();
  ThePlotForm->Canvas->update();
}

}  // namespace kyv
