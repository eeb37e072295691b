// Calls of user Functions, of external functions and of SUBPROGRAM units in
// equations, and the local variables of Function and Procedure bodies as the
// compiler sees them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/infix_to_postfix.h"
#include "model/routines.h"

namespace kyv {

// The recognizers, asked in this order: external function, SUBPROGRAM,
// user Function. Each returns true when it took the name (also when it then
// set CalcErrorCode).
bool CompileExternalFunctionCall(TNameOperand& name);
bool CompileSubprogramCall(TNameOperand& name);
bool CompileUserFunctionCall(TNameOperand& name);

// The name a body's local goes by: a name is cut to 30 characters as the
// main program cuts it, but an element keeps its whole subscript after its
// array's name, so that a[1] and a[10] of a long name stay two locals.
std::string LocalVariableName(std::string_view name);

// A new local variable of routine `routine`, taking the display settings
// that a previous compile kept for it.
void InitLocalVariableRecord(TLocalVariableRecord& record, int32_t routine, int32_t localNumber,
                             std::string_view name);

// The local number (0 when absent) of a local variable of the routine being
// compiled, with its state and value; message 481 for a subscripted one not
// fixed yet.
int32_t FindLocalVariable(std::string_view name, int32_t& state, Extended& value);

}  // namespace kyv
