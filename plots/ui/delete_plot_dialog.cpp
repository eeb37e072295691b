// The Delete Plot Window dialog.

#include "plots/ui/delete_plot_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"
#include "plots/plot_delete.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"

namespace kyv {

// Lets the user pick any number of plots from a list and deletes them. RunDeletePlot has an open
// plot window freshen its plot, then runs the dialog; the constructor fills the list through
// FormActivate, and the Delete button runs DeleteClick before it accepts. List rows follow the
// order of Plots.PlotList, so a row number doubles as a plot index, and the list must be refilled
// if the plots change while the dialog is open.
TDeletePlotDlg::TDeletePlotDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DeletePlotDlg");
  setWindowTitle("Delete Plot Window");
  auto* top = new QVBoxLayout(this);
  PlotListBox = new QListWidget(this);
  PlotListBox->setObjectName("PlotListBox");
  PlotListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  top->addWidget(PlotListBox);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Delete = new QPushButton("Delete", this);
  Delete->setObjectName("Delete");
  Delete->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(Delete);
  buttons->addWidget(CancelBtn);
  top->addLayout(buttons);
  connect(Delete, &QPushButton::clicked, this, [this] {
    DeleteClick();
    accept();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FormActivate();
}

void TDeletePlotDlg::FormActivate() {
  PlotListBox->clear();
  for (const auto& plot : Plots.PlotList) PlotListBox->addItem(" " + ToQString(plot->Title));
  const int current = Plots.CurrentPlotNumber;
  if (current >= 0 && current < PlotListBox->count()) {
    PlotListBox->item(current)->setSelected(true);
    PlotListBox->scrollToItem(PlotListBox->item(current), QAbstractItemView::PositionAtTop);
    // NoUpdate moves only the keyboard row; the selection made above stays as it is.
    PlotListBox->setCurrentRow(current, QItemSelectionModel::NoUpdate);
  }
  PlotListBox->setFocus();
}

void TDeletePlotDlg::DeleteClick() {
  // One flag per row, taken before any plot goes: first and last of three picked gives {true,
  // false, true}.
  std::vector<bool> chosen(PlotListBox->count());
  for (int i = 0; i < PlotListBox->count(); ++i) chosen[i] = PlotListBox->item(i)->isSelected();
  DeletePlots(chosen, [](int32_t b) {
    if (ThePlotForm) {
      ThePlotForm->DisposePlot(b);
    } else {
      DisposePlot(b);
    }
  });
  // QTabBar emits no currentChanged when tab 0 is already current, so PlotTabControlChange is
  // called directly.
  if (ThePlotForm && !Plots.PlotList.empty()) {
    ThePlotForm->PlotTabControl->setCurrentIndex(0);
    ThePlotForm->PlotTabControlChange();
  }
}

void RunDeletePlot(QWidget* owner) {
  if (Plots.PlotList.empty()) return;
  // The argument is one more than the list index: the plot in row 2 is passed as 3.
  if (ThePlotForm) ThePlotForm->MPRFreshen(Plots.CurrentPlotNumber + 1);
  TDeletePlotDlg dialog(owner);
  if (ThePlotForm && ThePlotForm->RunDialog) {
    ThePlotForm->RunDialog(dialog);
  } else {
    dialog.exec();
  }
}

}  // namespace kyv
