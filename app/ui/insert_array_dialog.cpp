// The Insert/Modify Array dialog: an array typed in a grid and written into
// the Equations window.

#include "app/ui/insert_array_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "compiler/syntax_check.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_helpers.h"
#include "model/program_units.h"
#include "platform/qt/fixed_dialog.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Lets the user edit an array as a table of cells and turns it into lines for the Equations
// window. FormActivate lists the arrays of the current program unit and loads one; LoadArray and
// GridCells carry values between the 1-based TArrayGrid and the 0-based Grid. Counts typed or
// stepped go through SetCounts, which keeps the two boxes, the table and its headings in
// agreement. OK checks the name, builds the block from the cells and passes it through the
// ReadLines and WriteLines hooks, which must be set beforehand for anything to be written. The
// last name and window place are static, so they outlive the dialog object.
QToolButton* Arrow(Qt::ArrowType type, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setArrowType(type);
  b->setAutoRepeat(true);
  return b;
}

}  // namespace

TInsertArrayDlg::TInsertArrayDlg(QWidget* parent) : QDialog(parent) {
  KeepResizable(*this);
  setWindowTitle("Insert/Modify Array");
  ArrayNameList = new QComboBox(this);
  ArrayNameList->setEditable(true);
  // Names typed by the user stay in the edit field and are not added to the list, which holds just
  // what FormActivate put there.
  ArrayNameList->setInsertPolicy(QComboBox::NoInsert);
  QFont bold = ArrayNameList->font();
  bold.setBold(true);
  ArrayNameList->setFont(bold);
  ArrayNameList->setMinimumContentsLength(16);
  RowEdit = new QLineEdit("2", this);
  ColEdit = new QLineEdit("2", this);
  for (QLineEdit* e : {RowEdit, ColEdit}) {
    e->setMaxLength(3);
    e->setValidator(new QIntValidator(0, 999, e));
    e->setFixedWidth(44);
  }
  SpinRowUp = Arrow(Qt::UpArrow, this);
  SpinRowDown = Arrow(Qt::DownArrow, this);
  SpinColUp = Arrow(Qt::UpArrow, this);
  SpinColDown = Arrow(Qt::DownArrow, this);
  Grid = new QTableWidget(2, 2, this);
  // The key events of Grid pass through eventFilter first, which gives Enter, copy and paste their
  // meaning here.
  Grid->installEventFilter(this);
  CopyButton = new QPushButton("Copy", this);
  PasteButton = new QPushButton("Paste", this);
  OKBtn = new QPushButton("OK", this);
  Cancel = new QPushButton("Cancel", this);
  // Push buttons in a dialog are auto-default, so one with the focus would take Enter from OK; the
  // other three give that up.
  OKBtn->setDefault(true);
  CopyButton->setAutoDefault(false);
  PasteButton->setAutoDefault(false);
  Cancel->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Array:", this));
  top->addWidget(ArrayNameList, 1);
  top->addWidget(new QLabel("Rows", this));
  top->addWidget(RowEdit);
  top->addWidget(SpinRowUp);
  top->addWidget(SpinRowDown);
  top->addWidget(new QLabel("Columns", this));
  top->addWidget(ColEdit);
  top->addWidget(SpinColUp);
  top->addWidget(SpinColDown);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(OKBtn);
  bottom->addStretch();
  bottom->addWidget(CopyButton);
  bottom->addWidget(PasteButton);
  bottom->addStretch();
  bottom->addWidget(Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Grid, 1);
  layout->addLayout(bottom);
  resize(560, 380);

  connect(OKBtn, &QPushButton::clicked, this, &TInsertArrayDlg::OKBtnClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CopyButton, &QPushButton::clicked, this, &TInsertArrayDlg::CopyCells);
  connect(PasteButton, &QPushButton::clicked, this, &TInsertArrayDlg::PasteCells);
  // Picking a name loads its values, while editing the text by itself only renames the column
  // headings and leaves the cells alone.
  connect(ArrayNameList, &QComboBox::activated, this, [this] { LoadArray(); });
  connect(ArrayNameList, &QComboBox::editTextChanged, this, [this] { SetHeaders(); });
  // A box whose text gives no count leaves its dimension at the current size, because rows and
  // cols start from Grid. The signal used is textEdited, which setText does not raise, so
  // SetCounts can rewrite a box without coming back here.
  auto typed = [this] {
    if (updating_) return;
    int rows = Grid->rowCount(), cols = Grid->columnCount();
    const bool r = ArrayCountFromText(FromQString(RowEdit->text()), rows);
    const bool c = ArrayCountFromText(FromQString(ColEdit->text()), cols);
    if (r || c) SetCounts(rows, cols);
  };
  connect(RowEdit, &QLineEdit::textEdited, this, typed);
  connect(ColEdit, &QLineEdit::textEdited, this, typed);
  // Stepping starts from the table's real size, not from the box text. Stepping down from 1 row
  // gives 0, which is clamped back to 1.
  auto step = [this](int dr, int dc) {
    SetCounts(std::clamp(Grid->rowCount() + dr, 1, kMaxArrayGridCount),
              std::clamp(Grid->columnCount() + dc, 1, kMaxArrayGridCount));
  };
  connect(SpinRowUp, &QToolButton::clicked, this, [step] { step(1, 0); });
  connect(SpinRowDown, &QToolButton::clicked, this, [step] { step(-1, 0); });
  connect(SpinColUp, &QToolButton::clicked, this, [step] { step(0, 1); });
  connect(SpinColDown, &QToolButton::clicked, this, [step] { step(0, -1); });
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] {
    // selectedItems counts only cells that have an item, so a block of empty cells is recognised
    // by the size of its range instead. One single cell does not enable Copy.
    CopyButton->setEnabled(Grid->selectedItems().size() > 1 || Grid->selectedRanges().size() > 1 ||
                           (Grid->selectedRanges().size() == 1 &&
                            (Grid->selectedRanges()[0].rowCount() > 1 ||
                             Grid->selectedRanges()[0].columnCount() > 1)));
  });
}

// Any text beginning with a minus sign counts as the prompt, not just kPrompt itself.
bool TInsertArrayDlg::PromptSelected() const {
  return ArrayNameList->currentText().trimmed().startsWith('-');
}

void TInsertArrayDlg::FormActivate() {
  ArrayNameList->clear();
  QStringList names;
  if (Model.CurrentProgramUnit)
    for (const auto& name : ArrayNames(*Model.CurrentProgramUnit)) names << ToQString(name);
  names.sort(Qt::CaseInsensitive);
  ArrayNameList->addItem(kPrompt);
  ArrayNameList->addItems(names);
  int selected = 0;
  // Starts at 1 because entry 0 is the prompt. Names are compared without regard to case; if the
  // last one is not in this unit, the first array is taken, and without arrays the prompt stays.
  for (int i = 1; i < ArrayNameList->count(); ++i)
    if (UpperCase(FromQString(ArrayNameList->itemText(i))) == UpperCase(InsertArrayLastName))
      selected = i;
  if (selected == 0 && ArrayNameList->count() > 1) selected = 1;
  ArrayNameList->setCurrentIndex(selected);
  Grid->clearContents();
  // Must come before LoadArray, which passes the current table size on to the loader. With the
  // prompt selected, this 10 by 1 table is what the user sees.
  SetCounts(10, 1);
  // setCurrentIndex does not raise activated, so the values have to be loaded explicitly.
  if (selected > 0) LoadArray();
  // The rectangle is empty until OK has been pressed once; until then the size set in the
  // constructor holds.
  if (InsertArrayBounds.width() > 0 && InsertArrayBounds.height() > 0)
    setGeometry(InsertArrayBounds);
  CopyButton->setEnabled(false);
  PasteButton->setEnabled(!QApplication::clipboard()->text().isEmpty());
  ArrayNameList->setFocus();
}

void TInsertArrayDlg::LoadArray() {
  Grid->clearContents();
  if (PromptSelected() || !Model.CurrentProgramUnit) {
    SetHeaders();
    return;
  }
  // The qualifier is needed: inside the class, the plain name finds this member and not the free
  // function.
  const TArrayGrid cells = kyv::LoadArray(*Model.CurrentProgramUnit,
                                          FromQString(ArrayNameList->currentText().trimmed()),
                                          Grid->rowCount(), Grid->columnCount());
  SetCounts(cells.Rows, cells.Cols);
  // Empty cells get no item; GridCells skips such cells when reading back.
  for (int r = 1; r <= cells.Rows; ++r)
    for (int c = 1; c <= cells.Cols; ++c)
      if (!cells.Cell(r, c).empty())
        Grid->setItem(r - 1, c - 1, new QTableWidgetItem(ToQString(cells.Cell(r, c))));
}

void TInsertArrayDlg::SetCounts(int rows, int cols) {
  updating_ = true;
  Grid->setRowCount(rows);
  Grid->setColumnCount(cols);
  // The box is rewritten only when its number differs or it is empty, so text that already gives
  // the right count is left as the user typed it.
  if (RowEdit->text().toInt() != rows || RowEdit->text().isEmpty()) RowEdit->setText(QString::number(rows));
  if (ColEdit->text().toInt() != cols || ColEdit->text().isEmpty()) ColEdit->setText(QString::number(cols));
  updating_ = false;
  SetHeaders();
}

void TInsertArrayDlg::SetHeaders() {
  const QString name = ArrayNameList->currentText().trimmed();
  const bool prompt = PromptSelected();
  QStringList columns, rows;
  // For an array X, one column is headed X[i]; with two columns the headings are X[i,1] and
  // X[i,2].
  for (int c = 1; c <= Grid->columnCount(); ++c) {
    if (prompt) columns << "Column " + QString::number(c);
    else if (Grid->columnCount() == 1) columns << name + "[i]";
    else columns << name + "[i," + QString::number(c) + "]";
  }
  for (int r = 1; r <= Grid->rowCount(); ++r) rows << "Row " + QString::number(r);
  Grid->setHorizontalHeaderLabels(columns);
  Grid->setVerticalHeaderLabels(rows);
}

TArrayGrid TInsertArrayDlg::GridCells() const {
  TArrayGrid cells;
  cells.Resize(Grid->rowCount(), Grid->columnCount());
  for (int r = 1; r <= cells.Rows; ++r)
    for (int c = 1; c <= cells.Cols; ++c)
      if (const QTableWidgetItem* item = Grid->item(r - 1, c - 1))
        cells.Cell(r, c) = FromQString(item->text());
  return cells;
}

void TInsertArrayDlg::OKBtnClick() {
  const std::string name = FromQString(ArrayNameList->currentText().trimmed());
  // Stored before the checks, so a refused name and the window's place are remembered too.
  InsertArrayLastName = name;
  InsertArrayBounds = geometry();
  if (!name.empty() && name[0] == '-') {
    ShowMessageBox(GetMessageText(kMsgEnterArrayName), 1, false);
    return;
  }
  // The validator gets a copy, so the block is written under the name as typed.
  std::string checked = name;
  // The verdict is read from the shared Err state: clearing it first keeps an older error from
  // condemning the name, and clearing it afterwards leaves no trace of this check. A name with a
  // bracket, such as X[1], is refused separately because the array name alone is wanted.
  ClearError();
  if (!name.empty()) ValidateVariableName(checked);
  const bool valid = !name.empty() && Err.CalcErrorCode == 0 && name.find('[') == std::string::npos;
  ClearError();
  if (!valid) {
    ShowMessageBox(GetMessageText(kMsgValidArrayName), 1, false);
    return;
  }
  const auto block = ArrayBlockLines(name, GridCells(), LineFits);
  if (ReadLines && WriteLines) WriteLines(ReplaceArrayBlock(ReadLines(), name, block));
  accept();
}

// Copies only the first selected range, with tabs between cells and CR LF after each row; a cell
// without an item becomes an empty field.
void TInsertArrayDlg::CopyCells() {
  const auto ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return;
  const QTableWidgetSelectionRange range = ranges.first();
  QString text;
  for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
    for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
      if (c > range.leftColumn()) text += '\t';
      if (const QTableWidgetItem* item = Grid->item(r, c)) text += item->text();
    }
    text += "\r\n";
  }
  QApplication::clipboard()->setText(text);
  // Shrinks the selection to the block's top left cell, which also disables the Copy button
  // through itemSelectionChanged.
  Grid->setCurrentCell(range.topRow(), range.leftColumn());
}

// Fills cells from the current one rightwards and down, never enlarging the table. With 3 columns
// and the current column at index 1, a line of 5, 6 and 7 puts 5 in column 1 and 6 in column 2;
// the tab after 6 sets skipping, and 7 is dropped. The next line starts at column 1 again.
void TInsertArrayDlg::PasteCells() {
  const std::string text = FromQString(QApplication::clipboard()->text());
  const int startCol = std::max(Grid->currentColumn(), 0);
  int row = std::max(Grid->currentRow(), 0);
  int col = startCol;
  bool skipping = false;
  std::string field;
  // Runs one step past the end, where a made-up line feed closes a last line that has none.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char ch = i < text.size() ? text[i] : '\n';
    if (ch == '\r') continue;
    if (ch != '\t' && ch != '\n') {
      field += ch;
      continue;
    }
    // Text ending in a line break leaves nothing to close here; without this stop, an empty field
    // would be tested as a number.
    if (i == text.size() && field.empty()) break;
    if (!skipping && row < Grid->rowCount()) {
      Extended value = 0;
      // The first field that is not a number ends the paste; cells filled before it keep their new
      // values. Fields outside the table are not tested.
      if (!TryStrToFloatLocale(field, value)) {
        BeepOnce();
        return;
      }
      Grid->setItem(row, col, new QTableWidgetItem(ToQString(field)));
    }
    field.clear();
    if (ch == '\t') {
      // The last column takes the line's first remaining field; the rest goes.
      if (col + 1 >= Grid->columnCount()) skipping = true;
      else ++col;
    } else {
      skipping = false;
      ++row;
      col = startCol;
    }
  }
}

bool TInsertArrayDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter moves down one row and stays on the last. Consuming the key keeps it from reaching the
    // default OK button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Grid->setCurrentCell(std::min(Grid->currentRow() + 1, Grid->rowCount() - 1),
                           std::max(Grid->currentColumn(), 0));
      return true;
    }
    // The copy and paste keys work even while the matching buttons are disabled.
    if (key->matches(QKeySequence::Copy)) {
      CopyCells();
      return true;
    }
    if (key->matches(QKeySequence::Paste)) {
      PasteCells();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kyv
