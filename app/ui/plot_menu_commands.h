// The Plots menu's commands that make, overlay and delete plots, installed in
// the main window.
#pragma once

namespace kyv {

class TKYV_D;

// Connects the Plots menu's New Plot Window, Overlay Plot and Delete Plot
// Window items to their dialogs.
void InstallPlotMenuCommands(TKYV_D* main);

// The plot items and buttons that need a table window or a plot: New Plot
// Window, Overlay Plot, Modify Plot, Modify Axes, the plot tool bar, Delete
// Plot Window and the Plot Window button.
void PlotCommandStates(TKYV_D* main);

}  // namespace kyv
