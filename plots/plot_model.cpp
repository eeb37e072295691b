#include "plots/plot_model.h"

#include "model/model_views.h"

namespace kyv {

TPlotState Plots;

void DisposePlots() {
  Plots.PlotList.clear();
  Plots.CurrentPlot = nullptr;
  Plots.CurrentPlotNumber = 0;
  ModelViews().ResetPlotWindow();
}

}  // namespace kyv
