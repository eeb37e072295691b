// The list of the Set Tab Positions dialog: explicit tab stops of a
// formatted text, shown in inches or centimetres with 2 decimals, kept in
// order, and handed back in points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

struct TTabStopList {
  bool Centimetres = false;
  std::vector<std::string> Entries;
};

// The list of the stops (points) in the list's unit.
void LoadTabStops(TTabStopList& list, const std::vector<int32_t>& points);

// Switches between inches and centimetres, converting every entry.
void ToggleTabStopUnits(TTabStopList& list);

enum class TAddTabStop { SameText, NotANumber, Added };

// Adds a typed position in order; an entry equal to the text changes
// nothing, and an entry that is no number is dropped on the way (with a beep).
TAddTabStop AddTabStop(TTabStopList& list, const std::string& text);

// The listed positions in points, in list order.
std::vector<int32_t> TabStopPoints(const TTabStopList& list);

}  // namespace kyv
