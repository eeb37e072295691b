// Adds a finished curve fit to its plot: the fitted curve and the equation as
// a text item.

#include "plots/curve_fit_plot.h"

#include <algorithm>

#include "core/options.h"

namespace kyv {

int32_t MakeFittedCurve(TMPR& plot, const TPlotCurve& selected, const TCurveFit& fit) {
  TPlotCurve curve = selected;
  curve.TableKind = static_cast<int16_t>(selected.TableKind - 1000 * fit.FitType);
  curve.SymbolSize = 6;
  curve.SymbolStep = 1;
  curve.LineType = 1;
  curve.Symbol = 0;
  curve.Color = 2;
  curve.AutoUpdate = 0;
  curve.FirstRow = 1;
  curve.SplineFit = 0;
  curve.ParameterValue = 0;
  curve.TableTab = 0;
  curve.SourceTable = nullptr;
  curve.XErrors.clear();
  curve.YErrors.clear();
  curve.XErrorBars = curve.YErrorBars = 0;
  Extended low = 9.99E99L, high = -9.99E99L;
  for (Extended x : selected.X) {
    low = std::min(low, x);
    high = std::max(high, x);
  }
  curve.X.assign(kFittedCurvePoints, 0);
  curve.Y.assign(kFittedCurvePoints, 0);
  for (int32_t i = 0; i < kFittedCurvePoints; ++i) {
    Extended x = low + (static_cast<Extended>(i) / (kFittedCurvePoints - 1)) * (high - low);
    if (curve.XLog && x <= 0) x = 0.1L;
    Extended y = YPredicted(fit, x);
    if (curve.YLog && y <= 0) y = 0.1L;
    curve.X[i] = x;
    curve.Y[i] = y;
  }
  curve.LastRow = kFittedCurvePoints;
  plot.Curves.push_back(std::move(curve));
  const int32_t number = static_cast<int32_t>(plot.Curves.size());
  plot.Curves.back().CurveNumber = static_cast<int16_t>(number);
  return number;
}

void PlaceEquationOnPlot(TMPR& plot, const std::string& equation, int32_t curveNumber) {
  const int16_t left = static_cast<int16_t>(plot.Frame.Left + 30);
  int16_t top = static_cast<int16_t>(plot.Frame.Top + 12);
  for (bool taken = true; taken;) {
    taken = false;
    for (const TPlotTextItem& t : plot.TextItems)
      if (t.Rect.Left == left && t.Rect.Top == top) {
        top = static_cast<int16_t>(top + 12);
        taken = true;
      }
  }
  TPlotTextItem item;
  item.Text = equation;
  item.Orientation = 0;
  item.Color = 0;
  item.FontStyle = 0;
  item.Opaque = 1;
  item.FontIndex = Options.PlotTextFont[0];
  item.FontSize = static_cast<int16_t>(Options.PlotTextSize[0] - 1);
  item.Rect = {left, top, 999, 999};
  item.LegendCurve = static_cast<int16_t>(curveNumber);
  plot.TextItems.push_back(std::move(item));
}

}  // namespace kyv
