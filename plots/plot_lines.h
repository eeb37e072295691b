// Curves made from two columns of a table: the values over a row range,
// error values from the uncertainties, the link back to the table that
// automatic plot data follows, the axis titles and the legend entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/message_ids.h"
#include "plots/plot_model.h"
#include "plots/plot_scale.h"

namespace kyv {

struct TTableColumn;

// The choices of the plot-setup dialog (or of a macro command) that a new
// curve is made under.
struct TPlotLineSetup {
  int32_t TableKind = 1;        // 1 Parametric, 2 Lookup, 3 Arrays, 4 Integral
  bool OverlayMode = false;     // the curve joins an existing plot
  bool X2Exists = false;        // the plot already has an upper x axis
  bool Y2Exists = false;        // ... a right y axis
  int32_t RowOffset = 0;        // a table row r is shown as r - RowOffset
  int32_t TabHeight = 0;        // of the plot window's tab row
};

// What a successful NewPlotLine made besides the curve: the indices of the
// title items in the plot's text list (-1 none) and the string columns.
struct TPlotLineResult {
  int32_t XTitleItem = -1;
  int32_t YTitleItem = -1;
  const TTableColumn* XStringColumn = nullptr;
  const TTableColumn* YStringColumn = nullptr;
  bool KeepDialogOpen = false;  // a refusal of the data (429, 430)
};

// The most rows one curve can hold.
inline constexpr int32_t kMaxCurveRows = kMaxCurvePoints;

// A table row as the plot dialogs show it: the Arrays table shows array indices.
int32_t PlotRowOffset(int32_t tableKind);

// The table column a curve names on axis k (1 x, 2 y) in the displayed
// table of the kind; null when there is none.
TTableColumn* CurveColumn(int32_t tableKind, int32_t columnId);

// The error value of a Parametric column's row: the per-run uncertainty or
// the fixed one, times the value when relative; 0 without one.
Extended ErrorValueOf(const TTableColumn& column, int32_t row, Extended value);

// Copies a suggested scale into the curve's fields for axis k (1 x, 2 y).
void ApplyScale(TPlotCurve& curve, int32_t axis, const TScaleSuggestion& scale);

// A column or variable name in the form plot text writes it.
std::string FixedVarName(const std::string& name);

// The axis title text of a curve's column: the name and its units, whose
// "^" and "_" become script marks. The title built first (the x axis's)
// joins them with "  \\", the other with two blanks.
inline constexpr std::size_t kAxisTitleCapacity = 255;
std::string AxisTitleText(int32_t tableKind, const std::string& name, int32_t columnId,
                          bool builtFirst = false);

// Makes one curve from the template into the plot: appended to its chain
// (overlay) or as its first curve (new plot). False, with its message shown
// and the plot's earlier curves untouched, when the curve failed.
bool NewPlotLine(TMPR& plot, const TPlotCurve& curveTemplate, const TPlotLineSetup& setup,
                 TPlotLineResult* result = nullptr);

// The legend entry of curve `curveNumber` (its y name), appended to the plot.
void AddLegendEntry(TMPR& plot, const std::string& yName, int16_t curveNumber);

// Moves the titles of the y axes (the upright items beside the frame)
// outward where the axis's numbers have grown under them (a log scale's
// 0.0001 where 0 and 1 stood).
void KeepAxisTitlesClear(TMPR& plot);

// The labels of an x axis whose column holds strings.
struct TStringLabelStyle {
  int32_t Orientation = 0;  // 0 horizontal, 1 vertical, 2 at 45 degrees
  int16_t Font = 0, Size = 10, Style = 0;
  // The drawn width of a label; by default its characters at the average width.
  std::function<int32_t(const std::string& text)> Width;
};

// How many labels must be skipped between two shown ones so that they do
// not collide; 0 or less: none.
int32_t StringLabelSkip(const TMPR& plot, const TPlotCurve& curve, const TTableColumn& column,
                        const TStringLabelStyle& style);
// Sets the curve's x axis to show every (n + 1)-th label and adds the labels
// as text items at the row positions; `overlay` puts them above the frame.
void PlaceStringLabels(TMPR& plot, TPlotCurve& curve, const TTableColumn& column, int32_t n,
                       const TStringLabelStyle& style, bool overlay, int32_t xTitleItem);

}  // namespace kyv
