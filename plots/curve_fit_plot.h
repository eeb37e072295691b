// What a finished curve fit adds to a plot: the fitted curve of 31 points
// over the fitted curve's x range, and the equation as a text item beside
// the curve's legend line.
#pragma once

#include <string>

#include "plots/curve_fit.h"
#include "plots/plot_model.h"

namespace kyv {

inline constexpr int32_t kFittedCurvePoints = 31;

// Appends the fitted curve to the plot's curves, made from the selected one;
// its table kind is the selected curve's less 1000 times the fit type.
// Returns the new curve's number.
int32_t MakeFittedCurve(TMPR& plot, const TPlotCurve& selected, const TCurveFit& fit);

// The equation as a text item 30 pixels right of the plot frame's left and
// 12 below its top, moved 12 lower while another item starts there. An
// equation wider than the frame (as PlotTextSize measures it) is broken
// before its terms into lines below the first, each within the frame where a
// term allows.
void PlaceEquationOnPlot(TMPR& plot, const std::string& equation, int32_t curveNumber);

}  // namespace kyv
