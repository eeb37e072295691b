// The text items a new X-Y-Z plot receives: axis labels, surface legend and
// contour-level labels.

#include "plots/xyz_text_items.h"

#include <algorithm>
#include <vector>

#include "core/display_geometry.h"
#include "core/display_names.h"
#include "core/number_format.h"
#include "core/options.h"
#include "plots/plot_geometry.h"

namespace kyv {

namespace {

// Makes the text items that label a new X-Y-Z plot and appends them to plot.TextItems. Each Add
// function creates an item, works out its left and top in pixels and passes them to Place before
// pushing the item. Place writes 999 for right and bottom instead of a measured size, and narrows
// positions to 16 bits. The axis and contour labels are laid out from the plot's rectangle and
// frame, so these must be set first.
void Place(TPlotTextItem& item, int left, int top) {
  item.Rect.Left = static_cast<int16_t>(left);
  item.Rect.Top = static_cast<int16_t>(top);
  item.Rect.Right = item.Rect.Bottom = 999;
  item.SavedRect = item.Rect;
}

// Estimates a width as characters times the average character width plus 20 pixels: "12.5" at an
// average width of 7 gives 4 * 7 + 20 = 48.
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
  int w = std::max(FormattedValueWidth(curve, curve.YMax), FormattedValueWidth(curve, curve.YMin));
  // Clear of every number the axis shows, the decades of a log axis too.
  const TAxisScale scale = CurveAxis(curve, plot.Frame, 2);
  std::vector<TScaleTick> ticks;
  ScaleTicks(scale, ticks);
  for (const TScaleTick& t : ticks)
    if (t.Labelled)
      w = std::max(w, static_cast<int>(ScaleLabel(scale, t.Value).size()) * DisplayState.AverageCharWidth + 20);
  // The label ends up 5 pixels left of the widest number but no nearer than 5 to the edge: with
  // r.Left 60, a width of 48 gives 7 and a width of 70 gives 5.
  Place(y, std::max(r.Left - w - 5, 5), (r.Top + r.Bottom) / 2 - EstimateNameWidth(yText) / 2);
  plot.TextItems.push_back(y);
}

void AddSurfaceLegend(TMPR& plot, const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int slot = k == 0 ? 1 : 2;
    TPlotTextItem item =
        NewTextItem(&plot, lines[k], 0, 0, Options.PlotTextFont[slot], Options.PlotTextSize[slot], 1, 0, 0);
    // The step is 15 pixels whatever the font size, so the tops are 5, 20, 35 and so on.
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
    // The label's white box stays inside the frame: a line that ends at the
    // frame is named just inside it.
    int32_t w = 0, h = 0;
    PlotTextSize(item, w, h);
    const TPlotFrame& f = plot.Frame;
    // The frame's sides may be stored in either order; sorting them keeps the limits below the
    // right way round.
    const int fl = std::min(f.Left, f.Right), fr = std::max(f.Left, f.Right);
    const int ft = std::min(f.Top, f.Bottom), fb = std::max(f.Top, f.Bottom);
    // With a frame from 100 to 400 and a label 50 wide, left stays within 103 and 346. The max
    // comes last, so a label too wide for the frame keeps its left edge inside.
    const int left = std::max(fl + 3, std::min(p.Left, fr - 3 - w - 1));
    const int top = std::max(ft + 2, std::min(p.Top, fb - 2 - h - 1));
    Place(item, left, top);
    plot.TextItems.push_back(item);
  }
}

}  // namespace kyv
