// What the interpolation grid becomes: contour segments per level, the band
// curve and its polygons, and the surface curve. All in data coordinates;
// the drawing maps them onto the axes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/kyv_types.h"
#include "plots/plot_model.h"
#include "plots/xyz_grid.h"

namespace kyv {

// A grid corner that holds this exactly is no data and is never contoured.
inline constexpr Extended kXYZNoValue = 1E3999L;

// The segments of one level over the grid's triangles (each cell cut along
// its (i, j)-(i+1, j+1) diagonal): points 2k and 2k+1 form segment k.
void ContourSegments(const XYZGrid& grid, const XYZRange& range, Extended level, std::vector<Extended>& xs,
                     std::vector<Extended>& ys);

struct ContourLine {
  Extended Level = 0;
  int CurveNumber = 0;
  std::vector<Extended> X, Y;
};

// The levels zMin, zMin + dz, ... up to zMax that give more than one segment,
// numbered 1, 2, 3, ... in level order. Empty when no level crosses the data
// or when dz is not positive.
std::vector<ContourLine> ContourLines(const XYZGrid& grid, const XYZRange& range, Extended zMin, Extended zMax,
                                     Extended dz);

// The data point a level's label is placed at: the middle point of the
// line's point list.
inline std::size_t ContourLabelPoint(const ContourLine& line) { return line.X.size() / 2 - 1; }

// The label's top-left pixel for a label font of the given size.
struct LabelPosition {
  int Left = 0, Top = 0;
};
LabelPosition ContourLabelPosition(const ContourLine& line, const XYZRange& range, const TPlotFrame& frame,
                                   int fontSize);

// The band curve's value arrays: header elements, then the grid.
void StoreBandGrid(TPlotCurve& curve, const XYZGrid& grid, const XYZRange& range, Extended zMin, Extended zMax,
                   Extended dz);

// The band grid read back from a kind-5 curve.
struct BandGrid {
  int N = 0;
  Extended XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  Extended ZMin = 0, ZMax = 0, DZ = 0;
  int BandCount = 1;  // never 0, so a band colour is always defined
  const Extended* Z = nullptr;  // node (i, j) at Z[i * (N + 1) + j]
  Extended At(int i, int j) const { return Z[static_cast<std::size_t>(i) * (N + 1) + j]; }
};
// False when the curve is too short for its own header.
bool ReadBandGrid(const TPlotCurve& curve, BandGrid& out);

struct BandRgb {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const BandRgb&, const BandRgb&) = default;
};
// Blue for the lowest band to red for the highest; navy below the minimum.
// Without colour, greys and black below the minimum.
BandRgb BandColour(int band, int bandCount, bool colour = true);

// Part of one triangle that lies in one band: 3 to 5 points.
struct BandPolygon {
  int Band = 0;
  int Count = 0;
  std::array<Extended, 5> X{}, Y{};
};

// The band polygons of the whole grid, cell by cell, in data coordinates.
void BandPolygons(const BandGrid& grid, std::vector<BandPolygon>& out);

// The values the band legend writes, as band box index and value: all of
// them when the boxes keep their full height, else the first, middle and last.
struct LegendEntry {
  int Box = 0;
  Extended Value = 0;
};
struct BandLegendLayout {
  int BoxHeight = 20;  // before scaling
  std::vector<LegendEntry> Values;
};
BandLegendLayout LayoutBandLegend(const BandGrid& grid, int frameHeight, double plotScale);

// The surface curve: header elements (with the initial 3-D view), then the
// normalised z and the colour of every node.
void StoreSurfaceGrid(TPlotCurve& curve, const XYZGrid& grid, const XYZGrid* colour, const XYZRange& range,
                      Extended zMin, Extended zMax, Extended dz, Extended colourMin, Extended colourMax);

}  // namespace kyv
