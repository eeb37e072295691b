// Plot geometry without a canvas: values to pixels, scale ticks and numbers,
// bars, splines and dash rhythms, for the plot renderer.

#include "plots/plot_geometry.h"

#include <algorithm>
#include <limits>

#include "core/number_format.h"

namespace kyv {

Extended Log10Safe(Extended x) {
  static const Extended kFloor = std::log(1E-9L) / 2.3025851L;
  return x > 0 ? std::log(x) / 2.3025851L : kFloor;
}

TAxisScale CurveAxis(const TPlotCurve& c, const TPlotFrame& f, int axis) {
  TAxisScale s;
  if (axis == 1) {
    s.Min = c.XMin, s.Max = c.XMax, s.Interval = c.XInterval;
    s.Log = c.XLog != 0, s.LogMinor = c.XLogMinor != 0;
    s.Format = c.XFormat, s.Digits = c.XDigits;
    s.Origin = f.Left, s.Span = f.Right - f.Left;
  } else {
    s.Min = c.YMin, s.Max = c.YMax, s.Interval = c.YInterval;
    s.Log = c.YLog != 0, s.LogMinor = c.YLogMinor != 0;
    s.Format = c.YFormat, s.Digits = c.YDigits;
    s.Origin = f.Bottom, s.Span = f.Top - f.Bottom;
  }
  return s;
}

namespace {

// nearbyint in the default rounding mode (halves to even), without the
// library call that saves and restores the floating-point state on each
// extended value: every point of a curve goes through here. Adding and
// taking away 2^63 leaves no fraction bits in the 64-bit mantissa, so the
// sum is rounded as nearbyint would round.
Extended RoundToPixel(Extended x) {
  constexpr Extended kNoFraction = 0x1p63L;
  if (!(std::fabs(x) < kNoFraction)) return std::nearbyint(x);
  return x >= 0 ? (x + kNoFraction) - kNoFraction : (x - kNoFraction) + kNoFraction;
}

}  // namespace

int32_t ValueToPixel(const TAxisScale& s, Extended v) {
  const Extended t = s.Log ? (Log10Safe(v) - Log10Safe(s.Min)) / (Log10Safe(s.Max) - Log10Safe(s.Min))
                           : (v - s.Min) / (s.Max - s.Min);
  const Extended p = s.Origin + RoundToPixel(t * s.Span);
  if (!std::isfinite(p) || p > kPixelLimit) return kPixelLimit;
  if (p < -kPixelLimit) return -kPixelLimit;
  return static_cast<int32_t>(p);
}

Extended PixelToValue(const TAxisScale& s, int32_t pixel) {
  const Extended t = s.Span == 0 ? 0 : static_cast<Extended>(pixel - s.Origin) / s.Span;
  if (!s.Log) return s.Min + t * (s.Max - s.Min);
  // The inverse of Log10Safe, divisor and all.
  return std::exp((Log10Safe(s.Min) + t * (Log10Safe(s.Max) - Log10Safe(s.Min))) * 2.3025851L);
}

namespace {

bool OnAxis(const TAxisScale& s, int32_t pixel) {
  const int32_t a = std::min(s.Origin, s.Origin + s.Span), b = std::max(s.Origin, s.Origin + s.Span);
  return pixel >= a && pixel <= b;
}

void AddTick(const TAxisScale& s, std::vector<TScaleTick>& ticks, Extended value, bool label) {
  TScaleTick t;
  t.Value = value;
  t.Pixel = ValueToPixel(s, value);
  t.Shown = OnAxis(s, t.Pixel);
  // No number of a log scale is 0 or less: a scale left starting at 0
  // shows its first decade instead.
  t.Labelled = label && t.Shown && s.Format != 2 && !(s.Log && value <= 0);
  ticks.push_back(t);
}

}  // namespace

void ScaleTicks(const TAxisScale& s, std::vector<TScaleTick>& ticks) {
  ticks.clear();
  if (s.Log) {
    const int64_t decades = RoundEven(Log10Safe(s.Max) - Log10Safe(s.Min));
    Extended value = s.Min;
    bool done = value >= s.Max;
    if (done) value = s.Max;
    AddTick(s, ticks, value, true);
    while (!done && static_cast<int32_t>(ticks.size()) < kMaxScaleTicks) {
      const Extended previous = value;
      int32_t e = static_cast<int32_t>(std::trunc(Log10Safe(previous)));
      Extended m = previous / std::pow(10.0L, e);
      if (m < 1) --e, m *= 10;
      if (m > 9.9999999L) ++e, m /= 10;
      int32_t k = 0, n = 0;
      bool stop = false;
      while (!stop && k < 10) {
        ++k, ++n;
        if (k > m * 1.001L) {
          m = k;
          if (s.LogMinor) stop = true;
        }
      }
      value = std::pow(10.0L, e) * m;
      if (value == previous) value *= 10;
      if (value >= s.Max) value = s.Max, done = true;
      const bool label = n == 1 || n == 10 || (decades == 1 && (n == 2 || n == 5)) || done;
      AddTick(s, ticks, value, label);
    }
    return;
  }
  if (s.Interval == 0) return;
  const Extended q = std::fabs((s.Max - s.Min) / s.Interval);
  Extended value = std::fabs(q - std::nearbyint(q)) < 0.0001L
                       ? s.Min
                       : std::nearbyint(s.Min / s.Interval) * s.Interval;
  for (int32_t counter = 1; counter <= kMaxScaleTicks; ++counter) {
    if (counter > 1) value += s.Interval;
    const bool done = value - s.Max > 0.001L * s.Interval;
    AddTick(s, ticks, value, !done);
    if (done) break;
  }
}

namespace {

bool ShowsADigit(const std::string& text) {
  return text.find_first_of("123456789") != std::string::npos;
}

// The decimals that set the ticks of a step apart: one for steps of 0.5, two
// for 0.25, three for 0.002; a step of no short decimal form (a third) gets
// one decimal more than its first significant digit needs.
int32_t StepDecimals(Extended step) {
  if (!(step > 0) || !std::isfinite(step)) return 0;
  const auto first = static_cast<int32_t>(std::max<Extended>(0, std::ceil(-std::log10(step) - 1E-9L)));
  for (int32_t d = first; d <= first + 3; ++d) {
    const Extended scaled = step * std::pow(10.0L, d);
    if (std::fabs(scaled - std::nearbyint(scaled)) < 1E-6L * scaled) return d;
  }
  return first + 1;
}

}  // namespace

// Fixed-point numbers fail an axis at both ends of the magnitudes: a step
// below what the digits show prints every tick as "0", and numbers past a
// million grow digits until they run off the page over the axis title (the
// bound at which a value's automatic format turns to exponents too). Either
// way the whole axis takes the exponent form, so that its numbers read alike.
bool AutomaticScaleIsExponential(const TAxisScale& s) {
  const Extended reach = std::max(std::fabs(s.Min), std::fabs(s.Max));
  if (!std::isfinite(reach) || reach == 0) return false;
  if (reach > 1E6L) return true;
  Extended step = std::fabs(s.Interval);
  if (!(step > 0) || !std::isfinite(step)) step = std::fabs(s.Max - s.Min);
  if (!(step > 0)) step = reach;
  const TDisplayFormat format = ChooseDisplayFormat(s.Digits, step);
  if (format.Style == kStyleExponential) return true;
  return !ShowsADigit(FormatValue(PackDisplayFormat(format), step));
}

std::string ScaleLabel(const TAxisScale& s, Extended value) {
  switch (s.Format) {
    case 1:
      return FormatValue(PackDisplayFormat(kStyleFixed, s.Digits), value);
    case 3: {
      // A tick that should be zero carries the rounding of the steps that
      // reached it: zero is judged against the axis, never absolutely, so
      // that the ticks of data near 1E-20 stay theirs.
      const Extended reach = std::max(std::fabs(s.Min), std::fabs(s.Max));
      const Extended zero = s.Log || reach == 0 ? 1E-16L : 1E-9L * reach;
      if (std::fabs(value) < zero) value = 0;
      if (!s.Log && value != 0 && AutomaticScaleIsExponential(s)) {
        // As many mantissa digits as the step needs, at the axis's largest
        // decade: 1.5E-6 steps of 5E-7 read "1.5", not "1.500", and steps
        // of 0.25 about -1850995 take the quarter's second digit too.
        const Extended step = s.Interval != 0 ? std::fabs(s.Interval) : std::fabs(s.Max - s.Min);
        int32_t digits = 0;
        if (step > 0 && std::isfinite(step)) {
          const Extended decade = std::floor(std::log10(reach));
          const Extended stepDecade = std::floor(std::log10(step));
          const Extended needed = std::ceil(decade - std::log10(step) - 1E-9L) +
                                  StepDecimals(step / std::pow(10.0L, stepDecade));
          digits = static_cast<int32_t>(std::clamp<Extended>(needed, 0, 12));
        }
        return FormatValue(PackDisplayFormat(kStyleExponential, digits), value);
      }
      // The digits count significant figures: a step finer than they reach
      // (18.002 by 0.002, or 1.5 by 0.5 at one digit) still shows its
      // decimals, or neighbouring ticks would read alike.
      TDisplayFormat format = ChooseDisplayFormat(s.Digits, value);
      if (!s.Log && format.Style == kStyleFixed)
        format.Digits = std::max(format.Digits, StepDecimals(std::fabs(s.Interval)));
      const std::string text = FormatValue(PackDisplayFormat(format), value);
      // The decades of a log axis below what the digits show, or past a
      // million, are powers of ten, never "0" or a row of zeros.
      if (s.Log && value > 0 && (!ShowsADigit(text) || value > 1E6L)) {
        const Extended mantissa = value / std::pow(10.0L, std::floor(std::log10(value)));
        const bool whole = std::fabs(mantissa - std::nearbyint(mantissa)) < 1E-9L;
        return FormatValue(PackDisplayFormat(kStyleExponential, whole ? 0 : s.Digits), value);
      }
      return text;
    }
    default:
      return FormatValue(PackDisplayFormat(kStyleExponential, s.Digits), value);
  }
}

TScaleLabelParts SplitScaleLabel(const std::string& label) {
  TScaleLabelParts parts;
  const std::size_t at = label.find_first_of("Ee");
  if (at == std::string::npos) {
    parts.Mantissa = label;
    return parts;
  }
  parts.PowerOfTen = true;
  std::string mantissa = label.substr(0, at);
  std::string exponent = label.substr(at + 1);
  if (mantissa == "1") {
    mantissa.clear();
  } else if (mantissa == "-1") {
    mantissa = "-";
  } else {
    parts.Times = true;
  }
  if (exponent.rfind("+0", 0) == 0) {
    exponent.erase(0, 2);
  } else if (exponent.rfind("-0", 0) == 0) {
    exponent.erase(1, 1);
  } else if (exponent.rfind('+', 0) == 0) {
    exponent.erase(0, 1);
  }
  parts.Mantissa = mantissa;
  parts.Exponent = exponent;
  return parts;
}

int32_t PlotPenWidth(int32_t t, Extended scale, bool printInColor) {
  const int32_t normal = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(scale)) - 1);
  const int32_t thick = std::max<int32_t>(2, static_cast<int32_t>(std::trunc(2 * scale)) - 1);
  switch (t) {
    case 3: case 5: case 6: return thick;
    case 15: return static_cast<int32_t>(std::trunc(printInColor ? scale / 1.5L : scale / 3));
    case 16: return 1;
    default: return normal;
  }
}

TPlotPenStyle PlotPenStyle(int32_t t) {
  switch (t) {
    case 1: case 3: case 15: return TPlotPenStyle::Solid;
    case 2: case 5: case 16: return TPlotPenStyle::Dotted;
    case 4: case 6: return TPlotPenStyle::Dashed;
    default: return TPlotPenStyle::Keep;
  }
}

int32_t BarHalfWidth(const TSmallRect& rect, int32_t count) {
  if (count <= 0) return 0;
  return static_cast<int32_t>(RoundEven(0.75L * (rect.Right - rect.Left) / (2.0L * count)));
}

TDashPattern DashPatternOf(int32_t t, Extended scale) {
  if (t == 2 || t == 5 || t == 16)
    return {static_cast<Extended>(RoundEven(5 * scale)), static_cast<Extended>(RoundEven(3 * scale))};
  if (t == 4 || t == 6)
    return {static_cast<Extended>(RoundEven(12 * scale)), static_cast<Extended>(RoundEven(4 * scale))};
  return {};
}

void PrepareSpline(const TPlotCurve& c, int32_t samples, TSplineWork& w) {
  const int32_t n = c.PointCount();
  auto ax = [&](int32_t i) { return c.XLog ? Log10Safe(c.X[i]) : c.X[i]; };
  auto ay = [&](int32_t i) { return c.YLog ? Log10Safe(c.Y[i]) : c.Y[i]; };
  samples = std::clamp(samples, 2, kSplineRoom - 1);
  w.N = 0;
  if (n <= samples) {
    for (int32_t i = 0; i < n; ++i) w.X[i] = ax(i), w.Y[i] = ay(i);
    w.N = n;
    return;
  }
  int32_t lo = 0, hi = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (c.X[i] < c.X[lo]) lo = i;
    if (c.X[i] > c.X[hi]) hi = i;
  }
  Extended smallest = ax(lo), largest = ax(hi);
  if (largest <= smallest) {
    smallest = c.XLog ? Log10Safe(c.XMin) : c.XMin;
    largest = c.XLog ? Log10Safe(c.XMax) : c.XMax;
  }
  const int32_t cells = samples + 1;
  std::fill(w.Cell.begin(), w.Cell.begin() + cells, -1);
  w.Cell[0] = lo;
  w.Cell[cells - 1] = hi;
  const Extended span = largest - smallest;
  // One multiplication and one rounding (to even) per point: this loop is
  // the only part of a spline whose cost grows with the points.
  const Extended perCell = span != 0 ? samples / span : 0;
  for (int32_t i = 0; i < n; ++i) {
    const Extended t = (ax(i) - smallest) * perCell;
    if (!(t >= -0.5L && t < cells - 0.5L)) continue;  // also NaN
    int32_t& slot = w.Cell[static_cast<int32_t>(std::llrint(t))];
    if (slot < 0) slot = i;
  }
  for (int32_t k = 0; k < cells; ++k)
    if (w.Cell[k] >= 0) {
      w.X[w.N] = ax(w.Cell[k]);
      w.Y[w.N] = ay(w.Cell[k]);
      ++w.N;
    }
}

void SplineCoeffs(TSplineWork& w) {
  const int32_t n = w.N;
  auto& x = w.X;
  auto& y = w.Y;
  auto& b = w.B;
  auto& c = w.C;
  auto& d = w.D;
  if (n < 2) return;
  if (x[1] < x[0]) {
    std::reverse(x.begin(), x.begin() + n);
    std::reverse(y.begin(), y.begin() + n);
  }
  if (n < 3) {
    b[0] = b[1] = (y[1] - y[0]) / (x[1] - x[0]);
    c[0] = c[1] = d[0] = d[1] = 0;
    return;
  }
  const int32_t nm1 = n - 1;
  d[0] = x[1] - x[0];
  c[1] = (y[1] - y[0]) / d[0];
  for (int32_t i = 1; i < nm1; ++i) {
    d[i] = x[i + 1] - x[i];
    b[i] = 2 * (d[i - 1] + d[i]);
    c[i + 1] = (y[i + 1] - y[i]) / d[i];
    c[i] = c[i + 1] - c[i];
  }
  b[0] = -d[0];
  b[nm1] = -d[n - 2];
  c[0] = 0;
  c[nm1] = 0;
  if (n > 3) {
    c[0] = c[2] / (x[3] - x[1]) - c[1] / (x[2] - x[0]);
    c[nm1] = c[n - 2] / (x[nm1] - x[n - 3]) - c[n - 3] / (x[n - 2] - x[n - 4]);
    c[0] = c[0] * d[0] * d[0] / (x[3] - x[0]);
    c[nm1] = -c[nm1] * d[n - 2] * d[n - 2] / (x[nm1] - x[n - 4]);
  }
  for (int32_t i = 1; i < n; ++i) {
    const Extended t = d[i - 1] / b[i - 1];
    b[i] -= t * d[i - 1];
    c[i] -= t * c[i - 1];
  }
  c[nm1] /= b[nm1];
  for (int32_t i = nm1 - 1; i >= 0; --i) c[i] = (c[i] - d[i] * c[i + 1]) / b[i];
  b[nm1] = (y[nm1] - y[n - 2]) / d[n - 2] + d[n - 2] * (c[n - 2] + 2 * c[nm1]);
  for (int32_t i = 0; i < nm1; ++i) {
    b[i] = (y[i + 1] - y[i]) / d[i] - d[i] * (c[i + 1] + 2 * c[i]);
    d[i] = (c[i + 1] - c[i]) / d[i];
    c[i] *= 3;
  }
  c[nm1] *= 3;
  d[nm1] = d[n - 2];
}

Extended SplineEval(const TSplineWork& w, Extended u) {
  const int32_t n = w.N;
  if (n < 1) return 0;
  if (n < 2) return w.Y[0];
  int32_t i = 0;
  if (u >= w.X[0]) {
    int32_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
      const int32_t mid = (lo + hi) / 2;
      if (u < w.X[mid]) hi = mid; else lo = mid;
    }
    i = lo;
  }
  const Extended h = u - w.X[i];
  return w.Y[i] + h * (w.B[i] + h * (w.C[i] + h * w.D[i]));
}

}  // namespace kyv
