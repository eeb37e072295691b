// Prints the current plot below the lines on the page, through the screen's
// drawing pass scaled to the page.

#include "plots/ui/plot_print.h"

#include <algorithm>
#include <cmath>

#include "plots/ui/plot_renderer.h"
#include "plots/ui/surface_view.h"

namespace kyv {

namespace {

// A surface goes to paper as the bitmap the viewer renders, at the printer's
// resolution, centred and narrowed to the page when wider than it.
TPlotPrintPlacement PrintSurface(QPainter& canvas, const TMPR& plot, const TPlotPrintPage& page) {
  // A null bitmap hands back these defaults: no lines are reserved and nothing is drawn.
  TPlotPrintPlacement at;
  const QImage bitmap = Render3DPlotBitmap(plot);
  if (bitmap.isNull()) return at;
  const int32_t lineHeight = std::max(1, page.LineHeight);
  // The bitmap counts 96 pixels to the inch. A height of 480 at 600 dots per inch is 3000 dots,
  // which is 30 lines of 100 dots, plus 2 spare lines: 32 reserved.
  at.Lines = static_cast<int32_t>(std::lround(static_cast<double>(bitmap.height()) * page.Dpi / 96 / lineHeight + 2));
  const int32_t line = page.AdvanceLines ? page.AdvanceLines(at.Lines) : at.Lines;
  const int32_t top = (line - at.Lines + 2) * lineHeight;
  int32_t left = page.LeftMargin;
  int32_t right = left + bitmap.width() * page.Dpi / 96;
  int32_t bottom = top + bitmap.height() * page.Dpi / 96;
  const int32_t w = right - left;
  left = (page.PageWidth + page.RightMargin - w) / 2;
  right = left + w;
  // Centring puts a bitmap that is too wide left of the margin. It then takes the page width, and
  // its height shrinks by the same ratio: 6000 by 3000 on a width of 4800 becomes 4800 by 2400.
  if (left < page.LeftMargin) {
    left = page.LeftMargin;
    right = page.LeftMargin + page.PageWidth;
    bottom = top + static_cast<int32_t>(std::lround(static_cast<double>(bottom - top) * (right - left) / w));
  }
  at.PageY = top;
  at.Scale = static_cast<Extended>(page.Dpi) / 96;
  at.Frame = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
  // A QRect made from two points includes both of them, so one is taken off to keep the width and
  // height worked out above.
  canvas.drawImage(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), bitmap);
  return at;
}

}  // namespace

TPlotPrintPlacement PrintPlot(QPainter& canvas, const TMPR& plot, const TPlotPrintPage& page) {
  if (plot.IsSurfacePlot()) return PrintSurface(canvas, plot, page);
  TPlotPrintPlacement at;
  // The drawing pass writes frames and measured text boxes into the plot it is given, so it works
  // on a copy.
  TMPR paper = plot;
  const TSmallRect& r = plot.Descriptor.PlotRect;
  QRect extent = QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)).normalized();
  // A right or bottom of 999 marks a text box not measured yet. Such a box has no usable size and
  // must not stretch the extent.
  for (const auto& t : plot.TextItems)
    if (t.Rect.Right != 999 && t.Rect.Bottom != 999)
      extent = extent.united(QRect(QPoint(t.Rect.Left, t.Rect.Top), QPoint(t.Rect.Right, t.Rect.Bottom)).normalized());
  const Extended printable = page.PageWidth - 2 * page.LeftMargin - page.RightMargin;
  // With 4000 printable dots and an extent 500 wide the first term is 3800 / 500 = 7.6. At 600
  // dots per inch the second is about 7.14, and the smaller one wins.
  at.Scale = std::min<Extended>(0.95L * printable / std::max(1, extent.right() - extent.left()), page.Dpi * 8.0L / 7.0L / 96.0L);
  const int32_t lineHeight = std::max(1, page.LineHeight);
  at.Lines = static_cast<int32_t>(std::lround((extent.bottom() - extent.top()) * at.Scale / lineHeight + 2));
  const int32_t line = page.AdvanceLines ? page.AdvanceLines(at.Lines) : at.Lines;
  at.PageY = (line - at.Lines + 2) * lineHeight;
  // The shift at.PageX is read by reference: it is still 0 when the frame is mapped, and holds the
  // centring shift when text and objects are mapped below. Moving those loops above the centring
  // would leave them beside the frame.
  auto mapX = [&](int32_t x) {
    return static_cast<int16_t>(static_cast<int32_t>(std::trunc((x - extent.left()) * at.Scale)) + page.LeftMargin +
                                page.LeftMargin / 2 + at.PageX);
  };
  auto mapY = [&](int32_t y) {
    return static_cast<int16_t>(static_cast<int32_t>(std::trunc((y - extent.top()) * at.Scale)) + at.PageY);
  };
  TSmallRect frame{mapX(r.Left), mapY(r.Top), mapX(r.Right), mapY(r.Bottom)};
  const int32_t w = frame.Right - frame.Left;
  const int16_t left = static_cast<int16_t>((page.PageWidth + page.RightMargin - w) / 2);
  at.PageX = left - frame.Left;
  frame.Left = left;
  frame.Right = static_cast<int16_t>(left + w);
  at.Frame = frame;
  paper.Descriptor.PlotRect = frame;
  paper.Frame = {frame.Left, frame.Right, frame.Bottom, frame.Top};
  // On paper every text item is measured anew at the printing scale.
  for (auto& t : paper.TextItems) t.Rect = {mapX(t.Rect.Left), mapY(t.Rect.Top), 999, 999};
  for (auto& o : paper.Objects) o.Rect = {mapX(o.Rect.Left), mapY(o.Rect.Top), mapX(o.Rect.Right), mapY(o.Rect.Bottom)};
  canvas.save();
  // Text or objects that reach past the page are cut here; save and restore give the caller its
  // own clip back.
  canvas.setClipRect(QRect(0, 0, page.PageWidth, page.PageHeight));
  TPlotRenderer renderer;
  TPlotPaintFlags flags;
  flags.PlotScale = at.Scale;
  flags.DrawingToCanvas = true;
  flags.SplineSamples = 205;
  // Filling the background would cover the whole page from its origin and wipe out the lines
  // already printed there.
  flags.FillBackground = false;
  renderer.Paint(canvas, paper, flags);
  canvas.restore();
  return at;
}

}  // namespace kyv
