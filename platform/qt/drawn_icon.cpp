// Icons drawn by code when first shown.

#include "platform/qt/drawn_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <utility>

namespace kyv {

namespace {

class TDrawnIconEngine : public QIconEngine {
 public:
  explicit TDrawnIconEngine(std::function<void(QPainter&)> draw) : draw_(std::move(draw)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    painter->save();
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    draw_(*painter);
    painter->restore();
  }
  // Other modes as the style makes them from the normal picture, as it does
  // for an icon made from a pixmap.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap drawn(size);
    drawn.fill(Qt::transparent);
    {
      QPainter p(&drawn);
      paint(&p, QRect(QPoint(0, 0), size), QIcon::Normal, state);
    }
    if (mode == QIcon::Normal) return drawn;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
  }
  QIconEngine* clone() const override { return new TDrawnIconEngine(draw_); }

 private:
  std::function<void(QPainter&)> draw_;
};

}  // namespace

QIcon DrawnIcon(std::function<void(QPainter&)> draw) {
  return QIcon(new TDrawnIconEngine(std::move(draw)));
}

}  // namespace kyv
