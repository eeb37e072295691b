// The Constants dialog: lists, pastes, adds and stores the named constants.

#include "app/ui/constants_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <algorithm>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/fixed_dialog.h"

namespace kyv {

// Shows ConstantList in a four-column grid where it can be sorted, added to, pasted from or
// stored. FormCreate copies the list on opening; Paste and Store give up the copy and accept,
// while Done or Cancel goes through reject, which puts the copy back. A grid row number is an
// index into ConstantList, so sorting and adding both end in RedrawGrid. The size and column
// widths outlive the dialog in file-level variables, written by the destructor and read at the
// next opening.
std::function<bool(TConstantRecord&)> TConstantDlg::NewConstantDialog;
std::function<void()> TConstantDlg::PasteIntoEquations;
bool TConstantDlg::FirstOpening = true;

namespace {

constexpr int kDesignWidth = 660;
constexpr int kDesignHeight = 320;
constexpr int kButtonRow = 44;

// Remembered from one closing to the next opening within a run.
QSize rememberedSize;
int rememberedWidths[3] = {100, 280, 95};

}  // namespace

TConstantDlg::TConstantDlg(QWidget* parent) : QDialog(parent) {
  KeepResizable(*this);
  setWindowTitle("Constants");
  Grid = new QTableWidget(this);
  Grid->setColumnCount(4);
  Grid->setHorizontalHeaderLabels({"Name", "Description", "Value", "Units"});
  QFont bold = Grid->horizontalHeader()->font();
  bold.setBold(true);
  Grid->horizontalHeader()->setFont(bold);
  Grid->verticalHeader()->hide();
  // Cells show one line each, cut at the cell's edge, as values are read across.
  Grid->setWordWrap(false);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->horizontalHeader()->setSectionsClickable(true);
  PasteBtn = new QPushButton("Paste", this);
  PasteBtn->setDefault(true);
  AddBtn = new QPushButton("Add", this);
  CancelBtn = new QPushButton("Done", this);
  StoreBtn = new QPushButton("Store", this);

  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { GridMouseDown(column); });
  connect(PasteBtn, &QPushButton::clicked, this, [this] { PasteBtnClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(StoreBtn, &QPushButton::clicked, this, [this] { StoreBtnClick(); });
  // Runs last because it sets column widths and hides, shows and enables buttons, which must all
  // exist by then.
  FormCreate();
}

TConstantDlg::~TConstantDlg() { FormDestroy(); }

void TConstantDlg::FormCreate() {
  HelpContext = 306;
  backup_.clear();
  for (auto& c : ConstantList) {
    // Marks are cleared before the copy is made, so a list restored by reject comes back unmarked
    // too.
    c.Marked = 0;
    backup_.push_back(c);
  }
  const double scale = AppState.ScreenPixelsPerInch / 96.0;
  // Only the first opening scales the design size: at 120 pixels per inch the scale is 1.25,
  // giving 825 by 400 and columns of 125, 350 and 118 (118.75 cut). Later openings take the
  // remembered pixels as they are.
  if (FirstOpening || !rememberedSize.isValid()) {
    rememberedSize = QSize(static_cast<int>(kDesignWidth * scale),
                           static_cast<int>(kDesignHeight * scale));
    const int widths[3] = {100, 280, 95};
    for (int i = 0; i < 3; ++i) rememberedWidths[i] = static_cast<int>(widths[i] * scale);
  }
  for (int i = 0; i < 3; ++i) Grid->setColumnWidth(i, rememberedWidths[i]);
  resize(rememberedSize);
  StoreBtn->hide();
  PasteBtn->show();
  AddBtn->setEnabled(AppState.FolderWritable);
  // With this start, a first click on the Description header sorts descending, and one on another
  // header ascending.
  SortColumn = TConstantColumn::Description;
  ConstantSortDirection = 1;
  RedrawGrid();
}

QString TConstantDlg::GridDrawCell(int row, int column) const {
  const TConstantRecord& c = ConstantList.at(row);
  switch (column) {
    case 0: {
      // The '#' is added for display only: "g" shows as "g#", and "g#" stays as it is. The stored
      // name is unchanged, and Paste copies that one.
      std::string name = c.Name;
      if (name.empty() || name.back() != '#') name += '#';
      return ToQString(name);
    }
    case 1: return ToQString(c.Description);
    case 2: return ToQString(ConstantValueText(c));
    default: return ToQString(ConstantUnits(c));
  }
}

void TConstantDlg::RedrawGrid() {
  Grid->setRowCount(static_cast<int>(ConstantList.size()));
  for (int row = 0; row < Grid->rowCount(); ++row)
    for (int column = 0; column < 4; ++column)
      Grid->setItem(row, column, new QTableWidgetItem(GridDrawCell(row, column)));
  // Names and values are read whole: their columns are never narrower than
  // the longest text, whatever the screen font.
  const QFontMetrics metrics(Grid->font());
  for (int column : {0, 2}) {
    int widest = 0;
    for (int row = 0; row < Grid->rowCount(); ++row)
      widest = std::max(widest, metrics.horizontalAdvance(Grid->item(row, column)->text()));
    // Columns only grow here: with a widest text of 110, a column of 100 becomes 122, while one of
    // 280 stays.
    Grid->setColumnWidth(column, std::max(Grid->columnWidth(column), widest + 12));
  }
}

void TConstantDlg::GridMouseDown(int column) {
  // The cast relies on TConstantColumn numbering its values in the grid's column order, from 0.
  auto clicked = static_cast<TConstantColumn>(column);
  ConstantSortDirection = clicked == SortColumn ? -ConstantSortDirection : 1;
  SortConstantList(clicked, ConstantSortDirection);
  SortColumn = clicked;
  RedrawGrid();
}

void TConstantDlg::PasteBtnClick() {
  // Clearing the copy and dropping the flag belong together: with the flag still set, a later
  // reject would replace ConstantList with an empty list.
  backup_.clear();
  backupKept_ = false;
  int row = Grid->currentRow();
  // With no row selected currentRow is -1, and the dialog closes without pasting.
  if (row >= 0 && row < static_cast<int>(ConstantList.size())) {
    CopyTextToClipboard(ConstantList[row].Name);
    if (PasteIntoEquations) PasteIntoEquations();
  }
  accept();
}

void TConstantDlg::AddBtnClick() {
  TConstantRecord c;
  if (!NewConstantDialog || !NewConstantDialog(c)) return;
  ConstantList.push_back(c);
  RedrawGrid();
  Grid->selectRow(Grid->rowCount() - 1);
  // Store takes over Paste's place, and Done becomes Cancel because leaving that way now drops the
  // added constants.
  PasteBtn->hide();
  StoreBtn->show();
  CancelBtn->setText("Cancel");
}

void TConstantDlg::CancelBtnClick() { reject(); }

void TConstantDlg::reject() {
  // Added constants are dropped and the order before the dialog returns.
  if (backupKept_) ConstantList = backup_;
  backupKept_ = false;
  QDialog::reject();
}

void TConstantDlg::StoreBtnClick() {
  backup_.clear();
  backupKept_ = false;
  StoreConstantsFile();
  accept();
}

void TConstantDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TConstantDlg::FormResize() {
  const int w = width(), h = height();
  Grid->setGeometry(8, 8, w - 16, h - 16 - kButtonRow);
  int used = 0;
  for (int i = 0; i < 3; ++i) used += Grid->columnWidth(i);
  // Units takes the width the other three columns leave, but at least 20 pixels.
  Grid->setColumnWidth(3, std::max(20, Grid->viewport()->width() - used));
  const int y = h - kButtonRow + 6;
  const QSize b = CancelBtn->sizeHint();
  PasteBtn->setGeometry(16, y, b.width(), b.height());
  StoreBtn->setGeometry(16, y, b.width(), b.height());
  AddBtn->setGeometry((w - b.width()) / 2, y, b.width(), b.height());
  CancelBtn->setGeometry(w - 30 - b.width(), y, b.width(), b.height());
}

void TConstantDlg::FormDestroy() {
  // The grid is a child widget and still exists here, since Qt deletes children after this class's
  // destructor body has run.
  rememberedSize = size();
  for (int i = 0; i < 3; ++i) rememberedWidths[i] = Grid->columnWidth(i);
  FirstOpening = false;
}

}  // namespace kyv
