// Property function calls such as Enthalpy(R134a, T=25, P=100): rewritten
// into the property's opcode character with the input values and the
// substance as arguments, each bound to a substance object of its equation
// that is called once with trial inputs while compiling.
#pragma once

#include "compiler/infix_to_postfix.h"

namespace kyv {

// The recognizer of property function names; true when it took the name,
// also when it then set CalcErrorCode.
bool CompilePropertyCall(TNameOperand& name);

}  // namespace kyv
