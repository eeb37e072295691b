// Builds an X-Y-Z plot's curves from table values: gathering, the set-up
// checks, contours, bands or surface.

#include "plots/xyz_plot_build.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/message_ids.h"

namespace kyv {

// Checks a plot's levels and axis intervals, gathers its points from table columns or a block of
// cells, and builds the finished curves. Both gatherers fill the same point set, which
// BuildXYZCurves then thins, merges and interpolates before it branches by plot kind. Contours
// give one curve per level, while bands and surfaces pack the whole grid into a single curve.
// Failures travel back as message numbers in the results, and a step that fails ends the build
// before any curve is added.
XYZLevelCheck CheckXYZLevels(Extended zMin, Extended zMax, Extended dz, int kind) {
  XYZLevelCheck out;
  if (dz == 0 || (kind != kSurfacePlot && dz < 0)) {
    out.Refused = true;
    return out;
  }
  if (kind == kSurfacePlot) return out;
  // Both end levels count, hence the + 1: 0 to 10 by 0.1 is 101 levels, fine for bands but too
  // many for contours.
  const long levels = std::labs(std::lround(static_cast<double>((zMax - zMin) / dz + 1)));
  const long limit = kind == kBandKind ? 250 : 25;
  if (levels > limit) {
    out.Message = kXYZIntervalTooSmall;
    // The smallest interval that stays within the limit: for contours from 0 to 10 it is 10 / 24,
    // about 0.417, which gives 25 levels.
    out.Lowest = (zMax - zMin) / (limit - 1);
  }
  return out;
}

XYZAxisTicks XYZAxisIntervals(bool reads, Extended value, Extended min, Extended max) {
  XYZAxisTicks out;
  // The negated comparison also turns away a value that is not a number.
  if (!reads || !(value > 0) || value > max - min) return out;
  // The count is rounded while the interval stays as entered: 3 on an axis from 0 to 10 gives a
  // count of 3.
  out.Count = static_cast<int16_t>(std::lround(static_cast<double>((max - min) / value)));
  out.Interval = value;
  out.FromBox = true;
  return out;
}

// Reads whole columns in the order X, Y, Z, colour and ignores further ones. The first empty cell
// discards everything gathered, so the reported row is the first gap of the earliest column with
// one, not necessarily the topmost gap.
XYZGatherResult GatherXYZColumns(const std::vector<XYZColumnValue>& columns, const TPlotCurve& curve, int rowOffset,
                                 XYZPoints& out) {
  out = XYZPoints{};
  std::vector<Extended>* arrays[4] = {&out.X, &out.Y, &out.Z, &out.Colour};
  for (std::size_t i = 0; i < columns.size() && i < 4; ++i)
    for (int r = curve.FirstRow; r <= curve.LastRow; ++r) {
      const Extended v = columns[i](r);
      if (v == EmptyValue) {
        out = XYZPoints{};
        return XYZGatherResult{kErrMissingData, r - rowOffset};
      }
      arrays[i]->push_back(v);
    }
  return {};
}

namespace {

// Spreads first to last evenly over min to max, in logarithms on a logarithmic axis: halfway from
// 1 to 100 is then 10. The caller must ensure that last differs from first.
Extended Spaced(int k, int first, int last, Extended min, Extended max, bool log) {
  const Extended t = static_cast<Extended>(k - first) / (last - first);
  if (log) return std::pow(10.0L, std::log10(min) + t * (std::log10(max) - std::log10(min)));
  return min + t * (max - min);
}

}  // namespace

XYZGatherResult GatherXYZBlock(const XYZCellValue& cell, int firstColumn, int lastColumn, const TPlotCurve& curve,
                               int rowOffset, XYZPoints& out) {
  out = XYZPoints{};
  const long cells = static_cast<long>(lastColumn - firstColumn + 1) * (curve.LastRow - curve.FirstRow + 1);
  // A single column of 20 rows has enough cells, but Spaced would divide by zero, so at least two
  // columns and two rows are required.
  if (cells < kXYZMinimumPoints || lastColumn <= firstColumn || curve.LastRow <= curve.FirstRow)
    return XYZGatherResult{kXYZNotEnoughData, 0};
  for (int c = firstColumn; c <= lastColumn; ++c)
    for (int r = curve.FirstRow; r <= curve.LastRow; ++r) {
      const Extended v = cell(c, r);
      if (v == EmptyValue) {
        out = XYZPoints{};
        return XYZGatherResult{kErrMissingData, r - rowOffset};
      }
      // Columns run along x and rows along y; positions are stored as data values even on
      // logarithmic axes.
      out.X.push_back(Spaced(c, firstColumn, lastColumn, curve.XMin, curve.XMax, curve.XLog));
      out.Y.push_back(Spaced(r, curve.FirstRow, curve.LastRow, curve.YMin, curve.YMax, curve.YLog));
      out.Z.push_back(v);
    }
  return {};
}

// The points are taken by value, so the steps that edit them leave the caller's set alone.
XYZPlotResult BuildXYZCurves(const TPlotCurve& curveTemplate, XYZPoints points, const XYZPlotRequest& request,
                             const XYZProgress& progress) {
  XYZPlotResult out;
  XYZRange range{curveTemplate.XMin, curveTemplate.XMax, curveTemplate.YMin, curveTemplate.YMax};
  const bool surface = request.Kind == kSurfacePlot;
  // This has to precede thinning, so that the cells and the normalised distances are even in
  // logarithms.
  if (surface) LogTransformXYZ(points, range, curveTemplate.XLog, curveTemplate.YLog);
  if (const int m = ThinXYZPoints(points, range, request.ResolutionPosition)) {
    out.Message = m;
    return out;
  }
  MergeRepeatedXYZPoints(points, range);
  // Thinning lets a small set through untested, even an empty one, and the minimum and maximum
  // taken below need at least one point.
  if (points.Count() == 0) {
    out.Message = kXYZNotEnoughData;
    return out;
  }
  const bool ownColour = surface && !points.Colour.empty();
  const Extended colourMin = ownColour ? request.ColourScaleMin : request.ZScaleMin;
  const Extended colourMax = ownColour ? request.ColourScaleMax : request.ZScaleMax;
  // The same count serves both axes, as ReadBandGrid relies on a square grid: it takes its size
  // from the x count alone.
  const int n = XYZGridIntervals(request.Kind, request.ResolutionPosition, request.ResolutionMaximum);
  XYZInterpolation grid = InterpolateXYZGrid(points, range, request.SmoothingPosition / 50.0, n, n, surface,
                                             colourMin, colourMax, progress);
  if (grid.Result != 0) {
    // An aborted computation arrives here as -1, beside the real message numbers.
    out.Message = grid.Result;
    return out;
  }
  TPlotCurve curve = curveTemplate;
  curve.Kind = request.Kind;
  curve.CurveNumber = 1;
  curve.XErrors.clear();
  curve.YErrors.clear();
  // The fitted surface ripples between the points, past the data's least
  // and greatest values too: a level the data only reach (z = 0 along an
  // edge where z >= 0 elsewhere) would follow the ripples across the plot as
  // a line, or as a band of the colour below the least level. Held within the
  // data's range, the surface crosses only the levels the data cross.
  if (request.Kind == kContourKind || request.Kind == kBandKind) {
    const auto [low, high] = std::minmax_element(points.Z.begin(), points.Z.end());
    // The limits come from the points left after thinning. With data from 0 to 5, a node at -0.02
    // becomes 0, and level 0 then draws no line there.
    for (double& z : grid.Z.Values) z = std::clamp(z, static_cast<double>(*low), static_cast<double>(*high));
  }
  if (request.Kind == kContourKind) {
    out.Lines = ContourLines(grid.Z, range, request.ZMin, request.ZMax, request.DZ);
    for (const ContourLine& line : out.Lines) {
      TPlotCurve c = curve;
      // The points are copied, not moved, because the lines are returned next to the curves. When
      // no level gives a line, the list of curves stays empty without a message.
      c.X = line.X;
      c.Y = line.Y;
      c.CurveNumber = static_cast<int16_t>(line.CurveNumber);
      out.Curves.push_back(std::move(c));
    }
  } else if (request.Kind == kBandKind) {
    StoreBandGrid(curve, grid.Z, range, request.ZMin, request.ZMax, request.DZ);
    out.Curves.push_back(std::move(curve));
  } else {
    // On logarithmic axes the range now holds logarithms, and the curve's limits must be in the
    // same units as its grid.
    curve.XMin = range.XMin;
    curve.XMax = range.XMax;
    curve.YMin = range.YMin;
    curve.YMax = range.YMax;
    // Without a colour column the null pointer makes StoreSurfaceGrid colour each node by its
    // normalised z.
    StoreSurfaceGrid(curve, grid.Z, ownColour ? &grid.Colour : nullptr, range, request.ZMin, request.ZMax,
                     request.DZ, colourMin, colourMax);
    out.Curves.push_back(std::move(curve));
  }
  return out;
}

std::string XYZMacroLine(const std::string& table, const TPlotCurve& curve) {
  return "NEWCONTOURPLOT  TABLE=" + table + "  X=" + curve.XName + "  Y=" + curve.YName + "  Z=" + curve.ZName;
}

}  // namespace kyv
