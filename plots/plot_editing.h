// Editing the working copy of a plot without a window: hit tests on text
// items and drawing objects, selection, moving and resizing the plot area
// and what sits on it, dragging objects by their handles, alignment and the
// one-step undo. The plot window's mouse and key handlers call these; every
// point is in plot coordinates (client plus scroll position).
#pragma once

#include <cstdint>

#include "core/display_geometry.h"
#include "plots/plot_tabs.h"

namespace kyv {

// Which part of a drawing object a press found.
enum THitPart : uint8_t {
  hpLineBody = 0,
  hpLineStart = 1,
  hpLineEnd = 2,
  hpRectangleBody = 3,
  hpTopLeft = 4,
  hpTopMiddle = 5,
  hpTopRight = 6,
  hpRightMiddle = 7,
  hpBottomRight = 8,
  hpBottomMiddle = 9,
  hpBottomLeft = 10,
  hpLeftMiddle = 11,
  hpEllipseBody = 12,
  hpPictureBody = 13,
};

// What the item picked last was: 0 none, 1 text item, 2 line, 3 rectangle,
// 4 ellipse, 5 picture.
enum TPickedKind : uint8_t { pkNone = 0, pkText = 1, pkLine = 2, pkRectangle = 3, pkEllipse = 4, pkPicture = 5 };

// The align anchor's kinds.
inline constexpr uint8_t kAnchorText = 1;
inline constexpr uint8_t kAnchorObject = 2;

// The undo bits.
inline constexpr uint8_t kUndoText = 1;
inline constexpr uint8_t kUndoObjects = 2;
inline constexpr uint8_t kUndoPlot = 4;

// The smallest plot frame a resize leaves, in pixels.
inline constexpr int32_t kMinPlotFrame = 20;

struct TPlotObjectHit {
  int32_t Index = -1;  // -1: nothing hit
  uint8_t Part = hpLineBody;
};

// Half-open containment: the right and bottom edges are outside.
bool InSmallRect(const TSmallRect& r, TPixelPoint p);
// Left <= right and top <= bottom.
TSmallRect NormalizedRect(const TSmallRect& r);

// Selection.
void UnselectAllItems(TMPR& plot);
int32_t NTextItemsSelected(const TMPR& plot);
int32_t NObjectItemsSelected(const TMPR& plot);
void SetFirstSelectedText(TMPR& plot);

// How far left of a legend entry's text its curve sample reaches on screen:
// the 25-pixel sample and the 3-pixel margin of its frame.
constexpr int32_t kLegendSampleWidth = 28;

// The text item under p (the last in list order), selecting as a press
// does: Shift toggles, a press on an unselected item drops the rest.
// -1 when none.
int32_t InTextRect(TMPR& plot, TPixelPoint p, bool shift);
// The topmost object under p, selecting it (Shift toggles); a press in a
// near-vertical line's box away from the line beeps and hits nothing.
TPlotObjectHit OnObject(TMPR& plot, TPixelPoint p, bool shift);

// A left or top below 0 becomes 0, the opposite side following.
void KeepOnPlot(TSmallRect& r);
// Moves the selected text items, and with objectsToo the selected objects,
// by (dx, dy), each kept on the plot.
void MoveSelectedItems(TMPR& plot, int32_t dx, int32_t dy, bool objectsToo);
// One object dragged by part of it to the mouse point m (Shift: a line
// end snaps to 0, 45 or 90 degrees, a box keeps its proportions).
void DragObjectPart(TDrawingObject& object, uint8_t part, TPixelPoint m, bool shift, int32_t dx,
                    int32_t dy);

// The rectangle of a line being drawn from start to m; Shift keeps it
// horizontal, vertical or at 45 degrees.
TSmallRect RubberLine(TPixelPoint start, TPixelPoint m, bool shift);
// The rectangle of a box being drawn; Shift keeps it square, on the side of
// the smaller offset.
TSmallRect RubberBox(TPixelPoint start, TPixelPoint m, bool shift);
// A new line or box for the plot: the nearest earlier one of its kind, or
// the defaults; unselected and movable.
TDrawingObject NewPlotObject(const TMPR& plot, uint8_t kind, const TSmallRect& rect, int16_t window);

// Moves every text item, object and the plot rectangle; the frame follows.
void MovePlotArea(TMPR& plot, int32_t dx, int32_t dy);
// Text items and the descriptor's scale fonts follow a resize from `old`
// (Ctrl keeps the font sizes).
void MapPlotText(TMPR& plot, const TSmallRect& old, bool ctrl);
void MapObjects(TMPR& plot, const TSmallRect& old);
// The end of a plot resize: the frame's bottom-right corner goes to m (the
// frame kept at least kMinPlotFrame on each side), items, objects and symbol
// sizes follow, and a plot pushed past the left edge comes back.
void FinishPlotResize(TMPR& plot, const TSmallRect& old, TPixelPoint m, bool ctrl);

// Alignment choices of each direction: 0 no change, 1 left / top,
// 2 right / bottom, 3 centres, 4 space equally.
void DoAlign(TMPR& plot, int32_t horizontal, int32_t vertical);

// Adds copies named by the bits to the undo; ClearUndo drops them all.
void MakeUndo(TPlotWorkingCopy& copy, uint8_t bits);
void ClearUndo(TPlotWorkingCopy& copy);
// Swaps the copies with the live data; a second call goes forward again.
void DoUndo(TPlotWorkingCopy& copy);

}  // namespace kyv
