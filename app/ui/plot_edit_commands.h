// The main window's Edit menu on the plot window, the whole plot copied to
// the clipboard, and the plot pictures of the LaTeX report.
#pragma once

#include <cstdint>
#include <string>

namespace kyv {

class TPlotForm;

// Runs an Edit menu item ("Undo1", "Cut1", "Copy1", "Paste1", "Clear1").
void PlotEditItem(TPlotForm& plot, const std::string& item);
bool PlotEditItemEnabled(TPlotForm& plot, const std::string& item);
// Paste's state from the kinds the clipboard offers, without reading them.
bool PlotCanPasteQuick(TPlotForm& plot);
// What Copy, Cut and Paste read over the plot window: the selected text items
// or objects, what the clipboard holds, else the whole plot.
std::string PlotEditItemCaption(TPlotForm& plot, const std::string& item);
// Copy: the selected items, else the whole plot as the preferences say
// (picture, bitmap or both; a surface plot as a bitmap only).
void CopyPlotToClip(TPlotForm& plot);
// Prints the plot shown at the print engine's current line.
void PrintCurrentPlot(TPlotForm& plot);
// Makes plot `index` (from 0) current as a click on its tab does.
void SelectPlotTab(TPlotForm& plot, int32_t index);
// Connects the window's cut items to the clipboard and the report's JPEG
// pictures to the plots.
void InstallPlotEditing(TPlotForm& plot);

}  // namespace kyv
