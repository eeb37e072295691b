// The Modify Automatic Plot Data dialog over its engine model.

#include "plots/ui/hot_wire_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace kyv {

// Shows and edits a THotWirePropModel held by reference, so each Store reaches the caller's object
// even before OK is pressed. Show copies the model into the controls, and Store copies the row
// spins, the check box and the list rows back. A change of table, tab or all-rows stores first,
// lets an engine function rework the model, then shows the result. The syncing_ flag stops signals
// raised inside Show from starting that cycle again.
THotWirePropDlg::THotWirePropDlg(THotWirePropModel& model, QWidget* parent) : QDialog(parent), Model(model) {
  setObjectName("HotWirePropDlg");
  setWindowTitle("Modify Automatic Plot Data");
  auto* top = new QVBoxLayout(this);
  TableBox = new QGroupBox("Table", this);
  auto* tl = new QVBoxLayout(TableBox);
  WhichTableBox = new QComboBox(TableBox);
  TableIDBox = new QComboBox(TableBox);
  tl->addWidget(WhichTableBox);
  tl->addWidget(TableIDBox);
  top->addWidget(TableBox);

  auto* rows = new QGridLayout;
  FromRow = new QLabel("First Row", this);
  ToRow = new QLabel("Last Row", this);
  SpinFirst = new QSpinBox(this);
  SpinLast = new QSpinBox(this);
  rows->addWidget(FromRow, 0, 0);
  rows->addWidget(SpinFirst, 0, 1);
  rows->addWidget(ToRow, 1, 0);
  rows->addWidget(SpinLast, 1, 1);
  AllRowsCB = new QCheckBox("All rows in table", this);
  rows->addWidget(AllRowsCB, 2, 0, 1, 2);
  top->addLayout(rows);

  auto* lists = new QHBoxLayout;
  GroupBox1 = new QGroupBox("X-Axis", this);
  GroupBox2 = new QGroupBox("Y-Axis", this);
  ListBoxX = new QListWidget(GroupBox1);
  ListBoxY = new QListWidget(GroupBox2);
  (new QVBoxLayout(GroupBox1))->addWidget(ListBoxX);
  (new QVBoxLayout(GroupBox2))->addWidget(ListBoxY);
  lists->addWidget(GroupBox1);
  lists->addWidget(GroupBox2);
  top->addLayout(lists);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);

  // Filled before the connects below, so the first fill reaches no handler.
  Show();

  connect(WhichTableBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (syncing_) return;
    // Show rebuilds the controls from the model, so spin values and list rows not stored by now
    // would be lost.
    Store();
    HotWirePropChooseTable(Model, i);
    Show();
  });
  connect(TableIDBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (syncing_) return;
    Store();
    HotWirePropChooseTab(Model, i);
    Show();
  });
  // Unlike clicked, toggled also fires on setChecked, so this handler relies on the syncing_ guard
  // during Show.
  connect(AllRowsCB, &QCheckBox::toggled, this, [this](bool on) {
    if (syncing_) return;
    Store();
    HotWirePropAllRows(Model, on);
    Show();
  });
  connect(OKBtn, &QPushButton::clicked, this, &THotWirePropDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void THotWirePropDlg::Show() {
  // Clearing and refilling a combo box emits currentIndexChanged; without the flag a handler would
  // store half-filled controls over the model.
  syncing_ = true;
  const THotWirePropModel& m = Model;
  WhichTableBox->clear();
  for (const std::string& c : m.KindCaptions) WhichTableBox->addItem(ToQString(c));
  WhichTableBox->setCurrentIndex(m.KindIndex);
  WhichTableBox->setEnabled(m.TableChoiceEnabled && m.GroupsEnabled);
  TableIDBox->clear();
  for (const std::string& t : m.Tabs) TableIDBox->addItem(ToQString(t));
  TableIDBox->setCurrentIndex(m.TabIndex);
  TableIDBox->setVisible(m.TabsVisible);
  // An empty range collapses to its minimum: FirstMin 1 with FirstMax 0 gives 1 to 1. Ranges are
  // set before values because QSpinBox clamps setValue to the range in force.
  SpinFirst->setRange(m.FirstMin, std::max(m.FirstMin, m.FirstMax));
  SpinLast->setRange(m.LastMin, std::max(m.LastMin, m.LastMax));
  SpinFirst->setValue(m.SpinFirst);
  SpinLast->setValue(m.SpinLast);
  SpinFirst->setEnabled(m.SpinsEnabled);
  SpinLast->setEnabled(m.SpinsEnabled);
  AllRowsCB->setChecked(m.AllRowsCB);
  ListBoxX->clear();
  ListBoxY->clear();
  for (const std::string& s : m.XItems) ListBoxX->addItem(ToQString(s));
  for (const std::string& s : m.YItems) ListBoxY->addItem(ToQString(s));
  ListBoxX->setCurrentRow(m.XIndex);
  ListBoxY->setCurrentRow(m.YIndex);
  // With several curves only the rows can change: the groups show it greyed.
  for (QGroupBox* g : {TableBox, GroupBox1, GroupBox2}) g->setEnabled(m.GroupsEnabled);
  syncing_ = false;
}

// Leaves out the table and tab choice, which the combo box handlers pass to the engine functions.
// A list without a current row stores -1 as its index.
void THotWirePropDlg::Store() {
  THotWirePropModel& m = Model;
  m.SpinFirst = SpinFirst->value();
  m.SpinLast = SpinLast->value();
  m.AllRowsCB = AllRowsCB->isChecked();
  m.XIndex = ListBoxX->currentRow();
  m.YIndex = ListBoxY->currentRow();
}

void THotWirePropDlg::OKBtnClick() {
  Store();
  // When the model is refused the dialog stays open, and as Show is not called the controls keep
  // what the user entered.
  if (HotWirePropOK(Model)) accept();
}

}  // namespace kyv
