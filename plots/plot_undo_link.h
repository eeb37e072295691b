// The plot window's one-step undo as the plot dialogs reach it: the window's
// editing code installs these; they are skipped while unset.
#pragma once

#include <cstdint>

namespace kyv {

// Drops the undo copies of the working copy.
extern void (*ClearPlotUndo)();
// Takes the undo copies: bit 1 text items, 2 drawing objects, 4 descriptor
// and curves.
extern void (*MakePlotUndo)(uint8_t bits);

}  // namespace kyv
