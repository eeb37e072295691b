// What the pointer hits in a Diagram window, the selection band, and the
// deletion of hot areas with the renumbering of the windows above.
#include <gtest/gtest.h>

#include <tuple>

#include "diagram/diagram_hit.h"

namespace kyv::testing {
namespace {

// Each test builds objects, text items or hot areas in memory, passes them to the geometry
// functions and compares the result with coordinates worked out by hand. Shape takes its corners
// as given, so a line may run from right to left. Two ways of counting meet here: the lists and
// the index passed to DeleteHotAreaTree start at 0, while HotAreaAt and the numbers
// DeleteHotAreaTree returns start at 1, because a hot area's number is also the window it opens.
TDiagramObject Shape(uint8_t kind, int16_t l, int16_t t, int16_t r, int16_t b, int16_t window = 0) {
  TDiagramObject o;
  o.Kind = kind;
  o.Rect = {l, t, r, b};
  o.Window = window;
  return o;
}

// Index and Beep are compared for every row, Kind only on a hit, so the 0 in the rows with -1 is a
// filler.
struct TObjectCase {
  const char* Name;
  TDiagramObject Object;
  TPixelPoint Point;
  int32_t Index;  // -1 no hit
  int32_t Kind;
  bool Beep;
};

TEST(DiagramHitTest, ObjectHitsByGripBodyAndShape) {
  TDiagramObject rounded = Shape(1, 100, 100, 200, 160);
  rounded.Size = 40;
  // The line from (50, 50) to (150, 80) is at y = 65 when x = 100, but at y = 53 when x = 60,
  // which leaves (60, 75) 22 below it. The ellipse has its centre at (150, 130) and half axes 50
  // and 30: (108, 108) gives about 1.24, more than 1 and so outside, while (150, 105) gives 0.69.
  const TObjectCase cases[] = {
      {"3 left of a line's start hits the start grip", Shape(0, 50, 50, 150, 80), {47, 50}, 0, hkLineStart, false},
      {"3 above a line's end hits the end grip", Shape(0, 50, 50, 150, 80), {150, 77}, 0, hkLineEnd, false},
      {"on a sloped line's body", Shape(0, 50, 50, 150, 80), {100, 65}, 0, hkLineBody, false},
      {"a line drawn right to left", Shape(0, 150, 80, 50, 50), {100, 66}, 0, hkLineBody, false},
      {"in a sloped line's box, far from it", Shape(0, 50, 50, 150, 80), {60, 75}, -1, 0, false},
      {"beside a nearly vertical line beeps", Shape(0, 100, 20, 102, 120), {103, 60}, -1, 0, true},
      {"on a nearly vertical line", Shape(0, 100, 20, 102, 120), {101, 60}, 0, hkLineBody, false},
      {"on a horizontal line, 2 below", Shape(0, 20, 40, 120, 40), {60, 41}, 0, hkLineBody, false},
      {"rectangle's bottom-middle grip", Shape(1, 100, 100, 200, 160), {153, 163}, 0, hkGripBottom, false},
      {"rectangle's left-middle grip", Shape(1, 100, 100, 200, 160), {97, 130}, 0, hkGripLeft, false},
      {"inside a rounded rectangle", rounded, {150, 130}, 0, hkRectBody, false},
      {"in the box but outside the rounded corner", rounded, {104, 104}, -1, 0, false},
      {"in an ellipse", Shape(2, 100, 100, 200, 160), {150, 105}, 0, hkEllipseBody, false},
      {"in an ellipse's box, outside its curve", Shape(2, 100, 100, 200, 160), {108, 108}, -1, 0, false},
      {"in a picture", Shape(3, 100, 100, 200, 160), {110, 108}, 0, hkPictureBody, false},
      {"right edge lies outside", Shape(3, 100, 100, 200, 160), {205, 130}, -1, 0, false},
      {"an object of another window", Shape(3, 100, 100, 200, 160, 2), {150, 130}, -1, 0, false},
  };
  for (const auto& c : cases) {
    const TObjectHit hit = ObjectAt({c.Object}, 0, c.Point, false);
    EXPECT_EQ(hit.Index, c.Index) << c.Name;
    if (c.Index >= 0) {
      EXPECT_EQ(hit.Kind, c.Kind) << c.Name;
    }
    EXPECT_EQ(hit.Beep, c.Beep) << c.Name;
  }
}

TEST(DiagramHitTest, LaterObjectWinsAndSelectionRules) {
  std::vector<TDiagramObject> objects{Shape(3, 0, 0, 100, 100), Shape(3, 50, 50, 150, 150)};
  EXPECT_EQ(ObjectAt(objects, 0, {70, 70}, false).Index, 1);
  EXPECT_EQ(ObjectAt(objects, 0, {20, 20}, false).Index, 0);

  // A grip always starts a new selection; a selected body keeps it, as Shift does.
  objects[1].Selected = 1;
  EXPECT_TRUE(ObjectAt(objects, 0, {150, 150}, false).ClearSelection);
  EXPECT_FALSE(ObjectAt(objects, 0, {70, 70}, false).ClearSelection);
  EXPECT_TRUE(ObjectAt(objects, 0, {20, 20}, false).ClearSelection);
  EXPECT_FALSE(ObjectAt(objects, 0, {20, 20}, true).ClearSelection);

  // A beep beside a vertical line does not hide the object below it.
  objects.push_back(Shape(0, 60, 0, 62, 120));
  // At y = 40 the line is at x = 60.7, so x = 63 is near enough to beep but not to hit. Object 1
  // starts at y = 50, which leaves object 0.
  const TObjectHit hit = ObjectAt(objects, 0, {63, 40}, false);
  EXPECT_EQ(hit.Index, 0);
  EXPECT_TRUE(hit.Beep);
}

TEST(DiagramHitTest, TextItemsAndHotAreas) {
  std::vector<TDiagramTextItem> items(3);
  items[0].Rect = {10, 10, 100, 30};
  items[1].Rect = {50, 20, 150, 40};
  items[2].Rect = {50, 20, 150, 40};
  items[2].Window = 1;
  EXPECT_EQ(TextItemIndexAt(items, 0, {60, 25}), 1);
  EXPECT_EQ(TextItemIndexAt(items, 0, {20, 15}), 0);
  // x = 100 is the right edge of item 0 and already counts as outside.
  EXPECT_EQ(TextItemIndexAt(items, 0, {100, 15}), -1);
  EXPECT_EQ(TextItemIndexAt(items, 1, {60, 25}), 2);

  std::vector<THotArea> areas(3);
  areas[0].Area = {0, 0, 100, 100};
  areas[1].Area = {50, 50, 150, 150};
  areas[2].Area = {0, 0, 300, 300};
  areas[2].AccessedFrom = 1;
  // The result is a window number: index 1 in the list gives 2. The third area covers the point
  // too, but is reached from window 1.
  EXPECT_EQ(HotAreaAt(areas, 0, {70, 70}, false, false), 2);
  EXPECT_EQ(HotAreaAt(areas, 0, {10, 10}, false, false), 1);
  EXPECT_EQ(HotAreaAt(areas, 1, {10, 10}, false, false), 3);
  EXPECT_EQ(HotAreaAt(areas, 0, {200, 200}, false, false), -1);
  EXPECT_EQ(HotAreaAt(areas, 0, {70, 70}, false, true), -1);
  areas[1].Enabled = 0;
  // A disabled area lets the point through to the one below it; with the fourth argument true it
  // is found again.
  EXPECT_EQ(HotAreaAt(areas, 0, {70, 70}, false, false), 1);
  EXPECT_EQ(HotAreaAt(areas, 0, {70, 70}, true, false), 2);
}

TEST(DiagramHitTest, BandIsTheSameEitherWayAndHoldsWhatLiesWithin) {
  const TRect down = BandRect(10, 20, 110, 220), up = BandRect(110, 220, 10, 20);
  EXPECT_EQ(std::tie(down.Left, down.Top, down.Right, down.Bottom),
            std::tie(up.Left, up.Top, up.Right, up.Bottom));
  EXPECT_EQ(down.Left, 10);
  EXPECT_EQ(down.Bottom, 220);
  EXPECT_TRUE(RectWithin({110, 220, 10, 20}, down));  // a reversed line, edges included
  EXPECT_FALSE(RectWithin({10, 20, 111, 50}, down));
}

// Hot area n opens window n; each entry names its window.
TDiagramModel FiveHotAreas() {
  TDiagramModel d;
  for (int16_t n = 1; n <= 5; ++n) {
    THotArea a;
    a.Name = "H" + std::to_string(n);
    d.HotAreas.push_back(a);
  }
  // Six windows for five hot areas, as no hot area opens window 0. Text records the original
  // window, because Window itself changes on a deletion.
  for (int16_t w = 0; w <= 5; ++w) {
    TDiagramTextItem item;
    item.Window = w;
    item.Text = "in " + std::to_string(w);
    d.TextItems.push_back(item);
    d.Objects.push_back(Shape(1, 0, 0, 10, 10, w));
  }
  return d;
}

TEST(DiagramHitTest, DeletingAHotAreaRenumbersTheWindowsAbove) {
  TDiagramModel d = FiveHotAreas();
  d.HotAreas[3].AccessedFrom = 5;  // H4 lies in H5's window
  // The argument 1 is the list index of H2, the 2 returned is its window. That window goes with
  // its contents, and 3, 4 and 5 become 2, 3 and 4.
  EXPECT_EQ(DeleteHotAreaTree(d, 1), std::vector<int32_t>{2});
  ASSERT_EQ(d.HotAreas.size(), 4u);
  EXPECT_EQ(d.HotAreas[1].Name, "H3");
  EXPECT_EQ(d.HotAreas[2].AccessedFrom, 4);  // window 5 is now 4
  std::vector<std::string> texts;
  std::vector<int16_t> windows, objectWindows;
  for (const auto& i : d.TextItems) { texts.push_back(i.Text); windows.push_back(i.Window); }
  for (const auto& o : d.Objects) objectWindows.push_back(o.Window);
  EXPECT_EQ(texts, (std::vector<std::string>{"in 0", "in 1", "in 3", "in 4", "in 5"}));
  EXPECT_EQ(windows, (std::vector<int16_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(objectWindows, windows);
}

TEST(DiagramHitTest, DeletionTakesNestedHotAreasAndEndsOnALoop) {
  TDiagramModel d = FiveHotAreas();
  d.HotAreas[3].AccessedFrom = 2;  // H4 in window 2, H5 in window 4
  d.HotAreas[4].AccessedFrom = 4;
  // H2 takes window 2 with it and so H4, whose window 4 holds H5. The numbers are those from
  // before the deletion, highest first; in that order removing one shifts none still to come.
  EXPECT_EQ(DeleteHotAreaTree(d, 1), (std::vector<int32_t>{5, 4, 2}));
  ASSERT_EQ(d.HotAreas.size(), 2u);
  EXPECT_EQ(d.HotAreas[1].Name, "H3");
  EXPECT_EQ(d.TextItems.size(), 3u);
  EXPECT_EQ(d.TextItems.back().Window, 2);

  TDiagramModel loop = FiveHotAreas();
  loop.HotAreas[0].AccessedFrom = 2;  // H1 and H2 in each other's windows
  loop.HotAreas[1].AccessedFrom = 1;
  // H1 leads to H2 and H2 back to H1, yet each is listed once: the walk must not follow an area
  // twice.
  EXPECT_EQ(DeleteHotAreaTree(loop, 0), (std::vector<int32_t>{2, 1}));
  ASSERT_EQ(loop.HotAreas.size(), 3u);
  EXPECT_EQ(loop.HotAreas[0].Name, "H3");
  EXPECT_TRUE(AccessedFromMakesLoop(FiveHotAreas().HotAreas, 0, 1));
  auto chain = FiveHotAreas().HotAreas;
  chain[1].AccessedFrom = 1;  // H2 in window 1
  // Window 2 is opened by H2, which is reached from window 1, H1's own window.
  EXPECT_TRUE(AccessedFromMakesLoop(chain, 0, 2));
  EXPECT_FALSE(AccessedFromMakesLoop(chain, 1, 3));
}

TEST(DiagramHitTest, DragStepsMoveTheSelectionAndStopAtTheEdges) {
  std::vector<TDiagramTextItem> items(3);
  items[0].Rect = {10, 40, 60, 60};
  items[0].Selected = 1;
  items[1].Rect = {100, 100, 150, 120};
  items[1].Selected = 1;
  items[1].Movable = 0;
  items[2].Rect = {5, 5, 30, 20};  // unselected
  // The step of -25 is cut to -10, where the left edge meets 0, and the width of 50 stays. Item 2
  // is only 5 from the edge but, being unselected, does not limit the step.
  MoveSelectedTextItems(items, 0, -25, -10);
  EXPECT_EQ(items[0].Rect, (TSmallRect{0, 30, 50, 50}));
  EXPECT_EQ(items[1].Rect, (TSmallRect{100, 100, 150, 120}));
  EXPECT_EQ(items[2].Rect, (TSmallRect{5, 5, 30, 20}));
  MoveSelectedTextItems(items, 0, 0, -100);
  EXPECT_EQ(items[0].Rect, (TSmallRect{0, 0, 50, 20}));

  std::vector<TDiagramObject> objects{Shape(1, 10, 10, 40, 40), Shape(0, 90, 90, 50, 50)};
  objects[0].Selected = objects[1].Selected = 1;
  objects[0].Locked = 1;
  // The locked object stays though it is selected. Both ends of the line move alike, so its
  // corners stay reversed.
  MoveSelectedObjects(objects, 0, 5, -5);
  EXPECT_EQ(objects[0].Rect, (TSmallRect{10, 10, 40, 40}));
  EXPECT_EQ(objects[1].Rect, (TSmallRect{95, 85, 55, 45}));
}

TEST(DiagramHitTest, FittingToTheScreenScalesTheWindowAndRoundsHalvesToEven) {
  EXPECT_EQ(FitScale({0, 0, 0, 100}, 800, 600), 0);
  // The smaller ratio counts. The numbers work out with 15 taken off the screen size: (415 - 15) /
  // 200 = 2, and below (65 - 15) / 100 = 0.5.
  EXPECT_DOUBLE_EQ(FitScale({0, 0, 200, 100}, 415, 600), 2.0);  // the width decides
  EXPECT_DOUBLE_EQ(FitScale({0, 0, 200, 100}, 1000, 65), 0.5);  // shrinking too

  TDiagramModel d;
  TDiagramTextItem item;
  item.Rect = {5, 7, 40, 20};
  item.FontSize = 10;
  d.TextItems = {item, item};
  d.TextItems[1].Window = 1;
  TDiagramObject line = Shape(0, 3, 5, 21, 9);
  line.Size = 3;
  d.Objects = {line};
  THotArea area;
  area.Area = {10, 10, 30, 30};
  d.HotAreas = {area};
  ScaleWindowContents(d, 0, 0.5, {0, 0, 200, 100}, false);
  EXPECT_EQ(d.TextItems[0].Rect, (TSmallRect{2, 4, kUnmeasured, kUnmeasured}));  // 2.5 -> 2, 3.5 -> 4
  EXPECT_EQ(d.TextItems[0].FontSize, 6);
  EXPECT_EQ(d.TextItems[1].Rect, item.Rect);  // another window
  // Each coordinate is rounded by itself: 1.5 -> 2, 2.5 -> 2, 10.5 -> 10, 4.5 -> 4.
  EXPECT_EQ(d.Objects[0].Rect, (TSmallRect{2, 2, 10, 4}));
  EXPECT_EQ(d.Objects[0].Size, 2);
  EXPECT_EQ(std::tie(d.HotAreas[0].Area.Left, d.HotAreas[0].Area.Right), std::make_tuple(5, 15));
}

TEST(DiagramHitTest, ShiftConstrainsDraggedLineEndsAndGrips) {
  struct TCase {
    const char* Name;
    TPixelPoint To;
    TSmallRect Expected;
  };
  // A diagonal takes the longer of the two distances: 100 right and 80 down ends at 100 both ways.
  const TCase lines[] = {
      {"100 right, 30 down is horizontal", {200, 130}, {100, 100, 200, 100}},
      {"100 right, 80 down is diagonal", {200, 180}, {100, 100, 200, 200}},
      {"100 left, 80 up is diagonal", {0, 20}, {100, 100, 0, 0}},
      {"20 right, 90 down is vertical", {120, 190}, {100, 100, 100, 190}},
  };
  for (const auto& c : lines) {
    TDiagramObject line = Shape(0, 100, 100, 100, 100);
    DragHitObject(line, hkLineEnd, c.To, 0, 0, true);
    EXPECT_EQ(line.Rect, c.Expected) << c.Name;
  }
  TDiagramObject box = Shape(1, 100, 100, 100, 100);
  box.AspectRatio = 1;
  // With the last argument true the shorter distance decides, unlike for a line: 50 across and 80
  // down gives a square of 50.
  DragHitObject(box, hkGripBottomRight, {150, 180}, 50, 80, true);
  EXPECT_EQ(box.Rect, (TSmallRect{100, 100, 150, 150}));
  DragHitObject(box, hkGripBottomRight, {150, 180}, 0, 0, false);
  EXPECT_EQ(box.Rect, (TSmallRect{100, 100, 150, 180}));
  // A body drag goes by the step (-10, 5) and ignores the pointer's position, here (0, 0).
  DragHitObject(box, hkRectBody, {0, 0}, -10, 5, false);
  EXPECT_EQ(box.Rect, (TSmallRect{90, 105, 140, 185}));
}

}  // namespace
}  // namespace kyv::testing
