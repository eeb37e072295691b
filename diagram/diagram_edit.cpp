// The Diagram's edit commands on the shared lists: new lines and boxes,
// grouping, stacking order and alignment.

#include "diagram/diagram_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/text_letters.h"
#include "diagram/diagram_input.h"
#include "model/program_units.h"

namespace kyv {

namespace {

// Edits the Diagram's two shared lists, Objects and TextItems, in place. Grouping, moving and
// deleting pick an entry by its window number and Selected flag, and an entry's position in its
// list is its stacking order. Grouping moves entries out of both lists into one picture object,
// and ungrouping hands them back. Alignment first puts reversed edges in order, then shifts or
// spaces the rectangles, then gives lines their direction back. The export functions work in
// pairs: a call with `on` set saves each Rect, and a later call with it clear restores it.
int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

// Both edges take the same shift, so the width stays; the sums are computed in 32 bits and cut
// back to the field's 16.
void OffsetX(TSmallRect& r, int32_t dx) {
  r.Left = S16(r.Left + dx);
  r.Right = S16(r.Right + dx);
}

void OffsetY(TSmallRect& r, int32_t dy) {
  r.Top = S16(r.Top + dy);
  r.Bottom = S16(r.Bottom + dy);
}

}  // namespace

// The search runs from the end of the list, so the line nearest the end serves as the pattern, and
// a change of stacking order can change which one that is. With no line at all the fixed defaults
// below apply.
TDrawingObject NewLineObject(const std::vector<TDrawingObject>& objects, int16_t window) {
  TDrawingObject o;
  const auto last = std::find_if(objects.rbegin(), objects.rend(),
                                 [](const TDrawingObject& x) { return x.Kind == okLine; });
  if (last != objects.rend()) {
    // The copy brings the old Rect along too, so the new line holds the earlier line's place until
    // it is given its own.
    o = *last;
    o.Selected = 0;
  } else {
    o.Kind = okLine;
    o.LineType = 1;
    o.LineColor = 0;
    o.FillColor = 0xFFFFFF;
    o.Size = 3;
    o.SingleArrow = 1;
    o.AspectRatio = 1.0F;
  }
  o.Window = window;
  return o;
}

TDrawingObject NewBoxObject(const std::vector<TDrawingObject>& objects, uint8_t kind,
                            int16_t window) {
  TDrawingObject o;
  const auto last = std::find_if(objects.rbegin(), objects.rend(), [&](const TDrawingObject& x) {
    return x.Kind == kind && x.Window == window;
  });
  if (last != objects.rend()) {
    o = *last;
    o.Selected = 0;
    // The pattern may be a picture that is a group; without clearing both lists the new object
    // would carry copies of that group's members.
    o.Members.clear();
    o.MemberItems.clear();
  } else {
    o.Kind = kind;
    o.LineType = 1;
    o.LineColor = 0;
    o.FillColor = 0xFFFFFF;
    o.SingleArrow = 1;
    o.Size = 0;
    o.AspectRatio = 1.0F;
  }
  o.Window = window;
  return o;
}

// Compares the two distances with a factor of two. From (0,0), an end at (10,4) gives 8 < 10 and
// becomes level at (10,0), while (10,-7) passes neither test and goes to 45 degrees at (10,-10).
TPixelPoint ConstrainLineEnd(TPixelPoint start, TPixelPoint end) {
  const int32_t dx = end.X - start.X, dy = end.Y - start.Y;
  if (2 * std::abs(dy) < std::abs(dx)) return {end.X, start.Y};
  if (2 * std::abs(dx) < std::abs(dy)) return {start.X, end.Y};
  // The sign is 1 when dx and dy point the same way, so dx * sign has the length of dx and the
  // direction of dy.
  const int32_t sign = (dx < 0) == (dy < 0) ? 1 : -1;
  return {end.X, start.Y + dx * sign};
}

// The shorter distance sets both sides: from (0,0), an end at (30,20) gives (20,20).
TPixelPoint ConstrainBoxEnd(TPixelPoint start, TPixelPoint end) {
  const int32_t dx = end.X - start.X, dy = end.Y - start.Y;
  if (std::abs(dx) < std::abs(dy)) return {end.X, start.Y + dx};
  return {start.X + dy, end.Y};
}

// Splits both lists into entries kept and entries taken, so each side keeps its order. The taken
// ones are moved, not copied, and live on only inside the group until UngroupSelection returns
// them.
int32_t GroupSelection(TDiagramModel& d, int16_t window) {
  TDrawingObject group;
  // Starts inside out, so the first rectangle widened in replaces the left and top values.
  TSmallRect box{32766, 32766, 0, 0};
  // Both edges enter each minimum and maximum because a line drawn leftwards or upwards has Right
  // below Left or Bottom below Top.
  const auto widen = [&box](const TSmallRect& r) {
    box.Left = std::min({box.Left, r.Left, r.Right});
    box.Top = std::min({box.Top, r.Top, r.Bottom});
    box.Right = std::max({box.Right, r.Left, r.Right});
    box.Bottom = std::max({box.Bottom, r.Top, r.Bottom});
  };
  std::vector<TDrawingObject> keptObjects;
  for (TDrawingObject& o : d.Objects) {
    // The window and flag are tested and the Rect is read before the move, since the entry must
    // not be relied on afterwards.
    if (o.Window == window && o.Selected) {
      widen(o.Rect);
      group.Members.push_back(std::move(o));
    } else {
      keptObjects.push_back(std::move(o));
    }
  }
  std::vector<TDiagramTextItem> keptItems;
  std::vector<TDiagramTextItem> memberItems;
  for (TDiagramTextItem& item : d.TextItems) {
    if (item.Window == window && item.Selected) memberItems.push_back(std::move(item));
    else keptItems.push_back(std::move(item));
  }
  if (group.Members.empty() && memberItems.empty()) {
    // Nothing was selected: every entry went back to its list in order.
    d.Objects = std::move(keptObjects);
    d.TextItems = std::move(keptItems);
    return -1;
  }
  TDrawingObject marker;
  marker.Kind = okGroupMarker;
  // At this point the box covers the drawing members alone; the text items widen it only after the
  // marker took its copy.
  marker.Rect = box;
  marker.Window = window;
  marker.LineType = 0;
  marker.FillColor = 0;
  // The marker must follow the last real member, because UngroupSelection stops reading Members
  // when it meets one.
  group.Members.push_back(marker);
  for (const TDiagramTextItem& item : memberItems) {
    TSmallRect r = item.Rect;
    // An item not yet measured still counts with its left and top.
    if (r.Right >= kUnmeasured) r.Right = r.Left;
    if (r.Bottom >= kUnmeasured) r.Bottom = r.Top;
    widen(r);
  }
  group.MemberItems = std::move(memberItems);
  group.Kind = okPicture;
  group.LineType = 0;
  group.FillColor = 0;
  group.Rect = box;
  group.Window = window;
  group.AspectRatio = 1.0F;
  group.Selected = 1;
  // Everything left in the lists is unselected in every window, which leaves the new group as the
  // one selected entry.
  for (auto& o : keptObjects) o.Selected = 0;
  for (auto& item : keptItems) item.Selected = 0;
  d.Objects = std::move(keptObjects);
  d.TextItems = std::move(keptItems);
  d.Objects.push_back(std::move(group));
  return static_cast<int32_t>(d.Objects.size()) - 1;
}

// The groups are lifted into a vector of their own first, so members can be appended to Objects
// without disturbing the loop that reads them.
int32_t UngroupSelection(TDiagramModel& d, int16_t window) {
  int32_t count = 0;
  std::vector<TDrawingObject> groups;
  std::vector<TDrawingObject> kept;
  for (TDrawingObject& o : d.Objects) {
    if (o.Window == window && o.Selected && o.IsGroup()) groups.push_back(std::move(o));
    else kept.push_back(std::move(o));
  }
  d.Objects = std::move(kept);
  for (TDrawingObject& group : groups) {
    ++count;
    for (TDrawingObject& member : group.Members) {
      // The marker only closes the member list and is dropped together with the emptied group.
      if (member.Kind == okGroupMarker) break;
      // The members take the window the group is in now, which need not be the one they were
      // grouped in.
      member.Window = window;
      d.Objects.push_back(std::move(member));
    }
    for (TDiagramTextItem& item : group.MemberItems) {
      item.Window = window;
      d.TextItems.push_back(std::move(item));
    }
  }
  return count;
}

// The end of a list is its front, which is also where the hit tests begin to look.
void MoveInZOrder(TDiagramModel& d, int16_t window, TZOrder how) {
  const auto moveIn = [how](auto& list, std::size_t k) {
    const std::size_t n = list.size();
    std::size_t to = k;
    switch (how) {
      case TZOrder::Forward: to = k + 1 < n ? k + 1 : k; break;
      case TZOrder::ToFront: to = n - 1; break;
      case TZOrder::Backward: to = k > 0 ? k - 1 : k; break;
      case TZOrder::ToBack: to = 0; break;
    }
    // `to` is the final position, so the entry is taken out before it is put back. In A B C D,
    // moving B forward gives to = 2; without B the list is A C D, and inserting at 2 gives A C B
    // D.
    auto entry = std::move(list[k]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
  };
  // `object` remembers the last selected index and is used only if the count proves it to be the
  // sole one. The text items are looked at whenever the object count is not one.
  int32_t objects = 0;
  std::size_t object = 0;
  for (std::size_t k = 0; k < d.Objects.size(); ++k)
    if (d.Objects[k].Window == window && d.Objects[k].Selected) ++objects, object = k;
  if (objects == 1) {
    moveIn(d.Objects, object);
    return;
  }
  int32_t items = 0;
  std::size_t item = 0;
  for (std::size_t k = 0; k < d.TextItems.size(); ++k)
    if (d.TextItems[k].Window == window && d.TextItems[k].Selected) ++items, item = k;
  if (items == 1) moveIn(d.TextItems, item);
}

namespace {

// One direction of the alignment: the edges of a rectangle along x or y.
struct TAxis {
  bool Horizontal;
  int32_t Low(const TSmallRect& r) const { return Horizontal ? r.Left : r.Top; }
  int32_t High(const TSmallRect& r) const { return Horizontal ? r.Right : r.Bottom; }
  void Move(TSmallRect& r, int32_t by) const { Horizontal ? OffsetX(r, by) : OffsetY(r, by); }
};

// Keeps the lowest and the last entry about where they are and sets the low edges of those between
// at equal steps. Low edges at 0, 10 and 100 give a step of 50 and end at 0, 50 and 100.
void SpaceEqually(TDiagramModel& d, int16_t window, const TAxis& axis) {
  std::vector<TDiagramTextItem*> items;
  std::vector<TDrawingObject*> objects;
  for (auto& item : d.TextItems)
    if (item.Window == window && item.Selected) item.Placed = 0, items.push_back(&item);
  for (auto& o : d.Objects)
    if (o.Window == window && o.Selected) o.Placed = 0, objects.push_back(&o);
  const auto n = static_cast<int32_t>(items.size() + objects.size());
  if (n < 2) return;
  int32_t start = std::numeric_limits<int32_t>::max();
  int32_t highest = std::numeric_limits<int32_t>::min();
  int32_t last = 0;
  const auto consider = [&](const TSmallRect& r) {
    start = std::min(start, axis.Low(r));
    // `last` is the low edge of the entry that reaches furthest, not the greatest low edge; on a
    // tie the first one considered counts, and text items come before objects.
    if (axis.High(r) > highest) highest = axis.High(r), last = axis.Low(r);
  };
  for (auto* item : items) consider(item->Rect);
  for (auto* o : objects) consider(o->Rect);
  // Whole division: a span of 100 over four entries gives 33, so the last lands on 99. The return
  // above for fewer than two entries keeps the divisor from being zero.
  const int32_t step = (last - start) / (n - 1);
  int32_t position = start;
  for (int32_t k = 0; k < n; ++k) {
    TSmallRect* next = nullptr;
    int16_t* mark = nullptr;
    // Each round takes the lowest entry not yet placed from both lists together. Placed keeps one
    // that has already moved from being picked again at its new position.
    int32_t best = std::numeric_limits<int32_t>::max();
    for (auto* item : items)
      if (!item->Placed && axis.Low(item->Rect) < best)
        best = axis.Low(item->Rect), next = &item->Rect, mark = &item->Placed;
    for (auto* o : objects)
      if (!o->Placed && axis.Low(o->Rect) < best)
        best = axis.Low(o->Rect), next = &o->Rect, mark = &o->Placed;
    if (!next) break;
    axis.Move(*next, position - axis.Low(*next));
    *mark = 1;
    position += step;
  }
}

// Shifts each selected entry by the distance between its own edge or centre and that of the
// reference, so sizes stay. Locked objects are left where they are.
void AlignEdges(TDiagramModel& d, int16_t window, const TAxis& axis, int32_t how,
                const TSmallRect& reference) {
  const auto target = [&](const TSmallRect& r) {
    switch (how) {
      case 1: return axis.Low(reference) - axis.Low(r);
      case 2: return axis.High(reference) - axis.High(r);
      default:
        // Each centre is halved separately in whole numbers: a reference of 10 to 31 has centre
        // 20, an entry of 0 to 11 has 5, so it moves by 15 to 15..26.
        return (axis.Low(reference) + axis.High(reference)) / 2 - (axis.Low(r) + axis.High(r)) / 2;
    }
  };
  for (auto& item : d.TextItems)
    if (item.Window == window && item.Selected) axis.Move(item.Rect, target(item.Rect));
  for (auto& o : d.Objects)
    if (o.Window == window && o.Selected && !o.Locked) axis.Move(o.Rect, target(o.Rect));
}

}  // namespace

void AlignSelection(TDiagramModel& d, int16_t window, int32_t horizontal, int32_t vertical,
                    TAlignAnchor& anchor) {
  for (auto& o : d.Objects) {
    if (!o.Selected) continue;
    // Left fills the low half and Top the high half of one number. Going through uint16_t keeps
    // the sign bits of a negative Left out of Top's half: Left -1 with Top 2 packs to 0x0002FFFF.
    o.SavedRect = {static_cast<int32_t>(static_cast<uint16_t>(o.Rect.Left)) |
                       (static_cast<int32_t>(o.Rect.Top) << 16),
                   static_cast<int32_t>(static_cast<uint16_t>(o.Rect.Right)) |
                       (static_cast<int32_t>(o.Rect.Bottom) << 16)};
    // TAxis reads Left and Top as the low edges, so reversed ones are exchanged first. Only a line
    // is marked for turning back, because its edges also say which end is the start.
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
  const auto firstItem = [&]() -> int32_t {
    for (std::size_t k = 0; k < d.TextItems.size(); ++k)
      if (d.TextItems[k].Window == window && d.TextItems[k].Selected) return static_cast<int32_t>(k);
    return -1;
  };
  const auto firstObject = [&]() -> int32_t {
    for (std::size_t k = 0; k < d.Objects.size(); ++k)
      if (d.Objects[k].Window == window && d.Objects[k].Selected) return static_cast<int32_t>(k);
    return -1;
  };
  // An anchor whose list has nothing selected in this window gives way to the first selected entry
  // of the other list. The anchor is the caller's own variable, so the caller sees the change.
  if (firstObject() < 0 && anchor.Kind == 2) anchor = {1, firstItem()};
  if (firstItem() < 0 && anchor.Kind == 1) anchor = {2, firstObject()};
  // Without an anchor chosen by a click, the first selected item serves.
  if (anchor.Kind == 0 || anchor.Index < 0) {
    anchor = firstItem() >= 0 ? TAlignAnchor{1, firstItem()} : TAlignAnchor{2, firstObject()};
  }
  // With nothing selected the index is still -1 here, and an index beyond the end of its list is
  // refused too.
  const bool valid =
      anchor.Index >= 0 &&
      (anchor.Kind == 1 ? anchor.Index < static_cast<int32_t>(d.TextItems.size())
                        : anchor.Index < static_cast<int32_t>(d.Objects.size()));
  if (valid) {
    int32_t choices[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
      const TAxis axis{a == 0};
      const int32_t how = choices[a];
      if (how == 4) {
        SpaceEqually(d, window, axis);
      } else if (how >= 1 && how <= 3) {
        const TSmallRect reference = anchor.Kind == 1 ? d.TextItems[anchor.Index].Rect
                                                      : d.Objects[anchor.Index].Rect;
        AlignEdges(d, window, axis, how, reference);
      }
    }
  }
  // Runs even when no alignment took place, since the first loop has already exchanged the ends of
  // reversed lines.
  for (auto& o : d.Objects) {
    if (!o.Selected || o.Kind != okLine) continue;
    if (o.SwappedX) std::swap(o.Rect.Left, o.Rect.Right);
    if (o.SwappedY) std::swap(o.Rect.Top, o.Rect.Bottom);
    o.SwappedX = o.SwappedY = 0;
  }
}

int32_t SelectedItemCount(const TDiagramModel& d, int16_t window) {
  return static_cast<int32_t>(std::count_if(d.TextItems.begin(), d.TextItems.end(), [&](const auto& i) {
    return i.Window == window && i.Selected;
  }));
}

int32_t SelectedObjectCount(const TDiagramModel& d, int16_t window) {
  return static_cast<int32_t>(std::count_if(d.Objects.begin(), d.Objects.end(), [&](const auto& o) {
    return o.Window == window && o.Selected;
  }));
}

void UnselectWindow(TDiagramModel& d, int16_t window) {
  for (auto& o : d.Objects) o.Selected = 0;
  for (auto& item : d.TextItems)
    if (item.Window == window) item.Selected = 0;
}

void SelectAllInWindow(TDiagramModel& d, int16_t window) {
  for (auto& o : d.Objects)
    if (o.Window == window) o.Selected = 1;
  for (auto& item : d.TextItems)
    if (item.Window == window) item.Selected = 1;
}

void NudgeSelection(TDiagramModel& d, int16_t window, int32_t dx, int32_t dy) {
  for (auto& item : d.TextItems)
    if (item.Window == window && item.Selected) OffsetX(item.Rect, dx), OffsetY(item.Rect, dy);
  for (auto& o : d.Objects)
    if (o.Window == window && o.Selected) OffsetX(o.Rect, dx), OffsetY(o.Rect, dy);
}

// Left and Top stay, so shrinking past them reverses the edges; alignment and the hit tests put
// such edges in order for themselves.
void ResizeSelection(TDiagramModel& d, int16_t window, int32_t dx, int32_t dy) {
  for (auto& o : d.Objects) {
    if (o.Window != window || !o.Selected) continue;
    o.Rect.Right = S16(o.Rect.Right + dx);
    o.Rect.Bottom = S16(o.Rect.Bottom + dy);
  }
}

// Later entries move down to close the gaps, so an index kept from before, such as a
// TAlignAnchor's, may name another entry afterwards.
void DeleteSelection(TDiagramModel& d, int16_t window) {
  std::erase_if(d.TextItems, [&](const auto& i) { return i.Window == window && i.Selected; });
  std::erase_if(d.Objects, [&](const auto& o) { return o.Window == window && o.Selected; });
}

void RefreshInputTexts(TDiagramModel& d, int16_t window) {
  for (auto& item : d.TextItems) {
    if (item.Window != window || item.Kind != dkInput || item.DropDown || !ItemVariableValid(item)) continue;
    const TVariableRecord& v = Model.MainProgramUnit->Variable(item.VarIndex);
    // A variable without a value leaves the text shown so far in place.
    if (v.Value == EmptyValue) continue;
    std::string text = CutToCharacters(FormatVariableText(item.VarIndex, v.Value), 255);
    // An unchanged text skips the rest, so the item keeps its measured Rect.
    if (text == item.Text) continue;
    item.Text = std::move(text);
    item.Value = v.Value;
    item.Rect.Right = kUnmeasured;  // measured again by the next paint
  }
}

// Casting drops the fraction. With s = 2 and extentTop = 20 the point (7,15) goes to (14,10),
// since 20 / 2 = 10 is taken off y before scaling. s must not be zero.
TPixelPoint MapExportPoint(int32_t x, int32_t y, double s, int32_t extentTop) {
  return {static_cast<int32_t>(x * s), static_cast<int32_t>((y - extentTop / s) * s)};
}

namespace {

std::array<int32_t, 2> PackRect(const TSmallRect& r) {
  return {static_cast<int32_t>(static_cast<uint16_t>(r.Left)) | (static_cast<int32_t>(r.Top) << 16),
          static_cast<int32_t>(static_cast<uint16_t>(r.Right)) | (static_cast<int32_t>(r.Bottom) << 16)};
}

// The inverse of PackRect: the cast to int16_t brings back the sign of the low half, and the shift
// right keeps that of the high half.
TSmallRect UnpackRect(const std::array<int32_t, 2>& v) {
  return {static_cast<int16_t>(v[0] & 0xFFFF), static_cast<int16_t>(v[0] >> 16),
          static_cast<int16_t>(v[1] & 0xFFFF), static_cast<int16_t>(v[1] >> 16)};
}

}  // namespace

// Calls must alternate: a second call with `on` set would save the scaled Rect over the real one.
// AlignSelection writes the same SavedRect, so it must not run between the two.
void ScaleObjectsForExport(TDiagramModel& d, int16_t window, double s, int32_t extentTop, bool on) {
  for (auto& o : d.Objects) {
    if (o.Window != window) continue;
    if (!on) {
      o.Rect = UnpackRect(o.SavedRect);
      continue;
    }
    o.SavedRect = PackRect(o.Rect);
    const TPixelPoint a = MapExportPoint(o.Rect.Left, o.Rect.Top, s, extentTop);
    const TPixelPoint b = MapExportPoint(o.Rect.Right, o.Rect.Bottom, s, extentTop);
    o.Rect = {S16(a.X), S16(a.Y), S16(b.X), S16(b.Y)};
  }
}

void ScaleTextItemsForExport(TDiagramModel& d, int16_t window, double s, int32_t extentTop, bool on) {
  for (auto& item : d.TextItems) {
    if (item.Window != window) continue;
    if (!on) {
      item.Rect = item.SavedRect;
      continue;
    }
    item.SavedRect = item.Rect;
    // Text positions are rounded where objects are cut: at s = 0.5 a Left of 3 becomes 2 here but
    // 1 in ScaleObjectsForExport.
    item.Rect = {S16(static_cast<int32_t>(std::nearbyint(item.Rect.Left * s))),
                 S16(static_cast<int32_t>(std::nearbyint((item.Rect.Top - extentTop / s) * s))),
                 kUnmeasured, kUnmeasured};
  }
}

}  // namespace kyv
