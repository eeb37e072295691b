// The X-Y-Z plots' grid: table points thinned, fitted by a radial-basis
// interpolant and evaluated on the nodes.

#include "plots/xyz_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace kyv {

// Prepares scattered points and evaluates a smooth surface through them on a regular grid. Points
// are optionally moved to logarithms, then thinned, then freed of repeats, and each step edits the
// same point set in place so that its arrays stay parallel. The interpolation scales x and y by
// the range, solves a dense linear system for one weight per point, and sums the weighted basis
// functions at every node. Thinning bounds the cost, since the matrix grows with the square of the
// point count, and merging must come before the solve because equal points give equal rows.
int XYZGridIntervals(int plotKind, int p, int m) {
  if (plotKind == 6) return kXYZMaxGridIntervals;
  // A maximum of zero would divide by zero below.
  if (m <= 0) m = 1;
  // Multiplying before the integer division keeps the fraction: p = 7 and m = 40 give 30 + 140 /
  // 40 = 33, where p / m first would give 30.
  if (plotKind == 5) return 30 + 20 * p / m;
  return 50 + 50 * p / m;
}

// Points and range must change together, because later steps place each point by its distance from
// the range's minimum. Limits and values on a logarithmic axis have to be positive.
void LogTransformXYZ(XYZPoints& points, XYZRange& range, bool xLog, bool yLog) {
  if (xLog) {
    range.XMin = std::log10(range.XMin);
    range.XMax = std::log10(range.XMax);
    for (auto& x : points.X) x = std::log10(x);
  }
  if (yLog) {
    range.YMin = std::log10(range.YMin);
    range.YMax = std::log10(range.YMax);
    for (auto& y : points.Y) y = std::log10(y);
  }
}

namespace {

// Rebuilds the arrays from the listed indices, in the order of the list. Colour stays empty when
// it was empty, since its emptiness is what tells later steps that there is no colour column.
void KeepPoints(XYZPoints& points, const std::vector<std::size_t>& keep) {
  XYZPoints kept;
  kept.X.reserve(keep.size());
  kept.Y.reserve(keep.size());
  kept.Z.reserve(keep.size());
  for (std::size_t k : keep) {
    kept.X.push_back(points.X[k]);
    kept.Y.push_back(points.Y[k]);
    kept.Z.push_back(points.Z[k]);
    if (!points.Colour.empty()) kept.Colour.push_back(points.Colour[k]);
  }
  points = std::move(kept);
}

}  // namespace

int ThinXYZPoints(XYZPoints& points, const XYZRange& range, int resolution) {
  const int r = std::min(resolution, 40);
  const long long n = static_cast<long long>(points.Count());
  // With r = 40 thinning starts at 1594 points. Below the threshold the set is left as it is,
  // including points outside the range, and the minimum count is not tested.
  if (n < static_cast<long long>(r) * r - 6) return 0;
  std::vector<long long> cell(static_cast<std::size_t>(r) * r, -1);
  for (long long k = 0; k < n; ++k) {
    const Extended fx = (points.X[k] - range.XMin) / (range.XMax - range.XMin) * r;
    const Extended fy = (points.Y[k] - range.YMin) / (range.YMax - range.YMin) * r;
    // The negated test also drops a point whose position is not a number, which would pass a plain
    // fx < 0.
    if (!(fx >= 0 && fy >= 0) || fx > r || fy > r) continue;
    // A point on the maximum itself belongs to the last cell, or a thinned
    // 2-D table would lose its last column and row.
    const int a = std::min(static_cast<int>(fx), r - 1);
    const int b = std::min(static_cast<int>(fy), r - 1);
    // Indices rise with k, so the first point to reach a cell keeps it.
    long long& slot = cell[static_cast<std::size_t>(a) * r + b];
    if (slot < 0) slot = k;
  }
  std::vector<std::size_t> keep;
  // Survivors come out in cell order, x cell by x cell, no longer in row order.
  for (long long k : cell)
    if (k >= 0) keep.push_back(static_cast<std::size_t>(k));
  KeepPoints(points, keep);
  return points.Count() < static_cast<std::size_t>(kXYZMinimumPoints) ? kXYZNotEnoughData : 0;
}

// Sorts by normalised position so that equal points become neighbours. The positions are computed
// as doubles with the same formula as in InterpolateXYZGrid, so points that differ only in
// extended precision but would give equal matrix rows are caught too.
void MergeRepeatedXYZPoints(XYZPoints& points, const XYZRange& range) {
  const std::size_t n = points.Count();
  std::vector<std::pair<std::pair<double, double>, std::size_t>> order(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double u = static_cast<double>(points.X[k] - range.XMin) / static_cast<double>(range.XMax - range.XMin);
    const double v = static_cast<double>(points.Y[k] - range.YMin) / static_cast<double>(range.YMax - range.YMin);
    order[k] = {{u, v}, k};
  }
  std::sort(order.begin(), order.end());
  std::vector<char> drop(n, 0);
  bool any = false;
  for (std::size_t k = 1; k < n; ++k)
    if (order[k].first == order[k - 1].first) {
      drop[order[k].second] = 1;  // sorted by index within equal keys: the first in the rows stays
      any = true;
    }
  if (!any) return;
  std::vector<std::size_t> keep;
  // Walking the original indices, not the sorted ones, keeps the remaining points in their order.
  for (std::size_t k = 0; k < n; ++k)
    if (!drop[k]) keep.push_back(k);
  KeepPoints(points, keep);
}

double MultiquadricBasis(double c, double s) { return std::sqrt(c + s); }

// Factors the matrix in place: the multipliers of L end up below the diagonal, with its unit
// diagonal implied, and U on and above it. index[j] is the row exchanged with row j at step j.
// After a non-zero result the matrix is only partly factored and must not be used for solving.
int LUDecompose(std::vector<double>& a, int n, std::vector<int>& index, const XYZProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  index.assign(N, 0);
  std::vector<double> scale(N);
  for (std::size_t i = 0; i < N; ++i) {
    const double* row = &a[i * N];
    double big = 0;
    for (std::size_t j = 0; j < N; ++j) big = std::max(big, std::fabs(row[j]));
    if (big == 0) return kXYZSingular;
    scale[i] = 1 / big;
    // The scaling pass reports up to 20 percent and the elimination 20 to 90: for n = 110, row 11
    // reports 2 here.
    if (progress && (i + 1) % 11 == 0 && progress(static_cast<int>(std::lround(20.0 / n * (i + 1))))) return -1;
  }
  // Right-looking elimination: the same pivots as the column-by-column
  // (Crout) order, with every update running along a contiguous row.
  for (std::size_t j = 0; j < N; ++j) {
    if (progress && (j + 1) % 11 == 0 && progress(static_cast<int>(std::lround(70.0 / n * (j + 1))) + 20)) return -1;
    std::size_t pivot = j;
    double best = -1;
    for (std::size_t i = j; i < N; ++i) {
      const double figure = scale[i] * std::fabs(a[i * N + j]);
      if (figure >= best) {
        best = figure;
        pivot = i;
      }
    }
    if (pivot != j) {
      // Whole rows are exchanged, including the multipliers already stored, so L matches the final
      // row order and the solver can apply all exchanges before it starts.
      std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(pivot * N),
                       a.begin() + static_cast<std::ptrdiff_t>((pivot + 1) * N),
                       a.begin() + static_cast<std::ptrdiff_t>(j * N));
      // The scale belongs to the row and has to move with it, or later pivot choices and the test
      // below would use another row's size.
      std::swap(scale[pivot], scale[j]);
    }
    index[j] = static_cast<int>(pivot);
    const double d = a[j * N + j];
    // Relative to the row's own size a vanishing pivot means repeated or
    // dependent rows; going on would give a grid of noise.
    if (std::fabs(d) * scale[j] < 64 * DBL_EPSILON) return kXYZSingular;
    const double* pr = &a[j * N];
    for (std::size_t i = j + 1; i < N; ++i) {
      double* row = &a[i * N];
      const double f = row[j] / d;
      row[j] = f;
      if (f == 0) continue;
      for (std::size_t k = j + 1; k < N; ++k) row[k] -= f * pr[k];
    }
  }
  return 0;
}

// Replaces the right-hand side b by the solution. The exchanges are repeated in the order they
// were made, then L is solved downwards and U upwards.
void LUBackSubstitute(const std::vector<double>& a, int n, const std::vector<int>& index, std::vector<double>& b) {
  const std::size_t N = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < N; ++i) std::swap(b[i], b[static_cast<std::size_t>(index[i])]);
  for (std::size_t i = 0; i < N; ++i) {
    const double* row = &a[i * N];
    double sum = b[i];
    for (std::size_t k = 0; k < i; ++k) sum -= row[k] * b[k];
    b[i] = sum;
  }
  for (std::size_t i = N; i-- > 0;) {
    const double* row = &a[i * N];
    double sum = b[i];
    for (std::size_t k = i + 1; k < N; ++k) sum -= row[k] * b[k];
    b[i] = sum / row[i];
  }
}

// The weights w solve A w = z, where A holds the basis value for each pair of points; a node's
// value is the sum of w times the basis value between node and point. Scaling both axes to the
// range makes the distance independent of their units.
XYZInterpolation InterpolateXYZGrid(const XYZPoints& points, const XYZRange& range, double c, int nx, int ny,
                                    bool surface, Extended colourMin, Extended colourMax,
                                    const XYZProgress& progress) {
  XYZInterpolation out;
  const int n = static_cast<int>(points.Count());
  const std::size_t N = points.Count();
  std::vector<double> u(N), v(N), b(N), d;
  const double dx = static_cast<double>(range.XMax - range.XMin);
  const double dy = static_cast<double>(range.YMax - range.YMin);
  for (std::size_t k = 0; k < N; ++k) {
    u[k] = static_cast<double>(points.X[k] - range.XMin) / dx;
    v[k] = static_cast<double>(points.Y[k] - range.YMin) / dy;
    b[k] = static_cast<double>(points.Z[k]);
  }
  std::vector<double> a;
  try {
    // For 1600 points this is 2.56 million doubles, about 20 MB.
    a.resize(N * N);
  } catch (const std::bad_alloc&) {
    out.Result = kXYZNotEnoughMemory;
    return out;
  }
  // A point's distance to itself is 0. With c = 0 the whole diagonal is zero, and the factoring
  // then depends on its row exchanges.
  const double diagonal = std::sqrt(c);
  for (std::size_t i = 0; i < N; ++i) {
    a[i * N + i] = diagonal;
    for (std::size_t j = i + 1; j < N; ++j) {
      const double ex = u[i] - u[j], ey = v[i] - v[j];
      a[i * N + j] = a[j * N + i] = MultiquadricBasis(c, ex * ex + ey * ey);
    }
  }
  if (surface) {
    d.resize(N);
    const bool own = !points.Colour.empty();
    for (std::size_t k = 0; k < N; ++k) d[k] = static_cast<double>(own ? points.Colour[k] : points.Z[k]);
    for (auto& value : d)
      value = colourMax > colourMin ? (value - static_cast<double>(colourMin)) / static_cast<double>(colourMax - colourMin)
                                    : 0.5;
  }
  // The system is ill-conditioned for small smoothing; one step of
  // refinement against the original matrix, with the residual summed in
  // extended precision, brings the weights close to full accuracy.
  std::vector<double> original = a;
  // The solver overwrites its right-hand side, while the residual still needs the original values.
  const std::vector<double> zRight = b, cRight = d;
  std::vector<int> index;
  out.Result = LUDecompose(a, n, index, progress);
  if (out.Result != 0) return out;
  if (progress && progress(94)) {
    out.Result = -1;
    return out;
  }
  // Takes x holding the right-hand side and leaves the refined weights in it. The correction
  // reuses the factors, so it costs far less than a second decomposition.
  auto solve = [&](std::vector<double>& x, const std::vector<double>& rhs) {
    LUBackSubstitute(a, n, index, x);
    std::vector<double> r(N);
    for (std::size_t i = 0; i < N; ++i) {
      const double* row = &original[i * N];
      long double sum = rhs[i];
      for (std::size_t k = 0; k < N; ++k) sum -= static_cast<long double>(row[k]) * x[k];
      r[i] = static_cast<double>(sum);
    }
    LUBackSubstitute(a, n, index, r);
    for (std::size_t i = 0; i < N; ++i) x[i] += r[i];
  };
  solve(b, zRight);
  // A colour scale without extent is one colour: interpolating the constant
  // would only add the basis's ripples between the points.
  const bool flatColour = surface && !(colourMax > colourMin);
  if (surface && !flatColour) solve(d, cRight);
  original = {};
  out.Z.Nx = nx;
  out.Z.Ny = ny;
  out.Z.Values.assign(static_cast<std::size_t>(nx + 1) * (ny + 1), 0.0);
  if (surface) out.Colour = out.Z;
  for (int i = 0; i <= nx; ++i) {
    // Evaluation covers the last 95 to 100 percent, asking once per grid column since each node
    // sums over all points.
    if (progress && progress(static_cast<int>(std::lround(5.0 * i / nx)) + 95)) {
      out.Result = -1;
      return out;
    }
    const double gx = static_cast<double>(i) / nx;
    for (int j = 0; j <= ny; ++j) {
      const double gy = static_cast<double>(j) / ny;
      double sz = 0, sc = 0;
      for (std::size_t k = 0; k < N; ++k) {
        const double ex = u[k] - gx, ey = v[k] - gy;
        const double phi = MultiquadricBasis(c, ex * ex + ey * ey);
        sz += b[k] * phi;
        if (surface) sc += d[k] * phi;
      }
      out.Z.At(i, j) = sz;
      if (surface) out.Colour.At(i, j) = flatColour ? 0.5 : sc;
    }
  }
  return out;
}

}  // namespace kyv
