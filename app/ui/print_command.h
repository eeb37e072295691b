#pragma once
// The print routines that the main window gives the Print dialog.

#include <vector>

#include "files/print_select.h"

namespace kyv {

// The Solution window's tabs with their output-selection flags.
std::vector<TSelectItem> SolutionTabItems();

// Prints the Solution window's selected tabs onto the active print job.
void PrintSolutionTabs();

}  // namespace kyv
