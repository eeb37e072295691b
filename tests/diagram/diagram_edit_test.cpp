// The Diagram's editing commands on the shared lists: new lines and boxes,
// groups, the stacking order and alignment.
#include <gtest/gtest.h>

#include "diagram/diagram_edit.h"

namespace kyv::testing {
namespace {

// Shapes are selected unless the caller says otherwise, because the commands under test work on
// the selection.
TDrawingObject DrawingShape(uint8_t kind, int16_t l, int16_t t, int16_t r, int16_t b, bool selected = true) {
  TDrawingObject o;
  o.Kind = kind;
  o.Rect = {l, t, r, b};
  o.Selected = selected ? 1 : 0;
  return o;
}

TDiagramTextItem Item(int16_t l, int16_t t, int16_t r, int16_t b, bool selected = true) {
  TDiagramTextItem item;
  item.Text = "item";
  item.Rect = {l, t, r, b};
  item.Selected = selected ? 1 : 0;
  return item;
}

TEST(DiagramEditTest, ANewLineTakesThePreviousLinesSettings) {
  std::vector<TDrawingObject> objects;
  // With no earlier line to copy, the built-in settings apply; only the window comes from the
  // caller.
  TDrawingObject first = NewLineObject(objects, 2);
  EXPECT_EQ(first.Kind, okLine);
  EXPECT_EQ(first.LineColor, 0);
  EXPECT_EQ(first.LineType, 1);
  EXPECT_EQ(first.ArrowStyle, 0);
  EXPECT_EQ(first.SingleArrow, 1);
  EXPECT_EQ(first.Size, 3);
  EXPECT_EQ(first.Window, 2);
  first.LineColor = 0x0000FF;
  first.LineType = 3;
  first.ArrowStyle = 2;
  first.SingleArrow = 0;
  first.Window = 0;
  objects.push_back(first);
  // The box is now the last object, so the search for the previous line has to pass over it.
  objects.push_back(DrawingShape(okRectangle, 0, 0, 5, 5));
  const TDrawingObject next = NewLineObject(objects, 1);
  EXPECT_EQ(next.LineColor, 0x0000FF);
  EXPECT_EQ(next.LineType, 3);
  EXPECT_EQ(next.ArrowStyle, 2);
  EXPECT_EQ(next.SingleArrow, 0);
  // The settings come from a line in window 0, but the new line belongs to the window that was
  // asked for.
  EXPECT_EQ(next.Window, 1);
  // A box copies only a box of its kind in its own window.
  objects[1].Size = 12;
  EXPECT_EQ(NewBoxObject(objects, okRectangle, 0).Size, 12);
  EXPECT_EQ(NewBoxObject(objects, okRectangle, 1).Size, 0);
  EXPECT_EQ(NewBoxObject(objects, okEllipse, 0).Kind, okEllipse);
}

TEST(DiagramEditTest, ShiftConstrainsNewLinesAndBoxes) {
  // A line takes the longer of its two distances when it snaps to 45 degrees: 100 across and 80
  // down becomes 100 by 100, with the direction of each kept. With 100 across and 30 down it turns
  // level instead.
  const TPixelPoint start{10, 10};
  EXPECT_EQ(ConstrainLineEnd(start, {110, 40}), (TPixelPoint{110, 10}));   // level
  EXPECT_EQ(ConstrainLineEnd(start, {40, 110}), (TPixelPoint{10, 110}));   // upright
  EXPECT_EQ(ConstrainLineEnd(start, {110, 90}), (TPixelPoint{110, 110}));  // 45 degrees
  EXPECT_EQ(ConstrainLineEnd(start, {110, -70}), (TPixelPoint{110, -90}));
  // A box takes the shorter side, so 50 by 80 becomes 50 by 50 and 80 by 30 becomes 30 by 30.
  EXPECT_EQ(ConstrainBoxEnd(start, {60, 90}), (TPixelPoint{60, 60}));      // 50 x 50
  EXPECT_EQ(ConstrainBoxEnd(start, {90, 40}), (TPixelPoint{40, 40}));
}

TEST(DiagramEditTest, GroupingAndUngroupingKeepMembersInOrder) {
  TDiagramModel d;
  d.Objects = {DrawingShape(okRectangle, 10, 10, 50, 50), DrawingShape(okEllipse, 0, 0, 5, 5, false),
               DrawingShape(okRectangle, 60, 20, 90, 80)};
  d.TextItems = {Item(5, 70, 40, 85), Item(200, 200, 220, 210, false)};
  // The selected entries leave both lists and the group is added at the end. The unselected
  // ellipse moves up to index 0, which makes the group's index 1.
  const int32_t g = GroupSelection(d, 0);
  ASSERT_EQ(g, 1);
  ASSERT_EQ(d.Objects.size(), 2u);
  const TDrawingObject& group = d.Objects[1];
  EXPECT_EQ(group.Kind, okPicture);
  // The group's rectangle encloses its members, the text item too: left 5 and bottom 85 come from
  // the item, top 10 and right 90 from the rectangles.
  EXPECT_EQ(group.Rect, (TSmallRect{5, 10, 90, 85}));
  EXPECT_TRUE(group.Selected);
  ASSERT_EQ(group.Members.size(), 3u);
  EXPECT_EQ(group.Members[0].Rect, (TSmallRect{10, 10, 50, 50}));
  EXPECT_EQ(group.Members[1].Rect, (TSmallRect{60, 20, 90, 80}));
  // A marker closes the member list, so two grouped shapes give three members.
  EXPECT_EQ(group.Members[2].Kind, okGroupMarker);
  ASSERT_EQ(group.MemberItems.size(), 1u);
  EXPECT_EQ(group.MemberItems[0].Rect.Left, 5);
  ASSERT_EQ(d.TextItems.size(), 1u);

  // A group inside a group survives the outer ungroup.
  d.Objects[0].Selected = 1;
  d.TextItems[0].Selected = 0;
  // The ellipse and the first group are both selected now. They merge into a single object at
  // index 0.
  ASSERT_EQ(GroupSelection(d, 0), 0);
  ASSERT_EQ(d.Objects.size(), 1u);
  EXPECT_TRUE(d.Objects[0].Members[1].IsGroup());
  // Returns how many groups were taken apart. Only the outer level goes, so the inner group comes
  // back whole and selected, ready for the next call.
  EXPECT_EQ(UngroupSelection(d, 0), 1);
  ASSERT_EQ(d.Objects.size(), 2u);
  EXPECT_EQ(d.Objects[0].Kind, okEllipse);
  EXPECT_TRUE(d.Objects[1].IsGroup());
  EXPECT_TRUE(d.Objects[1].Selected);

  EXPECT_EQ(UngroupSelection(d, 0), 1);
  ASSERT_EQ(d.Objects.size(), 3u);
  EXPECT_EQ(d.Objects[1].Rect, (TSmallRect{10, 10, 50, 50}));
  EXPECT_EQ(d.Objects[2].Rect, (TSmallRect{60, 20, 90, 80}));
  EXPECT_TRUE(d.Objects[1].Selected && d.Objects[2].Selected);
  ASSERT_EQ(d.TextItems.size(), 2u);
  // Released text items are added behind those already in the list.
  EXPECT_EQ(d.TextItems[1].Rect.Left, 5);
  EXPECT_TRUE(d.TextItems[1].Selected);
  // No selected group gives a count of 0, whereas grouping in a window with nothing selected gives
  // -1.
  EXPECT_EQ(UngroupSelection(d, 0), 0);
  EXPECT_EQ(GroupSelection(d, 3), -1);
}

TEST(DiagramEditTest, StackingMovesOneSelectedEntry) {
  struct TCase {
    TZOrder How;
    bool ItemToo;
    std::vector<int16_t> ObjectLefts;  // the objects' lefts afterwards
    std::vector<int16_t> ItemLefts;
  } cases[] = {
      {TZOrder::Forward, false, {1, 3, 2}, {10, 20}},
      {TZOrder::ToFront, false, {1, 3, 2}, {10, 20}},
      {TZOrder::Backward, false, {2, 1, 3}, {10, 20}},
      {TZOrder::ToBack, false, {2, 1, 3}, {10, 20}},
  };
  for (const TCase& c : cases) {
    TDiagramModel d;
    // The left sides 1, 2 and 3 serve as names for the objects. Starting from the middle of three,
    // one step and the whole way end at the same place.
    d.Objects = {DrawingShape(1, 1, 0, 5, 5, false), DrawingShape(1, 2, 0, 5, 5), DrawingShape(1, 3, 0, 5, 5, false)};
    d.TextItems = {Item(10, 0, 15, 5, false), Item(20, 0, 25, 5, false)};
    MoveInZOrder(d, 0, c.How);
    std::vector<int16_t> lefts;
    for (const auto& o : d.Objects) lefts.push_back(o.Rect.Left);
    EXPECT_EQ(lefts, c.ObjectLefts);
  }
  // Two objects selected: nothing moves; with one text item too, the item moves.
  TDiagramModel d;
  d.Objects = {DrawingShape(1, 1, 0, 5, 5), DrawingShape(1, 2, 0, 5, 5)};
  d.TextItems = {Item(10, 0, 15, 5, false), Item(20, 0, 25, 5)};
  // Objects and text items are stacked in separate lists, and each list moves only when exactly
  // one of its entries is selected.
  MoveInZOrder(d, 0, TZOrder::ToFront);
  EXPECT_EQ(d.Objects[0].Rect.Left, 1);
  MoveInZOrder(d, 0, TZOrder::ToBack);
  // The start of the list is the back.
  EXPECT_EQ(d.TextItems[0].Rect.Left, 20);
}

TEST(DiagramEditTest, SpaceEquallyAndAlignment) {
  TDiagramModel d;
  d.TextItems = {Item(10, 0, 30, 10), Item(200, 40, 240, 50), Item(50, 20, 70, 30)};
  // The anchor names the entry that the others follow: 1 for a text item or 2 for an object, then
  // its index.
  TAlignAnchor anchor{1, 0};
  // Mode 4 spaces the left sides evenly between the outermost two, in order of position and not of
  // the list. The lefts 10, 50 and 200 give a step of (200 - 10) / 2 = 95, so the middle item goes
  // to 105.
  AlignSelection(d, 0, 4, 0, anchor);
  EXPECT_EQ(d.TextItems[0].Rect.Left, 10);
  EXPECT_EQ(d.TextItems[2].Rect.Left, 105);
  EXPECT_EQ(d.TextItems[1].Rect.Left, 200);
  EXPECT_EQ(d.TextItems[1].Rect.Right, 240);

  // Left sides leave a Locked object; Space Equally moves it.
  TDiagramModel e;
  e.TextItems = {Item(10, 0, 30, 10)};
  e.Objects = {DrawingShape(okRectangle, 100, 0, 140, 10), DrawingShape(okRectangle, 60, 0, 80, 10)};
  e.Objects[0].Locked = 1;
  anchor = {1, 0};
  AlignSelection(e, 0, 1, 0, anchor);
  EXPECT_EQ(e.Objects[0].Rect.Left, 100);
  EXPECT_EQ(e.Objects[1].Rect.Left, 10);
  // The object is moved and not stretched: it keeps its width of 20.
  EXPECT_EQ(e.Objects[1].Rect.Right, 30);
  AlignSelection(e, 0, 4, 0, anchor);
  EXPECT_EQ(e.Objects[0].Rect.Left, 100);  // the last one stays the last
  EXPECT_EQ(e.Objects[1].Rect.Left, 55);   // (100 - 10) / 2 on from 10
  e.Objects[0].Rect = {150, 0, 190, 10};
  e.Objects[1].Rect = {10, 0, 30, 10};
  e.TextItems[0].Rect = {40, 0, 60, 10};
  AlignSelection(e, 0, 4, 0, anchor);
  EXPECT_EQ(e.Objects[0].Rect.Left, 150);
  // The lefts are now 10, 40 and 150, so the step is 70 and the text item in the middle lands on
  // 80.
  EXPECT_EQ(e.TextItems[0].Rect.Left, 80);

  // A line drawn right to left keeps its arrow end; tops and bottoms move it.
  TDiagramModel f;
  f.Objects = {DrawingShape(okLine, 90, 50, 20, 60), DrawingShape(okRectangle, 0, 10, 30, 30)};
  anchor = {2, 1};
  // The line's left side is its end point, 20. Moving that to the anchor's 0 shifts both ends by
  // 20, and the top goes from 50 to 10.
  AlignSelection(f, 0, 1, 1, anchor);
  EXPECT_EQ(f.Objects[0].Rect, (TSmallRect{70, 10, 0, 20}));
  anchor = {2, 1};
  // The 0 leaves the horizontal place alone. The bottoms meet at 30, which moves the line down by
  // 10.
  AlignSelection(f, 0, 0, 2, anchor);
  EXPECT_EQ(f.Objects[0].Rect, (TSmallRect{70, 20, 0, 30}));
}

TEST(DiagramEditTest, TheExportMappingScalesAndComesBack) {
  // The offset is taken off after scaling: 30 * 2 - 20 = 40.
  EXPECT_EQ(MapExportPoint(10, 30, 2.0, 20), (TPixelPoint{20, 40}));
  EXPECT_EQ(MapExportPoint(7, 7, 1.5, 0), (TPixelPoint{10, 10}));  // truncated
  TDiagramModel d;
  d.Objects = {DrawingShape(okLine, 10, 30, -5, 40)};
  d.TextItems = {Item(5, 30, 60, 45), Item(5, 30, 60, 45)};
  d.TextItems[1].Window = 1;
  ScaleObjectsForExport(d, 0, 2.0, 20, true);
  ScaleTextItemsForExport(d, 0, 2.0, 20, true);
  EXPECT_EQ(d.Objects[0].Rect, (TSmallRect{20, 40, -10, 60}));
  // A text item's size follows from its font, so only the corner is scaled and the far sides are
  // left to be measured anew.
  EXPECT_EQ(d.TextItems[0].Rect, (TSmallRect{10, 40, kUnmeasured, kUnmeasured}));
  EXPECT_EQ(d.TextItems[1].Rect, (TSmallRect{5, 30, 60, 45}));  // another window
  // The last argument turns the mapping round, (40 + 20) / 2 = 30, and the items get back their
  // old right and bottom sides as well.
  ScaleObjectsForExport(d, 0, 2.0, 20, false);
  ScaleTextItemsForExport(d, 0, 2.0, 20, false);
  EXPECT_EQ(d.Objects[0].Rect, (TSmallRect{10, 30, -5, 40}));
  EXPECT_EQ(d.TextItems[0].Rect, (TSmallRect{5, 30, 60, 45}));
}

}  // namespace
}  // namespace kyv::testing
