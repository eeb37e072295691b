// The one drawing pass of a plot on a QPainter: the window, the printer,
// clipboard pictures and bitmaps all draw through it. It draws the working
// copy it is given; item rectangles of automatic size are measured and
// written back into it.
#pragma once

#include <QPainter>
#include <QRect>
#include <vector>

#include "plots/plot_geometry.h"
#include "plots/plot_model.h"
#include "plots/plot_text.h"

namespace kyv {

struct TPlotPaintFlags {
  Extended PlotScale = 1;       // every drawn dimension is multiplied by it
  bool DrawingToCanvas = false;  // printing
  bool CopyingPlot = false;      // to the clipboard
  bool DrawingPicture = false;   // into a clipboard picture
  bool DrawingBitmap = false;    // into a clipboard bitmap
  int32_t SplineSamples = 200;   // 205 when printing
  int32_t TabHeight = 0;         // text items stay below the tab row
  bool FillBackground = true;    // the window colour behind the plot
};

struct TPlotRenderer;

// The X-Y-Z drawing of colour bands (kind 5); until it is installed such
// curves draw nothing.
using TPlotCurveHook = void (*)(TPlotRenderer& renderer, QPainter& painter, const TMPR& plot,
                                const TPlotCurve& curve);
extern TPlotCurveHook PaintBandsHook;

// One symbol or bar (Part of every curve, legend sample and symbol list);
// count <= 0 makes a bar fill rect.
// Lets the engine measure plot text as this renderer draws it on the screen
// (MeasurePlotText): labels and legends are placed by their real size.
void InstallPlotTextMeasure();

void DrawPlotSymbol(QPainter& painter, int32_t x, int32_t y, int32_t symbol, const QRect& rect,
                    int32_t count, int32_t size, const QColor& color, Extended plotScale);

struct TPlotRenderer {
  void Paint(QPainter& painter, TMPR& plot, const TPlotPaintFlags& flags);
  // Only the drawing objects and the text items, as the 3-D view draws them
  // over its frames.
  void PaintItems(QPainter& painter, TMPR& plot, const TPlotPaintFlags& flags);

  // Everything drawn, for the window's scroll range.
  QRect DrawnExtent;
  // The frame and the scale numbers around it, which DrawnExtent leaves out.
  QRect ScalesExtent;
  // Hot rectangles of the frame: resize handle, lower, upper x, left, right y.
  QRect ResizeHandle, LowerXArea, UpperXArea, LeftYArea, RightYArea;

  // The colour a drawing in colour index c gets under the flags.
  QColor CurveColor(int32_t index) const;
  bool InColor() const;
  void SetPlotPen(QPainter& painter, int32_t lineType, const QColor& color) const;
  void DrawDottedLine(QPainter& painter, QPointF from, QPointF to, TDashState& state,
                      const TDashPattern& pattern) const;

  const TPlotPaintFlags& Flags() const { return flags_; }

 private:
  struct TCurvePass;
  void DrawCurve(QPainter& p, const TMPR& plot, std::size_t index);
  void DrawXAxis(QPainter& p, const TMPR& plot, const TPlotCurve& c, TCurvePass& pass);
  void DrawYAxis(QPainter& p, const TMPR& plot, const TPlotCurve& c, TCurvePass& pass);
  void DrawScaleNumber(QPainter& p, const TMPR& plot, int slot, int32_t x, int32_t y,
                       const std::string& label);
  void DrawGridLine(QPainter& p, const TMPR& plot, bool vertical, int32_t at);
  void DrawCurveLine(QPainter& p, const TMPR& plot, const TPlotCurve& c, const TCurvePass& pass);
  void DrawErrorBars(QPainter& p, const TPlotCurve& c, const TCurvePass& pass);
  void DrawCurveSymbols(QPainter& p, const TMPR& plot, const TPlotCurve& c, const TCurvePass& pass);
  void DrawBorderAndZeroLines(QPainter& p, const TMPR& plot, const TPlotCurve& c,
                              const TCurvePass& pass);
  void DrawObjects(QPainter& p, const TMPR& plot);
  // Items drawn early (drawnEarly[i]) are not drawn again.
  void DrawTextItems(QPainter& p, TMPR& plot, const std::vector<bool>& drawnEarly = {});
  // A property plot's opaque labels, before the curves laid over it; which were drawn.
  std::vector<bool> DrawIsolineLabels(QPainter& p, TMPR& plot);
  void DrawTextItem(QPainter& p, const TMPR& plot, TPlotTextItem& item);
  // Lays the item's text out; draws it when draw is set. Returns the box.
  void DrawFormattedText(QPainter& p, TPlotTextItem& item, const std::string& text, bool draw);
  void Grow(int32_t x, int32_t y);

  TPlotPaintFlags flags_;
  TPlotFrame frame_;
  bool upperXDrawn_ = false, rightYDrawn_ = false, yGridDrawn_ = false;
  QColor scaleColor_;
  int32_t lastNumberEnd_ = -1000, lastNumberY_ = -1000;
  // Work room kept from pass to pass: nothing is allocated per point.
  std::vector<TScaleTick> ticks_;
  TSplineWork spline_;
  std::vector<QPoint> points_;
  std::vector<TTextMark> marks_;
  bool literalText_ = false;  // the item is drawn as typed, without its marks
};

}  // namespace kyv
