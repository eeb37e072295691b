#pragma once

namespace kyv {

class TKYV_D;

// Connects the Plots menu's New Plot Window, Overlay Plot and Delete Plot
// Window items to their dialogs.
void InstallPlotMenuCommands(TKYV_D* main);

}  // namespace kyv
