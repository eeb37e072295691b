// The main window's commands for variable information and the Residuals
// window: Variable Info, Default Info, Residuals, the Residuals window's
// Find, Copy and Print, and the ".VAR" files read by $INCLUDE and by
// opening a model.
#pragma once

namespace kyv {

class TKYV_D;

void InstallVariableInfoCommands(TKYV_D& main);

}  // namespace kyv
