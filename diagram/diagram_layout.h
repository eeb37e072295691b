// The layout pass of a Diagram text item: what the item shows (text, an
// input's name, value and units, an output's current value) broken into runs
// of one font each, with their places, accents and frames. The painter pass
// (diagram/ui) only draws what this yields, so the mark language is the same
// on the window, the printer and a picture, and is tested without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace kyv {

inline constexpr int32_t kNotCurrentGrey = 0x808080;

// A font of one run; Size in output pixels (the item's size times DrawScale).
struct TRunFont {
  int32_t FontIndex = 0;   // kSymbolFontIndex for Greek letters and symbols
  int32_t Size = 12;
  int32_t Style = 0;       // 1 bold, 2 italic, 4 underline
  int32_t Color = 0;       // Windows colour
  uint8_t Orientation = 0; // 1 reads upwards
  int32_t Angle = 0;
  friend bool operator==(const TRunFont&, const TRunFont&) = default;
};

// How the painter pass (or a test) measures text.
class TFontMetrics {
 public:
  virtual ~TFontMetrics() = default;
  virtual int32_t TextWidth(const TRunFont& font, const std::string& utf8) = 0;
  virtual int32_t TextHeight(const TRunFont& font) = 0;
};

// One piece of text: horizontal runs stand with their top left at (X, Y);
// vertical ones are drawn turned, reading upwards from (X, Y).
struct TLayoutRun {
  std::string Text;  // UTF-8
  TRunFont Font;
  int32_t X = 0;
  int32_t Y = 0;
};

enum class TAccentKind : uint8_t { Bar, Hat, Dot, Line };

struct TLayoutAccent {
  TAccentKind Kind = TAccentKind::Bar;
  int32_t X = 0;       // the start of the word it stands over (Dot: the centre)
  int32_t Width = 0;
  int32_t Y = 0;       // the line's top (Dot: the centre)
  int32_t Radius = 0;  // Dot only
  int32_t X2 = 0, Y2 = 0;  // Line only: its other end
  int32_t Color = 0;
  TRunFont Font;       // the font of the word (for the bar's and hat's height)
};

struct TItemLayout {
  std::vector<TLayoutRun> Runs;
  std::vector<TLayoutAccent> Accents;
  bool Fill = false;        // the background, Rect inflated by 2, in BackColor
  bool Box = false;         // a frame 2 pixels outside Rect
  bool ValueFrame = false;  // the black frame round an input's value
  TRect ValueRect;
  bool EntryFrame = false;  // the frame round a drop-down's entry on paper or in a picture
  TRect EntryRect;
  int32_t FrameWidth = 1;   // of the frames, in output pixels
};

struct TLayoutContext {
  bool GreekNames = false;
  bool SolutionCurrent = false;
  bool Printing = false;
  Extended DrawScale = 1;
  // The clipboard picture: like paper, it shows a drop-down's chosen entry
  // in place of the box, which is not drawn there.
  bool Picture = false;
};

// An input's value field is never narrower than this text in the item's
// font: a field one digit wide is hard to find and to click into.
inline constexpr const char* kInputFieldRoom = "00000";

// The display text of the units in brackets.
std::string UnitsForDisplay(const std::string& units, bool greekNames);
// A character of the Symbol face as the Unicode character it shows.
std::string SymbolToUtf8(char c);
// The text without the accent and subscript marks, as it is measured.
std::string StripFormatting(std::string text, bool greekNames);

// Lays the item out and measures it into its Rect, ValueOffset and
// UnitsWidth. An item whose variable is gone shows "????" (an output) or its
// last text (an input); it is never read.
void LayoutTextItem(TDiagramTextItem& item, const TLayoutContext& context, TFontMetrics& metrics,
                    TItemLayout& out);

// The three lines a Diagram that never held an item shows.
std::vector<std::string> EmptyDiagramLines();

}  // namespace kyv
