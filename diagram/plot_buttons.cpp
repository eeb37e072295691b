#include "diagram/plot_buttons.h"

namespace kyv {

std::vector<TPlotButton> DiagramButtons;

}  // namespace kyv
