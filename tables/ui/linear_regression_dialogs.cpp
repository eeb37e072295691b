// The Linear Regression dialog, its equation picture and statistics dialog,
// over the fit that the table engine computes.

#include "tables/ui/linear_regression_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "core/errors.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Lets the user pick a table, a dependent column and independent columns, shows the polynomial
// they make, and fits it. A change of columns, order or cross-terms runs MakeEqn, which rebuilds
// Reg from the widgets, and then DrawEqn, which hands the text to the picture; the picture finds a
// rectangle for each term so that a click can select it for exclusion. A successful DoFit turns
// the dialog to its fitted state, where the same button copies the equation and the statistics
// dialog becomes available. The flag filling_ keeps the code's own changes to the widgets from
// being taken for the user's.
const char* const kKindCaptions[] = {"", "Parametric Table", "Lookup Table", "Arrays Table",
                                     "Integral Table"};

// The dialog's table kind outlives it, as the menu's choice of the current table.
int32_t CurrentRegressionKind = 0;

// In "1.5E-3" the minus follows an "E" that follows a digit, so the number stays in one term.
bool IsTermSeparator(const std::string& s, size_t i) {
  const char c = s[i];
  if (c != '+' && c != '-' && c != '=') return false;
  // The sign of an exponent: after an "E" that follows a digit or ".".
  if ((c == '+' || c == '-') && i >= 2 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
      (std::isdigit(static_cast<unsigned char>(s[i - 2])) || s[i - 2] == '.'))
    return false;
  return true;
}

// An Integral table has no list of tabs; its count is the number of value pages its first column
// holds. Other kinds, Arrays among them, give 0.
int32_t TabCount(int32_t kind) {
  if (kind == tkParametric || kind == tkLookup) return static_cast<int32_t>(Tables.List(static_cast<TTableKind>(kind)).size());
  if (kind == tkIntegral) {
    TTableEntry* t = AddressedTable(kind, 0);
    if (t && !t->Columns.empty()) return static_cast<int32_t>(t->Columns.front()->PageValues.size());
  }
  return 0;
}

}  // namespace

// ---- The equation picture ---------------------------------------------------

TRegressionEquationView::TRegressionEquationView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(false);
  setMinimumHeight(60);
}

// Runs Layout without a painter first, because the height and the term rectangles are needed
// before any paint. With three lines the last starts at y = 45, so the height becomes 65; one or
// two lines keep the minimum of 60.
void TRegressionEquationView::SetEquation(const std::string& text, bool fitted,
                                          const std::array<uint8_t, 42>& excluded, int32_t width) {
  text_ = text;
  fitted_ = fitted;
  excluded_ = excluded;
  empty_ = false;
  const int32_t bottom = Layout(nullptr, width);
  setMinimumHeight(std::max(bottom + 20, 60));
  update();
}

void TRegressionEquationView::Clear() {
  empty_ = true;
  text_.clear();
  TermCount = 0;
  // An empty rectangle contains no point, so a click can't hit a term that is gone.
  for (QRect& r : TermRects) r = QRect(-1, -1, 0, 0);
  selected_ = -1;
  update();
}

void TRegressionEquationView::SetSelected(int32_t term) {
  selected_ = term;
  update();
}

// Measures and, given a painter, draws in the same pass, so rectangles and text can't drift apart.
// In "y=a0+a1*x^2" the "=" opens term 0 and the "+" term 1; the digits after each "a" are lowered,
// "*" becomes a raised dot and the 2 is set high. Returns the y of the last line.
int32_t TRegressionEquationView::Layout(QPainter* p, int32_t width) {
  QFont normal("Arial", 10);
  QFont small("Arial", 8);
  const QFontMetrics fm(normal);
  const QFontMetrics fmSmall(small);
  const int32_t hWidth = fm.horizontalAdvance('h');
  int32_t x = 5;
  int32_t y = 5;
  int32_t term = -1;
  bool sub = false;
  auto draw = [&](const QString& s, bool little, int32_t dy) {
    const QFontMetrics& m = little ? fmSmall : fm;
    if (p) {
      p->setFont(little ? small : normal);
      p->drawText(x, y + dy + fm.ascent(), s);
    }
    x += m.horizontalAdvance(s);
  };
  for (QRect& r : TermRects) r = QRect(-1, -1, 0, 0);
  for (size_t i = 0; i < text_.size(); ++i) {
    const char c = text_[i];
    if (c == '*') {
      sub = false;
      draw(QString(QChar(0xB7)), false, 0);
    } else if (IsTermSeparator(text_, i)) {
      // The previous term must be closed before a wrap moves x back to the left.
      if (term >= 0) TermRects[term].setRight(x);
      x += 3;
      size_t j = i + 1;
      while (j < text_.size() && !IsTermSeparator(text_, j)) ++j;
      // Wraps before the sign when the next term might not fit, taking each character as wide as
      // an "h". With 80 pixels left, 12 characters of 8 pixels need 96 and go to the next line.
      // Characters are counted, not bytes, or names with accented letters would wrap too early.
      if (width - x < static_cast<int32_t>(
                          TextCharacterCount(std::string_view(text_).substr(i + 1, j - i - 1))) *
                          hWidth) {
        y += 20;
        x = 25;
      }
      draw(QString(QChar(c)), false, 0);
      sub = false;
      // Terms past the limit reuse the last rectangle, which keeps the index in range.
      term = std::min(term + 1, kRegressionMaxTerms - 1);
      // Starts just right of the sign, with no width yet; the right edge is set at the next
      // separator or after the loop.
      TermRects[term] = QRect(QPoint(x + 3, y - 2), QPoint(x + 3, y + 18));
    } else if (c == 'a' && i > 0 && IsTermSeparator(text_, i - 1)) {
      draw("a", false, 0);
      sub = true;
    } else if (c == '^' && i + 1 < text_.size()) {
      // Only one character after "^" is raised, so an exponent here has a single digit.
      draw(QString(QChar(text_[i + 1])), true, -4);
      ++i;
    } else if (sub && std::isdigit(static_cast<unsigned char>(c))) {
      draw(QString(QChar(c)), true, 5);
    } else {
      // A column's name may hold letters of any script: each crosses to Qt whole.
      const std::size_t bytes = std::max<std::size_t>(1, LetterBytesAt(text_, i));
      draw(ToQString(text_.substr(i, bytes)), false, 0);
      // The loop's own step covers the letter's last byte.
      i += bytes - 1;
    }
  }
  if (term >= 0) TermRects[term].setRight(x);
  TermCount = term + 1;
  // Cleared only now, since the loop above needs them while it runs. A fitted equation has no
  // terms to click.
  if (fitted_)
    for (QRect& r : TermRects) r = QRect(-1, -1, 0, 0);
  return y;
}

void TRegressionEquationView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (empty_) return;
  p.setPen(fitted_ ? Qt::black : Qt::blue);
  // Lays out again at the real width, which also refreshes TermRects; the crosses and the
  // selection frame below rely on that and must come after it.
  Layout(&p, width());
  if (fitted_) return;
  p.setPen(QPen(Qt::red));
  for (int32_t t = 0; t < TermCount; ++t) {
    if (!excluded_[t]) continue;
    const QRect r = TermRects[t].adjusted(-1, -1, 1, 1);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
  }
  if (selected_ >= 0 && selected_ < TermCount) {
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(TermRects[selected_]);
  }
}

// The picture only reports the point; the dialog decides what the click means, as it owns the
// selection and the exclusions.
void TRegressionEquationView::mousePressEvent(QMouseEvent* event) {
  if (Clicked) Clicked(event->position().toPoint());
}

// ---- The regression dialog --------------------------------------------------------

TLinearRegressionDlg::TLinearRegressionDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Linear Regression");
  setObjectName("LinearRegressionDlg");
  WhichTableBox = new QComboBox;
  TableIDBox = new QComboBox;
  ListBox1 = new QListWidget;
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox2 = new QListWidget;
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  SpinDIG = new QSpinBox;
  SpinDIG->setRange(0, kRegressionMaxOrder);
  // Start values are set before the signals are connected below, so no handler runs on a
  // half-built dialog.
  SpinDIG->setValue(2);
  CrossTermsBox = new QCheckBox("Include cross-terms");
  SpinFirst = new QSpinBox;
  SpinLast = new QSpinBox;
  Image = new TRegressionEquationView;
  ScrollBox = new QScrollArea;
  ScrollBox->setWidget(Image);
  // The picture fills the box and grows downward when the equation wraps.
  ScrollBox->setWidgetResizable(true);
  // No sideways scrolling is needed, as Layout wraps the equation to the width it is given.
  ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox->setMinimumHeight(110);
  ExcludeBtn = new QPushButton("Exclude");
  OKBtn = new QPushButton("Fit");
  StatsBtn = new QPushButton("Stats");
  Cancel = new QPushButton("Cancel");
  OKBtn->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Table"), 0, 0);
  grid->addWidget(WhichTableBox, 0, 1);
  grid->addWidget(TableIDBox, 0, 2);
  grid->addWidget(new QLabel("Dependent"), 1, 0, 1, 2);
  grid->addWidget(new QLabel("Independent"), 1, 2);
  grid->addWidget(ListBox1, 2, 0, 1, 2);
  grid->addWidget(ListBox2, 2, 2);
  auto* options = new QHBoxLayout;
  options->addWidget(new QLabel("Polynomial order"));
  options->addWidget(SpinDIG);
  options->addWidget(CrossTermsBox);
  options->addStretch();
  options->addWidget(new QLabel("Rows"));
  options->addWidget(SpinFirst);
  options->addWidget(new QLabel("to"));
  options->addWidget(SpinLast);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ExcludeBtn);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(StatsBtn);
  buttons->addWidget(Cancel);
  // The widgets were made without a parent; joining this layout makes them children of the dialog,
  // which then deletes them.
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(options);
  top->addWidget(ScrollBox);
  top->addLayout(buttons);
  resize(560, 460);

  // `activated` comes only from the user's choice, not from setCurrentIndex, so the two combo
  // boxes need no filling_ test here. The lists, the spin box and the check box also signal
  // changes made by code.
  connect(WhichTableBox, &QComboBox::activated, this, [this] { WhichTableBoxChange(); });
  connect(TableIDBox, &QComboBox::activated, this, [this] { TableIDBoxChange(); });
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) ListBox1Click();
  });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) ListBox2Click();
  });
  connect(SpinDIG, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) OrderChange();
  });
  connect(CrossTermsBox, &QCheckBox::toggled, this, [this] {
    if (!filling_) CrossTermsBoxClick();
  });
  Image->Clicked = [this](QPoint p) { ImageMouseDown(p); };
  connect(ExcludeBtn, &QPushButton::clicked, this, [this] { ExcludeBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(StatsBtn, &QPushButton::clicked, this, [this] { StatsBtnClick(); });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLinearRegressionDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can get further show events; starting again on those would throw away the user's
  // choices.
  if (!started_) {
    started_ = true;
    FormActivate();
  }
}

// Sets the flag and the button captions together, because OKBtnClick goes by Reg.Fitted to choose
// between fitting and copying.
void TLinearRegressionDlg::ShowFitState(bool fitted) {
  Reg.Fitted = fitted;
  OKBtn->setText(fitted ? "Copy" : "Fit");
  Cancel->setText(fitted ? "Done" : "Cancel");
  StatsBtn->setEnabled(fitted);
}

// Starts the dialog afresh, on opening and again after the statistics dialog. The order and
// cross-terms are taken from Reg and so survive; the column choices, the fit and the remembered
// tabs don't.
void TLinearRegressionDlg::FormActivate() {
  filling_ = true;
  RememberedTab.fill(0);
  ExcludeBtn->setEnabled(false);
  ExcludeBtn->setText("Exclude");
  ShowFitState(false);
  WhichTableBox->clear();
  for (int32_t kind = tkParametric; kind <= tkIntegral; ++kind)
    if (Tables.Display(kind).Exists) WhichTableBox->addItem(kKindCaptions[kind], kind);
  int32_t index = WhichTableBox->findData(CurrentRegressionKind);
  // The remembered kind may have no table now; the first one listed then takes its place.
  if (index < 0) index = 0;
  WhichTableBox->setCurrentIndex(index);
  TableKind = WhichTableBox->count() > 0 ? WhichTableBox->itemData(index).toInt() : 0;
  CurrentRegressionKind = TableKind;
  filling_ = false;
  TableIDFill();
  // TableIDFill can leave the guard down, so it is raised again; otherwise selecting the first row
  // below would run ListBox1Click.
  filling_ = true;
  SetLists();
  SetRows();
  SpinDIG->setValue(Reg.Order);
  CrossTermsBox->setChecked(Reg.CrossTerms);
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  filling_ = false;
  // Comes after TableIDFill, which may disable the button. It is enabled although no independent
  // column is chosen yet: OKBtnClick then beeps and moves the focus to the list that lacks a
  // choice.
  OKBtn->setEnabled(TableKind != 0);
  OKBtn->setFocus();
  Image->Clear();
}

void TLinearRegressionDlg::TableIDFill() {
  const int32_t tabs = TabCount(TableKind);
  // An Integral table shows the tab box only from two pages on, an Arrays table never.
  const bool shown = TableKind == tkParametric || TableKind == tkLookup ||
                     (TableKind == tkIntegral && tabs >= 2);
  TableIDBox->setVisible(shown);
  if (!shown) return;
  filling_ = true;
  TableIDBox->clear();
  for (int32_t t = 1; t <= tabs; ++t) {
    std::string caption = "Table " + std::to_string(t);
    if (TableKind != tkIntegral) {
      const auto& list = Tables.List(static_cast<TTableKind>(TableKind));
      caption = list[t - 1]->Name;
    }
    TableIDBox->addItem(ToQString(caption));
  }
  const int32_t remembered = RememberedTab[TableKind - 1];
  // The remembered index counts from 0; one that no longer exists falls back to the first tab.
  TableIDBox->setCurrentIndex(remembered >= 0 && remembered < tabs ? remembered : 0);
  filling_ = false;
  // setCurrentIndex doesn't emit `activated`, so the change is passed on by hand, after the guard
  // is down, since TableIDBoxChange returns at once while it is up.
  TableIDBoxChange();
}

void TLinearRegressionDlg::WhichTableBoxChange() {
  // Must come before TableKind changes, as the box still shows the tab of the old kind.
  if (TableKind >= tkParametric && TableIDBox->isVisible())
    RememberedTab[TableKind - 1] = TableIDBox->currentIndex();
  TableKind = WhichTableBox->currentData().toInt();
  CurrentRegressionKind = TableKind;
  TableIDFill();
  // Needed although TableIDBoxChange does the same: TableIDFill returns early for a kind without a
  // tab box.
  SetLists();
  SetRows();
  OKBtn->setEnabled(false);
  ShowFitState(false);
  Image->Clear();
}

void TLinearRegressionDlg::TableIDBoxChange() {
  if (filling_) return;
  const int32_t tab = TableIDBox->currentIndex() + 1;
  // The box counts from 0 and CurrentTab from 1. The switch has to precede SetLists and SetRows,
  // which read the columns and row count of the table now displayed.
  if (tab >= 1 && tab != Tables.Display(TableKind).CurrentTab) TabControl1Change(TableKind, tab);
  if (TableViewHooks.TableLoaded) TableViewHooks.TableLoaded(TableKind);
  SetLists();
  SetRows();
  // Refilling the lists dropped the selections, so there is nothing to fit until new columns are
  // chosen.
  OKBtn->setEnabled(false);
  ShowFitState(false);
  Image->Clear();
}

// Both lists get the same names in the same order, so row i is the same column in each; the click
// handlers and MakeEqn depend on it. The guard is put back as found, because callers come with it
// up or down.
void TLinearRegressionDlg::SetLists() {
  const bool was = filling_;
  filling_ = true;
  Names = RegressionColumnNames(TableKind);
  ListBox1->clear();
  ListBox2->clear();
  for (const std::string& n : Names) {
    ListBox1->addItem(ToQString(n));
    ListBox2->addItem(ToQString(n));
  }
  filling_ = was;
}

// Sets the limits that OKBtnClick checks and the range the spin boxes accept. For an Arrays table
// of 10 rows whose lowest index is 0, the rows shown run from 0 to 9 and RowOffset is 1, the step
// from index 0 to row 1.
void TLinearRegressionDlg::SetRows() {
  int32_t rows = std::max(Tables.TableRows[TableKind], 0);
  LowRow = 1;
  HighRow = rows;
  RowOffset = 0;
  int32_t first = 1, last = rows;
  if (TableKind == tkParametric) {
    // A run limit of 0 or less counts as unset and gives way to the table's own first or last row.
    first = Tables.ParametricRunRange[0] > 0 ? Tables.ParametricRunRange[0] : 1;
    last = Tables.ParametricRunRange[1] > 0 ? Tables.ParametricRunRange[1] : rows;
    LowRow = first;
    HighRow = last;
  } else if (TableKind == tkArrays) {
    LowRow = Tables.LowestArrayIndex;
    HighRow = rows + LowRow - 1;
    RowOffset = 1 - LowRow;
    first = LowRow;
    last = HighRow;
  }
  // The boxes of a Parametric table accept every row, while LowRow and HighRow hold the run's
  // limits, so the check at fitting time can refuse a row the boxes allow.
  const int32_t spinLow = TableKind == tkParametric ? 1 : LowRow;
  const int32_t spinHigh = TableKind == tkParametric ? rows : HighRow;
  // With no rows the upper end would lie below the lower; 1 to 0 becomes 1 to 1.
  for (QSpinBox* s : {SpinFirst, SpinLast}) s->setRange(spinLow, std::max(spinHigh, spinLow));
  // After setRange, since a spin box clamps a value to the range it has at that moment.
  SpinFirst->setValue(first);
  SpinLast->setValue(last);
}

// A column can't be on both sides, and the latest click wins: making it the dependent one takes it
// out of the independent list. That click leaves Fit off and draws no equation.
void TLinearRegressionDlg::ListBox1Click() {
  OKBtn->setEnabled(true);
  const int32_t dep = ListBox1->currentRow();
  if (dep >= 0 && ListBox2->item(dep) && ListBox2->item(dep)->isSelected()) {
    // Without the guard, the deselection would run ListBox2Click from inside this handler.
    filling_ = true;
    ListBox2->item(dep)->setSelected(false);
    filling_ = false;
    OKBtn->setEnabled(false);
  }
  if (ListBox2->selectedItems().isEmpty() || ListBox1->selectedItems().isEmpty())
    OKBtn->setEnabled(false);
  if (OKBtn->isEnabled()) {
    MakeEqn(false);
    DrawEqn();
  }
}

void TLinearRegressionDlg::ListBox2Click() {
  OKBtn->setEnabled(!ListBox2->selectedItems().isEmpty());
  const int32_t dep = ListBox1->currentRow();
  if (dep >= 0 && ListBox2->item(dep) && ListBox2->item(dep)->isSelected() &&
      ListBox1->item(dep)->isSelected()) {
    filling_ = true;
    ListBox1->clearSelection();
    // Clearing the selection alone would leave a current row, and MakeEqn takes the dependent
    // column from the current row.
    ListBox1->setCurrentRow(-1);
    filling_ = false;
    OKBtn->setEnabled(false);
  }
  if (ListBox1->selectedItems().isEmpty()) OKBtn->setEnabled(false);
  if (OKBtn->isEnabled()) {
    MakeEqn(false);
    DrawEqn();
  }
}

// Until both sides are chosen only the order is stored. With a complete choice the equation is
// rebuilt unfitted, which also ends a fitted state.
void TLinearRegressionDlg::OrderChange() {
  if (ListBox1->selectedItems().isEmpty() || ListBox2->selectedItems().isEmpty()) {
    Reg.Order = SpinDIG->value();
    return;
  }
  MakeEqn(false);
  DrawEqn();
}

void TLinearRegressionDlg::CrossTermsBoxClick() {
  // Stored here as well as in MakeEqn, because OrderChange may return before reaching it.
  Reg.CrossTerms = CrossTermsBox->isChecked();
  OrderChange();
}

// Rebuilds Reg from the widgets and then the text, dropping the selected term, whose number
// belongs to the old equation. With `fitted` true the fit state and exclusions stay as they are.
void TLinearRegressionDlg::MakeEqn(bool fitted) {
  if (!fitted) ShowFitState(false);
  ExcludeBtn->setEnabled(false);
  ExcludeBtn->setText("Exclude");
  SelectedTerm = -1;
  Image->SetSelected(-1);
  Reg.Order = SpinDIG->value();
  Reg.CrossTerms = CrossTermsBox->isChecked();
  Reg.Dependent = ListBox1->currentRow();
  Reg.IndependentCount = 0;
  // Selected columns beyond kRegressionMaxIndependent are left out, in list order.
  for (int32_t i = 0; i < ListBox2->count() && Reg.IndependentCount < kRegressionMaxIndependent; ++i)
    if (ListBox2->item(i)->isSelected()) Reg.Independent[Reg.IndependentCount++] = i;
  BuildTerms(Reg);
  // The prefix is needed: inside the class the plain name means this method.
  EquationText = kyv::MakeEqn(Reg, Names, fitted);
  // Exclusions go by term number, and after a change of columns or order the same number can mean
  // another term.
  if (!fitted) Reg.Excluded.fill(0);
}

void TLinearRegressionDlg::DrawEqn() {
  // Measures at the viewport's width, which is the width the resizable picture is given.
  Image->SetEquation(EquationText, Reg.Fitted, Reg.Excluded,
                     ScrollBox->viewport()->width());
}

void TLinearRegressionDlg::ImageMouseDown(QPoint p) {
  if (Reg.Fitted) return;
  int32_t hit = -1;
  // Bounded by both the rectangles drawn and the terms Reg holds, so a hit is always a term of the
  // model.
  for (int32_t t = 0; t < Image->TermCount && t <= Reg.LastTerm; ++t)
    if (Image->TermRects[t].contains(p)) {
      hit = t;
      break;
    }
  // A click on the selected term deselects it, and so does a click outside all terms, which leaves
  // hit at -1.
  SelectedTerm = hit == SelectedTerm ? -1 : hit;
  Image->SetSelected(SelectedTerm);
  ExcludeBtn->setEnabled(SelectedTerm >= 0);
  ExcludeBtn->setText(SelectedTerm >= 0 && Reg.Excluded[SelectedTerm] ? "Include" : "Exclude");
}

void TLinearRegressionDlg::ExcludeBtnClick() {
  if (SelectedTerm < 0) return;
  Reg.Excluded[SelectedTerm] = Reg.Excluded[SelectedTerm] ? 0 : 1;
  SelectedTerm = -1;
  Image->SetSelected(-1);
  ExcludeBtn->setEnabled(false);
  ExcludeBtn->setText("Exclude");
  // Only redraws. MakeEqn here would clear the exclusion just made.
  DrawEqn();
}

// One button with two jobs: in the fitted state it copies the equation and closes; otherwise it
// checks the choices and fits. Each refusal returns before the fit state changes, so the equation
// and its exclusions stay for another try.
void TLinearRegressionDlg::OKBtnClick() {
  if (Reg.Fitted) {
    platform::UI().SetClipboardText(EquationText);
    accept();
    return;
  }
  // Nothing to fit before a dependent and an independent column are chosen.
  if (ListBox1->selectedItems().isEmpty() || ListBox2->selectedItems().isEmpty()) {
    (ListBox1->selectedItems().isEmpty() ? ListBox1 : ListBox2)->setFocus();
    BeepOnce();
    return;
  }
  ClearError();
  if (!CheckRegressionTermLimit(Reg)) return;
  const int32_t first = SpinFirst->value();
  const int32_t last = SpinLast->value();
  const int32_t refused = CheckRegressionRows(first, last, LowRow, HighRow);
  if (refused != 0) {
    // A refusal of 1 points at the first row, any other at the last; that box gets the focus with
    // its text selected for retyping.
    QSpinBox* box = refused == 1 ? SpinFirst : SpinLast;
    box->setFocus();
    box->selectAll();
    BeepOnce();
    return;
  }
  Reg.FirstRow = first;
  Reg.LastRow = last;
  if (!DoFit(Reg, TableCellReader(TableKind), RowOffset)) return;
  // Must precede DrawEqn, which passes Reg.Fitted on to the picture; MakeEqn(true) doesn't set it.
  ShowFitState(true);
  MakeEqn(true);
  DrawEqn();
}

void TLinearRegressionDlg::StatsBtnClick() {
  TLinRegressStatsDlg stats(Reg, this);
  stats.exec();
  // Coming back to the dialog starts it afresh, as every activation does.
  FormActivate();
}

// ---- The statistics dialog ---------------------------------------------------------

TLinRegressStatsDlg::TLinRegressStatsDlg(const TRegression& reg, QWidget* parent)
    : QDialog(parent), Text(RegressionStatsText(reg)) {
  // Text is made once from the regression; labels, grid and clipboard copy all draw on it.
  setWindowTitle("Linear Regression Coefficients");
  NoPts = new QLabel(ToQString(Text.Points));
  rms = new QLabel(ToQString(Text.Rms));
  bias = new QLabel(ToQString(Text.Bias));
  R2 = new QLabel(ToQString(Text.R2));
  const int32_t rows = static_cast<int32_t>(Text.Rows.size());
  Grid = new QTableWidget(rows, 2);
  Grid->setHorizontalHeaderLabels({"         Value", "     Std. Error"});
  QStringList labels;
  for (int32_t r = 0; r < rows; ++r) {
    labels << ToQString(Text.Rows[r][0]);
    for (int32_t c = 0; c < 2; ++c) {
      // Entry 0 of a row is its label, so grid columns 0 and 1 take entries 1 and 2.
      auto* item = new QTableWidgetItem(ToQString(Text.Rows[r][c + 1]));
      // Leaving out the editable flag makes the cells read-only, yet they can still be selected.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      Grid->setItem(r, c, item);
    }
  }
  Grid->setVerticalHeaderLabels(labels);
  // Sizes are given for 96 dots per inch. At 120 the scale is 1.25: rows are 25 pixels high, and
  // 65 for the labels plus twice 135 fits in the grid's 340.
  const qreal scale = logicalDpiX() / 96.0;
  Grid->verticalHeader()->setDefaultSectionSize(static_cast<int>(20 * scale));
  Grid->verticalHeader()->setFixedWidth(static_cast<int>(52 * scale));
  for (int c = 0; c < 2; ++c) Grid->setColumnWidth(c, static_cast<int>(108 * scale));
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The heading counts as a line, so from 7 coefficients on, 8 lines, the scroll bar is shown and
  // the grid is 18 pixels wider to make room for it.
  Grid->setVerticalScrollBarPolicy(rows + 1 >= 8 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  Grid->setFixedWidth(static_cast<int>(272 * scale) + (rows + 1 >= 8 ? 18 : 0));
  Grid->setMinimumHeight(static_cast<int>(20 * scale) * std::min(rows + 1, 8) + 6);
  Clipbox = new QCheckBox("Copy to Clipboard");
  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  auto* top = new QVBoxLayout(this);
  auto* labelsRow = new QGridLayout;
  labelsRow->addWidget(NoPts, 0, 0);
  labelsRow->addWidget(R2, 0, 1);
  labelsRow->addWidget(rms, 1, 0);
  labelsRow->addWidget(bias, 1, 1);
  top->addLayout(labelsRow);
  top->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Clipbox);
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  top->addLayout(buttons);
  setMinimumWidth(340);  // room for the caption
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TLinRegressStatsDlg::OKBtnClick() {
  // The clipboard is touched only when the box is ticked, and only through this button.
  if (Clipbox->isChecked()) platform::UI().SetClipboardText(RegressionStatsClipText(Text));
  accept();
}

// Returns when the dialog closes. The dialog is built anew each time; CurrentRegressionKind
// carries the last table kind over to the next call.
void LinearRegressionCommand(QWidget* owner) {
  TLinearRegressionDlg dialog(owner);
  dialog.exec();
}

}  // namespace kyv
