#include "diagram/diagram_buttons.h"

namespace kyv {

TDiagramButtonSettings DiagramButtonSettings;

}  // namespace kyv
