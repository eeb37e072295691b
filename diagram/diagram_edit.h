// The editing commands of a Diagram window on the shared lists: new lines
// and boxes, grouping, the stacking order and alignment. Each acts only on
// the entries of one window; the window repaints afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "core/display_geometry.h"
#include "diagram/diagram_model.h"

namespace kyv {

// A new line takes every setting of the most recent line of any window.
TDrawingObject NewLineObject(const std::vector<TDrawingObject>& objects, int16_t window);
// A new rectangle or ellipse takes those of the most recent one of its kind
// in the same window.
TDrawingObject NewBoxObject(const std::vector<TDrawingObject>& objects, uint8_t kind,
                            int16_t window);

// The end point of a new line with Shift held: level, upright or at 45 degrees.
TPixelPoint ConstrainLineEnd(TPixelPoint start, TPixelPoint end);
// The far corner of a new box with Shift held: a square.
TPixelPoint ConstrainBoxEnd(TPixelPoint start, TPixelPoint end);

// Moves the window's selected objects and selected text items into a new
// group at the end of Objects and returns its index (-1 when nothing of the
// window is selected). The group's Picture is left to the caller to draw.
int32_t GroupSelection(TDiagramModel& diagram, int16_t window);
// Each selected group of the window gives back its members, at the ends of
// the lists in member order; a member group stays a group. Returns how many
// groups were taken apart.
int32_t UngroupSelection(TDiagramModel& diagram, int16_t window);

enum class TZOrder { Forward, ToFront, Backward, ToBack };
// Moves the one selected object of the window, or else the one selected text
// item, within its list; any other selection moves nothing.
void MoveInZOrder(TDiagramModel& diagram, int16_t window, TZOrder how);

// The reference item of the alignment: 1 a text item, 2 an object.
struct TAlignAnchor {
  int32_t Kind = 0;
  int32_t Index = -1;
};

// Alignment choices: 0 no change, 1 left sides or tops, 2 right sides or
// bottoms, 3 centres, 4 space equally.
void AlignSelection(TDiagramModel& diagram, int16_t window, int32_t horizontal, int32_t vertical,
                    TAlignAnchor& anchor);

// The selected text items and objects of the window.
int32_t SelectedItemCount(const TDiagramModel& diagram, int16_t window);
int32_t SelectedObjectCount(const TDiagramModel& diagram, int16_t window);
void UnselectWindow(TDiagramModel& diagram, int16_t window);
void SelectAllInWindow(TDiagramModel& diagram, int16_t window);
// Moves the window's selected items and objects by (dx, dy), Locked or not.
void NudgeSelection(TDiagramModel& diagram, int16_t window, int32_t dx, int32_t dy);
// Moves the right and bottom edges (a line's end point) of the window's
// selected objects by (dx, dy); text items keep the size of their text.
void ResizeSelection(TDiagramModel& diagram, int16_t window, int32_t dx, int32_t dy);
// Deletes the window's selected items and objects.
void DeleteSelection(TDiagramModel& diagram, int16_t window);

// The mapping of a window drawn into an export picture at drawScale, with
// extentTop the top of the export's extent: a point goes to
// (trunc(x s), trunc((y - top / s) s)).
TPixelPoint MapExportPoint(int32_t x, int32_t y, double drawScale, int32_t extentTop);
// With on, every object (text item) of the window keeps its Rect in
// SavedRect and takes its export place; items are measured again there.
// With off, every Rect comes back.
void ScaleObjectsForExport(TDiagramModel& diagram, int16_t window, double drawScale,
                           int32_t extentTop, bool on);
void ScaleTextItemsForExport(TDiagramModel& diagram, int16_t window, double drawScale,
                             int32_t extentTop, bool on);

// Each input of the window (but a drop-down) shows its variable's current
// value again, as activating the window does after a solve.
void RefreshInputTexts(TDiagramModel& diagram, int16_t window);

}  // namespace kyv
