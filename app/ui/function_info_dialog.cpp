// The Function Information dialog: built-in functions, property functions
// and library routines, with an example call to paste.

#include "app/ui/function_info_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/help_dialog.h"
#include "app/user_library.h"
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

// Both lists are sorted, so a row says nothing about which function or fluid it holds. Each item
// therefore carries its own table number under this role, and the outline's items carry their
// codes the same way.
constexpr int kIndexRole = Qt::UserRole;

// Gives the number stored on the current item, not its row. With nothing selected the result is
// -1, which no item holds, since the lists number from 1.
int32_t ItemIndex(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  return item ? item->data(kIndexRole).toInt() : -1;
}

// A saved row may no longer exist once a list has been made again. With 3 items a saved row of 7,
// or of -1, selects row 0 instead; an empty list is left without a selection.
void SelectRow(QListWidget* list, int row) {
  if (list->count() == 0) return;
  list->setCurrentRow(row >= 0 && row < list->count() ? row : 0);
}

bool AnyLibraryRoutine() {
  for (const auto& routine : Routines.RoutineTable)
    if (routine && routine->IsLibrary) return true;
  return false;
}

// A Module or Subprogram of a library that the list offers: one with
// variables to show.
bool ListedLibraryUnit(const TProgramUnit* unit) {
  return unit && unit->FromLibrary && !unit->ListedOrder.empty();
}

// Counting starts at unit 1 because unit 0 has no code of its own in the outline: 300 + 0 would be
// read as routine 300.
bool AnyLibraryUnit() {
  const auto& units = Model.ProgramUnitList;
  for (std::size_t u = 1; u < units.size(); ++u)
    if (ListedLibraryUnit(units[u].get())) return true;
  return false;
}

// Cuts after the last slash of either kind, so "lib/sub\a.txt" gives "a.txt"; a path without a
// slash comes back whole.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The Module or Subprogram of an outline item's data (above 300).
const TProgramUnit* LibraryUnit(int32_t data) {
  // The code 305 stands for ProgramUnitList[5]. Anything that does not lead to an entry from 1 up
  // gives null, and an entry that is itself empty does too, so callers test the result.
  const auto& units = Model.ProgramUnitList;
  const int32_t index = data - 300;
  if (index < 1 || index >= static_cast<int32_t>(units.size())) return nullptr;
  return units[static_cast<std::size_t>(index)].get();
}

// Routine codes count from 1, so code 1 is RoutineTable[0]. The codes 0 and -1 of library files
// fall outside the range and give null, which is how callers tell a file from a routine.
const TRoutineRecord* LibraryRoutine(int32_t data) {
  const auto& table = Routines.RoutineTable;
  if (data < 1 || data > 300 || data > static_cast<int32_t>(table.size())) return nullptr;
  return table[static_cast<std::size_t>(data - 1)].get();
}

// Holds a library file's help file name, beside the code under kIndexRole.
constexpr int kHelpRole = Qt::UserRole + 1;

}  // namespace

// Builds the controls and ties them together. A radio button's handler fills the lists for its
// Mode, a change of selection is saved and passed to SetExample, and SetExample sets the example
// and the state of the buttons that act on it. No list is filled here; that waits for
// FormActivate.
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
  AutoLoadBtn = new QPushButton("Auto Load", this);
  OKBtn->setDefault(true);
  // An auto-default button takes over the Enter key when it gets the focus. Turning that off on
  // the others leaves Enter with Paste.
  for (QPushButton* b : {HelpBtn, CancelBtn, View, FluidInfo, AutoLoadBtn})
    b->setAutoDefault(false);
  View->hide();
  AutoLoadBtn->hide();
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
  for (QPushButton* b : {OKBtn, HelpBtn, FluidInfo, View, AutoLoadBtn}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radios);
  layout->addLayout(lists, 1);
  layout->addLayout(example);
  layout->addLayout(buttons);
  resize(640, 400);

  // The clicked signal comes from the user's click and not from setChecked, so code that checks a
  // radio button itself must also call the handler, as FormActivate and AutoLoadBtnClick do.
  connect(Mathfunctions, &QRadioButton::clicked, this, &TFuncInfoDlg::MathfunctionsClick);
  connect(ThermoFunctions, &QRadioButton::clicked, this, &TFuncInfoDlg::ThermoFunctionsClick);
  connect(Userlibrary, &QRadioButton::clicked, this, &TFuncInfoDlg::UserlibraryClick);
  connect(Externalfunctions, &QRadioButton::clicked, this, &TFuncInfoDlg::ExternalfunctionsClick);
  connect(HelpBtn, &QPushButton::clicked, this, &TFuncInfoDlg::HelpBtnClick);
  connect(FluidInfo, &QPushButton::clicked, this, &TFuncInfoDlg::FluidInfoClick);
  // The row is saved under the current Mode, so the math and property functions, which share this
  // list, each keep their own selection. This relies on Mode being set, and the signals blocked,
  // while the list is refilled.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    savedIndex_[static_cast<std::size_t>(Mode)] = row;
    SetExample();
  });
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this](int row) {
    savedSubstance_ = row;
    SetExample();
  });
  connect(Outline1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    // The position in the outline, counted over every item, is what a
    // later showing selects again.
    int32_t index = 0;
    // The iterator visits a parent before its children. If the first file holds two routines, the
    // second file has position 3. UserlibraryClick counts the same way when it restores the
    // selection.
    for (QTreeWidgetItemIterator it(Outline1); *it && *it != current; ++it) ++index;
    if (current && (Mode == 3 || Mode == 4)) savedIndex_[static_cast<std::size_t>(Mode)] = index;
    SetExample();
  });
  connect(View, &QPushButton::clicked, this, &TFuncInfoDlg::ViewClick);
  connect(AutoLoadBtn, &QPushButton::clicked, this, &TFuncInfoDlg::AutoLoadBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &TFuncInfoDlg::PasteClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The handlers call this before their early return, so the right controls show even when the list
// is not made again. View is only hidden here; SetExample shows it, for library routines alone.
void TFuncInfoDlg::ShowControls(bool list1, bool list2, bool outline) {
  ListBox1->setVisible(list1);
  ListBox2->setVisible(list2);
  FluidInfo->setVisible(list2);
  Outline1->setVisible(outline);
  // Library and external routines come from the files Auto Load chooses.
  AutoLoadBtn->setVisible(outline);
  if (!outline) View->hide();
}

void TFuncInfoDlg::FormActivate() {
  Userlibrary->setEnabled(AnyLibraryRoutine() || AnyLibraryUnit());
  Externalfunctions->setEnabled(!ExternalRoutines.ExternalFunctionList.empty() ||
                                !ExternalRoutines.ExternalProcedureList.empty());
  // Each handler returns early when Mode is already its own. Setting Mode to 0 makes the chosen
  // one fill its list anew, while the saved copy still tells which one to call.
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
    // Reached on the first showing, when Mode is 0, and also when the last showing was of library
    // or external routines and there are none now.
    Mathfunctions->setChecked(true);
    MathfunctionsClick();
  }
}

// A second click on the checked radio button changes nothing, as Mode is already 1. Otherwise the
// list is filled again and the row saved for this Mode is selected.
void TFuncInfoDlg::MathfunctionsClick() {
  ShowControls(true, false, false);
  if (Mode == 1) return;
  Mode = 1;
  // Without the block, clearing and filling the list would report row changes and overwrite
  // savedIndex_[1] before it is used. The block lasts to the end of the method, so the selection
  // made below goes unreported and SetExample has to be called by hand.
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

// Fills both lists, since a property example needs a function and a fluid. The fluid's row is kept
// in savedSubstance_, apart from the rows saved by Mode.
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
  // Fluids are numbered from 1, and entry 0 of the table is not listed. Both limits hold: with a
  // FluidCount of 10 and a table of 8 entries, the loop ends after fluid 7.
  for (int32_t i = 1; i <= PropertyTables.FluidCount && i < static_cast<int32_t>(fluids.size()); ++i) {
    auto* item = new QListWidgetItem(ToQString(fluids[static_cast<std::size_t>(i)].Name));
    item->setData(kIndexRole, i);
    ListBox2->addItem(item);
  }
  SelectRow(ListBox1, savedIndex_[2]);
  SelectRow(ListBox2, savedSubstance_);
  SetExample();
}

// Builds the outline in two passes: the files first, so that each can be found by name, then the
// routines and units, which are hung under them. The saved position is looked up last, as it
// counts over the finished tree.
void TFuncInfoDlg::UserlibraryClick() {
  ShowControls(false, false, true);
  if (Mode == 3) return;
  Mode = 3;
  const QSignalBlocker block(Outline1);
  Outline1->clear();
  // Each library file, then its routines and units under it; one from a
  // file not listed (a file of a single routine) stands alone.
  QHash<QString, QTreeWidgetItem*> files;
  for (const std::string& entry : UserLibrary.LibraryFileList) {
    // Auto Load marks a file it unloaded with a "~" at the end.
    if (!entry.empty() && entry.back() == '~' && std::count(entry.begin(), entry.end(), '~') == 1)
      continue;
    // An entry is a path, optionally followed by the character 1 and the name of a help file.
    // Without that character, find gives npos and substr takes the whole entry as the path.
    const std::size_t mark = entry.find('\x01');
    const std::string path = entry.substr(0, mark);
    const std::string help = mark == std::string::npos ? std::string() : entry.substr(mark + 1);
    const QString name = ToQString(FileNameOf(path));
    auto* item = new QTreeWidgetItem(Outline1, {name});
    // A file with help gets -1, which SelectedHelpFile takes as the sign to read kHelpRole; 0
    // means a file with nothing to open. Neither is a routine's code, so neither yields an
    // example.
    item->setData(0, kIndexRole, help.empty() ? 0 : -1);
    item->setData(0, kHelpRole, ToQString(help));
    // The key is the bare file name in capitals. The lookup below shortens and capitalizes a
    // routine's LibraryFile in the same way, so differences in folder or case do not part a
    // routine from its file.
    files.insert(name.toUpper(), item);
  }
  auto add = [this, &files](const std::string& name, const std::string& file, int data) {
    QTreeWidgetItem* parent =
        file.empty() ? nullptr : files.value(ToQString(FileNameOf(file)).toUpper());
    auto* item = parent ? new QTreeWidgetItem(parent, {ToQString(name)})
                        : new QTreeWidgetItem(Outline1, {ToQString(name)});
    item->setData(0, kIndexRole, data);
  };
  const auto& table = Routines.RoutineTable;
  // Empty slots, routines that are not from a library and private ones are passed over, but they
  // still count: the code is the place in the table plus 1, as LibraryRoutine expects.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] && table[i]->IsLibrary && !table[i]->Private)
      add(table[i]->Name, table[i]->LibraryFile, static_cast<int>(i + 1));
  const auto& units = Model.ProgramUnitList;
  // The offset of 300 keeps units apart from routines in the one number an item holds; unit 2
  // becomes 302, and LibraryUnit takes the offset off again.
  for (std::size_t u = 1; u < units.size(); ++u)
    if (ListedLibraryUnit(units[u].get()) && !units[u]->Private)
      add(units[u]->Name, units[u]->LibraryFile, 300 + static_cast<int>(u));
  Outline1->expandAll();
  // Walks to the item at the saved position. If the outline has become shorter, say 3 items for a
  // saved position of 5, the iterator runs out and the first item is taken; an empty outline gets
  // no selection.
  int32_t index = 0;
  QTreeWidgetItemIterator it(Outline1);
  while (*it && index < savedIndex_[3]) ++it, ++index;
  if (!*it) it = QTreeWidgetItemIterator(Outline1);
  if (*it) Outline1->setCurrentItem(*it);
  SetExample();
}

void TFuncInfoDlg::ExternalfunctionsClick() {
  ShowControls(false, false, true);
  if (Mode == 4) return;
  Mode = 4;
  const QSignalBlocker block(Outline1);
  Outline1->clear();
  // The items below hold indexes into this list, so it is replaced only together with the outline.
  // The codes count from 0 here: 0 is the first external routine, whereas in the library outline
  // it is a file.
  externals_ = ExternalRoutineItems();
  // Each routine under its library's file; one built into the program stands alone.
  QHash<QString, QTreeWidgetItem*> files;
  for (std::size_t i = 0; i < externals_.size(); ++i) {
    const TExternalRoutineItem& routine = externals_[i];
    QTreeWidgetItem* parent = nullptr;
    // A file's item is made when its first routine turns up, and later routines of that file find
    // it through the map. Its code of -1 marks it as no routine.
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

int32_t TFuncInfoDlg::SelectedData() const {
  const QTreeWidgetItem* item = Outline1->currentItem();
  return item ? item->data(0, kIndexRole).toInt() : 0;
}

// How the code is read depends on Mode. For a library routine or unit, a HelpFile of two
// characters or fewer counts as none, and the library file itself is given instead.
std::string TFuncInfoDlg::SelectedHelpFile() const {
  const QTreeWidgetItem* item = Outline1->currentItem();
  if (!item) return {};
  const int n = item->data(0, kIndexRole).toInt();
  if (Mode == 3) {
    if (n < 0) return FromQString(item->data(0, kHelpRole).toString());
    if (const TProgramUnit* unit = n > 300 ? LibraryUnit(n) : nullptr)
      return unit->HelpFile.size() > 2 ? unit->HelpFile : unit->LibraryFile;
    const TRoutineRecord* r = LibraryRoutine(n);
    if (!r || r->LibraryFile.empty()) return {};
    return r->HelpFile.size() > 2 ? r->HelpFile : r->LibraryFile;
  }
  if (Mode == 4 && n >= 0 && n < static_cast<int>(externals_.size())) {
    const TExternalRoutineItem& e = externals_[static_cast<std::size_t>(n)];
    // Index points into the procedure list or the function list, as Procedure tells, and is used
    // without a check. The outline must therefore be made again whenever those lists change.
    if (e.Procedure) return ExternalRoutines.ExternalProcedureList[static_cast<std::size_t>(e.Index)].HelpFile;
    return ExternalRoutines.ExternalFunctionList[static_cast<std::size_t>(e.Index)].HelpFile;
  }
  return {};
}

// The sign of the result matters to its callers: above 0 means the program's help, below 0 a user
// fluid's text, and 0 no help, which is also the answer when no fluid is selected.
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
  // Negative numbers count the user texts from 1, so -1 is texts[0] and -3 is texts[2], which
  // needs at least three texts.
  if (help < 0 && -help <= static_cast<int32_t>(texts.size()))
    ShowMessageBox(texts[static_cast<std::size_t>(-help - 1)], 1, false);
  else if (help > 0 && OpenProgramHelp)
    OpenProgramHelp();
}

// Brings everything that depends on the selection up to date: the example, the file for View Code
// and the state of the buttons. Whatever changes the selection or the Mode has to end here.
void TFuncInfoDlg::SetExample() {
  std::string example;
  // Cleared first, as only a library routine or unit sets it again. Otherwise View Code could open
  // the file of an earlier selection.
  viewFile_.clear();
  switch (Mode) {
    case 1:
      example = MathFunctionExample(ItemIndex(ListBox1));
      break;
    case 2:
      if (ItemIndex(ListBox2) >= 0) example = PropertyExample(ItemIndex(ListBox1), ItemIndex(ListBox2));
      break;
    case 3: {
      if (!Outline1->currentItem()) {
        example = "There are no KYV library files.";
        break;
      }
      const int32_t n = SelectedData();
      // A code up to 300 makes unit null, and the routine table is tried next. For a file's code
      // both are null, so the example stays empty and Paste is disabled.
      if (const TProgramUnit* unit = n > 300 ? LibraryUnit(n) : nullptr) {
        viewFile_ = unit->LibraryFile;
        example = LibraryUnitExample(unit->HeaderText);
      } else if (const TRoutineRecord* r = LibraryRoutine(n)) {
        viewFile_ = r->LibraryFile;
        example = LibraryRoutineExample(r->HeaderText, r->ColonPosition, r->OutputCount,
                                        !r->LibraryFile.empty());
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
  View->setVisible(Mode == 3);
  View->setEnabled(Mode == 3 && SelectedData() > 0 && !viewFile_.empty());
  Example->setText(ToQString(WithListSeparator(example)));
  // Only a call can be pasted into the equations, not a note that there is none.
  OKBtn->setEnabled(!example.empty() && example != " " && example != "not available" &&
                    example != "not applicable" && example != "no example available" &&
                    example.rfind("There are no", 0) != 0);
}

void TFuncInfoDlg::ViewClick() {
  if (viewFile_.empty() || !ShowHelpRequest) return;
  THelpRequest request;
  request.FileName = viewFile_;
  request.Topic = viewFile_;  // the listing's caption names the file
  request.ListingMode = true;
  request.JoinLines = false;
  // The listing opens at the routine's header: the example without its CALL.
  std::string header = FromQString(Example->text());
  if (header.rfind("CALL ", 0) == 0) header.erase(0, 5);
  request.SearchText = header;
  ShowHelpRequest(request);
}

void TFuncInfoDlg::AutoLoadBtnClick() {
  if (!ChooseAutoLoad || !ChooseAutoLoad()) return;
  // What is loaded has changed: the library's list is made again.
  Userlibrary->setEnabled(AnyLibraryRoutine() || AnyLibraryUnit());
  Externalfunctions->setEnabled(!ExternalRoutines.ExternalFunctionList.empty() ||
                                !ExternalRoutines.ExternalProcedureList.empty());
  // Mode is usually 3 at this point, and UserlibraryClick would return without reading the new
  // library. Setting 0 forces the outline to be made again.
  Mode = 0;
  Userlibrary->setChecked(true);
  UserlibraryClick();
}

// Passes on the field's text, with anything the user changed in it. The clipboard gets it as well,
// so it can still be pasted by hand when PasteIntoEquations is not set.
void TFuncInfoDlg::PasteClick() {
  const std::string text = FromQString(Example->text());
  QApplication::clipboard()->setText(Example->text());
  if (PasteIntoEquations) PasteIntoEquations(text);
  accept();
}

}  // namespace kyv
