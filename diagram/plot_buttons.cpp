// The instance of the main Diagram window's button list.

#include "diagram/plot_buttons.h"

namespace kyv {

std::vector<TPlotButton> DiagramButtons;

}  // namespace kyv
