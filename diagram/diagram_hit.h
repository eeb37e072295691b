// What lies under the pointer in a Diagram window: the grips and bodies of
// drawing objects, text items and hot areas, and the selection band. Pure
// geometry on the shared lists; the window only acts on what these report.
// Each test looks only at the entries of one window.
#pragma once

#include <cstdint>
#include <vector>

#include "core/display_geometry.h"
#include "diagram/diagram_model.h"

namespace kyv {

// HitKind values of an object hit.
enum THitKind : int32_t {
  hkLineBody = 0, hkLineStart = 1, hkLineEnd = 2, hkRectBody = 3,
  hkGripTopLeft = 4, hkGripTop = 5, hkGripTopRight = 6, hkGripRight = 7,
  hkGripBottomRight = 8, hkGripBottom = 9, hkGripBottomLeft = 10, hkGripLeft = 11,
  hkEllipseBody = 12, hkPictureBody = 13, hkFormattedTextBody = 14
};

struct TObjectHit {
  int32_t Index = -1;           // in Objects, -1 none
  int32_t Kind = hkLineBody;
  // A grip or formatted text always starts a new selection; a body only when
  // the object is unselected and Shift is up.
  bool ClearSelection = false;
  // The point fell inside a nearly vertical line's box but beside the line.
  bool Beep = false;
};

// Topmost (last in the list) first; the search ends at the first hit.
TObjectHit ObjectAt(const std::vector<TDiagramObject>& objects, int32_t window, TPixelPoint p,
                    bool shift);

// The index in items of the topmost item of the window whose Rect holds p; -1 none.
int32_t TextItemIndexAt(const std::vector<TDiagramTextItem>& items, int32_t window, TPixelPoint p);

// The 1-based number of the last hot area lying in the window that holds p,
// -1 none. Disabled areas count only with Ctrl and Shift held; nothing is
// found while printing.
int32_t HotAreaAt(const std::vector<THotArea>& areas, int32_t window, TPixelPoint p,
                  bool ctrlAndShift, bool printing);

// The band between its press point and far corner, whichever way it was drawn.
TRect BandRect(int32_t x0, int32_t y0, int32_t x, int32_t y);
// s, normalised, lies in r (edges included).
bool RectWithin(const TSmallRect& s, const TRect& r);

// Deletes hot area `index` (0-based; its window is index + 1) with every
// hot area lying in its window, depth first, and everything in those windows.
// Windows above a deleted one move down by one in every item, object and
// AccessedFrom. Each hot area is deleted once even when two lie in each
// other's windows. Returns the original window numbers deleted, in order.
std::vector<int32_t> DeleteHotAreaTree(TDiagramModel& diagram, std::size_t index);

// Whether making `window` the window hot area `index` lies in would put the
// hot area inside its own subtree (a loop the window tree cannot hold).
bool AccessedFromMakesLoop(const std::vector<THotArea>& areas, std::size_t index, int32_t window);

// One drag step of the selection by the pointer's change. Movable items stop
// at the window's left and top edges, keeping their size; objects that are
// not Locked move freely.
void MoveSelectedTextItems(std::vector<TDiagramTextItem>& items, int32_t window, int32_t dx,
                           int32_t dy);
void MoveSelectedObjects(std::vector<TDiagramObject>& objects, int32_t window, int32_t dx,
                         int32_t dy);

// One drag step of the single selected object that was hit: a line's end or
// a grip goes to the pointer (with Shift a line snaps horizontal, vertical or
// to 45 degrees about its other end, and a box keeps its AspectRatio); a
// body moves by (dx, dy).
void DragHitObject(TDiagramObject& object, int32_t hitKind, TPixelPoint pointer, int32_t dx,
                   int32_t dy, bool shift);

// The scale that fits an extent into a client area less a 15-pixel margin
// each way, growing or shrinking; 0 when the extent is empty.
double FitScale(const TRect& extent, int32_t clientWidth, int32_t clientHeight);
// Scales the window's items (unless onlyExtent: the Ctrl form), objects and
// hot areas by s about the origin, less the scaled extent's left and top.
// Items keep a font of at least 6 and are measured again; a line's arrow
// head stays within 1 to 10. Halves round to the even neighbour.
void ScaleWindowContents(TDiagramModel& diagram, int32_t window, double s, const TRect& extent,
                         bool onlyExtent);

}  // namespace kyv
