// Samples a surface curve's height and colour for the 3-D view, and the
// sampling step of its resolution bar.

#include "plots/surface_sample.h"

#include <algorithm>
#include <cmath>

namespace kyv {

// Reads a surface packed into a curve's X and Y: element 0 of each holds the intervals along its
// side, and from index 20 on X holds heights and Y colour values, with j running fastest.
bool SampleSurface(const TPlotCurve& surface, double x, double y, SurfaceColourMode mode, int barPosition,
                   int barMaximum, SurfaceSample& out) {
  if (surface.X.size() < 21 || surface.Y.size() < 21) return false;
  const long nx = std::lround(static_cast<double>(surface.X[0]));
  const long ny = std::lround(static_cast<double>(surface.Y[0]));
  // 10 by 10 intervals have 11 by 11 nodes and need 20 + 121 = 141 elements.
  if (nx < 1 || ny < 1 || surface.X.size() < static_cast<std::size_t>(20 + (nx + 1) * (ny + 1)) ||
      surface.Y.size() < surface.X.size())
    return false;
  // With nx = 10, x = 0.2 gives node 6; points outside -1..1 take the edge node.
  const long i = std::clamp(std::lround((x / 2 + 0.5) * nx), 0L, nx);
  const long j = std::clamp(std::lround((y / 2 + 0.5) * ny), 0L, ny);
  const std::size_t k = static_cast<std::size_t>(20 + i * (ny + 1) + j);
  // Stored 0..1 becomes -1..1: 0.75 gives 0.5.
  out.Z = static_cast<float>(2 * surface.X[k] - 1);
  const double b = barMaximum > 0 ? static_cast<double>(barPosition) / barMaximum : 0;
  const double c = static_cast<double>(surface.Y[k]);
  switch (mode) {
    case SurfaceColourMode::Uniform:
      out.Red = out.Green = out.Blue = static_cast<float>(b);
      break;
    case SurfaceColourMode::Grey:
      out.Red = out.Green = out.Blue = static_cast<float>(2 * b * c);
      break;
    case SurfaceColourMode::Colour:
      out.Red = static_cast<float>(2 * b * c);
      out.Green = 0;
      out.Blue = 1 - out.Red;
      break;
  }
  return true;
}

// Position 0 gives 0.025, position 100 the finer 0.005.
double SurfaceSamplingStep(int position) { return 0.025 - 0.02 * position / 100.0; }

}  // namespace kyv
