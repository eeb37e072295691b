// Colour and font numbers, font descriptions, stored rectangles and arrow
// geometry, shared by plots, tables and the Diagram.

#include "core/display_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/app_state.h"

namespace kyv {

// Turns stored colour, font and size codes into drawing values and computes rectangles, arrow
// heads and line samples in whole pixels. Codes go through fixed tables or switches that settle
// what an unknown code gives, and DescribeItemFont joins face lookup, rounding and style bits into
// one description. The arrow and line functions draw nothing; they return points. Only
// FontSizeToPixels reads shared state, the screen resolution in AppState.
TDisplayState DisplayState;

namespace {

constexpr std::array<TRGBColor, 17> kColors = {{
    {0, 0, 0},        // (unused: any index outside 1..16 is black)
    {0, 0, 255},      // 1 blue
    {255, 0, 0},      // 2 red
    {0, 128, 0},      // 3 green
    {128, 0, 128},    // 4 purple
    {128, 0, 0},      // 5 maroon
    {255, 255, 0},    // 6 yellow
    {0, 255, 0},      // 7 lime
    {128, 128, 0},    // 8 olive
    {0, 255, 255},    // 9 aqua
    {128, 128, 128},  // 10 gray
    {255, 0, 255},    // 11 fuchsia
    {0, 0, 128},      // 12 navy
    {0, 128, 128},    // 13 teal
    {192, 192, 192},  // 14 silver
    {255, 128, 64},   // 15 orange
    {255, 255, 255},  // 16 white
}};

// The position is the stored font index, so entries must keep their order. Names repeat (0 and 1,
// 4 and 8), so a name does not lead back to one index.
constexpr std::array<const char*, 9> kFaceNames = {
    "Arial",           "Arial",             "Times New Roman", "Courier New", "Symbol",
    "Century SchoolBk", "Bookman Old Style", "MS Sans Serif",   "Symbol"};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToInt(Extended v) { return static_cast<int32_t>(std::lround(v)); }

}  // namespace

TRGBColor ColorIndexToRGB(int32_t index) {
  if (index < 1 || index > 16) return kColors[0];
  return kColors[static_cast<std::size_t>(index)];
}

// The weights add up to 10, so white stays 255 (2555 / 10) and the result fits a byte; pure red
// gives 770 / 10 = 77.
TRGBColor ColorToGray(TRGBColor c) {
  // Integer form of round(0.3 R + 0.6 G + 0.1 B): exact, so halves round up.
  const auto g = static_cast<uint8_t>((3 * c.Red + 6 * c.Green + c.Blue + 5) / 10);
  return {g, g, g};
}

std::string FontIndexToName(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(kFaceNames.size())) return {};
  return kFaceNames[static_cast<std::size_t>(index)];
}

int32_t FontSizeCodeToPoints(int32_t sizeCode) {
  switch (sizeCode) {
    case 1: return 8;
    case 3: return 10;
    case 4: return 11;
    case 5: return 12;
    case 6: return 14;
    default: return 9;
  }
}

int32_t FontSizeToPixels(int32_t sizeCode) {
  const int32_t points = FontSizeCodeToPoints(sizeCode);
  // Adding 36, half of 72, rounds to the nearest pixel: 9 points at 96 pixels per inch give 900 /
  // 72 = 12, returned as -12.
  return -((AppState.ScreenPixelsPerInch * points + 36) / 72);
}

int16_t PackFontStyle(bool bold, bool italic, bool underline) {
  return static_cast<int16_t>((bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0));
}

TFontStyle UnpackFontStyle(int16_t style) {
  return {(style & 1) != 0, (style & 2) != 0, (style & 4) != 0};
}

TFontDescription DescribeItemFont(int32_t fontIndex, int32_t size, Extended scale, int32_t angle,
                                  uint8_t rotation, int32_t colorIndex, int32_t style) {
  TFontDescription d;
  d.Height = -RoundToInt(scale * size);
  // Escapement counts tenths of a degree, so 900 is upright text and an angle of 45 becomes 450;
  // the angle matters only for rotation 2.
  switch (rotation) {
    case 1: d.Escapement = 900; break;
    case 2: d.Escapement = angle * 10; break;
    default: d.Escapement = 0; break;
  }
  // The symbol face ignores the style bits and keeps the description's initial weight, italic and
  // underline.
  if (style == 8 || fontIndex == kSymbolFontIndex) {
    d.FontIndex = kSymbolFontIndex;
  } else {
    // Style 5 gives underline and bold, since 5 & ~6 is 1; style 9 leaves 9 and stays at weight
    // 400.
    d.FontIndex = fontIndex;
    d.Underline = (style & 4) != 0;
    d.Italic = (style & 2) != 0;
    // Only a plain bold bit makes bold; stray higher bits leave the weight normal.
    d.Weight = (style & ~6) == 1 ? 700 : 400;
  }
  d.FaceName = FontIndexToName(d.FontIndex);
  d.ColorIndex = colorIndex;
  return d;
}

TRect SmallRectToRect(const TSmallRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Coordinates must lie within -32768..32767 to survive the narrowing.
TSmallRect RectToSmallRect(const TRect& r) {
  return {static_cast<int16_t>(r.Left), static_cast<int16_t>(r.Top),
          static_cast<int16_t>(r.Right), static_cast<int16_t>(r.Bottom)};
}

void OffsetSmallRect(TSmallRect& r, int16_t dx, int16_t dy) {
  r.Left = static_cast<int16_t>(r.Left + dx);
  r.Right = static_cast<int16_t>(r.Right + dx);
  r.Top = static_cast<int16_t>(r.Top + dy);
  r.Bottom = static_cast<int16_t>(r.Bottom + dy);
}

void SetSmallRect(TSmallRect& r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  r = {left, top, right, bottom};
}

TArrowHead ComputeArrowHead(TPixelPoint tail, TPixelPoint tip, int16_t width, Extended scale) {
  const int32_t len = RoundToInt(scale * 3 * width);
  const int32_t half = RoundToInt(scale * width);
  const int32_t dx = tip.X - tail.X;
  const int32_t dy = tip.Y - tail.Y;
  TArrowHead h{tip, tip, tip, tip};
  // Without a direction all four points stay on the tip; returning here also avoids dividing by a
  // zero length below.
  if (dx == 0 && dy == 0) return h;
  // Lines along an axis keep exact integer offsets, free of rounding of the slope.
  if (dy == 0) {
    const int32_t s = dx > 0 ? 1 : -1;
    h.Left = {tip.X - s * len, tip.Y - s * half};
    h.Right = {tip.X - s * len, tip.Y + s * half};
    h.Notch = {tip.X - s * (len / 2), tip.Y};
    return h;
  }
  // The sign of half is opposite to the horizontal case, which keeps Left on the same side as seen
  // along the arrow.
  if (dx == 0) {
    const int32_t s = dy > 0 ? 1 : -1;
    h.Left = {tip.X + s * half, tip.Y - s * len};
    h.Right = {tip.X - s * half, tip.Y - s * len};
    h.Notch = {tip.X, tip.Y - s * (len / 2)};
    return h;
  }
  const Extended length = std::hypot(static_cast<Extended>(dx), static_cast<Extended>(dy));
  const Extended ux = dx / length;
  const Extended uy = dy / length;
  const Extended baseX = tip.X - len * ux;
  const Extended baseY = tip.Y - len * uy;
  // (uy, -ux) is the direction turned a quarter. From (0,0) to (30,40) with len 12 and half 4, the
  // base is (22.8, 30.4), Left (26,28) and Right (20,33).
  h.Left = {RoundToInt(baseX + half * uy), RoundToInt(baseY - half * ux)};
  h.Right = {RoundToInt(baseX - half * uy), RoundToInt(baseY + half * ux)};
  // The notch lies 0.7 of the head length behind the tip here, but half of it on axis-parallel
  // lines.
  h.Notch = {RoundToInt(tip.X - 0.7L * len * ux), RoundToInt(tip.Y - 0.7L * len * uy)};
  return h;
}

TLineStyleSample LineStyleSampleSegments(int32_t style, const TRect& rect) {
  TLineStyleSample sample;
  int32_t dash = 0;
  int32_t period = 0;
  switch (style) {
    case 1: sample.PenWidth = 1; break;
    case 3: sample.PenWidth = 2; break;
    case 2: sample.PenWidth = 1; dash = 5; period = 8; break;
    case 5: sample.PenWidth = 2; dash = 5; period = 8; break;
    case 4: sample.PenWidth = 1; dash = 12; period = 16; break;
    case 6: sample.PenWidth = 2; dash = 12; period = 16; break;
    default: return sample;
  }
  const int32_t y = (rect.Top + rect.Bottom) / 2;
  const int32_t from = rect.Left + 5;
  const int32_t to = rect.Right - 5;
  // A rectangle at most 10 wide has no room between the margins; the pen width is still set.
  if (to <= from) return sample;
  // Solid styles must leave before the loop, which would never advance with a period of 0.
  if (period == 0) {
    sample.Segments.push_back({{from, y}, {to, y}});
    return sample;
  }
  // The last dash is cut at the margin: from 5 to 25 with dash 5 and period 8 gives 5-10, 13-18
  // and 21-25.
  for (int32_t x = from; x < to; x += period)
    sample.Segments.push_back({{x, y}, {std::min(x + dash, to), y}});
  return sample;
}

}  // namespace kyv
