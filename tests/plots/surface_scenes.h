#pragma once
// Small surfaces for the 3-D view's tests: records laid out as a surface plot
// keeps them, with the heights and colours a test wants.

#include <functional>
#include <memory>

#include "plots/plot_model.h"
#include "plots/xyz_contours.h"
#include "plots/xyz_plot_build.h"

namespace kyv::testing {

// A surface of n x n intervals over x 0..2, y 10..20, z 5..9 whose
// normalised height and colour at node (i, j) the functions give.
inline TPlotCurve MakeSurface(int n, const std::function<double(int, int)>& height,
                              const std::function<double(int, int)>& colour) {
  XYZGrid z{n, n, {}}, c{n, n, {}};
  z.Values.resize(static_cast<std::size_t>(n + 1) * (n + 1));
  c.Values.resize(z.Values.size());
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      z.At(i, j) = 5 + 4 * height(i, j);
      c.At(i, j) = colour(i, j);
    }
  TPlotCurve s;
  s.Kind = kSurfacePlot;
  s.XName = "x";
  s.YName = "y";
  s.ZName = "z";
  s.ColorName = "z";
  StoreSurfaceGrid(s, z, &c, XYZRange{0, 2, 10, 20}, 5, 9, 1, 100, 200);
  return s;
}

// The ramp z = x: height and colour rise from 0 at x = -1 to 1 at x = 1.
inline TPlotCurve Ramp(int n = 100) {
  auto f = [n](int i, int) { return static_cast<double>(i) / n; };
  return MakeSurface(n, f, f);
}

// A surface plot built through the X-Y-Z engine from points of
// z = x over the unit square, as the setup dialog builds one.
inline std::unique_ptr<TMPR> SurfacePlot(const char* title = "Surface") {
  TPlotCurve t;
  t.XMin = 0, t.XMax = 1, t.YMin = 0, t.YMax = 1;
  t.XName = "x";
  t.YName = "y";
  t.ZName = "z";
  t.ColorName = "z";
  XYZPoints p;
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      p.X.push_back(a / 7.0L);
      p.Y.push_back(b / 7.0L);
      p.Z.push_back(a / 7.0L);
    }
  XYZPlotRequest request;
  request.Kind = kSurfacePlot;
  request.ZMin = 0, request.ZMax = 1, request.DZ = 0.1;
  XYZPlotResult r = BuildXYZCurves(t, p, request);
  auto plot = NewPlotRecord(0);
  plot->Title = title;
  plot->Curves = std::move(r.Curves);
  return plot;
}

}  // namespace kyv::testing
