// Assembles a property plot from a substance's curves: curve records, scales,
// axis titles, isoline labels and the title.

#include "plots/property_plot_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "core/display_geometry.h"
#include "core/number_format.h"
#include "core/text_codec.h"
#include "core/text_letters.h"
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
      if (e) return u.AbsTemperature ? " [R]" : " [\u00B0F]";
      return u.AbsTemperature ? " [K]" : " [\u00B0C]";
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
  if (units.starts_with(" \u00B0")) units.erase(0, 1);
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
    item.Rect.Left = Clamp16(px - DisplayState.AverageCharWidth *
                                      static_cast<int32_t>(TextCharacterCount(text)) / 4);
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
  int32_t w = 0, h = 0;
  PlotTextSize(item, w, h);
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

namespace {

struct TFrameBox {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The curves as drawn, one cell a pixel of the frame: 0 free, else the
// curve's index + 1, or kShared where several meet.
class TCurveCover {
 public:
  static constexpr uint16_t kShared = 0xFFFF;
  TCurveCover(const TMPR& plot, const TFrameBox& f) : f_(f), w_(f.Right - f.Left + 1), h_(f.Bottom - f.Top + 1) {
    cells_.assign(static_cast<std::size_t>(w_) * h_, 0);
    for (std::size_t k = 0; k < plot.Curves.size(); ++k) {
      const TPlotCurve& c = plot.Curves[k];
      const TAxisScale sx = CurveAxis(c, plot.Frame, 1), sy = CurveAxis(c, plot.Frame, 2);
      const auto tag = static_cast<uint16_t>(k + 1);
      bool have = false;
      int32_t px = 0, py = 0;
      for (int32_t i = 0; i < c.PointCount(); ++i) {
        const int32_t x = ValueToPixel(sx, c.X[i]), y = ValueToPixel(sy, c.Y[i]);
        if (c.LineType != 0 && have) Segment(px, py, x, y, tag);
        if (c.Symbol > 0 || c.LineType == 0) {
          // A marker, or the end of a line: what a reader looks for on the curve.
          const int32_t r = std::max<int32_t>(c.SymbolSize / 2 + 1, 3);
          for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx) Mark(x + dx, y + dy, tag);
          points_.emplace_back(x, y);
        }
        px = x, py = y, have = true;
      }
      if (c.PointCount() > 0 && c.Symbol == 0 && c.TableKind >= 0) {
        // The ends of a line laid over the plot (a process line) stay in sight.
        for (const int32_t i : {0, c.PointCount() - 1})
          points_.emplace_back(ValueToPixel(sx, c.X[i]), ValueToPixel(sy, c.Y[i]));
      }
    }
  }
  uint16_t At(int32_t x, int32_t y) const {
    if (x < f_.Left || x > f_.Right || y < f_.Top || y > f_.Bottom) return 0;
    return cells_[static_cast<std::size_t>(y - f_.Top) * w_ + (x - f_.Left)];
  }
  const std::vector<std::pair<int32_t, int32_t>>& Points() const { return points_; }

 private:
  void Mark(int32_t x, int32_t y, uint16_t tag) {
    if (x < f_.Left || x > f_.Right || y < f_.Top || y > f_.Bottom) return;
    uint16_t& cell = cells_[static_cast<std::size_t>(y - f_.Top) * w_ + (x - f_.Left)];
    cell = cell == 0 || cell == tag ? tag : kShared;
  }
  void Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t tag) {
    const int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    if (n > 4 * (w_ + h_)) return;  // a point far outside the frame: nothing of it is drawn here
    for (int32_t i = 0; i <= n; ++i) {
      const int32_t x = n == 0 ? x0 : x0 + static_cast<int32_t>(std::lround(static_cast<double>(x1 - x0) * i / n));
      const int32_t y = n == 0 ? y0 : y0 + static_cast<int32_t>(std::lround(static_cast<double>(y1 - y0) * i / n));
      Mark(x, y, tag);
    }
  }
  TFrameBox f_;
  int32_t w_, h_;
  std::vector<uint16_t> cells_;
  std::vector<std::pair<int32_t, int32_t>> points_;
};

// A label as drawn: its text frame from an origin along (dx, dy), height
// across (nx, ny), as the plot drawing rotates it.
struct TLabelShape {
  double Ox = 0, Oy = 0, Dx = 1, Dy = 0, Nx = 0, Ny = 1, W = 0, H = 0;
  bool Holds(double x, double y, double margin) const {
    const double u = (x - Ox) * Dx + (y - Oy) * Dy, v = (x - Ox) * Nx + (y - Oy) * Ny;
    return u >= -margin && u <= W + margin && v >= -margin && v <= H + margin;
  }
  TLabelBox Bounds() const {
    double xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
      const double u = k & 1 ? W : 0, v = k & 2 ? H : 0;
      xs[k] = Ox + u * Dx + v * Nx, ys[k] = Oy + u * Dy + v * Ny;
    }
    return {static_cast<int32_t>(std::floor(*std::min_element(xs, xs + 4))),
            static_cast<int32_t>(std::floor(*std::min_element(ys, ys + 4))),
            static_cast<int32_t>(std::ceil(*std::max_element(xs, xs + 4))) + 1,
            static_cast<int32_t>(std::ceil(*std::max_element(ys, ys + 4))) + 1};
  }
};

void LabelSize(const TPlotTextItem& item, int32_t& w, int32_t& h) { PlotTextSize(item, w, h); }

// The shape of a label whose text frame starts at (ox, oy) with the given
// orientation and angle, and the item's left and top that draw it there.
TLabelShape ShapeAt(const TPlotTextItem& item, uint8_t orientation, int16_t angle, double ox, double oy,
                    int32_t& left, int32_t& top) {
  int32_t w = 0, h = 0;
  LabelSize(item, w, h);
  TLabelShape s;
  s.W = w, s.H = h, s.Ox = ox, s.Oy = oy;
  left = static_cast<int32_t>(std::lround(ox)), top = static_cast<int32_t>(std::lround(oy));
  if (orientation == 1) {
    // Drawn upwards from the bottom left corner.
    s.Dx = 0, s.Dy = -1, s.Nx = 1, s.Ny = 0;
    top = static_cast<int32_t>(std::lround(oy)) - w;
  } else if (orientation == 2) {
    const double a = angle * 3.14159265358979323846 / 180;
    s.Dx = std::cos(a), s.Dy = -std::sin(a), s.Nx = std::sin(a), s.Ny = std::cos(a);
    if (angle < 0) left -= h;
  }
  return s;
}

// The value a label shows: its first number.
bool LabelValue(const std::string& text, Extended& value) {
  std::string t;
  for (char c : text) {
    if (c == ' ' && t.empty()) continue;
    if (c == ' ') break;
    t += c == ',' ? '.' : c;
  }
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtold(t.c_str(), &end);
  return end != t.c_str();
}

// The property curve a label names: of its colour, with its value.
int32_t LabelledCurve(const TMPR& plot, const TPlotTextItem& item) {
  Extended value = 0;
  if (!LabelValue(item.Text, value)) return -1;
  int32_t best = -1;
  Extended bestGap = 0;
  for (std::size_t k = 0; k < plot.Curves.size(); ++k) {
    const TPlotCurve& c = plot.Curves[k];
    if (c.TableKind >= 0 || c.Color != item.Color || c.ParameterValue == kNoParameter || c.PointCount() < 2) continue;
    const Extended gap = std::fabs(c.ParameterValue - value);
    if (best < 0 || gap < bestGap) best = static_cast<int32_t>(k), bestGap = gap;
  }
  // The label shows the value rounded to its decimals.
  if (best >= 0 && bestGap > 0.05L * std::max<Extended>(std::fabs(value), 1E-3L)) return -1;
  return best;
}

// The two-phase dome in pixels: the saturated liquid line, then the vapour
// line back down, closed along their low ends. Empty without both lines.
std::vector<std::pair<double, double>> DomeOutline(const TMPR& plot) {
  std::vector<std::pair<double, double>> outline;
  int lines = 0;
  for (const TPlotCurve& c : plot.Curves) {
    if (c.TableKind >= 0 || c.ParameterValue != kNoParameter || c.PointCount() < 2) continue;
    const TAxisScale sx = CurveAxis(c, plot.Frame, 1), sy = CurveAxis(c, plot.Frame, 2);
    std::vector<std::pair<double, double>> line;
    for (int32_t i = 0; i < c.PointCount(); ++i) line.emplace_back(ValueToPixel(sx, c.X[i]), ValueToPixel(sy, c.Y[i]));
    if (!outline.empty()) {
      const auto gap = [&](const std::pair<double, double>& p) {
        return std::hypot(p.first - outline.back().first, p.second - outline.back().second);
      };
      if (gap(line.front()) > gap(line.back())) std::reverse(line.begin(), line.end());
    }
    outline.insert(outline.end(), line.begin(), line.end());
    ++lines;
  }
  if (lines != 2) outline.clear();
  return outline;
}

bool InsideOutline(const std::vector<std::pair<double, double>>& outline, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const auto& [xi, yi] = outline[i];
    const auto& [xj, yj] = outline[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// A label set down at a new place is measured again where it lands: the box
// of its last drawing (its right and bottom) would otherwise stretch from
// there to the new corner, and an opaque label would blank all of it.
void MoveLabelTo(TPlotTextItem& item, int32_t left, int32_t top) {
  item.Rect = {Clamp16(left), Clamp16(top), 999, 999};
  item.SavedRect = item.Rect;
}

void SlideLabel(TMPR& plot, std::size_t i, const TFrameBox& frame, const std::vector<std::pair<int32_t, int32_t>>& ends, std::vector<TLabelBox>& placed) {
  const int32_t fl = frame.Left, fr = frame.Right, ft = frame.Top, fb = frame.Bottom;
  {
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
    MoveLabelTo(item, bestLeft, bestTop);
    placed.push_back(bestBox);
  }
}

// Places a label beside the line it names, at the place along that line
// nearest the one it has that covers no other line, marker or label: an
// isoline's label is read as naming the line it touches. False when no place
// along the line fits the frame.
bool PlaceBesideLine(TMPR& plot, std::size_t i, int32_t owner, const TFrameBox& frame, const TCurveCover& cover,
                     std::vector<TLabelBox>& placed) {
  TPlotTextItem& item = plot.TextItems[i];
  const TPlotCurve& c = plot.Curves[static_cast<std::size_t>(owner)];
  const TAxisScale sx = CurveAxis(c, plot.Frame, 1), sy = CurveAxis(c, plot.Frame, 2);
  struct TSample {
    double X, Y, Tx, Ty, Arc;
  };
  std::vector<std::pair<double, double>> line;
  for (int32_t k = 0; k < c.PointCount(); ++k)
    line.emplace_back(ValueToPixel(sx, c.X[k]), ValueToPixel(sy, c.Y[k]));
  double length = 0;
  for (std::size_t k = 1; k < line.size(); ++k)
    length += std::hypot(line[k].first - line[k - 1].first, line[k].second - line[k - 1].second);
  if (!(length > 0) || length > 1E6) return false;
  const double step = std::max(4.0, length / 200);
  std::vector<TSample> samples;
  double arc = 0, next = 0;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const double x0 = line[k - 1].first, y0 = line[k - 1].second;
    const double ddx = line[k].first - x0, ddy = line[k].second - y0, seg = std::hypot(ddx, ddy);
    if (seg <= 0) continue;
    double tx = ddx / seg, ty = ddy / seg;
    if (tx < 0 || (tx == 0 && ty > 0)) tx = -tx, ty = -ty;  // text reads left to right, or upwards
    while (next <= arc + seg) {
      const double t = (next - arc) / seg;
      const double x = x0 + t * ddx, y = y0 + t * ddy;
      if (x >= frame.Left && x <= frame.Right && y >= frame.Top && y <= frame.Bottom)
        samples.push_back({x, y, tx, ty, next});
      next += step;
    }
    arc += seg;
  }
  if (samples.empty()) return false;
  // Where the line runs along another (a liquid isobar under the saturated
  // liquid line), a label beside it is read as naming the other, or nothing:
  // it goes where the line is seen as its own, when it is anywhere.
  const auto seenAsOwn = [&](const TSample& p) {
    constexpr int32_t r = 2;
    const auto x0 = static_cast<int32_t>(std::lround(p.X)), y0 = static_cast<int32_t>(std::lround(p.Y));
    for (int32_t y = y0 - r; y <= y0 + r; ++y)
      for (int32_t x = x0 - r; x <= x0 + r; ++x)
        if (const uint16_t cell = cover.At(x, y); cell != 0 && cell != owner + 1) return false;
    return true;
  };
  std::vector<TSample> seen;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(seen), seenAsOwn);
  if (!seen.empty()) samples = std::move(seen);
  // Home: the point of the line nearest the place its isoline gave the label.
  const TLabelBox now = LabelBoxAt(item, item.Rect.Left, item.Rect.Top);
  const double cx = (now.Left + now.Right) / 2.0, cy = (now.Top + now.Bottom) / 2.0;
  double homeArc = samples.front().Arc, nearest = -1;
  for (const TSample& p : samples) {
    const double d = std::hypot(p.X - cx, p.Y - cy);
    if (nearest < 0 || d < nearest) nearest = d, homeArc = p.Arc;
  }
  // A quality line is named inside the dome, halfway along where there is
  // room: at its end it meets the others and the dome's lines.
  const bool quality = c.TableKind < 0 && c.TableKind > -80 && -c.TableKind % 10 == 4;
  if (quality) homeArc = length / 2;
  const std::vector<std::pair<double, double>> dome = quality ? DomeOutline(plot) : std::vector<std::pair<double, double>>{};
  int32_t w = 0, h = 0;
  LabelSize(item, w, h);
  const double g = 3;  // the gap between a label and its line
  constexpr int32_t kClear = 7;  // no other line nearer than this, where there is room
  // The saturation lines: a label across one stands on the wrong side of the dome.
  std::vector<bool> saturation, family;
  for (const TPlotCurve& k : plot.Curves) {
    saturation.push_back(k.TableKind < 0 && k.ParameterValue == kNoParameter);
    // A line of the same family close by would be read as the one named.
    family.push_back(k.TableKind == c.TableKind && k.Color == c.Color);
  }
  bool found = false;
  double bestCost = 0;
  int32_t bestLeft = 0, bestTop = 0;
  int16_t bestAngle = item.Angle;
  bool bestCrosses = false;
  TLabelBox bestBox;
  const auto consider = [&](const TLabelShape& shape, int32_t left, int32_t top, int16_t angle, double arcAt) {
    const TLabelBox b = shape.Bounds();
    if (b.Left < frame.Left || b.Right > frame.Right || b.Top < frame.Top || b.Bottom > frame.Bottom) return;

    if (std::any_of(placed.begin(), placed.end(), [&](const TLabelBox& o) { return o.Meets(b); })) return;
    if (!dome.empty() && !(InsideOutline(dome, b.Left, b.Top) && InsideOutline(dome, b.Right, b.Top) &&
                           InsideOutline(dome, b.Left, b.Bottom) && InsideOutline(dome, b.Right, b.Bottom)))
      return;
    int64_t own = 0, other = 0, near = 0, points = 0;
    for (int32_t y = b.Top - kClear; y <= b.Bottom + kClear; ++y)
      for (int32_t x = b.Left - kClear; x <= b.Right + kClear; ++x) {
        const uint16_t cell = cover.At(x, y);
        if (cell == 0) continue;
        const bool under = shape.Holds(x, y, 1);
        if (cell == owner + 1) own += under ? 1 : 0;
        else if (under) other += cell != TCurveCover::kShared && saturation[cell - 1] ? 3 : 1;
        else if (shape.Holds(x, y, kClear)) near += cell != TCurveCover::kShared && family[cell - 1] ? 4 : 1;
      }
    for (const auto& [x, y] : cover.Points()) points += shape.Holds(x, y, 2) ? 1 : 0;
    // What the words themselves cross: the measured box is generous, and a
    // white box over nothing would only cut the grid and lines around it.
    TLabelShape words = shape;
    words.W = shape.W * 3 / 4;
    int64_t crossed = 0;
    for (int32_t y = b.Top; y <= b.Bottom; ++y)
      for (int32_t x = b.Left; x <= b.Right; ++x)
        crossed += cover.At(x, y) != 0 && words.Holds(x, y, 0) ? 1 : 0;
    // Another line or a marker under a label weighs more than any way along
    // its own line; another line close by makes the label read as its.
    const double cost =
        other * 1000.0 + points * 5000.0 + own * 100.0 + near * 15.0 + std::fabs(arcAt - homeArc) / 2;
    if (found && cost >= bestCost) return;
    found = true;
    bestCost = cost, bestLeft = left, bestTop = top, bestAngle = angle, bestBox = b;
    bestCrosses = crossed + points > 0;
  };
  for (const TSample& p : samples) {
    int32_t left = 0, top = 0;
    if (item.Orientation == 0) {
      const double xs[] = {p.X + g, p.X - g - w, p.X - w / 2.0};
      const double ys[] = {p.Y - h / 2.0, p.Y - g - h, p.Y + g};
      for (const double ox : xs)
        for (const double oy : ys) {
          // Not on the line itself, nor wholly left of it: the text starts at
          // the box's left, and the box is measured generously, so words set
          // there would stand off from the line.
          if ((ox == xs[2] || ox == xs[1]) && oy == ys[0]) continue;
          const TLabelShape shape = ShapeAt(item, 0, 0, ox, oy, left, top);
          consider(shape, left, top, 0, p.Arc);
        }
    } else if (item.Orientation == 1) {
      for (const double ox : {p.X + g, p.X - g - h}) {
        const TLabelShape shape = ShapeAt(item, 1, 0, ox, p.Y + w / 2.0, left, top);
        consider(shape, left, top, 0, p.Arc);
      }
    } else {
      // Along the line at its slope here, on either side of it.
      const auto angle = static_cast<int16_t>(std::lround(std::atan2(-p.Ty, p.Tx) * 180 / 3.14159265358979323846));
      const double a = angle * 3.14159265358979323846 / 180;
      const double dx = std::cos(a), dy = -std::sin(a), nx = std::sin(a), ny = std::cos(a);
      for (const double across : {-(h + g), g}) {
        const double ox = p.X - dx * w / 2.0 + nx * across, oy = p.Y - dy * w / 2.0 + ny * across;
        const TLabelShape shape = ShapeAt(item, 2, angle, ox, oy, left, top);
        consider(shape, left, top, angle, p.Arc);
      }
    }
  }
  if (!found) return false;
  item.Angle = bestAngle;
  MoveLabelTo(item, bestLeft, bestTop);
  // A label that crosses nothing needs no white box behind it.
  item.Opaque = bestCrosses ? 1 : 0;
  placed.push_back(bestBox);
  return true;
}

void PlaceIsolineLabels(TMPR& plot, const std::vector<std::size_t>& which) {
  if (plot.Curves.empty() || which.empty()) return;
  const TPlotFrame& f = plot.Frame;
  // Two pixels clear of the frame, so that no label covers an axis line.
  const TFrameBox frame{std::min(f.Left, f.Right) + 2, std::min(f.Top, f.Bottom) + 2,
                        std::max(f.Left, f.Right) - 2, std::max(f.Top, f.Bottom) - 2};
  // A frame without room (no plot size yet) gives nothing to place them in.
  if (frame.Right - frame.Left < 20 || frame.Bottom - frame.Top < 20) return;
  // The curves' ends: where a line stops is what a reader follows it to.
  std::vector<std::pair<int32_t, int32_t>> ends;
  for (const TPlotCurve& c : plot.Curves)
    for (const int32_t i : {0, c.PointCount() - 1}) {
      // A curve without points has no ends (a plot read from a file may hold one).
      if (i < 0 || c.PointCount() == 0) continue;
      const int32_t x = AxisValueToPixel(plot, 1, c.X[i]), y = AxisValueToPixel(plot, 2, c.Y[i]);
      if (x != -999 && y != -999) ends.emplace_back(x, y);
    }
  std::vector<TLabelBox> placed;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    if (std::find(which.begin(), which.end(), i) != which.end()) continue;
    const TPlotTextItem& t = plot.TextItems[i];
    if (t.Rect.Right != 999 && t.Rect.Bottom != 999)
      placed.push_back({std::min(t.Rect.Left, t.Rect.Right), std::min(t.Rect.Top, t.Rect.Bottom),
                        std::max(t.Rect.Left, t.Rect.Right), std::max(t.Rect.Top, t.Rect.Bottom)});
    else
      placed.push_back(LabelBoxAt(t, t.Rect.Left, t.Rect.Top));
  }
  // The psychrometric chart keeps its labels at the lines' ends, along the frame.
  const bool psychrometric = plot.Curves.front().TableKind == -51;
  const TCurveCover cover(plot, frame);
  for (const std::size_t i : which) {
    const int32_t owner = psychrometric ? -1 : LabelledCurve(plot, plot.TextItems[i]);
    if (owner < 0 || !PlaceBesideLine(plot, i, owner, frame, cover, placed)) SlideLabel(plot, i, frame, ends, placed);
  }
}

}  // namespace

void SpreadIsolineLabels(TMPR& plot, std::size_t first) {
  std::vector<std::size_t> which;
  for (std::size_t i = first; i < plot.TextItems.size(); ++i) which.push_back(i);
  PlaceIsolineLabels(plot, which);
}

void RespreadIsolineLabels(TMPR& plot) {
  if (plot.Curves.empty() || plot.Curves.front().TableKind >= 0) return;
  std::vector<std::size_t> which;
  for (std::size_t i = 0; i < plot.TextItems.size(); ++i) {
    const TPlotTextItem& t = plot.TextItems[i];
    if (t.FontSize == 9 && t.LegendCurve == 0 && t.Visibility >= 0 && LabelledCurve(plot, t) >= 0) which.push_back(i);
  }
  PlaceIsolineLabels(plot, which);
}


std::string PropPlotCaption(int32_t plotType, const std::string& name) {
  static const char* const prefix[] = {"T-s: ", "T-v: ", "P-v: ", "P-h: ", "", "h-s: ", "T-h: "};
  if (plotType == 4) return "Psychrometric Plot";
  if (plotType < 0 || plotType > 6) return name;
  return CutToCharacters(prefix[plotType] + name, kPlotTextLength);
}

void AddPropPlotTitle(TMPR& plot, int32_t plotType, const std::string& name) {
  const TSmallRect& r = plot.Descriptor.PlotRect;
  TPlotTextItem t = NewTextItem(&plot, name, 0, 0, 1, 14, 1, 0, 0);
  t.Rect.Top = static_cast<int16_t>(r.Top - 20);
  t.Rect.Left = static_cast<int16_t>((r.Left + r.Right + 1) / 2 -
                                     DisplayState.AverageCharWidth *
                                         static_cast<int32_t>(TextCharacterCount(name)) / 2);
  t.Rect.Right = t.Rect.Bottom = 999;
  t.SavedRect = t.Rect;
  plot.TextItems.push_back(t);
  plot.Title = PropPlotCaption(plotType, name);
}

bool IsPropertyPlotTitle(const TMPR& plot, const TPlotTextItem& item) {
  if (plot.Curves.empty() || plot.Curves.front().TableKind >= 0 || item.Text.empty()) return false;
  const std::string tail = ": " + item.Text;
  return plot.Title.size() > tail.size() && plot.Title.compare(plot.Title.size() - tail.size(), tail.size(), tail) == 0;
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
