// The Function Information dialog: built-in functions, property functions
// and library routines, with an example call to paste.

#include "app/ui/function_info_dialog.h"
#include "app/ui/help_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "compiler/function_info.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/unit_system.h"
#include "model/external_routines.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "platform/qt/qt_text.h"
#include "solver/external_calls.h"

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
  View->hide();
  // The solid/liquid data are not loaded by this program, so there is
  // nothing to list there.
  SolidLiquidRB->setEnabled(false);
  ShowHelpRequest = [this](const THelpRequest& request) { ShowHelp(this, request); };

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
  connect(Externalfunctions, &QRadioButton::clicked, this, &TFuncInfoDlg::ExternalfunctionsClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TFuncInfoDlg::HelpBtnClick);
  connect(FluidInfo, &QPushButton::clicked, this, &TFuncInfoDlg::FluidInfoClick);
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
  Externalfunctions->setEnabled(!ExternalRoutines.ExternalFunctionList.empty() ||
                                !ExternalRoutines.ExternalProcedureList.empty());
  const int32_t mode = Mode;
  Mode = 0;
  // The lists follow the unit system and the library, which may have changed.
  if (mode == 2) {
    ThermoFunctions->setChecked(true);
    ThermoFunctionsClick();
  } else if (mode == 3 && Userlibrary->isEnabled()) {
    Userlibrary->setChecked(true);
    UserlibraryClick();
  } else if (mode == 4 && Externalfunctions->isEnabled()) {
    Externalfunctions->setChecked(true);
    ExternalfunctionsClick();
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

void TFuncInfoDlg::ExternalfunctionsClick() {
  ShowControls(false, false, true);
  if (Mode == 4) return;
  Mode = 4;
  const QSignalBlocker block(Outline1);
  Outline1->clear();
  externals_ = ExternalRoutineItems();
  // Each routine under its library's file; one built into the program stands alone.
  QHash<QString, QTreeWidgetItem*> files;
  for (std::size_t i = 0; i < externals_.size(); ++i) {
    const TExternalRoutineItem& routine = externals_[i];
    QTreeWidgetItem* parent = nullptr;
    if (!routine.File.empty()) {
      const QString file = ToQString(routine.File);
      parent = files.value(file.toUpper());
      if (!parent) {
        parent = new QTreeWidgetItem(Outline1, {file});
        parent->setData(0, kIndexRole, -1);
        files.insert(file.toUpper(), parent);
      }
    }
    auto* item = parent ? new QTreeWidgetItem(parent, {ToQString(routine.Name)})
                        : new QTreeWidgetItem(Outline1, {ToQString(routine.Name)});
    item->setData(0, kIndexRole, static_cast<int>(i));
  }
  Outline1->expandAll();
  // The first routine, not its file, so that an example shows at once.
  QTreeWidgetItemIterator it(Outline1);
  while (*it && (*it)->data(0, kIndexRole).toInt() < 0) ++it;
  if (*it) Outline1->setCurrentItem(*it);
  SetExample();
}

std::string TFuncInfoDlg::SelectedHelpFile() const {
  const QTreeWidgetItem* item = Outline1->currentItem();
  if (!item) return {};
  const int n = item->data(0, kIndexRole).toInt();
  if (Mode == 3) {
    const auto& table = Routines.RoutineTable;
    if (n < 1 || n > static_cast<int>(table.size()) || !table[static_cast<std::size_t>(n - 1)]) return {};
    const TRoutineRecord& r = *table[static_cast<std::size_t>(n - 1)];
    return r.HelpFile.size() > 2 ? r.HelpFile : r.LibraryFile;
  }
  if (Mode == 4 && n >= 0 && n < static_cast<int>(externals_.size())) {
    const TExternalRoutineItem& e = externals_[static_cast<std::size_t>(n)];
    if (e.Procedure) return ExternalRoutines.ExternalProcedureList[static_cast<std::size_t>(e.Index)].HelpFile;
    return ExternalRoutines.ExternalFunctionList[static_cast<std::size_t>(e.Index)].HelpFile;
  }
  return {};
}

int32_t TFuncInfoDlg::SelectedFluidHelp() const {
  const int32_t fluid = ItemIndex(ListBox2);
  const auto& fluids = PropertyTables.FluidTable;
  if (fluid < 1 || fluid >= static_cast<int32_t>(fluids.size())) return 0;
  return fluids[static_cast<std::size_t>(fluid)].HelpContext;
}

void TFuncInfoDlg::HelpBtnClick() {
  if (Mode == 1 || Mode == 2) {
    if (OpenProgramHelp) OpenProgramHelp();
    return;
  }
  const std::string file = SelectedHelpFile();
  if (file.empty() || !ShowHelpRequest) return;
  THelpRequest request;
  request.FileName = file;
  ShowHelpRequest(request);
}

void TFuncInfoDlg::FluidInfoClick() {
  const int32_t help = SelectedFluidHelp();
  const auto& texts = PropertyTables.UserFluidHelpTexts;
  if (help < 0 && -help <= static_cast<int32_t>(texts.size()))
    ShowMessageBox(texts[static_cast<std::size_t>(-help - 1)], 1, false);
  else if (help > 0 && OpenProgramHelp)
    OpenProgramHelp();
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
    case 4: {
      const QTreeWidgetItem* item = Outline1->currentItem();
      const int n = item ? item->data(0, kIndexRole).toInt() : -1;
      if (externals_.empty())
        example = "There are no external library routines";
      else if (n >= 0 && n < static_cast<int>(externals_.size()))
        example = ExternalRoutineExample(externals_[static_cast<std::size_t>(n)]);
      else
        example = " ";  // a file
      break;
    }
    default:
      break;
  }
  // Help there is to open, and a fluid whose help is known.
  const int32_t fluidHelp = Mode == 2 ? SelectedFluidHelp() : 0;
  const auto& fluidTexts = PropertyTables.UserFluidHelpTexts;
  FluidInfo->setEnabled((fluidHelp > 0 && OpenProgramHelp) ||
                        (fluidHelp < 0 && -fluidHelp <= static_cast<int32_t>(fluidTexts.size())));
  HelpBtn->setEnabled(((Mode == 1 || Mode == 2) && OpenProgramHelp) ||
                      ((Mode == 3 || Mode == 4) && !SelectedHelpFile().empty()));
  Example->setText(ToQString(WithListSeparator(example)));
  // Only a call can be pasted into the equations, not a note that there is none.
  OKBtn->setEnabled(!example.empty() && example != " " && example != "not available" &&
                    example != "not applicable" && example != "no example available" &&
                    example.rfind("There are no", 0) != 0);
}

void TFuncInfoDlg::PasteClick() {
  const std::string text = FromQString(Example->text());
  QApplication::clipboard()->setText(Example->text());
  if (PasteIntoEquations) PasteIntoEquations(text);
  accept();
}

}  // namespace kyv
