// The main Diagram window's buttons, as far as the plots need them: a button
// of kind 0 shows the plot whose number it carries; the mark keeps a button
// from being renumbered twice while plots are renumbered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

inline constexpr uint8_t kPlotWindowButton = 0;

struct TPlotButton {
  uint8_t Kind = kPlotWindowButton;  // other kinds: a macro button and others
  int32_t Tag = 0;                   // the plot shown, 1-based
  uint8_t Renumbered = 0;
  // Where and how the button shows (diagram_buttons.h).
  int32_t Window = 0;
  int32_t LinkKind = 0;       // 1 program or document, 2 model, 4 child window, 5 macro
  std::string Target;         // at most 255 characters
  int32_t ImageNumber = 0;    // a link's picture, 0 none
  std::string Caption;
  bool ShowGlyph = false;
  int32_t Left = 10;
  int32_t Top = 10;
};

extern std::vector<TPlotButton> DiagramButtons;

}  // namespace kyv
