// The settings of the Diagram's fixed buttons, and the print button that a
// Diagram window's command puts in or takes away.

#include "diagram/diagram_buttons.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/text_letters.h"

namespace kyv {

TDiagramButtonSettings DiagramButtonSettings;

bool TogglePrintButton(int32_t window, int32_t clientWidth, int32_t clientHeight) {
  auto& buttons = DiagramButtons;
  TPrintButtonPlace& place = DiagramButtonSettings.PrintPlaces[window];
  const auto old = std::find_if(buttons.begin(), buttons.end(), [window](const TPlotButtonRecord& b) {
    return b.Kind == bkPrint && b.Window == window;
  });
  if (old != buttons.end()) {
    place = {old->Left, old->Top, CutToCharacters(old->Caption, 30)};
    buttons.erase(old);
    return false;
  }
  TPlotButtonRecord b;
  b.Window = window;
  b.Kind = bkPrint;
  b.Tag = window;
  b.ShowGlyph = true;
  b.Caption = place.Caption;
  if (place.Left < 1 || place.Top < 1) {
    b.Left = b.Top = 10;
  } else {
    b.Left = std::min(place.Left, clientWidth - 25);
    b.Top = std::min(place.Top, clientHeight - 15);
  }
  buttons.push_back(b);
  AppState.ModelSaved = false;
  return true;
}

}  // namespace kyv
