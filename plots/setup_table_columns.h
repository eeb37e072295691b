// The columns of a table window as the plot setups offer them.
#pragma once

#include <cstdint>
#include <vector>

#include "plots/plot_setup.h"
#include "tables/table_model.h"

namespace kyv {

// The table shown in the window of a kind (1-4), or null where there is none.
TTableEntry* ShownTableOfKind(int32_t kind);

// The identifier a curve stores for column position i (0-based).
int32_t TableColumnId(int32_t kind, int32_t i);

// The column at position i of the shown table, or null.
const TTableColumn* TableColumnAt(int32_t kind, int32_t i);

// The names offered in the column lists: the variables of a Parametric or
// Integral table, the headers (to the first line end) of the others.
std::vector<TPlotSetupColumn> TableColumnChoices(int32_t kind);

// The format byte a plot stores for an axis style letter.
uint8_t PlotStyleOfLetter(char letter);

}  // namespace kyv
