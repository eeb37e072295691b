// The Plot Setup dialog as a plain model of its controls: it makes x-y and
// bar plots from table columns, or overlays further curves on a plot. The
// Qt dialog shows this model; the NEWPLOT and OVERLAYPLOT macro commands
// drive it without any window, so both give the same plot records.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plots/plot_lines.h"
#include "plots/plot_model.h"
#include "plots/plot_scale.h"

namespace kyv {

struct TPlotSetupColumn {
  std::string Name;
  bool IsString = false;
};

// One axis group of the dialog (x or y).
struct TPlotSetupAxis {
  std::string MinText, MaxText, IntervalText;
  bool Log = false;
  bool Grid = true;
  bool GridVisible = true;
  char Letter = 'A';       // format: 'A' automatic, 'F' fixed, 'E' exponential
  int32_t Digits = 3;
  bool RangeEnabled = true;  // minimum, maximum, interval, log and format
  int32_t Scale = 1;       // 1 lower x / left y, 2 upper x / right y
  bool ScaleBoxVisible = false;
};

// A scale slot of the plot being overlaid (1 lower or left, 2 upper or right).
struct TPlotSetupSlot {
  Extended Min = 0, Max = 1, Interval = 0;
  int32_t Count = 5;
  uint8_t Log = 0;
  uint8_t Style = 3;
  int16_t Digits = 0;
};

inline constexpr int32_t kAutoSymbolItem = 22;
inline constexpr int32_t kAutoColourItem = 16;
// The most intervals an axis may be divided into: more cannot be drawn.
inline constexpr int32_t kMaxAxisIntervals = 1000;

struct TPlotSetupModel {
  bool BarMode = false;
  bool OverlayMode = false;
  bool NewPlotMode = true;
  bool X2Exists = false, Y2Exists = false;
  bool FirstCurvePending = false;
  // Ctrl held while a choice changes: the typed scales are kept.
  bool CtrlHeld = false;

  std::string Caption, Title;
  std::vector<int32_t> Kinds;   // the table windows that exist, kinds 1-4
  int32_t TableKind = 1;
  std::vector<std::string> Tabs;
  int32_t Tab = 0;              // 0-based; Parametric and Lookup
  std::array<int32_t, 5> TabChoice{};

  std::vector<TPlotSetupColumn> Columns;
  int32_t XIndex = 0;
  std::vector<bool> YChosen;
  int32_t SelectedYCount = 0;

  int32_t RowOffset = 0;
  int32_t FirstRowLimit = 1, LastRowLimit = 1;
  int32_t FirstRow = 1, LastRow = 1;  // as shown (array indices on the Arrays table)

  TPlotSetupAxis X, Y;
  std::array<TPlotSetupSlot, 3> XSlots{}, YSlots{};
  bool XStringAxis = false;     // the "Axis Labels" group shows

  int32_t Line = 1, Symbol = 1, Colour = 0;
  bool AutoItems = false;       // "Auto" offered in the symbol and colour boxes
  int32_t SavedSymbol = 1, SavedColour = 0;
  bool Spline = false, SplineAllowed = true;
  bool AutoUpdate = false, Legend = false;
  bool ErrorBars = false, ErrorBarsEnabled = false;
  bool OKEnabled = false;

  int32_t PlotIndex = -1;       // in PlotList
  int32_t PreviousPlotNumber = 0;
  int32_t CurveOrdinal = 1;
  int32_t TabHeight = 0;

  // The last suggestion of MinMax, per axis 1 and 2.
  int32_t ScaleIntervalCount = 5;
  std::array<Extended, 3> ScaleMin{}, ScaleMax{}, ScaleInterval{};

  // What OK refused: the control that takes the focus ("" none).
  std::string Refused;
  // The y-axis title of a new plot with several y columns; false cancels.
  std::function<bool(std::string& label)> AskYAxisLabel;
  // The "Axis Labels" group of a string x column, and the String Label Setup
  // question: the suggested skip in, the chosen one out; false cancels.
  TStringLabelStyle LabelStyle;
  std::function<bool(int32_t& skip)> AskLabelSkip;

  TMPR* Plot() const;
};

// Prepares the model for a new plot or an overlay of the current plot; a
// new plot is appended to PlotList at once (Cancel removes it).
void PlotSetupOpen(TPlotSetupModel& m, bool barMode, bool overlayMode, int32_t tabHeight);

void PlotSetupChooseTable(TPlotSetupModel& m, int32_t kind);
void PlotSetupChooseTab(TPlotSetupModel& m, int32_t tab);
void PlotSetupChooseX(TPlotSetupModel& m, int32_t index);
// The y list after the user changed it: string columns are unchosen (with a
// beep) and "Auto" comes and goes with the count.
void PlotSetupChooseY(TPlotSetupModel& m, const std::vector<bool>& chosen);
void PlotSetupSetXScale(TPlotSetupModel& m, int32_t scale);
void PlotSetupSetYScale(TPlotSetupModel& m, int32_t scale);
void PlotSetupSetLog(TPlotSetupModel& m, int32_t axis, bool log);

// The scale suggestion of axis 1 (x) or 2 (y) into the axis's texts.
void PlotSetupMinMax(TPlotSetupModel& m, int32_t axis);

// Makes the curves. False while the dialog stays open (Refused names the
// control when an entry was refused).
bool PlotSetupOK(TPlotSetupModel& m);
// A new plot is removed again.
void PlotSetupCancel(TPlotSetupModel& m);

// What a NEWPLOT or OVERLAYPLOT macro command asks for: the model is driven
// as the dialog would be, without any window.
struct TPlotMacroCurve {
  bool Overlay = false;
  int32_t PlotNumber = 0;      // overlay: 1-based, 0 the current plot
  int32_t TableKind = 1;
  int32_t Tab = 0;             // 0-based tab of a Parametric or Lookup table
  std::string X, Y;            // column names, compared without regard to case
  int32_t FirstRow = 1, LastRow = 1;  // table rows
  // The template curve's look; a line that names no colour draws in colour 1.
  int32_t Line = 1, Symbol = 1, SymbolSize = 6, Colour = 1;
  bool Right = false;          // overlay onto the right y axis
};
// False when a name, the plot or the data was refused (a message was shown).
bool RunPlotMacroCurve(const TPlotMacroCurve& c);
// DELETEPLOT n: 0 the current plot; a number outside the plots does nothing.
void RunPlotMacroDelete(int32_t n);

// The table word of the macro lines: "PAR1", "LOOK2", "INT1", "ARR".
std::string PlotTableWord(int32_t kind, int32_t tab);

}  // namespace kyv
