// The text items a new X-Y-Z plot receives: axis labels, surface legend and
// contour-level labels.

#include "plots/xyz_text_items.h"

#include <algorithm>

#include "core/display_geometry.h"
#include "core/display_names.h"
#include "core/number_format.h"
#include "core/options.h"

namespace kyv {

namespace {

void Place(TPlotTextItem& item, int left, int top) {
  item.Rect.Left = static_cast<int16_t>(left);
  item.Rect.Top = static_cast<int16_t>(top);
  item.Rect.Right = item.Rect.Bottom = 999;
  item.SavedRect = item.Rect;
}

int FormattedValueWidth(const TPlotCurve& curve, Extended v) {
  const std::string text = FormatValue(PackDisplayFormat(curve.YFormat, curve.YDigits), v);
  return static_cast<int>(text.size()) * DisplayState.AverageCharWidth + 20;
}

}  // namespace

void AddXYZAxisLabels(TMPR& plot, const TPlotCurve& curve, const std::string& xText,
                      const std::string& yText) {
  const TSmallRect r = plot.Descriptor.PlotRect;
  TPlotTextItem x = NewTextItem(&plot, xText, 0, 0, Options.PlotTextFont[1], Options.PlotTextSize[1], 1, 0, 0);
  Place(x, (r.Left + r.Right + 1) / 2 - EstimateNameWidth(xText) / 2,
        DisplayState.LineHeight * 6 / 5 + r.Bottom);
  plot.TextItems.push_back(x);

  TPlotTextItem y = NewTextItem(&plot, yText, 1, 0, Options.PlotTextFont[2], Options.PlotTextSize[2], 1, 0, 0);
  const int w = std::max(FormattedValueWidth(curve, curve.YMax), FormattedValueWidth(curve, curve.YMin));
  Place(y, std::max(r.Left - w - 5, 5), (r.Top + r.Bottom) / 2 - EstimateNameWidth(yText) / 2);
  plot.TextItems.push_back(y);
}

void AddSurfaceLegend(TMPR& plot, const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int slot = k == 0 ? 1 : 2;
    TPlotTextItem item =
        NewTextItem(&plot, lines[k], 0, 0, Options.PlotTextFont[slot], Options.PlotTextSize[slot], 1, 0, 0);
    Place(item, 10, 5 + 15 * static_cast<int>(k));
    plot.TextItems.push_back(item);
  }
}

std::string ContourLevelText(Extended level) {
  return FormatValue(PackDisplayFormat(kStyleAutomatic, 3), level);
}

void AddContourLabels(TMPR& plot, const std::vector<ContourLine>& lines, const XYZRange& range) {
  const int16_t size = Options.PlotTextSize[1];
  for (const ContourLine& line : lines) {
    if (line.X.size() < 2) continue;
    TPlotTextItem item = NewTextItem(&plot, ContourLevelText(line.Level), 0, 0, Options.PlotTextFont[1],
                                     static_cast<int16_t>(size - 1), 0, 0, 1);
    const LabelPosition p = ContourLabelPosition(line, range, plot.Frame, size);
    Place(item, p.Left, p.Top);
    plot.TextItems.push_back(item);
  }
}

}  // namespace kyv
