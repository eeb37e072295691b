// Hit tests of a Diagram window: object grips and bodies, text items, hot
// areas and the selection band, as pure geometry on the lists.

#include "diagram/diagram_hit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kyv {
namespace {

// Finds what lies under a point of a Diagram window and carries out the drags, scaling and window
// deletions that follow. ObjectAt names the object and the part of it that was hit, and
// DragHitObject takes that hit kind to decide which edges move. Rectangles are half open, so the
// right and bottom edges lie outside, and edges that may be reversed are put in order before they
// are tested. Windows are numbered by hot area: the one at index k opens window k + 1, and its
// AccessedFrom is the window it lies in, which is why deleting one renumbers the rest.
bool InRect(int32_t l, int32_t t, int32_t r, int32_t b, TPixelPoint p) {
  return l <= p.X && p.X < r && t <= p.Y && p.Y < b;
}

TRect Normalised(const TSmallRect& s) {
  return {std::min<int32_t>(s.Left, s.Right), std::min<int32_t>(s.Top, s.Bottom),
          std::max<int32_t>(s.Left, s.Right), std::max<int32_t>(s.Top, s.Bottom)};
}

// Pixel centres against the region's outline, as a GDI region holds them.
bool InEllipse(const TRect& r, TPixelPoint p) {
  const double a = (r.Right - r.Left) / 2.0, b = (r.Bottom - r.Top) / 2.0;
  // An empty box holds no point, and the divisions below need both half axes above zero.
  if (a <= 0 || b <= 0) return false;
  // In a box of 0 to 10 both ways, pixel (0,4) gives -0.9 and -0.1, a sum of 0.82 and a hit; the
  // corner pixel (0,0) gives 1.62 and misses.
  const double dx = (p.X + 0.5 - (r.Left + a)) / a, dy = (p.Y + 0.5 - (r.Top + b)) / b;
  return dx * dx + dy * dy <= 1.0;
}

bool InRoundRect(const TRect& r, int32_t size, TPixelPoint p) {
  if (!InRect(r.Left, r.Top, r.Right, r.Bottom, p)) return false;
  // `size` is the full width and height of the corner ellipse, limited to the box: 20 in a box of
  // 30 by 12 gives 20 by 12. A size of 0 leaves plain corners.
  const int32_t w = std::min(size, r.Right - r.Left), h = std::min(size, r.Bottom - r.Top);
  if (w <= 0 || h <= 0) return true;
  // Only the four corner squares can miss: test p against the corner's ellipse.
  const bool left = p.X < r.Left + w / 2, right = p.X >= r.Right - w / 2;
  const bool top = p.Y < r.Top + h / 2, bottom = p.Y >= r.Bottom - h / 2;
  if (!((left || right) && (top || bottom))) return true;
  // The ellipse is set against the box's own corner. With the 20 by 12 ellipse above, point (1,1)
  // gives -0.85 and -0.75, a sum of 1.285, and falls outside the rounding.
  const int32_t cl = left ? r.Left : r.Right - w, ct = top ? r.Top : r.Bottom - h;
  return InEllipse({cl, ct, cl + w, ct + h}, p);
}

// The far side is excluded: 3 and 4 cover the seven pixels from x - 3 to x + 3, while 3 and 3 stop
// at x + 2.
bool NearPoint(int32_t x, int32_t y, int32_t before, int32_t after, TPixelPoint p) {
  return InRect(x - before, y - before, x + after, y + after, p);
}

// A group's members lie where the group does, so they travel with it.
void OffsetObjectAndMembers(TDiagramObject& o, int32_t dx, int32_t dy) {
  OffsetSmallRect(o.Rect, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
  for (auto& member : o.Members) OffsetObjectAndMembers(member, dx, dy);
  for (auto& item : o.MemberItems)
    OffsetSmallRect(item.Rect, static_cast<int16_t>(dx), static_cast<int16_t>(dy));
}

}  // namespace

// Searches from the end of the list, so the object in front wins. Grips are tried before the body
// of the same object, as they overlap it.
TObjectHit ObjectAt(const std::vector<TDiagramObject>& objects, int32_t window, TPixelPoint p,
                    bool shift) {
  TObjectHit hit;
  for (std::size_t k = objects.size(); k-- > 0;) {
    const TDiagramObject& o = objects[k];
    if (o.Window != window) continue;
    const auto index = static_cast<int32_t>(k);
    const TSmallRect& s = o.Rect;
    if (o.Kind == 0) {
      if (NearPoint(s.Left, s.Top, 3, 3, p) || NearPoint(s.Right, s.Bottom, 3, 3, p)) {
        hit.Kind = NearPoint(s.Left, s.Top, 3, 3, p) ? hkLineStart : hkLineEnd;
        hit.Index = index;
        hit.ClearSelection = true;
        return hit;
      }
      const TRect line = Normalised(s);
      TRect box = line;
      // A level or upright line has an empty box, which would hold no point at all, so thin boxes
      // are widened by two pixels on each side.
      if (box.Right - box.Left < 4) { box.Left -= 2; box.Right += 2; }
      if (box.Bottom == box.Top) { box.Top -= 2; box.Bottom += 2; }
      if (!InRect(box.Left, box.Top, box.Right, box.Bottom, p)) continue;
      // A line this narrow is tested by its distance in x, which also keeps a width of zero out of
      // the division below.
      if (line.Right - line.Left < 3) {
        if (std::abs(p.X - line.Left) > 2) { hit.Beep = true; continue; }
      } else {
        // Height of the line at the pointer's x, computed from the ends as stored so that either
        // direction works. On (0,0) to (100,50), x = 40 gives 20: a pointer at y = 23 hits, one at
        // 25 misses.
        const int32_t y0 = s.Top + (p.X - s.Left) * (s.Bottom - s.Top) / (s.Right - s.Left);
        if (std::abs(y0 - p.Y) > 4) continue;
      }
      hit.Index = index;
      hit.Kind = hkLineBody;
      // A line already selected, or Shift held, leaves the present selection alone.
      hit.ClearSelection = !o.Selected && !shift;
      return hit;
    }
    if (o.Kind == 1 || o.Kind == 2 || o.Kind == 3 || o.Kind == kFormattedTextObject) {
      const int32_t mx = (s.Left + s.Right) / 2, my = (s.Top + s.Bottom) / 2;
      // Listed clockwise from the top left, in the order of the hkGrip values, because the kind is
      // computed as hkGripTopLeft + g. The edges are used as stored, so a grip of a reversed box
      // still names the edge that DragHitObject will set.
      const TPixelPoint grips[8] = {{s.Left, s.Top}, {mx, s.Top},        {s.Right, s.Top},
                                    {s.Right, my},   {s.Right, s.Bottom}, {mx, s.Bottom},
                                    {s.Left, s.Bottom}, {s.Left, my}};
      for (int32_t g = 0; g < 8; ++g) {
        if (NearPoint(grips[g].X, grips[g].Y, 3, 4, p)) {
          hit.Index = index;
          hit.Kind = hkGripTopLeft + g;
          hit.ClearSelection = true;
          return hit;
        }
      }
      const TRect r = Normalised(s);
      bool inside = false;
      switch (o.Kind) {
        case 1: inside = InRoundRect(r, o.Size, p); hit.Kind = hkRectBody; break;
        case 2: inside = InEllipse(r, p); hit.Kind = hkEllipseBody; break;
        case 3: inside = InRect(r.Left, r.Top, r.Right, r.Bottom, p); hit.Kind = hkPictureBody; break;
        default: inside = InRect(r.Left, r.Top, r.Right, r.Bottom, p); hit.Kind = hkFormattedTextBody;
      }
      if (!inside) continue;
      hit.Index = index;
      hit.ClearSelection = o.Kind == kFormattedTextObject || (!o.Selected && !shift);
      return hit;
    }
  }
  // Nothing was hit: Index was never set, and Kind is overwritten because a box that was tried and
  // missed has left its own there.
  hit.Kind = hkLineBody;
  return hit;
}

// The item nearest the end of the list wins where several overlap; the result is its index, or -1.
int32_t TextItemIndexAt(const std::vector<TDiagramTextItem>& items, int32_t window, TPixelPoint p) {
  for (std::size_t k = items.size(); k-- > 0;) {
    const TDiagramTextItem& item = items[k];
    if (item.Window == window &&
        InRect(item.Rect.Left, item.Rect.Top, item.Rect.Right, item.Rect.Bottom, p))
      return static_cast<int32_t>(k);
  }
  return -1;
}

// Returns the number of the window the area opens, its index plus one, not the index itself. The
// loop runs on after a match, so the last of several overlapping areas counts. Ctrl and Shift
// together reach disabled areas too.
int32_t HotAreaAt(const std::vector<THotArea>& areas, int32_t window, TPixelPoint p,
                  bool ctrlAndShift, bool printing) {
  if (printing) return -1;
  int32_t found = -1;
  for (std::size_t k = 0; k < areas.size(); ++k) {
    const THotArea& a = areas[k];
    if (a.AccessedFrom != window || !(a.Enabled || ctrlAndShift)) continue;
    if (InRect(a.Area.Left, a.Area.Top, a.Area.Right, a.Area.Bottom, p))
      found = static_cast<int32_t>(k) + 1;
  }
  return found;
}

TRect BandRect(int32_t x0, int32_t y0, int32_t x, int32_t y) {
  return {std::min(x0, x), std::min(y0, y), std::max(x0, x), std::max(y0, y)};
}

// Touching edges count as within. A line stored from (10,10) to (2,2) lies within a band of 0 to
// 10 both ways.
bool RectWithin(const TSmallRect& s, const TRect& r) {
  const TRect n = Normalised(s);
  return r.Left <= n.Left && n.Right <= r.Right && r.Top <= n.Top && n.Bottom <= r.Bottom;
}

namespace {

struct TDeletion {
  TDiagramModel& D;
  std::vector<int32_t> Ids;      // parallel to HotAreas: stable names while positions move
  std::vector<uint8_t> Marked;   // parallel: deletion under way
  std::vector<int32_t> Original; // parallel: window number before any deletion
  std::vector<int32_t> Deleted;

  // Valid only while the id is still listed; Tree asks for its own id until One has removed it.
  std::size_t Position(int32_t id) const {
    return static_cast<std::size_t>(std::find(Ids.begin(), Ids.end(), id) - Ids.begin());
  }

  // Deletes the windows reached from this one before the window itself, one child at a time,
  // searching afresh after each.
  void Tree(int32_t id) {
    // Marked before the children are looked up, so areas that reach each other in a circle do not
    // recurse without end.
    Marked[Position(id)] = 1;
    for (;;) {
      // Worked out again on every pass, since deleting a child at a lower position moves this
      // window down by one.
      const auto n = static_cast<int32_t>(Position(id)) + 1;
      std::size_t next = D.HotAreas.size();
      for (std::size_t k = 0; k < D.HotAreas.size(); ++k)
        if (D.HotAreas[k].AccessedFrom == n && !Marked[k]) { next = k; break; }
      if (next == D.HotAreas.size()) break;
      Tree(Ids[next]);
    }
    One(Position(id));
  }

  void One(std::size_t k) {
    const auto n = static_cast<int16_t>(k + 1);
    // The window's own entries must go before the numbers above it drop; the other way round, the
    // entries of window n + 1 would become n and be erased as well.
    std::erase_if(D.TextItems, [n](const TDiagramTextItem& i) { return i.Window == n; });
    std::erase_if(D.Objects, [n](const TDiagramObject& o) { return o.Window == n; });
    for (auto& i : D.TextItems) if (i.Window > n) --i.Window;
    for (auto& o : D.Objects) if (o.Window > n) --o.Window;
    for (auto& a : D.HotAreas) if (a.AccessedFrom > n) --a.AccessedFrom;
    // Reports the number from before any deletion. If window 1 is reached from window 2, deleting
    // window 2 removes 1 first and then 2, which is numbered 1 by then, and the list reads 1, 2.
    Deleted.push_back(Original[k]);
    D.HotAreas.erase(D.HotAreas.begin() + static_cast<std::ptrdiff_t>(k));
    // ChildWindows may be shorter than HotAreas, so its entry is removed only where there is one.
    if (D.ChildWindows.size() > k) D.ChildWindows.erase(D.ChildWindows.begin() + static_cast<std::ptrdiff_t>(k));
    Ids.erase(Ids.begin() + static_cast<std::ptrdiff_t>(k));
    Marked.erase(Marked.begin() + static_cast<std::ptrdiff_t>(k));
    Original.erase(Original.begin() + static_cast<std::ptrdiff_t>(k));
  }
};

}  // namespace

// Returns the former numbers of the deleted windows, children before parents; an index out of
// range changes nothing and gives an empty list.
std::vector<int32_t> DeleteHotAreaTree(TDiagramModel& diagram, std::size_t index) {
  if (index >= diagram.HotAreas.size()) return {};
  TDeletion d{diagram, {}, {}, {}, {}};
  for (std::size_t k = 0; k < diagram.HotAreas.size(); ++k) {
    d.Ids.push_back(static_cast<int32_t>(k));
    d.Marked.push_back(0);
    d.Original.push_back(static_cast<int32_t>(k) + 1);
  }
  d.Tree(static_cast<int32_t>(index));
  return d.Deleted;
}

bool AccessedFromMakesLoop(const std::vector<THotArea>& areas, std::size_t index, int32_t window) {
  // Walk up from the chosen window; reaching the hot area's own window is a loop.
  const auto own = static_cast<int32_t>(index) + 1;
  // The step limit ends the walk when it enters a circle that does not include this area. With
  // window 3 reached from 2 and 2 from 1, choosing 3 for the first area walks 3, 2, 1 and reports
  // a loop.
  for (std::size_t steps = 0; window > 0 && steps <= areas.size(); ++steps) {
    if (window == own) return true;
    if (static_cast<std::size_t>(window) > areas.size()) return false;
    window = areas[static_cast<std::size_t>(window) - 1].AccessedFrom;
  }
  return window == own;
}

void MoveSelectedTextItems(std::vector<TDiagramTextItem>& items, int32_t window, int32_t dx,
                           int32_t dy) {
  for (auto& item : items) {
    if (item.Window != window || !item.Selected || !item.Movable) continue;
    TSmallRect& r = item.Rect;
    // Taken before the edges change, so an item stopped at the window's left or top border keeps
    // its size.
    const int32_t width = r.Right - r.Left, height = r.Bottom - r.Top;
    int32_t left = r.Left + dx, top = r.Top + dy;
    left = std::max(left, 0);
    top = std::max(top, 0);
    // An unmeasured item keeps its mark so the next paint measures it.
    const bool unmeasured = r.Right == kUnmeasured;
    r.Left = static_cast<int16_t>(left);
    r.Top = static_cast<int16_t>(top);
    r.Right = unmeasured ? kUnmeasured : static_cast<int16_t>(left + width);
    r.Bottom = unmeasured ? kUnmeasured : static_cast<int16_t>(top + height);
  }
}

// Locked objects stay, and groups take their members along. Unlike text items, objects are not
// stopped at zero.
void MoveSelectedObjects(std::vector<TDiagramObject>& objects, int32_t window, int32_t dx,
                         int32_t dy) {
  for (auto& o : objects)
    if (o.Window == window && o.Selected && !o.Locked) OffsetObjectAndMembers(o, dx, dy);
}

// The tighter direction decides, with 15 pixels left free in each: an extent of 400 by 200 in a
// client area of 815 by 315 gives 2 and 1.5, so 1.5. An empty extent gives 0, on which
// ScaleWindowContents does nothing.
double FitScale(const TRect& extent, int32_t clientWidth, int32_t clientHeight) {
  const int32_t w = extent.Right - extent.Left, h = extent.Bottom - extent.Top;
  if (w <= 0 || h <= 0) return 0;
  return std::min(static_cast<double>(clientWidth - 15) / w, static_cast<double>(clientHeight - 15) / h);
}

void ScaleWindowContents(TDiagramModel& diagram, int32_t window, double s, const TRect& extent,
                         bool onlyExtent) {
  if (s <= 0 || onlyExtent) return;
  const auto scaled = [s](int32_t v) { return static_cast<int32_t>(std::nearbyint(v * s)); };
  // The extent's corner is scaled and rounded like any other point and then taken off, so it lands
  // exactly on (0,0).
  const int32_t left = scaled(extent.Left), top = scaled(extent.Top);
  const auto x = [&](int32_t v) { return static_cast<int16_t>(scaled(v) - left); };
  const auto y = [&](int32_t v) { return static_cast<int16_t>(scaled(v) - top); };
  for (auto& item : diagram.TextItems) {
    if (item.Window != window) continue;
    // The font size changes as well, so the old width and height no longer hold and the item is
    // marked for measuring.
    item.Rect = {x(item.Rect.Left), y(item.Rect.Top), kUnmeasured, kUnmeasured};
    item.FontSize = static_cast<int16_t>(std::max(6, scaled(item.FontSize)));
  }
  for (auto& o : diagram.Objects) {
    if (o.Window != window) continue;
    o.Rect = {x(o.Rect.Left), y(o.Rect.Top), x(o.Rect.Right), y(o.Rect.Bottom)};
    // Line size is kept between 1 and 10, so strong shrinking cannot bring it to zero.
    if (o.Kind == 0) o.Size = static_cast<int16_t>(std::clamp(scaled(o.Size), 1, 10));
  }
  for (auto& a : diagram.HotAreas) {
    if (a.AccessedFrom != window) continue;
    a.Area = {x(a.Area.Left), y(a.Area.Top), x(a.Area.Right), y(a.Area.Bottom)};
  }
}

// Line ends and grips go to the pointer itself and ignore dx and dy; for any other hit kind the
// object moves by dx and dy.
void DragHitObject(TDiagramObject& object, int32_t hitKind, TPixelPoint pointer, int32_t dx,
                   int32_t dy, bool shift) {
  TSmallRect& r = object.Rect;
  const auto s16 = [](int32_t v) { return static_cast<int16_t>(v); };
  if (hitKind == hkLineStart || hitKind == hkLineEnd) {
    const bool start = hitKind == hkLineStart;
    // The end that stays put, from which Shift measures level, upright or 45 degrees.
    const int32_t ox = start ? r.Right : r.Left, oy = start ? r.Bottom : r.Top;
    int32_t x = pointer.X, y = pointer.Y;
    if (shift) {
      const int32_t ddx = x - ox, ddy = y - oy;
      if (2 * std::abs(ddy) < std::abs(ddx)) y = oy;
      else if (2 * std::abs(ddx) < std::abs(ddy)) x = ox;
      else y = oy + (ddy < 0 ? -std::abs(ddx) : std::abs(ddx));  // toward the pointer
    }
    if (start) { r.Left = s16(x); r.Top = s16(y); } else { r.Right = s16(x); r.Bottom = s16(y); }
    return;
  }
  // Relies on the grip kinds being consecutive, as ObjectAt does when it computes them.
  if (hitKind >= hkGripTopLeft && hitKind <= hkGripLeft) {
    const int32_t px = pointer.X, py = pointer.Y;
    switch (hitKind) {
      case hkGripTopLeft: r.Left = s16(px); r.Top = s16(py); break;
      case hkGripTop: r.Top = s16(py); break;
      case hkGripTopRight: r.Right = s16(px); r.Top = s16(py); break;
      case hkGripRight: r.Right = s16(px); break;
      case hkGripBottomRight: r.Right = s16(px); r.Bottom = s16(py); break;
      case hkGripBottom: r.Bottom = s16(py); break;
      case hkGripBottomLeft: r.Left = s16(px); r.Bottom = s16(py); break;
      default: r.Left = s16(px); break;
    }
    const double ratio = object.AspectRatio;
    if (shift && ratio > 0) {
      // AspectRatio is height over width. Top corner grips adjust Top, the top and bottom grips
      // adjust Right, and the others adjust Bottom: at 0.5, a right grip pulled to a width of 80
      // gives a height of 40.
      const auto scaled = [](double v) { return static_cast<int32_t>(std::lround(v)); };
      if (hitKind == hkGripTopLeft || hitKind == hkGripTopRight)
        r.Top = s16(r.Bottom - scaled((r.Right - r.Left) * ratio));
      else if (hitKind == hkGripTop || hitKind == hkGripBottom)
        r.Right = s16(r.Left + scaled((r.Bottom - r.Top) / ratio));
      else
        r.Bottom = s16(r.Top + scaled((r.Right - r.Left) * ratio));
    }
    return;
  }
  OffsetObjectAndMembers(object, dx, dy);
}

}  // namespace kyv
