// Controls that the plot set-up dialogs build and fill alike: the title row,
// table choice, format boxes and the focus on a refused box.

#include "plots/ui/setup_dialog_parts.h"

#include <algorithm>

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>


namespace kyv {

namespace {

// Builds, fills and reads back controls that the plot set-up dialogs have in common, keeping no
// state between calls. The dialogs own the widgets and pass them in. The position of an item
// carries its meaning, so the order in which FillFormatBoxes adds the styles must match the two
// letter conversions.
const char* const kKindCaptions[5] = {"", "Parametric Table", "Lookup Table", "Arrays Table", "Integral Table"};

}  // namespace

QLineEdit* AddPlotTitleRow(QWidget* dialog, QVBoxLayout* top) {
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel("Title", dialog));
  auto* edit = new QLineEdit(dialog);
  edit->setMaxLength(80);
  titleRow->addWidget(edit);
  top->addLayout(titleRow);
  return edit;
}

// Each kind indexes the captions, so it must lie within 0 to 4, and is also kept as item data. If
// tableKind is not among the kinds, the first item stays selected. Without tabs, tab is ignored.
void ShowTableChoice(QComboBox* whichTable, QComboBox* tabBox, const std::vector<int32_t>& kinds, int32_t tableKind,
                     const std::vector<std::string>& tabs, int32_t tab) {
  whichTable->clear();
  for (int32_t kind : kinds) {
    whichTable->addItem(kKindCaptions[kind], kind);
    if (kind == tableKind) whichTable->setCurrentIndex(whichTable->count() - 1);
  }
  tabBox->clear();
  for (const std::string& t : tabs) tabBox->addItem(ToQString(t));
  tabBox->setVisible(!tabs.empty());
  if (!tabs.empty()) tabBox->setCurrentIndex(tab);
}

void FillFormatBoxes(QComboBox* style, QComboBox* digits) {
  style->addItems({"A", "F", "E"});
  style->setToolTip("Automatic, Fixed decimal, Exponential");
  for (int i = 0; i <= 9; ++i) digits->addItem(QString::number(i));
}

// With nothing selected the index is -1 and reads as A, the same fallback FormatIndexOfLetter uses
// for unknown letters.
char FormatLetterAt(const QComboBox* style) { return "AFE"[std::max(0, style->currentIndex())]; }
int FormatIndexOfLetter(char letter) { return letter == 'F' ? 1 : letter == 'E' ? 2 : 0; }

// Edit boxes are found by object name. A name that matches nothing leaves the focus where it was.
void FocusRefusedControl(QDialog* dialog, const std::string& refused, QSpinBox* first, QSpinBox* last) {
  if (QLineEdit* e = dialog->findChild<QLineEdit*>(ToQString(refused))) {
    e->setFocus();
    e->selectAll();
  } else if (refused == "SpinFirst" || refused == "SpinLast") {
    QSpinBox* s = refused == "SpinFirst" ? first : last;
    s->setFocus();
    s->selectAll();
  }
}

}  // namespace kyv
