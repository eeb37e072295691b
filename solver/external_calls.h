// Calls of the routines of the user's external libraries from equations.
// Not for use outside the evaluator.
#pragma once

namespace kyv {

struct TEvaluation;

// An external function: the routine's number, the string argument's index,
// the inputs and their count plus one on the stack.
void RunExternalFunction(TEvaluation& ev);
// One output of an external procedure: the string argument's index, the
// inputs, their count plus one, the output count, the routine's number and
// the output wanted on the stack. The outputs of one run serve every call
// with the same inputs.
void RunExternalProcedure(TEvaluation& ev);

}  // namespace kyv
