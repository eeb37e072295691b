// The Set Tab Positions dialog of the Diagram's formatted-text editor.

#include "diagram/ui/set_tabs_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/errors.h"
#include "platform/qt/qt_text.h"

namespace kyv {

namespace {

// Tab positions of a text document are in its pixels; the list works in points.
qreal PixelsPerPoint(const QTextEdit* edit) {
  // Falls back to 96 dpi when there is no editor or its dpi is not positive. At 96 dpi the factor
  // is 96 / 72 = 1.333, so a tab at 96 pixels is listed as 72 points.
  return (edit && edit->logicalDpiX() > 0 ? edit->logicalDpiX() : 96) / 72.0;
}

}  // namespace

// The widgets and connections must be in place before FormActivate, which fills them at once.
// Edits change only list_ until OK, so Cancel has nothing to undo.
TSetTabsDlg::TSetTabsDlg(QTextEdit* richText, QWidget* parent)
    : QDialog(parent), richText_(richText) {
  setObjectName("SetTabsDlg");
  setWindowTitle("Set Tab Positions");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Units = new QPushButton("in", this);
  Units->setObjectName("Units");
  Units->setAutoDefault(false);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  AddButton = new QPushButton("Add", this);
  AddButton->setObjectName("AddButton");
  RemoveButton = new QPushButton("Remove", this);
  RemoveButton->setObjectName("RemoveButton");
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  // In a dialog Qt makes push buttons auto-default, so one with the focus would take Enter. OK
  // keeps that behaviour; the others give it up so that Add can be the default.
  for (QPushButton* b : {AddButton, RemoveButton, CancelBtn}) b->setAutoDefault(false);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Edit1, 0, 0);
  grid->addWidget(Units, 0, 1);
  grid->addWidget(AddButton, 0, 2);
  grid->addWidget(ListBox1, 1, 0, 3, 2);
  grid->addWidget(RemoveButton, 1, 2);
  grid->addWidget(OKBtn, 2, 2);
  grid->addWidget(CancelBtn, 3, 2, Qt::AlignTop);
  connect(Units, &QPushButton::clicked, this, &TSetTabsDlg::UnitsClick);
  connect(AddButton, &QPushButton::clicked, this, &TSetTabsDlg::AddButtonClick);
  connect(RemoveButton, &QPushButton::clicked, this, &TSetTabsDlg::RemoveButtonClick);
  connect(Edit1, &QLineEdit::textChanged, this, &TSetTabsDlg::Edit1Change);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TSetTabsDlg::ListBox1Click);
  connect(OKBtn, &QPushButton::clicked, this, &TSetTabsDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
}

// Reads the stops of the paragraph that holds the cursor, even when several are selected.
// Positions are rounded to whole points: at 96 dpi a tab at 144 pixels becomes 108. Without an
// editor the list starts empty.
void TSetTabsDlg::FormActivate() {
  std::vector<int32_t> points;
  if (richText_) {
    const qreal perPoint = PixelsPerPoint(richText_);
    for (const QTextOption::Tab& tab : richText_->textCursor().blockFormat().tabPositions())
      points.push_back(static_cast<int32_t>(std::lround(tab.position / perPoint)));
  }
  LoadTabStops(list_, points);
  ShowList();
  Edit1->clear();
  AddButton->setEnabled(false);
  // Enter in the edit box adds the position rather than closing the dialog.
  AddButton->setDefault(true);
  ListBox1Click();
}

// Rows are added in the order of list_.Entries, so a row number is also an entry index;
// RemoveButtonClick depends on that. Clearing drops the selection, which is why the callers run
// ListBox1Click afterwards.
void TSetTabsDlg::ShowList() {
  ListBox1->clear();
  for (const std::string& e : list_.Entries) ListBox1->addItem(ToQString(e));
  Units->setText(list_.Centimetres ? "cm" : "in");
}

void TSetTabsDlg::UnitsClick() {
  ToggleTabStopUnits(list_);
  ShowList();
  ListBox1Click();
}

// Only blank text is refused here; whether it is a number is decided by AddTabStop when Add is
// pressed.
void TSetTabsDlg::Edit1Change() {
  AddButton->setEnabled(!Edit1->text().trimmed().isEmpty());
}

void TSetTabsDlg::ListBox1Click() { RemoveButton->setEnabled(!ListBox1->selectedItems().isEmpty()); }

void TSetTabsDlg::AddButtonClick() {
  const std::string text = FromQString(Edit1->text());
  // Text that is not a number stays in the box to be corrected; the other results redraw the list
  // and empty the box.
  if (AddTabStop(list_, text) == TAddTabStop::NotANumber) return;
  ShowList();
  Edit1->clear();
  ListBox1Click();
}

void TSetTabsDlg::RemoveButtonClick() {
  const int row = ListBox1->currentRow();
  // A list widget can have a current row that is not selected, so both are checked before erasing.
  if (row >= 0 && row < static_cast<int>(list_.Entries.size()) && ListBox1->item(row)->isSelected()) {
    list_.Entries.erase(list_.Entries.begin() + row);
    ShowList();
  }
  ListBox1Click();
}

// Uses the same factor as FormActivate in the other direction: 108 points become 144 pixels at 96
// dpi.
void TSetTabsDlg::OKBtnClick() {
  if (richText_) {
    const qreal perPoint = PixelsPerPoint(richText_);
    QList<QTextOption::Tab> tabs;
    for (int32_t p : TabStopPoints(list_)) tabs.append(QTextOption::Tab(p * perPoint, QTextOption::LeftTab));
    QTextCursor cursor = richText_->textCursor();
    // The format holds nothing but the tabs, so merging it leaves the alignment and indents of the
    // selected paragraphs as they are.
    QTextBlockFormat format;
    format.setTabPositions(tabs);
    cursor.mergeBlockFormat(format);
    richText_->setTextCursor(cursor);
  }
  accept();
}

// The dialog is modal and OKBtnClick does the writing, so the result of exec is not needed.
void Tabs1Click(QTextEdit* richText) {
  TSetTabsDlg dlg(richText, QApplication::activeWindow());
  dlg.exec();
}

}  // namespace kyv
