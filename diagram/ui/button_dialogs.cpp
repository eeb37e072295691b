// The set-up dialogs of the Diagram's Calculate and Help buttons, and the
// scale-limits dialog.

#include "diagram/ui/button_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QFileInfo>

#include "core/errors.h"
#include "core/files.h"
#include "core/number_format.h"

namespace kyv {

// Runs three modal dialogs that exchange data with their caller through public fields. For the two
// button dialogs the caller sets the fields and calls FormActivate to copy them into the controls;
// OK copies the controls back, and Delete sets fields of its own choosing before closing. The
// scale dialog has no such filling step and parses its two texts when OK is pressed. The fields
// are meant to be read according to the dialog's result, since some of them can change before it
// closes.
TCalcButtonDlg::TCalcButtonDlg(const std::vector<std::string>& tables, bool parametric, int32_t currentTable,
                               QWidget* parent)
    : QDialog(parent), tables_(tables), parametric_(parametric), currentTable_(currentTable) {
  setWindowTitle(QStringLiteral("Calculate Button Characteristics"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  Edit1 = new QLineEdit;
  Edit1->setObjectName(QStringLiteral("Edit1"));
  form->addRow(QStringLiteral("Caption"), Edit1);
  layout->addLayout(form);
  ShowBitmapB = new QCheckBox(QStringLiteral("Show bitmap"));
  ShowBitmapB->setObjectName(QStringLiteral("ShowBitmapB"));
  layout->addWidget(ShowBitmapB);
  auto* group = new QGroupBox(QStringLiteral("Action"));
  auto* grid = new QGridLayout(group);
  auto* buttons = new QButtonGroup(this);
  // The position in this list is the button's id, its grid row and the value of Action. Rows 1 and
  // 3 are the ones that work on a table.
  const char* names[4] = {"Solve", "Solve Table", "Min/Max", "Min/Max Table"};
  for (int k = 0; k < 4; ++k) {
    RadioButtons[k] = new QRadioButton(QString::fromLatin1(names[k]));
    RadioButtons[k]->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
    buttons->addButton(RadioButtons[k], k);
    grid->addWidget(RadioButtons[k], k, 0);
  }
  TableIDBox = new QComboBox;
  TableIDBox->setObjectName(QStringLiteral("TableIDBox"));
  grid->addWidget(TableIDBox, 1, 1);
  connect(buttons, &QButtonGroup::idClicked, this, &TCalcButtonDlg::ActionClicked);
  layout->addWidget(group);
  SkipConfirmsCB = new QCheckBox(QStringLiteral("Skip confirmations"));
  SkipConfirmsCB->setObjectName(QStringLiteral("SkipConfirmsCB"));
  layout->addWidget(SkipConfirmsCB);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* remove = box->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  remove->setObjectName(QStringLiteral("DeleteBtn"));
  // Without this, Delete could become the button that Enter presses.
  remove->setAutoDefault(false);
  connect(box, &QDialogButtonBox::accepted, this, &TCalcButtonDlg::OKBtnClick);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(remove, &QPushButton::clicked, this, &TCalcButtonDlg::DeleteBtnClick);
  layout->addWidget(box);
}

void TCalcButtonDlg::FormActivate() {
  Edit1->setText(QString::fromStdString(Caption));
  ShowBitmapB->setChecked(ShowBitmap);
  SkipConfirmsCB->setChecked(SkipConfirmations);
  TableIDBox->clear();
  const bool any = parametric_ && !tables_.empty();
  // Entry 0 stands for all tables or for none, so table n sits at index n and the 1-based current
  // table needs no shift.
  TableIDBox->addItem(any ? QStringLiteral("All Parametric Tables") : QStringLiteral("No Parametric Table"));
  TableIDBox->setCurrentIndex(0);
  if (parametric_) {
    for (const std::string& t : tables_) TableIDBox->addItem(QString::fromStdString(t));
    if (currentTable_ >= 1 && currentTable_ <= static_cast<int32_t>(tables_.size()))
      TableIDBox->setCurrentIndex(currentTable_);
  }
  // A stored table number wins over the current table, while 0 or a number beyond the list leaves
  // the earlier selection. With three tables and the second current, 0 selects the second, 3 the
  // third and 7 the second again.
  if (TableNumber >= 0 && TableNumber < TableIDBox->count() && TableNumber != 0)
    TableIDBox->setCurrentIndex(TableNumber);
  // One table gives two entries that mean the same, so there is a choice only from two tables on.
  TableIDBox->setEnabled(TableIDBox->count() > 2);
  const int action = Action >= 0 && Action < 4 ? Action : 0;
  RadioButtons[action]->setChecked(true);
  // Checking a button in code does not send idClicked, so ActionClicked has not run and the
  // visibility is set here.
  TableIDBox->setVisible(action == 1 || action == 3);
}

// Keeps the single table box beside whichever table action is chosen, moving it between grid rows
// 1 and 3. Action changes at the click, before OK.
void TCalcButtonDlg::ActionClicked(int action) {
  Action = action;
  const bool table = action == 1 || action == 3;
  if (table) {
    auto* grid = static_cast<QGridLayout*>(RadioButtons[0]->parentWidget()->layout());
    // The box leaves its old cell first, so that the grid does not hold it twice.
    grid->removeWidget(TableIDBox);
    grid->addWidget(TableIDBox, action, 1);
  }
  TableIDBox->setVisible(table);
}

void TCalcButtonDlg::OKBtnClick() {
  // The limit counts UTF-16 units, before the conversion to UTF-8.
  Caption = Edit1->text().left(255).toStdString();
  ShowBitmap = ShowBitmapB->isChecked();
  SkipConfirmations = SkipConfirmsCB->isChecked();
  // An empty selection is index -1, which is stored as 0.
  TableNumber = std::max(0, TableIDBox->currentIndex());
  for (int k = 0; k < 4; ++k)
    if (RadioButtons[k]->isChecked()) Action = k;
  accept();
}

// Resets the caption, action and bitmap, but leaves SkipConfirmations and TableNumber alone. The
// result 3 differs from Qt's Accepted (1) and Rejected (0), so the caller can tell Delete from
// both.
void TCalcButtonDlg::DeleteBtnClick() {
  Caption = "Calculate";
  Action = 0;
  ShowBitmap = false;
  done(kAbort);
}

THelpButtonInfoDlg::THelpButtonInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Help Button Information"));
  auto* layout = new QFormLayout(this);
  Edit1 = new QLineEdit(QStringLiteral("Help"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit;
  Edit2->setObjectName(QStringLiteral("Edit2"));
  auto* browse = new QPushButton(QStringLiteral("Browse"));
  browse->setAutoDefault(false);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(Edit2);
  fileRow->addWidget(browse);
  layout->addRow(QStringLiteral("Button Caption:"), Edit1);
  layout->addRow(QStringLiteral("Help File Name:"), fileRow);
  CheckBox1 = new QCheckBox(QStringLiteral("Show bitmap"));
  layout->addRow(CheckBox1);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  OKBtn = box->button(QDialogButtonBox::Ok);
  QPushButton* remove = box->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
  remove->setObjectName(QStringLiteral("DeleteBtn"));
  remove->setAutoDefault(false);
  connect(box, &QDialogButtonBox::accepted, this, &THelpButtonInfoDlg::OKBtnClick);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(remove, &QPushButton::clicked, this, [this] {
    Caption.clear();
    FileName.clear();
    // Accepts directly rather than through OKBtnClick, which would read the old texts back from
    // the controls.
    accept();
  });
  connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& text) { OKBtn->setEnabled(!text.isEmpty()); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Browse for help file"), {},
        QStringLiteral("Help files (*.hlp);;Text files (*.txt);;HTML files (*.htm *.html);;All files (*)"));
    if (chosen.isEmpty()) return;
    // Setting the text sends textChanged, which enables OK.
    Edit2->setText(chosen);
    AddLibraryFolder(QFileInfo(chosen).absolutePath().toStdString());
  });
  layout->addRow(box);
}

void THelpButtonInfoDlg::FormActivate() {
  Edit1->setText(QString::fromStdString(Caption));
  Edit2->setText(QString::fromStdString(FileName));
  CheckBox1->setChecked(ShowBitmap);
  // Setting an empty name in an empty field sends no textChanged, so OK's state is set here too.
  OKBtn->setEnabled(!FileName.empty());
}

void THelpButtonInfoDlg::OKBtnClick() {
  Caption = Edit1->text().left(255).toStdString();
  FileName = Edit2->text().left(255).toStdString();
  ShowBitmap = CheckBox1->isChecked();
  accept();
}

TScaleMinMax::TScaleMinMax(QWidget* parent) : QDialog(parent) {
  auto* layout = new QFormLayout(this);
  MinEdit = new QLineEdit;
  MinEdit->setObjectName(QStringLiteral("MinEdit"));
  MaxEdit = new QLineEdit;
  MaxEdit->setObjectName(QStringLiteral("MaxEdit"));
  layout->addRow(QStringLiteral("Minimum Value"), MinEdit);
  layout->addRow(QStringLiteral("Maximum Value"), MaxEdit);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(box, &QDialogButtonBox::accepted, this, &TScaleMinMax::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(box);
}

// Checks the minimum, then the maximum, and stays open at the first text that is not a number.
// Each value is stored before its check: with "5" and "abc", MinValue is already 5 when the
// maximum is refused. The two values therefore count only once the dialog has been accepted.
void TScaleMinMax::accept() {
  for (auto [edit, value] : {std::pair{MinEdit, &MinValue}, std::pair{MaxEdit, &MaxValue}}) {
    bool ok = false;
    *value = StrToValue(edit->text().trimmed().toStdString(), ok);
    if (!ok) {
      BeepOnce();
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  // The base version closes the dialog; calling the override here would recurse.
  QDialog::accept();
}

}  // namespace kyv
