#pragma once
// The main Diagram window's buttons, as far as the plots need them: a button
// of kind 0 shows the plot whose number it carries; the mark keeps a button
// from being renumbered twice while plots are renumbered.

#include <cstdint>
#include <vector>

namespace kyv {

inline constexpr uint8_t kPlotWindowButton = 0;

struct TPlotButton {
  uint8_t Kind = kPlotWindowButton;  // other kinds: a macro button and others
  int32_t Tag = 0;                   // the plot shown, 1-based
  uint8_t Renumbered = 0;
};

extern std::vector<TPlotButton> DiagramButtons;

}  // namespace kyv
