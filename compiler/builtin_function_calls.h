// Built-in function calls in equation text: a name of the built-in function
// table followed by its argument list becomes the function's opcode
// character, with the sub-code put in front of the arguments, so that the
// postfix pass emits the opcode after the arguments. PI becomes its value.
// The special forms (CONVERT, INTEGRAL, SUM, the table functions and the
// like) need compile-time work of their own and are not taken here.
#pragma once

#include "compiler/infix_to_postfix.h"

namespace kyv {

bool RecognizeBuiltInFunction(TNameOperand& name);

}  // namespace kyv
