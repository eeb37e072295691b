// The text items a new X-Y-Z plot receives: the axis labels of contour and
// band plots, the legend lines of a surface plot and the level labels of
// contour lines. Positions are pixels of the plot's frame.
#pragma once

#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "plots/plot_model.h"
#include "plots/xyz_contours.h"

namespace kyv {

// The x label centred under the plot rectangle and the y label, vertical,
// left of the y axis's widest scale value (the curve's y range and format).
void AddXYZAxisLabels(TMPR& plot, const TPlotCurve& curve, const std::string& xText,
                      const std::string& yText);

// The legend lines of a surface plot at the top left, one under the other.
void AddSurfaceLegend(TMPR& plot, const std::vector<std::string>& lines);

// One opaque label per contour line with its level, at the line's middle point.
void AddContourLabels(TMPR& plot, const std::vector<ContourLine>& lines, const XYZRange& range);

// The level as a label writes it: automatic format, 3 digits.
std::string ContourLevelText(Extended level);

}  // namespace kyv
