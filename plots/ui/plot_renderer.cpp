// The one drawing pass of a plot on a QPainter, for the window, the printer,
// pictures and bitmaps.

#include "plots/ui/plot_renderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "core/char_conventions.h"
#include "core/options.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/metafile_player.h"
#include "plots/property_plot_assembly.h"

namespace kyv {

// Called by DrawCurveLine for curves of kind 5, with the curve's pen and clip already set. While
// it is null such a curve gets no line, but its axes and border are still drawn.
TPlotCurveHook PaintBandsHook = nullptr;

namespace {

int32_t Round(Extended x) { return static_cast<int32_t>(RoundEven(x)); }

QString Utf8(const std::string& text, bool symbol) {
  return QString::fromStdString(PlotTextToUtf8(text, symbol));
}

// Writes text aligned at (x, y): horizontal 1 left, 2 centre, 3 right;
// vertical 2 centre, 3 bottom, else top.
void OutText(QPainter& p, int32_t x, int32_t y, int h, int v, bool opaque, const QString& text) {
  // The width carries 4 pixels of padding that shift centred and right-aligned text. With an
  // advance of 20, right-aligned text starts at x - 24 and ends 4 pixels short of x. The white
  // fill leaves the padding out.
  const QFontMetrics fm = p.fontMetrics();
  const int32_t w = fm.horizontalAdvance(text) + 4;
  const int32_t height = fm.height();
  if (h == 2) x -= w / 2;
  if (h == 3) x -= w;
  if (v == 2) y -= height / 2;
  if (v == 3) y -= height;
  if (opaque) p.fillRect(QRect(x, y, w - 4, height), Qt::white);
  // drawText takes the baseline, while y is the top of the text by now, so the ascent is added.
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

// Fills of the bar symbols 16 to 21. Symbol 21 falls to the default and is drawn as an empty
// outline.
Qt::BrushStyle BarBrush(int32_t symbol) {
  switch (symbol) {
    case 16: return Qt::SolidPattern;
    case 17: return Qt::DiagCrossPattern;
    case 18: return Qt::BDiagPattern;
    case 19: return Qt::FDiagPattern;
    case 20: return Qt::CrossPattern;
    default: return Qt::NoBrush;
  }
}

// Fills of rectangles and ellipses among the drawing objects. The numbering differs from that of
// BarBrush, so the two tables cannot be swapped; an unlisted number leaves the outline alone.
Qt::BrushStyle FillBrush(int32_t pattern) {
  switch (pattern) {
    case 1: return Qt::SolidPattern;
    case 2: return Qt::BDiagPattern;
    case 3: return Qt::FDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    case 6: return Qt::VerPattern;
    case 7: return Qt::HorPattern;
    default: return Qt::NoBrush;
  }
}

// The rectangle that a 1-pixel outline drawn by drawRect keeps within
// columns left .. right - 1 and rows top .. bottom - 1, as the stored
// rectangles mean it.
QRect OutlineRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The corners may come in either order, as a bar below the baseline or an object dragged
  // backwards would give them.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  // A 1-pixel pen covers one column more than the width given to drawRect. Left 10 and right 20
  // give a width of 9, which paints columns 10 to 19. Equal edges give 0 instead of a negative
  // width.
  return QRect(left, top, std::max(right - left - 1, 0), std::max(bottom - top - 1, 0));
}

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor RGBColor(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

}  // namespace

// Numbers above 21 wrap round, so 22 draws as 1. Then 1 to 7 are shapes filled with white, 8 to 14
// the same shapes filled with the colour, 15 is a cross and 16 to 21 are bars. A positive count
// draws a plot bar down to the bottom of rect; otherwise the bar fills rect itself, as the legend
// needs.
void DrawPlotSymbol(QPainter& p, int32_t x, int32_t y, int32_t n, const QRect& rect, int32_t count,
                    int32_t size, const QColor& color, Extended scale) {
  // The halving is done in whole numbers before scaling: size 7 gives 3, and at scale 2 a radius
  // of 6.
  const int32_t r = Round((size / 2) * scale);
  while (n > 21) n -= 21;
  // Zero means no symbol. The return comes before the painter is saved, so nothing has to be
  // restored.
  if (n <= 0) return;
  const int32_t P = Round(scale);
  p.save();
  // The outline is one pixel thinner than the whole part of the scale, but at least 1: scale 7.14
  // gives 6, scales 1 and 2 give 1.
  p.setPen(QPen(color, std::max<int32_t>(1, static_cast<int32_t>(std::trunc(scale)) - 1)));
  // Shapes of up to four corners, kept on the stack: nothing allocated per point.
  auto Polygon = [&p](std::initializer_list<QPoint> corners) {
    // There is room for four corners and no check, so a shape with more corners needs a larger
    // array.
    QPoint points[4];
    int n = 0;
    for (const QPoint& c : corners) points[n++] = c;
    p.drawPolygon(points, n);
  };
  // Draws one of the seven shapes with its radius enlarged by e. The width of the current pen is
  // kept, so the halo and the shape over it have equally thick outlines.
  auto shape = [&](int kind, int32_t e, const QColor& line, const QBrush& fill) {
    p.setPen(QPen(line, p.pen().widthF()));
    p.setBrush(fill);
    const int32_t q = r + e;
    switch (kind) {
      case 1: p.drawEllipse(QPoint(x, y + 1), q, q); break;
      case 2: p.drawRect(OutlineRect(x - q, y - q, x + q, y + q)); break;
      case 3: Polygon({QPoint(x, y - q), QPoint(x - q, y + q), QPoint(x + q, y + q)}); break;
      case 4:
        // The order of the corners makes the outline cross itself, which gives two triangles
        // meeting at the centre, side by side here and one above the other in kind 6. Sorting the
        // corners would turn either into a square.
        Polygon({QPoint(x - q, y + q), QPoint(x + q, y - q), QPoint(x + q, y + q), QPoint(x - q, y - q)});
        break;
      case 5: Polygon({QPoint(x, y + q), QPoint(x - q, y - q), QPoint(x + q, y - q)}); break;
      case 6:
        Polygon({QPoint(x - q, y - q), QPoint(x + q, y + q), QPoint(x - q, y + q), QPoint(x + q, y - q)});
        break;
      case 7: Polygon({QPoint(x, y + q), QPoint(x - q, y), QPoint(x, y - q), QPoint(x + q, y)}); break;
    }
  };
  if (n <= 7) {
    // The white filling hides the curve line that was drawn under the symbol earlier.
    shape(n, 0, color, Qt::white);
  } else if (n <= 14) {
    const int kind = n - 7;
    const bool halo = kind != 4 && kind != 6;  // the bow ties have none
    // The halo is the same shape in white, larger by one scaled pixel. It must come first, since
    // the coloured shape is laid over it.
    if (halo) shape(kind, P, Qt::white, Qt::white);
    shape(kind, 0, color, color);
  } else if (n == 15) {
    p.drawLine(x - r, y - r, x + r + 1, y + r + 1);
    p.drawLine(x + r, y - r, x - r - 1, y + r + 1);
  } else {
    QRect bar;
    if (count > 0) {
      // Half the width of a bar: three quarters of the space per point, halved. A frame 400 wide
      // with 10 points gives 0.75 * 400 / 20 = 15, so bars of 30 stand 40 apart.
      const int32_t w = Round(0.75L * (rect.right() - rect.left()) / (2.0L * count));
      bar = OutlineRect(x - w, y, x + w, rect.bottom());
    } else {
      bar = OutlineRect(rect.left(), rect.top() + 1, rect.right(), rect.bottom() - 1);
    }
    p.setBrush(QBrush(color, BarBrush(n)));
    p.drawRect(bar);
  }
  p.restore();
}

// Two options can take the colour away, one for printing and one for copying, and each counts only
// while its own flag is set. A drawing with neither flag is in colour.
bool TPlotRenderer::InColor() const {
  if (flags_.DrawingToCanvas && !Options.PrintInColor) return false;
  if (flags_.CopyingPlot && !Options.CopyInColor) return false;
  return true;
}

QColor TPlotRenderer::CurveColor(int32_t index) const {
  return InColor() ? ColorIndexToColor(index) : QColor(Qt::black);
}

// Changes the painter's current pen and leaves it set, so the callers below call it again after
// any step that may have changed the pen. The flat cap keeps a line from running past its end
// points, which would eat into the gaps between dashes.
void TPlotRenderer::SetPlotPen(QPainter& p, int32_t lineType, const QColor& color) const {
  QPen pen = p.pen();
  pen.setColor(color);
  pen.setStyle(Qt::SolidLine);  // dots and dashes are drawn by DrawDottedLine
  pen.setWidth(PlotPenWidth(lineType, flags_.PlotScale, Options.PrintInColor != 0));
  pen.setCapStyle(Qt::FlatCap);
  p.setPen(pen);
}

// The dash state belongs to the caller. Passing the same state for joined segments lets the
// pattern run on round the corners; a new state starts the pattern afresh.
void TPlotRenderer::DrawDottedLine(QPainter& p, QPointF from, QPointF to, TDashState& state,
                                   const TDashPattern& pattern) const {
  DashSegment(from.x(), from.y(), to.x(), to.y(), pattern, state,
              [&](Extended a, Extended b, Extended c, Extended d) {
                p.drawLine(QLineF(static_cast<qreal>(a), static_cast<qreal>(b), static_cast<qreal>(c),
                                  static_cast<qreal>(d)));
              });
}

// Takes one point into the drawn extent, so a box needs two calls with opposite corners. Printing
// and bitmap drawing leave the extent at the frame.
void TPlotRenderer::Grow(int32_t x, int32_t y) {
  if (flags_.DrawingToCanvas || flags_.DrawingBitmap) return;
  DrawnExtent = DrawnExtent.united(QRect(x, y, 1, 1));
}

// What the drawing steps of one curve share. DrawCurve fills it anew for each curve, after which
// the axis, line, error bar, symbol and border steps read it.
struct TPlotRenderer::TCurvePass {
  std::size_t Index = 0;
  TAxisScale X, Y;
  // Scaled lengths in pixels. A negative length turns a tick outwards, because the axis code adds
  // it towards the inside of the frame.
  int32_t MajorTick = 0, MinorTick = 0;
  int32_t GridType = 15;
  bool UpperXExists = false;   // a curve after the first uses the upper x axis
  bool NoRightCurves = true;   // no curve after the first uses the right y axis
  QColor Border;
};

// Draws back to front: background, white frame area, curves with their axes, then objects and text
// items. The plot is not const because its frame is stored and its text boxes are measured along
// the way.
void TPlotRenderer::Paint(QPainter& p, TMPR& plot, const TPlotPaintFlags& flags) {
  // Colours, pen widths and clipping below all read the stored flags, so they have to be set
  // before anything is drawn.
  flags_ = flags;
  const TSmallRect& r = plot.Descriptor.PlotRect;
  // The order is left, right, bottom, top, unlike that of the plot rectangle.
  frame_ = {r.Left, r.Right, r.Bottom, r.Top};
  plot.Frame = frame_;
  const int32_t L = frame_.Left, R = frame_.Right, B = frame_.Bottom, T = frame_.Top;
  // The handle and axis areas are set before the early returns, so they match the frame even when
  // there is no curve to draw.
  ResizeHandle = QRect(QPoint(R - 5, B - 5), QPoint(R + 5, B + 5));
  LowerXArea = QRect(QPoint(L, B), QPoint(R, B + 25));
  UpperXArea = QRect(QPoint(L, T - 25), QPoint(R, T));
  LeftYArea = QRect(QPoint(L - 40, T), QPoint(L, B));
  RightYArea = QRect(QPoint(R, T), QPoint(R + 40, B));
  if (flags.FillBackground && p.device()) {
    const QColor back = plot.Descriptor.WhiteBackground ? QColor(Qt::white)
                                                        : QPalette().color(QPalette::Button);
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), back);
  }
  // Both extents start at the frame. Objects and text items widen the first, axis numbers the
  // second.
  DrawnExtent = QRect(QPoint(L, T), QPoint(R, B)).normalized();
  ScalesExtent = DrawnExtent;
  // Without curves the pass ends here, with the background filled but no frame, objects or text
  // items drawn.
  if (plot.Curves.empty()) return;
  const TPlotCurve& first = plot.Curves.front();
  if (first.Kind == 7) return;
  // A surface has no drawing in the plot window.
  if (first.Kind == kSurfacePlot) return;
  // These record which axes this pass has drawn. Without the reset a renderer used a second time
  // would leave out the right and upper axes.
  upperXDrawn_ = rightYDrawn_ = yGridDrawn_ = false;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(QPoint(L, T), QPoint(R, B)).normalized(), Qt::white);
  // The opaque labels of a property plot's lines blank the lines behind
  // them; a curve laid over the plot (a cycle from a table) is drawn over
  // them, never cut by them.
  std::vector<bool> drawnEarly;
  // An empty drawnEarly also means that the labels have not been drawn yet, so they are drawn
  // once, just before the first later curve with a table. This happens only when the first curve
  // itself has none.
  for (std::size_t i = 0; i < plot.Curves.size(); ++i) {
    if (drawnEarly.empty() && i > 0 && plot.Curves.front().TableKind < 0 &&
        plot.Curves[i].TableKind >= 0)
      drawnEarly = DrawIsolineLabels(p, plot);
    DrawCurve(p, plot, i);
    // Set after the curve is drawn, so the first curve on the right or upper axis draws its scale
    // and later ones on the same axis find it done.
    if (plot.Curves[i].YAxis == 2) rightYDrawn_ = true;
    if (plot.Curves[i].XAxis == 2) upperXDrawn_ = true;
  }
  DrawObjects(p, plot);
  DrawTextItems(p, plot, drawnEarly);
}

// Answers one mark per text item, by the item's index, so that DrawTextItems can pass over those
// already painted. The list must therefore not be reordered between the two calls.
std::vector<bool> TPlotRenderer::DrawIsolineLabels(QPainter& p, TMPR& plot) {
  std::vector<bool> drawn(plot.TextItems.size(), false);
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& item = plot.TextItems[i];
    // Legends and hidden items are left for the later pass, and so is text without a white ground,
    // which cannot blank a line.
    if (!item.Opaque || item.LegendCurve != 0 || item.Visibility < 0) continue;
    DrawTextItem(p, plot, item);
    drawn[i] = true;
  }
  return drawn;
}

// Installs a measuring function that lets the drawing code itself find an item's box, so measured
// and painted boxes follow the same rules. The text goes to a small scratch image whose size does
// not matter, since the box comes from the font metrics.
void InstallPlotTextMeasure() {
  MeasurePlotText = [](TPlotTextItem& item) {
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter painter(&scratch);
    TMPR one;
    // The item is copied into a plot of its own. Changes that drawing makes to its text stay in
    // the copy, and the box alone is taken back at the end.
    one.TextItems.push_back(item);
    TPlotTextItem& probe = one.TextItems.back();
    // With no legend curve and no selection the probe draws just its text; the plot made here
    // holds no curves to look up.
    probe.LegendCurve = 0;
    probe.Selected = 0;
    TPlotRenderer renderer;
    TPlotPaintFlags flags;
    flags.FillBackground = false;
    renderer.PaintItems(painter, one, flags);
    item.Rect = probe.Rect;
  };
}

// Draws objects and text items without frame, axes or curves. Unlike Paint it does not set the
// frame or reset the extents.
void TPlotRenderer::PaintItems(QPainter& p, TMPR& plot, const TPlotPaintFlags& flags) {
  flags_ = flags;
  DrawObjects(p, plot);
  DrawTextItems(p, plot);
}

// The order decides what covers what: axes and grid lie at the bottom, then the line, the error
// bars and the symbols. The border and zero lines come last, over any curve that reaches the
// frame.
void TPlotRenderer::DrawCurve(QPainter& p, const TMPR& plot, std::size_t index) {
  const TPlotCurve& c = plot.Curves[index];
  const TPlotDescriptor& d = plot.Descriptor;
  TCurvePass pass;
  pass.Index = index;
  pass.X = CurveAxis(c, frame_, 1);
  pass.Y = CurveAxis(c, frame_, 2);
  pass.MajorTick = Round(d.MajorTickLength * flags_.PlotScale);
  pass.MinorTick = Round(d.MinorTickLength * flags_.PlotScale);
  pass.GridType = d.GridKind == 1 ? 16 : 15;
  // Starts at 1 because the first curve's own axes are left out of this question. The answers
  // decide whether the top and right edges repeat the ticks of the opposite side or are left to a
  // scale of their own.
  for (std::size_t k = 1; k < plot.Curves.size(); ++k) {
    if (plot.Curves[k].XAxis == 2) pass.UpperXExists = true;
    if (plot.Curves[k].YAxis == 2) pass.NoRightCurves = false;
  }
  pass.Border = CurveColor(d.BorderColor);
  // The first curve draws the lower axis, and the first curve that uses the upper axis draws that
  // one. Curves with x axes 1, 2 and 2 thus draw the lower axis, the upper axis and none. The y
  // axis makes the same choice inside DrawYAxis.
  const bool drawsX = (c.XAxis != 2 && index == 0) || (c.XAxis == 2 && !upperXDrawn_);
  if (drawsX) DrawXAxis(p, plot, c, pass);
  DrawYAxis(p, plot, c, pass);
  DrawCurveLine(p, plot, c, pass);
  DrawErrorBars(p, c, pass);
  // Error bars leave their own pen colour behind, so the pen goes back to the colour of the last
  // scale number.
  SetPlotPen(p, 1, scaleColor_);
  if (c.Symbol > 0) DrawCurveSymbols(p, plot, c, pass);
  DrawBorderAndZeroLines(p, plot, c, pass);
}

// The slot picks font, colour and side: 0 for the upper x axis, 1 the lower, 2 the left y axis and
// 3 the right. A plain number goes out in one piece; a power of ten is put together from mantissa,
// times sign, 10 and raised exponent.
void TPlotRenderer::DrawScaleNumber(QPainter& p, const TMPR& plot, int slot, int32_t x, int32_t y,
                                    const std::string& label) {
  const TPlotDescriptor& d = plot.Descriptor;
  CreateItemFont(p, d.ScaleFont[slot], d.ScaleSize[slot], flags_.PlotScale, 0, 0, d.ScaleColor[slot],
                 d.ScaleStyle[slot]);
  scaleColor_ = CurveColor(d.ScaleColor[slot]);
  p.setPen(QPen(scaleColor_));
  const QFont normal = p.font();
  const TScaleLabelParts parts = SplitScaleLabel(label);
  if (!parts.PowerOfTen) {
    const QString text = QString::fromStdString(label);
    const int32_t width = p.fontMetrics().horizontalAdvance(text);
    const int32_t height = p.fontMetrics().height();
    const int32_t from = slot <= 1 ? x - width / 2 : slot == 2 ? x - width : x;
    // The extent grows before the overlap test, so it also covers a number that is then left out
    // for lack of room.
    ScalesExtent = ScalesExtent.united(QRect(from, y - height, width, 2 * height));
    if (slot <= 1) {
      // A number 30 wide at x = 100 sets the end to 119. The next one at 110 would start at 95 and
      // is left out; one at 140 starts at 125 and is drawn. The value -1000 means that no number
      // has been drawn yet, and a picture keeps all numbers.
      if (lastNumberEnd_ != -1000 && x - width / 2 < lastNumberEnd_ && !flags_.DrawingPicture) return;
      OutText(p, x, y, 2, 3, false, text);
      lastNumberEnd_ = x + width / 2 + 4;
    } else {
      OutText(p, x, y, slot == 2 ? 3 : 1, 2, false, text);
    }
    return;
  }
  const int32_t size = d.ScaleSize[slot];
  QFont small = normal;
  // The exponent is 2 smaller than the number below size 16, and two thirds of it from there on:
  // 12 gives 10, 18 gives 12. The minimum of 1 is needed because Qt does not accept a pixel size
  // of zero or less.
  small.setPixelSize(std::max(1, Round((size < 16 ? size - 2 : 2 * size / 3) * flags_.PlotScale)));
  const QString mantissa = QString::fromStdString(parts.Mantissa);
  const QString times = parts.Times ? QStringLiteral("x") : QString();
  const QString ten = QStringLiteral("10");
  const QString exponent = QString::fromStdString(parts.Exponent);
  // All four parts are measured in their own fonts first, since the total width is needed to
  // centre or right-align the group before anything is drawn.
  const QFontMetrics big(normal), little(small);
  const int32_t wm = big.horizontalAdvance(mantissa), wx = little.horizontalAdvance(times);
  const int32_t wt = big.horizontalAdvance(ten), we = little.horizontalAdvance(exponent);
  const int32_t total = wm + wx + wt + we;
  const int32_t h10 = big.height();
  int32_t left = x, top = y;
  if (slot <= 1) {
    left = x - total / 2;
    // Powers of ten need more air than plain numbers: a group 40 wide is left out unless it starts
    // at least 20 pixels after the end of the last one.
    if (lastNumberEnd_ != -1000 && !flags_.DrawingPicture && left - lastNumberEnd_ < total / 2) return;
    top = y - h10;
  } else {
    left = slot == 2 ? x - total - 4 : x;
    top = y - h10 / 2;
  }
  // The box starts half a line higher and is two lines tall, to leave room for the raised
  // exponent.
  ScalesExtent = ScalesExtent.united(QRect(left, top - h10 / 2, total + 4, 2 * h10));
  int32_t at = left;
  const int32_t baseline = top + big.ascent();
  p.setFont(normal);
  p.drawText(QPoint(at, baseline), mantissa);
  at += wm;
  p.setFont(small);
  p.drawText(QPoint(at, baseline - h10 / 10), times);
  at += wx;
  p.setFont(normal);
  p.drawText(QPoint(at, baseline), ten);
  at += wt;
  p.setFont(small);
  // Raised by three eighths of the line height, less one scaled pixel. With a height of 16 at
  // scale 1 that is 6 - 1 = 5 pixels above the baseline.
  p.drawText(QPoint(at, baseline + Round(flags_.PlotScale) - (3 * h10) / 8), exponent);
  at += we;
  p.setFont(normal);
  if (slot <= 1) lastNumberEnd_ = at;
}

// Draws one grid line, dotted for grid kind 1 and solid otherwise. It leaves the pen in the scale
// colour, so a caller that goes on with ticks has to set the border pen again.
void TPlotRenderer::DrawGridLine(QPainter& p, const TMPR& plot, bool vertical, int32_t at) {
  const int32_t L = frame_.Left, R = frame_.Right, B = frame_.Bottom, T = frame_.Top;
  const int32_t type = plot.Descriptor.GridKind == 1 ? 16 : 15;
  const QColor color = CurveColor(plot.Descriptor.GridColor);
  SetPlotPen(p, type, color);
  TDashState dash;
  const TDashPattern pattern = DashPatternOf(type, flags_.PlotScale);
  if (vertical) {
    // A line on the frame edge or outside it is left out, since the border is drawn there. The pen
    // is reset on this way out too.
    if (at <= L || at >= R) return SetPlotPen(p, 1, scaleColor_);
    if (type == 16) DrawDottedLine(p, QPointF(at, T), QPointF(at, B - 1), dash, pattern);
    else p.drawLine(at, T, at, B - 1);
  } else {
    if (at <= T || at >= B) return SetPlotPen(p, 1, scaleColor_);
    if (type == 16) DrawDottedLine(p, QPointF(R - 1, at), QPointF(L + 1, at), dash, pattern);
    else p.drawLine(R - 1, at, L + 1, at);
  }
  SetPlotPen(p, 1, scaleColor_);
}

// Goes through the ticks from one end to the other and draws for each its number, its mark or grid
// line, and the minor ticks back to the tick before it.
void TPlotRenderer::DrawXAxis(QPainter& p, const TMPR& plot, const TPlotCurve& c, TCurvePass& pass) {
  const TPlotDescriptor& d = plot.Descriptor;
  const int32_t L = frame_.Left, R = frame_.Right, B = frame_.Bottom, T = frame_.Top;
  const bool upper = c.XAxis == 2;
  const int slot = upper ? 0 : 1;
  CreateItemFont(p, d.ScaleFont[slot], d.ScaleSize[slot], flags_.PlotScale, 0, 0, d.ScaleColor[slot],
                 d.ScaleStyle[slot]);
  // The font has to be set first, because the distance of the numbers comes from its height. Ticks
  // that point outwards push the numbers away by a further half of their length.
  int32_t gap = Round(1.2L * p.fontMetrics().height());
  if (d.MajorTickLength < 0) gap += std::abs(Round(d.MajorTickLength * flags_.PlotScale / 2));
  // Each x axis starts its own overlap test; otherwise the last number of one axis would suppress
  // numbers on the other.
  lastNumberEnd_ = -1000;
  ScaleTicks(pass.X, ticks_);
  int32_t previous = ticks_.empty() ? 0 : ticks_.front().Pixel;
  for (const TScaleTick& t : ticks_) {
    const int32_t x = t.Pixel;
    const bool inside = x >= L && x <= R;
    if (t.Labelled && inside) {
      const std::string label = ScaleLabel(pass.X, t.Value);
      // The y passed on is the bottom of the number. With a font height of 14 the gap is 17: a
      // lower number ends 8 * 17 / 7 = 19 pixels below the frame, and an upper one 2 * 17 / 7 = 4
      // pixels above it, before its offset.
      if (upper)
        DrawScaleNumber(p, plot, 0, x, T + Round(d.UpperXOffset * flags_.PlotScale) - (2 * gap) / 7, label);
      else
        DrawScaleNumber(p, plot, 1, x, B + (8 * gap) / 7, label);
    }
    // Drawing the number left the pen in the scale colour, so the border colour has to be set
    // again for the tick.
    SetPlotPen(p, 1, pass.Border);
    // A grid line already marks the place, so an inward tick is left out beside it. An outward
    // tick would not be covered and is still drawn.
    if ((!c.XGrid || d.MajorTickLength < 0) && inside) {
      if (upper) {
        p.drawLine(x, T, x, T + pass.MajorTick);
      } else {
        p.drawLine(x, B, x, B - pass.MajorTick);
        // The top edge repeats the lower ticks unless an upper axis will put its own there.
        if (!pass.UpperXExists) p.drawLine(x, T, x, T + pass.MajorTick);
      }
    }
    if (c.XGrid) DrawGridLine(p, plot, true, x);
    // Minor ticks between the previous tick and this one.
    const int32_t n = c.XMinor;
    // The count of minor ticks carries a sign: a negative one asks for grid lines in place of
    // ticks. Logarithmic axes get none here, since even spacing in pixels would put them at the
    // wrong values.
    if (n != 0 && !pass.X.Log && !(pass.Index > 0 && !upper)) {
      SetPlotPen(p, 1, pass.Border);
      for (int32_t i = 1; i <= std::abs(n); ++i) {
        // Spread evenly between two ticks in whole pixels: from 100 to 150 with 4 minor ticks they
        // fall at 110, 120, 130 and 140.
        const int32_t m = previous + (i * (x - previous)) / (std::abs(n) + 1);
        if (m < L || m > R) continue;
        if (n < 0) {
          DrawGridLine(p, plot, true, m);
        } else if (m > L && m < R) {
          // Set again for each tick, because DrawGridLine leaves another colour in the pen.
          SetPlotPen(p, 1, pass.Border);
          if (upper) {
            p.drawLine(m, T, m, T + pass.MinorTick);
          } else {
            p.drawLine(m, B, m, B - pass.MinorTick);
            if (!pass.UpperXExists) p.drawLine(m, T, m, T + pass.MinorTick);
          }
        }
      }
    }
    previous = x;
  }
}

// Called for every curve, unlike DrawXAxis, and decides part by part what is still to be drawn.
// The left numbers belong to the first curve, and the right ones to the first curve that uses the
// right axis.
void TPlotRenderer::DrawYAxis(QPainter& p, const TMPR& plot, const TPlotCurve& c, TCurvePass& pass) {
  const TPlotDescriptor& d = plot.Descriptor;
  const int32_t L = frame_.Left, R = frame_.Right, B = frame_.Bottom, T = frame_.Top;
  const bool right = c.YAxis == 2;
  const bool first = pass.Index == 0;
  int32_t labelX = right ? R + Round(3 * flags_.PlotScale) : L - Round(flags_.PlotScale);
  // Outward ticks push the numbers away by their full length. A length of -8 at scale 1 moves the
  // left numbers 8 pixels to the left and the right ones 8 to the right.
  if (d.MajorTickLength < 0) {
    const int32_t out = Round(d.MajorTickLength * flags_.PlotScale);
    labelX += right ? -out : out;
  }
  int32_t previous = B;
  int32_t lastNumber = -1000;
  ScaleTicks(pass.Y, ticks_);
  for (const TScaleTick& t : ticks_) {
    const int32_t y = t.Pixel;
    const bool inside = y >= T && y <= B;
    if (t.Labelled && inside) {
      const std::string label = ScaleLabel(pass.Y, t.Value);
      const int32_t at = Round(y - flags_.PlotScale);
      if (!right && first) {
        // Numbers closer than 10 pixels to the last one drawn are left out. On the right axis the
        // distance is 20, and there a picture keeps all of them.
        if (lastNumber == -1000 || std::abs(at - lastNumber) >= 10) {
          DrawScaleNumber(p, plot, 2, labelX, at, label);
          lastNumber = at;
        }
      } else if (right && !rightYDrawn_) {
        if (lastNumber == -1000 || std::abs(at - lastNumber) >= 20 || flags_.DrawingPicture) {
          DrawScaleNumber(p, plot, 3, labelX + Round(d.RightYOffset * flags_.PlotScale), at, label);
          lastNumber = at;
        }
      }
    }
    if (inside) {
      SetPlotPen(p, 1, pass.Border);
      if (first && (!c.YGrid || d.MajorTickLength < 0)) p.drawLine(L, y, L + pass.MajorTick, y);
      // The right edge gets ticks from its own axis, or repeats the left ones when no later curve
      // uses it. Once a curve with a y grid has been drawn, later curves add no ticks here.
      if (((right && !rightYDrawn_) || pass.NoRightCurves) && !c.YGrid && !yGridDrawn_)
        p.drawLine(R, y, R - pass.MajorTick, y);
      if (c.YGrid && (first || (right && !rightYDrawn_))) DrawGridLine(p, plot, false, y);
      const int32_t n = c.YMinor;
      // The right axis takes minor ticks from the first curve that uses it, provided no y grid is
      // there yet; the left axis takes them from the first curve alone.
      const bool minorHere = n != 0 && !pass.Y.Log &&
                             (right ? !(rightYDrawn_ || yGridDrawn_) : first);
      if (minorHere) {
        for (int32_t i = 1; i <= std::abs(n); ++i) {
          const int32_t m = previous + (i * (y - previous)) / (std::abs(n) + 1);
          if (!(m > T && m < B)) continue;
          if (n < 0) {
            DrawGridLine(p, plot, false, m);
            continue;
          }
          SetPlotPen(p, 1, pass.Border);
          if (right) {
            p.drawLine(R, m, R - pass.MinorTick, m);
          } else {
            p.drawLine(L, m, L + pass.MinorTick, m);
            if (pass.NoRightCurves) p.drawLine(R, m, R - pass.MinorTick, m);
          }
        }
      }
    }
    previous = y;
  }
  // Set after the loop, so that this curve's own grid and minor ticks are not held back by it.
  if (c.YGrid) yGridDrawn_ = true;
}

// Draws the line in one of four ways: bands through the hook, separate segments, a spline, or
// straight joins. The last two collect pixels in points_ and share the drawing at the end.
void TPlotRenderer::DrawCurveLine(QPainter& p, const TMPR& plot, const TPlotCurve& c,
                                  const TCurvePass& pass) {
  (void)plot;
  const int32_t n = c.PointCount();
  // Line type 0 means no line at all, and for kind 5 it also keeps the hook from being called.
  if (c.LineType == 0 || n == 0) return;
  p.save();
  const QRect clip(QPoint(frame_.Left, frame_.Top), QPoint(frame_.Right, frame_.Bottom));
  // Curves are cut at the frame on screen, paper and bitmap, while a picture keeps them whole. The
  // saved painter state takes the clip off again at the end.
  if (!flags_.DrawingPicture) p.setClipRect(clip.normalized().adjusted(0, 0, 1, 1));
  SetPlotPen(p, c.LineType, CurveColor(c.Color));
  const TPlotPenStyle style = PlotPenStyle(c.LineType);
  const bool straight = style == TPlotPenStyle::Solid || style == TPlotPenStyle::Keep;
  const TDashPattern pattern = DashPatternOf(c.LineType, flags_.PlotScale);
  // One state serves the whole curve, so dashes do not start again at each point. With closely
  // spaced points, starting afresh would make a dashed line look solid.
  TDashState dash;
  points_.clear();
  if (c.Kind == 5) {
    if (PaintBandsHook) PaintBandsHook(*this, p, plot, c);
  } else if (c.Kind == 4) {
    // The points are taken in pairs, each a segment of its own: five points give 0-1 and 2-3, and
    // the last one, having no partner, is left out.
    for (int32_t k = 0; k + 1 < n; k += 2)
      p.drawLine(ValueToPixel(pass.X, c.X[k]), ValueToPixel(pass.Y, c.Y[k]), ValueToPixel(pass.X, c.X[k + 1]),
                 ValueToPixel(pass.Y, c.Y[k + 1]));
  } else if (c.SplineFit) {
    PrepareSpline(c, flags_.SplineSamples, spline_);
    SplineCoeffs(spline_);
    const int32_t samples = flags_.SplineSamples;
    // A spline needs two points. With fewer there is no x range to step through and the curve
    // stays undrawn.
    if (spline_.N >= 2) {
      const Extended x1 = spline_.X[0], xn = spline_.X[spline_.N - 1];
      // On a logarithmic axis the limits are turned into logarithms, to match the values the
      // spline is worked out in.
      const Extended xmin = c.XLog ? Log10Safe(c.XMin) : c.XMin, xmax = c.XLog ? Log10Safe(c.XMax) : c.XMax;
      const Extended ymin = c.YLog ? Log10Safe(c.YMin) : c.YMin, ymax = c.YLog ? Log10Safe(c.YMax) : c.YMax;
      for (int32_t j = 1; j <= samples; ++j) {
        // For line type 2 every second sample is left out, which makes the steps between the
        // joined points twice as long: 205 samples leave 103 points.
        if (c.LineType == 2 && j % 2 == 0) continue;
        // The steps run from the first spline point to the last, both included: with 205 samples,
        // j = 1 gives x1 and j = 205 gives xn.
        const Extended u = x1 + (xn - x1) / (samples - 1) * (j - 1);
        const Extended col = (u - xmin) / (xmax - xmin) * (frame_.Right - frame_.Left) + frame_.Left;
        // Top minus bottom is negative, which turns the axis over: ymin lands on the bottom edge
        // and ymax on the top, as pixel rows count downwards.
        const Extended row =
            (SplineEval(spline_, u) - ymin) / (ymax - ymin) * (frame_.Top - frame_.Bottom) + frame_.Bottom;
        // A spline may swing far outside the frame or give no finite value. The limit keeps the
        // cast to a whole number defined, and clipping removes what lies outside.
        auto clamp = [](Extended v) {
          return std::isfinite(v) ? static_cast<int32_t>(std::clamp<Extended>(std::nearbyint(v), -kPixelLimit, kPixelLimit))
                                  : kPixelLimit;
        };
        points_.emplace_back(clamp(col), clamp(row));
      }
    }
  } else {
    for (int32_t k = 0; k < n; ++k) points_.emplace_back(ValueToPixel(pass.X, c.X[k]), ValueToPixel(pass.Y, c.Y[k]));
  }
  // A single point makes no line; it can still show through its symbol.
  if (points_.size() >= 2) {
    if (straight) {
      p.drawPolyline(points_.data(), static_cast<int>(points_.size()));
    } else {
      for (std::size_t k = 1; k < points_.size(); ++k)
        DrawDottedLine(p, points_[k - 1], points_[k], dash, pattern);
    }
  }
  p.restore();
}

// Drawn for curves of table kind 1. Each bar runs from value minus error to value plus error, so 5
// with an error of 0.5 spans 4.5 to 5.5, with a short cross stroke at both ends.
void TPlotRenderer::DrawErrorBars(QPainter& p, const TPlotCurve& c, const TCurvePass& pass) {
  if (c.TableKind != 1) return;
  const int32_t n = c.PointCount();
  p.save();
  const QRect clip(QPoint(frame_.Left, frame_.Top), QPoint(frame_.Right, frame_.Bottom));
  if (!flags_.DrawingPicture) p.setClipRect(clip.normalized().adjusted(0, 0, 1, 1));
  SetPlotPen(p, 1, CurveColor(c.Color));
  const int32_t h = Round(2 * flags_.PlotScale);
  // The list of errors must cover all points, or the loop would read past its end; a shorter list
  // gives no bars. The y errors below keep the same rule.
  if (c.XErrorBars && static_cast<int32_t>(c.XErrors.size()) >= n) {
    for (int32_t k = 0; k < n; ++k) {
      const int32_t b = ValueToPixel(pass.Y, c.Y[k]);
      const int32_t cc = ValueToPixel(pass.X, c.X[k] + c.XErrors[k]);
      const int32_t dd = ValueToPixel(pass.X, c.X[k] - c.XErrors[k]);
      p.drawLine(cc, b, dd, b);
      p.drawLine(cc, b - h, cc, b + h);
      p.drawLine(dd, b - h, dd, b + h);
    }
  }
  if (c.YErrorBars && static_cast<int32_t>(c.YErrors.size()) >= n) {
    for (int32_t k = 0; k < n; ++k) {
      const int32_t a = ValueToPixel(pass.X, c.X[k]);
      const int32_t cc = ValueToPixel(pass.Y, c.Y[k] + c.YErrors[k]);
      const int32_t dd = ValueToPixel(pass.Y, c.Y[k] - c.YErrors[k]);
      p.drawLine(a, cc, a, dd);
      p.drawLine(a - 2, cc, a + 2, cc);
      p.drawLine(a - 2, dd, a + 2, dd);
    }
  }
  p.restore();
}

void TPlotRenderer::DrawCurveSymbols(QPainter& p, const TMPR& plot, const TPlotCurve& c,
                                     const TCurvePass& pass) {
  // A step of zero would keep the loop below from ending, and a negative one would lead to a
  // negative index.
  if (c.SymbolStep <= 0) return;
  const int32_t n = c.PointCount();
  const TSmallRect& r = plot.Descriptor.PlotRect;
  const QRect rect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
  p.save();
  // A marker whose point lies on the frame is drawn whole; bars are cut at
  // the frame, which they would otherwise run past.
  if (!flags_.DrawingPicture && c.Symbol > 15) p.setClipRect(rect.normalized().adjusted(0, 0, 1, 1));
  const QColor color = CurveColor(c.Color);
  const int32_t shrink = flags_.DrawingPicture ? 1 : 0;
  // A step of 5 marks points 0, 5, 10 and so on. Bars still get the full number of points as their
  // count, so the step does not widen them.
  for (int32_t k = 0; k < n; k += c.SymbolStep) {
    const int32_t x = ValueToPixel(pass.X, c.X[k]), y = ValueToPixel(pass.Y, c.Y[k]);
    // Points outside the frame get no symbol. One pixel of tolerance keeps a point that rounding
    // has pushed just past the edge; in a picture there is none at the left and right.
    if (x < r.Left - 1 + shrink || x > r.Right + 1 - shrink || y < r.Top - 1 || y > r.Bottom + 1) continue;
    DrawPlotSymbol(p, x, y, c.Symbol, rect, n, c.SymbolSize, color, flags_.PlotScale);
  }
  p.restore();
}

// Runs once for each curve, because every curve may have painted over the border and each has its
// own scale for the zero lines.
void TPlotRenderer::DrawBorderAndZeroLines(QPainter& p, const TMPR& plot, const TPlotCurve& c,
                                           const TCurvePass& pass) {
  const int32_t L = frame_.Left, R = frame_.Right, B = frame_.Bottom, T = frame_.Top;
  SetPlotPen(p, plot.Descriptor.ThickBorder ? 3 : 1, pass.Border);
  p.drawLine(L, B, R, B);
  p.drawLine(R, B, R, T);
  p.drawLine(L, B, L, T);
  p.drawLine(L, T, R, T);
  SetPlotPen(p, 1, scaleColor_);
  if (c.XZeroLine) {
    const int32_t x = ValueToPixel(pass.X, 0);
    // The zero line is drawn when zero falls inside the frame, and runs over the curve's own y
    // range from minimum to maximum.
    if (x >= L && x <= R) p.drawLine(x, ValueToPixel(pass.Y, c.YMin), x, ValueToPixel(pass.Y, c.YMax));
  }
  if (c.YZeroLine) {
    const int32_t y = ValueToPixel(pass.Y, 0);
    if (y >= T && y <= B) p.drawLine(ValueToPixel(pass.X, c.XMin), y, ValueToPixel(pass.X, c.XMax), y);
  }
}

// Each object is drawn between save and restore, so its pen, fill and composition mode do not
// reach the next one. Objects come in list order, later ones on top.
void TPlotRenderer::DrawObjects(QPainter& p, const TMPR& plot) {
  const Extended s = flags_.PlotScale;
  for (const TDrawingObject& o : plot.Objects) {
    p.save();
    QColor pen = RGBColor(o.LineColor);
    QColor fill = RGBColor(o.FillColor);
    if (!InColor()) pen = ColorToGray(pen), fill = ColorToGray(fill);
    QPen qpen(pen);
    switch (o.LineType) {
      case 2: qpen.setWidth(s > 2 ? Round(s) : 2); break;
      case 3: qpen.setWidth(1), qpen.setStyle(Qt::DotLine); break;
      default: qpen.setWidth(s > 2 ? Round(s / 2) : 1); break;
    }
    p.setPen(qpen);
    p.setBrush(Qt::NoBrush);
    const QRect rect(QPoint(o.Rect.Left, o.Rect.Top), QPoint(o.Rect.Right, o.Rect.Bottom));
    switch (o.Kind) {
      case 0:
        p.drawLine(o.Rect.Left, o.Rect.Top, o.Rect.Right, o.Rect.Bottom);
        break;
      case 1:
      case 2:
        p.setBrush(QBrush(fill, FillBrush(o.FillStyle)));
        // This mode combines the inverted colour with what lies below. A white fill leaves the
        // ground unchanged, and lines and text beneath stay visible through the object.
        if (o.Transparent) p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        if (o.Kind == 1) {
          // The size is the diameter of the rounded corners, while Qt asks for the radius.
          p.drawRoundedRect(OutlineRect(o.Rect.Left, o.Rect.Top, o.Rect.Right, o.Rect.Bottom), o.Size / 2.0,
                            o.Size / 2.0);
        } else {
          p.drawEllipse(OutlineRect(o.Rect.Left, o.Rect.Top, o.Rect.Right, o.Rect.Bottom));
        }
        break;
      case 3: {
        const QRectF target(o.Rect.Left, o.Rect.Top, Round((o.Rect.Right - o.Rect.Left) * s),
                            Round((o.Rect.Bottom - o.Rect.Top) * s));
        DrawMetafile(p, o.Picture, target);
        break;
      }
      default:
        break;
    }
    p.restore();
    Grow(o.Rect.Left, o.Rect.Top);
    Grow(o.Rect.Right, o.Rect.Bottom);
    if (o.Kind == 0) {
      // The heads come after the restore, so they are drawn with the painter state from before the
      // object. Swapping the end points gives the second head, which is left out for a single
      // arrow.
      const TPixelPoint a{o.Rect.Left, o.Rect.Top}, b{o.Rect.Right, o.Rect.Bottom};
      DrawArrowHead(p, a, b, o.Size, pen, o.ArrowStyle, s);
      if (!o.SingleArrow) DrawArrowHead(p, b, a, o.Size, pen, o.ArrowStyle, s);
    }
    // Selection handles belong to the window and must not appear on paper or in a picture.
    if (o.Selected && !flags_.DrawingToCanvas && !flags_.DrawingPicture) {
      auto handle = [&](int32_t x, int32_t y) { p.fillRect(QRect(x - 3, y - 3, 6, 6), pen); };
      if (o.Kind == 0) {
        handle(o.Rect.Left, o.Rect.Top), handle(o.Rect.Right, o.Rect.Bottom);
      } else {
        const QRect n = rect.normalized();
        const int32_t cx = (n.left() + n.right()) / 2, cy = (n.top() + n.bottom()) / 2;
        // Three columns by three rows without the centre give eight handles: four corners and four
        // edge middles.
        for (int32_t x : {n.left(), cx, n.right()})
          for (int32_t y : {n.top(), cy, n.bottom()})
            if (x != cx || y != cy) handle(x, y);
      }
    }
  }
}

// An item's box is up to date only after DrawTextItem has measured it, so the selection frame and
// the extent come after that call. Items drawn early skip the drawing but still get both.
void TPlotRenderer::DrawTextItems(QPainter& p, TMPR& plot, const std::vector<bool>& drawnEarly) {
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& item = plot.TextItems[i];
    // The list may be empty or shorter than the items, so the index is checked before it is read.
    if (item.Visibility >= 0 && !(i < drawnEarly.size() && drawnEarly[i]))
      DrawTextItem(p, plot, item);
    if (item.Selected && !flags_.DrawingToCanvas && !flags_.DrawingPicture) {
      p.save();
      p.setPen(QPen(Qt::black, 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRect(QPoint(item.Rect.Left - 2, item.Rect.Top - 1), QPoint(item.Rect.Right + 2, item.Rect.Bottom + 1)));
      p.restore();
    }
    Grow(item.Rect.Left, item.Rect.Top);
    Grow(item.Rect.Right, item.Rect.Bottom);
  }
}

// Works in up to three steps: the text with its ground, the line and symbol sample of a legend,
// and the frame. All three take their place from item.Rect, which DrawFormattedText sets.
void TPlotRenderer::DrawTextItem(QPainter& p, const TMPR& plot, TPlotTextItem& item) {
  const std::string text = ItemDisplayText(item);
  // The displayed text may differ from the stored one. It is written back for items that refresh
  // every time, or whose text is still "~"; others keep their stored text.
  if (text != item.Text && (item.AlwaysRefresh || item.Text == "~")) item.Text = text;
  // Read by DrawFormattedText, so it must be set before the first call below. It makes such a
  // title appear as it stands, without subscripts or accents.
  literalText_ = IsPropertyPlotTitle(plot, item);
  const Extended legendScale =
      flags_.DrawingToCanvas || flags_.CopyingPlot || flags_.DrawingBitmap ? RoundEven(flags_.PlotScale) : 1;
  auto fillBehind = [&](int32_t extraLeft) {
    p.fillRect(QRect(QPoint(item.Rect.Left - 2 - extraLeft, item.Rect.Top - 1),
                     QPoint(item.Rect.Right + 2, item.Rect.Bottom + 1)),
               Qt::white);
  };
  // The first call, with draw false, just measures. The white ground needs the box before the text
  // goes on top of it. Rotated text gets no ground here, as an upright box would cover more than
  // the text.
  if (item.Opaque) {
    DrawFormattedText(p, item, text, false);
    if (item.Orientation != 2) fillBehind(0);
    DrawFormattedText(p, item, text, true);
  } else if (item.Rect.Right == 999 || item.Rect.Bottom == 999) {
    // The box is not measured yet, so the corner is remembered, the size is found by a measuring
    // call, and the box is moved back to that corner before the text is drawn.
    const int16_t left = item.Rect.Left, top = item.Rect.Top;
    DrawFormattedText(p, item, text, false);
    const int16_t dx = static_cast<int16_t>(left - item.Rect.Left), dy = static_cast<int16_t>(top - item.Rect.Top);
    OffsetSmallRect(item.Rect, dx, dy);
    DrawFormattedText(p, item, text, true);
  } else {
    DrawFormattedText(p, item, text, true);
  }
  int32_t c = 0;
  const TPlotCurve* curve = nullptr;
  // Legend samples go with horizontal text alone. The curve is looked up by its number, not its
  // place in the list, so the legend still fits after curves are reordered; with no match the item
  // is plain text.
  if (item.Orientation == 0 && item.LegendCurve >= 1)
    for (const TPlotCurve& k : plot.Curves)
      if (k.CurveNumber == item.LegendCurve) curve = &k;
  if (curve) {
    c = Round(25 * legendScale);
    const int32_t y = (item.Rect.Top + item.Rect.Bottom) / 2 - 1;
    const QColor color = CurveColor(curve->Color);
    // The wider white ground also covers the text drawn above, so the text has to be drawn once
    // more.
    if (item.Opaque) {
      fillBehind(c);
      DrawFormattedText(p, item, text, true);
    }
    SetPlotPen(p, curve->LineType, color);
    // The sample lies left of the text: at scale 1 from 25 to 2 pixels before it, at half the
    // height of the box.
    const QPoint from(item.Rect.Left - c, y), to(item.Rect.Left - Round(2 * legendScale), y);
    switch (curve->LineType) {
      case 1:
      case 3:
        p.drawLine(from, to);
        break;
      case 2:
      case 4:
      case 5:
      case 6: {
        TDashState dash;
        DrawDottedLine(p, from, to, dash, DashPatternOf(curve->LineType, flags_.PlotScale));
        break;
      }
      default:
        break;
    }
    // The count of -1 tells DrawPlotSymbol to fill the given rectangle with the bar pattern. The
    // other symbols do not use the rectangle, so an empty one is enough for them.
    if (curve->Symbol > 15) {
      const QRect bar(QPoint(item.Rect.Left - c, item.Rect.Top + Round(2 * legendScale)),
                      QPoint(item.Rect.Left - Round(3 * legendScale), item.Rect.Bottom - Round(4 * legendScale)));
      DrawPlotSymbol(p, item.Rect.Left - c / 2, y, curve->Symbol, bar, -1, curve->SymbolSize, color, flags_.PlotScale);
    } else {
      const QRect none;
      DrawPlotSymbol(p, item.Rect.Left - c / 2, y, curve->Symbol, none, -1, curve->SymbolSize, color,
                     flags_.PlotScale);
    }
  }
  if (item.Framed) {
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The frame is widened on the left by the length of the legend sample, so that it surrounds
    // line, symbol and text.
    p.drawRect(QRect(QPoint(item.Rect.Left - 3 - (curve ? c : 0), item.Rect.Top - 1),
                     QPoint(item.Rect.Right + 3, item.Rect.Bottom + 1)));
    p.restore();
  }
}

// Sets the font, works out the box and writes it to item.Rect; with draw false it stops there, and
// DrawTextItem relies on that to learn the size first. The text is then drawn whole, or piece by
// piece when it has marks.
void TPlotRenderer::DrawFormattedText(QPainter& p, TPlotTextItem& item, const std::string& text, bool draw) {
  const TFontDescription font = CreateItemFont(p, item.FontIndex, item.FontSize, flags_.PlotScale, item.Angle,
                                               item.Orientation, item.Color, item.FontStyle);
  const QColor color = flags_.CopyingPlot && !Options.CopyInColor ? QColor(Qt::black) : CurveColor(item.Color);
  p.setPen(QPen(color));
  const QFont normal = p.font();
  const bool symbolItem = font.IsSymbol();
  const QFontMetrics fm(normal);
  const QString whole = Utf8(text, symbolItem);
  const int32_t w = fm.horizontalAdvance(whole);
  // The box of horizontal text is a third taller than the font: a height of 18 gives 24. Vertical
  // text takes this back, so its box is about as wide as the font is high.
  const int32_t h = fm.height() * 96 / 72;
  int32_t boxW = w, boxH = h;
  if (item.Orientation == 1) {
    boxW = h * 72 / 96;
    boxH = w;
  } else if (item.Orientation == 2) {
    // The box follows from the angle. For 30 degrees, a width of 180 and a line height of 20, the
    // height is 0.5 * 200 * 1.01 = 101 and the width 175. A positive angle makes the text rise, so
    // the height turns negative (-99) and the bottom lies above the top.
    const Extended a = item.Angle * 3.14159265358979323846L / 180;
    const int32_t lineHeight = fm.height();
    boxH = Round(std::fabs(std::sin(a)) * (w + lineHeight) * 1.01L);
    if (item.Angle > 0) boxH = -boxH + 2;
    // Near 90 degrees the cosine falls towards zero; one average character keeps the box wide
    // enough to be seen and hit.
    boxW = std::max<int32_t>(Round(std::cos(a) * (w + lineHeight) * 1.01L), fm.averageCharWidth());
  }
  // An item left of the edge is moved in with its width unchanged: -10 to 50 becomes 0 to 60. The
  // same is done below for the top, which has to stay under the tab height.
  if (item.Rect.Left < 0) {
    item.Rect.Right = static_cast<int16_t>(item.Rect.Right - item.Rect.Left);
    item.Rect.Left = 0;
  }
  if (item.Rect.Top < flags_.TabHeight) {
    item.Rect.Bottom = static_cast<int16_t>(item.Rect.Bottom + flags_.TabHeight - item.Rect.Top);
    item.Rect.Top = static_cast<int16_t>(flags_.TabHeight);
  }
  item.Rect.Right = static_cast<int16_t>(item.Rect.Left + boxW + 1);
  // The right edge is worked out at each call, the bottom only when it still holds 999 or more. A
  // bottom measured earlier is kept.
  if (item.Rect.Bottom > 998) item.Rect.Bottom = static_cast<int16_t>(item.Rect.Top + boxH + 1);
  if (!draw) return;

  const int32_t left = item.Rect.Left, top = item.Rect.Top, bottom = item.Rect.Bottom;
  // Without marks, with subscripts switched off, or for a literal title, the string goes out in
  // one piece.
  if (!(HasTextMarks(text) && Options.ShowSubscripts) || literalText_) {
    p.save();
    if (item.Orientation == 0) {
      p.drawText(QPoint(left, top + fm.ascent()), whole);
    } else {
      const QPoint origin = item.Orientation == 1 ? QPoint(left, bottom)
                                                  : QPoint(item.Angle < 0 ? left + h : left, top);
      // The origin moves to the text's corner before turning, so the text turns about that corner.
      // Qt turns clockwise for positive angles; the minus sign makes a positive item angle rise to
      // the right.
      p.translate(origin);
      p.rotate(item.Orientation == 1 ? -90.0 : -static_cast<qreal>(item.Angle));
      p.drawText(QPoint(0, fm.ascent()), whole);
    }
    p.restore();
    return;
  }

  // Character by character, with the marks.
  ParseTextMarks(text, Chars.ListSeparator, marks_);
  const bool vertical = item.Orientation == 1;
  p.save();
  // From here on x runs along the text and y across it, whatever the orientation, so the loop
  // below needs no cases for turned text.
  if (vertical) {
    p.translate(left, bottom);
    p.rotate(-90.0);
  } else if (item.Orientation == 2) {
    p.translate(item.Angle < 0 ? left + h : left, top);
    p.rotate(-static_cast<qreal>(item.Angle));
  } else {
    p.translate(left, top);
  }
  QFont small = normal;
  const int32_t size = item.FontSize;
  // Subscripts and superscripts are 2 smaller up to size 15 and three quarters of the size above
  // that: 12 gives 10, 20 gives 15.
  small.setPixelSize(std::max(1, Round((size <= 15 ? size - 2 : 3 * size / 4) * flags_.PlotScale)));
  // Made without angle or orientation, because the painter is already turned; a turned font would
  // turn the text twice.
  QFont symbolFont = ItemFont(DescribeItemFont(kSymbolFontIndex, item.FontSize, flags_.PlotScale, 0, 0, item.Color, 8));
  QFont symbolSmall = symbolFont;
  symbolSmall.setPixelSize(small.pixelSize());
  const int32_t lineH = fm.height();
  // The position is kept as a real number, so that rounding does not add up over many short
  // pieces.
  qreal x = 0;
  qreal accentStart = 0;
  bool haveStart = false;
  char lastChar = 0;
  for (const TTextMark& m : marks_) {
    switch (m.Kind) {
      case TTextMarkKind::Text: {
        // Level picks the small or the full size, and a symbol mark or a symbol item picks the
        // symbol font, which gives four fonts in all.
        const QFont& f = m.Level != 0 ? (m.Symbol || symbolItem ? symbolSmall : small)
                                      : (m.Symbol || symbolItem ? symbolFont : normal);
        p.setFont(f);
        const QString s = Utf8(m.Text, m.Symbol || symbolItem);
        // With a line height of 16 a subscript drops by 6 pixels and a superscript rises by 4.
        const qreal shift = m.Level < 0 ? lineH * 3.0 / 8 : m.Level > 0 ? -lineH * 3.0 / 12 : 0;
        p.drawText(QPointF(x, fm.ascent() + shift), s);
        x += QFontMetricsF(f).horizontalAdvance(s);
        // Remembered for an accent that may follow. A text mark must hold at least one character,
        // since back() is undefined on an empty string.
        lastChar = m.Text.back();
        break;
      }
      case TTextMarkKind::AccentStart:
        accentStart = x, haveStart = true;
        break;
      default: {
        // An accent covers the text from its start mark to the current position; without a start
        // mark it reaches back to the beginning of the item.
        const qreal from = haveStart ? accentStart : 0;
        // Over a capital letter the accent sits one pixel higher than over other characters.
        const qreal y = (lastChar >= 'A' && lastChar <= 'Z') ? 0 : 1;
        const qreal mid = (from + x) / 2;
        if (m.Kind == TTextMarkKind::Dot) {
          // The dot grows with font size and scale: size 12 at scale 2 gives a radius of 2, and
          // small text keeps at least 1.
          const qreal radius = std::max<qreal>(1, RoundEven(size * flags_.PlotScale / 12));
          p.setBrush(color);
          p.setPen(Qt::NoPen);
          p.drawEllipse(QPointF(mid, y + radius), radius, radius);
          p.setPen(QPen(color));
        } else if (m.Kind == TTextMarkKind::Bar) {
          p.setPen(QPen(color, std::max<int32_t>(1, Round(flags_.PlotScale))));
          p.drawLine(QPointF(from, y), QPointF(x, y));
          p.setPen(QPen(color));
        } else {
          // The remaining accent is a pointed roof over the middle of the text, half as wide as
          // the text it covers and at least 4 pixels wide.
          const qreal half = std::max<qreal>(2, (x - from) / 4);
          p.setPen(QPen(color, std::max<int32_t>(1, Round(flags_.PlotScale))));
          p.drawLine(QPointF(mid - half, y + 3), QPointF(mid, y));
          p.drawLine(QPointF(mid, y), QPointF(mid + half, y + 3));
          p.setPen(QPen(color));
        }
        // The start mark serves one accent; left set, it would give the next accent a wrong
        // beginning.
        haveStart = false;
        break;
      }
    }
  }
  p.restore();
  p.setFont(normal);
}

}  // namespace kyv
