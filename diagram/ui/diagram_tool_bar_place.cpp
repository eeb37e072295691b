// The Diagram tool bars' places in the model file: each window's tool bar
// comes back where it stood, shown or hidden, when the model is opened.

#include <QFrame>
#include <algorithm>

#include "diagram/diagram_model.h"
#include "diagram/diagram_windows.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/hot_area_form.h"

namespace kyv {

void TDiagramForm::StoreToolBarPlace(bool& shown, int16_t& left, int16_t& top) const {
  shown = EditMode();
  if (!toolBarPlaced_) return;
  left = static_cast<int16_t>(std::clamp(ToolBar->x(), 0, 32767));
  top = static_cast<int16_t>(std::clamp(ToolBar->y(), 0, 32767));
}

void TDiagramForm::ApplyToolBarPlace(bool shown, int16_t left, int16_t top) {
  ToolBar->move(std::max<int>(0, left), std::max<int>(0, top));
  toolBarPlaced_ = true;
  toolBarDragged_ = false;
  // Shown again, it is brought back inside a window narrower than it was.
  if (shown || EditMode()) SetEditMode(shown);
}

void StoreToolBarPlaces() {
  if (TDiagramForm* main = MainDiagramForm())
    main->StoreToolBarPlace(DiagramMainWindow.ToolBarShown, DiagramMainWindow.ToolBarLeft,
                            DiagramMainWindow.ToolBarTop);
  for (std::size_t n = 1; n <= Diagram.ChildWindows.size(); ++n)
    if (const THotAreaForm* form = HotAreaWindow(static_cast<int32_t>(n))) {
      TChildWindowState& c = Diagram.ChildWindows[n - 1];
      form->StoreToolBarPlace(c.ToolBarShown, c.ToolBarLeft, c.ToolBarTop);
    }
}

void ApplyStoredToolBars() {
  if (TDiagramForm* main = MainDiagramForm())
    main->ApplyToolBarPlace(DiagramMainWindow.ToolBarShown, DiagramMainWindow.ToolBarLeft,
                            DiagramMainWindow.ToolBarTop);
  for (std::size_t n = 1; n <= Diagram.ChildWindows.size(); ++n)
    if (THotAreaForm* form = HotAreaWindow(static_cast<int32_t>(n))) {
      const TChildWindowState& c = Diagram.ChildWindows[n - 1];
      form->ApplyToolBarPlace(c.ToolBarShown, c.ToolBarLeft, c.ToolBarTop);
    }
}

}  // namespace kyv
