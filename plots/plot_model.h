#pragma once
// The plots of a model as the engine keeps them; the plot window draws them.

#include <cstdint>
#include <memory>
#include <vector>

namespace kyv {

inline constexpr int32_t kSurfacePlot = 6;  // x-y-z plot; no curve fit

// One plot.
struct TMPR {
  int32_t PlotKind = 0;
};

struct TPlotState {
  std::vector<std::unique_ptr<TMPR>> PlotList;  // in tab order
  TMPR* CurrentPlot = nullptr;
  int32_t CurrentPlotNumber = 0;                // the plot window's tab, from 0
  // The Property Plot dialog's remembered fluid, -1 none.
  int32_t PropPlotFluidIndex = -1;
};

extern TPlotState Plots;

// Forgets every plot of the model and closes the plot window.
void DisposePlots();

}  // namespace kyv
