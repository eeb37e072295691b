// Rounded axis scales suggested from the data of table columns: the plot
// dialogs write them into their boxes, and automatic plot data rescales
// axes with the same rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "core/number_format.h"

namespace kyv {

struct TTableColumn;
struct TMPR;

// A suggested scale. Min stays EmptyValue when there was no data.
struct TScaleSuggestion {
  Extended Min = EmptyValue;
  Extended Max = -EmptyValue;
  int32_t Intervals = 5;
  int32_t Digits = 4;
  TDisplayFormat Format;

  bool HasData() const { return Min != EmptyValue; }
  // (max - min) / intervals: what the Interval box shows.
  Extended Interval() const { return (Max - Min) / Intervals; }
};

// Smallest and largest non-empty value of data rows 1..rows of the columns;
// the format is the first column's display format, an automatic one settled
// for the largest value.
struct TDataRange {
  Extended Min = EmptyValue;
  Extended Max = -EmptyValue;
  TDisplayFormat Format;
};
TDataRange DataRange(int32_t tableKind, const std::vector<const TTableColumn*>& columns,
                     int32_t rows);

// The rounded scale for data from dataMin to dataMax on a linear or log
// axis; `digits` is what the caller had, kept where no digit count follows
// from the data.
TScaleSuggestion ScaleMinMax(const TDataRange& data, bool logAxis, int32_t digits = 4);

// The format, `format` or the same with more digits, that writes a scale's
// minimum, maximum and step so that each reads back within a thousandth of
// the step: the format of a column of small spread (18.001 to 18.011 in two
// decimals, -1850995.5 to -1850994 in four figures) would write its bounds
// alike and its step as 0.
TDisplayFormat ScaleTextFormat(TDisplayFormat format, Extended min, Extended max, Extended step);

// The interval count that divides min..max into round steps of the
// rounding step p.
int32_t ChooseIntervalCount(Extended min, Extended max, Extended p);

// The rescale of automatic plot data: a new rounded min, max and interval
// count for the data range, without a digit choice. A zero or unbounded
// range is widened instead of rounded.
void RescaleRange(Extended& min, Extended& max, int32_t& intervals, bool logAxis);

// Halves to the even neighbour, as the scale rule counts.
Extended RoundHalfEven(Extended x);

// True when the plot's table or property curves hold points but not one of
// them lies within its curve's scales: the fixed scales of a plot whose table
// has changed show bare axes, and the plot window says why.
bool PlotDataOutsideScales(const TMPR& plot);

// What the plot window says below a plot whose fixed scales leave data out
// of sight, empty when nothing is: no point of any curve inside (the text
// of PlotDataOutsideScales), or the points of one table curve outside its
// scales: all of them, or, for a curve that follows its table, any.
std::string PlotScaleHint(const TMPR& plot);

}  // namespace kyv
