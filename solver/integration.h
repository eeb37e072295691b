// The stepping of integration variables for INTEGRAL calls: the slots' limits
// and steps, the trapezoid sums, and the loop that solves the model at each step.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

struct TEvaluation;
struct TIntegralState;

// The INTEGRAL opcode: binds its slot's limits on the first evaluation of a
// solve and leaves the integral's running value in the call's slot.
void RunIntegral(TEvaluation& ev);

// The integral's value with the step under way: the sum so far plus the
// trapezoid from the last accepted step to the variable's current value.
Extended GetIntegralValue(TIntegralState& integral, const TEvaluation& ev);

// The slot (1-based) whose integration variable is `variable` in the
// current unit; false when it is no integration variable.
bool FindIntegrationVariable(int32_t variable, int32_t& slot);

// Steps every integration slot of the current unit from its lower to its
// upper limit, solving the blocks at each step.
void RunIntegrationLoop();

}  // namespace kyv
