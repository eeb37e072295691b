// The Variable Information dialog: a unit's variables in an editable grid,
// with renames at OK and the .VAR files.

#include "results/ui/var_info_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "compiler/compile_driver.h"
#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/kyv_types.h"
#include "core/number_format.h"
#include "core/string_values.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "platform/qt/fixed_dialog.h"
#include "platform/qt/gform.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "printing/print_engine.h"
#include "printing/var_info_print.h"
#include "results/display_format.h"
#include "results/ui/info_grid.h"
#include "results/var_info_file.h"
#include "results/variable_rename.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"

namespace kyv {

// RunVariableInfoForEquation raises this before it builds the dialog and lowers it afterwards. The
// constructor reads it to keep the module picker hidden, so it must be set before construction.
bool VarInfoSubsetMode = false;
// -1 means that no size is remembered yet. OKBtnClick stores both numbers once it succeeds, and
// the constructor applies them only when both are above zero, so a size left by Cancel is not
// kept.
int32_t VarInfoDlgHeight = -1;
int32_t VarInfoDlgWidth = -1;

namespace {

// Changes only the ASCII letters a to z and leaves other bytes as they are, so multi-byte
// characters survive unbroken.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A closing bracket at the end marks an array element: T[3] is one, T is not, and an empty name is
// not.
bool IsElement(const std::string& name) { return !name.empty() && name.back() == ']'; }
// Cuts at the first bracket, so T[3] gives T. Without a bracket find returns npos and the whole
// name comes back.
std::string BaseName(const std::string& name) { return name.substr(0, name.find('[')); }

// Shift and Ctrl held together extend an edit from the edited row down to the last listed row.
bool ShiftCtrl(Qt::KeyboardModifiers m) {
  return m.testFlag(Qt::ShiftModifier) && m.testFlag(Qt::ControlModifier);
}


}  // namespace

// The order matters here: the widgets come first, then the units with their backups, then the
// signal connections, and the first fill of the grid comes last because it needs them.
TVarInfoDlg::TVarInfoDlg(QWidget* parent) : QDialog(parent) {
  KeepResizable(*this);
  setObjectName("VarInfoDlg");
  setWindowTitle(QStringLiteral("Variable Information"));
  setMinimumSize(584, 200);
  resize(618, 373);
  // SetSize points the model's current unit at whichever unit is shown, so the one found here is
  // kept for the destructor to put back.
  savedUnit_ = Model.CurrentProgramUnit;

  auto* top = new QHBoxLayout;
  ShowArrayElmtsCB = new QCheckBox(QStringLiteral("Show array variables"), this);
  ShowArrayElmtsCB->setChecked(true);
  ShowStringVarsCB = new QCheckBox(QStringLiteral("Show string variables"), this);
  Module = new QLabel(QStringLiteral("Module"), this);
  BlocksBox = new QComboBox(this);
  OpenVarInfoFile = new QToolButton(this);
  OpenVarInfoFile->setText(QStringLiteral("Open"));
  OpenVarInfoFile->setToolTip(QStringLiteral("Open Variable Info file"));
  SaveVarInfoFile = new QToolButton(this);
  SaveVarInfoFile->setText(QStringLiteral("Save"));
  SaveVarInfoFile->setToolTip(QStringLiteral("Save Variable Info file"));
  top->addWidget(ShowArrayElmtsCB);
  top->addWidget(ShowStringVarsCB);
  top->addStretch();
  top->addWidget(Module);
  top->addWidget(BlocksBox);
  top->addStretch();
  top->addWidget(OpenVarInfoFile);
  top->addWidget(SaveVarInfoFile);

  Grid = new TInfoGrid(0, 8, this);
  Grid->setObjectName("Grid");
  Grid->setHorizontalHeaderLabels({"Variable", "Guess", "Lower", "Upper", "Display", "", "", "Units"});
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(18);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  // The digits and format columns are 18 pixels, below the header's usual
  // least width: without this they grow and push Units out of sight.
  Grid->horizontalHeader()->setMinimumSectionSize(18);
  Grid->setColumnWidth(0, 110);
  for (int c : {1, 2, 3}) Grid->setColumnWidth(c, 86);
  Grid->setColumnWidth(4, 54);
  for (int c : {5, 6}) Grid->setColumnWidth(c, 18);
  Grid->horizontalHeader()->setStretchLastSection(true);

  auto* bottom = new QHBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  PrintBtn = new QPushButton(QStringLiteral("Print"), this);
  Update = new QPushButton(QStringLiteral("Update"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  for (QPushButton* b : {OKBtn, PrintBtn, Update, CancelBtn}) {
    bottom->addStretch();
    bottom->addWidget(b);
  }
  bottom->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Grid);
  layout->addLayout(bottom);

  StyleMenu = new QMenu(this);
  // The numbers are the codes stored in a variable's Format. They are also set as the action's
  // data, which CellClicked compares with the variable to tick the current choice.
  const std::pair<const char*, int> styles[] = {{"&Auto", 3}, {"&Fixed decimal", 1}, {"&Exponential format", 0}};
  for (auto [caption, style] : styles) {
    QAction* a = StyleMenu->addAction(QString::fromLatin1(caption));
    a->setCheckable(true);
    a->setData(style);
    // menuRow_ is read when the action fires, not when the menu is built, so one menu serves the
    // whole grid. CellClicked must set the row before it opens the menu.
    connect(a, &QAction::triggered, this, [this, style = style] {
      ChooseStyle(menuRow_, style, QApplication::keyboardModifiers());
    });
  }
  DigitMenu = new QMenu(this);
  for (int d = 0; d <= 9; ++d) {
    QAction* a = DigitMenu->addAction(QString::number(d));
    a->setCheckable(true);
    a->setData(d);
    connect(a, &QAction::triggered, this,
            [this, d] { ChooseDigits(menuRow_, d, QApplication::keyboardModifiers()); });
  }
  ShowMenu = new QMenu(this);
  const std::pair<const char*, int> shows[] = {{"Normal", 1}, {"Underline", 2}, {"Bold", 3}, {"Boxed", 4}};
  for (auto [caption, show] : shows) {
    QAction* a = ShowMenu->addAction(QString::fromLatin1(caption));
    a->setCheckable(true);
    a->setData(show);
    connect(a, &QAction::triggered, this, [this, show = show] { ChooseDisplay(menuRow_, show); });
  }
  ShowMenu->addSeparator();
  QAction* hidden = ShowMenu->addAction(QStringLiteral("Hidden"));
  hidden->setCheckable(true);
  hidden->setData(0);
  connect(hidden, &QAction::triggered, this, [this] { ChooseDisplay(menuRow_, 0); });

  // Units offered: the main program and every unit of this compile.
  for (const auto& unit : Model.ProgramUnitList) {
    // A unit other than the main program is offered only if it is in use or came from a library.
    if (!unit || (unit.get() != Model.MainProgramUnit && !unit->InUse && !unit->FromLibrary)) continue;
    // The records as they stood at opening. Later steps compare entry k of this copy with entry k
    // of ListedOrder to find what was edited, and Cancel writes the copy back, so the listed order
    // must stay the same while the dialog is open.
    std::vector<TVariableRecord> copy;
    for (int16_t index : unit->ListedOrder)
      if (index > 0 && index <= unit->VariableCount()) copy.push_back(unit->Variable(index));
    backups_[unit.get()] = std::move(copy);
    units_.push_back(unit.get());
    BlocksBox->addItem(ToQString(unit->Name));
  }
  const bool choose = units_.size() > 1 && !VarInfoSubsetMode;
  BlocksBox->setVisible(choose);
  Module->setVisible(choose);
  if (VarInfoDlgHeight > 0 && VarInfoDlgWidth > 0) resize(VarInfoDlgWidth, VarInfoDlgHeight);

  // Connected only after the box has been filled. Adding the first item changes the current index,
  // which would otherwise start a grid fill in the middle of construction.
  connect(BlocksBox, &QComboBox::currentIndexChanged, this, [this](int) { BlocksBoxChange(); });
  connect(ShowArrayElmtsCB, &QCheckBox::clicked, this, [this] {
    if (ShowArrayElmtsCB->isChecked())
      if (TProgramUnit* unit = ShownUnit(); unit && backups_.count(unit)) {
        const auto& backup = backups_[unit];
        for (std::size_t k = 0; k < unit->ListedOrder.size() && k < backup.size(); ++k)
          FixAllArrayElmts(*unit, unit->ListedOrder[k], backup[k]);
      }
    SetSize();
  });
  connect(ShowStringVarsCB, &QCheckBox::clicked, this, [this] { SetSize(); });
  // FillRow also changes items and raises this signal. The filling_ flag keeps those changes from
  // being taken for typing and sent back through SetCellText.
  connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_) return;
    SetCellText(item->row(), item->column(), FromQString(item->text()),
                QApplication::keyboardModifiers());
  });
  connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int col) { CellClicked(row, col); });
  connect(Grid, &QTableWidget::currentCellChanged, this,
          [this](int row, int col, int, int) { MovedAway(row, col); });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    CancelBtnClick();
    reject();
  });
  connect(Update, &QPushButton::clicked, this, [this] { UpdateClick(); });
  // Printing goes through the same acceptance as OK, so the paper shows committed values. If
  // OKBtnClick refuses, nothing is printed and the dialog stays open.
  connect(PrintBtn, &QPushButton::clicked, this, [this] {
    if (!OKBtnClick()) return;
    PrintTable();
    accept();
  });
  connect(SaveVarInfoFile, &QToolButton::clicked, this, [this] {
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Variable Information"), QStringLiteral("*.VAR"),
        QStringLiteral("Variable Info files (*.VAR);;Text files (*.TXT);;All files (*)"), &filter);
    // A name typed without an extension gets the chosen kind's, as Save As does.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty() && !filter.startsWith("All"))
      path += filter.startsWith("Text") ? ".TXT" : ".VAR";
    if (!path.isEmpty()) SaveToFile(FromQString(path));
  });
  connect(OpenVarInfoFile, &QToolButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open Variable Information"), QString(),
        QStringLiteral("Variable Info files (*.VAR);;Text files (*.TXT);;All files (*)"));
    if (!path.isEmpty()) OpenFromFile(FromQString(path));
  });
  // Does the first fill by hand, since no index change has reached the slot connected above.
  BlocksBoxChange();
  // The variables are what the dialog is opened for: typing goes to them.
  Grid->setFocus(Qt::OtherFocusReason);
}

TVarInfoDlg::~TVarInfoDlg() { Model.CurrentProgramUnit = savedUnit_; }

// Falls back to the main program when the index is outside units_, for example when no unit was
// collected.
TProgramUnit* TVarInfoDlg::ShownUnit() const {
  // isVisible() is false until the dialog itself is on screen, so an index above 0 counts as well.
  // That lets ShowVariable choose a module before exec() is called.
  const int k = BlocksBox->isVisible() || BlocksBox->currentIndex() > 0 ? BlocksBox->currentIndex() : 0;
  if (k >= 0 && k < static_cast<int>(units_.size())) return units_[k];
  return Model.MainProgramUnit;
}

// Rebuilds RowVariables, which maps a grid row to a variable index, from the shown unit and the
// two check boxes, then refills the grid. Other methods turn a row into a variable through this
// map, so call it whenever the unit, a filter or the values behind the grid change.
void TVarInfoDlg::SetSize() {
  TProgramUnit* unit = ShownUnit();
  Model.CurrentProgramUnit = unit;
  RowVariables.clear();
  if (!unit) return;
  std::vector<std::string> arrayNames;
  bool hasString = false, hasArray = false;
  for (int16_t index : unit->ListedOrder) {
    if (index <= 0 || index > unit->VariableCount()) continue;
    TVariableRecord& v = unit->Variable(index);
    // Variables whose names start with @ are never given a row.
    if (!v.Name.empty() && v.Name[0] == '@') continue;
    v.ArrayNumber = 0;
    if (v.IsString) hasString = true;
    bool listed = !v.IsString || ShowStringVarsCB->isChecked();
    if (IsElement(v.UpperName)) {
      hasArray = true;
      const std::string base = BaseName(v.UpperName);
      // The first element met of an array gets the array's running number and the later ones keep
      // 0. For T[1], T[2], P[1] the numbers are 1, 0, 2. With array variables hidden, only the
      // numbered element stays listed and stands for its whole array.
      if (std::find(arrayNames.begin(), arrayNames.end(), base) == arrayNames.end()) {
        arrayNames.push_back(base);
        v.ArrayNumber = static_cast<int16_t>(arrayNames.size());
      } else if (!ShowArrayElmtsCB->isChecked()) {
        listed = false;
      }
    }
    if (listed) RowVariables.push_back(index);
  }
  ShowStringVarsCB->setEnabled(hasString);
  // The box's present state is part of the condition, so once SetCellText has disabled it after an
  // element's name was edited, a refill does not enable it again.
  ShowArrayElmtsCB->setEnabled(hasArray && ShowArrayElmtsCB->isEnabled());
  filling_ = true;
  Grid->setRowCount(static_cast<int>(RowVariables.size()));
  filling_ = false;
  for (int32_t r = 0; r < static_cast<int32_t>(RowVariables.size()); ++r) FillRow(r);
}

// Builds the eight cell texts from the variable record first and then writes them to the grid. The
// setters use it to show what was really stored instead of what was typed.
void TVarInfoDlg::FillRow(int32_t row) {
  TProgramUnit* unit = ShownUnit();
  if (!unit || row < 0 || row >= static_cast<int32_t>(RowVariables.size())) return;
  const TVariableRecord& v = unit->Variable(RowVariables[row]);
  const bool main = unit == Model.MainProgramUnit;
  // For main program variables with a negative Order the guess column shows Value instead of
  // Guess, and the limits are set in italics.
  const bool direct = main && v.Order < 0;
  auto sourceName = [&](int16_t source) {
    return source > 0 && source <= unit->VariableCount() ? unit->Variable(source).Name : std::string();
  };
  std::string cells[8];
  cells[0] = v.Name;
  // In the collapsed view the row stands for the array, so T[1] appears as T[]. ApplyRenames
  // relies on this form when it reads the name back.
  if (!ShowArrayElmtsCB->isChecked() && v.ArrayNumber > 0) cells[0] = BaseName(v.Name) + "[]";
  if (v.IsString) {
    // For a string variable Value holds the number under which its text is looked up. The limit
    // cells stay empty.
    cells[1] = GetStringValue(static_cast<int32_t>(v.Value));
  } else {
    // A source above zero means the value was taken from another variable. The cell then shows
    // that variable's name instead of a number, and the two limits below work the same way.
    if (v.GuessSource > 0) cells[1] = sourceName(v.GuessSource);
    else cells[1] = FormatValue(PackDisplayFormat(v.Format, v.Digits), direct ? v.Value : v.Guess);
    cells[2] = v.LowerSource > 0 ? sourceName(v.LowerSource) : VarInfoLimitText(v.Lower);
    cells[3] = v.UpperSource > 0 ? sourceName(v.UpperSource) : VarInfoLimitText(v.Upper);
  }
  switch (v.Format) {
    case 0: cells[4] = "E"; break;
    case 1: cells[4] = "F"; break;
    case 3: cells[4] = "A"; break;
    case 4: cells[4] = "S"; break;
    default: break;
  }
  if (!v.IsString) cells[5] = std::to_string(v.Digits);
  // Indexed by the display style. Entry 0, hidden, is an empty text, so the cell of a hidden
  // variable is blank.
  static const char* kShow[] = {"", "N", "U", "B", "X"};
  const int32_t display = DisplayStyleOf(v.Attributes);
  if (display >= 0 && display <= 4) cells[6] = kShow[display];
  cells[7] = v.Units;
  // Raised around the whole loop because setting text, flags, fonts and colours each can signal an
  // item change, which would lead back into SetCellText and from there into this method.
  filling_ = true;
  for (int c = 0; c < 8; ++c) {
    // Items are reused: this runs from the grid's own change signal.
    QTableWidgetItem* item = Grid->item(row, c);
    if (!item) {
      item = new QTableWidgetItem;
      Grid->setItem(row, c, item);
    }
    item->setText(ToQString(cells[c]));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // Format, digits and display style are picked from the menus CellClicked opens, so typing into
    // these columns is switched off.
    if (c >= 4 && c <= 6) flags &= ~Qt::ItemIsEditable;
    if (c >= 1 && c <= 3 && v.IsString) flags = Qt::ItemIsEnabled;
    // With the elements listed one by one their names are read-only. An array is renamed through
    // its single row in the collapsed view, which renames all its elements together.
    if (c == 0 && ShowArrayElmtsCB->isChecked() && IsElement(v.UpperName)) flags &= ~Qt::ItemIsEditable;
    item->setFlags(flags);
    if (c >= 1 && c <= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (c == 0 || c == 4 || c == 5 || c == 6) item->setTextAlignment(Qt::AlignCenter);
    QFont f = item->font();
    f.setItalic((c == 2 || c == 3) && direct);
    item->setFont(f);
    item->setForeground(Grid->palette().color(QPalette::Text));
    // Digits are greyed where CellClicked offers no digit menu, formats 3 and 4, and also for
    // hidden variables.
    if (c == 5 && (v.Format == 3 || v.Format == 4 || display == 0)) item->setForeground(Qt::gray);
    if (c == 1 && v.IsString) item->setForeground(Qt::gray);
  }
  filling_ = false;
}

// Takes over an edit by column: names and units are stored as text, columns 1 to 3 as a number or
// a link to another variable, and the other columns are ignored. The change goes straight into the
// variable record; Cancel undoes it from the backup.
void TVarInfoDlg::SetCellText(int32_t row, int32_t col, const std::string& typed,
                              Qt::KeyboardModifiers modifiers) {
  TProgramUnit* unit = ShownUnit();
  if (!unit || row < 0 || row >= static_cast<int32_t>(RowVariables.size())) return;
  TVariableRecord& v = unit->Variable(RowVariables[row]);
  if (col == 0) {
    // Only Name changes here. UpperName keeps the old spelling, so lookups still find the variable
    // by its old name until ApplyRenames carries the rename out at OK.
    v.Name = CutToCharacters(typed, kNameLength);
    if (IsElement(v.UpperName) && ShowArrayElmtsCB->isChecked()) ShowArrayElmtsCB->setEnabled(false);
    return;
  }
  if (col == 7) {
    v.Units = CutToCharacters(typed, kNameLength);
    return;
  }
  if (col < 1 || col > 3 || v.IsString) return;
  // A new entry clears the earlier unresolved one. It is set again below if this text cannot be
  // resolved either.
  PendingCol = 0;
  // FillRow shows Value while Order is negative. Raising it to 1 makes the row show Guess, which
  // is where a typed guess is stored; otherwise the number would seem to vanish.
  if (unit == Model.MainProgramUnit && v.Order < 0) v.Order = 1;
  std::string text;
  for (char c : typed)
    if (c != ' ') text += c;
  // Returns the number and its source index for the edited column, so the code below handles
  // guess, lower and upper limit alike.
  auto field = [col](TVariableRecord& r) -> std::pair<Extended*, int16_t*> {
    if (col == 1) return {&r.Guess, &r.GuessSource};
    if (col == 2) return {&r.Lower, &r.LowerSource};
    return {&r.Upper, &r.UpperSource};
  };
  // Text is read as a number if it starts with a minus sign, a digit, the decimal separator or INF
  // in any case. Everything else is looked up as a variable name.
  const bool numeric = !text.empty() && (text[0] == '-' || std::isdigit(static_cast<unsigned char>(text[0])) ||
                                         text[0] == Chars.DecimalSeparator ||
                                         Upper(text.substr(0, 3)) == "INF");
  if (!numeric) {
    const std::string upper = Upper(text);
    // Only variables that have a row can be named, so those hidden by the check boxes are not
    // found here.
    for (int32_t other : RowVariables) {
      if (unit->Variable(other).UpperName != upper) continue;
      // Stores the index of the named variable as the source and copies its present value. With
      // the source set, FillRow shows the name.
      auto [value, source] = field(v);
      *source = static_cast<int16_t>(other);
      *value = unit->Variable(other).Value;
      FillRow(row);
      return;
    }
    // An unknown name stays in the cell and its place is remembered. CellClicked, MovedAway and
    // OKBtnClick use this to bring the user back to it.
    PendingRow = row;
    PendingCol = col;
    return;
  }
  bool ok = false;
  const Extended number = StrToValue(text, ok);
  // A number that cannot be read is dropped, and refilling the row brings back the stored value.
  if (!ok) {
    FillRow(row);
    return;
  }
  // With Shift and Ctrl the number goes to this row and those below it. For 10 rows and an edit in
  // row 3, last is 9 and rows 3 to 9 are set; without the keys only row 3 is.
  const int32_t last = ShiftCtrl(modifiers) ? static_cast<int32_t>(RowVariables.size()) - 1 : row;
  for (int32_t r = row; r <= last; ++r) {
    TVariableRecord& target = unit->Variable(RowVariables[r]);
    if (target.IsString) continue;
    // The source must go to 0 along with the new number, or FillRow would go on showing the name
    // of the variable linked before.
    auto [value, source] = field(target);
    *value = number;
    *source = 0;
    FillRow(r);
  }
}

void TVarInfoDlg::ChooseStyle(int32_t row, int32_t style, Qt::KeyboardModifiers modifiers) {
  TProgramUnit* unit = ShownUnit();
  if (!unit || row < 0 || row >= static_cast<int32_t>(RowVariables.size())) return;
  const int32_t last = ShiftCtrl(modifiers) ? static_cast<int32_t>(RowVariables.size()) - 1 : row;
  for (int32_t r = row; r <= last; ++r) {
    TVariableRecord& v = unit->Variable(RowVariables[r]);
    if (v.IsString) continue;
    v.Format = static_cast<uint8_t>(style);
    // Choosing a number format for a hidden variable also makes it visible, because a format has
    // no effect on a value that is not shown.
    if (DisplayStyleOf(v.Attributes) == kDisplayHidden) {
      const int32_t word = std::abs(static_cast<int32_t>(v.Attributes));
      v.Attributes = static_cast<int16_t>(word - word % 10 + kDisplayNormal);
    }
    FillRow(r);
  }
}

void TVarInfoDlg::ChooseDigits(int32_t row, int32_t digits, Qt::KeyboardModifiers modifiers) {
  TProgramUnit* unit = ShownUnit();
  if (!unit || row < 0 || row >= static_cast<int32_t>(RowVariables.size())) return;
  const int32_t last = ShiftCtrl(modifiers) ? static_cast<int32_t>(RowVariables.size()) - 1 : row;
  for (int32_t r = row; r <= last; ++r) {
    unit->Variable(RowVariables[r]).Digits = static_cast<int16_t>(digits);
    FillRow(r);
  }
}

// The last decimal digit of Attributes is the display style and the digits before it are kept.
// Attributes 24 with style 2 gives 24 - 4 + 2 = 22. The sign is dropped first, so -24 gives 22
// too. This acts on one row only, whatever keys are held.
void TVarInfoDlg::ChooseDisplay(int32_t row, int32_t displayStyle) {
  TProgramUnit* unit = ShownUnit();
  if (!unit || row < 0 || row >= static_cast<int32_t>(RowVariables.size())) return;
  TVariableRecord& v = unit->Variable(RowVariables[row]);
  const int32_t word = std::abs(static_cast<int32_t>(v.Attributes));
  v.Attributes = static_cast<int16_t>(word - word % 10 + displayStyle);
  FillRow(row);
}

void TVarInfoDlg::CellClicked(int32_t row, int32_t col) {
  // While a name is unresolved, a click elsewhere only returns to that cell and opens no menu or
  // editor.
  if (PendingCol >= 1) {
    Grid->setCurrentCell(PendingRow, PendingCol);
    return;
  }
  TProgramUnit* unit = ShownUnit();
  if (!unit || row < 0 || row >= static_cast<int32_t>(RowVariables.size())) return;
  const TVariableRecord& v = unit->Variable(RowVariables[row]);
  // popup() returns at once and the choice arrives later, so the row has to be stored before a
  // menu opens.
  menuRow_ = row;
  const QPoint at = Grid->viewport()->mapToGlobal(Grid->visualRect(Grid->model()->index(row, col)).topLeft());
  auto check = [](QMenu* menu, int value) {
    for (QAction* a : menu->actions())
      if (a->isCheckable()) a->setChecked(a->data().toInt() == value);
  };
  if (col == 4 && !v.IsString) {
    check(StyleMenu, v.Format);
    StyleMenu->popup(at);
  } else if (col == 5 && v.Format != 3 && v.Format != 4) {
    check(DigitMenu, v.Digits);
    DigitMenu->popup(at);
  } else if (col == 6) {
    check(ShowMenu, DisplayStyleOf(v.Attributes));
    ShowMenu->popup(at);
  } else if (col == 2 || col == 3 || col == 7) {
    if (Grid->item(row, col) && (Grid->item(row, col)->flags() & Qt::ItemIsEditable))
      Grid->editItem(Grid->item(row, col));
  }
}

// Brings the user back to a cell with an unresolved name when they leave it by keyboard. Moves
// made while OK commits the open editor are let through.
void TVarInfoDlg::MovedAway(int32_t row, int32_t col) {
  if (committing_ || row < 0 || PendingCol < 1 || (row == PendingRow && col == PendingCol)) return;
  // The current cell already changes when the mouse button goes down. That case is left to
  // CellClicked, which handles the finished click.
  if (QApplication::mouseButtons() != Qt::NoButton) return;
  const int32_t pendingRow = PendingRow, pendingCol = PendingCol;
  // Cleared before the move because setCurrentCell raises the same signal again and would re-enter
  // this method.
  PendingCol = 0;  // returned to once
  BeepOnce();
  Grid->setCurrentCell(pendingRow, pendingCol);
}

void TVarInfoDlg::BlocksBoxChange() {
  SetSize();
  TProgramUnit* unit = ShownUnit();
  // Update needs a converged solution and at least one row. A unit other than the main program
  // must also have been called exactly once, so that there is a single set of values to take.
  const bool usable = unit && !RowVariables.empty() &&
                      (unit == Model.MainProgramUnit || unit->CallCount == 1);
  Update->setEnabled(Solver.SolutionConverged && usable);
}

void TVarInfoDlg::UpdateClick() {
  TProgramUnit* unit = ShownUnit();
  if (!unit) return;
  // UpdateGuessValues is given a position counted from 1, so the third entry of the list gives 3.
  // It stays 0 if the unit is not in the list.
  int32_t position = 0;
  for (std::size_t k = 0; k < Model.ProgramUnitList.size(); ++k)
    if (Model.ProgramUnitList[k].get() == unit) position = static_cast<int32_t>(k) + 1;
  UpdateGuessValues(position);
  // Tells FixAllArrayElmts not to spread the first element's guess over its array, which would
  // overwrite the guesses the elements have just received.
  GuessesUpdated = true;
  SetSize();
}

// In the collapsed view the single row of an array stands for all its elements, and this carries
// its edits to the others. Only fields that differ from the backup are copied: if just the upper
// limit of T[1] went from 100 to 200, T[2] gets 200 and keeps its own lower limit.
void TVarInfoDlg::FixAllArrayElmts(TProgramUnit& unit, int32_t index, const TVariableRecord& before) {
  if (ShowArrayElmtsCB->isChecked()) return;
  if (index <= 0 || index > unit.VariableCount()) return;
  const TVariableRecord& first = unit.Variable(index);
  if (first.ArrayNumber <= 0) return;
  // After an array rename the elements already carry the new base name.
  const std::string base = BaseName(first.UpperName) + "[";
  for (int16_t k : unit.ListedOrder) {
    if (k == index || k <= 0 || k > unit.VariableCount()) continue;
    TVariableRecord& e = unit.Variable(k);
    if (e.UpperName.rfind(base, 0) != 0 || !IsElement(e.UpperName)) continue;
    if (first.Guess != before.Guess && !GuessesUpdated) e.Guess = first.Guess;
    if (first.Lower != before.Lower) e.Lower = first.Lower;
    if (first.Upper != before.Upper) e.Upper = first.Upper;
    if (first.Format != before.Format || first.Digits != before.Digits) {
      e.Format = first.Format;
      e.Digits = first.Digits;
    }
    if (first.Units != before.Units) {
      e.Units = first.Units;
      e.UnitsTaken = 0;
    }
    if (first.Attributes != before.Attributes) e.Attributes = first.Attributes;
  }
}

// Goes through the unit's variables and carries out each changed name after checking it and asking
// the user. False means that a name was refused, and OKBtnClick then leaves the dialog open.
bool TVarInfoDlg::ApplyRenames(TProgramUnit& unit, bool& renamed) {
  auto& backup = backups_[&unit];
  // Once true, later renames in this unit go ahead without a question. It is local, so the next
  // unit asks again.
  bool all = false;
  const bool collapsed = !ShowArrayElmtsCB->isChecked();
  // Elements that an array rename has already given their new names.
  std::vector<int32_t> renamedElements;
  for (std::size_t k = 0; k < unit.ListedOrder.size() && k < backup.size(); ++k) {
    const int32_t index = unit.ListedOrder[k];
    if (index <= 0 || index > unit.VariableCount()) continue;
    TVariableRecord& v = unit.Variable(index);
    const TVariableRecord& before = backup[k];
    if (v.Units != before.Units) v.UnitsTaken = 0;
    // Elements renamed along with their array also differ from the backup. Without this test each
    // would be treated as a rename of its own.
    const bool done = std::find(renamedElements.begin(), renamedElements.end(), index) !=
                      renamedElements.end();
    if (v.Name != before.Name && !done) {
      std::string typed = v.Name;
      const bool isArray = collapsed && v.ArrayNumber > 0 && IsElement(before.UpperName);
      std::string oldName = before.Name, newName = typed;
      if (isArray) {
        // Brings both names to the form with empty brackets: T[1] renamed by typing Temp gives T[]
        // and Temp[], and a typed Temp[] is taken as it is.
        oldName = BaseName(before.Name) + "[]";
        newName = typed.find('[') == std::string::npos ? typed + "[]" : typed;
        // Committing the cell unchanged stores the shown T[] as the name, which differs from T[1]
        // in the backup. This is no rename, so the element gets its real name back.
        if (Upper(oldName) == Upper(newName) && oldName == newName) {
          v.Name = before.Name;
          continue;
        }
      }
      const std::string checked = isArray ? BaseName(newName) : newName;
      if (CheckRename(unit, isArray ? oldName : before.Name, isArray ? newName : checked) != 0) {
        ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
        ClearError();
        return false;
      }
      if (!all) {
        std::string where;
        if (units_.size() > 1)
          where = &unit == Model.MainProgramUnit ? " in the main program" : " in Module " + unit.Name;
        const int32_t answer = ShowMessageBox(RenameQuestion(isArray, oldName, where, newName), 7, false);
        // A refused rename puts the old name back, so the variable no longer counts as changed.
        if (answer == platform::mrNo || answer == platform::mrCancel || answer == platform::mrNone) {
          v.Name = before.Name;
          continue;
        }
        if (answer == platform::mrAll || isArray) all = true;
      }
      renamed = true;
      if (!isArray) {
        // v.Name already holds the new text, so the old name has to come from the backup in these
        // three calls.
        MoveNameIndex(unit, index, typed);
        RenameInDiagramDropDowns(before.Name, typed);
        RenameInEquationsDocument(unit, before.Name, typed, true);
      } else {
        const std::string oldBase = BaseName(before.Name) + "[";
        const std::string newBase = BaseName(newName) + "[";
        RenameInDiagramDropDowns(oldBase, newBase);
        RenameInEquationsDocument(unit, oldBase, newBase, false);
        // Renames every element of the array, including the one whose row was edited; its Name
        // held only the typed base until now.
        for (int16_t e : unit.ListedOrder) {
          if (e <= 0 || e > unit.VariableCount()) continue;
          TVariableRecord& element = unit.Variable(e);
          if (element.UpperName.rfind(Upper(oldBase), 0) != 0 || !IsElement(element.UpperName)) continue;
          // Keeps what follows the old prefix. For T[3] and the prefix T[ this is 3], and with the
          // new prefix Temp[ it becomes Temp[3].
          const std::string subscript = element.UpperName.substr(oldBase.size());
          const std::string spelled = newBase + subscript;
          MoveNameIndex(unit, e, spelled);
          element.Name = spelled;
          renamedElements.push_back(e);
        }
      }
    }
    if (collapsed) FixAllArrayElmts(unit, index, before);
  }
  return true;
}

// Compares each variable with its backup and records the line VarInfoMacroLine returns; an empty
// line means there is nothing to record. It must run while the backups still hold the values from
// opening.
void TVarInfoDlg::RecordMacroLines() {
  if (!Automation.MacroRecording) return;
  for (TProgramUnit* unit : units_) {
    const auto& backup = backups_[unit];
    for (std::size_t k = 0; k < unit->ListedOrder.size() && k < backup.size(); ++k) {
      const int32_t index = unit->ListedOrder[k];
      if (index <= 0 || index > unit->VariableCount()) continue;
      const std::string line = VarInfoMacroLine(*unit, unit->Variable(index), backup[k]);
      if (!line.empty()) RecordMacroLine(line);
    }
  }
}

// A guess typed for a main-program variable is also the guess of the
// variables a unit called once links to it, unless the dialog gave them one
// of their own.
void TVarInfoDlg::CarryMainGuesses() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || std::find(units_.begin(), units_.end(), main) == units_.end()) return;
  // Calls take for those variables of a unit whose guess differs from the backup, which means it
  // was changed in this dialog.
  auto changed = [this](TProgramUnit* unit, auto&& take) {
    const auto& backup = backups_[unit];
    for (std::size_t k = 0; k < unit->ListedOrder.size() && k < backup.size(); ++k) {
      const int32_t index = unit->ListedOrder[k];
      if (index > 0 && index <= unit->VariableCount() && unit->Variable(index).Guess != backup[k].Guess)
        take(index, unit->Variable(index));
    }
  };
  // Guesses changed in the other units are noted first and written back last, so that they win
  // over what GiveMainGuess passes on from the main program. The pointers are held across those
  // calls, so the variable records must not move in between.
  std::vector<std::pair<TVariableRecord*, Extended>> typed;
  for (TProgramUnit* unit : units_)
    if (unit != main)
      changed(unit, [&](int32_t, TVariableRecord& v) { typed.emplace_back(&v, v.Guess); });
  changed(main, [](int32_t index, TVariableRecord&) { GiveMainGuess(index, Compile.EquationsCompiled); });
  for (const auto& [v, guess] : typed) v->Guess = guess;
}

// Accepts the edits in a fixed order: close the open editor, refuse if a name is unresolved,
// rename, carry guesses over, then refresh tables and record macro lines. False keeps the dialog
// open, and the callers must not accept it then.
bool TVarInfoDlg::OKBtnClick() {
  // Closing the editor can move the current cell. The flag keeps MovedAway from answering such a
  // move with a beep and a jump back.
  committing_ = true;
  // Text still in an open cell editor has not reached SetCellText yet. Without this commit the
  // last entry would be lost, and an unresolved name in it would go unnoticed by the test below.
  static_cast<TInfoGrid*>(Grid)->CommitEdit();
  committing_ = false;
  if (PendingCol >= 1) {
    BeepOnce();
    Grid->setCurrentCell(PendingRow, PendingCol);
    return false;
  }
  bool renamed = false;
  for (TProgramUnit* unit : units_)
    if (!ApplyRenames(*unit, renamed)) return false;
  if (renamed) RenameParametricHeaders();
  CarryMainGuesses();
  if (Tables.Display(tkParametric).Exists && TableViewHooks.Repaint)
    TableViewHooks.Repaint(tkParametric);
  RecordMacroLines();
  if (!SkipArraysRefresh && Tables.Display(tkArrays).Exists) RefreshArraysTable();
  VarInfoDlgHeight = height();
  VarInfoDlgWidth = width();
  AppState.ModelSaved = false;
  return true;
}

void TVarInfoDlg::RefreshArraysTable() {
  // The rebuild hides the Arrays window; it comes back as the user had it,
  // and the window that was in front stays in front.
  const QPointer<TGForm> wasActive = ActiveChildForm;
  const bool wasShown = WindowSlots[wsArrays] && WindowSlots[wsArrays]->Shown();
  TProgramUnit* const current = Model.CurrentProgramUnit;
  // The table is built with the unit that was current when the dialog opened, not the one shown in
  // the grid. The shown unit is put back right afterwards because the dialog may still use it.
  Model.CurrentProgramUnit = savedUnit_ ? savedUnit_ : Model.MainProgramUnit;
  BuildArraysTable(false);
  Model.CurrentProgramUnit = current;
  // The slot is read again after the rebuild instead of reusing the form seen before it.
  TGForm* arrays = WindowSlots[wsArrays];
  if (wasShown && arrays) arrays->Show();
  if (wasActive && wasActive != arrays && wasActive->mdiArea())
    wasActive->mdiArea()->setActiveSubWindow(wasActive);
}

// Writes back whole records, so names, limits, formats and guesses taken by Update all return to
// their state at opening.
void TVarInfoDlg::RestoreBackups() {
  for (TProgramUnit* unit : units_) {
    const auto& backup = backups_[unit];
    for (std::size_t k = 0; k < unit->ListedOrder.size() && k < backup.size(); ++k) {
      const int32_t index = unit->ListedOrder[k];
      if (index > 0 && index <= unit->VariableCount()) unit->Variable(index) = backup[k];
    }
  }
}

void TVarInfoDlg::CancelBtnClick() { RestoreBackups(); }

// Prints the variables that have a row, so those hidden by the check boxes are left out. If the
// job does not start, a message appears only when an error code was set.
void TVarInfoDlg::PrintTable() {
  TProgramUnit* unit = ShownUnit();
  if (!unit) return;
  ClearError();
  if (!BeginPrintJob(PrintTitleFor(ModelFileName), 1)) {
    if (Err.CalcErrorCode > 0) ShowMessageBox(GetMessageText(Err.CalcErrorCode), 0, true);
    ClearError();
    return;
  }
  PrintVariableInfoTable(*unit, RowVariables);
  EndPrintJob();
}

void TVarInfoDlg::SaveToFile(const std::string& path) {
  TProgramUnit* unit = ShownUnit();
  if (!unit) return;
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
  if (!SaveVariableInfoFile(path, *unit, ModelFileName)) ShowIOErrorMessage(5);
}

void TVarInfoDlg::OpenFromFile(const std::string& path) {
  // The loader is not passed a unit, so the shown one is made current before the call. SetSize
  // then reads the loaded values into the grid.
  Model.CurrentProgramUnit = ShownUnit();
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
  LoadVariableInfoFile(path, false, false, ModelFileName,
                       QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
  ClearError();
  SetSize();
}

// Both Enter keys act as OK, which also commits a cell editor still open, and Escape restores the
// backups before it closes.
void TVarInfoDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (OKBtnClick()) accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    CancelBtnClick();
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TVarInfoDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Each of the first two columns gets a third of the width beyond 584 and the stretched Units
  // column takes the rest. At 618, extra is 34 / 3 = 11, so the columns are 120 and 96 wide.
  const int extra = std::max(0, (width() - 584) / 3);
  Grid->setColumnWidth(0, 110 + extra - 1);
  Grid->setColumnWidth(1, 86 + extra - 1);
}

bool RunVariableInfoCommand(QWidget* parent, const std::string& modelFileName) {
  // The equations are checked first because the dialog lists the variables this yields. An error,
  // or no variables and no second unit, means the dialog is not opened.
  CheckEquations(false);
  if (Err.CalcErrorCode > 0) return false;
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || (main->ListedOrder.empty() && Model.ProgramUnitList.size() < 2)) return false;
  VarInfoSubsetMode = false;
  TVarInfoDlg dialog(parent);
  dialog.ModelFileName = modelFileName;
  return dialog.exec() == QDialog::Accepted;
}

// Changing the box index refills the grid through BlocksBoxChange, so RowVariables belongs to the
// right unit when it is searched. If the variable has no row the current cell is left alone.
void TVarInfoDlg::ShowVariable(TProgramUnit& unit, int32_t variable, int32_t column) {
  const auto at = std::find(units_.begin(), units_.end(), &unit);
  if (at == units_.end()) return;
  BlocksBox->setCurrentIndex(static_cast<int>(at - units_.begin()));
  const auto row = std::find(RowVariables.begin(), RowVariables.end(), variable);
  if (row != RowVariables.end())
    Grid->setCurrentCell(static_cast<int>(row - RowVariables.begin()), column);
}

bool RunVariableInfoOnVariable(QWidget* parent, TProgramUnit& unit, int32_t variable,
                               bool lowerColumn) {
  TProgramUnit* shown = &unit;
  int32_t index = variable;
  const std::string name =
      index >= 1 && index <= unit.VariableCount() ? unit.Variable(index).Name : "";
  const std::size_t slash = name.find('\\');
  const std::size_t dot = name.find('.');
  // A name such as @2\PROC.Tin refers to a variable of another unit: the digits after @ are the
  // unit's index in ProgramUnitList and the text after the dot is the local name. Here the dialog
  // opens on TIN in unit 2.
  if (!name.empty() && name[0] == '@' && slash != std::string::npos && dot != std::string::npos &&
      dot > slash) {
    std::size_t number = 0;
    for (std::size_t k = 1; k < slash && std::isdigit(static_cast<unsigned char>(name[k])); ++k)
      number = number * 10 + static_cast<std::size_t>(name[k] - '0');
    const auto& list = Model.ProgramUnitList;
    if (number > 0 && number < list.size() && list[number]) {
      shown = list[number].get();
      // Stays 0 if the unit has no such variable. SetSize never lists index 0, so the dialog then
      // opens on the unit without selecting a row.
      index = 0;
      std::string local = name.substr(dot + 1);
      for (char& c : local) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (int32_t i = 1; i <= shown->VariableCount() && index == 0; ++i)
        if (shown->Variable(i).UpperName == local) index = i;
    }
  }
  VarInfoSubsetMode = false;
  TVarInfoDlg dialog(parent);
  dialog.ShowVariable(*shown, index, lowerColumn ? 2 : 3);
  return dialog.exec() == QDialog::Accepted;
}

bool RunVariableInfoForEquation(QWidget* parent, const std::vector<int32_t>& variables) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return false;
  // The dialog lists what ListedOrder holds, so the main program's list is replaced for a while by
  // the equation's variables. Repeated variables are entered once, in the order given.
  const std::vector<int16_t> saved = main->ListedOrder;
  main->ListedOrder.clear();
  for (int32_t v : variables)
    if (std::find(main->ListedOrder.begin(), main->ListedOrder.end(), v) == main->ListedOrder.end())
      main->ListedOrder.push_back(static_cast<int16_t>(v));
  VarInfoSubsetMode = true;
  bool ok = false;
  {
    TVarInfoDlg dialog(parent);
    ok = dialog.exec() == QDialog::Accepted;
  }
  VarInfoSubsetMode = false;
  main->ListedOrder = saved;
  return ok;
}

}  // namespace kyv
