// The Qt side of the Formatted Equations layout: fonts and text sizes for a
// paint device, and the one painter path that replays a display list on the
// window, the printer and the clipboard picture alike.
#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "results/format_draw.h"

class QPainter;
class QPaintDevice;

namespace kyv {

// Item text as Unicode: the Symbol face's letters become Greek and its signs
// the mathematical characters; other bytes are Windows-1252.
QString FormatText(const std::string& text, int32_t style);

class TQtFormatMetrics : public TFormatMetrics {
 public:
  // scale: the target's vertical resolution divided by 96.
  explicit TQtFormatMetrics(QPaintDevice* device = nullptr, qreal scale = 1.0);
  int32_t TextWidth(const std::string& text, int32_t size, int32_t style) override;
  int32_t TextHeight(const std::string& text, int32_t size, int32_t style) override;
  // One font per size 6..28 and style 0..5, made when first asked for.
  const QFont& FontFor(int32_t size, int32_t style);

 private:
  QPaintDevice* device_;
  qreal scale_;
  std::array<std::optional<QFont>, 23 * 6> cache_;
};

void PaintFormatOps(QPainter& painter, TQtFormatMetrics& metrics,
                    const std::vector<TFormatDrawOp>& ops);

}  // namespace kyv
