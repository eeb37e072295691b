// The desktop style wrapper that marks the focused control; installed by the
// program at start-up for every window.

#include "platform/qt/focus_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace kyv {

namespace {

// The rectangle is drawn one pixel short on the right and at the bottom, because a one-pixel pen
// paints the far edges just outside the size given: a 20 pixel wide rect would otherwise cover 21
// columns.
void DottedRect(QPainter* painter, const QRect& rect, const QColor& colour) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(colour, 1, Qt::DotLine);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace

TFocusMarkStyle::TFocusMarkStyle() : QProxyStyle() {}

void TFocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  if (element == PE_FrameFocusRect) {
    DottedRect(painter, option->rect, option->palette.color(QPalette::Text));
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TFocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  // The base style paints first, so the marks below lie over the finished control.
  QProxyStyle::drawControl(element, option, painter, widget);
  if (!(option->state & State_HasFocus)) return;
  if (element == CE_PushButton) {
    // The base style marks a focused button by its outline alone, which a
    // default button has too.
    QStyleOptionFocusRect focus;
    // Copies the common part of the button's option, since drawPrimitive above takes the dots'
    // colour from its palette; the rectangle is then narrowed to the caption's.
    focus.QStyleOption::operator=(*option);
    focus.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
    drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
  } else if (element == CE_ShapedFrame && qobject_cast<const QAbstractItemView*>(widget)) {
    // A list with nothing current shows no focused item: its frame shows it.
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
}

void TFocusMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control != CC_ScrollBar || !(option->subControls & SC_ScrollBarSlider)) return;
  // Asking the style for the thumb's place keeps the repainted thumb exactly over the one the base
  // style has just drawn.
  const QRect thumb = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
  if (!thumb.isValid() || !(option->state & State_Enabled)) return;
  const bool pressed = (option->activeSubControls & SC_ScrollBarSlider) && (option->state & State_Sunken);
  // The factor divides the colour's brightness: a face of 200 becomes about 153, and about 133
  // while the thumb is held down.
  const QColor face = option->palette.color(QPalette::Button).darker(pressed ? 150 : 130);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(option->palette.color(QPalette::Dark), 1));
  painter->setBrush(face);
  // With the pen's own width counted, this leaves one pixel of the thumb's rectangle free on each
  // side: 16 pixels across are painted as 14.
  painter->drawRect(thumb.adjusted(1, 1, -2, -2));
  painter->restore();
}

// The application takes ownership of the style, so nothing here deletes it.
void InstallFocusMarkStyle() { QApplication::setStyle(new TFocusMarkStyle); }

}  // namespace kyv
