#pragma once
// The built-in calls whose arguments name units, tables, columns and
// integration variables, resolved while compiling: CONVERT, TABLEVALUE,
// INTEGRAL and INTEGRALVALUE, the LOOKUP family, INTERPOLATE and
// INTERPOLATE2D, and ARRAYELMT. Each ends as the function's opcode
// character followed by its rewritten argument list.

#include "compiler/call_arguments.h"

namespace kyv {

// Compiles the call of `f`, one of the functions above, whose argument list
// `call` describes. Errors are left in CalcErrorCode.
void CompileTableSpecialForm(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call);

// Whether `f` is one of the functions CompileTableSpecialForm compiles.
bool IsTableSpecialForm(const TBuiltInFunctionRecord& f);

}  // namespace kyv
