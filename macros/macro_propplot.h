// PROPPLOT: a property plot from a macro line, through the same choices and
// OK as the Property Plot dialog.
#pragma once

#include <string>

namespace kyv {

// `upper` is the whole line in upper case. Returns true (the line is
// handled) whether or not a plot was made.
bool RunPropPlot(const std::string& upper, const std::string& trimmed);

}  // namespace kyv
