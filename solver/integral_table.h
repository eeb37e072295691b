// The Integral table that "$INTEGRALTABLE" asks for: one column for the
// integration variable and one for each variable to tabulate, one row per
// output interval, written while the integration steps; and INTEGRALVALUE,
// which reads between its rows.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"
#include "core/message_ids.h"

namespace kyv {

struct TEvaluation;

// Makes the table of `slot` (1-based) with the slot's columns, replacing any
// earlier one; the table window follows through the table store's hooks.
void BuildIntegralTable(int32_t slot);

// The slot (1-based) whose table the current compile asked for and that the
// table store still holds; 0 for none.
int32_t IntegralTableSlot();

// The limits of the table's slot and its step (0 with automatic steps).
struct TIntegralTableRange {
  Extended Start = 0;
  Extended End = 0;
  Extended Step = 0;
};

// At the first binding of the slot's limits: rows for the whole range, every
// cell empty but the first row, which takes the columns' current values.
void SizeIntegralTable(const TIntegralTableRange& range);

// After a step at x, and once more at the end: writes the rows whose
// abscissae the step reached or passed, interpolated within the step.
void RecordIntegralTableRows(const TIntegralTableRange& range, Extended x, bool atEnd);

// Appends every column's values as one page (a tab of the table); the
// window shows page n as "Run " + (first run + n - 1).
void StoreIntegralTablePage();
// The run that the first page shows.
void SetIntegralTableFirstRun(int32_t firstRun);

// The INTEGRALVALUE operation: sub-code, abscissa A and the index of the
// tabulated variable B on the stack.
void RunIntegralValue(TEvaluation& ev);

}  // namespace kyv
