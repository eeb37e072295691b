// The plot window shown from a Diagram plot button, and its way back.

#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "platform/qt/plot_entry.h"
#include "plots/ui/plot_form.h"

namespace kyv {

namespace {

QPointer<QWidget> returnWindow;

void PlaceReturnButton(TPlotForm& form) {
  QWidget* body = form.ReturntoDiagramBtn->parentWidget();
  form.ReturntoDiagramBtn->adjustSize();
  const QSize size = form.ReturntoDiagramBtn->size();
  form.ReturntoDiagramBtn->move(body->width() - size.width() - 20, body->height() - size.height() - 20);
  form.ReturntoDiagramBtn->raise();
}

}  // namespace

bool ShowPlotFromDiagram(TPlotForm& form, int32_t n, QWidget* returnTo) {
  if (n < 1 || n > form.PlotTabControl->count()) return false;
  form.MPRFreshen(form.Working.WorkingPlotNumber);
  Plots.CurrentPlotNumber = n - 1;
  form.PlotTabControl->setCurrentIndex(n - 1);  // stores nothing more: the tab change reloads
  form.PlotTabControlChange();
  form.Show();
  form.raise();
  returnWindow = returnTo;
  form.ReturntoDiagramBtn->setVisible(returnTo != nullptr);
  PlaceReturnButton(form);
  return true;
}

void ReturntoDiagramBtnClick(TPlotForm& form) {
  if (!returnWindow) return;
  form.ReturntoDiagramBtn->hide();
  form.MPRFreshen(form.Working.WorkingPlotNumber);
  form.Hide();
  returnWindow->show();
  returnWindow->raise();
  returnWindow->activateWindow();
}

void InstallPlotReturn(TPlotForm& form) {
  ShowPlotFromButton = [&form](int32_t n, QWidget* returnTo) { return ShowPlotFromDiagram(form, n, returnTo); };
  QObject::connect(&form, &QObject::destroyed, [] { ShowPlotFromButton = nullptr; });
}

}  // namespace kyv
