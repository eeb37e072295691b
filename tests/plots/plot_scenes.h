#pragma once
// Plots that the renderer tests draw, the reference tool stores as pictures
// and the window tests open: each in a 640 x 480 picture at 96 dpi.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/options.h"
#include "plots/plot_model.h"
#include "plots/ui/plot_renderer.h"

namespace kyv::testing {

inline constexpr int kSceneWidth = 640, kSceneHeight = 480;

// Pins the fonts of the pictures; before the QApplication starts.
inline void PinPlotFonts() {
  setenv("FONTCONFIG_FILE", KYV_PLOT_FONTS_CONF, 1);
}

// The preferences the pictures assume: marks laid out, no colour on paper.
inline void SceneOptions() {
  Options.ShowSubscripts = 1;
  Options.PrintInColor = 0;
  Options.CopyInColor = 0;
}

inline std::unique_ptr<TMPR> BasePlot(int16_t left = 80, int16_t top = 40, int16_t right = 560,
                                      int16_t bottom = 400) {
  auto plot = std::make_unique<TMPR>();
  plot->Title = "Scene";
  TPlotDescriptor& d = plot->Descriptor;
  d.PlotRect = {left, top, right, bottom};
  d.WhiteBackground = 1;
  d.ScaleColor = {0, 0, 0, 0};
  d.ScaleFont = {0, 0, 0, 0};
  d.ScaleSize = {10, 10, 10, 10};
  d.MajorTickLength = 6;
  d.MinorTickLength = 3;
  d.WindowWidth = 660;
  d.WindowHeight = 520;
  return plot;
}

inline TPlotCurve SceneCurve(int points, Extended xMax, Extended yMax) {
  TPlotCurve c;
  for (int i = 0; i < points; ++i) {
    c.X.push_back(xMax * i / (points - 1));
    c.Y.push_back(yMax * (0.5L + 0.4L * std::sin(6.0L * i / (points - 1))));
  }
  c.XMax = xMax, c.YMax = yMax;
  c.XInterval = xMax / 5, c.YInterval = yMax / 4;
  c.XIntervals = 5, c.YIntervals = 4;
  c.XDigits = c.YDigits = 3;
  return c;
}

inline TPlotTextItem SceneText(const std::string& text, int16_t left, int16_t top, int16_t legend = 0) {
  TPlotTextItem t;
  t.Text = text;
  t.Rect = {left, top, 999, 999};
  t.SavedRect = t.Rect;
  t.FontSize = 12;
  t.LegendCurve = legend;
  return t;
}

// Both y axes, a grid and a legend.
inline std::unique_ptr<TMPR> XYScene() {
  auto plot = BasePlot();
  plot->Title = "Two axes";
  plot->Descriptor.GridKind = 1;
  plot->Descriptor.GridColor = 10;
  TPlotCurve a = SceneCurve(40, 10, 100);
  a.XGrid = a.YGrid = 1;
  a.XMinor = 1;
  a.Color = 2;
  a.Symbol = 2;
  a.SymbolSize = 8;
  a.SymbolStep = 4;
  TPlotCurve b = SceneCurve(40, 10, 4);
  b.CurveNumber = 2;
  b.YAxis = 2;
  b.LineType = 4;
  b.Color = 3;
  for (auto& y : b.Y) y = 4 - y;
  plot->Curves = {a, b};
  plot->TextItems.push_back(SceneText("Pressure", 400, 60, 1));
  plot->TextItems.back().Framed = 1;
  plot->TextItems.push_back(SceneText("Flow", 400, 85, 2));
  plot->TextItems.back().Opaque = 1;
  return plot;
}

// Log scales on both axes with the minor ticks.
inline std::unique_ptr<TMPR> LogScene() {
  auto plot = BasePlot();
  plot->Title = "Log-log";
  TPlotCurve c;
  for (int i = 0; i <= 30; ++i) {
    const Extended x = std::pow(10.0L, i / 10.0L);
    c.X.push_back(x);
    c.Y.push_back(0.5L * x * x);
  }
  c.XMin = 1, c.XMax = 1000, c.YMin = 0.1L, c.YMax = 1E6L;
  c.XLog = c.YLog = 1;
  c.XLogMinor = c.YLogMinor = 1;
  c.XFormat = c.YFormat = 0;
  c.XDigits = c.YDigits = 0;
  c.Color = 1;
  c.LineType = 3;
  plot->Curves = {c};
  return plot;
}

// A bar plot of 10 points with y error bars.
inline std::unique_ptr<TMPR> BarScene() {
  auto plot = BasePlot(80, 40, 480, 400);
  plot->Title = "Bars";
  TPlotCurve c;
  for (int i = 1; i <= 10; ++i) {
    c.X.push_back(i);
    c.Y.push_back(i * i);
    c.YErrors.push_back(5);
  }
  c.XMin = 0, c.XMax = 11, c.XInterval = 1;
  c.YMin = 0, c.YMax = 120, c.YInterval = 20;
  c.XFormat = 1, c.YFormat = 1;
  c.XDigits = c.YDigits = 0;
  c.LineType = 0;
  c.Symbol = 16;
  c.Color = 4;
  c.TableKind = 1;
  c.YErrorBars = 1;
  plot->Curves = {c};
  return plot;
}

// Symbols 1 to 15 in a row, without lines or text.
inline std::unique_ptr<TMPR> SymbolScene() {
  auto plot = BasePlot();
  plot->Title = "Symbols";
  TPlotCurve c;
  for (int i = 1; i <= 15; ++i) {
    c.X.push_back(i);
    c.Y.push_back(1);
  }
  c.XMin = 0, c.XMax = 16, c.YMin = 0, c.YMax = 2;
  c.XInterval = 0, c.YInterval = 0;  // no ticks, no numbers
  c.LineType = 0;
  c.Symbol = 1;
  c.SymbolSize = 12;
  plot->Curves = {c};
  for (int s = 2; s <= 21; ++s) {
    TPlotCurve k = c;
    k.CurveNumber = static_cast<int16_t>(s);
    k.Symbol = static_cast<int16_t>(s);
    // A bar is as wide as the curve's point count makes it: 16 points on one place.
    const int copies = s <= 15 ? 1 : 16;
    k.X.assign(copies, static_cast<Extended>(s <= 15 ? s : 2 * (s - 15)));
    k.Y.assign(copies, s <= 15 ? 1.5L : 0.5L);
    k.Color = static_cast<int16_t>(s % 8);
    plot->Curves.push_back(k);
  }
  return plot;
}

// Text items with marks, a rotated title and a vertical axis title.
inline std::unique_ptr<TMPR> TextScene() {
  auto plot = BasePlot();
  plot->Title = "Text";
  TPlotCurve c = SceneCurve(20, 1000, 1E-5L);
  c.XFormat = 0, c.YFormat = 0;
  c.XDigits = 2, c.YDigits = 0;
  plot->Curves = {c};
  plot->TextItems.push_back(SceneText("x_1_2 = 5 m\\u2\\ and \\sa\\n + \\sb\\n", 120, 60));
  plot->TextItems.back().Color = 1;
  TPlotTextItem title = SceneText("Rotated title", 300, 180);
  title.Orientation = 2;
  title.Angle = 30;
  title.FontSize = 16;
  title.FontStyle = 1;
  plot->TextItems.push_back(title);
  TPlotTextItem axis = SceneText("Height [m]", 4, 160);
  axis.Orientation = 1;
  plot->TextItems.push_back(axis);
  return plot;
}

inline QImage RenderScene(TMPR& plot, const TPlotPaintFlags& flags = {}) {
  QImage image(kSceneWidth, kSceneHeight, QImage::Format_ARGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  TPlotRenderer renderer;
  renderer.Paint(painter, plot, flags);
  return image;
}

// An overlay: two curves share the right y axis, whose numbers are drawn once.
inline std::unique_ptr<TMPR> OverlayRightAxisScene() {
  auto plot = BasePlot();
  plot->Title = "Overlay";
  TPlotCurve a = SceneCurve(20, 10, 100);
  a.Color = 1;
  a.Symbol = 1;
  TPlotCurve b = SceneCurve(20, 10, 4);
  b.CurveNumber = 2, b.YAxis = 2, b.Color = 2, b.LineType = 4;
  TPlotCurve c = b;
  c.CurveNumber = 3, c.Color = 4, c.LineType = 2;
  for (auto& y : c.Y) y = 4 - y;
  plot->Curves = {a, b, c};
  return plot;
}

struct TScene {
  const char* Name;
  std::unique_ptr<TMPR> (*Make)();
  bool HasText;
};

inline const TScene kScenes[] = {
    {"xy_two_axes", &XYScene, true},
    {"log_log", &LogScene, true},
    {"bars_error_bars", &BarScene, true},
    {"symbols", &SymbolScene, false},
    {"text_marks", &TextScene, true},
    {"overlay_right_axis", &OverlayRightAxisScene, true},
};

}  // namespace kyv::testing
