#include "diagram/diagram_model.h"

#include <algorithm>

#include "model/model_views.h"

namespace kyv {

TDiagramModel Diagram;

int32_t TDiagramModel::InputFieldCount() const {
  return static_cast<int32_t>(std::count_if(TextItems.begin(), TextItems.end(),
                                            [](const auto& item) { return item.Kind == dkInput; }));
}

bool TDiagramModel::HasInput() const { return Shown && InputFieldCount() > 0; }

bool TDiagramModel::HasInputorOutput() const {
  return Shown && std::any_of(TextItems.begin(), TextItems.end(), [](const auto& item) {
           return item.Kind == dkInput || item.Kind == dkOutput;
         });
}

void ResetDiagram() {
  Diagram = TDiagramModel{};
  ModelViews().ResetDiagramWindow();
}

}  // namespace kyv
