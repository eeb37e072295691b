// TABLEVALUE: reads a cell of a tab of the Parametric table.
#pragma once

namespace kyv {

struct TEvaluation;

void RunTableValue(TEvaluation& ev);

}  // namespace kyv
