// The program's colour and font numbering, font descriptions, 16-bit
// rectangles as records store them, and the geometry of arrow heads and
// line-style samples. Plain data and arithmetic, so that plots, tables and the
// Diagram agree on them whatever draws the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TDisplayState {
  // The output goes to the printer (colours turn black unless PrintInColor).
  bool Printing = false;
  // Pixels of the display font, set by MeasureSystemFont.
  int32_t AverageCharWidth = 8;
  int32_t LineHeight = 16;
};

extern TDisplayState DisplayState;

// ---- Colours ----------------------------------------------------------------

struct TRGBColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const TRGBColor&, const TRGBColor&) = default;
};

// Indices 1 to 16 as plot, table and Diagram records store them; any other is black.
TRGBColor ColorIndexToRGB(int32_t index);
// The grey of equal brightness: round(0.3 R + 0.6 G + 0.1 B) in all three.
TRGBColor ColorToGray(TRGBColor color);

// ---- Fonts ------------------------------------------------------------------

inline constexpr int32_t kSymbolFontIndex = 8;

// "Arial", "Times New Roman", ... ; "" for an index without a face.
std::string FontIndexToName(int32_t index);
// 1 = 8, 3 = 10, 4 = 11, 5 = 12, 6 = 14 points; any other code 9.
int32_t FontSizeCodeToPoints(int32_t sizeCode);
// Minus the pixel height of the size at AppState.ScreenPixelsPerInch.
int32_t FontSizeToPixels(int32_t sizeCode);

struct TFontStyle {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
};

// Bits 1 bold, 2 italic, 4 underline.
int16_t PackFontStyle(bool bold, bool italic, bool underline);
TFontStyle UnpackFontStyle(int16_t style);

// A font as the drawing layer must make it. Height follows the old device
// convention: negative is the character height, positive the cell height,
// both in pixels; 0 is the device's default size.
struct TFontDescription {
  int32_t FontIndex = 0;
  std::string FaceName;        // "" leaves the face to the drawing layer
  int32_t Height = 0;
  int32_t Escapement = 0;      // tenths of a degree, counter-clockwise
  int32_t Weight = 400;        // 400 normal, 700 bold
  bool Italic = false;
  bool Underline = false;
  int32_t ColorIndex = 0;
  // The face of the Greek letters, always drawn plain.
  bool IsSymbol() const { return FontIndex == kSymbolFontIndex; }
};

// rotation 0 horizontal, 1 vertical, 2 `angle` degrees; style as PackFontStyle,
// or 8 for the plain symbol face.
TFontDescription DescribeItemFont(int32_t fontIndex, int32_t size, Extended scale, int32_t angle,
                                  uint8_t rotation, int32_t colorIndex, int32_t style);

// ---- Small rectangles -------------------------------------------------------

// Rectangles in plot and Diagram records: four signed 16-bit coordinates in
// this order.
struct TSmallRect {
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Right = 0;
  int16_t Bottom = 0;
  friend bool operator==(const TSmallRect&, const TSmallRect&) = default;
};

TRect SmallRectToRect(const TSmallRect& r);
// Each coordinate keeps its low 16 bits, as the records can hold no more.
TSmallRect RectToSmallRect(const TRect& r);
void OffsetSmallRect(TSmallRect& r, int16_t dx, int16_t dy);
void SetSmallRect(TSmallRect& r, int16_t left, int16_t top, int16_t right, int16_t bottom);

// ---- Arrow heads and line-style samples -------------------------------------

struct TPixelPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPixelPoint&, const TPixelPoint&) = default;
};

// The head of a line ending at the tip: Left and Right lie 3 x width x scale
// back along the line and width x scale to either side (Left is on the left
// when looking from tail to tip with y growing downwards); Notch lies on the
// line between them and the tip.
struct TArrowHead {
  TPixelPoint Tip;
  TPixelPoint Left;
  TPixelPoint Right;
  TPixelPoint Notch;
};

TArrowHead ComputeArrowHead(TPixelPoint tail, TPixelPoint tip, int16_t width, Extended scale);

// Arrow-head styles of line records.
enum TArrowStyle : uint8_t {
  kArrowFilled = 1,
  kArrowOpen = 2,
  kArrowDot = 3,
  kArrowNotched = 4,
};

struct TLineSegment {
  TPixelPoint From;
  TPixelPoint To;
};

// What the sample of a line style shows inside a rectangle: the segments (all
// of one pen width) of the solid or dashed line across its middle, or nothing.
struct TLineStyleSample {
  int32_t PenWidth = 0;
  std::vector<TLineSegment> Segments;
};

TLineStyleSample LineStyleSampleSegments(int32_t style, const TRect& rect);

}  // namespace kyv
