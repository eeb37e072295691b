// The geometry of a plot, without a canvas: values to pixels, the ticks and
// numbers of linear and logarithmic scales, pen widths, bars, the spline
// through a curve's points and the rhythm of dotted and dashed lines. The
// renderer draws what these compute; values stay extended up to the pixel.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "plots/plot_model.h"

namespace kyv {

// Pixels beyond this are drawn at it.
inline constexpr int32_t kPixelLimit = 32600;
// A scale draws at most this many ticks, however small its interval.
inline constexpr int32_t kMaxScaleTicks = 1000;

// log10 that takes 0 and negative values as 1E-9.
Extended Log10Safe(Extended x);

// Halves to even, as every rounding of the plot drawing.
inline int64_t RoundEven(Extended x) { return static_cast<int64_t>(std::nearbyint(x)); }

// One axis of a curve against the plot frame: axis 1 runs along x from the
// left edge, axis 2 along y from the bottom edge (a negative span).
struct TAxisScale {
  Extended Min = 0, Max = 1, Interval = 0;
  bool Log = false;
  bool LogMinor = false;
  uint8_t Format = 3;  // 0 exponential, 1 fixed, 2 none, 3 automatic
  int16_t Digits = 0;
  int32_t Origin = 0, Span = 1;
};

TAxisScale CurveAxis(const TPlotCurve& curve, const TPlotFrame& frame, int axis);

int32_t ValueToPixel(const TAxisScale& scale, Extended v);
Extended PixelToValue(const TAxisScale& scale, int32_t pixel);

struct TScaleTick {
  Extended Value = 0;
  int32_t Pixel = 0;
  bool Shown = false;     // the pixel lies on the axis (within the frame)
  bool Labelled = false;  // its number is drawn
};

// The tick sequence of a scale as the axis drawing walks it; the last entry
// may lie beyond the maximum (it only closes the minor ticks). Reuses the
// vector's room.
void ScaleTicks(const TAxisScale& scale, std::vector<TScaleTick>& ticks);
std::string ScaleLabel(const TAxisScale& scale, Extended value);
// Whether the automatic format writes a linear axis's numbers with exponents.
bool AutomaticScaleIsExponential(const TAxisScale& scale);

// A scale number as drawn: "1.00E+03" is "1.00", a small "x", "10" and a
// raised "3"; "1E-05" is "10" and a raised "-5"; others stay one text.
struct TScaleLabelParts {
  bool PowerOfTen = false;
  std::string Mantissa;  // empty or "-" for a mantissa of 1 or -1
  bool Times = false;    // a small "x" between mantissa and "10"
  std::string Exponent;
};
TScaleLabelParts SplitScaleLabel(const std::string& label);

// The pen width of a line type (1-6 curves, 15 fine grid, 16 dotted grid).
int32_t PlotPenWidth(int32_t lineType, Extended plotScale, bool printInColor);
enum class TPlotPenStyle { Keep, Solid, Dotted, Dashed };
TPlotPenStyle PlotPenStyle(int32_t lineType);

// Half the width of a bar of a curve with count points in the frame.
int32_t BarHalfWidth(const TSmallRect& rect, int32_t count);

// Dash and gap lengths of a dotted (line types 2, 5) or dashed (4, 6) pen.
struct TDashPattern {
  Extended Dash = 0, Gap = 0;
};
TDashPattern DashPatternOf(int32_t lineType, Extended plotScale);

// The dash state carried from one segment of a polyline to the next.
struct TDashState {
  Extended Remainder = 0;
  bool PenDown = false;
};

// Calls draw(fromX, fromY, toX, toY) for each dash of the segment.
template <typename Draw>
void DashSegment(Extended x0, Extended y0, Extended x1, Extended y1, const TDashPattern& pattern,
                 TDashState& state, Draw&& draw) {
  const Extended dx = x1 - x0, dy = y1 - y0;
  const Extended length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0 || pattern.Dash <= 0) return;
  Extended at = 0;
  while (length - at > 1E-6L) {
    if (state.Remainder < 1E-6L) {
      state.PenDown = !state.PenDown;
      state.Remainder = state.PenDown ? pattern.Dash : pattern.Gap;
      if (state.Remainder <= 0) continue;
    }
    const Extended step = std::min(state.Remainder, length - at);
    if (state.PenDown)
      draw(x0 + dx * at / length, y0 + dy * at / length, x0 + dx * (at + step) / length,
           y0 + dy * (at + step) / length);
    at += step;
    state.Remainder -= step;
  }
}

// The spline through a curve's points: at most kSplineRoom of them, thinned
// to one point per x cell, in axis units (log10 on log axes).
inline constexpr int32_t kSplineRoom = 206;
struct TSplineWork {
  int32_t N = 0;
  std::array<Extended, kSplineRoom> X{}, Y{}, B{}, C{}, D{};
  std::array<int32_t, kSplineRoom> Cell{};
};
// samples: 200 on the screen, 205 when printing; the cells are samples + 1.
void PrepareSpline(const TPlotCurve& curve, int32_t samples, TSplineWork& work);
// The cubic spline of Forsythe, Malcolm and Moler on work.X, work.Y (N points).
void SplineCoeffs(TSplineWork& work);
Extended SplineEval(const TSplineWork& work, Extended u);

}  // namespace kyv
