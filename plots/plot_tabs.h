// The plot window's working copy of the current plot and the tab commands
// (rename, move, duplicate, delete) on PlotList, without the window: the
// window holds a TPlotWorkingCopy and calls these.
#pragma once

#include <cstdint>
#include <string>

#include "plots/plot_model.h"

namespace kyv {

struct TPlotWorkingCopy {
  TMPR Plot;                         // the fields the window draws and edits
  TPlotDescriptor UndoDescriptor;    // the window's own, never stored
  int32_t WorkingPlotNumber = 0;     // 1-based; 0 none
};

// Window state that the working copy mirrors into the record.
struct TPlotWindowState {
  std::string TabCaption;  // of the plot's tab
  int16_t Height = 0, Width = 0;
  uint8_t ToolBarVisible = 0;
  int16_t ToolBarLeft = 0, ToolBarTop = 0;
};

// Stores the copy into plot n (1-based); nothing when n is out of range.
void MPRFreshen(const TPlotWorkingCopy& copy, int32_t n, const TPlotWindowState& window);
// Loads plot n into the copy (the descriptor undo is dropped, the curve undo
// kept with the plot); false when there is no plot n.
bool LoadWorkingCopy(TPlotWorkingCopy& copy, int32_t n);

// "Plot Window " and the number for an empty title, else the title.
std::string PlotWindowCaption(const std::string& title, int32_t plotNumber);

// Moves plot `from` to position `to` (both 1-based); false when either is
// out of range.
bool MovePlot(int32_t from, int32_t to);
// After a move: each plot-window button follows its plot to the plot's new
// position (each button at most once), then each plot's number := position.
void RenumberPlotButtons();
// After plot b was deleted: its buttons go, those of later plots move down.
void RemovePlotButtons(int32_t b);
// Appends a copy of plot n titled with "(copy)"; returns its number, 0 none.
int32_t DuplicatePlot(int32_t n);

}  // namespace kyv
