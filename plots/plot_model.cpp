#include "plots/plot_model.h"

namespace kyv {

TPlotState Plots;

}  // namespace kyv
