// The document windows' records of a model file: taken from the windows on
// saving and shown again after reading. Used by the main window's hooks.
#pragma once

namespace kyv {

class TKYV_D;
struct TStoredWindowLayout;

// Each document window's place, size, shown state and stacking, the active
// window and whether it is maximised, and the main Diagram's scroll origin.
// False without a main window.
bool FillWindowLayout(TStoredWindowLayout& layout);

// After a model file was read: every document window is closed, and the
// stored ones are placed and shown from the back to the front, the front one
// maximised when the file says so; a layout larger than the screen is
// cascaded instead. A text model shows its Equations window.
void ShowStoredWindowLayout(TKYV_D& main);

// After an opened model was taken as solved (TakeStoredSolution): its
// Solution window comes back at its stored place in the stacking, behind the
// windows that were in front of it, and the front window stays active.
void ShowStoredSolutionWindow(TKYV_D& main);

}  // namespace kyv
