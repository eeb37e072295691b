// The plot as an SVG picture, a bitmap and a JPEG file, each drawn through
// the plot window's renderer.

#include "plots/ui/plot_pictures.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/files.h"
#include "core/options.h"
#include "platform/jpeg_writer.h"
#include "plots/ui/plot_renderer.h"
#include "plots/ui/surface_view.h"

namespace kyv {

namespace {

// Rows drawn at once into the colour band of a bitmap.
constexpr int32_t kBandRows = 256;

int32_t ScaleCoordinate(int32_t v, int32_t origin, Extended scale) {
  return static_cast<int32_t>(std::trunc((v - origin) * scale));
}

// The 16 colours of a coloured bitmap: the standard palette.
QList<QRgb> SixteenColors() {
  static const QRgb colors[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                  0xFF008080, 0xFF808080, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                  0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  return QList<QRgb>(std::begin(colors), std::end(colors));
}

void DrawScaled(QPainter& painter, TMPR& scaled, Extended scale, bool bitmap) {
  TPlotRenderer renderer;
  TPlotPaintFlags flags;
  flags.PlotScale = scale;
  flags.CopyingPlot = true;
  flags.DrawingPicture = !bitmap;
  flags.DrawingBitmap = bitmap;
  renderer.Paint(painter, scaled, flags);
}

// A copy drawn at `scale` times the window's size has that many times the
// screen's dots per inch, so that it stands for the plot's size in inches.
int DotsPerInch(Extended scale) {
  return static_cast<int>(std::lround(AppState.ScreenPixelsPerInch * scale));
}

// A coloured JPEG keeps the screen's colours: the 16-colour palette of the
// clipboard bitmap has no orange, which it would turn into olive. The bands
// are drawn as the compressor asks for their rows, so no full-size image is
// held.
bool WriteTrueColorJpeg(const TMPR& plot, const std::string& path, int32_t quality) {
  const Extended scale = BitmapScale(Options.ClipboardResolution);
  const QRect extent = PlotCopyExtent(plot);
  const int32_t k = static_cast<int32_t>(std::lround(scale));
  const int64_t width = int64_t(k) * (extent.width() + 50), height = int64_t(k) * (extent.height() + 25);
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
  QImage band(static_cast<int>(width), kBandRows, QImage::Format_RGB32);
  if (band.isNull()) return false;
  const TMPR scaled = ScaledPlot(plot, extent, scale);
  int32_t bandTop = -1;
  return platform::WriteJpeg(path, static_cast<int32_t>(width), static_cast<int32_t>(height), 3, quality,
                             [&](int32_t row, uint8_t* line) {
                               const int32_t top = row - row % kBandRows;
                               if (top != bandTop) {
                                 band.fill(Qt::white);
                                 QPainter painter(&band);
                                 painter.translate(0, -top);
                                 TMPR pass = scaled;  // the renderer measures text into its copy
                                 // The band is white already: the window's colour,
                                 // filled over the band's own rectangle, would
                                 // stripe the first band only.
                                 TPlotRenderer renderer;
                                 TPlotPaintFlags flags;
                                 flags.PlotScale = scale;
                                 flags.CopyingPlot = true;
                                 flags.DrawingBitmap = true;
                                 flags.FillBackground = false;
                                 renderer.Paint(painter, pass, flags);
                                 bandTop = top;
                               }
                               const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(row - top));
                               for (int64_t x = 0; x < width; ++x) {
                                 line[3 * x] = static_cast<uint8_t>(qRed(pixels[x]));
                                 line[3 * x + 1] = static_cast<uint8_t>(qGreen(pixels[x]));
                                 line[3 * x + 2] = static_cast<uint8_t>(qBlue(pixels[x]));
                               }
                             });
}

}  // namespace

Extended PictureScale(int32_t resolution) {
  switch (resolution) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 6;
    case 4: return 12;
    default: return 6;
  }
}

Extended BitmapScale(int32_t resolution) {
  switch (resolution) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 6;
    case 4: return 12;
    default: return 3;
  }
}

QRect PlotCopyExtent(const TMPR& plot) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  auto grow = [&](int32_t x, int32_t y) {
    left = std::min(left, x), top = std::min(top, y);
    right = std::max(right, x), bottom = std::max(bottom, y);
  };
  grow(r.Right + 25, r.Top - 25);
  grow(r.Right, r.Bottom);
  // An item of automatic size not yet measured counts with its corner.
  for (const auto& t : plot.TextItems)
    grow(t.Rect.Right != 999 ? t.Rect.Right : t.Rect.Left, t.Rect.Bottom != 999 ? t.Rect.Bottom : t.Rect.Top);
  for (const auto& o : plot.Objects) grow(o.Rect.Right, o.Rect.Bottom);
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

TMPR ScaledPlot(const TMPR& plot, const QRect& extent, Extended scale) {
  TMPR s = plot;
  const int32_t x0 = extent.left(), y0 = extent.top();
  auto sx = [&](int32_t x) { return static_cast<int16_t>(ScaleCoordinate(x, x0, scale)); };
  auto sy = [&](int32_t y) { return static_cast<int16_t>(ScaleCoordinate(y, y0, scale) + 5); };
  TSmallRect& r = s.Descriptor.PlotRect;
  r = {sx(r.Left), sy(r.Top), sx(r.Right), sy(r.Bottom)};
  s.Frame = {r.Left, r.Right, r.Bottom, r.Top};
  for (auto& t : s.TextItems) t.Rect = {sx(t.Rect.Left), sy(t.Rect.Top), 999, 999};
  for (auto& o : s.Objects) o.Rect = {sx(o.Rect.Left), sy(o.Rect.Top), sx(o.Rect.Right), sy(o.Rect.Bottom)};
  return s;
}

QByteArray PlotPicture(const TMPR& plot, const std::string& title) {
  const Extended scale = PictureScale(Options.ClipboardResolution);
  const QRect extent = PlotCopyExtent(plot);
  TMPR scaled = ScaledPlot(plot, extent, scale);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  const QSize size(static_cast<int>((extent.width() + 10) * scale), static_cast<int>((extent.height() + 10) * scale));
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setResolution(DotsPerInch(scale));
  svg.setTitle(QStringLiteral("KYV"));
  svg.setDescription(QString::fromStdString(title));
  QPainter painter;
  if (!painter.begin(&svg)) return {};
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  DrawScaled(painter, scaled, scale, false);
  painter.end();
  return bytes;
}

QImage PlotBitmap(const TMPR& plot, Extended scale) {
  // A surface is copied at the viewer's size, whatever the resolution.
  if (plot.IsSurfacePlot()) return Render3DPlotBitmap(plot);
  const QRect extent = PlotCopyExtent(plot);
  const int32_t k = static_cast<int32_t>(std::lround(scale));
  const int64_t width = int64_t(k) * (extent.width() + 50), height = int64_t(k) * (extent.height() + 25);
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return {};
  const bool color = Options.CopyInColor != 0;
  QImage bitmap(static_cast<int>(width), static_cast<int>(height), color ? QImage::Format_Indexed8 : QImage::Format_Mono);
  if (bitmap.isNull()) return {};
  const int dotsPerMeter = static_cast<int>(std::lround(DotsPerInch(k) / 0.0254));
  bitmap.setDotsPerMeterX(dotsPerMeter);
  bitmap.setDotsPerMeterY(dotsPerMeter);
  if (color) {
    bitmap.setColorTable(SixteenColors());
  } else {
    bitmap.setColorTable({0xFFFFFFFF, 0xFF000000});
  }
  TMPR scaled = ScaledPlot(plot, extent, scale);
  QImage band(static_cast<int>(width), kBandRows, QImage::Format_RGB32);
  if (band.isNull()) return {};
  for (int32_t y0 = 0; y0 < height; y0 += kBandRows) {
    band.fill(Qt::white);
    {
      QPainter painter(&band);
      painter.translate(0, -y0);
      TMPR pass = scaled;  // the renderer measures text into its copy
      DrawScaled(painter, pass, scale, true);
    }
    const QImage part = band.convertToFormat(bitmap.format(), bitmap.colorTable(),
                                             color ? Qt::ThresholdDither : Qt::MonoOnly | Qt::ThresholdDither);
    const int rows = static_cast<int>(std::min<int64_t>(kBandRows, height - y0));
    const qsizetype bytes = std::min(part.bytesPerLine(), bitmap.bytesPerLine());
    for (int r = 0; r < rows; ++r) std::memcpy(bitmap.scanLine(y0 + r), part.constScanLine(r), bytes);
  }
  return bitmap;
}

bool WritePlotJpeg(const TMPR& plot, const std::string& name, int32_t quality) {
  // Through a link to the file it names; a file marked read-only is kept.
  const std::string path = WritableTarget(name);
  if (path.empty()) return false;
  const bool color = Options.CopyInColor != 0;
  if (color && !plot.IsSurfacePlot()) return WriteTrueColorJpeg(plot, path, quality);
  const QImage bitmap = PlotBitmap(plot, BitmapScale(Options.ClipboardResolution));
  if (bitmap.isNull()) return false;
  return platform::WriteJpeg(path, bitmap.width(), bitmap.height(), color ? 3 : 1, quality,
                             [&](int32_t row, uint8_t* line) {
                               for (int x = 0; x < bitmap.width(); ++x) {
                                 const QRgb c = bitmap.pixel(x, row);
                                 if (color) {
                                   line[3 * x] = static_cast<uint8_t>(qRed(c));
                                   line[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
                                   line[3 * x + 2] = static_cast<uint8_t>(qBlue(c));
                                 } else {
                                   line[x] = static_cast<uint8_t>(qGray(c));
                                 }
                               }
                             });
}

}  // namespace kyv
