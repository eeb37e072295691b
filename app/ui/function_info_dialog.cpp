// The Function Information dialog: built-in functions, property functions
// and library routines, with an example call to paste.

#include "app/ui/function_info_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "compiler/function_info.h"
#include "core/builtin_functions.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

constexpr int kIndexRole = Qt::UserRole;

int32_t ItemIndex(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item ? item->data(kIndexRole).toInt() : -1;
}

void SelectRow(QListWidget* list, int row) {
  if (list->count() == 0) return;
  list->setCurrentRow(row >= 0 && row < list->count() ? row : 0);
}

bool AnyLibraryRoutine() {
  for (const auto& routine : Routines.RoutineTable)
    if (routine && routine->IsLibrary) return true;
  return false;
}

}  // namespace

TFuncInfoDlg::TFuncInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Function Information");
  Mathfunctions = new QRadioButton("Math functions", this);
  ThermoFunctions = new QRadioButton("Fluid properties", this);
  Userlibrary = new QRadioButton("KYV library routines", this);
  Externalfunctions = new QRadioButton("External routines", this);
  SolidLiquidRB = new QRadioButton("Solid/liquid properties", this);
  ListBox1 = new QListWidget(this);
  ListBox2 = new QListWidget(this);
  ListBox1->setSortingEnabled(true);
  ListBox2->setSortingEnabled(true);
  Outline1 = new QTreeWidget(this);
  Outline1->setHeaderHidden(true);
  Example = new QLineEdit(this);
  OKBtn = new QPushButton("Paste", this);
  HelpBtn = new QPushButton("Function Info", this);
  CancelBtn = new QPushButton("Done", this);
  View = new QPushButton("View Code", this);
  FluidInfo = new QPushButton("Fluid Info", this);
  OKBtn->setDefault(true);
  for (QPushButton* b : {HelpBtn, CancelBtn, View, FluidInfo}) b->setAutoDefault(false);
  // The help of functions and substances comes with the help window.
  HelpBtn->setEnabled(false);
  FluidInfo->setEnabled(false);
  View->hide();
  // External routine libraries and the solid/liquid data are not loaded by
  // this program yet, so there is nothing to list there.
  Externalfunctions->setEnabled(false);
  SolidLiquidRB->setEnabled(false);

  auto* radios = new QHBoxLayout;
  for (QRadioButton* r : {Mathfunctions, ThermoFunctions, Userlibrary, Externalfunctions, SolidLiquidRB})
    radios->addWidget(r);
  auto* lists = new QHBoxLayout;
  lists->addWidget(ListBox1, 3);
  lists->addWidget(Outline1, 3);
  lists->addWidget(ListBox2, 2);
  auto* example = new QHBoxLayout;
  example->addWidget(new QLabel("Ex:", this));
  example->addWidget(Example, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {OKBtn, HelpBtn, FluidInfo, View}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radios);
  layout->addLayout(lists, 1);
  layout->addLayout(example);
  layout->addLayout(buttons);
  resize(640, 400);

  connect(Mathfunctions, &QRadioButton::clicked, this, &TFuncInfoDlg::MathfunctionsClick);
  connect(ThermoFunctions, &QRadioButton::clicked, this, &TFuncInfoDlg::ThermoFunctionsClick);
  connect(Userlibrary, &QRadioButton::clicked, this, &TFuncInfoDlg::UserlibraryClick);
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    savedIndex_[static_cast<std::size_t>(Mode)] = row;
    SetExample();
  });
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) {
    savedSubstance_ = row;
    SetExample();
  });
  connect(Outline1, &QTreeWidget::currentItemChanged, this, [this] { SetExample(); });
  connect(OKBtn, &QPushButton::clicked, this, &TFuncInfoDlg::PasteClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFuncInfoDlg::ShowControls(bool list1, bool list2, bool outline) {
  ListBox1->setVisible(list1);
  ListBox2->setVisible(list2);
  FluidInfo->setVisible(list2);
  Outline1->setVisible(outline);
}

void TFuncInfoDlg::FormActivate() {
  Userlibrary->setEnabled(AnyLibraryRoutine());
  const int32_t mode = Mode;
  Mode = 0;
  // The lists follow the unit system and the library, which may have changed.
  if (mode == 2) {
    ThermoFunctions->setChecked(true);
    ThermoFunctionsClick();
  } else if (mode == 3 && Userlibrary->isEnabled()) {
    Userlibrary->setChecked(true);
    UserlibraryClick();
  } else {
    Mathfunctions->setChecked(true);
    MathfunctionsClick();
  }
}

void TFuncInfoDlg::MathfunctionsClick() {
  ShowControls(true, false, false);
  if (Mode == 1) return;
  Mode = 1;
  const QSignalBlocker block(ListBox1);
  ListBox1->clear();
  for (int32_t i = 1; i <= kBuiltInFunctionCount; ++i) {
    auto* item = new QListWidgetItem(ToQString(BuiltInFunction(i).Name));
    item->setData(kIndexRole, i);
    ListBox1->addItem(item);
  }
  SelectRow(ListBox1, savedIndex_[1]);
  SetExample();
}

void TFuncInfoDlg::ThermoFunctionsClick() {
  ShowControls(true, true, false);
  if (Mode == 2) return;
  Mode = 2;
  const QSignalBlocker block1(ListBox1);
  const QSignalBlocker block2(ListBox2);
  ListBox1->clear();
  ListBox2->clear();
  for (int32_t i = 1; i <= kPropertyFunctionCount; ++i) {
    auto* item = new QListWidgetItem(ToQString(PropertyFunctionListText(i, UnitSystem)));
    item->setData(kIndexRole, i);
    ListBox1->addItem(item);
  }
  const auto& fluids = PropertyTables.FluidTable;
  for (int32_t i = 1; i <= PropertyTables.FluidCount && i < static_cast<int32_t>(fluids.size()); ++i) {
    auto* item = new QListWidgetItem(ToQString(fluids[static_cast<std::size_t>(i)].Name));
    item->setData(kIndexRole, i);
    ListBox2->addItem(item);
  }
  SelectRow(ListBox1, savedIndex_[2]);
  SelectRow(ListBox2, savedSubstance_);
  SetExample();
}

void TFuncInfoDlg::UserlibraryClick() {
  ShowControls(false, false, true);
  if (Mode == 3) return;
  Mode = 3;
  const QSignalBlocker block(Outline1);
  Outline1->clear();
  const auto& table = Routines.RoutineTable;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!table[i] || !table[i]->IsLibrary) continue;
    auto* item = new QTreeWidgetItem(Outline1, {ToQString(table[i]->Name)});
    item->setData(0, kIndexRole, static_cast<int>(i + 1));
  }
  if (Outline1->topLevelItemCount() > 0) Outline1->setCurrentItem(Outline1->topLevelItem(0));
  SetExample();
}

void TFuncInfoDlg::SetExample() {
  std::string example;
  switch (Mode) {
    case 1:
      example = MathFunctionExample(ItemIndex(ListBox1));
      break;
    case 2:
      if (ItemIndex(ListBox2) >= 0) example = PropertyExample(ItemIndex(ListBox1), ItemIndex(ListBox2));
      break;
    case 3: {
      const QTreeWidgetItem* item = Outline1->currentItem();
      if (!item) {
        example = "There are no KYV library files.";
        break;
      }
      const int n = item->data(0, kIndexRole).toInt();
      const auto& table = Routines.RoutineTable;
      if (n >= 1 && n <= static_cast<int>(table.size()) && table[static_cast<std::size_t>(n - 1)]) {
        const TRoutineRecord& r = *table[static_cast<std::size_t>(n - 1)];
        // Where a library routine came from is not kept with it yet.
        example = LibraryRoutineExample(r.HeaderText, 0, r.OutputCount, false);
      }
      break;
    }
    default:
      break;
  }
  Example->setText(ToQString(WithListSeparator(example)));
  // Only a call can be pasted into the equations, not a note that there is none.
  OKBtn->setEnabled(!example.empty() && example != "not available" && example != "not applicable" &&
                    example.rfind("There are no", 0) != 0);
}

void TFuncInfoDlg::PasteClick() {
  const std::string text = FromQString(Example->text());
  QApplication::clipboard()->setText(Example->text());
  if (PasteIntoEquations) PasteIntoEquations(text);
  accept();
}

}  // namespace kyv
