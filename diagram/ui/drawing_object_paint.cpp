// Paints the Diagram's and plots' drawing objects and their grips with a
// QPainter, on a window, a page or a picture.

#include "diagram/ui/drawing_object_paint.h"

#include <QPainter>
#include <QPaintEngine>
#include <QPen>
#include <cmath>

#include "diagram/ui/rich_text_edit.h"
#include "platform/qt/display_helpers.h"
#include "platform/qt/metafile_player.h"

namespace kyv {

namespace {

// Red sits in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. Bits above the low
// 24 are ignored.
QColor Rgb(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Qt::BrushStyle FillPattern(int16_t style) {
  switch (style) {
    case 1: return Qt::SolidPattern;
    case 2: return Qt::BDiagPattern;  // rising from left to right
    case 3: return Qt::FDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    case 6: return Qt::VerPattern;
    case 7: return Qt::HorPattern;
    default: return Qt::NoBrush;
  }
}

}  // namespace

// A line gets a grip at each end, while any other kind gets eight, clockwise from the top left. No
// draw scale reaches this method, so the grips stay 6 pixels square whatever the zoom.
void DrawObjectHandles(QPainter& painter, const TDrawingObject& o, QPoint offset) {
  const TSmallRect& r = o.Rect;
  const int mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  std::vector<QPoint> points;
  if (o.Kind == okLine)
    points = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  else
    points = {{r.Left, r.Top},     {mx, r.Top},          {r.Right, r.Top}, {r.Right, my},
              {r.Right, r.Bottom}, {mx, r.Bottom},       {r.Left, r.Bottom}, {r.Left, my}};
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Rgb(o.LineColor));
  // Moving back by 3 centres the square on its point: a grip at x = 10 covers pixels 7 to 12.
  for (const QPoint& p : points) painter.drawRect(QRect(p + offset - QPoint(3, 3), QSize(6, 6)));
  painter.restore();
}

void DrawDrawingObject(QPainter& painter, const TDrawingObject& o, const TObjectPaintContext& c) {
  // Pen widths are whole pixels and at least 1. A scale of 3 gives 3, or 6 for the double line,
  // while 0.4 rounds to 0 and is raised to 1.
  const int unit = std::max(1, static_cast<int>(std::lround(c.DrawScale)));
  QPen pen(Rgb(o.LineColor));
  pen.setWidth(o.LineType == 2 ? 2 * unit : unit);
  if (o.LineType == 3) pen.setStyle(Qt::DotLine);
  const QPoint a = QPoint(o.Rect.Left, o.Rect.Top) + c.Offset;
  const QPoint b = QPoint(o.Rect.Right, o.Rect.Bottom) + c.Offset;
  painter.save();
  // The gaps of a dotted pen or a hatched brush let through what is already painted.
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (o.Kind) {
    case okLine: {
      painter.drawLine(a, b);
      const QColor colour = Rgb(o.LineColor);
      DrawArrowHead(painter, {a.x(), a.y()}, {b.x(), b.y()}, o.Size, colour, o.ArrowStyle, c.DrawScale);
      // SingleArrow 0 adds a second head by swapping the two ends; any other value leaves the line
      // with one.
      if (o.SingleArrow == 0)
        DrawArrowHead(painter, {b.x(), b.y()}, {a.x(), a.y()}, o.Size, colour, o.ArrowStyle, c.DrawScale);
      break;
    }
    case okRectangle:
    case okEllipse: {
      if (o.FillStyle != 0) {
        QColor fill = Rgb(o.FillColor);
        // Only the solid style turns white on a page without colour. Hatched fills keep FillColor,
        // and the outline keeps its line colour.
        if (o.FillStyle == 1 && c.Printing && !c.Colour) fill = Qt::white;
        painter.setBrush(QBrush(fill, FillPattern(o.FillStyle)));
      }
      // On the window a Transparent shape shows what lies beneath it.
      if (o.Transparent && !c.Printing && !c.Picture &&
          painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
      // A shape may be stored with its corners reversed, so the box is put in order before
      // drawing.
      const QRect box = QRect(a, b).normalized();
      if (o.Kind == okRectangle) {
        // Size acts as the corner's diameter: Size 10 at scale 3 gives a radius of 15. Zero draws
        // square corners.
        const double corner = o.Size * c.DrawScale / 2.0;
        if (corner > 0) painter.drawRoundedRect(box, corner, corner);
        else painter.drawRect(box);
      } else {
        painter.drawEllipse(box);
      }
      break;
    }
    case okPicture: {
      const QRect box = QRect(a, b).normalized();
      DrawMetafile(painter, o.Picture, QRectF(box.left(), box.top(), box.width(), box.height()));
      break;
    }
    case okFormattedText:
      // Skipped when editor controls already show the text, which would otherwise appear twice.
      if (!c.RichTextByEditor) RenderRichText(painter, o, QRect(a, b), c.DrawScale, !c.RichTextSource);
      break;
    default:
      break;  // a group marker draws nothing
  }
  painter.restore();
  // Drawn after the restore, so that the shape's composition mode and brush cannot reach the
  // grips.
  if (o.Selected && c.Handles && !c.Printing && !c.Picture) DrawObjectHandles(painter, o, c.Offset);
}

}  // namespace kyv
