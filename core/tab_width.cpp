// The shared tab width of the Equations window, its printout and the
// Formatted Equations window, and the $TABWIDTH directive that sets it.

#include "core/tab_width.h"

#include <algorithm>
#include <cmath>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/options.h"
#include "core/text_helpers.h"

namespace kyv {

// Converts tab widths between typed or shown lengths and the stored screen pixels x 100, and
// derives the screen and print layouts from the stored number. The directive writes the option and
// calls the hook, while the dialog functions only pass a tag in and out. Lengths turn into stored
// widths through one rounding and clamping step.
void (*TabWidthChanged)() = nullptr;

namespace {

// Widths beyond the 16-bit field are held at its limit.
int16_t Bounded(long double pixels100) {
  // Clamping comes before the cast, so the value always fits 16 bits; negative widths become 0.
  const long double r = std::nearbyint(pixels100);
  return static_cast<int16_t>(std::clamp<long double>(r, 0, 32767));
}

std::string Trim(std::string s) {
  TrimShortStr(s);
  return s;
}

}  // namespace

void HandleTabWidthDirective(const std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return;
  std::string rest = Trim(text.substr(blank + 1));
  long double factor = 1;
  if (rest.size() >= 2 && UpperCase(rest.substr(rest.size() - 2)) == "CM") factor = 1 / 2.54L;
  rest = Trim(rest.substr(0, rest.size() >= 2 ? rest.size() - 2 : 0));
  if (Chars.DecimalSeparator == ',')
    if (auto p = rest.find(','); p != std::string::npos) rest[p] = '.';
  Extended value = 0;
  int32_t errorPos = 0;
  StrToFloatLocale(rest, value, errorPos);
  // The check for an empty text catches a directive that holds a unit but no number.
  if (errorPos != 0 || rest.empty()) {
    Err.MessageArgs[0] = "TABWIDTH";
    ShowMessageBox(GetMessageText(kMsgDirectiveSyntax), 4, false);
    return;
  }
  // At 96 pixels per inch, 0.5 IN gives 4800 and 1 CM gives 3780 (3779.5 rounded).
  const int16_t width = Bounded(value * factor * AppState.ScreenPixelsPerInch * 100);
  // An unchanged width returns before the hook, so the window is not updated for nothing.
  if (width == Options.TabWidth) return;
  Options.TabWidth = width;
  if (TabWidthChanged) TabWidthChanged();
}

int32_t TabWidthPixels(int32_t tabWidth, int32_t fallback) {
  // The division drops the fraction: 1920 gives 19 pixels, and anything under 100 gives the
  // fallback.
  const int32_t w = tabWidth / 100;
  return w < 1 ? fallback : w;
}

std::vector<int32_t> EquationsTabStops(int32_t tabWidth, int32_t screenPpi) {
  const int32_t w = TabWidthPixels(tabWidth, 20);
  const int32_t ppi = screenPpi > 0 ? screenPpi : 96;
  std::vector<int32_t> stops;
  // Each stop is computed from the full multiple, so truncation does not add up: with w = 20 at 96
  // ppi the first stops are 17, 35 and 52.
  for (int32_t i = 1; i <= 15; ++i) stops.push_back(((w * i * 7) / 8) * 96 / ppi);
  return stops;
}

int32_t PrintedEquationsTabWidth(int32_t tabWidth, int32_t printerPpi, int32_t screenPpi) {
  // Multiplying first keeps precision: 19 pixels at 600 printer and 96 screen ppi give 118.
  return TabWidthPixels(tabWidth, 24) * printerPpi / (screenPpi > 0 ? screenPpi : 96);
}

int32_t InitialTabWidthTag(int32_t tabWidth, bool english) {
  if (tabWidth != 0) return tabWidth;
  // At 96 ppi 1920 is exactly 0.20 in, and 1900 is 0.503 cm, shown as 0.50.
  return english ? 1920 : 1900;
}

namespace {

long double Shown(int32_t tag, bool english, int32_t ppi) {
  const long double inches = static_cast<long double>(tag) / (ppi > 0 ? ppi : 96) / 100;
  return english ? inches : inches * 2.54L;
}

// Inverse of Shown, up to rounding: 0.50 cm at 96 ppi gives 1890.
int32_t TagOf(long double shown, bool english, int32_t ppi) {
  if (!english) shown /= 2.54L;
  return Bounded(shown * 100 * (ppi > 0 ? ppi : 96));
}

}  // namespace

std::string TabWidthText(int32_t tag, bool english, int32_t screenPpi) {
  return FormatNumber(PackDisplayFormat(kStyleFixed, 2), Shown(tag, english, screenPpi));
}

int32_t TabWidthStep(int32_t tag, bool up, bool english, int32_t screenPpi) {
  // The shown text, so that a step starts from what the user sees.
  Extended shown = 0;
  int32_t errorPos = 0;
  StrToFloatLocale(TabWidthText(tag, english, screenPpi), shown, errorPos);
  long double v = std::nearbyint(shown * 10) / 10 + (up ? 0.1L : -0.1L);
  // The small margin absorbs rounding error in the subtraction, so steps down settle at exactly
  // 0.1.
  if (!up && v <= 0.1L + 1e-9L) v = 0.1L;
  return TagOf(v, english, screenPpi);
}

bool TabWidthFromText(const std::string& text, bool english, int32_t screenPpi, int32_t& tag) {
  Extended v = 0;
  int32_t errorPos = 0;
  StrToFloatLocale(Trim(text), v, errorPos);
  if (errorPos != 0) return false;
  tag = TagOf(v, english, screenPpi);
  return true;
}

}  // namespace kyv
