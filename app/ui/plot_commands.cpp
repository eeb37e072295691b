// The main window's plot commands: showing the plot window and keeping its
// tabs in step with the plots of the model.
#include "app/ui/main_window.h"
#include "app/ui/plot_edit_commands.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_form.h"

namespace kyv {

void InstallPropertyPlots();

void TKYV_D::InstallPlotCommands() {
  if (TPlotForm* form = InstallPlotWindow(MdiArea)) InstallPlotEditing(*form);
  InstallPropertyPlots();
}

void TKYV_D::ResetPlotWindow() {
  if (ThePlotForm) ThePlotForm->RebuildTabs(0);
}

void TKYV_D::PlotWindows1Click() {
  if (!ThePlotForm || Plots.PlotList.empty()) return;
  ShowForm(wsPlot);
}

}  // namespace kyv
