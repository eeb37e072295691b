// The plot window's entry for a Diagram plot button: make plot n (1-based)
// current, show the plot window with its button back to `returnTo`. The
// plot window installs it; false when there is no plot window or no plot n.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

namespace kyv {

extern std::function<bool(int32_t plot, QWidget* returnTo)> ShowPlotFromButton;

}  // namespace kyv
