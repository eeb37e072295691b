// The dialog that changes or deletes a hot area of the Diagram.

#include "diagram/ui/modify_hot_area_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_state.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
#include "diagram/diagram_hit.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/hot_area_form.h"

namespace kyv {

// Edits one entry of Diagram.HotAreas in place, or deletes it together with its tree. The
// constructor builds the widgets and then calls FormActivate to fill them from the entry;
// OKBtnClick writes them back, and DeleteClick hands the entry to the model and then drops the
// windows concerned. Each of the three checks the 1-based hotArea_ against the list before
// subtracting one for the index. Storing or deleting clears AppState.ModelSaved, while Cancel
// leaves the model alone.
TModifyHotAreaDlg::TModifyHotAreaDlg(int32_t hotArea, QWidget* parent)
    : QDialog(parent), hotArea_(hotArea) {
  setWindowTitle(QStringLiteral("Modify Hot Area Information"));
  NameBox = new QLineEdit;
  NameBox->setMaxLength(255);
  AccessedFromBox = new QComboBox;
  EnabledRB = new QCheckBox(QStringLiteral("Enabled"));
  LeftBox = new QLineEdit;
  TopBox = new QLineEdit;
  WidthBox = new QLineEdit;
  HeightBox = new QLineEdit;
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name:"), NameBox);
  form->addRow(QStringLiteral("Accessed from:"), AccessedFromBox);
  form->addRow(EnabledRB);
  auto* position = new QGroupBox(QStringLiteral("Position"));
  auto* grid = new QGridLayout(position);
  const char* labels[] = {"Left", "Top", "Width", "Height"};
  QLineEdit* boxes[] = {LeftBox, TopBox, WidthBox, HeightBox};
  for (int k = 0; k < 4; ++k) {
    // Two label and box pairs to a row: k = 3 (Height) gives row 1, label in column 2 and box in
    // column 3.
    grid->addWidget(new QLabel(QString::fromLatin1(labels[k])), k / 2, (k % 2) * 2);
    grid->addWidget(boxes[k], k / 2, (k % 2) * 2 + 1);
  }
  OKBtn = new QPushButton(QStringLiteral("OK"));
  OKBtn->setDefault(true);
  Delete = new QPushButton(QStringLiteral("Delete"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(Delete);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(position);
  layout->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &TModifyHotAreaDlg::OKBtnClick);
  connect(Delete, &QPushButton::clicked, this, &TModifyHotAreaDlg::DeleteClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
}

void TModifyHotAreaDlg::FormActivate() {
  // With a number outside the list the boxes stay empty, and OK then ends as a rejection.
  if (hotArea_ < 1 || hotArea_ > static_cast<int32_t>(Diagram.HotAreas.size())) return;
  const THotArea& area = Diagram.HotAreas[static_cast<std::size_t>(hotArea_ - 1)];
  NameBox->setText(QString::fromStdString(area.Name));
  EnabledRB->setChecked(area.Enabled);
  LeftBox->setText(QString::number(area.Area.Left));
  TopBox->setText(QString::number(area.Area.Top));
  // The model keeps edges, the dialog shows extents; OKBtnClick turns them back into edges.
  WidthBox->setText(QString::number(area.Area.Right - area.Area.Left));
  HeightBox->setText(QString::number(area.Area.Bottom - area.Area.Top));
  AccessedFromBox->clear();
  AccessedFromBox->addItem(QStringLiteral("Main Diagram Window"), 0);
  for (std::size_t k = 0; k < Diagram.HotAreas.size(); ++k) {
    // A hot area cannot lie in its own window. Leaving it out shifts the later rows, so each item
    // carries its number as data: editing 2 of 3 gives the data 0, 1, 3, with hot area 3 at row 2.
    if (static_cast<int32_t>(k) + 1 == hotArea_) continue;
    AccessedFromBox->addItem(QString::fromStdString(Diagram.HotAreas[k].Name),
                             static_cast<int32_t>(k) + 1);
  }
  // findData gives -1 for a number that is not listed, and the main window at row 0 is then shown
  // instead.
  AccessedFromBox->setCurrentIndex(std::max(0, AccessedFromBox->findData(area.AccessedFrom)));
  EnabledRB->setFocus();
}

void TModifyHotAreaDlg::OKBtnClick() {
  if (hotArea_ < 1 || hotArea_ > static_cast<int32_t>(Diagram.HotAreas.size())) return reject();
  const auto index = static_cast<std::size_t>(hotArea_ - 1);
  THotArea& area = Diagram.HotAreas[index];
  area.Enabled = EnabledRB->isChecked();
  area.Name = CutToCharacters(UnheldAsQuestionMarks(NameBox->text().toStdString()), 255);
  // A box that holds no whole number stops the storing there, keeping what came before.
  bool ok = false;
  // Each edge is stored as soon as its box converts. With "10", "20", "x", Left and Top become 10
  // and 20, while Right and Bottom keep their old values.
  const int left = LeftBox->text().trimmed().toInt(&ok);
  if (ok) {
    area.Area.Left = left;
    const int top = TopBox->text().trimmed().toInt(&ok);
    if (ok) {
      area.Area.Top = top;
      const int width = WidthBox->text().trimmed().toInt(&ok);
      if (ok) {
        area.Area.Right = left + width;
        const int height = HeightBox->text().trimmed().toInt(&ok);
        if (ok) area.Area.Bottom = top + height;
      }
    }
  }
  // The hot area's window may not exist, so the pointer is tested before the caption and the
  // parent number are passed on to it.
  THotAreaForm* window = HotAreaWindow(hotArea_);
  if (window) window->setWindowTitle(NameBox->text());
  const int32_t chosen = AccessedFromBox->currentData().toInt();
  // Lying inside its own window tree would make the hot area unreachable and
  // its deletion endless: such a choice is refused.
  if (chosen != area.AccessedFrom && !AccessedFromMakesLoop(Diagram.HotAreas, index, chosen)) {
    area.AccessedFrom = chosen;
    if (window) window->ParentWindow = chosen;
  }
  AppState.ModelSaved = false;
  accept();
}

void TModifyHotAreaDlg::DeleteClick() {
  if (hotArea_ >= 1 && hotArea_ <= static_cast<int32_t>(Diagram.HotAreas.size())) {
    // The tree is deleted from the model first, and its result tells which windows to drop.
    DropHotAreaWindows(DeleteHotAreaTree(Diagram, static_cast<std::size_t>(hotArea_ - 1)));
    AppState.ModelSaved = false;
  }
  accept();
}

}  // namespace kyv
