// The plot window shown from a Diagram plot button; the button back is the
// window's own (ReturntoDiagramBtnClick).

#include <QPushButton>
#include <QTabBar>

#include "platform/qt/plot_entry.h"
#include "plots/ui/plot_form.h"

namespace kyv {

bool ShowPlotFromDiagram(TPlotForm& form, int32_t n, QWidget* returnTo) {
  if (n < 1 || n > form.PlotTabControl->count()) return false;
  // Taken before the plot shows: a maximised plot maximises what it covers.
  const bool maximised = returnTo && returnTo->isMaximized();
  const QRect geometry = returnTo ? returnTo->geometry() : QRect();
  form.MPRFreshen(form.Working.WorkingPlotNumber);
  Plots.CurrentPlotNumber = n - 1;
  form.PlotTabControl->setCurrentIndex(n - 1);  // stores nothing more: the tab change reloads
  form.PlotTabControlChange();
  form.Show();
  form.raise();
  form.ReturnWindow = returnTo;
  form.ReturnMaximised = maximised;
  form.ReturnGeometry = geometry;
  form.ReturntoDiagramBtn->setVisible(returnTo != nullptr);
  form.ReturntoDiagramBtn->raise();
  return true;
}

void InstallPlotReturn(TPlotForm& form) {
  ShowPlotFromButton = [&form](int32_t n, QWidget* returnTo) { return ShowPlotFromDiagram(form, n, returnTo); };
  QObject::connect(&form, &QObject::destroyed, [] { ShowPlotFromButton = nullptr; });
}

}  // namespace kyv
