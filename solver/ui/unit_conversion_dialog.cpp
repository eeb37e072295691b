// The Unit Conversion Information dialog over the engine's unit list.

#include "solver/ui/unit_conversion_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "platform/qt/qt_text.h"
#include "solver/units.h"

namespace kyv {

namespace {

// Shows the unit list by dimension and the conversion text of a chosen unit. Showing the dialog
// fills the dimension list and reopens the dimension kept in UnitDefinitions.LastDimensionIndex,
// which outlives the dialog. Picking a dimension stores its row there and refills the units list;
// picking a unit passes its text, with the dimension text from row 0, to UnitConversionInfoText.
constexpr int kHelpUnitConversion = 182;

}  // namespace

TConvertInfoDlg::TConvertInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Unit Conversion Information");
  DimensionBox = new QListWidget(this);
  UnitsBox = new QListWidget(this);
  // The rows come sorted from the engine, with the dimension text first.
  UnitsBox->setSortingEnabled(false);
  ConvValue = new QLabel(this);
  QFont bold = ConvValue->font();
  bold.setBold(true);
  ConvValue->setFont(bold);
  ConvValue->setStyleSheet("color: red");
  // Keeps the row's height while the label is empty, so the layout does not jump when a text
  // appears.
  ConvValue->setMinimumHeight(ConvValue->fontMetrics().height() + 6);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  HelpBtn = new QPushButton("Help", this);
  HelpBtn->hide();

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Dimension:", this), 0, 0);
  grid->addWidget(new QLabel("Defined Units:", this), 0, 1);
  grid->addWidget(DimensionBox, 1, 0);
  grid->addWidget(UnitsBox, 1, 1);
  grid->addWidget(ConvValue, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(HelpBtn);
  buttons->addStretch();
  grid->addLayout(buttons, 3, 0, 1, 2);
  resize(430, 330);

  connect(DimensionBox, &QListWidget::itemClicked, this, [this] { DimensionBoxClick(); });
  // Covers the keyboard as well. A mouse click on a new row fires both signals; the second call
  // finds the row already stored and does not refill the units.
  connect(DimensionBox, &QListWidget::currentRowChanged, this, [this] { DimensionBoxClick(); });
  connect(UnitsBox, &QListWidget::itemClicked, this, [this] { UnitsBoxClick(); });
  connect(UnitsBox, &QListWidget::currentRowChanged, this, [this] { UnitsBoxClick(); });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TConvertInfoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore after minimizing;
  // refilling then would lose the user's selection.
  if (!event->spontaneous()) FormActivate();
}

void TConvertInfoDlg::FormActivate() {
  HelpContext = kHelpUnitConversion;
  const QSignalBlocker quiet(DimensionBox);
  DimensionBox->clear();
  for (const std::string& name : UnitDimensionNames()) DimensionBox->addItem(ToQString(name));
  const int row = UnitDefinitions.LastDimensionIndex;
  if (row < 0 || row >= DimensionBox->count()) return;
  DimensionBox->setCurrentRow(row);
  // Called directly because the blocker holds back the row signal, and DimensionBoxClick would
  // return early anyway for a row equal to LastDimensionIndex.
  ShowUnitsOfDimension(row);
}

void TConvertInfoDlg::ShowUnitsOfDimension(int row) {
  const QSignalBlocker quiet(UnitsBox);
  UnitsBox->clear();
  const QListWidgetItem* item = DimensionBox->item(row);
  if (!item) return;
  for (const TUnitListRow& unit : UnitsOfDimension(FromQString(item->text()))) {
    // Passing UnitsBox as parent appends the entry and gives the list its ownership.
    auto* entry = new QListWidgetItem(ToQString(unit.Text), UnitsBox);
    entry->setData(Qt::UserRole, unit.Definition);
  }
}

void TConvertInfoDlg::DimensionBoxClick() {
  ConvValue->clear();
  const int row = DimensionBox->currentRow();
  if (row < 0 || row == UnitDefinitions.LastDimensionIndex) return;
  UnitDefinitions.LastDimensionIndex = row;
  ShowUnitsOfDimension(row);
}

void TConvertInfoDlg::UnitsBoxClick() {
  ConvValue->clear();
  const int row = UnitsBox->currentRow();
  // Row 0 is the dimension text, not a unit, and -1 means no selection; both leave the value
  // empty.
  if (row <= 0) return;
  const std::string unit = FromQString(UnitsBox->item(row)->text());
  const std::string dimension = FromQString(UnitsBox->item(0)->text());
  ConvValue->setText(ToQString(UnitConversionInfoText(unit, dimension)));
}

}  // namespace kyv
