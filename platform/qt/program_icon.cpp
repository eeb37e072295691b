// Draws the program's icon for the main window, document windows and dialogs.

#include "platform/qt/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kyv {

namespace {

// A blue tile with an equals sign and a curve through it: equations solved.
QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  QLinearGradient fill(0, 0, 0, 32);
  fill.setColorAt(0, QColor(40, 90, 190));
  fill.setColorAt(1, QColor(15, 40, 110));
  p.setPen(QPen(QColor(10, 25, 70), 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(7, 11, 18, 3.5), 1.5, 1.5);
  p.drawRoundedRect(QRectF(7, 18, 18, 3.5), 1.5, 1.5);
  QPainterPath curve(QPointF(5, 27));
  curve.cubicTo(QPointF(12, 26), QPointF(18, 8), QPointF(27, 5));
  p.setPen(QPen(QColor(255, 175, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  return pixmap;
}

}  // namespace

// Drawn once: every window and dialog asks for it, and QIcon shares its data.
QIcon ProgramIcon() {
  static const QIcon icon = [] {
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64}) drawn.addPixmap(DrawIcon(size));
    return drawn;
  }();
  return icon;
}

}  // namespace kyv
