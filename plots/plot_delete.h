// Deleting chosen plots with the Diagram buttons that show them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kyv {

// Deletes plot b (1-based) for each chosen[b - 1], from the highest number
// down, so that each recorded "DeletePlot b" line still names the same plot
// when played back in order. `dispose` removes one plot (the plot window
// passes its own, which also drops the tab).
void DeletePlots(const std::vector<bool>& chosen,
                 const std::function<void(int32_t)>& dispose = {});

}  // namespace kyv
