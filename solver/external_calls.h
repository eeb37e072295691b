// Calls of the routines of the user's external libraries from equations.
// Not for use outside the evaluator, but for the usage text of a routine.
#pragma once

#include <string>

#include "compiler/function_info.h"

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

// What an external routine answers when asked for its usage text (mode -1),
// for the Function Information dialog; "no example available" when it
// answers nothing.
std::string ExternalRoutineExample(const TExternalRoutineItem& item);

}  // namespace kyv
