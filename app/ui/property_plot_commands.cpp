// Plots > Property Plot and the tool-bar button: the dialog, and the new
// plot shown in the plot window (also for PROPPLOT in a macro).
#include "app/ui/main_window.h"
#include "plots/plot_readout.h"
#include "plots/property_plot_model.h"
#include "plots/property_plot_readout.h"
#include "plots/ui/plot_form.h"
#include "plots/ui/property_plot_dialog.h"

#include <QTabBar>

namespace kyv {

namespace {

void ShowNewPropertyPlot(int32_t n) {
  TPlotForm* form = ThePlotForm;
  if (!form) return;
  // The plot the window was editing keeps its changes; then the new tab.
  form->MPRFreshen(form->Working.WorkingPlotNumber);
  form->RebuildTabs(n - 1);
  form->MPRFreshen(n);
  form->Show();
  form->raise();
}

}  // namespace

void InstallPropertyPlots() {
  ShowPropertyPlot = &ShowNewPropertyPlot;
  ReadoutPropertyValues = &PropertyReadoutValues;
}

void TKYV_D::PropertyPlot1Click() { RunPropertyPlotDialog(this, 0); }

}  // namespace kyv
