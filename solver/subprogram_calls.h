// A CALL of a SUBPROGRAM: the unit is solved on its own for the call's
// inputs, while the solve that evaluates the call keeps its own working
// data. The evaluator runs the calls; the blocking asks what a call reads
// of the main program.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TEvaluation;
struct TProgramUnit;
struct TRoutineRecord;

// The inputs and the output number on the stack; the output's value takes
// the first input's slot. The outputs of the last solve are reused while
// the inputs, the main-program variables and the table cells the unit reads
// are unchanged, and never when it reads TABLERUN#.
void RunSubprogramSolve(TEvaluation& ev, TProgramUnit& unit);

// The main-program variables whose values a solve of the unit takes: its
// own $COMMON variables' and, through the routines and units that its
// equations call, theirs. A caller's equation depends on them as on the
// call's inputs. The same walk sets the unit's ReadsTableRun and ReadsTables.
const std::vector<int16_t>& UnitGlobalReads(TProgramUnit& unit);
// The same for a run of a Function or Procedure body: its $COMMON locals'
// variables and those that the routines and units it calls read. A call's
// value depends on them as on its arguments.
const std::vector<int16_t>& RoutineGlobalReads(TRoutineRecord& routine);

// Whether the main-program variables `reads` still hold the values `saved`
// with them (a count that differs: no); saving takes them now.
bool MainValuesUnchanged(const std::vector<int16_t>& reads, const std::vector<Extended>& saved);
void SaveMainValues(const std::vector<int16_t>& reads, std::vector<Extended>& saved);

// The unit's unknowns take the values of the variables that name their
// limits and guess; a named guess also becomes the value.
void RefreshLinkedGuesses(TProgramUnit& unit);

}  // namespace kyv
