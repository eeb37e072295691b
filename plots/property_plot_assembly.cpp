// Assembles a property plot from a substance's curves: curve records, scales,
// axis titles, isoline labels and the title.

#include "plots/property_plot_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/display_geometry.h"
#include "core/number_format.h"
#include "core/unit_system.h"
#include "plots/plot_geometry.h"

namespace kyv {

namespace {

Extended Trunc(Extended x) { return std::trunc(x); }
Extended Pow10(Extended e) { return std::pow(10.0L, e); }

std::string RemoveFirst(std::string s, char c) {
  const auto p = s.find(c);
  if (p != std::string::npos) s.erase(p, 1);
  return s;
}

int16_t Clamp16(Extended v) {
  return static_cast<int16_t>(std::clamp<Extended>(std::nearbyint(v), -32766, 32766));
}

}  // namespace

std::string PropertyAxisUnitsLabel(int32_t kind, int32_t& decimals) {
  const TUnitSystem& u = UnitSystem;
  const bool e = u.English != 0, m = u.Molar != 0;
  switch (kind < 0 ? -kind : kind) {
    case 1:
      decimals = 0;
      if (e) return u.AbsTemperature ? " [R]" : " [\xB0" "F]";
      return u.AbsTemperature ? " [K]" : " [\xB0" "C]";
    case 2: {
      const TPressureUnit p = PressureUnit(u);
      if (e) {
        decimals = p == TPressureUnit::Atm ? 2 : 1;
        return p == TPressureUnit::Atm ? " [atm]" : " [psia]";
      }
      decimals = p == TPressureUnit::Bar ? 2 : p == TPressureUnit::MPa ? 3 : 0;
      return std::string(" [") + PressureUnitName(u) + "]";
    }
    case 3:
      decimals = 0;
      if (e) return m ? " [Btu/lbmol]" : " [Btu/lb\\dm\\]";
      return std::string(" [") + EnergyUnitName(u) + (m ? "/kmol]" : "/kg]");
    case 5:
      decimals = 3;
      if (e) return m ? " [Btu/lbmol-R]" : " [Btu/lbm-R]";
      return std::string(" [") + EnergyUnitName(u) + (m ? "/kmol-K]" : "/kg-K]");
    case 6:
      decimals = 3;
      if (kind > 0) {
        if (e) return m ? "[ft\\u3\\/lbmol]" : " [ft\\u3\\/lb\\dm\\]";
        return m ? " [m\\u3\\/kmol]" : " [m\\u3\\/kg]";
      }
      if (e) return m ? "[ft3/lbmol]" : " [ft3/lbm]";
      return m ? " [m3/kmol]" : " [m3/kg]";
    case 13: decimals = 4; return {};
    case 14: decimals = 2; return {};
    default: return {};
  }
}

std::string PropertyAxisUnitsLabel(int32_t kind) {
  int32_t decimals = 0;
  return PropertyAxisUnitsLabel(kind, decimals);
}

uint8_t PropPlotOptions() {
  const TUnitSystem& u = UnitSystem;
  uint8_t bits = 1;
  if (!u.English) bits |= 2;
  if (!u.AbsTemperature) bits |= 4;
  if (!u.Molar) bits |= 8;
  const TPressureUnit p = PressureUnit(u);
  if (p == TPressureUnit::KPa || p == TPressureUnit::Psia) bits |= 16;
  return bits;
}

void AddPropertyCurve(TMPR& plot, int32_t kind, std::vector<Extended>&& x,
                      std::vector<Extended>&& y, int16_t lineType, uint8_t spline, int16_t color,
                      Extended value) {
  TPlotCurve c;
  const size_t n = std::min<size_t>({x.size(), y.size(), static_cast<size_t>(kMaxCurvePoints)});
  x.resize(n);
  y.resize(n);
  c.X = std::move(x);
  c.Y = std::move(y);
  c.Kind = 1;
  c.TableKind = static_cast<int16_t>(-kind);
  c.SplineFit = spline;
  const int32_t group = kind / 10;
  c.XLog = group == 2 || group == 3 ? 1 : 0;
  c.YLog = group == 3 || group == 4 ? 1 : 0;
  c.FirstRow = 1;
  c.LastRow = static_cast<int16_t>(n);
  c.ParameterValue = value;
  c.XMinor = c.YMinor = 1;
  c.SymbolSize = 6;
  c.SymbolStep = 1;
  c.Symbol = 0;
  c.LineType = lineType;
  c.Color = color;
  c.XAxis = 1;
  const bool first = plot.Curves.empty();
  c.YAxis = first ? 1 : 2;
  if (!first) c.YFormat = 2;
  c.CurveNumber = first ? 1 : static_cast<int16_t>(plot.Curves.back().CurveNumber + 1);
  plot.Curves.push_back(std::move(c));
  plot.Descriptor.PropPlotOptions = PropPlotOptions();
  plot.Descriptor.AutoRescale = {};
  plot.Descriptor.WhiteBackground = 0;
}

int32_t ChooseAxisDivisions(Extended min, Extended max, Extended step) {
  Extended x = (max - min) / step;
  if (!(x > 0) || !std::isfinite(x)) return 5;
  while (x < 10) x *= 10;
  for (int32_t n = 9; n >= 3; --n)
    if (std::fabs(std::round(x / n) * n - x) < 1e-6L) return n;
  return 5;
}

void ChooseAxisDigits(Extended min, Extended max, int32_t count, Extended range, int16_t& digits,
                      uint8_t& style) {
  const Extended d = (max - min) / count;
  const auto k = static_cast<int32_t>(std::round(std::log10(d)));
  digits = static_cast<int16_t>(k <= 0 ? 1 - k : 0);
  if (std::fabs(Trunc(std::log10(range))) < 5) {
    style = 1;
  } else {
    digits = 0;
    style = 0;
  }
}

void TrimAxisRange(Extended dataMin, Extended dataMax, Extended& min, Extended& max,
                   int32_t& count, int16_t& digits, uint8_t& style, Extended range) {
  for (int guard = 0; guard < 100; ++guard) {
    bool changed = false;
    if (count == 5) count = 10;
    int32_t n = count;
    const Extended d = min + (n - 1) * (max - min) / n;
    if (dataMax <= d) {
      max = d;
      count = n - 1;
      if (count < 5) count *= 2;
      changed = true;
    }
    n = count;
    const Extended f = min + (max - min) / n;
    if (dataMin >= f) {
      min = f;
      count = n - 1;
      if (count < 5) count *= 2;
      ChooseAxisDigits(min, max, count, range, digits, style);
      changed = true;
    }
    if (!changed) break;
  }
}

TAxisChoice ChooseAxisScale(Extended m, Extended M, bool log, TAxisChoice s) {
  s.Min = m;
  s.Max = M;
  if (log) {
    s.Count = 5;
    if (m > 0) {
      Extended L = std::log10(m);
      Extended sign = L >= 1 ? 1 : -1;
      Extended e = Trunc(std::fabs(L) + 0.99L) * sign - 1;
      Extended lo = Pow10(e);
      while (lo * 10 <= m + 1e-9L) lo *= 10;
      while (lo > m) lo /= 10;
      L = std::log10(M) + 1;
      sign = L >= 1 ? 1 : -1;
      e = Trunc(std::fabs(L) + 0.99L) * sign;
      Extended hi = Pow10(e);
      while (hi / 10 >= M - 1e-9L) hi /= 10;
      s.Min = lo;
      s.Max = hi;
      s.Digits = 0;
      s.Style = 0;
    }
    return s;
  }
  const Extended r = M - m;
  if (!(r > 0)) return s;
  Extended step = Pow10(Trunc(std::log10(r)));
  if (step / 5 > r)
    step /= 5;
  else if (step / 2 > r)
    step /= 2;
  Extended lo = Trunc(m / step) * step;
  while (lo > m) lo -= step;
  Extended hi = Trunc((M + 0.99L * step) / step) * step;
  while (hi < M) hi += step;
  s.Min = lo;
  s.Max = hi;
  s.Count = ChooseAxisDivisions(lo, hi, step);
  ChooseAxisDigits(lo, hi, s.Count, r, s.Digits, s.Style);
  TrimAxisRange(m, M, s.Min, s.Max, s.Count, s.Digits, s.Style, r);
  return s;
}

void ScalePropPlotAxis(TMPR& plot, int axis, bool psychrometric, bool mollier) {
  if (plot.Curves.empty()) return;
  Extended m = 1e60L, M = -1e60L;
  const size_t last = psychrometric ? 1 : plot.Curves.size();
  for (size_t i = 0; i < last; ++i) {
    const auto& v = axis == 1 ? plot.Curves[i].X : plot.Curves[i].Y;
    for (Extended p : v) {
      m = std::min(m, p);
      M = std::max(M, p);
    }
  }
  TPlotCurve& lc = plot.Curves.back();
  const bool log = (axis == 1 ? lc.XLog : lc.YLog) != 0;
  TAxisChoice start;
  start.Digits = axis == 1 ? lc.XDigits : lc.YDigits;
  start.Style = axis == 1 ? lc.XFormat : lc.YFormat;
  TAxisChoice s = m <= M ? ChooseAxisScale(m, M, log, start) : start;
  if (m > M) s.Min = 1e60L, s.Max = -1e60L;
  const bool temperatureAxis = psychrometric && (axis == (mollier ? 2 : 1));
  if (temperatureAxis && M > m) {
    s.Min = m;
    s.Max = M;
    const Extended r = M - m;
    Extended step = Pow10(Trunc(std::log10(r)));
    if (step / 5 > r)
      step /= 5;
    else if (step / 2 > r)
      step /= 2;
    s.Count = ChooseAxisDivisions(m, M, step);
    ChooseAxisDigits(m, M, s.Count, r, s.Digits, s.Style);
  }
  if (s.Count <= 0) s.Count = 5;
  for (TPlotCurve& c : plot.Curves) {
    c.XAxis = 1;
    c.ZColumn = 0;
    if (axis == 1) {
      c.XMin = s.Min, c.XMax = s.Max;
      c.XIntervals = static_cast<int16_t>(s.Count);
      c.XInterval = (s.Max - s.Min) / s.Count;
      c.XDigits = s.Digits;
      c.XFormat = s.Style;
    } else {
      c.YMin = s.Min, c.YMax = s.Max;
      c.YIntervals = static_cast<int16_t>(s.Count);
      c.YInterval = (s.Max - s.Min) / s.Count;
      c.YDigits = s.Digits;
      c.YFormat = s.Style;
    }
  }
  plot.Descriptor.WhiteBackground = 0;
}

int32_t AxisValueToPixel(const TMPR& plot, int axis, Extended value) {
  if (plot.Curves.empty()) return -999;
  const TAxisScale s = CurveAxis(plot.Curves.front(), plot.Frame, axis);
  Extended t;
  if (s.Log) {
    if (!(value > 0) || !(s.Min > 0) || !(s.Max > 0) || s.Max == s.Min) return -999;
    t = (std::log10(value) - std::log10(s.Min)) / (std::log10(s.Max) - std::log10(s.Min));
  } else {
    if (s.Max == s.Min) return -999;
    t = (value - s.Min) / (s.Max - s.Min);
  }
  const Extended p = s.Origin + std::nearbyint(t * s.Span);
  if (!std::isfinite(p)) return -999;
  return Clamp16(p);
}

std::string PropPlotAxisTitle(int32_t plotType, int axis, bool mollier) {
  static const char* const x[] = {"s", "v", "v", "h", "T", "s", "h"};
  static const int32_t xk[] = {5, 6, 6, 3, 1, 5, 3};
  static const char* const y[] = {"T", "T", "P", "P", "", "h", "T"};
  static const int32_t yk[] = {1, 1, 2, 2, 0, 3, 1};
  if (plotType < 0 || plotType > 6) return {};
  if (plotType == 4) {
    const std::string t = "T" + PropertyAxisUnitsLabel(1);
    if (mollier) return axis == 1 ? "Humidity Ratio" : t;
    return axis == 1 ? t : "Humidity Ratio";
  }
  return axis == 1 ? x[plotType] + PropertyAxisUnitsLabel(xk[plotType]) : y[plotType] + PropertyAxisUnitsLabel(yk[plotType]);
}

void AddPropPlotAxisTitles(TMPR& plot, int32_t plotType, bool mollier) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  const int32_t cw = DisplayState.AverageCharWidth;
  const std::string xt = PropPlotAxisTitle(plotType, 1, mollier);
  const int16_t xs = plot.Descriptor.ScaleSize[1];
  TPlotTextItem xi = NewTextItem(&plot, xt, 0, 0, 1, static_cast<int16_t>(xs * 5 / 4), 1, 0, 0);
  xi.Rect.Top = static_cast<int16_t>(r.Bottom + 15 + xs);
  xi.Rect.Left = static_cast<int16_t>((r.Left + r.Right + 1) / 2 -
                                      cw * static_cast<int32_t>(xt.size()) / 2);
  xi.Rect.Right = xi.Rect.Bottom = 999;
  xi.SavedRect = xi.Rect;
  plot.TextItems.push_back(xi);

  const std::string yt = PropPlotAxisTitle(plotType, 2, mollier);
  const int16_t ys = plot.Descriptor.ScaleSize[2];
  TPlotTextItem yi = NewTextItem(&plot, yt, 1, 0, 1, static_cast<int16_t>(ys * 5 / 4), 1, 0, 0);
  int32_t labelLength = 0;
  if (!plot.Curves.empty()) {
    const TPlotCurve& c = plot.Curves.front();
    const int32_t style = c.YFormat == 1 ? kStyleFixed : kStyleExponential;
    labelLength = static_cast<int32_t>(FormatNumber(PackDisplayFormat(style, c.YDigits), c.YMax).size());
  }
  yi.Rect.Left = static_cast<int16_t>(std::max(5, r.Left - (cw * labelLength + 15 + ys)));
  yi.Rect.Top = static_cast<int16_t>((r.Bottom + r.Top) / 2 - cw * static_cast<int32_t>(yt.size()) / 2);
  yi.Rect.Right = yi.Rect.Bottom = 999;
  yi.SavedRect = yi.Rect;
  plot.TextItems.push_back(yi);
}

void AddIsolineLabel(TMPR& plot, int32_t unitsKind, int16_t color, Extended y2, Extended x2,
                     Extended y1, Extended x1, Extended value) {
  if (x1 == kNoAnchor && y1 == kNoAnchor) return;
  int32_t decimals = 0;
  std::string units = RemoveFirst(PropertyAxisUnitsLabel(unitsKind, decimals), '[');
  if (units.size() >= 2 && units[0] == ' ' && units[1] == '\xB0') units.erase(0, 1);
  units = RemoveFirst(units, ']');
  const std::string text =
      " " + FormatValue(PackDisplayFormat(kStyleAutomatic, decimals), value) + units + " ";
  int32_t px = AxisValueToPixel(plot, 1, x1);
  const int32_t py = AxisValueToPixel(plot, 2, y1);
  if (px == -999 || py == -999) return;
  uint8_t orientation = 0;
  int16_t angle = 0;
  const int16_t size = 9;
  if (x2 == kVerticalLabel) {
    px += 8;
    orientation = 1;
  } else if (x2 < 9000) {
    const int32_t qx = AxisValueToPixel(plot, 1, x2);
    const int32_t qy = AxisValueToPixel(plot, 2, y2);
    if (qx == -999 || qy == -999) return;
    orientation = 2;
    if (qx != px) {
      angle = static_cast<int16_t>(std::nearbyint(
          std::atan(static_cast<Extended>(py - qy) / (qx - px)) * 180 / 3.14159265359L));
      px -= size / 2;
    }
  }
  TPlotTextItem item = NewTextItem(&plot, text, orientation, 0, 1, size, 0, color, 1);
  item.Angle = angle;
  if (orientation == 2) {
    item.Rect.Left = Clamp16(px);
    item.Rect.Top = Clamp16(py);
  } else {
    item.Rect.Left = Clamp16(px - DisplayState.AverageCharWidth * static_cast<int32_t>(text.size()) / 4);
    item.Rect.Top = Clamp16(py - DisplayState.LineHeight / 4);
  }
  item.Rect.Right = item.Rect.Bottom = 999;
  item.SavedRect = item.Rect;
  plot.TextItems.push_back(item);
}

namespace {

struct TLabelBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Meets(const TLabelBox& o) const {
    return Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
  }
  bool Holds(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

// The box a text item covers once drawn, measured generously from the
// screen's character size: the drawing measures its font, which the
// engine cannot, and a box too large only spreads labels a little more.
TLabelBox LabelBoxAt(const TPlotTextItem& item, int32_t left, int32_t top) {
  const int32_t size = std::max<int32_t>(item.FontSize, 1);
  const int32_t w = DisplayState.AverageCharWidth * static_cast<int32_t>(item.Text.size()) * size / 10;
  const int32_t h = DisplayState.LineHeight * size / 10 + 2;
  TLabelBox b{left, top, left + w, top + h};
  if (item.Orientation == 1) {
    b.Right = left + h;
    b.Bottom = top + w;
  } else if (item.Orientation == 2) {
    const Extended a = item.Angle * 3.14159265358979323846L / 180;
    const int32_t across = static_cast<int32_t>(std::ceil(std::cos(a) * (w + h))) + 1;
    const int32_t up = static_cast<int32_t>(std::ceil(std::fabs(std::sin(a)) * (w + h))) + 1;
    b.Right = left + std::max(across, h);
    if (item.Angle > 0) {
      b.Top = top - up;
      b.Bottom = top + h / 2;
    } else {
      b.Bottom = top + std::max(up, h);
    }
  }
  return b;
}

}  // namespace

void SpreadIsolineLabels(TMPR& plot, std::size_t first) {
  if (plot.Curves.empty() || first >= plot.TextItems.size()) return;
  const TPlotFrame& f = plot.Frame;
  // Two pixels clear of the frame, so that no label covers an axis line.
  const int32_t fl = std::min(f.Left, f.Right) + 2, fr = std::max(f.Left, f.Right) - 2;
  const int32_t ft = std::min(f.Top, f.Bottom) + 2, fb = std::max(f.Top, f.Bottom) - 2;
  // A frame without room (no plot size yet) gives nothing to place them in.
  if (fr - fl < 20 || fb - ft < 20) return;
  // The curves' ends: where a line stops is what a reader follows it to.
  std::vector<std::pair<int32_t, int32_t>> ends;
  for (const TPlotCurve& c : plot.Curves)
    for (const int32_t i : {0, c.PointCount() - 1}) {
      if (i < 0) continue;
      const int32_t x = AxisValueToPixel(plot, 1, c.X[i]), y = AxisValueToPixel(plot, 2, c.Y[i]);
      if (x != -999 && y != -999) ends.emplace_back(x, y);
    }
  std::vector<TLabelBox> placed;
  for (std::size_t i = 0; i < first; ++i) {
    const TPlotTextItem& t = plot.TextItems[i];
    if (t.Rect.Right != 999 && t.Rect.Bottom != 999)
      placed.push_back({std::min(t.Rect.Left, t.Rect.Right), std::min(t.Rect.Top, t.Rect.Bottom),
                        std::max(t.Rect.Left, t.Rect.Right), std::max(t.Rect.Top, t.Rect.Bottom)});
    else
      placed.push_back(LabelBoxAt(t, t.Rect.Left, t.Rect.Top));
  }
  for (std::size_t i = first; i < plot.TextItems.size(); ++i) {
    TPlotTextItem& item = plot.TextItems[i];
    const TLabelBox home = LabelBoxAt(item, item.Rect.Left, item.Rect.Top);
    Extended dx = 1, dy = 0;
    if (item.Orientation == 1) {
      dx = 0, dy = 1;
    } else if (item.Orientation == 2) {
      const Extended a = item.Angle * 3.14159265358979323846L / 180;
      dx = std::cos(a), dy = -std::sin(a);
    }
    const int32_t length = std::max(home.Right - home.Left, home.Bottom - home.Top);
    const int32_t step = std::max<int32_t>(6, length / 4);
    bool found = false;
    int64_t bestCost = 0;
    int32_t bestLeft = item.Rect.Left, bestTop = item.Rect.Top;
    TLabelBox bestBox = home;
    for (int32_t k = 0; k <= 24; ++k) {
      const int32_t n = k % 2 == 0 ? k / 2 : -(k + 1) / 2;  // 0, -1, 1, -2, 2 ...
      int32_t left = item.Rect.Left + static_cast<int32_t>(std::lround(n * step * dx));
      int32_t top = item.Rect.Top + static_cast<int32_t>(std::lround(n * step * dy));
      TLabelBox b = LabelBoxAt(item, left, top);
      // Inside the frame: a label too large for it keeps its left and top edge.
      const int32_t shiftX = b.Left < fl ? fl - b.Left : b.Right > fr ? std::max(fl - b.Left, fr - b.Right) : 0;
      const int32_t shiftY = b.Top < ft ? ft - b.Top : b.Bottom > fb ? std::max(ft - b.Top, fb - b.Bottom) : 0;
      left += shiftX, top += shiftY;
      b = LabelBoxAt(item, left, top);
      if (std::any_of(placed.begin(), placed.end(), [&](const TLabelBox& o) { return o.Meets(b); })) continue;
      int64_t covered = 0;
      for (const auto& [x, y] : ends) covered += b.Holds(x, y) ? 1 : 0;
      // A curve's end covered weighs more than several steps from home.
      const int64_t cost = covered * 8 + std::abs(n);
      if (!found || cost < bestCost) {
        found = true;
        bestCost = cost;
        bestLeft = left, bestTop = top, bestBox = b;
      }
    }
    if (!found) {
      // Nowhere free along its line: it keeps its place, inside the frame.
      bestLeft = std::clamp<int32_t>(item.Rect.Left, fl, std::max(fl, fr - (home.Right - home.Left)));
      bestTop = std::clamp<int32_t>(item.Rect.Top, ft + (home.Top < item.Rect.Top ? item.Rect.Top - home.Top : 0),
                                    std::max(ft, fb - (home.Bottom - item.Rect.Top)));
      bestBox = LabelBoxAt(item, bestLeft, bestTop);
    }
    item.Rect.Left = Clamp16(bestLeft);
    item.Rect.Top = Clamp16(bestTop);
    item.SavedRect = item.Rect;
    placed.push_back(bestBox);
  }
}

std::string PropPlotCaption(int32_t plotType, const std::string& name) {
  static const char* const prefix[] = {"T-s: ", "T-v: ", "P-v: ", "P-h: ", "", "h-s: ", "T-h: "};
  if (plotType == 4) return "Psychrometric Plot";
  if (plotType < 0 || plotType > 6) return name;
  return (prefix[plotType] + name).substr(0, 80);
}

void AddPropPlotTitle(TMPR& plot, int32_t plotType, const std::string& name) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  TPlotTextItem t = NewTextItem(&plot, name, 0, 0, 1, 14, 1, 0, 0);
  t.Rect.Top = static_cast<int16_t>(r.Top - 20);
  t.Rect.Left = static_cast<int16_t>((r.Left + r.Right + 1) / 2 -
                                     DisplayState.AverageCharWidth * static_cast<int32_t>(name.size()) / 2);
  t.Rect.Right = t.Rect.Bottom = 999;
  t.SavedRect = t.Rect;
  plot.TextItems.push_back(t);
  plot.Title = PropPlotCaption(plotType, name);
}

void AddPressureNote(TMPR& plot, Extended pressure, bool mollier, int32_t tabHeight) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  const std::string text =
      "Pressure = " + FormatNumber(PackDisplayFormat(kStyleFixed, 1), pressure) + PropertyAxisUnitsLabel(2) + "       ";
  TPlotTextItem t = NewTextItem(&plot, text, 0, 0, 1, 10, 1, 0, 1);
  if (mollier) {
    t.Rect.Left = static_cast<int16_t>(r.Right + r.Top - 170);
    t.Rect.Top = static_cast<int16_t>(r.Bottom - 25);
  } else {
    t.Rect.Left = static_cast<int16_t>(r.Left + 10);
    t.Rect.Top = static_cast<int16_t>(r.Top + 10 + tabHeight);
  }
  t.Rect.Right = t.Rect.Bottom = 999;
  t.SavedRect = t.Rect;
  plot.TextItems.push_back(t);
}

}  // namespace kyv
