// The regular grid behind contour, band and surface plots: scattered points
// from a table, thinned to a bounded count, fitted by a multiquadric
// radial-basis interpolant and evaluated on up to 101 x 101 nodes.
// Engine code: the window passes a progress callback that keeps its event
// loop alive and reports the Abort button.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

// Message numbers the computation reports (texts in the message catalogue).
inline constexpr int kXYZNotEnoughMemory = kErrOutOfMemory;
inline constexpr int kXYZSingular = kErrSingularMatrix;
inline constexpr int kXYZNotEnoughData = kErrContourData;
inline constexpr int kXYZMinimumPoints = 20;
inline constexpr int kXYZMaxGridIntervals = 100;

// Point k of the data at index k of each array; Colour is empty unless a
// surface plot has its own colour column.
struct XYZPoints {
  std::vector<Extended> X, Y, Z, Colour;
  std::size_t Count() const { return X.size(); }
};

// The plot's x and y extent the points are normalised against.
struct XYZRange {
  Extended XMin = 0, XMax = 1, YMin = 0, YMax = 1;
};

// Values at nodes (i, j), i along x from 0 to Nx, j along y from 0 to Ny.
// Each row of Ny + 1 values lies at Values[i * (Ny + 1)].
struct XYZGrid {
  int Nx = 0, Ny = 0;
  std::vector<double> Values;
  double At(int i, int j) const { return Values[static_cast<std::size_t>(i) * (Ny + 1) + j]; }
  double& At(int i, int j) { return Values[static_cast<std::size_t>(i) * (Ny + 1) + j]; }
};

// Grid intervals per axis of each plot kind; p is the resolution bar's
// position and m its maximum.
int XYZGridIntervals(int plotKind, int p, int m);

// The base-10 logarithm of x and y values on logarithmic axes (surface
// plots only), together with the range.
void LogTransformXYZ(XYZPoints& points, XYZRange& range, bool xLog, bool yLog);

// Thins to at most one point per cell of an r x r division of the range
// (r = resolution, at most 40) when there are r*r - 6 points or more; the
// first point of a cell in point order is kept, points outside the range are
// dropped. Returns 0, or 433 when fewer than 20 points remain.
int ThinXYZPoints(XYZPoints& points, const XYZRange& range, int resolution);

// Drops later points whose normalised (x, y) equals an earlier one's: two
// such points would make the interpolation system singular.
void MergeRepeatedXYZPoints(XYZPoints& points, const XYZRange& range);

// sqrt(c + s) for the squared distance s.
double MultiquadricBasis(double c, double s);

// Called every few rows with a percentage; returns true to abort.
using XYZProgress = std::function<bool(int percent)>;

// Dense LU of an n x n row-major matrix with implicit row scaling and partial
// pivoting (ties go to the later row). Returns 0, 384 when a row is zero or
// a pivot is negligible against its row's scale, or -1 when aborted.
int LUDecompose(std::vector<double>& a, int n, std::vector<int>& index, const XYZProgress& progress);
void LUBackSubstitute(const std::vector<double>& a, int n, const std::vector<int>& index, std::vector<double>& b);

struct XYZInterpolation {
  int Result = 0;        // 0, kXYZNotEnoughMemory, kXYZSingular, or -1 when aborted
  XYZGrid Z, Colour;     // Colour only for surface plots
};

// Fits the interpolant through the points with smoothing c and evaluates it
// on an nx x ny grid over the range. For a surface plot a colour grid is
// fitted too: from the colour column when present, else from z (the caller
// then passes the z scale as the colour scale), normalised by that scale (0.5 everywhere when the scale has no extent).
XYZInterpolation InterpolateXYZGrid(const XYZPoints& points, const XYZRange& range, double c, int nx, int ny,
                                    bool surface, Extended colourMin, Extended colourMax,
                                    const XYZProgress& progress = {});

}  // namespace kyv
