// The readout's property branch: the state at the crosshair of a property
// plot, computed by the plot's substance in the plot's own unit system.
#pragma once

#include <cstdint>
#include <string>

#include "plots/plot_model.h"

namespace kyv {

// Appends the other properties of the state at (x, y) to `text` (or, on a
// psychrometric chart, replaces it). The unit system and the conversion flag
// are the same afterwards on every path.
void PropertyReadoutValues(int32_t substance, int32_t tableKind, std::string& text, Extended x,
                           Extended y, const TMPR& plot);

}  // namespace kyv
