// The whole plot as a picture (SVG, standing for the metafile) and as a
// bitmap, drawn through the window's renderer at the clipboard resolution
// of the preferences; and the plot written as a JPEG file.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <string>

#include "plots/plot_model.h"

namespace kyv {

struct TPlotRenderer;

// The drawing scales of a clipboard resolution setting.
Extended PictureScale(int32_t resolution);
Extended BitmapScale(int32_t resolution);

// The box a copy covers: from the origin to 25 pixels right of and above
// the frame and the bottom-right corner of every text item and object.
QRect PlotCopyExtent(const TMPR& plot);
// The plot with every coordinate taken relative to the extent and scaled.
TMPR ScaledPlot(const TMPR& plot, const QRect& extent, Extended scale);

// SVG bytes; empty when the picture cannot be made. Both pictures state the
// screen's dots per inch times their scale: their size is the plot's.
QByteArray PlotPicture(const TMPR& plot, const std::string& title);
// Round(scale) * (extent width + 50) by Round(scale) * (extent height + 25):
// 16 colours with "Copy in color", else black and white. Null when the
// bitmap cannot be made. Drawn in bands: no full-size colour image exists.
QImage PlotBitmap(const TMPR& plot, Extended scale);
// The plot written as a JPEG: grey unless "Copy in color", and then in
// the screen's colours, not the bitmap's 16.
bool WritePlotJpeg(const TMPR& plot, const std::string& path, int32_t quality);

}  // namespace kyv
