// The Qt metrics and painter of the Formatted Equations layout, shared by the
// window, the printer and the clipboard picture.

#include "results/ui/format_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "core/text_codec.h"
#include "platform/qt/display_helpers.h"

namespace kyv {

// Turns item text into Unicode, measures it, and replays a display list with a QPainter. The
// layout asks TQtFormatMetrics for widths and heights, and PaintFormatOps later draws with fonts
// from the same cache, so the text takes the room measured for it. Both ways go through FormatText
// and must keep doing so: style 5 reads single bytes as symbol codes, and a width taken from other
// characters would not match the drawing.
QString FormatText(const std::string& text, int32_t style) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A UTF-8 letter is drawn as itself, in either face; a byte of its own
    // is a format mark or a symbol face's code.
    std::size_t bytes = 1;
    if (const char32_t letter = LetterAt(text, i, bytes); letter >= 0x80) {
      out += QString::fromUcs4(&letter, 1);
      // The loop adds the last step itself: a two-byte letter moves i by 1 here and by 1 there.
      i += bytes - 1;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    const char32_t code = style == 5 ? SymbolFaceToUnicode(byte) : AnsiToUnicode(byte);
    out += QString::fromUcs4(&code, 1);
  }
  return out;
}

TQtFormatMetrics::TQtFormatMetrics(QPaintDevice* device, qreal scale)
    : device_(device), scale_(scale) {}

const QFont& TQtFormatMetrics::FontFor(int32_t size, int32_t style) {
  size = ClampFontSize(size);
  style = std::clamp(style, 0, 5);
  // Size and style are clamped first because they form the index: size 10 with style 3 gives 4 * 6
  // + 3 = 27, and size 28 with style 5 gives 137, the last slot.
  std::optional<QFont>& slot = cache_[static_cast<std::size_t>((size - 6) * 6 + style)];
  if (!slot) {
    QFont f;
    if (style == 5) {
      // Greek letters and signs are Unicode here; a serif face carries them.
      f.setFamily(QStringLiteral("serif"));
      f.setStyleHint(QFont::Serif);
    } else {
      f.setFamily(QStringLiteral("Arial"));
      f.setStyleHint(QFont::SansSerif);
      f.setBold(style == 1 || style == 3);
      f.setItalic(style == 2 || style == 3);
      f.setUnderline(style == 4);
    }
    // The size is in pixels of the target: size 12 at 600 dpi has the scale 6.25 and becomes 75.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size * scale_))));
    slot = f;
  }
  return *slot;
}

int32_t TQtFormatMetrics::TextWidth(const std::string& text, int32_t size, int32_t style) {
  const QFontMetrics fm(FontFor(size, style), device_);
  return fm.horizontalAdvance(FormatText(text, style));
}

// The height is that of the font, whatever the text, so lines of one font are equally high.
int32_t TQtFormatMetrics::TextHeight(const std::string&, int32_t size, int32_t style) {
  return QFontMetrics(FontFor(size, style), device_).height();
}

void PaintFormatOps(QPainter& painter, TQtFormatMetrics& metrics,
                    const std::vector<TFormatDrawOp>& ops) {
  using O = TFormatDrawOp::Op;
  for (const TFormatDrawOp& op : ops) {
    switch (op.Kind) {
      case O::Text: {
        const QFont& font = metrics.FontFor(op.Size, op.Style);
        painter.setFont(font);
        const QPen before = painter.pen();
        // A negative colour keeps the pen that the caller set.
        if (op.Color >= 0) painter.setPen(ColorIndexToColor(op.Color));
        const QFontMetrics fm(font, painter.device());
        // drawText expects the baseline, while Y is the top of the text: Y 40 with an ascent of 11
        // draws at 51.
        painter.drawText(QPoint(op.X, op.Y + fm.ascent()), FormatText(op.Text, op.Style));
        if (op.Color >= 0) painter.setPen(before);
        break;
      }
      case O::Line:
        painter.drawLine(op.X, op.Y, op.X2, op.Y2);
        break;
      case O::LeftArc:
      case O::RightArc: {
        const QRect box(QPoint(op.X, op.Y), QPoint(op.X2, op.Y2));
        // Qt counts in sixteenths of a degree. From the top at 90 degrees, +180 runs
        // counter-clockwise through the left side and -180 clockwise through the right.
        painter.drawArc(box, 90 * 16, (op.Kind == O::LeftArc ? 180 : -180) * 16);
        break;
      }
      case O::Dot: {
        const QBrush before = painter.brush();
        painter.setBrush(Qt::black);
        // X2 is the radius here, not a coordinate.
        painter.drawEllipse(QPoint(op.X, op.Y), op.X2, op.X2);
        painter.setBrush(before);
        break;
      }
      case O::BarAccent:
        painter.drawLine(op.X, op.Y + 1, op.X2, op.Y + 1);
        break;
      case O::Invert: {
        const QPainter::CompositionMode mode = painter.compositionMode();
        // XOR with white inverts what is already there, so this op has to follow the ones it
        // covers.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(QRect(QPoint(op.X, op.Y), QPoint(op.X2 - 1, op.Y2 - 1)), Qt::white);
        painter.setCompositionMode(mode);
        break;
      }
      case O::HatAccent: {
        const int32_t mid = (op.X + op.X2) / 2;
        painter.drawLine(op.X, op.Y + 2, mid, op.Y);
        painter.drawLine(mid, op.Y, op.X2, op.Y + 2);
        break;
      }
    }
  }
}

}  // namespace kyv
