// The Default Variable Information dialog: the defaults of each initial
// letter in a grid, with Store, Load and Cancel.

#include "results/ui/default_info_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "core/defaults_file.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/kyv_types.h"
#include "core/number_format.h"
#include "core/text_letters.h"
#include "model/program_units.h"
#include "platform/qt/qt_text.h"
#include "results/default_info.h"
#include "results/ui/info_grid.h"

namespace kyv {

// Edits the shared table of default variable settings, one row for each letter A to Z, and can
// store it to or load it from a file. Edits go straight into DefaultVarInfoTable while TableCopy
// holds the state at opening, so Cancel copies it back and Apply can compare the two. Cell edits
// arrive through the grid's change signal in SetCellText, the style and digits through popup
// menus, and FillRow redraws the row from the table. A number that cannot be read is remembered in
// PendingRow and PendingCol, and Apply fails while one is pending.
std::string LastDVIFileName;

namespace {

const int32_t kLimitFormat = PackDisplayFormat(2, 4);

}  // namespace

TDVarInfoDlg::TDVarInfoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DVarInfoDlg");
  setWindowTitle(QStringLiteral("Default Variable Information"));
  resize(553, 420);
  // Taken before any edit is possible; both Cancel and the comparison in Apply depend on it.
  TableCopy = DefaultVarInfoTable;
  // The file name outlives the dialog, so the configured default is used only until a file has
  // been stored or loaded.
  if (LastDVIFileName.empty()) LastDVIFileName = DefaultsFile.DefaultVarInfoFileName;

  Grid = new TInfoGrid(26, 7, this);
  Grid->setObjectName("Grid");
  Grid->setHorizontalHeaderLabels({"First\nLetter", "Guess", "Lower", "Upper", "Display", "", "Units"});
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(19);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setColumnWidth(0, 64);
  for (int c : {1, 2, 3}) Grid->setColumnWidth(c, 85);
  Grid->setColumnWidth(4, 50);
  Grid->setColumnWidth(5, 18);
  Grid->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < 26; ++r) FillRow(r);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setDefault(true);
  Store = new QPushButton(QStringLiteral("Store"), this);
  LoadBTN = new QPushButton(QStringLiteral("Load"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {OKBtn, Store, LoadBTN, CancelBtn}) {
    buttons->addStretch();
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid);
  layout->addLayout(buttons);

  StyleMenu = new QMenu(this);
  // The numbers are the stored DisplayStyle values, not menu positions; FillRow's letters E, F, H
  // and A are indexed by the same values.
  const std::pair<const char*, int> styles[] = {
      {"&Auto", 3}, {"&Fixed decimal", 1}, {"&Exponential", 0}, {"&Hidden", 2}};
  for (auto [caption, style] : styles) {
    QAction* a = StyleMenu->addAction(QString::fromLatin1(caption));
    a->setCheckable(true);
    a->setData(style);
    // The copy style = style is needed because a structured binding cannot be captured directly
    // before C++20. The row is read from menuRow_ when the action fires, as one menu serves all
    // rows.
    connect(a, &QAction::triggered, this, [this, style = style] { ChooseStyle(menuRow_, style); });
  }
  DigitMenu = new QMenu(this);
  for (int d = 0; d <= 9; ++d) {
    QAction* a = DigitMenu->addAction(QString::number(d));
    a->setCheckable(true);
    a->setData(d);
    connect(a, &QAction::triggered, this, [this, d] { ChooseDigits(menuRow_, d); });
  }

  connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // FillRow also changes items and raises this signal; filling_ keeps those changes from being
    // parsed as user input.
    if (!filling_) SetCellText(item->row(), item->column(), FromQString(item->text()));
  });
  connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
    // While a number is unreadable, a click elsewhere leads back to its cell and opens no menu.
    if (PendingCol >= 1) {
      Grid->setCurrentCell(PendingRow, PendingCol);
      return;
    }
    // Set before popup, which returns at once; the chosen action reads the row later.
    menuRow_ = row;
    const QPoint at =
        Grid->viewport()->mapToGlobal(Grid->visualRect(Grid->model()->index(row, col)).topLeft());
    auto check = [](QMenu* menu, int value) {
      for (QAction* a : menu->actions()) a->setChecked(a->data().toInt() == value);
    };
    // The grid row is the table index, so the ticks shown in the menus come from the table and not
    // from the cell text.
    const TDefaultVarInfo& e = DefaultVarInfoTable[row];
    if (col == 4) {
      check(StyleMenu, e.DisplayStyle);
      StyleMenu->popup(at);
    } else if (col == 5 && e.DisplayStyle != 3) {
      check(DigitMenu, e.Digits);
      DigitMenu->popup(at);
    }
  });
  connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
    // Handles moves by keyboard away from an unreadable number. Moves made while Apply commits the
    // open editor are ignored, since Apply reports the problem itself.
    if (committing_ || row < 0 || PendingCol < 1 || (row == PendingRow && col == PendingCol)) return;
    // With a mouse button down the move is left to the cellClicked handler.
    if (QApplication::mouseButtons() != Qt::NoButton) return;
    const int r = PendingRow, c = PendingCol;
    // Cleared before the cell is selected again, because setCurrentCell raises this same signal.
    PendingCol = 0;
    BeepOnce();
    Grid->setCurrentCell(r, c);
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    CancelBtnClick();
    reject();
  });
  connect(Store, &QPushButton::clicked, this, [this] {
    // Commits the open editor first, so that text still being typed reaches the table before it is
    // written.
    Apply();
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Store Default Variable Information"), ToQString(LastDVIFileName),
        QStringLiteral("Default Var Info (*.dvi)"));
    if (path.isEmpty()) return;
    // A name typed without an extension gets ".dvi", as Save As adds ".kyv".
    if (QFileInfo(path).suffix().isEmpty()) path += ".dvi";
    if (StoreTo(FromQString(path))) accept();
  });
  connect(LoadBTN, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load Default Variable Information"), ToQString(LastDVIFileName),
        QStringLiteral("Default Var Info (*.dvi)"));
    if (!path.isEmpty()) LoadFrom(FromQString(path));
  });
}

// Rebuilds all seven cells of a row from the table, so a number typed in any accepted form is
// shown in the standard one. Row 0 is A and row 25 is Z; callers must keep the row in that range.
void TDVarInfoDlg::FillRow(int32_t row) {
  const TDefaultVarInfo& e = DefaultVarInfoTable[row];
  static const char* kStyles[] = {"E", "F", "H", "A"};
  const std::string cells[7] = {
      std::string(1, static_cast<char>('A' + row)),
      FormatValue(PackDisplayFormat(e.DisplayStyle == 0 ? 2 : e.DisplayStyle, e.Digits), e.Guess),
      FormatNumber(kLimitFormat, e.Lower),
      FormatNumber(kLimitFormat, e.Upper),
      e.DisplayStyle <= 3 ? kStyles[e.DisplayStyle] : "",
      std::to_string(e.Digits),
      e.Units};
  // Raised for the whole loop, since setText, setFlags and the other item setters can each raise
  // itemChanged.
  filling_ = true;
  for (int c = 0; c < 7; ++c) {
    // Items are reused: this runs from the grid's own change signal.
    QTableWidgetItem* item = Grid->item(row, c);
    if (!item) {
      item = new QTableWidgetItem;
      Grid->setItem(row, c, item);
    }
    item->setText(ToQString(cells[c]));
    // Only the three numbers and the units can be typed in; the letter, style and digits cells
    // stay enabled so that clicks on them still arrive.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (c == 1 || c == 2 || c == 3 || c == 6) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    item->setFlags(flags);
    if (c >= 1 && c <= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (c == 0 || c == 4 || c == 5) item->setTextAlignment(Qt::AlignCenter);
    // Reused items keep their colour, so it is reset before the digits cell is grayed; otherwise
    // the gray would remain after leaving Auto.
    item->setForeground(Grid->palette().color(QPalette::Text));
    if (c == 5 && e.DisplayStyle == 3) item->setForeground(Qt::gray);
  }
  filling_ = false;
}

// Writes an edited cell to the table. Units are stored as text, cut to kNameLength characters;
// columns 1 to 3 must parse as numbers. On failure the table keeps its old value and the cell is
// marked as pending.
void TDVarInfoDlg::SetCellText(int32_t row, int32_t col, const std::string& text) {
  if (row < 0 || row >= 26) return;
  TDefaultVarInfo& e = DefaultVarInfoTable[row];
  if (col == 6) {
    e.Units = CutToCharacters(text, kNameLength);
    return;
  }
  if (col < 1 || col > 3) return;
  bool ok = false;
  const Extended value = StrToValue(text, ok);
  if (!ok) {
    PendingRow = row;
    PendingCol = col;
    return;
  }
  (col == 1 ? e.Guess : col == 2 ? e.Lower : e.Upper) = value;
  // Cleared once a number parses; FillRow then replaces the typed text with the formatted value.
  PendingCol = 0;
  FillRow(row);
}

void TDVarInfoDlg::ChooseStyle(int32_t row, int32_t style) {
  if (row < 0 || row >= 26) return;
  DefaultVarInfoTable[row].DisplayStyle = static_cast<uint8_t>(style);
  FillRow(row);
}

void TDVarInfoDlg::ChooseDigits(int32_t row, int32_t digits) {
  if (row < 0 || row >= 26) return;
  DefaultVarInfoTable[row].Digits = static_cast<int16_t>(digits);
  FillRow(row);
}

// Commits the open editor, whose text passes through SetCellText and may leave a pending cell. In
// that case it beeps, returns to the cell and reports false with the model untouched. Otherwise
// the current unit, or the main program if none is current, is given the new table along with the
// old one.
bool TDVarInfoDlg::Apply() {
  committing_ = true;
  static_cast<TInfoGrid*>(Grid)->CommitEdit();
  committing_ = false;
  if (PendingCol >= 1) {
    BeepOnce();
    Grid->setCurrentCell(PendingRow, PendingCol);
    return false;
  }
  if (TProgramUnit* unit = Model.CurrentProgramUnit ? Model.CurrentProgramUnit : Model.MainProgramUnit)
    ApplyDefaultInfoChanges(*unit, DefaultVarInfoTable, TableCopy);
  if (Automation.MacroRecording)
    for (const std::string& line : DefaultInfoMacroLines(DefaultVarInfoTable, TableCopy))
      RecordMacroLine(line);
  return true;
}

bool TDVarInfoDlg::OKBtnClick() {
  if (!Apply()) return false;
  // Marks the model as having unsaved changes, even if no default was edited.
  AppState.ModelSaved = false;
  return true;
}

// Needed because edits were written to the shared table as they were made; closing the dialog
// alone would not undo them.
void TDVarInfoDlg::CancelBtnClick() { DefaultVarInfoTable = TableCopy; }

bool TDVarInfoDlg::StoreTo(const std::string& path) {
  LastDVIFileName = path.substr(0, 128);
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
  if (!StoreDviFile(path, DefaultVarInfoTable)) {
    ShowIOErrorMessage(5);
    return false;
  }
  // The stored table becomes the new baseline for later comparisons and for Cancel; after a failed
  // write the old baseline stays.
  TableCopy = DefaultVarInfoTable;
  AppState.ModelSaved = false;
  return true;
}

void TDVarInfoDlg::LoadFrom(const std::string& path) {
  LastDVIFileName = path.substr(0, 128);
  AddLibraryFolder(std::filesystem::path(path).parent_path().string());
  LoadDviFile(path, DefaultVarInfoTable);
  // Loading can change any letter, so all 26 rows are redrawn.
  for (int r = 0; r < 26; ++r) FillRow(r);
}

// Enter and Escape take the same path as the OK and Cancel buttons. QDialog's own handling of
// Escape would only reject and leave the edited table in place.
void TDVarInfoDlg::keyPressEvent(QKeyEvent* event) {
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

}  // namespace kyv
