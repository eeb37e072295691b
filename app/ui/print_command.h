// The print routines that the main window gives the Print dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "printing/print_select.h"

class QWidget;

namespace kyv {

// The Solution window's tabs with their output-selection flags.
std::vector<TSelectItem> SolutionTabItems();

// Prints the Solution window's selected tabs onto the active print job.
void PrintSolutionTabs();
// Prints the main program's tab, whatever the Print dialog chose.
void PrintSolutionMainTab();
// Prints the main Diagram window, whatever the Print dialog chose.
void PrintMainDiagram();

// Prints table `tab` (from 1; 0 the displayed one) of a table kind onto the
// active print job.
void PrintTableOnEngine(int32_t kind, int32_t tab);
// Gives the Print dialog the Parametric, Lookup, Arrays and Integral tables.
void InstallTablePrinting();

// A Print Selection goes to the current printer; with the PDF printer it asks
// for the file first. False when the user cancelled: nothing is to be printed.
bool ChooseSelectionPrinter(QWidget* owner);

}  // namespace kyv
