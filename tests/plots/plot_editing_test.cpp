// Editing a plot's working copy: hit tests and selection, dragging, the
// plot area's move and resize, alignment and the one-step undo.

#include <gtest/gtest.h>

#include "plots/plot_editing.h"
#include "support/fake_user_interface.h"

namespace kyv {
namespace {

// Calls the plot editing functions directly on small plots built by hand and compares the
// resulting rectangles, selection marks and sizes, with no window involved. Text and Object make
// single items from left, top, right and bottom; PlotWithFrame and AlignFixture return a fresh
// plot on each call, so one case cannot disturb the next. Hit tests both report what lies under a
// point and change the selection, which is why the order of presses within a test matters. The
// numbers are chosen so that scaling, snapping and alignment can be followed in the head.
TPlotTextItem Text(int16_t l, int16_t t, int16_t r, int16_t b) {
  TPlotTextItem item;
  item.Text = "x";
  item.Rect = {l, t, r, b};
  return item;
}

TDrawingObject Object(uint8_t kind, int16_t l, int16_t t, int16_t r, int16_t b) {
  TDrawingObject o;
  o.Kind = kind;
  // The corners are stored as given, without sorting them, so a line can be built running from
  // right to left or upwards.
  o.Rect = {l, t, r, b};
  return o;
}

TEST(PlotHitTest, ClickSelectsShiftTogglesAndTheLaterOverlappingItemIsPicked) {
  TMPR plot;
  // The first two items overlap from 40 to 60 across and 20 to 30 down, and the point (50, 25)
  // lies in both. The third stands apart.
  plot.TextItems = {Text(10, 10, 60, 30), Text(40, 20, 90, 40), Text(200, 200, 250, 220)};
  EXPECT_EQ(InTextRect(plot, {50, 25}, false), 1);  // both contain the point
  EXPECT_EQ(NTextItemsSelected(plot), 1);
  EXPECT_EQ(plot.TextItems[1].Selected, 1);
  // Shift adds the third, then takes it away again.
  EXPECT_EQ(InTextRect(plot, {210, 210}, true), 2);
  EXPECT_EQ(NTextItemsSelected(plot), 2);
  // The return value is not needed here; the press is made for its side effect, the second toggle
  // that deselects item 2.
  InTextRect(plot, {210, 210}, true);
  EXPECT_EQ(plot.TextItems[2].Selected, 0);
  // With both overlapping items selected a press keeps both.
  plot.TextItems[0].Selected = 1;
  // A plain press on an item that is already selected must not reduce the selection, otherwise a
  // group could never be dragged.
  EXPECT_EQ(InTextRect(plot, {50, 25}, false), 1);
  EXPECT_EQ(NTextItemsSelected(plot), 2);
  // A press on an unselected item drops the rest; the right edge is outside.
  EXPECT_EQ(InTextRect(plot, {250, 210}, false), -1);
  // With a right edge of 250, x = 249 is the last column that still hits the item.
  EXPECT_EQ(InTextRect(plot, {249, 219}, false), 2);
  EXPECT_EQ(NTextItemsSelected(plot), 1);
}

TEST(PlotHitTest, UpwardTextIsFoundBelowItsStoredRectangle) {
  TMPR plot;
  TPlotTextItem t = Text(100, 200, 115, 150);  // written upwards: top below bottom
  t.FontSize = 12;
  plot.TextItems = {t};
  // Here y = 155 lies between the two stored values 150 and 200 and still misses, while y = 210,
  // beyond the stored top of 200, hits.
  EXPECT_EQ(InTextRect(plot, {105, 155}, false), -1);
  EXPECT_EQ(InTextRect(plot, {105, 210}, false), 0);
}

// A legend entry is taken by its curve sample as well as by its text; an
// entry whose curve is gone, or a plain text, only by its text.
TEST(PlotHitTest, ALegendIsTakenByItsSampleToo) {
  TMPR plot;
  TPlotCurve curve;
  // A legend is tied to its curve by this number, not by the position in Curves: the only curve is
  // at index 0 but is called 2.
  curve.CurveNumber = 2;
  plot.Curves = {curve};
  TPlotTextItem legend = Text(100, 50, 140, 64), orphan = Text(100, 100, 140, 114);
  legend.LegendCurve = 2;
  // No curve has the number 3, so this entry has no sample and the point (80, 107) to the left of
  // its text finds nothing.
  orphan.LegendCurve = 3;
  plot.TextItems = {legend, orphan, Text(100, 150, 140, 164)};
  struct Case {
    TPixelPoint at;
    int32_t found;
  };
  // The text begins at x = 100. The sample to its left is still hit at 73 and no longer at 71; y =
  // 57 is the middle of the row from 50 to 64.
  const Case cases[] = {{{80, 57}, 0}, {{73, 57}, 0}, {{71, 57}, -1}, {{120, 57}, 0},
                        {{80, 107}, -1}, {{120, 107}, 1}, {{80, 157}, -1}};
  for (const Case& k : cases) {
    // Packs the point into one number for the failure message, for example 80057 for (80, 57).
    SCOPED_TRACE(k.at.X * 1000 + k.at.Y);
    EXPECT_EQ(InTextRect(plot, k.at, false), k.found);
  }
}

TEST(PlotHitTest, ObjectsPartsHandlesAndTheTopmostObject) {
  testing::FakeUserInterface ui;
  TMPR plot;
  // The rectangle and the ellipse overlap from 180 to 200 across and 140 to 160 down, which gives
  // cases where the later object has to win.
  plot.Objects = {Object(okRectangle, 100, 100, 200, 160), Object(okEllipse, 180, 140, 280, 220),
                  Object(okLine, 300, 300, 400, 350)};
  struct Case {
    TPixelPoint p;
    int32_t index;
    uint8_t part;
  } cases[] = {
      {{195, 158}, 1, hpEllipseBody},   // both contain it: the later object
      {{110, 110}, 0, hpRectangleBody},
      {{98, 98}, 0, hpTopLeft},
      {{150, 158}, 0, hpBottomMiddle},  // (100 + 200) / 2
      {{202, 130}, 0, hpRightMiddle},
      {{230, 180}, 1, hpEllipseBody},
      {{182, 142}, 1, hpTopLeft},       // over the rectangle, but the ellipse is on top
      {{301, 301}, 2, hpLineStart},
      {{398, 349}, 2, hpLineEnd},
      {{350, 325}, 2, hpLineBody},
      {{350, 340}, -1, 0},              // in the line's box, 15 pixels off it
      {{290, 400}, -1, 0},
  };
  for (const Case& c : cases) {
    // The presses share one plot, so each starts from the selection left by the one before. A hit
    // must select its object whatever was selected earlier.
    const TPlotObjectHit hit = OnObject(plot, c.p, false);
    EXPECT_EQ(hit.Index, c.index) << c.p.X << "," << c.p.Y;
    // A miss has no object to look up, and its part is not compared.
    if (c.index >= 0) {
      EXPECT_EQ(hit.Part, c.part) << c.p.X << "," << c.p.Y;
      EXPECT_EQ(plot.Objects[c.index].Selected, 1);
    }
  }
  // Missing a line inside its box is silent here. The beep belongs to lines that are almost
  // vertical, as the next test shows.
  EXPECT_EQ(ui.beeps, 0);
}

TEST(PlotHitTest, NearVerticalLineBeepsForAPressBesideIt) {
  testing::FakeUserInterface ui;
  TMPR plot;
  plot.Objects = {Object(okLine, 100, 100, 102, 200)};
  EXPECT_EQ(OnObject(plot, {101, 150}, false).Index, 0);
  EXPECT_EQ(ui.beeps, 0);
  // At y = 150 the line is at x = 101, so the press is 3 pixels beside it: inside the widened box,
  // but too far off to count as a hit.
  EXPECT_EQ(OnObject(plot, {104, 150}, false).Index, -1);  // box widened to 97..105
  EXPECT_EQ(ui.beeps, 1);
}

TEST(PlotHitTest, BodyPressKeepsASelectionHandlePressDropsIt) {
  TMPR plot;
  plot.Objects = {Object(okRectangle, 0, 0, 50, 50), Object(okRectangle, 100, 100, 150, 150)};
  // Both are marked directly rather than by pressing, so the test depends only on what the next
  // two presses do.
  plot.Objects[0].Selected = plot.Objects[1].Selected = 1;
  OnObject(plot, {120, 120}, false);
  EXPECT_EQ(NObjectItemsSelected(plot), 2);
  // The corner belongs to the rectangle's body as well, but the handle takes precedence. Resizing
  // concerns one object, so the other one is dropped.
  OnObject(plot, {100, 100}, false);  // top-left handle
  EXPECT_EQ(NObjectItemsSelected(plot), 1);
  EXPECT_EQ(plot.Objects[1].Selected, 1);
}

TEST(PlotDrag, ItemsStopAtTheTopAndLeftEdgesKeepingTheirSize) {
  TMPR plot;
  plot.TextItems = {Text(5, 8, 45, 28), Text(100, 100, 120, 110)};
  plot.Objects = {Object(okRectangle, 3, 50, 33, 70)};
  plot.TextItems[0].Selected = plot.TextItems[1].Selected = plot.Objects[0].Selected = 1;
  // Every item is stopped on its own: the first text can go only 5 left and 8 up, the second goes
  // the full 10, and the rectangle goes 3 left and 10 up. Distances between the items may
  // therefore change.
  MoveSelectedItems(plot, -10, -10, true);
  EXPECT_EQ(plot.TextItems[0].Rect, (TSmallRect{0, 0, 40, 20}));
  EXPECT_EQ(plot.TextItems[1].Rect, (TSmallRect{90, 90, 110, 100}));
  EXPECT_EQ(plot.Objects[0].Rect, (TSmallRect{0, 40, 30, 60}));
}

TEST(PlotDrag, ShiftSnapsALineEndToZeroFortyFiveOrNinetyDegrees) {
  struct Case {
    TPixelPoint m;
    TSmallRect expected;
  } cases[] = {
      {{200, 120}, {100, 100, 200, 100}},  // mostly horizontal
      {{160, 150}, {100, 100, 160, 160}},  // diagonal, downwards
      {{160, 40}, {100, 100, 160, 40}},    // diagonal, upwards
      {{110, 180}, {100, 100, 100, 180}},  // mostly vertical
  };
  for (const Case& c : cases) {
    TDrawingObject line = Object(okLine, 100, 100, 150, 150);
    // The line starts at (100, 100) and the mouse gives the new end. For (160, 150) the drag is 60
    // by 50, near enough to the diagonal to become 60 by 60.
    DragObjectPart(line, hpLineEnd, c.m, true, 0, 0);
    EXPECT_EQ(line.Rect, c.expected) << c.m.X << "," << c.m.Y;
  }
  TDrawingObject line = Object(okLine, 100, 100, 150, 150);
  // Without shift the end goes exactly where the mouse is, and the opposite end stays.
  DragObjectPart(line, hpLineStart, {37, 61}, false, 0, 0);
  EXPECT_EQ(line.Rect, (TSmallRect{37, 61, 150, 150}));
}

TEST(PlotDrag, ShiftKeepsABoxsProportions) {
  TDrawingObject box = Object(okRectangle, 100, 100, 200, 150);
  // The box is 100 by 50. Dragged to a width of 200 it must become 100 high, so the bottom is 200
  // and the mouse's y of 170 is not used.
  DragObjectPart(box, hpBottomRight, {300, 170}, true, 0, 0);
  EXPECT_EQ(box.Rect, (TSmallRect{100, 100, 300, 200}));
  box = Object(okRectangle, 100, 100, 200, 150);
  // The bottom right corner stays at (200, 150). A width of 200 asks for a height of 100, which
  // puts the top at 50 rather than at the mouse.
  DragObjectPart(box, hpTopLeft, {0, 0}, true, 0, 0);
  EXPECT_EQ(box.Rect, (TSmallRect{0, 50, 200, 150}));
  box = Object(okRectangle, 100, 100, 200, 150);
  // For the body the last two arguments, the movement, are what counts. The mouse position and
  // shift have no influence, and the size is kept.
  DragObjectPart(box, hpRectangleBody, {0, 0}, true, 7, -3);
  EXPECT_EQ(box.Rect, (TSmallRect{107, 97, 207, 147}));
}

// A plot area of 200 by 100 with one item of each sort: a text starting halfway across and down, a
// line along the diagonal, and a curve with symbols. Doubling the area then gives round numbers.
TMPR PlotWithFrame() {
  TMPR plot;
  plot.Descriptor.PlotRect = {100, 100, 300, 200};
  plot.Frame = {100, 300, 200, 100};
  plot.Descriptor.ScaleSize = {10, 10, 10, 10};
  TPlotTextItem t = Text(200, 150, 230, 170);
  t.FontSize = 12;
  plot.TextItems = {t};
  plot.Objects = {Object(okLine, 100, 100, 300, 200)};
  TPlotCurve c;
  c.SymbolSize = 6;
  plot.Curves = {c};
  return plot;
}

TEST(PlotResize, ItemsFollowAndCtrlKeepsFontSizes) {
  for (bool ctrl : {false, true}) {
    TMPR plot = PlotWithFrame();
    // Taken as a copy, because the call below overwrites the plot's own rectangle.
    const TSmallRect old = plot.Descriptor.PlotRect;
    FinishPlotResize(plot, old, {500, 300}, ctrl);  // twice as wide and high
    EXPECT_EQ(plot.Descriptor.PlotRect, (TSmallRect{100, 100, 500, 300}));
    EXPECT_EQ(plot.Frame, (TPlotFrame{100, 500, 300, 100}));
    // The text's corner keeps its relative place: 100 + (200 - 100) * 2 = 300 and 100 + (150 -
    // 100) * 2 = 200. Right and bottom are set to 999 instead of being scaled to 360 and 240.
    EXPECT_EQ(plot.TextItems[0].Rect, (TSmallRect{300, 200, 999, 999}));
    EXPECT_EQ(plot.Objects[0].Rect, (TSmallRect{100, 100, 500, 300}));
    EXPECT_EQ(plot.TextItems[0].FontSize, ctrl ? 12 : 24);
    EXPECT_EQ(plot.Descriptor.ScaleSize[1], ctrl ? 10 : 20);
    // Symbols grow from 6 to 12 in both passes; ctrl holds back only the font sizes of texts and
    // scales.
    EXPECT_EQ(plot.Curves[0].SymbolSize, 12);
  }
}

TEST(PlotResize, ACornerDraggedPastTheOppositeOneLeavesAFrameOfTwentyPixels) {
  TMPR plot = PlotWithFrame();
  // The mouse is above and to the left of the fixed corner (100, 100). Each side stops at 20
  // pixels instead of turning negative.
  FinishPlotResize(plot, plot.Descriptor.PlotRect, {50, 60}, false);
  EXPECT_EQ(plot.Descriptor.PlotRect, (TSmallRect{100, 100, 120, 120}));
  // Scaled in proportion, a symbol of 6 would nearly vanish when the width falls from 200 to 20,
  // so sizes have lower limits.
  EXPECT_GE(plot.Curves[0].SymbolSize, 4);
  EXPECT_GE(plot.TextItems[0].FontSize, 1);
}

TEST(PlotMove, EverythingMovesWithThePlotArea) {
  TMPR plot = PlotWithFrame();
  MovePlotArea(plot, 1, 0);
  EXPECT_EQ(plot.Descriptor.PlotRect, (TSmallRect{101, 100, 301, 200}));
  EXPECT_EQ(plot.Frame.Left, 101);
  EXPECT_EQ(plot.TextItems[0].Rect.Left, 201);
  EXPECT_EQ(plot.Objects[0].Rect.Right, 301);
}

// Three selected items: two text items and a locked rectangle; the first text
// item is the anchor.
TMPR AlignFixture() {
  TMPR plot;
  plot.TextItems = {Text(50, 10, 80, 20), Text(10, 40, 21, 50)};
  plot.Objects = {Object(okRectangle, 100, 70, 140, 90)};
  // Locked but also selected below: it may not be moved, yet it still counts among the selected
  // items.
  plot.Objects[0].Locked = 1;
  for (auto& t : plot.TextItems) t.Selected = 1;
  plot.Objects[0].Selected = 1;
  // The index is meaningful only together with the kind, which says whether to look in the text
  // items or in the objects.
  plot.AnchorIndex = 0;
  plot.AnchorKind = kAnchorText;
  return plot;
}

TEST(PlotAlign, LockedObjectsStayForSidesButJoinEqualSpacing) {
  TMPR plot = AlignFixture();
  // The anchor's left is 50, so the second text, 11 wide, goes from 10..21 to 50..61. The locked
  // rectangle stays at 100.
  DoAlign(plot, 1, 0);
  EXPECT_EQ(plot.TextItems[1].Rect, (TSmallRect{50, 40, 61, 50}));
  EXPECT_EQ(plot.Objects[0].Rect, (TSmallRect{100, 70, 140, 90}));
  plot = AlignFixture();
  DoAlign(plot, 0, 4);  // tops 10, 40, 70: already equal
  // In order of their lefts the items stand at 10, 50 and 100. The step is (100 - 10) / 2 = 45, so
  // the middle one moves to 55 while both ends stay.
  DoAlign(plot, 4, 0);  // lefts 10 .. 100 (the rectangle reaches furthest)
  EXPECT_EQ(plot.TextItems[1].Rect.Left, 10);
  EXPECT_EQ(plot.TextItems[0].Rect.Left, 55);
  EXPECT_EQ(plot.Objects[0].Rect.Left, 100);
}

TEST(PlotAlign, CentresRightsAndBottoms) {
  TMPR plot = AlignFixture();
  plot.Objects[0].Locked = 0;
  plot.TextItems[0].Rect = {10, 10, 21, 20};  // centre 15 by integer division
  // Centres go to 15 and bottoms to 20. The rectangle is 40 wide and 20 high, so it ends at -5..35
  // and 0..20: aligning does not stop at the left edge as dragging does.
  DoAlign(plot, 3, 2);
  EXPECT_EQ(plot.TextItems[1].Rect, (TSmallRect{10, 10, 21, 20}));
  EXPECT_EQ(plot.Objects[0].Rect, (TSmallRect{-5, 0, 35, 20}));
}

TEST(PlotAlign, SpacingUsesTheLeftOfTheItemReachingFurthestRight) {
  TMPR plot;
  plot.TextItems = {Text(0, 0, 20, 10), Text(10, 20, 300, 30), Text(100, 40, 120, 50)};
  for (auto& t : plot.TextItems) t.Selected = 1;
  plot.AnchorIndex = 0;
  plot.AnchorKind = kAnchorText;
  // The second text reaches furthest, to 300, and its left is 10. The lefts are spread from 0 to
  // 10 in steps of 5, which pulls the third text from 100 back to 10.
  DoAlign(plot, 4, 0);
  EXPECT_EQ(plot.TextItems[0].Rect.Left, 0);
  EXPECT_EQ(plot.TextItems[1].Rect.Left, 5);
  EXPECT_EQ(plot.TextItems[2].Rect.Left, 10);
  EXPECT_EQ(plot.TextItems[1].Rect.Right, 295);
}

TEST(PlotAlign, ALineDrawnRightToLeftKeepsItsDirection) {
  TMPR plot;
  plot.TextItems = {Text(10, 10, 30, 20)};
  plot.TextItems[0].Selected = 1;
  plot.Objects = {Object(okLine, 200, 300, 100, 250)};
  plot.Objects[0].Selected = 1;
  plot.AnchorIndex = 0;
  plot.AnchorKind = kAnchorText;
  // The line's leftmost x is its end, 100, and its topmost y is 250. Moving these to the anchor's
  // 10 and 10 shifts both points by -90 and -240, so start and end are not exchanged.
  DoAlign(plot, 1, 1);
  EXPECT_EQ(plot.Objects[0].Rect, (TSmallRect{110, 60, 10, 10}));
  EXPECT_EQ(plot.Objects[0].SwappedX, 0);
}

TEST(PlotUndo, SecondUndoGoesForwardAndNothingTakenChangesNothing) {
  TPlotWorkingCopy copy;
  copy.Plot.TextItems = {Text(10, 10, 30, 20)};
  // No step has been taken yet, so there is nothing to restore and the plot must stay as it is.
  DoUndo(copy);
  EXPECT_EQ(copy.Plot.TextItems[0].Rect.Left, 10);
  MakeUndo(copy, kUndoText);
  copy.Plot.TextItems[0].Rect.Left = 70;
  // Undo exchanges the stored state with the current one. That is why the second call brings back
  // the 70 that the first one removed.
  DoUndo(copy);
  EXPECT_EQ(copy.Plot.TextItems[0].Rect.Left, 10);
  DoUndo(copy);
  EXPECT_EQ(copy.Plot.TextItems[0].Rect.Left, 70);
  // Clearing also forgets the forward state, so the undo that follows must leave the 70 alone.
  ClearUndo(copy);
  EXPECT_EQ(copy.Plot.UndoBits, 0);
  DoUndo(copy);
  EXPECT_EQ(copy.Plot.TextItems[0].Rect.Left, 70);
}

TEST(PlotUndo, OneStepRestoresDescriptorCurvesTextAndObjectsAndCutPictures) {
  TPlotWorkingCopy copy;
  copy.Plot = PlotWithFrame();
  TDrawingObject picture = Object(okPicture, 0, 0, 10, 10);
  // The length is given because the data contains zero bytes, at which a string built from the
  // bare literal would end.
  picture.Picture = std::string("\x01\x00\x09\x00", 4);
  copy.Plot.Objects.push_back(picture);
  // The kinds are combined in one call, so a single undo has to bring back all of them together.
  MakeUndo(copy, kUndoText | kUndoObjects | kUndoPlot);
  copy.Plot.Descriptor.ScaleSize[1] = 30;
  copy.Plot.Curves[0].Color = 4;
  copy.Plot.TextItems.clear();
  copy.Plot.Objects.clear();  // as a cut leaves them
  DoUndo(copy);
  EXPECT_EQ(copy.Plot.Descriptor.ScaleSize[1], 10);
  EXPECT_EQ(copy.Plot.Curves[0].Color, 0);
  ASSERT_EQ(copy.Plot.TextItems.size(), 1U);
  ASSERT_EQ(copy.Plot.Objects.size(), 2U);
  EXPECT_EQ(copy.Plot.Objects[1].Picture, picture.Picture);
}

}  // namespace
}  // namespace kyv

namespace kyv {
namespace {

TEST(PlotAdding, RubberShapesWithShift) {
  struct Case {
    TPixelPoint m;
    bool box;
    TSmallRect expected;
  } cases[] = {
      {{160, 110}, false, {100, 100, 160, 100}},  // horizontal
      {{105, 40}, false, {100, 100, 100, 40}},    // vertical
      {{60, 140}, false, {100, 100, 60, 60}},     // 45 degrees: down-left goes up
      {{60, 50}, true, {100, 100, 60, 60}},       // up and left: a square above-left
      {{60, 150}, true, {100, 100, 60, 60}},      // down and left: its bottom is above the start
      {{150, 120}, true, {100, 100, 120, 120}},
  };
  for (const Case& c : cases) {
    // Both functions start from (100, 100) with shift held. For a box the shorter drag sets the
    // side: 50 by 20 gives a square of 20. The result keeps the start point first, even when it is
    // the lower right corner.
    const TSmallRect r = c.box ? RubberBox({100, 100}, c.m, true) : RubberLine({100, 100}, c.m, true);
    EXPECT_EQ(r, c.expected) << c.m.X << "," << c.m.Y;
  }
  EXPECT_EQ(RubberLine({100, 100}, {100, 100}, false), (TSmallRect{100, 100, 100, 100}));
}

TEST(PlotAdding, ANewLineCopiesThePreviousLine) {
  TMPR plot;
  // With no earlier line to copy from, the default colour 0 is used.
  EXPECT_EQ(NewPlotObject(plot, okLine, {0, 0, 5, 5}, 1).LineColor, 0);
  TDrawingObject line;
  line.LineColor = 0x0000FF;
  line.LineType = 2;
  line.ArrowStyle = 1;
  line.Selected = 1;
  line.Locked = 1;
  // The last object is a rectangle, so the style has to be found by looking for the previous line,
  // not by taking the last object.
  plot.Objects = {line, TDrawingObject{}};
  plot.Objects[1].Kind = okRectangle;
  const TDrawingObject added = NewPlotObject(plot, okLine, {9, 8, 1, 2}, 1);
  EXPECT_EQ(added.LineColor, 0x0000FF);
  EXPECT_EQ(added.LineType, 2);
  EXPECT_EQ(added.ArrowStyle, 1);
  // The look is copied but not the state: a new line that inherited the lock could not be moved
  // after drawing.
  EXPECT_EQ(added.Selected, 0);
  EXPECT_EQ(added.Locked, 0);
  EXPECT_EQ(added.Rect, (TSmallRect{9, 8, 1, 2}));  // a line keeps its direction
  // An ellipse has no direction, so its corners are sorted into left, top, right and bottom.
  EXPECT_EQ(NewPlotObject(plot, okEllipse, {9, 8, 1, 2}, 1).Rect, (TSmallRect{1, 2, 9, 8}));
}

}  // namespace
}  // namespace kyv
