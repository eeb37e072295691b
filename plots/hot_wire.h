// Automatic plot data: curves made from table columns read their columns
// again when the plot is shown, so that a plot follows its table after the
// table was edited or solved again, and axes marked for automatic rescale
// get a new round scale from the data.
#pragma once

#include <cstdint>

#include "plots/plot_model.h"
#include "plots/plot_undo_link.h"

namespace kyv {

struct TTableColumn;

// The column of a kind's table that a curve's identifier names, read without
// switching any table window. Null when the table, window or column is gone.
struct THotWireSource {
  const TTableColumn* X = nullptr;
  const TTableColumn* Y = nullptr;
  int32_t Rows = 0;
  int32_t Page = -1;  // Integral: the value page the curve shows, -1 the values
};
bool FindHotWireSource(TPlotCurve& curve, THotWireSource& source);

// A value of row r (1-based) of a source column; EmptyValue beyond its rows.
Extended HotWireValue(const TTableColumn& column, int32_t page, int32_t row);

// Re-reads the linked columns of the plot's curves and rescales its
// automatic axes. True when the plot changed: the caller repaints, drops
// the undo copies and stores the plot.
bool CheckHotWire(TMPR& plot);

}  // namespace kyv
