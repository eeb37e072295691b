#pragma once
// A CALL of a SUBPROGRAM: the unit is solved on its own for the call's
// inputs, while the solve that evaluates the call keeps its own working
// data. Not for use outside the evaluator.

namespace kyv {

struct TEvaluation;
struct TProgramUnit;

// The inputs and the output number on the stack; the output's value takes
// the first input's slot. The outputs of the last solve are reused while
// the inputs and the main-program values of the unit's $COMMON variables
// are unchanged.
void RunSubprogramSolve(TEvaluation& ev, TProgramUnit& unit);

// The unit's unknowns take the values of the variables that name their
// limits and guess; a named guess also becomes the value.
void RefreshLinkedGuesses(TProgramUnit& unit);

}  // namespace kyv
