#pragma once
// The plots of a model as the engine keeps them; the plot window draws them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "diagram/drawing_object.h"

namespace kyv {

inline constexpr int32_t kSurfacePlot = 6;  // x-y-z plot; no curve fit

// Sizes of the stored plot records in the current layout.
inline constexpr int32_t kPlotCurveSize = 524;
inline constexpr int32_t kPlotTextItemSize = 152;
inline constexpr int32_t kPlotDescriptorSize = 418;

// One curve: its record as stored (the reference fields hold 0 or 1, for
// absent or present) and its data.
struct TPlotCurve {
  std::array<uint8_t, kPlotCurveSize> Record{};
  std::vector<Extended> X, Y;
  // Error arrays of a Parametric-table curve; empty when it has none.
  std::vector<Extended> XErrors, YErrors;
};

// One plot.
struct TMPR {
  int32_t PlotKind = 0;
  std::string Caption;  // also the caption of its tab; at most 80 characters
  std::vector<TPlotCurve> Curves;  // in chain order
  std::vector<std::array<uint8_t, kPlotTextItemSize>> TextItems;
  std::vector<TDrawingObject> Objects;
  // The plot descriptor from the plot frame on.
  std::array<uint8_t, kPlotDescriptorSize> Descriptor{};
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
