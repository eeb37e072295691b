#pragma once
// The print routines that the main window gives the Print dialog.

namespace kyv {

// Prints the Solution window's selected tabs onto the active print job.
void PrintSolutionTabs();

}  // namespace kyv
