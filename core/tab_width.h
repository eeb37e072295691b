// The tab width that the Equations window, its printout and the Formatted
// Equations window share: Options.TabWidth holds it as screen pixels x 100
// (0: not set). The $TABWIDTH directive and the Preferences dialog set it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyv {

// Called after $TABWIDTH changed the width, so that the Equations window
// applies it at once; unset without windows.
extern void (*TabWidthChanged)();

// "$TABWIDTH value unit", given as the directive text without "$" and
// upper-cased: "IN" or "CM" as the last two characters. A number that does
// not read shows message 607 and leaves the width; the compile goes on.
void HandleTabWidthDirective(const std::string& text);

// W: the width in whole screen pixels, or `fallback` when it is below 1.
int32_t TabWidthPixels(int32_t tabWidth, int32_t fallback);

// The 15 tab stops of the Equations window, in points.
std::vector<int32_t> EquationsTabStops(int32_t tabWidth, int32_t screenPpi);

// The tab width of the printed equations, in printer pixels.
int32_t PrintedEquationsTabWidth(int32_t tabWidth, int32_t printerPpi, int32_t screenPpi);

// ---- The Preferences dialog's tab-width box ----------------------------------------

// The width the dialog starts with: TabWidth, else 0.20 in or 0.50 cm.
int32_t InitialTabWidthTag(int32_t tabWidth, bool english);
// The width shown in inches (English) or centimetres, with 2 decimals.
std::string TabWidthText(int32_t tag, bool english, int32_t screenPpi);
// One step of 0.1 up or down from the shown value rounded to a tenth; not below 0.1.
int32_t TabWidthStep(int32_t tag, bool up, bool english, int32_t screenPpi);
// A typed width; false (tag unchanged) when it is no number.
bool TabWidthFromText(const std::string& text, bool english, int32_t screenPpi, int32_t& tag);

}  // namespace kyv
