// The Delete Plot Window dialog: any number of plots are chosen and deleted.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kyv {

class TDeletePlotDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDeletePlotDlg(QWidget* parent = nullptr);

  QListWidget* PlotListBox;
  QPushButton* Delete;
  QPushButton* CancelBtn;

  void FormActivate();
  void DeleteClick();
};

// The menu command: stores the plot window's copy, runs the dialog.
void RunDeletePlot(QWidget* owner);

}  // namespace kyv
