// Deletes the chosen plots, with the Diagram buttons that show them.

#include "plots/plot_delete.h"

#include <string>

#include "core/app_state.h"
#include "core/automation_state.h"
#include "plots/plot_model.h"
#include "plots/plot_tabs.h"

namespace kyv {

void DeletePlots(const std::vector<bool>& chosen, const std::function<void(int32_t)>& dispose) {
  for (int32_t b = static_cast<int32_t>(chosen.size()); b >= 1; --b) {
    if (!chosen[b - 1]) continue;
    if (dispose) {
      dispose(b);
    } else {
      DisposePlot(b);
    }
    RemovePlotButtons(b);
    if (Automation.MacroRecording) RecordMacroLine("DeletePlot " + std::to_string(b));
  }
  AppState.ModelSaved = false;
}

}  // namespace kyv
