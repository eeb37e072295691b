// The built-in Martin-Hou coefficient sets 1 to 25 and the block cache
// shared by every object of a fluid.
#pragma once

#include <cstdint>
#include <string>

#include "substances/basic/core/substance_context.h"

namespace kyv {

inline constexpr int32_t kMartinHouBuiltInSets = 25;

// The block of fluid `number` (1 to 140): made zero-filled on first request,
// filled with built-in set `number` for 1 to 25, and the same block for
// every later request.
TMartinHouCoefficients& GetMartinHouCoefficients(int32_t number);

// The name of built-in set `number`, or of the user's fluid whose fluid-table
// index is `number`; "" for any other number.
std::string MartinHouFluidName(int32_t number);

// The lowest temperature (R) at which fluid `number`, of critical
// temperature `tc` (R), is answered.
Extended MartinHouLowestTemperature(int32_t number, Extended tc);

}  // namespace kyv
