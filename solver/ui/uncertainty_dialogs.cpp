// The two dialogs of uncertainty propagation: the calculated and measured
// variables, and the uncertainties of the measured ones.

#include "solver/ui/uncertainty_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "results/solution_text.h"
#include "solver/block_partition.h"
#include "solver/first_pass.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"
#include "solver/uncertainty.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// Collects what uncertainty propagation needs: one calculated variable, a set of measured
// variables and an uncertainty for each of these. TUncert lists the candidates, either from the
// main program's variables or, in the table form, from the columns of the shown Parametric table,
// and opens TMeasuredUncertainties for the numbers. That grid edits the variable records as the
// user types and keeps the former uncertainties for its Cancel button. TUncert's OK stores the
// setup, then either propagates at once or, in the table form, leaves the run range for its
// caller. FirstPass.UncertaintyMarks, cleared when TUncert is destroyed, records which calculated
// variables may move to the measured list.
constexpr int kColName = 0, kColValue = 1, kColUnits = 2, kColAbsolute = 3, kColRelative = 4;
constexpr const char* kUnspecified = "unspecified";

TProgramUnit* Main() { return Model.MainProgramUnit; }

// A movable variable stays red when it is the selected one: the labels under the list speak of
// red variables, and the selected one is often the only movable one.
class KeepForegroundDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A selected item is painted with the palette's highlighted text colour, which would hide its
  // own foreground. Copying the foreground into that brush keeps the red; items without a
  // foreground keep the usual colour.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.isValid())
      option->palette.setBrush(QPalette::HighlightedText, foreground.value<QBrush>());
  }
};

// A click toggles one measured variable, as in any multiple-choice list; Shift+click selects
// every item from the last one clicked to this one.
class ShiftRangeFilter : public QObject {
 public:
  // The list is also the parent, so the filter is destroyed with it and list_ stays valid for the
  // filter's life.
  explicit ShiftRangeFilter(QListWidget* list) : QObject(list), list_(list) {}
  // Returning false hands the press to the list, which does its normal toggle. Returning true for
  // a handled Shift+click keeps the list from toggling the clicked item again. With row 2 current,
  // Shift+click on row 5 selects rows 2 to 5 and leaves the other rows as they were.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return false;
    const int row = list_->row(list_->itemAt(press->position().toPoint()));
    if (row < 0) return false;
    const int anchor = list_->currentRow();
    if (!(press->modifiers() & Qt::ShiftModifier) || anchor < 0) return false;
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
      list_->item(r)->setSelected(true);
    // Makes the clicked row the start of the next range without touching the selection.
    list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    return true;
  }

 private:
  QListWidget* list_;
};

bool IsMeasuredVariable(int32_t index) { return Main()->Variable(index).Order == kOrderFixed; }

// Shows catalogue message `id` with its arguments, leaving nothing pending.
void ShowCatalogueMessage(int32_t id, const std::string& a1, const std::string& a2 = {}) {
  Err.MessageArgs = {a1, a2, {}, {}};
  const std::string text = GetMessageText(id);
  Err.MessageArgs = {};
  ShowMessageBox(text, 0, true);
}

// EmptyValue and anything above it count as not set, and so does a value that is not finite. Zero
// is a set uncertainty.
bool HasUncertainty(const TVariableRecord& v) { return v.Uncertainty < EmptyValue && std::isfinite(v.Uncertainty); }

TTableEntry* ShownParametric() { return Tables.Display(tkParametric).Shown; }

// The table column bound to a variable, null when none.
TTableColumn* ColumnOf(int32_t variable) {
  TTableEntry* e = ShownParametric();
  if (!e) return nullptr;
  // Column slots may be null, and the first column bound to the variable is the one returned.
  for (auto& c : e->Columns)
    if (c && c->Variable == variable) return c.get();
  return nullptr;
}

// Rows count from 1 and the Entered flags from 0, so row 3 reads Entered[2]. A row outside the
// column counts as not entered.
bool EnteredInRow(const TTableColumn& c, int32_t row) {
  return row >= 1 && row <= static_cast<int32_t>(c.Entered.size()) && c.Entered[row - 1] != 0;
}

// A null item gives 0, which callers can treat as no variable because the lists hold indexes from
// 1 up.
int32_t ItemVariable(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toInt() : 0; }

// A negative mark means the variable may be moved to the measured list. IncludeBtnClick sets the
// mark to 1, after which this is false; an index beyond the marks, as when they are empty, is not
// movable either.
bool Movable(int32_t index) {
  const auto& marks = FirstPass.UncertaintyMarks;
  return index >= 0 && index < static_cast<int32_t>(marks.size()) && marks[index] < 0;
}

}  // namespace

// ---- Uncertainties of Measured Variables ---------------------------------------

TMeasuredUncertainties::TMeasuredUncertainties(const std::vector<int32_t>& measured, bool table,
                                               QWidget* parent)
    : QDialog(parent), measured_(measured), table_(table) {
  setWindowTitle("Uncertainties of Measured Variables");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Enter a numerical value or variable name", this));
  Grid = new QTableWidget(static_cast<int>(measured.size()), 5, this);
  Grid->setHorizontalHeaderLabels({"Variable", "Value", "Units", "Absolute\nUncertainty", "Relative\nUncertainty"});
  Grid->verticalHeader()->hide();
  for (int c = 0; c < 5; ++c) Grid->setColumnWidth(c, 100);
  Grid->verticalHeader()->setDefaultSectionSize(20);
  QFont bold = Grid->horizontalHeader()->font();
  bold.setBold(true);
  Grid->horizontalHeader()->setFont(bold);
  const int rows = std::min<int>(8, static_cast<int>(measured.size()));
  Grid->setMinimumSize(5 * 100 + 4, Grid->horizontalHeader()->sizeHint().height() + rows * 20 + 4);
  layout->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  OK = new QPushButton("OK", this);
  Cancel = new QPushButton("Cancel", this);
  OK->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OK);
  buttons->addWidget(Cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Saved before any editing, since edits go straight into the records and CancelClick has nothing
  // else to restore from.
  for (int32_t index : measured_) {
    const TVariableRecord& v = Main()->Variable(index);
    kept_.push_back({v.Uncertainty, v.Relative, UncertaintySource(index)});
  }
  LoadGrid();
  // Connected after the first fill; for later fills the loading_ flag keeps CellEdited from taking
  // the program's own changes as entries.
  connect(Grid, &QTableWidget::cellChanged, this, &TMeasuredUncertainties::CellEdited);
  connect(Grid, &QTableWidget::cellClicked, this, &TMeasuredUncertainties::CellClicked);
  connect(OK, &QPushButton::clicked, this, &TMeasuredUncertainties::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &TMeasuredUncertainties::CancelClick);
  if (!measured_.empty())
    Grid->setCurrentCell(0, Main()->Variable(measured_[0]).Relative ? kColRelative : kColAbsolute);
}

// Rebuilds every cell from the records, so it also normalises what the user typed. setItem deletes
// the item it replaces, so no pointer to a cell's item may be kept across this call.
void TMeasuredUncertainties::LoadGrid() {
  loading_ = true;
  for (int row = 0; row < static_cast<int>(measured_.size()); ++row) {
    const int32_t index = measured_[row];
    const TVariableRecord& v = Main()->Variable(index);
    const int32_t source = UncertaintySource(index);
    std::string absolute, relative;
    std::string shown = kUnspecified;
    // A source variable takes precedence over a number. With neither, the cell reads unspecified.
    if (source > 0) {
      shown = Main()->Variable(source).Name;
    } else if (HasUncertainty(v)) {
      // A relative uncertainty is formatted as a plain number. An absolute one is put into the
      // Value of a copied record, so ValueText formats it with the variable's other settings while
      // the real value stays unchanged.
      shown = v.Relative ? FormatValue(PackDisplayFormat(kStyleAutomatic, 3), v.Uncertainty) : ValueText([&] {
        TVariableRecord copy = v;
        copy.Value = v.Uncertainty;
        return copy;
      }());
    }
    (v.Relative ? relative : absolute) = shown;
    // The table form shows the value of the first run's row; a variable
    // without a value shows none.
    TVariableRecord shownValue = v;
    // With a run range starting at 3 this shows Values[2]. A range start below 1 counts as run 1,
    // and a cell without an entered value leaves the variable's own value showing.
    if (table_)
      if (const TTableColumn* c = ColumnOf(index); c && EnteredInRow(*c, std::max(1, Tables.ParametricRunRange[0])))
        shownValue.Value = c->Values[std::max(1, Tables.ParametricRunRange[0]) - 1];
    const bool hasValue = shownValue.Value < EmptyValue;
    const std::string texts[5] = {v.Name, hasValue ? ValueText(shownValue) : std::string(), v.Units, absolute, relative};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(ToQString(texts[c]));
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // Only the uncertainty column for the mode in force accepts typing; clicking the other one
      // switches the mode in CellClicked.
      const bool editable = c == kColUnits || (c == kColAbsolute && !v.Relative) || (c == kColRelative && v.Relative);
      if (editable) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      Grid->setItem(row, c, item);
    }
  }
  loading_ = false;
}

// Returns false when the entry must be corrected, after showing a message. Blank text and the word
// unspecified are accepted but change nothing, so an earlier uncertainty stays.
bool TMeasuredUncertainties::CheckEntry(int row, int column, const std::string& raw) {
  if (row < 0 || row >= static_cast<int>(measured_.size())) return true;
  if (column != kColAbsolute && column != kColRelative) return true;
  const int32_t index = measured_[row];
  TVariableRecord& v = Main()->Variable(index);
  std::string text = raw;
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  if (text.empty() || text == kUnspecified) return true;
  // The first character decides the reading: 0.5 or .5 is parsed as a number, while anything else
  // is looked up as a variable name.
  if (std::string("0123456789.").find(text[0]) != std::string::npos) {
    Extended value = 0;
    if (!TryStrToFloatLocale(text, value)) {
      ShowCatalogueMessage(kMsgUnrecognizedVariable, text);
      return false;
    }
    v.Uncertainty = value;
    // The source must be removed, or LoadGrid would go on showing the variable's name in place of
    // the new number.
    SetUncertaintySource(index, 0);
    return true;
  }
  // The index found is used with Main() below, so the main program is made current before the
  // lookup.
  Model.CurrentProgramUnit = Main();
  const int32_t named = FindVariableIndex(text);
  if (named <= 0) {
    ShowCatalogueMessage(kMsgUnrecognizedVariable, text);
    return false;
  }
  const std::string name = Main()->Variable(named).Name;
  // A source needs a known value. In the table form that means a column with an entered value in
  // the first run; otherwise the variable must be a fixed one.
  if (table_) {
    const TTableColumn* c = ColumnOf(named);
    const int32_t run = std::max(1, Tables.ParametricRunRange[0]);
    if (!c || !EnteredInRow(*c, run)) {
      ShowCatalogueMessage(kMsgSourceNotInTable, name, v.Name);
      return false;
    }
  } else if (!IsMeasuredVariable(named)) {
    ShowCatalogueMessage(kMsgSourceNotSet, name);
    return false;
  }
  SetUncertaintySource(index, named);
  return true;
}

// Units are cut to 30 characters and stored without a reload. Uncertainty entries go through
// CheckEntry, and a good one leads to a reload that shows it in its standard format.
void TMeasuredUncertainties::CellEdited(int row, int column) {
  if (loading_ || row < 0 || row >= static_cast<int>(measured_.size())) return;
  QTableWidgetItem* item = Grid->item(row, column);
  if (!item) return;
  const std::string text = FromQString(item->text());
  if (column == kColUnits) {
    TVariableRecord& v = Main()->Variable(measured_[row]);
    v.Units = CutToCharacters(text, 30);
    v.UnitsTaken = 0;
    return;
  }
  if (!CheckEntry(row, column, text)) {
    // The cursor stays in the cell until a good entry is made.
    QTimer::singleShot(0, this, [this, row, column] {
      Grid->setCurrentCell(row, column);
      if (QTableWidgetItem* again = Grid->item(row, column)) Grid->editItem(again);
    });
    return;
  }
  // The reload is delayed because it deletes the very item whose change is being reported.
  QTimer::singleShot(0, this, [this] { LoadGrid(); });
}

// A click in the inactive uncertainty column changes the mode and converts the number so that it
// means the same. With a value of 200, an absolute 4 becomes a relative 0.02, and clicking back
// gives 0.02 times 200, or 4.
void TMeasuredUncertainties::CellClicked(int row, int column) {
  if (row < 0 || row >= static_cast<int>(measured_.size())) return;
  TVariableRecord& v = Main()->Variable(measured_[row]);
  const bool toRelative = column == kColRelative && !v.Relative;
  const bool toAbsolute = column == kColAbsolute && v.Relative;
  if (!toRelative && !toAbsolute) return;
  // The value a switch scales by: the first run's in the table form.
  Extended value = v.Value;
  if (table_)
    if (const TTableColumn* c = ColumnOf(measured_[row]); c && EnteredInRow(*c, std::max(1, Tables.ParametricRunRange[0])))
      value = c->Values[std::max(1, Tables.ParametricRunRange[0]) - 1];
  // The number is left alone when a source variable supplies the uncertainty or when there is no
  // usable value to scale by. The test for zero below prevents a division by zero.
  if (HasUncertainty(v) && UncertaintySource(measured_[row]) == 0 && value < EmptyValue && std::isfinite(value)) {
    if (toRelative && value != 0) v.Uncertainty /= value;
    if (toAbsolute) v.Uncertainty *= value;
  }
  v.Relative = toRelative ? 1 : 0;
  LoadGrid();
  Grid->setCurrentCell(row, column);
}

// The entries are already in the records, so this only checks that each row has a number or a
// source. The first row without either gets the cursor and the dialog stays open.
void TMeasuredUncertainties::OKClick() {
  for (int row = 0; row < static_cast<int>(measured_.size()); ++row) {
    const TVariableRecord& v = Main()->Variable(measured_[row]);
    if (!HasUncertainty(v) && UncertaintySource(measured_[row]) == 0) {
      QApplication::beep();
      Grid->setCurrentCell(row, v.Relative ? kColRelative : kColAbsolute);
      return;
    }
  }
  accept();
}

// The number, its mode and its source are restored together, since the same number means something
// else in the other mode.
void TMeasuredUncertainties::CancelClick() {
  for (std::size_t k = 0; k < measured_.size() && k < kept_.size(); ++k) {
    TVariableRecord& v = Main()->Variable(measured_[k]);
    v.Uncertainty = kept_[k].Uncertainty;
    v.Relative = kept_[k].Relative;
    SetUncertaintySource(measured_[k], kept_[k].Source);
  }
  reject();
}

// ---- Determine Propagation of Uncertainty ---------------------------------------

TUncert::TUncert(bool table, QWidget* parent) : QDialog(parent), table_(table) {
  AppState.DialogOpen = true;
  setWindowTitle("Determine Propagation of Uncertainty");
  auto* grid = new QGridLayout(this);
  TableIDBox = new QComboBox(this);
  FirstL = new QLabel("First run", this);
  LastL = new QLabel("Last run", this);
  SpinFirst = new QSpinBox(this);
  SpinLast = new QSpinBox(this);
  for (QSpinBox* spin : {SpinFirst, SpinLast}) spin->setRange(1, 99999);
  auto* runs = new QHBoxLayout;
  runs->addWidget(TableIDBox, 1);
  runs->addWidget(FirstL);
  runs->addWidget(SpinFirst);
  runs->addWidget(LastL);
  runs->addWidget(SpinLast);
  grid->addLayout(runs, 0, 0, 1, 3);
  grid->addWidget(new QLabel("Calculated variable", this), 1, 0);
  grid->addWidget(new QLabel("Measured variable(s)", this), 1, 2);
  ListBox1 = new QListWidget(this);
  ListBox2 = new QListWidget(this);
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  // Mouse presses on a list go to its viewport, so the filter is installed there; the press
  // position is then already in the coordinates that itemAt expects.
  ListBox2->viewport()->installEventFilter(new ShiftRangeFilter(ListBox2));
  ListBox1->setItemDelegate(new KeepForegroundDelegate(ListBox1));
  grid->addWidget(ListBox1, 2, 0);
  grid->addWidget(ListBox2, 2, 2);
  IncludeBtn = new QPushButton(">", this);
  IncludeBtn->setToolTip("Include variable in table");
  grid->addWidget(IncludeBtn, 2, 1);
  MoveLabel1 = new QLabel("Red variables may be moved", this);
  MoveLabel2 = new QLabel("to the Measured variables list.", this);
  grid->addWidget(MoveLabel1, 3, 0, 1, 3);
  grid->addWidget(MoveLabel2, 4, 0, 1, 3);
  SetUncertB = new QPushButton("Set uncertainties", this);
  OK = new QPushButton("OK", this);
  Cancel = new QPushButton("Cancel", this);
  OK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SetUncertB);
  buttons->addStretch();
  buttons->addWidget(OK);
  buttons->addWidget(Cancel);
  grid->addLayout(buttons, 5, 0, 1, 3);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TUncert::ListBox1Click);
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TUncert::ListBox2Click);
  connect(IncludeBtn, &QPushButton::clicked, this, &TUncert::IncludeBtnClick);
  connect(SetUncertB, &QPushButton::clicked, this, &TUncert::SetUncertBClick);
  connect(OK, &QPushButton::clicked, this, &TUncert::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TableIDBox, &QComboBox::activated, this, [this] { TableIDBoxChange(); });
  FormActivate();
}

// The marks are cleared here and not on closing, because OKClick may run the first pass again
// after accept has hidden the window.
TUncert::~TUncert() {
  AppState.DialogOpen = false;
  FirstPass.UncertaintyMarks.clear();
}

void TUncert::FormActivate() {
  SetUncertB->setEnabled(false);
  OK->setEnabled(false);
  Model.CurrentProgramUnit = Main();
  for (QWidget* w : {static_cast<QWidget*>(TableIDBox), static_cast<QWidget*>(SpinFirst),
                     static_cast<QWidget*>(SpinLast), static_cast<QWidget*>(FirstL), static_cast<QWidget*>(LastL)})
    w->setVisible(table_);
  if (table_) {
    const auto& tabs = Tables.List(tkParametric);
    for (const auto& tab : tabs) TableIDBox->addItem(ToQString(tab ? tab->Name : std::string()));
    // Tabs count from 1 and this box has no all-tables line, so tab 3 is entry 2.
    TableIDBox->setCurrentIndex(std::max(0, Tables.Display(tkParametric).CurrentTab - 1));
    TableIDBox->setEnabled(tabs.size() > 1);
    const int rows = std::max(1, Tables.TableRows[tkParametric]);
    SpinFirst->setValue(std::max(1, Tables.ParametricRunRange[0]));
    SpinLast->setValue(Tables.ParametricRunRange[1] >= 1 ? Tables.ParametricRunRange[1] : rows);
  }
  FillCalculatedList();
  FillMeasuredList();
}

// In the table form the candidates are the columns with no entered value in row 1. Otherwise they
// are the numeric variables with a positive Order, and those that may be moved are shown in red.
void TUncert::FillCalculatedList() {
  ListBox1->clear();
  TProgramUnit* main = Main();
  if (!main) return;
  bool movable = false;
  if (table_) {
    if (TTableEntry* e = ShownParametric())
      for (auto& c : e->Columns)
        if (c && c->Variable > 0 && c->Variable <= main->VariableCount() && !EnteredInRow(*c, 1)) {
          auto* item = new QListWidgetItem(ToQString(main->Variable(c->Variable).Name), ListBox1);
          item->setData(Qt::UserRole, c->Variable);
        }
  } else {
    // Runs ahead of the loop that reads each Order and mark. An error it leaves is cleared so that
    // it does not stay pending while the dialog is open.
    SolveSingleUnknownEquations(1);
    ClearError();
    for (int32_t i = 1; i <= main->VariableCount(); ++i) {
      const TVariableRecord& v = main->Variable(i);
      if (v.Order <= 0 || v.IsString) continue;
      auto* item = new QListWidgetItem(ToQString(v.Name), ListBox1);
      item->setData(Qt::UserRole, i);
      if (Movable(i)) {
        item->setForeground(Qt::red);
        movable = true;
      }
    }
  }
  MoveLabel1->setVisible(movable && !table_);
  MoveLabel2->setVisible(movable && !table_);
  IncludeBtn->setVisible(!table_);
  // The last row that meets either test wins: a MeasuredOrder of 0, or being the calculated
  // variable of the current setup. If no row does, the first one is selected.
  int selected = 0;
  for (int k = 0; k < ListBox1->count(); ++k)
    if (const int32_t index = ItemVariable(ListBox1->item(k));
        main->Variable(index).MeasuredOrder == 0 || index == UncertaintyCalculatedVariable())
      selected = k;
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(selected);
  // Called directly because an empty list emits no selection signal, and the button state must
  // still be set.
  ListBox1Click();
}

// Takes the complement of the calculated list in the table form, the columns entered in row 1, and
// otherwise the fixed numeric variables. Variables numbered from 1 to kMaxMeasuredVariables by an
// earlier choice come up selected.
void TUncert::FillMeasuredList() {
  ListBox2->clear();
  TProgramUnit* main = Main();
  if (!main) return;
  auto add = [&](int32_t index) {
    auto* item = new QListWidgetItem(ToQString(main->Variable(index).Name), ListBox2);
    item->setData(Qt::UserRole, index);
    const int16_t order = main->Variable(index).MeasuredOrder;
    item->setSelected(order >= 1 && order <= kMaxMeasuredVariables);
  };
  if (table_) {
    if (TTableEntry* e = ShownParametric())
      for (auto& c : e->Columns)
        if (c && c->Variable > 0 && c->Variable <= main->VariableCount() && EnteredInRow(*c, 1)) add(c->Variable);
  } else {
    for (int32_t i = 1; i <= main->VariableCount(); ++i)
      if (IsMeasuredVariable(i) && !main->Variable(i).IsString) add(i);
  }
  // With nothing preselected no signal arrives, so the buttons are updated here.
  ListBox2Click();
}

// The order is that of the list from top to bottom, not that of the clicks. SetUncertBClick
// numbers the variables in this order.
std::vector<int32_t> TUncert::SelectedMeasured() const {
  std::vector<int32_t> out;
  for (int k = 0; k < ListBox2->count(); ++k)
    if (ListBox2->item(k)->isSelected()) out.push_back(ItemVariable(ListBox2->item(k)));
  return out;
}

void TUncert::ListBox1Click() {
  IncludeBtn->setEnabled(!table_ && Movable(ItemVariable(ListBox1->currentItem())));
}

void TUncert::ListBox2Click() {
  const bool any = !ListBox2->selectedItems().isEmpty();
  SetUncertB->setEnabled(any);
  OK->setEnabled(any);
}

// At least two candidates are required so that the calculated list keeps one after the move. The
// changed mark makes the earlier first pass out of date, hence the flag that OKClick checks.
void TUncert::IncludeBtnClick() {
  QListWidgetItem* item = ListBox1->currentItem();
  const int32_t index = ItemVariable(item);
  if (!item || !Movable(index) || ListBox1->count() < 2) return;
  FirstPass.UncertaintyMarks[index] = 1;
  rerunFirstPass_ = true;
  // takeItem gives up ownership, so the item has to be deleted here. The index was read beforehand
  // and the new item is built from it.
  delete ListBox1->takeItem(ListBox1->row(item));
  auto* moved = new QListWidgetItem(ToQString(Main()->Variable(index).Name), ListBox2);
  moved->setData(Qt::UserRole, index);
  moved->setSelected(true);
  SetUncertB->setEnabled(true);
  OK->setEnabled(true);
  ListBox1->setCurrentRow(0);
}

void TUncert::TableIDBoxChange() {
  const int index = TableIDBox->currentIndex();
  if (index < 0) return;
  // Entry 1 is tab 2. The switch comes before the rest because the run range and both lists are
  // read from the table now shown.
  TabControl1Change(tkParametric, index + 1);
  const int rows = std::max(1, Tables.TableRows[tkParametric]);
  SpinFirst->setEnabled(true);
  SpinLast->setEnabled(true);
  SpinFirst->setValue(std::max(1, Tables.ParametricRunRange[0]));
  SpinLast->setValue(Tables.ParametricRunRange[1] >= 1 ? Tables.ParametricRunRange[1] : rows);
  FillCalculatedList();
  FillMeasuredList();
}

// Numbers the selected variables 1, 2, 3 and so on before opening the grid. A selection above the
// limit is cut to the first ones in the list here, whereas OKClick refuses it.
void TUncert::SetUncertBClick() {
  std::vector<int32_t> measured = SelectedMeasured();
  if (measured.size() > static_cast<std::size_t>(kMaxMeasuredVariables)) measured.resize(kMaxMeasuredVariables);
  // Old numbers are reset before new ones are given, so that a variable no longer selected does
  // not keep its place.
  ResetMeasuredMarks();
  int16_t order = 0;
  for (int32_t index : measured) Main()->Variable(index).MeasuredOrder = ++order;
  TMeasuredUncertainties grid(measured, table_, this);
  // The result is not needed: the grid writes accepted entries into the records itself, and its
  // Cancel button puts the former uncertainties back.
  grid.exec();
}

// Checks the choice, stores it, and then takes one of two ways out. The table form accepts with
// the run range and the calculated variable set, leaving the runs to the caller; the other form
// propagates here.
void TUncert::OKClick() {
  const std::vector<int32_t> measured = SelectedMeasured();
  const int32_t calculated = ItemVariable(ListBox1->currentItem());
  if (calculated <= 0) return;
  if (measured.size() > static_cast<std::size_t>(kMaxMeasuredVariables)) {
    ShowMessageBox(CatalogueTextWith(kMsgUncertaintyLimit, std::to_string(kMaxMeasuredVariables)),
                   1, true);
    return;
  }
  // The first variable with neither a number nor a source raises the question, and it is asked
  // once per click. Yes opens the grid and then returns to this dialog, so OK must be pressed
  // again; any other answer goes on with the uncertainties as they are.
  for (int32_t index : measured) {
    if (HasUncertainty(Main()->Variable(index)) || UncertaintySource(index) > 0) continue;
    const int32_t answer = ShowMessageBox(CatalogueText(kAskSetUncertainties), 5, true);
    if (answer == platform::mrYes) {
      SetUncertBClick();
      return;
    }
    break;
  }
  SetUncertaintySetup(calculated, measured);
  if (table_) {
    const int rows = std::max(1, Tables.TableRows[tkParametric]);
    const int first = std::max(1, SpinFirst->value());
    // With 10 rows, entries of 8 and 25 give runs 8 to 10, and entries of 8 and 3 give run 8
    // alone.
    const int last = std::min(rows, std::max(first, SpinLast->value()));
    Tables.ParametricRunRange = {first, last};
    Result = calculated;
    accept();
    return;
  }
  // Hides the window before the calculation. exec returns only after this handler ends, so Result
  // is settled by the time RunUncertaintyDialog reads it.
  accept();
  ClearError();
  Model.CurrentProgramUnit = Main();
  // Moving a variable changed its mark, so the first pass must be repeated before propagating. If
  // it reports an error, the message is shown and Result is not set.
  if (rerunFirstPass_) {
    SolveSingleUnknownEquations(1);
    if (Err.CalcErrorCode > 0) {
      ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
      return;
    }
  }
  // Result receives the variable only when the propagation succeeds, so accepting the dialog does
  // not by itself mean there is a result.
  if (PropagateUncertainty()) Result = calculated;
}

// Solver.UncertaintyShown is passed as the table flag and so selects the form. The return value
// comes from Result and not from the exec code, because a calculation can fail after the dialog
// has been accepted.
int32_t RunUncertaintyDialog(QWidget* owner) {
  TUncert dialog(Solver.UncertaintyShown, owner);
  dialog.exec();
  return dialog.Result;
}

}  // namespace kyv
