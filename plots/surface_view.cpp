// The 3-D view's settings as a plot keeps them: grid planes, limits mapping,
// the readout text, and storing a view with its plot.

#include "plots/surface_view.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "core/text_letters.h"

namespace kyv {

namespace {

// Translates between a surface plot's stored numbers and the live 3-D view. The surface curve's X
// and Y arrays begin with a header that holds grid sizes, data ranges, camera, scale and sample
// domain; the samples start at index 20, heights in X and colours in Y. Functions that read the
// header first check that both arrays have at least 21 entries. LoadSurfaceView turns descriptor
// and header into controls and, through ApplyControls, into a scene, and StoreSurfaceView writes
// to the same slots, so the two have to change together.
constexpr int32_t kAutomatic4 = 3 + 256 * 4;

// Rounds halves to the even neighbour.
long RoundEven(long double v) { return std::lrint(v); }

Extended Pow10(Extended v) { return std::exp(v * std::log(10.0L)); }

}  // namespace

// Arrays too short for the header give the default range 0..1. The z range is split over both
// arrays, its low end in X[3] and its high end in Y[3].
TSurfaceRange SurfaceAxisRange(const TPlotCurve& surface, int axis) {
  TSurfaceRange r;
  if (surface.X.size() < 21 || surface.Y.size() < 21) return r;
  if (axis == 0) r = {surface.X[1], surface.X[2]};
  else if (axis == 1) r = {surface.Y[1], surface.Y[2]};
  else r = {surface.X[3], surface.Y[3]};
  return r;
}

// The bar runs -500..500, so (p + 500) / 1000 is the fraction of the range: in 2..10, p = 250
// gives 0.75 * 8 + 2 = 8. On a log axis the range holds exponents, and the power of ten is taken
// last.
Extended GridPlaneValue(int32_t p, const TSurfaceRange& range, bool log) {
  const Extended v = static_cast<Extended>(p + kGridBarMaximum) / (kGridBarMaximum - kGridBarMinimum) *
                         (range.Hi - range.Lo) + range.Lo;
  return log ? Pow10(v) : v;
}

int32_t GridPositionForValue(Extended v, const TSurfaceRange& range) {
  if (range.Hi == range.Lo) return 0;  // an empty range keeps the plane in the middle
  const Extended p = (v - range.Lo) / (range.Hi - range.Lo) * (kGridBarMaximum - kGridBarMinimum);
  // Infinities go to the bar's end on their side; a NaN compares false and lands on the minimum.
  if (!std::isfinite(static_cast<double>(p))) return p > 0 ? kGridBarMaximum : kGridBarMinimum;
  // Cutting huge positions first keeps the rounding and the int32_t cast within range. A value of
  // 8 in 2..10 gives 750 here and, less 500, position 250.
  const long double clamped = std::clamp<long double>(p, -1e9L, 1e9L);
  return std::clamp<int32_t>(static_cast<int32_t>(RoundEven(clamped)) - kGridBarMaximum, kGridBarMinimum,
                             kGridBarMaximum);
}

std::string GridPlaneText(int32_t p, const TSurfaceRange& range, bool log) {
  return FormatValue(kAutomatic4, GridPlaneValue(p, range, log));
}

// The lower bound is measured from Lo and the upper one from Hi, so that an untouched bound comes
// back exactly: s = -1 adds zero to Lo here, as s = 1 adds zero to Hi in ScaleMaxToValue.
Extended ScaleMinToValue(double s, const TSurfaceRange& range) {
  return (s + 1) / 2 * (range.Hi - range.Lo) + range.Lo;
}
Extended ScaleMaxToValue(double s, const TSurfaceRange& range) {
  return (s - 1) / 2 * (range.Hi - range.Lo) + range.Hi;
}
double ValueToScaleMin(Extended m, const TSurfaceRange& range) {
  // An empty range has no width to divide by, so the bound goes to its own end of the scale.
  // Otherwise 4 in 2..10 gives 2 * 2 / 8 - 1 = -0.5.
  if (range.Hi == range.Lo) return -1;
  return static_cast<double>((m - range.Lo) * 2 / (range.Hi - range.Lo) - 1);
}
double ValueToScaleMax(Extended m, const TSurfaceRange& range) {
  if (range.Hi == range.Lo) return 1;
  return static_cast<double>((m - range.Hi) * 2 / (range.Hi - range.Lo) + 1);
}

bool Surface3DReadout(const TPlotCurve& surface, int32_t xPosition, int32_t yPosition, std::string& text) {
  if (surface.X.size() < 21 || surface.Y.size() < 21) return false;
  const long nx = std::lround(static_cast<double>(surface.X[0]));
  const long ny = std::lround(static_cast<double>(surface.Y[0]));
  const Extended span = kGridBarMaximum - kGridBarMinimum;
  // nx counts intervals, so the nodes run 0..nx: with nx = 50, position 0 picks node 25 and
  // position 500 node 50.
  const long i = RoundEven((xPosition + kGridBarMaximum) / span * nx);
  const long j = RoundEven((yPosition + kGridBarMaximum) / span * ny);
  if (i < 0 || i > nx || j < 0 || j > ny) return false;
  // The samples lie column by column after 20 header slots, ny + 1 to a column: with ny = 50, node
  // (25, 25) is at 20 + 25 * 51 + 25 = 1320.
  const std::size_t k = static_cast<std::size_t>(20 + i * (ny + 1) + j);
  if (k >= surface.X.size() || k >= surface.Y.size()) return false;
  // x and y are read at the planes' exact positions, while z and the colour belong to the nearest
  // node.
  const Extended x = GridPlaneValue(xPosition, SurfaceAxisRange(surface, 0), surface.XLog);
  const Extended y = GridPlaneValue(yPosition, SurfaceAxisRange(surface, 1), surface.YLog);
  const TSurfaceRange zr = SurfaceAxisRange(surface, 2);
  const Extended z = (zr.Hi - zr.Lo) * surface.X[k] + zr.Lo;
  std::string t = "at " + surface.XName + "=" + FormatValue(kAutomatic4, x) + " and " + surface.YName + "=" +
                  FormatValue(kAutomatic4, y) + ",   " + surface.ZName + "=" + FormatValue(kAutomatic4, z);
  // The colour is added only when it is a variable of its own; its range sits in X[10] and Y[10].
  if (surface.ColorName != surface.ZName) {
    const Extended c = (surface.Y[10] - surface.X[10]) * surface.Y[k] + surface.X[10];
    t += " and  " + surface.ColorName + "=" + FormatValue(kAutomatic4, c);
  }
  text = CutToCharacters(std::move(t), kMessageLength);
  return true;
}

double ScaleBarFactor(int32_t p) { return std::exp(p / 10.0 * std::log(10.0)); }

double FocalLengthFor(int32_t bar, bool perspective) { return perspective ? bar : bar / 10.0; }

void ApplyControls(const TSurfaceControls& c, TSurfaceScene& scene) {
  for (int i = 0; i < 3; ++i) {
    scene.PlaneVisible[i] = c.Grid[i] != 0;
    scene.Planes[i].Origin = static_cast<double>(c.GridPosition[i]) / kGridBarMaximum;
  }
  scene.Lighting = c.Lighting != 0;
  scene.Camera.Perspective = c.Perspective != 0;
  // Axes is a tristate: 0 hides the axes, 1 draws them with letters, 2 without.
  scene.ShowAxes = c.Axes != 0;
  scene.AxisLetters = c.Axes == 1;
  scene.XLines = c.XGridLines != 0;
  scene.YLines = c.YGridLines != 0;
  scene.Colour = c.Colour == 0 ? SurfaceColourMode::Uniform
                               : c.Colour == 2 ? SurfaceColourMode::Grey : SurfaceColourMode::Colour;
  scene.ColourBar = c.ColourBar;
  scene.ColourBarMaximum = kColourBarMaximum;
  scene.DiffuseRed = static_cast<float>(c.ColourBar / 100.0);
  const double step = SurfaceSamplingStep(c.Resolution);
  scene.XSampling.Step = scene.YSampling.Step = step;
  // The list index is cast straight to the enum, so the list has to keep the order of
  // THeightColourMode. An index of -1 leaves the mode as it was.
  if (c.LightingBox >= 0 && c.LightingBox <= 4) scene.ColourMode = static_cast<THeightColourMode>(c.LightingBox);
}

TSurfaceControls NewSurfaceControls() { return TSurfaceControls{}; }

void LoadSurfaceView(const TMPR& plot, TSurfaceControls& c, TSurfaceScene& scene) {
  const TPlotDescriptor& d = plot.Descriptor;
  c = NewSurfaceControls();
  // Stored values are forced into the controls' ranges. LightingBox and ScaleBars have no slot in
  // the descriptor and keep their starting values.
  if (d.TrackBars[3] != 0) {
    for (int i = 0; i < 3; ++i) c.Grid[i] = d.View3D[i] ? 1 : 0;
    c.Lighting = d.View3D[3] ? 1 : 0;
    c.Perspective = d.View3D[4] ? 1 : 0;
    c.Axes = std::min<uint8_t>(d.View3D[5], 2);
    c.XGridLines = d.View3D[6] & 1 ? 1 : 0;
    c.YGridLines = d.View3D[6] & 2 ? 1 : 0;
    c.Colour = std::min<uint8_t>(d.View3D[7], 2);
    for (int i = 0; i < 3; ++i) c.GridPosition[i] = std::clamp(d.TrackBars[i], kGridBarMinimum, kGridBarMaximum);
    c.FocalLength = std::clamp(d.TrackBars[3], 10, 500);
    c.Resolution = std::clamp(d.TrackBars[4], 0, 100);
    c.ColourBar = std::clamp(d.TrackBars[5], 0, kColourBarMaximum);
  }
  // Starting from a default scene leaves nothing of an earlier plot behind when the header can't
  // be read below.
  scene = TSurfaceScene{};
  ApplyControls(c, scene);
  scene.Camera.FocalLength = FocalLengthFor(c.FocalLength, c.Perspective != 0);
  if (plot.Curves.empty()) return;
  const TPlotCurve& s = plot.Curves.front();
  if (s.X.size() < 21 || s.Y.size() < 21) return;
  // The 3-D library takes these as single-precision values.
  auto f = [](Extended v) { return static_cast<double>(static_cast<float>(v)); };
  scene.Camera.Position = {f(s.X[5]), f(s.X[6]), f(s.X[7])};
  scene.Scale = {f(s.Y[5]), f(s.Y[6]), f(s.Y[7])};
  scene.XSampling.Min = f(s.X[8]);
  scene.XSampling.Max = f(s.X[9]);
  scene.YSampling.Min = f(s.Y[8]);
  scene.YSampling.Max = f(s.Y[9]);
}

// The descriptor is written even when no curve can take the rest. The focal length stored is the
// bar's, not the camera's, which a resize may have scaled.
void StoreSurfaceView(const TSurfaceControls& c, const TSurfaceScene& scene, TMPR& plot) {
  TPlotDescriptor& d = plot.Descriptor;
  for (int i = 0; i < 3; ++i) d.View3D[i] = c.Grid[i] ? 1 : 0;
  d.View3D[3] = c.Lighting ? 1 : 0;
  d.View3D[4] = c.Perspective ? 1 : 0;
  d.View3D[5] = c.Axes;
  d.View3D[6] = static_cast<uint8_t>((c.XGridLines ? 1 : 0) + (c.YGridLines ? 2 : 0));
  d.View3D[7] = c.Colour;
  for (int i = 0; i < 3; ++i) d.TrackBars[i] = c.GridPosition[i];
  d.TrackBars[3] = c.FocalLength;
  d.TrackBars[4] = c.Resolution;
  d.TrackBars[5] = c.ColourBar;
  if (plot.Curves.empty()) return;
  TPlotCurve& s = plot.Curves.front();
  if (s.X.size() < 21 || s.Y.size() < 21) return;
  s.X[5] = static_cast<float>(scene.Camera.Position.X);
  s.X[6] = static_cast<float>(scene.Camera.Position.Y);
  s.X[7] = static_cast<float>(scene.Camera.Position.Z);
  s.Y[5] = static_cast<float>(scene.Scale.X);
  s.Y[6] = static_cast<float>(scene.Scale.Y);
  s.Y[7] = static_cast<float>(scene.Scale.Z);
  s.X[8] = static_cast<float>(scene.XSampling.Min);
  s.X[9] = static_cast<float>(scene.XSampling.Max);
  s.Y[8] = static_cast<float>(scene.YSampling.Min);
  s.Y[9] = static_cast<float>(scene.YSampling.Max);
}

}  // namespace kyv
