// Property calls at run time: the equation's substance objects, in the order
// of its calls, serve the property opcodes. Not for use outside the evaluator.
#pragma once

#include <cstdint>

namespace kyv {

struct TEvaluation;

// Runs property opcode 209 to 223: the sub-code (216 and 217), the inputs
// in the order of the object's input codes and the substance's string index
// on the stack; the value takes the lowest slot.
void RunPropertyOpcode(TEvaluation& ev, int32_t opcode);

}  // namespace kyv
