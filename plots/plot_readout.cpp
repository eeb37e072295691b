// The coordinate readout that the plot window's caption shows under the
// crosshair, worked out on the working copy.

#include "plots/plot_readout.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "core/property_units.h"
#include "core/text_letters.h"
#include "core/unit_system.h"
#include "plots/plot_geometry.h"

namespace kyv {

// Turns the pixel under the crosshair into the caption text. PrepareReadout copies the curves'
// scales into slots of pixel-to-value factors, and ReadoutText reads those slots, so it needs
// PrepareReadout first, and again after a scale or the frame changes. ReadoutText converts pixels
// with AxisValue, asks ReadoutAxisLabel for property labels and units, and for a first curve of
// kind 5 adds the value from BandValueAt. The hook declared here may stay null; ReadoutText tests
// it before the call.
TReadoutPropertyValues ReadoutPropertyValues = nullptr;

namespace {

constexpr int32_t kReadoutAutomatic = PackDisplayFormat(kStyleAutomatic, 4);

// A log slot is linear in the exponent: 1 to 1000 over 300 pixels has Scale 0.01 and Offset 0, so
// 150 pixels give 1.5 and then e^(1.5 ln 10), about 31.6.
Extended AxisValue(const TReadoutAxis& a, int32_t pixelsFromEdge) {
  const Extended v = pixelsFromEdge * a.Scale + a.Offset;
  return a.Linear ? v : std::exp(v * std::log(10.0L));
}

// Units kinds of the property-plot axes.
constexpr int32_t kTemperature = 1, kPressure = 2, kEnthalpy = 3, kEntropy = 5, kVolume = 6;

}  // namespace

int32_t ReadoutFormat(Extended maximum) {
  const Extended m = std::fabs(maximum);
  if (m <= 0.0001L) return PackDisplayFormat(kStyleExponential, 4);
  // The divisor is a rounded ln 10: a power of ten above 1 gets one decimal
  // fewer than the exact logarithm would give.
  const Extended digits = std::trunc(5 - std::log(m) / 2.3025L);
  // A maximum of 250 gives trunc(5 - 2.398) = 2 decimals and 100000 gives 0; 0.05 gives 6 and
  // 1000000 gives -1, which both go to the exponential style.
  if (digits > 5 || digits < 0) return PackDisplayFormat(kStyleExponential, 4);
  return PackDisplayFormat(kStyleFixed, static_cast<int32_t>(digits));
}

void SetReadoutAxis(TReadoutAxis& slot, int axis, const TPlotCurve& c, const TPlotFrame& f) {
  const bool x = axis == 1;
  const Extended lo = x ? c.XMin : c.YMin, hi = x ? c.XMax : c.YMax;
  // Pixel rows grow downward, so the y span is negative when the top lies above the bottom.
  // ReadoutText measures from the bottom with the same sign: bottom 400, top 100 and values 0 to
  // 60 give -0.2 per pixel, and row 250 reads -150 * -0.2 = 30.
  const int32_t span = x ? f.Right - f.Left : f.Top - f.Bottom;
  const Extended pixels = span == 0 ? 1 : span;
  if (!(x ? c.XLog : c.YLog)) {
    slot.Linear = true;
    slot.Scale = (hi - lo) / pixels;
    slot.Offset = lo;
    slot.Format = ReadoutFormat(hi);
  } else {
    slot.Linear = false;
    slot.Scale = (Log10Safe(hi) - Log10Safe(lo)) / pixels;
    slot.Offset = Log10Safe(lo);
    slot.Format = kReadoutAutomatic;
  }
}

bool PrepareReadout(const TMPR& plot, TReadout& r) {
  if (plot.Curves.empty()) return false;
  const TPlotCurve& first = plot.Curves.front();
  SetReadoutAxis(r.Axes[1], 1, first, plot.Frame);
  SetReadoutAxis(r.Axes[2], 2, first, plot.Frame);
  r.UpperX = false;
  for (std::size_t i = 1; i < plot.Curves.size(); ++i)
    if (plot.Curves[i].XAxis == 2) {
      r.UpperX = true;
      SetReadoutAxis(r.Axes[0], 1, plot.Curves[i], plot.Frame);
      break;
    }
  r.RightY = false;
  for (std::size_t i = 1; i < plot.Curves.size(); ++i) {
    if (plot.Curves[i].YAxis != 2) continue;
    r.RightY = true;
    SetReadoutAxis(r.Axes[3], 2, plot.Curves[i], plot.Frame);
    // Goes on past a right-axis curve that has the left axis's scale, since a later one may
    // differ; the first that differs keeps slot 3.
    if (r.Axes[3].Scale != r.Axes[2].Scale || r.Axes[3].Offset != r.Axes[2].Offset) break;
    r.RightY = false;  // the right axis repeats the left one
  }
  return true;
}

TPixelPoint ClampToPlotFrame(TPixelPoint p, const TPlotFrame& f, int32_t scrollX, int32_t scrollY) {
  const int32_t left = f.Left - scrollX, right = f.Right - scrollX;
  const int32_t top = f.Top - scrollY, bottom = f.Bottom - scrollY;
  // std::clamp needs its lower bound no greater than its upper, whichever way round the edges
  // come. The result stays in client coordinates.
  return {std::clamp(p.X, std::min(left, right), std::max(left, right)),
          std::clamp(p.Y, std::min(top, bottom), std::max(top, bottom))};
}

std::string ReadoutUnitsLabel(int32_t kind) {
  std::string units = GetUnitsLabel(kind);
  if ((kind == kTemperature || kind == 11 || kind == 12) && !UnitSystem.AbsTemperature)
    units.insert(0, "\u00B0");
  for (std::size_t at = units.find("^3"); at != std::string::npos; at = units.find("^3"))
    units.replace(at, 2, "\u00B3");
  return units;
}

void ReadoutAxisLabel(int32_t kind, int axis, std::string& label, std::string& units) {
  struct Row {
    int32_t kinds[3];
    const char* xLabel;
    int32_t xUnits;
    const char* yLabel;
    int32_t yUnits;  // 0: one blank
  };
  static const Row rows[] = {
      {{-11, -13, 0}, "s=", kEntropy, "T=", kTemperature},   {{-21, -23, 0}, "v=", kVolume, "T=", kTemperature},
      {{-31, -33, 0}, "v=", kVolume, "P=", kPressure},        {{-41, -43, -46}, "h=", kEnthalpy, "P=", kPressure},
      {{-51, 0, 0}, "T=", kTemperature, "w=", 0},             {{-61, -63, 0}, "s=", kEntropy, "h=", kEnthalpy},
      {{-71, 0, 0}, "h=", kEnthalpy, "T=", kTemperature},
  };
  // Leaves label and units as the caller set them, and keeps kind 0 from matching the zeros that
  // pad the rows.
  if (kind >= 0) return;
  for (const Row& row : rows) {
    if (std::find(std::begin(row.kinds), std::end(row.kinds), kind) == std::end(row.kinds)) continue;
    const int32_t u = axis == 1 ? row.xUnits : row.yUnits;
    label = axis == 1 ? row.xLabel : row.yLabel;
    units = u == 0 ? " " : " " + ReadoutUnitsLabel(u);
    return;
  }
}

std::string ReadoutText(const TMPR& plot, const TReadout& r, TPixelPoint p) {
  if (plot.Curves.empty()) return {};
  const TPlotCurve& first = plot.Curves.front();
  const TPlotFrame& f = plot.Frame;
  const int32_t fromLeft = p.X - f.Left, fromBottom = p.Y - f.Bottom;
  const Extended x = AxisValue(r.Axes[1], fromLeft), y = AxisValue(r.Axes[2], fromBottom);
  std::string yLabel = r.RightY ? "Y1=" : "Y=", xUnits, yUnits;
  ReadoutAxisLabel(first.TableKind, 2, yLabel, yUnits);
  std::string text;
  if (r.UpperX) {
    std::string xLabel = "X1=";
    ReadoutAxisLabel(first.TableKind, 1, xLabel, xUnits);
    const Extended x2 = AxisValue(r.Axes[0], fromLeft);
    text = xLabel + FormatValue(r.Axes[1].Format, x) + xUnits + "   X2=" + FormatValue(r.Axes[0].Format, x2) +
           "    " + yLabel + FormatValue(r.Axes[2].Format, y) + yUnits;
  } else {
    std::string xLabel = "X=";
    ReadoutAxisLabel(first.TableKind, 1, xLabel, xUnits);
    text = xLabel + FormatValue(r.Axes[1].Format, x) + xUnits + "   " + yLabel + FormatValue(r.Axes[2].Format, y) +
           yUnits;
  }
  if (r.RightY) text += "   Y2=" + FormatValue(r.Axes[3].Format, AxisValue(r.Axes[3], fromBottom)) + yUnits;
  if (first.Kind == 5) {
    const Extended z = BandValueAt(first, x, y);
    // A point without a value empties the whole caption, not just its Z part.
    if (z == EmptyValue) return {};
    text += "   Z=" + FormatValue(kReadoutAutomatic, z);
  }
  if (plot.Descriptor.PropPlotSubstance > 0 && first.TableKind < 0 && ReadoutPropertyValues)
    ReadoutPropertyValues(plot.Descriptor.PropPlotSubstance, first.TableKind, text, x, y, plot);
  // Cut after the hook has run, so what it appended counts towards the length too.
  text = CutToCharacters(std::move(text), kMessageLength);
  return text;
}

// X holds the cell count n, then xmin and xmax, then the node values with the y index running
// fastest; Y gives ymin and ymax at 1 and 2. For n = 2, X needs 3 + 9 = 12 elements.
Extended BandValueAt(const TPlotCurve& c, Extended x, Extended y) {
  if (c.X.size() < 4 || c.Y.size() < 3) return EmptyValue;
  const int32_t n = static_cast<int32_t>(std::lround(c.X[0]));
  const Extended xmin = c.X[1], xmax = c.X[2], ymin = c.Y[1], ymax = c.Y[2];
  if (n < 1 || xmax == xmin || ymax == ymin) return EmptyValue;
  if (c.X.size() < static_cast<std::size_t>(3 + (n + 1) * (n + 1))) return EmptyValue;
  const Extended dx = (xmax - xmin) / n, dy = (ymax - ymin) / n;
  auto node = [&](int32_t i, int32_t j) { return c.X[3 + i * (n + 1) + j]; };
  // The nearest node, kept on the grid for a point on or beyond its edge.
  const int32_t i = std::clamp<int32_t>(static_cast<int32_t>(std::lround((x - xmin) / (xmax - xmin) * n)), 0, n);
  const int32_t j = std::clamp<int32_t>(static_cast<int32_t>(std::lround((y - ymin) / (ymax - ymin) * n)), 0, n);
  const Extended x0 = xmin + i * dx, y0 = ymin + j * dy, z0 = node(i, j);
  // The neighbours on the point's side, or on the other side at the edge.
  int32_t i1 = x <= x0 ? i - 1 : i + 1;
  // Mirrors a neighbour that left the grid: -1 beside node 0 becomes 1, and n + 1 beside node n
  // becomes n - 1. As n is at least 1, the mirrored node exists.
  if (i1 < 0 || i1 > n) i1 = 2 * i - i1;
  int32_t j2 = y <= y0 ? j - 1 : j + 1;
  if (j2 < 0 || j2 > n) j2 = 2 * j - j2;
  const Extended x1 = x0 + (i1 - i) * dx, y2 = y0 + (j2 - j) * dy;
  const Extended z1 = node(i1, j), z2 = node(i1, j2);
  // The plane through nodes (i, j), (i1, j) and (i1, j2), hence z2 - z1 and not z2 - z0. With unit
  // cells on 0 to 2, the point (0.8, 1.1) has i = j = 1, i1 = 0 and j2 = 2; the factors 0.2 and
  // 0.1 give 0.8 z0 + 0.1 z1 + 0.1 z2.
  return z0 + (x - x0) / (x1 - x0) * (z1 - z0) + (y - y0) / (y2 - y0) * (z2 - z1);
}

}  // namespace kyv
