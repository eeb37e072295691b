// The X-Y-Z Plot Setup dialog as a plain model of its controls: contour
// lines, colour bands or a surface from three columns or a block of cells of
// a table. The Qt dialog shows this model and passes the progress callback
// that keeps its window alive during the computation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_setup.h"
#include "plots/plot_model.h"
#include "plots/xyz_grid.h"
#include "plots/xyz_plot_build.h"

namespace kyv {

// The choices the dialog remembers from one use to the next.
struct TXYZSetupState {
  int32_t XYZResolution = 30;
  int32_t XYZSmoothing = 1;
  uint8_t XYZBandsChosen = 0;
  uint8_t XYZSurfaceChosen = 0;
  uint8_t XYZLabelContours = 1;
  uint8_t XYZTableData = 0;
};
extern TXYZSetupState XYZSetup;

inline constexpr int32_t kXYZResolutionMinimum = 20;
inline constexpr int32_t kXYZResolutionMaximum = 41;
inline constexpr int32_t kXYZSmoothingMaximum = 5;
// The z column's marker when the data are a block of cells.
inline constexpr int16_t kXYZBlockColumn = -99;

struct TContourSetupAxis {
  std::string MinText, MaxText, IntervalText;
  bool Log = false;
  bool Grid = true;
  bool GridVisible = true;
  char Letter = 'A';  // 'A' automatic, 'F' fixed, 'E' exponential
  int32_t Digits = 3;
  bool FormatVisible = true;
  bool IntervalVisible = true;
};

struct TContourSetupModel {
  std::string Caption = "X-Y-Z Plot Setup";
  std::string Title;
  bool CtrlHeld = false;

  std::vector<int32_t> Kinds;  // the table windows that exist, kinds 1-4
  int32_t TableKind = 0;       // 0: no table to offer
  std::vector<std::string> Tabs;
  int32_t Tab = 0;             // 0-based; Parametric and Lookup
  std::array<int32_t, 5> TabChoice{};

  bool TableData2D = false;
  std::vector<TPlotSetupColumn> Columns;
  // The lists' selections (-1 none). ZIndex is what the z list shows: the
  // colour column while ColourMode is set.
  int32_t XIndex = 0, YIndex = 1, ZIndex = 2;

  int32_t RowOffset = 0;               // 1 - lowest array index on the Arrays table
  int32_t RowLow = 1, RowHigh = 1;     // what the row boxes accept, as shown
  int32_t FirstRow = 1, LastRow = 1;   // as shown
  std::string FirstRow2D, LastRow2D, FirstCol2D, LastCol2D;
  int32_t FirstColumn2D = 1, LastColumn2D = 1;

  TContourSetupAxis X, Y;
  std::string ZMinText, ZMaxText, ZIntervalText;
  bool ZRangeEnabled = true;
  bool ZIntervalVisible = true;

  uint8_t Kind = kContourKind;  // 4 lines, 5 bands, 6 surface
  bool LabelContours = true;
  std::string LegendCaption;    // "Label contours" or "Include legend"
  bool LegendVisible = true;
  std::string ZGroupCaption = "Contour Variable";
  bool ColourMode = false;      // the z list shows the surface's colour column
  int32_t ColourSelection = -1, ZSelection = 2;
  std::string SavedZMin, SavedZMax;

  int32_t Resolution = 30, Smoothing = 0;
  // The last suggested scale per axis: 1 x, 2 y, 3 z, 4 colour.
  std::array<Extended, 5> ScaleMin{}, ScaleMax{};

  bool OKEnabled = true;
  // What OK refused: the control that takes the focus ("" none).
  std::string Refused;
  int32_t TabHeight = 0;
  // Called every few rows of the computation with its percentage; true aborts.
  XYZProgress Progress;
};

void ContourSetupOpen(TContourSetupModel& m, int32_t tabHeight);
void ContourSetupChooseTable(TContourSetupModel& m, int32_t kind);
void ContourSetupChooseTab(TContourSetupModel& m, int32_t tab);
// A click on list 1 (x), 2 (y) or 3 (z, or colour in colour mode). A string
// column is refused: beep, no selection, OK disabled.
void ContourSetupChooseColumn(TContourSetupModel& m, int32_t axis, int32_t index);
void ContourSetupSetTableData(TContourSetupModel& m, bool block);
void ContourSetupSetKind(TContourSetupModel& m, uint8_t kind);
// The surface's z list between its z and its colour column.
void ContourSetupToggleColour(TContourSetupModel& m, bool fromUser);
void ContourSetupSetLog(TContourSetupModel& m, int32_t axis, bool log);
// The scale suggestion of axis 1 x, 2 y, 3 z or 4 colour into the boxes.
void ContourSetupMinMax(TContourSetupModel& m, int32_t axis);

enum class TContourOK {
  Refused,   // an entry was refused (Refused names it); nothing made
  StayOpen,  // the data or the computation failed or was aborted; no plot left
  NoPlot,    // no level crosses the data: nothing made, the dialog closes
  Done,      // the new plot is current in PlotList
};
TContourOK ContourSetupOK(TContourSetupModel& m);

// The table word of the macro line for the model's table and tab.
std::string ContourTableWord(const TContourSetupModel& m);

}  // namespace kyv
