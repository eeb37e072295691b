// The default places of a Diagram child window's buttons, and the hook that
// stores where each child window stands.

#include "diagram/diagram_windows.h"

namespace kyv {

TMainWindowState DiagramMainWindow;
void (*StoreChildWindowPlaces)() = nullptr;

void DefaultChildButtonPlaces(TChildWindowState& child, int32_t clientWidth, int32_t clientHeight) {
  constexpr int16_t kWidth = 75;
  constexpr int16_t kHeight = 25;
  const auto right = static_cast<int16_t>(clientWidth);
  const auto bottom = static_cast<int16_t>(clientHeight);
  child.Home = {static_cast<int16_t>(right - kWidth), static_cast<int16_t>(bottom - kHeight), right, bottom};
  child.Up = {static_cast<int16_t>(right - 2 * kWidth), static_cast<int16_t>(bottom - kHeight),
              static_cast<int16_t>(right - kWidth), bottom};
}

}  // namespace kyv
