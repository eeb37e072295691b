// The tab-stop list of the Set Tab Positions dialog: units, order, adding and
// removing.

#include "diagram/tab_stops.h"

#include <cmath>

#include "core/errors.h"
#include "core/number_format.h"

namespace kyv {

namespace {

// The dialog's stops live as display text, not as numbers: points become inches (divided by 72),
// then centimetres if chosen, then text with two decimals. Switching units, adding a stop and
// handing back points each parse that text again, so what the user sees is what gets stored.
std::string Shown(long double v) { return FormatNumber(PackDisplayFormat(kStyleFixed, 2), v); }

bool Read(const std::string& text, Extended& v) {
  int32_t errorPos = 0;
  StrToFloatLocale(text, v, errorPos);
  return errorPos == 0;
}

}  // namespace

void LoadTabStops(TTabStopList& list, const std::vector<int32_t>& points) {
  list.Entries.clear();
  for (int32_t p : points) {
    const long double inches = p / 72.0L;
    list.Entries.push_back(Shown(list.Centimetres ? inches * 2.54L : inches));
  }
}

void ToggleTabStopUnits(TTabStopList& list) {
  list.Centimetres = !list.Centimetres;
  for (std::string& e : list.Entries) {
    Extended v = 0;
    if (!Read(e, v)) continue;
    // Each switch rounds again to two decimals, so 1.00 cm becomes 0.39 inches and comes back as
    // 0.99 cm.
    e = Shown(list.Centimetres ? v * 2.54L : v / 2.54L);
  }
}

TAddTabStop AddTabStop(TTabStopList& list, const std::string& text) {
  for (const std::string& e : list.Entries)
    if (e == text) return TAddTabStop::SameText;
  Extended value = 0;
  if (!Read(text, value)) {
    BeepOnce();
    return TAddTabStop::NotANumber;
  }
  for (std::size_t i = 0; i < list.Entries.size();) {
    Extended v = 0;
    if (!Read(list.Entries[i], v)) {
      BeepOnce();
      // The index stays put after an erase, since the next entry has moved into this place.
      list.Entries.erase(list.Entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (v > value) {
      list.Entries.insert(list.Entries.begin() + static_cast<std::ptrdiff_t>(i), text);
      return TAddTabStop::Added;
    }
    ++i;
  }
  list.Entries.push_back(text);
  return TAddTabStop::Added;
}

std::vector<int32_t> TabStopPoints(const TTabStopList& list) {
  std::vector<int32_t> points;
  for (const std::string& e : list.Entries) {
    Extended v = 0;
    if (!Read(e, v)) continue;
    const long double p = list.Centimetres ? v * 72 / 2.54L : v * 72;
    // Rounding undoes the two-decimal display: 5 points show as 0.07 inches, which gives 5.04 and
    // so 5 again.
    points.push_back(static_cast<int32_t>(std::nearbyint(p)));
  }
  return points;
}

}  // namespace kyv
