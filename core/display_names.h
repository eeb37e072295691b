// The display form of variable names while the preference ShowSubscripts is
// on: Greek letter names become Greek letters, "_" starts a subscript, "|" a
// superscript, and the suffixes _DOT, _BAR, _HAT, |STAR, |PLUS and _INFINITY
// become accents and symbols.
//
// Two forms exist. The formatted notation (Windows-1252, what the Formatted
// Equations typesetter reads) keeps a Greek letter as the Latin letter of the
// old symbol face plus a flag, and marks decorations with codes: "\." dot,
// "\_" bar, "\^" hat, "|+" and "*" after what they decorate, "_@" back to
// normal type, character 165 infinity. The display runs are the same name
// broken into pieces with UTF-8 text, which every window draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyv {

// How FormatNameForDisplay writes a subscript INFINITY: its "_" and the
// Symbol face's infinity. The byte alone may be the last of a UTF-8 letter.
inline constexpr std::string_view kSubscriptInfinity = "_\xA5";

// Rewrites `name` (UTF-8) into the formatted notation and cuts it to
// `max` characters; isSymbol tells that its first character is a Greek
// letter. Does nothing while Options.ShowSubscripts is off.
void FormatNameForDisplay(std::string& name, int32_t max, bool& isSymbol);

// The width in pixels that a name takes on screen: its characters without the
// subscript codes, times DisplayState.AverageCharWidth.
int32_t EstimateNameWidth(const std::string& name);

enum class TAccent : uint8_t { None, Dot, Bar, Hat };

// One piece of a name drawn in one way.
struct TDisplayRun {
  std::string Utf8Text;
  // Greek letters and the infinity sign: drawn plain, never bold or italic.
  bool Greek = false;
  // 0 on the base line; -1 subscript, -2 a subscript of it; +1 superscript ...
  int Level = 0;
  // Drawn over the whole run.
  TAccent Accent = TAccent::None;
  friend bool operator==(const TDisplayRun&, const TDisplayRun&) = default;
};

// Breaks a name in the formatted notation into runs. A further "_" inside a
// subscript goes one level deeper, a "|" inside a superscript one level
// higher; switching between them starts again from the first level.
std::vector<TDisplayRun> DisplayRunsOfFormattedName(const std::string& formatted, bool isSymbol);

// The runs of a variable name (Windows-1252) as the result windows show it:
// the formatted notation while ShowSubscripts is on, else one plain run.
std::vector<TDisplayRun> NameDisplayRuns(const std::string& name);

}  // namespace kyv
