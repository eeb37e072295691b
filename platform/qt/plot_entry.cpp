// The hook through which a Diagram plot button shows the plot window.

#include "platform/qt/plot_entry.h"

namespace kyv {

std::function<bool(int32_t plot, QWidget* returnTo)> ShowPlotFromButton;

}  // namespace kyv
