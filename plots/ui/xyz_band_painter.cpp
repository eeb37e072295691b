// Paints colour-band plots and their colour bar on the plot drawing pass.

#include "plots/ui/xyz_band_painter.h"

#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <cmath>
#include <vector>

#include "core/number_format.h"
#include "platform/qt/display_helpers.h"
#include "plots/plot_geometry.h"
#include "plots/xyz_contours.h"

namespace kyv {

namespace {

// Fills the coloured areas of a band plot and draws a colour bar with value labels to the right of
// the plot frame. PaintBands reads the grid from the curve, turns it into polygons, maps their
// corners to pixels through the two axis scales, and hands the same grid to DrawBandLegend when
// the descriptor asks for the bar. InstallXYZPlotDrawing must run first, since it points
// PaintBandsHook at PaintBands.
QColor ToQColor(BandRgb c) { return QColor(c.R, c.G, c.B); }

void DrawBandLegend(TPlotRenderer& renderer, QPainter& p, const TMPR& plot, const BandGrid& g) {
  const double scale = static_cast<double>(renderer.Flags().PlotScale);
  const TPlotFrame& f = plot.Frame;
  const BandLegendLayout layout = LayoutBandLegend(g, f.Bottom - f.Top, scale);
  const int box = static_cast<int>(std::lround(layout.BoxHeight * scale));
  const int x1 = f.Right + static_cast<int>(std::lround(20 * scale));
  const int x2 = x1 + static_cast<int>(std::lround(20 * scale));
  const bool colour = renderer.InColor();
  // Neighbouring boxes overlap at their shared edge. Counting down paints the upper box last, so
  // its colour wins there.
  for (int m = g.BandCount + 1; m >= 0; --m) {
    const QColor c = ToQColor(BandColour(m, g.BandCount, colour));
    p.setPen(c);
    p.setBrush(c);
    p.drawRect(QRect(QPoint(x1, f.Top + m * box), QPoint(x2, f.Top + m * box + box)));
  }
  const TPlotDescriptor& d = plot.Descriptor;
  CreateItemFont(p, d.ScaleFont[2], d.ScaleSize[2], renderer.Flags().PlotScale, 0, 0, d.ScaleColor[2],
                 d.ScaleStyle[2]);
  p.setPen(renderer.CurveColor(d.ScaleColor[2]));
  p.setBrush(Qt::NoBrush);
  const QFontMetrics metrics = p.fontMetrics();
  const int x = x2 + static_cast<int>(std::lround(10 * scale));
  int right = x, bottom = f.Top;
  for (const LegendEntry& e : layout.Values) {
    const QString text =
        QString::fromStdString(FormatValue(PackDisplayFormat(ChooseAutoFormat(4, e.Value)), e.Value));
    const int y = f.Top + e.Box * box;
    // drawText takes the baseline, so this shift centres the label on the box's top edge: with
    // ascent 12 and descent 4 the baseline lies 4 below y and the text spans y-8 to y+8.
    p.drawText(QPoint(x, y + (metrics.ascent() - metrics.descent()) / 2), text);
    right = std::max(right, x + metrics.horizontalAdvance(text));
    bottom = std::max(bottom, y);
  }
  renderer.DrawnExtent = renderer.DrawnExtent.united(QRect(QPoint(x1, f.Top), QPoint(right + 30, bottom + 10)));
}

}  // namespace

void PaintBands(TPlotRenderer& renderer, QPainter& p, const TMPR& plot, const TPlotCurve& curve) {
  BandGrid g;
  // Leaves before any painter state is saved; neither bands nor colour bar are drawn.
  if (!ReadBandGrid(curve, g)) return;
  const TAxisScale ax = CurveAxis(curve, plot.Frame, 1);
  const TAxisScale ay = CurveAxis(curve, plot.Frame, 2);
  // Kept between paints: a repaint allocates nothing once it has grown.
  static thread_local std::vector<BandPolygon> polygons;
  BandPolygons(g, polygons);
  const bool colour = renderer.InColor();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // Limits poly.Count to 5 corners.
  QPoint points[5];
  int lastBand = -1;
  for (const BandPolygon& poly : polygons) {
    if (poly.Band != lastBand) {
      const QColor c = ToQColor(BandColour(poly.Band, g.BandCount, colour));
      // Outlining in the fill colour covers gaps between adjoining polygons.
      p.setPen(c);
      p.setBrush(c);
      lastBand = poly.Band;
    }
    for (int k = 0; k < poly.Count; ++k) points[k] = QPoint(ValueToPixel(ax, poly.X[k]), ValueToPixel(ay, poly.Y[k]));
    p.drawPolygon(points, poly.Count);
  }
  p.restore();
  if (plot.Descriptor.BandLegend) {
    p.save();
    // The colour bar lies beyond f.Right, where a clip to the frame would cut it off.
    p.setClipping(false);
    DrawBandLegend(renderer, p, plot, g);
    p.restore();
  }
}

void InstallXYZPlotDrawing() { PaintBandsHook = &PaintBands; }

}  // namespace kyv
