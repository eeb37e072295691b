// The built-in calls whose arguments name units, tables, columns and
// integration variables, resolved while compiling: CONVERT, TABLEVALUE,
// INTEGRAL and INTEGRALVALUE, the LOOKUP family, INTERPOLATE and
// INTERPOLATE2D, and ARRAYELMT. Each ends as the function's opcode
// character followed by its rewritten argument list.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/call_arguments.h"

namespace kyv {

// Compiles the call of `f`, one of the functions above, whose argument list
// `call` describes. Errors are left in CalcErrorCode.
void CompileTableSpecialForm(TNameOperand& name, const TBuiltInFunctionRecord& f, TCall& call);

// Whether the text holds "+", "-", "*", "/" or "^": then an argument that
// starts like a number is an expression, not a column number.
bool ContainsArithmeticOperator(std::string_view text);

// Message 377 for a malformed interpolation call, naming DIFFERENTIATE for
// its sub-codes 4 to 6 and INTERPOLATE for the others.
void ReportFunctionFormatError(int32_t subCode);

// Whether `f` is one of the functions CompileTableSpecialForm compiles.
bool IsTableSpecialForm(const TBuiltInFunctionRecord& f);

}  // namespace kyv
