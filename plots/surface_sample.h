// What the 3-D view samples from a surface curve: the height and colour at a
// point of the sampling domain (-1..1 in x and y, nearest node, constant
// time), and the sampling step of the resolution bar.
#pragma once

#include "plots/plot_model.h"

namespace kyv {

// The colour box's three states: unchecked one grey from the bar, grayed
// grey shades by colour value, checked blue to red.
enum class SurfaceColourMode { Uniform, Grey, Colour };

struct SurfaceSample {
  float Z = 0;
  // Not clamped: a bar above the middle drives red beyond 1 and blue below
  // 0; only the rasteriser clamps.
  float Red = 0, Green = 0, Blue = 0;
};

// False when the curve holds no surface.
bool SampleSurface(const TPlotCurve& surface, double x, double y, SurfaceColourMode mode, int barPosition,
                   int barMaximum, SurfaceSample& out);

// The sampling step of the domain for the resolution bar's position 0..100.
double SurfaceSamplingStep(int position);

}  // namespace kyv
