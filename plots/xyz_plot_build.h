// The X-Y-Z plot from table values to curves, without a window: gathering
// three columns or a block of cells, the checks of the setup dialog's
// entries, and the curves of contour lines, colour bands or a surface.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "plots/plot_model.h"
#include "plots/xyz_contours.h"
#include "plots/xyz_grid.h"

namespace kyv {

inline constexpr int kXYZIntervalTooSmall = 436;
// The curve kinds of X-Y-Z plots, and the marker while the grid is computed.
inline constexpr uint8_t kContourKind = 4, kBandKind = 5, kComputingKind = 7;

// The z interval against the number of levels a plot can show. Refused
// (Refused set) when the interval is 0, or not positive for lines and bands
// whose level loop needs a rising step; message 436 with the smallest
// allowed interval when there would be more than 25 levels of lines or 250
// of bands. Surfaces have no limit.
struct XYZLevelCheck {
  bool Refused = false;
  int Message = 0;
  Extended Lowest = 0;
};
XYZLevelCheck CheckXYZLevels(Extended zMin, Extended zMax, Extended dz, int kind);

// An axis's tick spacing from the interval box: 5 intervals when the text
// does not read, is not positive or exceeds the range.
struct XYZAxisTicks {
  int16_t Count = 5;
  Extended Interval = 0;
  bool FromBox = false;
};
XYZAxisTicks XYZAxisIntervals(bool reads, Extended value, Extended min, Extended max);

// Where gathering stopped: 429 with the row as the user typed it, or 433.
struct XYZGatherResult {
  int Message = 0;
  int Row = 0;
};

// Values of a column by table row (1-based); EmptyValue marks an empty cell.
using XYZColumnValue = std::function<Extended(int row)>;
// Values of a table cell by column number and row (both 1-based).
using XYZCellValue = std::function<Extended(int column, int row)>;

// Three (or with a colour column four) columns over the curve's row range.
XYZGatherResult GatherXYZColumns(const std::vector<XYZColumnValue>& columns, const TPlotCurve& curve, int rowOffset,
                                 XYZPoints& out);
// A block of cells whose column and row give x and y over the curve's axis
// ranges (logarithmically spaced on a log axis); at least 20 cells.
XYZGatherResult GatherXYZBlock(const XYZCellValue& cell, int firstColumn, int lastColumn, const TPlotCurve& curve,
                               int rowOffset, XYZPoints& out);

struct XYZPlotRequest {
  uint8_t Kind = kContourKind;      // 4 lines, 5 bands, 6 surface
  int ResolutionPosition = 30;      // the resolution bar, 20 to 41
  int ResolutionMaximum = 41;
  int SmoothingPosition = 0;        // 0 to 5
  Extended ZMin = 0, ZMax = 1, DZ = 0.1;
  Extended ZScaleMin = 0, ZScaleMax = 1;            // the z column's suggested scale
  Extended ColourScaleMin = 0, ColourScaleMax = 1;  // the colour column's, when it has one
};

// The curves of the new plot, copies of the template with their points.
// Message 0 with no curves: no level crosses the data and the plot goes
// without a word; -1: aborted; else the message number to show (433, 384,
// 75). Lines are the contour lines, whose level labels the window places.
struct XYZPlotResult {
  int Message = 0;
  std::vector<TPlotCurve> Curves;
  std::vector<ContourLine> Lines;
};
XYZPlotResult BuildXYZCurves(const TPlotCurve& curveTemplate, XYZPoints points, const XYZPlotRequest& request,
                             const XYZProgress& progress = {});

// The line the macro recorder keeps: table as "PAR1", "LOOK2", "ARR", "INT1".
std::string XYZMacroLine(const std::string& table, const TPlotCurve& curve);

}  // namespace kyv
