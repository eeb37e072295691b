// Edits the plot window's working copy without a window: hit tests,
// selection, moving, resizing, alignment and the one-step undo.

#include "plots/plot_editing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/user_interface.h"

namespace kyv {

namespace {

// Works out what the mouse and the alignment commands do to a plot's text items, objects and
// frame, purely on the data. A press goes through InTextRect or OnObject, which update the
// Selected flags; the move, drag and align functions then act on those flags or on the part that
// was hit. Rectangles have 16-bit edges with right and bottom outside, and a line keeps its
// corners unsorted because they carry its direction. Whenever PlotRect changes, Frame has to be
// rebuilt from it. MakeUndo must run before an edit for DoUndo to bring the old state back.
int16_t I16(int64_t v) { return static_cast<int16_t>(v); }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int16_t Round16(double v) { return static_cast<int16_t>(std::lround(v)); }

// The square of +-3 pixels around a point, its right and bottom outside.
bool NearPoint(int32_t x, int32_t y, TPixelPoint p) {
  return p.X >= x - 3 && p.X < x + 3 && p.Y >= y - 3 && p.Y < y + 3;
}

// Tests the pixel's centre, hence the 0.5. In a 10 by 10 box at the origin, pixel (0, 0) gives u =
// v = -0.9 and a sum of 1.62, so the corner is outside. A box without width or height is refused
// before the divisions.
bool InEllipse(const TSmallRect& r, TPixelPoint p) {
  const double a = (r.Right - r.Left) / 2.0, b = (r.Bottom - r.Top) / 2.0;
  if (a <= 0 || b <= 0) return false;
  const double u = (p.X + 0.5 - (r.Left + a)) / a, v = (p.Y + 0.5 - (r.Top + b)) / b;
  return u * u + v * v <= 1.0;
}

bool InRoundRect(const TSmallRect& r, int32_t corner, TPixelPoint p) {
  if (!InSmallRect(r, p)) return false;
  // `corner` is a diameter. Capping the radius at half of each side keeps the lower bound of the
  // clamps below from passing the upper one.
  const double radius = std::min({corner / 2.0, (r.Right - r.Left) / 2.0, (r.Bottom - r.Top) / 2.0});
  if (radius <= 0) return true;
  const double x = p.X + 0.5, y = p.Y + 0.5;
  // (cx, cy) is the nearest point of the rectangle inset by the radius; away from the corners the
  // distance to it never exceeds the radius. With radius 10 at the origin, pixel (0, 0) is 9.5 off
  // both ways, 180.5 against 100, and misses; pixel (3, 3) gives 84.5 and hits.
  const double cx = std::clamp(x, r.Left + radius, r.Right - radius);
  const double cy = std::clamp(y, r.Top + radius, r.Bottom - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The handle points in the order of their codes 4..11.
std::array<TPixelPoint, 8> HandlePoints(const TSmallRect& r) {
  const int32_t mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  return {{{r.Left, r.Top},
           {mx, r.Top},
           {r.Right, r.Top},
           {r.Right, my},
           {r.Right, r.Bottom},
           {mx, r.Bottom},
           {r.Left, r.Bottom},
           {r.Left, my}}};
}

// Tests one object; a line pressed in its box away from it beeps.
bool HitObject(TDrawingObject& o, TPixelPoint p, uint8_t& part, bool& handle) {
  handle = false;
  if (o.Kind == okLine) {
    // The ends are tested on the stored, unsorted corners, so start and end stay distinct; only
    // the box test uses a sorted copy.
    const TSmallRect& r = o.Rect;
    if (NearPoint(r.Left, r.Top, p)) return part = hpLineStart, handle = true;
    if (NearPoint(r.Right, r.Bottom, p)) return part = hpLineEnd, handle = true;
    TSmallRect box = NormalizedRect(r);
    // A flat or upright line has a box with no area, which would contain no point. A horizontal
    // line at y = 50 gets a box from 47 to 53.
    if (box.Right - box.Left < 6) box.Left = I16(box.Left - 3), box.Right = I16(box.Right + 3);
    if (box.Bottom - box.Top < 6) box.Top = I16(box.Top - 3), box.Bottom = I16(box.Bottom + 3);
    if (!InSmallRect(box, p)) return false;
    const int32_t run = r.Right - r.Left, rise = r.Bottom - r.Top;
    // A nearly upright line is judged by horizontal distance alone, which also keeps a run of 0
    // out of the division below.
    if (std::abs(run) <= 3) {
      if (std::abs(p.X - r.Left) > 3) {
        platform::UI().Beep();
        return false;
      }
    } else {
      // The line's height at the mouse's x. For a line from (0, 0) to (100, 50) pressed at x = 40
      // it is 20, so y from 14 to 26 hits.
      const int32_t height = r.Top + (p.X - r.Left) * rise / run;
      if (std::abs(height - p.Y) > 6) return false;
    }
    part = hpLineBody;
    return true;
  }
  if (o.Kind != okRectangle && o.Kind != okEllipse && o.Kind != okPicture) return false;
  // Written back to the object, so a box dragged past its opposite corner is sorted again here and
  // its handle codes match the corners on screen.
  o.Rect = NormalizedRect(o.Rect);
  const auto handles = HandlePoints(o.Rect);
  // Handles come before the body, so a press where both overlap resizes rather than moves.
  for (std::size_t k = 0; k < handles.size(); ++k)
    if (NearPoint(handles[k].X, handles[k].Y, p)) {
      part = static_cast<uint8_t>(hpTopLeft + k);
      handle = true;
      return true;
    }
  if (o.Kind == okRectangle && InRoundRect(o.Rect, o.Size, p)) return part = hpRectangleBody, true;
  if (o.Kind == okEllipse && InEllipse(o.Rect, p)) return part = hpEllipseBody, true;
  if (o.Kind == okPicture && InSmallRect(o.Rect, p)) return part = hpPictureBody, true;
  return false;
}

void OffsetX(TSmallRect& r, int32_t d) { r.Left = I16(r.Left + d), r.Right = I16(r.Right + d); }
void OffsetY(TSmallRect& r, int32_t d) { r.Top = I16(r.Top + d), r.Bottom = I16(r.Bottom + d); }

// The items an alignment moves, each with its rectangle and done mark.
struct TAlignItem {
  // Rect and Done point into storage owned elsewhere, so those lists must not grow or shrink while
  // the items are in use.
  TSmallRect* Rect;
  uint8_t* Done;
  bool Locked;
};

// Spreads the left or top edges evenly, not the gaps between items. The range runs from the lowest
// near edge to the near edge of the item reaching farthest. Lefts of 10, 25 and 90, the last
// reaching farthest, get a step of 40 and become 10, 50 and 90.
void SpaceEqually(std::vector<TAlignItem>& items, bool horizontal) {
  auto lo = [&](const TSmallRect& r) { return horizontal ? r.Left : r.Top; };
  auto hiEdge = [&](const TSmallRect& r) { return horizontal ? r.Right : r.Bottom; };
  int32_t low = 32766, maxEdge = -32766, high = 0;
  for (auto& it : items) {
    *it.Done = 0;
    if (lo(*it.Rect) < low) low = lo(*it.Rect);
    if (hiEdge(*it.Rect) > maxEdge) {
      maxEdge = hiEdge(*it.Rect);
      high = lo(*it.Rect);
    }
  }
  const int32_t n = static_cast<int32_t>(items.size());
  // A single item has nothing to be spaced against and would make the step divide by zero.
  if (n < 2) return;
  const int32_t step = (high - low) / (n - 1);
  int32_t pos = low;
  for (int32_t round = 0; round < n; ++round, pos += step) {
    TAlignItem* best = nullptr;
    // Each round takes the unplaced item with the lowest edge, so the items keep their order along
    // the axis; on equal edges the earlier one in the list goes first. The done marks are needed
    // because placed items have already moved.
    for (auto& it : items)
      if (!*it.Done && (!best || lo(*it.Rect) < lo(*best->Rect))) best = &it;
    if (!best) continue;
    if (horizontal)
      OffsetX(*best->Rect, pos - best->Rect->Left);
    else
      OffsetY(*best->Rect, pos - best->Rect->Top);
    *best->Done = 1;
  }
}

// Choice 1 lines up the left or top edges, 2 the right or bottom ones, 3 the centres, and 4 spaces
// the items. With a reference from 100 to 200 and an item from 10 to 50, choice 3 moves it by 150
// - 30 = 120, to 130 to 170.
void AlignOneWay(std::vector<TAlignItem>& items, const TSmallRect ref, int32_t choice, bool horizontal) {
  if (choice == 4) return SpaceEqually(items, horizontal);
  for (auto& it : items) {
    if (it.Locked) continue;
    TSmallRect& r = *it.Rect;
    int32_t d = 0;
    if (horizontal) {
      if (choice == 1) d = ref.Left - r.Left;
      else if (choice == 2) d = ref.Right - r.Right;
      else if (choice == 3) d = (ref.Left + ref.Right) / 2 - (r.Left + r.Right) / 2;
      OffsetX(r, d);
    } else {
      if (choice == 1) d = ref.Top - r.Top;
      else if (choice == 2) d = ref.Bottom - r.Bottom;
      else if (choice == 3) d = (ref.Top + ref.Bottom) / 2 - (r.Top + r.Bottom) / 2;
      OffsetY(r, d);
    }
  }
}

}  // namespace

// With right and bottom outside, touching rectangles share no pixel. A rectangle with reversed
// edges contains no point, so callers sort it first.
bool InSmallRect(const TSmallRect& r, TPixelPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

TSmallRect NormalizedRect(const TSmallRect& r) {
  TSmallRect n = r;
  if (n.Left > n.Right) std::swap(n.Left, n.Right);
  if (n.Top > n.Bottom) std::swap(n.Top, n.Bottom);
  return n;
}

void UnselectAllItems(TMPR& plot) {
  // The anchor is an index that alignment reads later, so it goes together with the selection it
  // belonged to.
  plot.AnchorIndex = -1;
  plot.AnchorKind = 0;
  for (auto& t : plot.TextItems) t.Selected = 0;
  for (auto& o : plot.Objects) o.Selected = 0;
  plot.FirstSelectedText = -1;
}

int32_t NTextItemsSelected(const TMPR& plot) {
  return static_cast<int32_t>(
      std::count_if(plot.TextItems.begin(), plot.TextItems.end(), [](const auto& t) { return t.Selected != 0; }));
}

int32_t NObjectItemsSelected(const TMPR& plot) {
  return static_cast<int32_t>(
      std::count_if(plot.Objects.begin(), plot.Objects.end(), [](const auto& o) { return o.Selected != 0; }));
}

// Keeps the present choice while it is still selected among several; otherwise takes the selected
// item with the highest index, or -1 when there is none.
void SetFirstSelectedText(TMPR& plot) {
  const int32_t n = static_cast<int32_t>(plot.TextItems.size());
  int32_t& first = plot.FirstSelectedText;
  // The range tests come before the lookup, so an index left over from a longer list is never
  // used.
  if (NTextItemsSelected(plot) <= 1 || first >= n || (first >= 0 && !plot.TextItems[first].Selected)) first = -1;
  if (first < 0)
    for (int32_t i = n - 1; i >= 0; --i)
      if (plot.TextItems[i].Selected) {
        first = i;
        break;
      }
}

// Looks at every item instead of stopping at the first hit, so the last one under the point is
// returned, or -1. With Shift each item under the point is toggled.
int32_t InTextRect(TMPR& plot, TPixelPoint p, bool shift) {
  int32_t found = -1;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& t = plot.TextItems[i];
    TSmallRect r = t.Rect;
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) {
      std::swap(r.Top, r.Bottom);
      OffsetY(r, t.FontSize);
    }
    // A legend entry's line and symbol sample, drawn left of its text, is
    // part of what the user takes hold of.
    if (t.Orientation == 0 && t.LegendCurve >= 1 &&
        std::any_of(plot.Curves.begin(), plot.Curves.end(),
                    [&](const TPlotCurve& c) { return c.CurveNumber == t.LegendCurve; }))
      r.Left = static_cast<int16_t>(r.Left - kLegendSampleWidth);
    if (!InSmallRect(r, p)) continue;
    if (shift) {
      t.Selected = t.Selected ? 0 : 1;
    } else if (!t.Selected) {
      UnselectAllItems(plot);
      t.Selected = 1;
    }
    found = static_cast<int32_t>(i);
  }
  return found;
}

TPlotObjectHit OnObject(TMPR& plot, TPixelPoint p, bool shift) {
  TPlotObjectHit hit;
  // Runs from the end of the list, so of overlapping objects the later one is hit.
  for (int32_t i = static_cast<int32_t>(plot.Objects.size()) - 1; i >= 0; --i) {
    TDrawingObject& o = plot.Objects[i];
    uint8_t part = 0;
    bool handle = false;
    if (!HitObject(o, p, part, handle)) continue;
    // A handle works on one object, so the others are dropped even with Shift. That also clears
    // this object's flag, and the toggle below then sets it again.
    if (handle || (!o.Selected && !shift)) UnselectAllItems(plot);
    hit.Index = i;
    hit.Part = part;
    break;
  }
  if (hit.Index >= 0) {
    TDrawingObject& o = plot.Objects[hit.Index];
    o.Selected = shift ? (o.Selected ? 0 : 1) : 1;
  }
  return hit;
}

// Shifts the whole rectangle, so its size stays: -5 to 20 becomes 0 to 25.
void KeepOnPlot(TSmallRect& r) {
  if (r.Left < 0) OffsetX(r, -r.Left);
  if (r.Top < 0) OffsetY(r, -r.Top);
}

// Each item is held at the left and top edge on its own, so one that reaches it stops while the
// rest move on, and their spacing changes.
void MoveSelectedItems(TMPR& plot, int32_t dx, int32_t dy, bool objectsToo) {
  if (objectsToo)
    for (auto& o : plot.Objects)
      if (o.Selected) {
        OffsetX(o.Rect, dx), OffsetY(o.Rect, dy);
        KeepOnPlot(o.Rect);
      }
  for (auto& t : plot.TextItems)
    if (t.Selected) {
      OffsetX(t.Rect, dx), OffsetY(t.Rect, dy);
      KeepOnPlot(t.Rect);
    }
}

// Handles put their edges at the mouse position `m`; only the body parts use the step (dx, dy).
// Box edges may cross during the drag and are not sorted here.
void DragObjectPart(TDrawingObject& o, uint8_t part, TPixelPoint m, bool shift, int32_t dx, int32_t dy) {
  TSmallRect& r = o.Rect;
  // The proportions for Shift come from the rectangle as it was before this step.
  const TSmallRect was = r;
  const int16_t mx = I16(m.X), my = I16(m.Y);
  switch (part) {
    case hpLineStart:
    case hpLineEnd: {
      const bool start = part == hpLineStart;
      // The opposite end stays fixed, and Shift measures the direction from it.
      const int32_t fx = start ? r.Right : r.Left, fy = start ? r.Bottom : r.Top;
      int32_t x = m.X, y = m.Y;
      if (shift) {
        const int32_t ox = std::abs(m.X - fx), oy = std::abs(m.Y - fy);
        // Shift snaps to horizontal, diagonal or vertical. From a fixed end at (0, 0), the mouse
        // at (50, 20) gives y = 0, at (50, 40) it gives y = 50, and at (10, 40) it gives x = 0.
        if (ox > 2 * oy) {
          y = fy;
        } else if (2 * ox >= oy) {
          y = fy + (m.Y >= fy ? ox : -ox);
        } else {
          x = fx;
        }
      }
      (start ? r.Left : r.Right) = I16(x);
      (start ? r.Top : r.Bottom) = I16(y);
      return;
    }
    case hpTopLeft: r.Left = mx, r.Top = my; break;
    case hpTopMiddle: r.Top = my; break;
    case hpTopRight: r.Right = mx, r.Top = my; break;
    case hpRightMiddle: r.Right = mx; break;
    case hpBottomRight: r.Right = mx, r.Bottom = my; break;
    case hpBottomMiddle: r.Bottom = my; break;
    case hpBottomLeft: r.Left = mx, r.Bottom = my; break;
    case hpLeftMiddle: r.Left = mx; break;
    default:
      OffsetX(r, dx), OffsetY(r, dy);
      return;
  }
  if (!shift) return;
  const int32_t w0 = was.Right - was.Left, h0 = was.Bottom - was.Top;
  if (part == hpTopMiddle || part == hpBottomMiddle) {
    // The top and bottom handles change only the height, so the width follows: a 60 by 30 box
    // pulled to a height of 60 becomes 120 wide.
    if (h0 != 0) r.Right = I16(r.Left + std::lround(double(r.Bottom - r.Top) * w0 / h0));
    return;
  }
  if (w0 == 0) return;
  // For the other handles the height follows the width: 100 by 50 pulled to 150 wide becomes 75
  // high. The top corners keep the bottom edge in place, the rest keep the top.
  const int16_t h = Round16(double(r.Right - r.Left) * h0 / w0);
  if (part == hpTopLeft || part == hpTopRight)
    r.Top = I16(r.Bottom - h);
  else
    r.Bottom = I16(r.Top + h);
}

TSmallRect RubberLine(TPixelPoint start, TPixelPoint m, bool shift) {
  int32_t x = m.X, y = m.Y;
  if (shift) {
    const int32_t dx = m.X - start.X, dy = m.Y - start.Y;
    if (2 * std::abs(dy) < std::abs(dx)) {
      y = start.Y;
    } else if (2 * std::abs(dx) < std::abs(dy)) {
      x = start.X;
    } else {
      // The product is taken in 64 bits so that it can't overflow. It gives the diagonal its
      // direction: a move of (40, -30) ends 40 above the start. It is 0 only when the mouse has
      // not moved.
      const int32_t sign = (int64_t(dx) * dy > 0) - (int64_t(dx) * dy < 0);
      y = start.Y + std::abs(dx) * sign;
    }
  }
  return {I16(start.X), I16(start.Y), I16(x), I16(y)};
}

// With Shift the shorter travel sets both sides: a move of (30, 20) gives a 20 by 20 box. The
// result may have reversed edges, which NewPlotObject sorts for boxes.
TSmallRect RubberBox(TPixelPoint start, TPixelPoint m, bool shift) {
  TSmallRect r{I16(start.X), I16(start.Y), I16(m.X), I16(m.Y)};
  if (shift) {
    const int32_t dx = m.X - start.X, dy = m.Y - start.Y;
    if (std::abs(dx) < std::abs(dy))
      r.Bottom = I16(start.Y + dx);
    else
      r.Right = I16(start.X + dy);
  }
  return r;
}

TDrawingObject NewPlotObject(const TMPR& plot, uint8_t kind, const TSmallRect& rect, int16_t window) {
  TDrawingObject o = NewDrawingObject(plot.Objects, kind);
  o.Rect = kind == okLine ? rect : NormalizedRect(rect);
  o.Selected = 0;
  o.Locked = 0;
  o.Window = window;
  return o;
}

// Shifts the frame with all its text items and objects, selected or not, so their positions
// relative to each other stay.
void MovePlotArea(TMPR& plot, int32_t dx, int32_t dy) {
  for (auto& t : plot.TextItems) OffsetX(t.Rect, dx), OffsetY(t.Rect, dy);
  for (auto& o : plot.Objects) OffsetX(o.Rect, dx), OffsetY(o.Rect, dy);
  TSmallRect& r = plot.Descriptor.PlotRect;
  OffsetX(r, dx), OffsetY(r, dy);
  plot.Frame = {r.Left, r.Right, r.Bottom, r.Top};
}

// Expects PlotRect to hold the new frame and `old` the previous one. Distances are scaled from the
// new left and top, which fits a resize that moves only the right and bottom edges. With left at
// 100 and a width going from 400 to 800, text at 300 lands at 500.
void MapPlotText(TMPR& plot, const TSmallRect& old, bool ctrl) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  const double ow = old.Right - old.Left, oh = old.Bottom - old.Top;
  const double nw = r.Right - r.Left, nh = r.Bottom - r.Top;
  double k = 1;
  // Font sizes follow the root of the area ratio: doubling both sides gives 2, doubling the width
  // alone about 1.41. An empty frame leaves the factor at 1.
  if (ow * oh > 0 && nw * nh > 0) k = std::sqrt((nw * nh) / (ow * oh));
  if (!ctrl)
    for (auto& s : plot.Descriptor.ScaleSize) s = Round16(s * k);
  for (auto& t : plot.TextItems) {
    if (ow != 0) t.Rect.Left = Round16(r.Left + (t.Rect.Left - r.Left) * nw / ow);
    if (oh != 0) t.Rect.Top = Round16(r.Top + (t.Rect.Top - r.Top) * nh / oh);
    if (!ctrl) t.FontSize = Round16(t.FontSize * k);
    t.Rect.Right = 999;
    t.Rect.Bottom = 999;
  }
}

// Maps both corners, so objects stretch with the frame, whereas a text item has only its position
// mapped.
void MapObjects(TMPR& plot, const TSmallRect& old) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  const double ow = old.Right - old.Left, oh = old.Bottom - old.Top;
  const double nw = r.Right - r.Left, nh = r.Bottom - r.Top;
  if (ow == 0 || oh == 0) return;
  auto mx = [&](int16_t x) { return Round16(r.Left + (x - r.Left) * nw / ow); };
  auto my = [&](int16_t y) { return Round16(r.Top + (y - r.Top) * nh / oh); };
  for (auto& o : plot.Objects) {
    if (o.Kind > okPicture) continue;
    o.Rect = {mx(o.Rect.Left), my(o.Rect.Top), mx(o.Rect.Right), my(o.Rect.Bottom)};
  }
}

void FinishPlotResize(TMPR& plot, const TSmallRect& old, TPixelPoint m, bool ctrl) {
  TSmallRect& r = plot.Descriptor.PlotRect;
  // A corner dragged past the opposite one would give a negative frame, and
  // the symbol scaling below the root of a negative ratio.
  r.Right = I16(std::max<int32_t>(m.X, r.Left + kMinPlotFrame));
  r.Bottom = I16(std::max<int32_t>(m.Y, r.Top + kMinPlotFrame));
  plot.Frame = {r.Left, r.Right, r.Bottom, r.Top};
  // Both mappings read PlotRect as the new frame, so they must follow the change above.
  MapPlotText(plot, old, ctrl);
  MapObjects(plot, old);
  const double ow = old.Right - old.Left, oh = old.Bottom - old.Top;
  if (ow > 0 && oh > 0) {
    const double f = std::sqrt((r.Right - r.Left) / ow * ((r.Bottom - r.Top) / oh));
    // Symbols scale by the root of the area ratio within 4 to 18: at a factor of 2, size 6 becomes
    // 12 and size 10 stops at 18.
    for (auto& c : plot.Curves) c.SymbolSize = I16(std::clamp<long>(std::lround(c.SymbolSize * f), 4, 18));
  }
  int32_t left = r.Left;
  for (const auto& t : plot.TextItems) left = std::min<int32_t>({left, t.Rect.Left, t.Rect.Right});
  // Shrinking can push text past the left edge; everything then moves right by the shortfall, so a
  // text at -12 moves the whole plot by 12.
  if (left < 0) MovePlotArea(plot, -left, 0);
}

// Sorts the edges of the selected objects, aligns, then turns the lines back. The reference is
// copied after the sorting, so a selected anchor has its left and top first.
void DoAlign(TMPR& plot, int32_t horizontal, int32_t vertical) {
  for (auto& o : plot.Objects) {
    if (!o.Selected) continue;
    // Marks from an earlier run are cleared first, or a line could be turned round at the end
    // without having been sorted here.
    o.SwappedX = o.SwappedY = 0;
    if (o.Rect.Right < o.Rect.Left) {
      std::swap(o.Rect.Left, o.Rect.Right);
      if (o.Kind == okLine) o.SwappedX = 1;
    }
    if (o.Rect.Bottom < o.Rect.Top) {
      std::swap(o.Rect.Top, o.Rect.Bottom);
      if (o.Kind == okLine) o.SwappedY = 1;
    }
  }
  TSmallRect ref{};
  const int32_t a = plot.AnchorIndex;
  if (plot.AnchorKind == kAnchorObject) {
    if (a >= 0 && a < static_cast<int32_t>(plot.Objects.size())) ref = plot.Objects[a].Rect;
  } else if (a >= 0 && a < static_cast<int32_t>(plot.TextItems.size())) {
    ref = plot.TextItems[a].Rect;
  }
  // Placed is an int16; its low byte serves as the object's done mark.
  std::vector<uint8_t> objectDone(plot.Objects.size());
  std::vector<TAlignItem> items;
  for (auto& t : plot.TextItems)
    if (t.Selected) items.push_back({&t.Rect, &t.Reserved121[0], false});
  for (std::size_t i = 0; i < plot.Objects.size(); ++i)
    if (plot.Objects[i].Selected) items.push_back({&plot.Objects[i].Rect, &objectDone[i], plot.Objects[i].Locked != 0});
  // Both directions may run on the same list, because the spacing clears the done marks before it
  // starts.
  if (horizontal) AlignOneWay(items, ref, horizontal, true);
  if (vertical) AlignOneWay(items, ref, vertical, false);
  for (auto& t : plot.TextItems) t.Reserved121[0] = 0;
  for (auto& o : plot.Objects) {
    if (!o.Selected || o.Kind != okLine) continue;
    if (o.SwappedX) std::swap(o.Rect.Left, o.Rect.Right);
    if (o.SwappedY) std::swap(o.Rect.Top, o.Rect.Bottom);
    o.SwappedX = o.SwappedY = 0;
  }
}

// Text items and objects are appended to their undo lists while the descriptor and curves are
// replaced, so ClearUndo has to come first or earlier copies stay in the lists.
void MakeUndo(TPlotWorkingCopy& copy, uint8_t bits) {
  TMPR& p = copy.Plot;
  if (bits & kUndoText) {
    for (auto& t : p.TextItems) {
      t.Visibility = 0;
      p.UndoTextItems.push_back(t);
    }
    p.UndoBits |= kUndoText;
  }
  if (bits & kUndoObjects) {
    // A copy holds the picture bytes by value: a cut object's picture
    // survives in its undo copy.
    p.UndoObjects.insert(p.UndoObjects.end(), p.Objects.begin(), p.Objects.end());
    p.UndoBits |= kUndoObjects;
  }
  if (bits & kUndoPlot) {
    copy.UndoDescriptor = p.Descriptor;
    p.UndoCurves = p.Curves;
    for (auto& c : p.UndoCurves) {
      // Error values are dropped from the undo copy when their bars are off; the live curve keeps
      // its own.
      if (!c.XErrorBars) c.XErrors.clear();
      if (!c.YErrorBars) c.YErrors.clear();
    }
    p.UndoBits |= kUndoPlot;
  }
}

void ClearUndo(TPlotWorkingCopy& copy) {
  TMPR& p = copy.Plot;
  p.UndoTextItems.clear();
  p.UndoObjects.clear();
  p.UndoCurves.clear();
  // The saved descriptor stays in place, but with no bits set DoUndo doesn't read it.
  p.UndoBits = 0;
}

// Swaps rather than copies and leaves the bits set, so a second call brings the undone edit back.
void DoUndo(TPlotWorkingCopy& copy) {
  TMPR& p = copy.Plot;
  if (p.UndoBits & kUndoText) {
    std::swap(p.TextItems, p.UndoTextItems);
    // The anchor and first selected text are indexes into the list just swapped out, so they are
    // reset.
    UnselectAllItems(p);
  }
  if (p.UndoBits & kUndoObjects) {
    std::swap(p.Objects, p.UndoObjects);
    UnselectAllItems(p);
  }
  if (p.UndoBits & kUndoPlot) {
    std::swap(p.Descriptor, copy.UndoDescriptor);
    std::swap(p.Curves, p.UndoCurves);
    const TSmallRect& r = p.Descriptor.PlotRect;
    // Frame is not part of the swap and has to be derived again from the restored PlotRect.
    p.Frame = {r.Left, r.Right, r.Bottom, r.Top};
    UnselectAllItems(p);
  }
}

}  // namespace kyv
