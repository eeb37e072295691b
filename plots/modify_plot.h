// The Modify Plot dialog as a plain model of its controls: the look of the
// chosen curves, the plot's size, title and border, deleting curves, on the
// plot window's working copy. Cancel puts everything back; curves and text
// items taken out stay in the saved copies until the dialog ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plots/hot_wire_data.h"
#include "plots/plot_model.h"

namespace kyv {

// "1.  h vs T": the list text of a curve made from a table or a fit.
std::string CurveLegendText(const TPlotCurve& curve);

struct TModPlotModel {
  TMPR* Plot = nullptr;          // the working copy
  int32_t PlotNumber = 0;        // 1-based
  std::string Title;
  std::vector<bool> Chosen;      // one per curve of the working copy
  int32_t Current = 0;           // 0-based curve the controls show
  std::vector<std::string> Items;
  bool ExchangeOffered = false;
  bool Exchange = false;

  // The controls of the current curve.
  int32_t Line = 1, Colour = 0, Symbol = 0, SymbolSize = 6, SymbolStep = 1;
  bool Spline = false, AutoUpdate = false;
  // The axes of the current curve (1 lower or left, 2 upper or right), offered
  // when the plot has a second axis of that direction.
  int32_t XAxis = 1, YAxis = 1;
  bool AxesEnabled = false;
  bool X2Allowed = false, Y2Allowed = false;
  // The error-bar boxes: enabled when the curve has error values.
  bool ErrorX = false, ErrorY = false;
  bool ErrorXEnabled = false, ErrorYEnabled = false;
  // A colour-band curve shows "Include legend" in place of the line group.
  bool Banded = false, BandedLegend = false;
  // The plot.
  std::string WidthText, HeightText, UnitLabel;
  int32_t BorderColour = 0, GridColour = 0, GridLine = 0;
  bool ThickBorder = false;
  int32_t MajorTick = 0, MinorTick = 0;

  std::string Refused;           // "Width" or "Height"
  // The size texts as shown: an unchanged text leaves the rectangle alone.
  std::string ShownWidth, ShownHeight;
  // The scales of axes 1 and 2 read when the dialog opened; a curve moved to
  // an axis takes that axis's scale.
  struct TAxisScale {
    Extended Min = 0, Max = 0, Interval = 0;
    int16_t Digits = 0;
    uint8_t Style = 3;
  };
  TAxisScale XScales[3], YScales[3];
  // Saved when the dialog opened: Cancel restores it.
  TMPR Saved;
  // Curves pointed at other data through "Data".
  std::vector<TAutoDataChange> DataChanges;
  // The current curve is made from a table whose window is open: automatic
  // update and, while it is on, "Data" are offered.
  bool DataAllowed = false;
};

void ModPlotOpen(TModPlotModel& m, TMPR& plot, int32_t plotNumber);
// The list's choice changed: the controls show curve `current`.
void ModPlotChoose(TModPlotModel& m, const std::vector<bool>& chosen, int32_t current);
// Apply: false when the width or height was refused (the settings before it stay).
bool ModPlotApply(TModPlotModel& m);
// Deletes the chosen curves and their legend entries.
void ModPlotDelete(TModPlotModel& m);
// Apply, keep and record; false (the dialog stays open) when refused. A plot
// left without curves is for the caller to remove.
bool ModPlotOK(TModPlotModel& m);
void ModPlotCancel(TModPlotModel& m);

// Keeps the first curve on the first axes: an axis 1 that no curve uses, or
// a first curve on axis 2, swaps the axis choices.
void CheckX2Y2Scales(TMPR& plot);

}  // namespace kyv
