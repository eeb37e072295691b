// The style that marks the control with the keyboard focus where a user can
// see it: the default desktop style draws its focus mark faintly, or only
// after the focus has moved by keyboard, so a user stepping through a dialog
// with Tab lost track of where the keys would go. This style draws a dotted
// rectangle in the text colour round the focused button's caption, check box
// label and list item, and outlines a focused list or grid in the highlight
// colour, as line edits are. It also draws a scroll bar's thumb darker than
// its groove: the base style's near-white thumb on a grey groove reads the
// other way round, the grey taken for the thumb, so the list seemed to
// scroll backwards.

#pragma once

#include <QProxyStyle>

namespace kyv {

class TFocusMarkStyle : public QProxyStyle {
 public:
  // On the application's default style.
  TFocusMarkStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Makes the focus-marking style the application's style.
void InstallFocusMarkStyle();

}  // namespace kyv
