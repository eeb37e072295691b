// Turns the X-Y-Z interpolation grid into contour segments, colour bands and
// the surface curve.

#include "plots/xyz_contours.h"

#include <algorithm>
#include <cmath>

namespace kyv {

namespace {

struct Corner {
  Extended X, Y, Z;
};

// Where the level crosses edge P-Q; an edge with equal ends gives its start
// when the end is at or above the level.
void EdgeCrossing(const Corner& p, const Corner& q, Extended level, std::vector<Extended>& xs,
                  std::vector<Extended>& ys) {
  Extended t;
  if (p.Z == q.Z) {
    t = q.Z >= level ? 0 : 1;
  } else {
    t = (level - p.Z) / (q.Z - p.Z);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
  }
  xs.push_back(p.X + t * (q.X - p.X));
  ys.push_back(p.Y + t * (q.Y - p.Y));
}

void TriangleSegment(Corner a, Corner b, Corner c, Extended level, std::vector<Extended>& xs,
                     std::vector<Extended>& ys) {
  // Most triangles lie wholly above or below a level: leave them before sorting.
  if (level > std::max({a.Z, b.Z, c.Z}) || level <= std::min({a.Z, b.Z, c.Z})) return;
  if (b.Z < a.Z) std::swap(a, b);
  if (c.Z < a.Z) std::swap(a, c);
  if (b.Z > c.Z) std::swap(b, c);
  if (a.Z == kXYZNoValue || b.Z == kXYZNoValue || c.Z == kXYZNoValue) return;
  // The surface crosses the level only where a corner lies below it: a
  // surface that comes down to the level and no further (z >= 0 for level 0)
  // only touches it, and a flat stretch at the level is no line either.
  if (level > c.Z || level <= a.Z) return;
  EdgeCrossing(a, c, level, xs, ys);
  if (level < b.Z)
    EdgeCrossing(a, b, level, xs, ys);
  else
    EdgeCrossing(b, c, level, xs, ys);
}

}  // namespace

void ContourSegments(const XYZGrid& grid, const XYZRange& range, Extended level, std::vector<Extended>& xs,
                     std::vector<Extended>& ys) {
  xs.clear();
  ys.clear();
  const int nx = grid.Nx, ny = grid.Ny;
  // A level that runs through a flat region would add a segment in every
  // triangle, more points than a curve record counts: stop at the room of
  // two points per node.
  const std::size_t room = 2 * static_cast<std::size_t>(nx + 1) * (ny + 1);
  auto gx = [&](int i) { return range.XMin + static_cast<Extended>(i) / nx * (range.XMax - range.XMin); };
  auto gy = [&](int j) { return range.YMin + static_cast<Extended>(j) / ny * (range.YMax - range.YMin); };
  for (int i = 0; i < nx; ++i) {
    const Extended x0 = gx(i), x1 = gx(i + 1);
    for (int j = 0; j < ny; ++j) {
      const Extended y0 = gy(j), y1 = gy(j + 1);
      const Corner a{x0, y0, grid.At(i, j)};
      const Corner c{x1, y1, grid.At(i + 1, j + 1)};
      if (xs.size() < room) TriangleSegment(a, Corner{x1, y0, grid.At(i + 1, j)}, c, level, xs, ys);
      if (xs.size() < room) TriangleSegment(a, Corner{x0, y1, grid.At(i, j + 1)}, c, level, xs, ys);
    }
  }
}

std::vector<ContourLine> ContourLines(const XYZGrid& grid, const XYZRange& range, Extended zMin, Extended zMax,
                                      Extended dz) {
  std::vector<ContourLine> lines;
  if (!(dz > 0)) return lines;
  std::vector<Extended> xs, ys;
  // Levels from zMin by multiples of dz: adding dz up would let rounding
  // drop or add the last level.
  for (long k = 0;; ++k) {
    const Extended level = zMin + k * dz;
    if (level > zMax) break;
    ContourSegments(grid, range, level, xs, ys);
    if (xs.size() <= 2) continue;
    ContourLine line;
    line.Level = level;
    line.CurveNumber = static_cast<int>(lines.size()) + 1;
    line.X = xs;
    line.Y = ys;
    lines.push_back(std::move(line));
  }
  return lines;
}

LabelPosition ContourLabelPosition(const ContourLine& line, const XYZRange& range, const TPlotFrame& frame,
                                   int fontSize) {
  const std::size_t p = ContourLabelPoint(line);
  LabelPosition out;
  out.Left = static_cast<int>(std::lround((line.X[p] - range.XMin) / (range.XMax - range.XMin) *
                                          (frame.Right - frame.Left))) +
             frame.Left;
  out.Top = static_cast<int>(std::lround((line.Y[p] - range.YMin) / (range.YMax - range.YMin) *
                                         (frame.Top - frame.Bottom))) +
            frame.Bottom - (fontSize / 2 + 1);
  return out;
}

void StoreBandGrid(TPlotCurve& curve, const XYZGrid& grid, const XYZRange& range, Extended zMin, Extended zMax,
                   Extended dz) {
  const std::size_t nodes = static_cast<std::size_t>(grid.Nx + 1) * (grid.Ny + 1);
  curve.X.assign(nodes + 3, 0);
  curve.Y.assign(nodes + 3, 0);
  curve.X[0] = grid.Nx;
  curve.Y[0] = grid.Ny;
  curve.X[1] = range.XMin;
  curve.Y[1] = range.YMin;
  curve.X[2] = range.XMax;
  curve.Y[2] = range.YMax;
  curve.Y[3] = zMin;
  curve.Y[4] = zMax;
  curve.Y[5] = dz;
  for (std::size_t k = 0; k < nodes; ++k) curve.X[3 + k] = grid.Values[k];
}

bool ReadBandGrid(const TPlotCurve& curve, BandGrid& out) {
  if (curve.X.size() < 6 || curve.Y.size() < 6) return false;
  const long n = std::lround(static_cast<double>(curve.X[0]));
  if (n < 1 || n > kXYZMaxGridIntervals) return false;
  if (curve.X.size() < static_cast<std::size_t>((n + 1) * (n + 1) + 3)) return false;
  out.N = static_cast<int>(n);
  out.XMin = curve.X[1];
  out.XMax = curve.X[2];
  out.YMin = curve.Y[1];
  out.YMax = curve.Y[2];
  out.ZMin = curve.Y[3];
  out.ZMax = curve.Y[4];
  out.DZ = curve.Y[5];
  // An interval of twice the range or more would round to no band at all.
  const Extended ratio = out.DZ != 0 ? (out.ZMax - out.ZMin) / out.DZ : 1;
  out.BandCount = std::max(1L, std::labs(std::lround(static_cast<double>(ratio))));
  out.Z = curve.X.data() + 3;
  return true;
}

BandRgb BandColour(int band, int bandCount, bool colour) {
  if (band <= 0) return colour ? BandRgb{0, 0, 128} : BandRgb{0, 0, 0};
  const int b = ((band - 1) * 254) / std::max(1, bandCount) + 1;
  const uint8_t v = static_cast<uint8_t>(std::clamp(b, 0, 255));
  if (!colour) return BandRgb{v, v, v};
  return BandRgb{v, 0, static_cast<uint8_t>((256 - b) % 256)};
}

namespace {

struct Vertex {
  Extended X, Y, Z;
};

// Keeps the part of a convex polygon where z >= level (above) or z <= level.
int ClipPolygon(const Vertex* in, int n, Extended level, bool above, Vertex* out) {
  int m = 0;
  for (int k = 0; k < n; ++k) {
    const Vertex& p = in[k];
    const Vertex& q = in[(k + 1) % n];
    const bool pIn = above ? p.Z >= level : p.Z <= level;
    const bool qIn = above ? q.Z >= level : q.Z <= level;
    if (pIn) out[m++] = p;
    if (pIn != qIn) {
      const Extended t = (level - p.Z) / (q.Z - p.Z);
      out[m++] = Vertex{p.X + t * (q.X - p.X), p.Y + t * (q.Y - p.Y), level};
    }
  }
  return m;
}

void EmitPolygon(const Vertex* v, int n, int band, std::vector<BandPolygon>& out) {
  if (n < 3) return;
  BandPolygon poly;
  poly.Band = band;
  poly.Count = std::min(n, 5);
  for (int k = 0; k < poly.Count; ++k) {
    poly.X[k] = v[k].X;
    poly.Y[k] = v[k].Y;
  }
  out.push_back(poly);
}

void BandTriangle(const BandGrid& g, const Vertex (&tri)[3], std::vector<BandPolygon>& out) {
  Extended lo = std::min({tri[0].Z, tri[1].Z, tri[2].Z});
  Extended hi = std::max({tri[0].Z, tri[1].Z, tri[2].Z});
  const int top = g.BandCount + 1;
  // A level is in the band above it, as the greatest level is in the band
  // below it: a triangle flat at the least level is the lowest band's, never
  // the colour below the minimum.
  if (hi <= g.ZMin) return EmitPolygon(tri, 3, lo == g.ZMin ? 1 : 0, out);
  if (g.ZMax <= lo) return EmitPolygon(tri, 3, lo == g.ZMax ? g.BandCount : top, out);
  // The bands whose interval meets [lo, hi]: band k spans levels k-1 .. k.
  const Extended dz = g.DZ > 0 ? g.DZ : (g.ZMax - g.ZMin) / g.BandCount;
  int first = lo <= g.ZMin ? 0 : static_cast<int>(std::floor((lo - g.ZMin) / dz)) + 1;
  int last = static_cast<int>(std::floor((hi - g.ZMin) / dz)) + 1;
  first = std::clamp(first, 0, top);
  last = std::clamp(last, 0, top);
  for (int k = first; k <= last; ++k) {
    Vertex a[8], b[8];
    int n = 3;
    std::copy(tri, tri + 3, a);
    const Vertex* poly = a;
    if (k > 0) {
      const Extended level = g.ZMin + (k - 1) * dz;
      n = ClipPolygon(poly, n, level, true, b);
      poly = b;
    }
    if (k < top) {
      const Extended level = g.ZMin + k * dz;
      Vertex* dst = poly == a ? b : a;
      n = ClipPolygon(poly, n, level, false, dst);
      poly = dst;
    }
    // A band touched only along an edge or at a corner has no area.
    if (n >= 3) {
      Extended area = 0;
      for (int m = 0; m < n; ++m) {
        const Vertex& p = poly[m];
        const Vertex& q = poly[(m + 1) % n];
        area += p.X * q.Y - q.X * p.Y;
      }
      if (area != 0) EmitPolygon(poly, n, k, out);
    }
  }
}

}  // namespace

void BandPolygons(const BandGrid& g, std::vector<BandPolygon>& out) {
  out.clear();
  const int n = g.N;
  auto gx = [&](int i) { return g.XMin + static_cast<Extended>(i) / n * (g.XMax - g.XMin); };
  auto gy = [&](int j) { return g.YMin + static_cast<Extended>(j) / n * (g.YMax - g.YMin); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Vertex p00{gx(i), gy(j), g.At(i, j)}, p11{gx(i + 1), gy(j + 1), g.At(i + 1, j + 1)};
      const Vertex t1[3] = {p00, p11, Vertex{gx(i + 1), gy(j), g.At(i + 1, j)}};
      const Vertex t2[3] = {p00, p11, Vertex{gx(i), gy(j + 1), g.At(i, j + 1)}};
      BandTriangle(g, t1, out);
      BandTriangle(g, t2, out);
    }
}

BandLegendLayout LayoutBandLegend(const BandGrid& g, int frameHeight, double plotScale) {
  BandLegendLayout out;
  const int boxes = g.BandCount + 2;
  const bool all = boxes * std::lround(20 * 0.95 * plotScale) <= frameHeight;
  if (!all) out.BoxHeight = static_cast<int>(std::lround(frameHeight * 0.95 / boxes / plotScale));
  for (int i = g.BandCount + 1; i >= 1; --i) {
    if (!(all || i == 1 || i == g.BandCount + 1 || i == boxes / 2)) continue;
    // Stepping down by multiples of DZ, a level that should be 0 would be
    // written as a rounding residue such as 2.776E-17.
    Extended v = g.ZMax - (g.BandCount + 1 - i) * g.DZ;
    if (std::fabs(v) < std::fabs(g.DZ) * 1E-9L) v = 0;
    out.Values.push_back(LegendEntry{i, v});
  }
  return out;
}

void StoreSurfaceGrid(TPlotCurve& curve, const XYZGrid& grid, const XYZGrid* colour, const XYZRange& range,
                      Extended zMin, Extended zMax, Extended dz, Extended colourMin, Extended colourMax) {
  const std::size_t nodes = static_cast<std::size_t>(grid.Nx + 1) * (grid.Ny + 1);
  curve.X.assign(nodes + 20, 0);
  curve.Y.assign(nodes + 20, 0);
  curve.X[0] = grid.Nx;
  curve.Y[0] = grid.Ny;
  curve.X[1] = range.XMin;
  curve.Y[1] = range.YMin;
  curve.X[2] = range.XMax;
  curve.Y[2] = range.YMax;
  curve.X[3] = zMin;
  curve.Y[3] = zMax;
  curve.Y[4] = dz;
  curve.X[5] = 3;
  curve.X[6] = 4;
  curve.X[7] = 8;
  curve.Y[5] = curve.Y[6] = curve.Y[7] = 1;
  curve.X[8] = curve.Y[8] = -1;
  curve.X[9] = curve.Y[9] = 1;
  curve.X[10] = colourMin;
  curve.Y[10] = colourMax;
  for (std::size_t k = 0; k < nodes; ++k) {
    const Extended z = (grid.Values[k] - zMin) / (zMax - zMin);
    curve.X[20 + k] = z;
    curve.Y[20 + k] = colour ? static_cast<Extended>(colour->Values[k]) : z;
  }
}

}  // namespace kyv
