// Turns the curves a substance gives for a property plot into a finished
// plot record: curve records, automatic scales, axis titles, isoline labels,
// the title, the caption and the descriptor's substance and unit options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "plots/plot_model.h"

namespace kyv {

// An anchor coordinate of this is no anchor; an X2 of kVerticalLabel puts the
// label upright 8 pixels right of anchor 1.
inline constexpr Extended kNoAnchor = 9999;
inline constexpr Extended kVerticalLabel = 9900;

// The unit text of a quantity kind (1 T, 2 P, 3 h, 5 s, 6 v for plot text,
// -6 v plain, 7/13/14 none), with the decimals for its values.
std::string PropertyAxisUnitsLabel(int32_t kind, int32_t& decimals);
std::string PropertyAxisUnitsLabel(int32_t kind);

// Descriptor option bits for the current unit system.
uint8_t PropPlotOptions();

// Appends the curve of a PlotCurve request to the plot (taking the arrays).
void AddPropertyCurve(TMPR& plot, int32_t kind, std::vector<Extended>&& x,
                      std::vector<Extended>&& y, int16_t lineType, uint8_t spline, int16_t color,
                      Extended value);

// Division count for a linear range of `intervals` steps.
int32_t ChooseAxisDivisions(Extended min, Extended max, Extended step);
// Digits and style (1 fixed, 0 exponential) for a linear axis.
void ChooseAxisDigits(Extended min, Extended max, int32_t count, Extended range, int16_t& digits,
                      uint8_t& style);
// Drops empty end intervals of a linear axis; a count of 5 is taken as 10.
void TrimAxisRange(Extended dataMin, Extended dataMax, Extended& min, Extended& max,
                   int32_t& count, int16_t& digits, uint8_t& style, Extended range);

struct TAxisChoice {
  Extended Min = 0, Max = 0;
  int32_t Count = 5;
  int16_t Digits = 0;
  uint8_t Style = 1;
};
// The scale of a data range on a linear (log false) or logarithmic axis.
TAxisChoice ChooseAxisScale(Extended dataMin, Extended dataMax, bool log, TAxisChoice start = {});

// Scales axis 1 (x) or 2 (y) of every curve. For a psychrometric plot only
// the saturation line (the first curve) sets the range and the temperature
// axis keeps exactly its range.
void ScalePropPlotAxis(TMPR& plot, int axis, bool psychrometric, bool mollier);

// Pixel of a value on axis 1 or 2 of the plot; -999 when it cannot be mapped.
int32_t AxisValueToPixel(const TMPR& plot, int axis, Extended value);

// Plot types: 0 T-s, 1 T-v, 2 P-v, 3 P-h, 4 psychrometric, 5 h-s, 6 T-h.
std::string PropPlotAxisTitle(int32_t plotType, int axis, bool mollier);
void AddPropPlotAxisTitles(TMPR& plot, int32_t plotType, bool mollier);

void AddIsolineLabel(TMPR& plot, int32_t unitsKind, int16_t color, Extended y2, Extended x2,
                     Extended y1, Extended x1, Extended value);
// Moves the isoline labels from text item `first` on so that each lies
// inside the frame, clear of the axes and of every other text item, beside
// the line it names and off every other line and marker where its line
// leaves room; a label that crosses nothing is drawn without a white box.
// A label of no line of its own slides along its direction instead.
void SpreadIsolineLabels(TMPR& plot, std::size_t first);
// The same for the isoline labels of a property plot as it now stands, after
// curves were laid over it.
void RespreadIsolineLabels(TMPR& plot);

// "T-s: " and the name, or "Psychrometric Plot".
std::string PropPlotCaption(int32_t plotType, const std::string& name);
void AddPropPlotTitle(TMPR& plot, int32_t plotType, const std::string& name);
// The title item of a property plot: the fluid's name, whose "_" is part of
// the name and starts no subscript.
bool IsPropertyPlotTitle(const TMPR& plot, const TPlotTextItem& item);
void AddPressureNote(TMPR& plot, Extended pressure, bool mollier, int32_t tabHeight);

}  // namespace kyv
