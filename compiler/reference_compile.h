// Compiling with the reference states of the high-accuracy fluids: a
// "$REFERENCE" directive below the first equation that uses its fluid
// changes the option after that fluid's object was made, so the compile is
// thrown away and run again under the final options.
#pragma once

namespace kyv {

// Takes the place of CompileEquations for every command that compiles the
// model (Solve, Check, Min/Max and its table, Solve Table, uncertainty,
// Preferences, CheckEquations), with the same arguments.
void CompileWithReferenceStates(bool showReport, bool withIntegralTable);

}  // namespace kyv
