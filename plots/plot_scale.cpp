// Rounded axis scales from the data of table columns, for the plot dialogs
// and automatic rescaling.

#include "plots/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "plots/plot_model.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace kyv {

namespace {

constexpr Extended kInfinite = 1E3999L;

Extended Pow10(Extended e) { return std::pow(10.0L, e); }
Extended Sign(Extended x) { return x < 0 ? -1.0L : 1.0L; }
Extended Trunc(Extended x) { return std::trunc(x); }

// Takes off whole intervals at either end that hold no data. Returns the
// interval count it ends with.
int32_t TightenScale(Extended& min, Extended& max, int32_t intervals, Extended origMin,
                     Extended origMax) {
  for (;;) {
    bool changed = false;
    if (intervals == 5) intervals = 10;
    int32_t n = intervals;
    Extended t = min + (n - 1) * (max - min) / n;
    if (origMax <= t + t * 1E-12L) {
      n -= 1;
      if (n < 5) n *= 2;
      max = t;
      intervals = n;
      changed = true;
    }
    t = min + (max - min) / n;
    if (origMin >= t - t * 1E-12L) {
      n -= 1;
      if (n < 5) n *= 2;
      min = t;
      intervals = n;
      changed = true;
    }
    if (!changed) return intervals;
  }
}

void LogScale(Extended& min, Extended& max, Extended origMin, Extended origMax) {
  if (min <= 0) min = 1E-6L;
  const Extended l = std::log10(min);
  min = Pow10(Sign(l) * Trunc(std::fabs(l) + 0.99L) - 1);
  const Extended m = std::log10(max) + 1;
  max = Pow10(Sign(m) * Trunc(std::fabs(m) + 0.99L));
  while (min > origMin && min > 1E-99L) min /= 10;
  while (min < origMin / 10) min *= 10;
  while (max > origMax * 10) max /= 10;
  while (max < origMax) max *= 10;
}

// The linear rounding: the step p and its exponent e; false when the range
// is empty or unbounded and nothing was rounded.
bool RoundLinear(Extended& min, Extended& max, Extended& p, Extended& e) {
  const Extended d = max - min;
  p = 1;
  e = 0;
  if (d == EmptyValue || d == kInfinite || !(d > 0) || !std::isfinite(d)) return false;
  e = Trunc(std::log10(d));
  p = Pow10(e);
  if (p / 5 > d) {
    p /= 5;
  } else if (p / 2 > d) {
    p /= 2;
  }
  const Extended origMin = min, origMax = max;
  min = Trunc(min / p) * p;
  while (min > origMin) min -= p;
  max = Trunc((max + 0.99L * p) / p) * p;
  while (max < origMax) max += p;
  return true;
}

// Whether a step is 1, 2, 2.5 or 5 times a power of ten.
bool RoundStep(Extended step) {
  if (!(step > 0) || !std::isfinite(step)) return true;
  const Extended e = std::floor(std::log10(step) + 1E-9L);
  const Extended m = step / Pow10(e);
  for (const Extended r : {1.0L, 2.0L, 2.5L, 5.0L, 10.0L})
    if (std::fabs(m - r) < 1E-6L * r) return true;
  return false;
}

// A scale whose ticks would not fall on a round step (0 to 2 in 5 steps of
// 0.4) is laid out again on the round step that gives the interval count
// nearest to the one it had, enclosing the data: a plot's numbers are read
// by halves, fifths and tenths.
void MakeStepRound(Extended& min, Extended& max, int32_t& intervals, Extended origMin, Extended origMax) {
  if (intervals < 1 || RoundStep((max - min) / intervals)) return;
  if (!(origMax > origMin) || !std::isfinite(origMax - origMin)) return;
  const Extended e = std::floor(std::log10((origMax - origMin) / intervals));
  bool found = false;
  Extended bestMin = min, bestMax = max;
  int32_t bestCount = intervals, bestMiss = 0;
  for (Extended k = e - 1; k <= e + 1; ++k)
    for (const Extended r : {1.0L, 2.0L, 2.5L, 5.0L}) {
      const Extended step = r * Pow10(k);
      // The bounds, nudged so that a data limit on a step stays on it; such a
      // bound is the data limit itself, which rounding may leave a hair outside.
      Extended lo = std::floor(origMin / step + 1E-9L) * step;
      Extended hi = std::ceil(origMax / step - 1E-9L) * step;
      lo = std::min(lo, origMin);
      hi = std::max(hi, origMax);
      const auto count = static_cast<int32_t>(std::llround((hi - lo) / step));
      if (count < 3 || count > 10) continue;
      // Halves and fifths read easier than quarters: a quarter step counts as
      // one interval further from the count; of two as near, the tighter.
      const int32_t miss = std::abs(count - intervals) + (r == 2.5L ? 1 : 0);
      if (!found || miss < bestMiss || (miss == bestMiss && hi - lo < bestMax - bestMin)) {
        found = true;
        bestMin = lo, bestMax = hi, bestCount = count, bestMiss = miss;
      }
    }
  if (!found) return;
  // A bound that is zero is written 0, not a rounding residue.
  if (std::fabs(bestMin) < 1E-12L * (bestMax - bestMin)) bestMin = 0;
  if (std::fabs(bestMax) < 1E-12L * (bestMax - bestMin)) bestMax = 0;
  min = bestMin, max = bestMax, intervals = bestCount;
}

}  // namespace

Extended RoundHalfEven(Extended x) { return std::nearbyint(x); }

TDisplayFormat ScaleTextFormat(TDisplayFormat format, Extended min, Extended max, Extended step) {
  if (!(step > 0) || !std::isfinite(step)) return format;
  const auto readsBack = [&](const TDisplayFormat& f) {
    const int32_t word = PackDisplayFormat(f);
    for (const Extended v : {min, max, step}) {
      Extended back = 0;
      if (!TryStrToFloatLocale(FormatValue(word, v), back) || !(std::fabs(back - v) <= 1E-3L * step)) return false;
    }
    return true;
  };
  if (readsBack(format)) return format;
  // The automatic style picks its own digits for each number: the digits are
  // added to what it picks for the largest bound.
  TDisplayFormat f = format;
  if (f.Style == kStyleAutomatic)
    f = ChooseAutoFormat(NumberFormat.AutoFormatDigits, std::max(std::fabs(min), std::fabs(max)));
  for (; f.Digits <= 18; ++f.Digits)
    if (readsBack(f)) return f;
  return format;
}

int32_t ChooseIntervalCount(Extended min, Extended max, Extended p) {
  Extended x = (max - min) / p;
  if (!(x > 0) || !std::isfinite(x)) return 5;
  while (x < 10) x *= 10;
  for (int32_t n = 9; n >= 3; --n) {
    if (std::fabs(RoundHalfEven(x / n) * n - x) < 1E-6L) return n;
  }
  return 5;
}

TDataRange DataRange(int32_t tableKind, const std::vector<const TTableColumn*>& columns,
                     int32_t rows) {
  TDataRange r;
  if (tableKind < 0) return r;
  bool first = true;
  for (const TTableColumn* c : columns) {
    if (!c) continue;
    if (first) {
      r.Format = UnpackDisplayFormat(ColumnFormatWord(tableKind, *c));
      first = false;
    }
    const int32_t n = std::min(rows, c->ValueCount());
    for (int32_t i = 0; i < n; ++i) {
      const Extended v = c->Values[i];
      if (v == EmptyValue) continue;
      if (v < r.Min) r.Min = v;
      if (v > r.Max) r.Max = v;
    }
  }
  if (r.Format.Style == kStyleAutomatic) r.Format = ChooseAutoFormat(4, r.Max);
  return r;
}

TScaleSuggestion ScaleMinMax(const TDataRange& data, bool logAxis, int32_t digits) {
  TScaleSuggestion s;
  s.Min = data.Min;
  s.Max = data.Max;
  s.Format = data.Format;
  s.Digits = digits;
  const Extended origMin = data.Min, origMax = data.Max;
  if (std::fabs(s.Min) == EmptyValue) {
    s.Min = EmptyValue;
    s.Format = ChooseDisplayFormat(4, s.Min);
    s.Digits = 4;
    return s;
  }
  if (std::fabs(s.Max - s.Min) < 1E-6L) {
    s.Intervals = 5;
    // A column of one value has no range to draw: the scale is set around
    // it, a tenth of its size (to one digit) on either side, so that the
    // plot is made and the value stands in the middle.
    if (!(s.Max > s.Min)) {
      const Extended v = s.Min, size = std::fabs(v) / 10;
      Extended half = 1;
      if (size > 0) {
        const Extended decade = std::pow(10.0L, std::floor(std::log10(size)));
        half = std::nearbyint(size / decade) * decade;
      }
      s.Min = v - half;
      s.Max = v + half;
    }
    s.Format = ChooseDisplayFormat(4, s.Min);
    s.Digits = 4;
    s.Format = ScaleTextFormat(s.Format, s.Min, s.Max, s.Interval());
    return s;
  }
  if (logAxis) {
    s.Intervals = 5;
    LogScale(s.Min, s.Max, origMin, origMax);
    s.Digits = 0;
    return s;
  }
  Extended p = 1, e = 0;
  if (RoundLinear(s.Min, s.Max, p, e)) {
    s.Intervals = ChooseIntervalCount(s.Min, s.Max, p);
    s.Digits = 3;
    if (std::fabs(e) <= 4) {
      Extended r = RoundHalfEven(std::log10((s.Max - s.Min) / s.Intervals));
      if (r <= 0) r -= 1;
      s.Digits = static_cast<int32_t>(std::max<Extended>(0, -r));
    }
    s.Intervals = TightenScale(s.Min, s.Max, s.Intervals, origMin, origMax);
    if (s.Digits == 0 && std::fabs(RoundHalfEven(s.Min) - s.Min) > 0.01L) s.Digits = 1;
  }
  s.Intervals = ChooseIntervalCount(s.Min, s.Max, p);
  if (!RoundStep(s.Interval())) {
    MakeStepRound(s.Min, s.Max, s.Intervals, origMin, origMax);
    // The digits by the same rule, for the new step.
    if (std::fabs(e) <= 4) {
      Extended r = RoundHalfEven(std::log10(s.Interval()));
      if (r <= 0) r -= 1;
      s.Digits = static_cast<int32_t>(std::max<Extended>(0, -r));
      if (s.Digits == 0 && std::fabs(RoundHalfEven(s.Min) - s.Min) > 0.01L) s.Digits = 1;
    }
  }
  s.Format = ScaleTextFormat(s.Format, s.Min, s.Max, s.Interval());
  return s;
}

void RescaleRange(Extended& min, Extended& max, int32_t& intervals, bool logAxis) {
  const Extended origMin = min, origMax = max;
  if (logAxis) {
    intervals = 5;
    LogScale(min, max, origMin, origMax);
    return;
  }
  Extended p = 1, e = 0;
  if (!RoundLinear(min, max, p, e)) {
    if (std::fabs(min) < 1E-15L) {
      min -= 1;
      max += 1;
    } else {
      // Widened away from the value on both sides, also for a negative one.
      min *= 0.9L;
      max *= 1.1L;
      if (min > max) std::swap(min, max);
    }
    intervals = 5;
    return;
  }
  intervals = ChooseIntervalCount(min, max, p);
  intervals = TightenScale(min, max, intervals, origMin, origMax);
  intervals = ChooseIntervalCount(min, max, p);
  MakeStepRound(min, max, intervals, origMin, origMax);
}

namespace {

// A curve's points with values, and how many of them lie within its scales.
struct TPointsInside {
  int32_t Points = 0;
  int32_t Inside = 0;
};

TPointsInside CountPointsInside(const TPlotCurve& c) {
  TPointsInside count;
  const Extended xLow = std::min(c.XMin, c.XMax), xHigh = std::max(c.XMin, c.XMax);
  const Extended yLow = std::min(c.YMin, c.YMax), yHigh = std::max(c.YMin, c.YMax);
  const int32_t n = c.PointCount();
  for (int32_t k = 0; k < n; ++k) {
    const Extended x = c.X[k], y = c.Y[k];
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= EmptyValue ||
        std::fabs(y) >= EmptyValue)
      continue;
    ++count.Points;
    if (x >= xLow && x <= xHigh && y >= yLow && y <= yHigh) ++count.Inside;
  }
  return count;
}

bool TableOrPropertyCurve(const TPlotCurve& c) { return c.Kind == 0 || c.Kind == 1; }

}  // namespace

bool PlotDataOutsideScales(const TMPR& plot) {
  bool anyPoint = false;
  for (const TPlotCurve& c : plot.Curves) {
    if (!TableOrPropertyCurve(c)) continue;
    const TPointsInside count = CountPointsInside(c);
    if (count.Inside > 0) return false;
    anyPoint = anyPoint || count.Points > 0;
  }
  return anyPoint;
}

std::string PlotScaleHint(const TMPR& plot) {
  if (PlotDataOutsideScales(plot)) return CatalogueText(kMsgDataOutsideScales);
  // A curve of a table's columns drawn nowhere (an overlay on a fixed axis
  // of other values), or an automatically updated one whose table moved
  // beyond the fixed scales. A property plot's own lines run past its
  // frame by design.
  for (const TPlotCurve& c : plot.Curves) {
    if (!TableOrPropertyCurve(c) || c.TableKind < 1 || c.TableKind > 4) continue;
    const TPointsInside count = CountPointsInside(c);
    if (count.Points == 0 || count.Inside == count.Points || (count.Inside > 0 && !c.AutoUpdate))
      continue;
    Err.MessageArgs[0] = std::to_string(count.Points - count.Inside);
    Err.MessageArgs[1] = std::to_string(count.Points);
    Err.MessageArgs[2] = c.YName + " vs " + c.XName;
    std::string text = GetMessageText(kMsgPointsOutsideScales);
    Err.MessageArgs = {};
    return text;
  }
  return {};
}

}  // namespace kyv
