// The Find Minimum or Maximum dialog, which leaves its choices in the setup
// the optimisation reads.

#include "solver/ui/min_max_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/app_state.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "solver/block_partition.h"
#include "solver/min_max.h"
#include "solver/solve_table.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

// The two "Show array variables" boxes, kept for the session.
bool ShowArrays1 = true;
bool ShowArrays2 = true;

// Indexes run from 1 to VariableCount. Index 0, which ItemVariable gives for no item, yields null,
// as does a model without a main unit.
TVariableRecord* MainVariableAt(int32_t index) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || index < 1 || index > main->VariableCount()) return nullptr;
  return &main->Variable(index);
}

// "@n\" names the n-th program unit (0-based) in front of its variable name.
std::string DisplayVariableName(std::string name) {
  // Each pass settles one '@'. With unit 2 named Pump, "@2\T" becomes "Pump\T": the digits go and
  // the backslash stays. Where no such unit exists only the '@' is dropped, so "@9\T" becomes
  // "9\T". The cap on passes ends the loop even if a unit's own name brings in another '@'.
  for (int pass = 0; pass < 100; ++pass) {
    const auto at = name.find('@');
    if (at == std::string::npos) break;
    std::size_t end = at + 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    std::string unit;
    if (end > at + 1 && end < name.size() && name[end] == '\\') {
      const auto position = std::stoul(name.substr(at + 1, end - at - 1));
      if (position < Model.ProgramUnitList.size() && Model.ProgramUnitList[position]) {
        unit = CutToCharacters(Model.ProgramUnitList[position]->Name, kNameLength);
        name.replace(at, end - at, unit);
        continue;
      }
    }
    name.erase(at, 1);
  }
  return name;
}

// A name ending in ']' is taken as an array element and left out unless arrays is set. Each item
// carries its variable's index as user data, so later lookups depend neither on the row nor on the
// displayed text.
void FillList(QListWidget* list, const std::vector<int16_t>& candidates, bool arrays) {
  list->clear();
  for (int16_t index : candidates) {
    const TVariableRecord* v = MainVariableAt(index);
    if (!v || (!arrays && !v->Name.empty() && v->Name.back() == ']')) continue;
    auto* item = new QListWidgetItem(ToQString(DisplayVariableName(v->Name)), list);
    item->setData(Qt::UserRole, index);
  }
}

int16_t ItemVariable(const QListWidgetItem* item) {
  return item ? static_cast<int16_t>(item->data(Qt::UserRole).toInt()) : int16_t{0};
}

// The result follows the order of the rows, not the order of the clicks, and so does the order of
// the independent variables in the setup.
std::vector<int16_t> SelectedVariables(QListWidget* list) {
  std::vector<int16_t> chosen;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) chosen.push_back(ItemVariable(list->item(row)));
  return chosen;
}

}  // namespace

// Creates the widgets, connects their signals and only then calls FormActivate, which writes to
// all of these widgets. The DialogOpen flag set here is cleared by the destructor.
TMinMaxDlg::TMinMaxDlg(QWidget* parent, bool tableMode) : QDialog(parent), TableMode(tableMode) {
  setWindowTitle("Find Minimum or Maximum");
  AppState.DialogOpen = true;
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  MinimizeB = new QRadioButton("Minimize", this);
  MaximizeB = new QRadioButton("Maximize", this);
  auto* direction = new QHBoxLayout;
  direction->addWidget(MinimizeB);
  direction->addWidget(MaximizeB);
  left->addLayout(direction);
  ListBox1 = new QListWidget(this);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  left->addWidget(ListBox1);
  ShowArrays1CB = new QCheckBox("Show array variables", this);
  left->addWidget(ShowArrays1CB);
  auto* right = new QVBoxLayout;
  Select = new QLabel(this);
  Label2 = new QLabel(this);
  auto* heading = new QHBoxLayout;
  heading->addWidget(Select);
  heading->addWidget(Label2, 1);
  right->addLayout(heading);
  ListBox2 = new QListWidget(this);
  // A click toggles one item and leaves the others selected; ListBox2Click holds the number chosen
  // to the degrees of freedom.
  ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
  right->addWidget(ListBox2);
  ShowArrays2CB = new QCheckBox("Show array variables", this);
  right->addWidget(ShowArrays2CB);
  lists->addLayout(left);
  lists->addLayout(right);
  layout->addLayout(lists);

  auto* settings = new QHBoxLayout;
  Method = new QGroupBox("Method", this);
  auto* methods = new QVBoxLayout(Method);
  Algorithm1 = new QRadioButton(Method);
  Algorithm2 = new QRadioButton(Method);
  methods->addWidget(Algorithm1);
  methods->addWidget(Algorithm2);
  settings->addWidget(Method);
  auto* form = new QFormLayout;
  MaxItV = new QLineEdit(this);
  TolV = new QLineEdit(this);
  form->addRow("Max. function calls", MaxItV);
  form->addRow("Rel. conv. tolerance", TolV);
  BoundsB = new QPushButton("Bounds", this);
  // Return after the bounds editor closes means OK, not Bounds again.
  BoundsB->setAutoDefault(false);
  form->addRow(BoundsB);
  settings->addLayout(form);
  layout->addLayout(settings);

  TableGroupBox = new QGroupBox(this);
  auto* table = new QGridLayout(TableGroupBox);
  TableIDBox = new QLabel(TableGroupBox);
  SpinFirst = new QSpinBox(TableGroupBox);
  SpinLast = new QSpinBox(TableGroupBox);
  // The upper end is only a fixed bound for typing. OKBtnClick fits the range to the rows the
  // table has.
  for (QSpinBox* spin : {SpinFirst, SpinLast}) spin->setRange(1, 99999);
  Update = new QCheckBox("Update guesses", TableGroupBox);
  table->addWidget(TableIDBox, 0, 0, 1, 4);
  table->addWidget(new QLabel("First", TableGroupBox), 1, 0);
  table->addWidget(SpinFirst, 1, 1);
  table->addWidget(new QLabel("Last", TableGroupBox), 1, 2);
  table->addWidget(SpinLast, 1, 3);
  table->addWidget(Update, 2, 0, 1, 4);
  layout->addWidget(TableGroupBox);

  auto* buttons = new QDialogButtonBox(this);
  OKBtn = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  CancelBtn = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  OKBtn->setDefault(true);
  layout->addWidget(buttons);

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &TMinMaxDlg::reject);
  connect(BoundsB, &QPushButton::clicked, this, [this] { BoundsBClick(); });
  // The filling_ flag keeps selection changes made by the dialog's own code from being handled as
  // clicks.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) ListBox1Click();
  });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
    if (!filling_) ListBox2Click();
  });
  auto refill = [this](bool objective) {
    // Also run while the dialog fills itself (setting the boxes toggles
    // them): the choices are stored once the filling is done.
    const bool filling = filling_;
    filling_ = true;
    // The selection is remembered by variable index because rows shift when array elements come or
    // go. A selected element that the new list leaves out loses its selection.
    const std::vector<int16_t> kept = SelectedVariables(objective ? ListBox1 : ListBox2);
    if (objective) FillList1(); else FillList2();
    QListWidget* list = objective ? ListBox1 : ListBox2;
    for (int row = 0; row < list->count(); ++row)
      if (std::count(kept.begin(), kept.end(), ItemVariable(list->item(row))))
        list->item(row)->setSelected(true);
    MarkObjective();
    // Puts the earlier state back instead of clearing the flag: when FormActivate set the check
    // box, the flag has to stay on until FormActivate is done.
    filling_ = filling;
  };
  // Both slots capture refill by copy, since the local lambda is gone once the constructor
  // returns.
  connect(ShowArrays1CB, &QCheckBox::toggled, this, [=] { refill(true); });
  connect(ShowArrays2CB, &QCheckBox::toggled, this, [=] { refill(false); });
  FormActivate();
}

TMinMaxDlg::~TMinMaxDlg() { AppState.DialogOpen = false; }

// Loads the setup into the widgets with the click handlers held off by filling_. The objective has
// to be selected before the independent variables, because their loop compares each of them with
// it.
void TMinMaxDlg::FormActivate() {
  filling_ = true;
  const int32_t freedom = Solver.DegreesOfFreedom;
  TableGroupBox->setVisible(TableMode);
  if (TableMode) {
    const TTableDisplay& d = Tables.Display(tkParametric);
    const std::string name = d.Shown ? d.Shown->Name : std::string();
    TableIDBox->setText(ToQString(" " + name));
    setWindowTitle(ToQString("Minimize or Maximize Table " + name));
    const int rows = std::max(1, Tables.TableRows[tkParametric]);
    SpinFirst->setValue(std::max(1, Tables.ParametricRunRange[0]));
    // A stored last row below 1 stands for no range yet: with {0, 0} and 12 rows the boxes show 1
    // and 12.
    SpinLast->setValue(Tables.ParametricRunRange[1] >= 1 ? Tables.ParametricRunRange[1] : rows);
    Update->setChecked(TableRunSettings.UpdateGuesses);
  }
  // The setup stores only the number 1 or 2, so the same number means a different method when the
  // degrees of freedom change between one and more.
  const bool one = freedom == 1;
  Algorithm1->setText(one ? "Golden Section search" : "Direct search method");
  Algorithm2->setText(one ? "Quadratic approximations" : "Variable metric method");
  Label2->setText(one ? "independent variable" : "independent variables");
  candidates_ = MinMaxCandidates(TableMode);
  // Sorted without regard to case. The comparison dereferences the records directly, so each
  // candidate must be a valid index into the main unit.
  std::sort(candidates_.begin(), candidates_.end(), [](int16_t a, int16_t b) {
    return ToQString(MainVariableAt(a)->Name).toUpper() <
           ToQString(MainVariableAt(b)->Name).toUpper();
  });
  // setChecked emits toggled only when the state changes. A box that stays unchecked triggers no
  // refill, so both lists are filled explicitly below.
  ShowArrays1CB->setChecked(ShowArrays1);
  ShowArrays2CB->setChecked(ShowArrays2);
  FillList1();
  FillList2();
  (MinMaxSetup.Maximize ? MaximizeB : MinimizeB)->setChecked(true);
  (MinMaxSetup.Algorithm == 1 ? Algorithm1 : Algorithm2)->setChecked(true);
  MaxItV->setText(QString::number(MinMaxSetup.MaxIterations));
  TolV->setText(QString::number(static_cast<double>(MinMaxSetup.Tolerance), 'E', 3));
  Select->setText("Select " + QString::number(freedom));
  // Row 0 becomes the objective when the stored variable is not in the list, for instance an array
  // element while arrays are hidden.
  int objectiveRow = 0;
  for (int row = 0; row < ListBox1->count(); ++row)
    if (ItemVariable(ListBox1->item(row)) == MinMaxSetup.Variable) objectiveRow = row;
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(objectiveRow);
  int32_t kept = 0;
  const auto independent = MinMaxSetup.Independent;
  const int32_t count = SetupIndependentCount();
  // Restores at most as many choices as there are degrees of freedom: with three stored, all
  // listed and none the objective, and a freedom of 2, the first two are selected. Stored
  // variables that are no longer listed, or that are now the objective, are passed over.
  for (int32_t i = 0; i < count && kept < freedom; ++i)
    for (int row = 0; row < ListBox2->count(); ++row)
      if (ItemVariable(ListBox2->item(row)) == independent[i] &&
          independent[i] != ItemVariable(ListBox1->currentItem())) {
        ListBox2->item(row)->setSelected(true);
        ++kept;
      }
  MarkObjective();
  filling_ = false;
  // Writes the restored selection back, so that stored variables which could not be selected again
  // leave the setup as well.
  StoreSelection();
}

void TMinMaxDlg::FillList1() { FillList(ListBox1, candidates_, ShowArrays1CB->isChecked()); }
void TMinMaxDlg::FillList2() { FillList(ListBox2, candidates_, ShowArrays2CB->isChecked()); }

void TMinMaxDlg::MarkObjective() {
  // The objective stays listed, so that the items keep their places, but it
  // cannot be chosen as one of its own independent variables.
  const int16_t objective = ItemVariable(ListBox1->currentItem());
  for (int row = 0; row < ListBox2->count(); ++row) {
    QListWidgetItem* item = ListBox2->item(row);
    const bool isObjective = objective != 0 && ItemVariable(item) == objective;
    const Qt::ItemFlags choosable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Both flags are given back to the other items because one of them may have been the previous
    // objective. The masks leave an item's remaining flags as they were.
    item->setFlags(isObjective ? item->flags() & ~choosable : item->flags() | choosable);
  }
}

// All slots are zeroed first, so the chosen indexes stand at the front and no earlier choice
// survives behind them. Choices beyond the array's size are dropped.
void TMinMaxDlg::StoreSelection() {
  MinMaxSetup.Independent.fill(0);
  const std::vector<int16_t> chosen = SelectedVariables(ListBox2);
  for (std::size_t i = 0; i < chosen.size() && i < MinMaxSetup.Independent.size(); ++i)
    MinMaxSetup.Independent[i] = chosen[i];
}

// A new objective that was selected as an independent variable is deselected with a beep and the
// setup is stored again, before MarkObjective makes its item unselectable.
void TMinMaxDlg::ListBox1Click() {
  const int16_t objective = ItemVariable(ListBox1->currentItem());
  for (int row = 0; row < ListBox2->count(); ++row) {
    QListWidgetItem* item = ListBox2->item(row);
    if (item->isSelected() && ItemVariable(item) == objective) {
      platform::UI().Beep();
      // Keeps the deselection from running ListBox2Click.
      filling_ = true;
      item->setSelected(false);
      filling_ = false;
      StoreSelection();
    }
  }
  MarkObjective();
}

// Holds the selection to the degrees of freedom by giving up an older choice for the new one. With
// a freedom of 2, A and C selected and D clicked, A is dropped, being the topmost selected item
// that is not the current one. One item at most is dropped for each call.
void TMinMaxDlg::ListBox2Click() {
  filling_ = true;
  const int32_t freedom = Solver.DegreesOfFreedom;
  if (static_cast<int32_t>(SelectedVariables(ListBox2).size()) > freedom) {
    for (int row = 0; row < ListBox2->count(); ++row) {
      QListWidgetItem* item = ListBox2->item(row);
      if (item->isSelected() && item != ListBox2->currentItem()) {
        item->setSelected(false);
        break;
      }
    }
  }
  // This backs up the flags set by MarkObjective: should the objective be selected here all the
  // same, it is taken out again.
  const int16_t objective = ItemVariable(ListBox1->currentItem());
  for (int row = 0; row < ListBox2->count(); ++row) {
    QListWidgetItem* item = ListBox2->item(row);
    if (item->isSelected() && ItemVariable(item) == objective) {
      platform::UI().Beep();
      item->setSelected(false);
    }
  }
  filling_ = false;
  StoreSelection();
}

void TMinMaxDlg::BoundsBClick() {
  // The bounds editor takes its variables from the setup, not from the list, so the selection has
  // to be stored first. With nothing chosen no editor opens.
  StoreSelection();
  if (SetupIndependentCount() == 0) return;
  if (MinMaxHooks.EditBounds)
    MinMaxHooks.EditBounds();
  else
    EditIndependentBounds(this);
}

// Callers return straight after this, so the dialog stays open with the entry selected, ready to
// be typed over.
void TMinMaxDlg::FocusBadEntry(QLineEdit* edit) {
  edit->setFocus();
  edit->selectAll();
  platform::UI().Beep();
}

// MinMaxMode stays false until every check has passed and is set just before accept. Settings are
// stored along the way, so an OK that is refused further down keeps those already written.
void TMinMaxDlg::OKBtnClick() {
  Solver.MinMaxMode = false;
  if (TableMode) {
    TableRunSettings.UpdateGuesses = Update->isChecked();
    const int rows = std::max(1, Tables.TableRows[tkParametric]);
    int first = SpinFirst->value();
    // With 10 rows, 15 to 20 becomes 1 to 10, and 4 to 2 becomes 4 to 4. Resetting first keeps it
    // within the rows, so the lower bound given to clamp never exceeds the upper one.
    if (first > rows) first = 1;
    const int last = std::clamp(SpinLast->value(), first, std::max(first, rows));
    Tables.ParametricRunRange = {first, last};
  }
  MinMaxSetup.Maximize = !MinimizeB->isChecked();
  MinMaxSetup.Algorithm = Algorithm1->isChecked() ? 1 : 2;
  bool ok = false;
  const int calls = MaxItV->text().trimmed().toInt(&ok);
  // The limit is stored as int16_t, so 40000 is refused here instead of being changed by the cast
  // below.
  if (!ok || calls < 1 || calls > INT16_MAX) return FocusBadEntry(MaxItV);
  Extended tolerance = 0;
  if (!TryStrToFloatLocale(FromQString(TolV->text().trimmed()), tolerance))
    return FocusBadEntry(TolV);
  MinMaxSetup.MaxIterations = static_cast<int16_t>(calls);
  MinMaxSetup.Tolerance = tolerance;
  MinMaxSetup.Variable = ItemVariable(ListBox1->currentItem());
  AppState.ModelSaved = false;
  ShowArrays1 = ShowArrays1CB->isChecked();
  ShowArrays2 = ShowArrays2CB->isChecked();
  StoreSelection();
  const int32_t freedom = Solver.DegreesOfFreedom;
  // With a freedom of 2 and one variable chosen, the message is shown and the dialog stays open.
  if (SetupIndependentCount() < freedom) {
    ShowMessageBox(SelectIndependentText(freedom), 0, true);
    return;
  }
  if (!ValidateBounds()) return;
  Solver.MinMaxMode = true;
  accept();
}

void TMinMaxDlg::CancelBtnClick() { Solver.MinMaxMode = false; }

// Qt sends Escape and the window's close button through reject as well, so overriding it clears
// MinMaxMode for them just as for the Cancel button.
void TMinMaxDlg::reject() {
  CancelBtnClick();
  QDialog::reject();
}

// Edits the guess and limits of the independent variables stored in the setup. Returns true only
// when the dialog was accepted; without a main unit it returns false and shows nothing.
bool EditIndependentBounds(QWidget* parent) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return false;
  const int32_t n = SetupIndependentCount();
  QDialog dialog(parent);
  dialog.setWindowTitle("Variable Information");
  auto* layout = new QVBoxLayout(&dialog);
  auto* grid = new QTableWidget(n, 4, &dialog);
  grid->setHorizontalHeaderLabels({"Variable", "Guess", "Lower", "Upper"});
  grid->verticalHeader()->hide();
  // Values at or beyond the thresholds are shown as words, which the read lambda below accepts
  // again. The test comes before the cast because a double cannot hold numbers of that size.
  auto text = [](Extended x) {
    if (x <= -9.99E3998L) return QString("-infinity");
    if (x >= 9.99E3998L) return QString("infinity");
    return QString::number(static_cast<double>(x), 'g', 12);
  };
  for (int32_t i = 0; i < n; ++i) {
    const TVariableRecord& v = main->Variable(MinMaxSetup.Independent[i]);
    auto* name = new QTableWidgetItem(ToQString(DisplayVariableName(v.Name)));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    grid->setItem(i, 0, name);
    grid->setItem(i, 1, new QTableWidgetItem(text(v.Guess)));
    grid->setItem(i, 2, new QTableWidgetItem(text(v.Lower)));
    grid->setItem(i, 3, new QTableWidgetItem(text(v.Upper)));
  }
  grid->resizeColumnsToContents();
  layout->addWidget(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  auto read = [](const QString& s, Extended& value) {
    const QString t = s.trimmed().toLower();
    // The comma expression stores the value and then yields true as the result.
    if (t == "infinity" || t == "+infinity") return value = InfiniteValue, true;
    if (t == "-infinity") return value = -InfiniteValue, true;
    return TryStrToFloatLocale(FromQString(t), value);
  };
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // Every cell is parsed into rows before any variable is changed, so one unreadable entry
    // leaves them all as they were. The cursor then moves to that cell and the dialog stays open.
    // Column 0 holds the name, hence c + 1.
    std::vector<std::array<Extended, 3>> rows(n);
    for (int32_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c)
        if (!read(grid->item(i, c + 1)->text(), rows[i][c])) {
          grid->setCurrentCell(i, c + 1);
          grid->setFocus();
          platform::UI().Beep();
          return;
        }
    for (int32_t i = 0; i < n; ++i) {
      TVariableRecord& v = main->Variable(MinMaxSetup.Independent[i]);
      v.Guess = rows[i][0];
      v.Lower = rows[i][1];
      v.Upper = rows[i][2];
      // The current value follows the guess only within the limits: with 0 to 10, a guess of 5
      // becomes the value, while a guess of 12 leaves the value unchanged.
      if (v.Guess >= v.Lower && v.Guess <= v.Upper) v.Value = v.Guess;
    }
    AppState.ModelSaved = false;
    dialog.accept();
  });
  // exec returns only once the dialog is closed, so the locals that the accepted handler captures
  // by reference are still alive whenever it runs.
  return dialog.exec() == QDialog::Accepted;
}

void InstallMinMaxDialog(QWidget* parent) {
  // The hooks can outlive the parent widget. QPointer turns null when the widget is destroyed, and
  // a dialog opened after that simply has no parent.
  QPointer<QWidget> owner(parent);
  MinMaxHooks.Dialog = [owner](bool tableMode) {
    TMinMaxDlg dialog(owner, tableMode);
    return dialog.exec() == QDialog::Accepted;
  };
  MinMaxHooks.EditBounds = [owner] { EditIndependentBounds(owner); };
}

}  // namespace kyv
