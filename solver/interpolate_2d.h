// INTERPOLATE2D: the value of one column of a Lookup tab or lookup file at a
// point given by two others, from a radial-basis fit (kernel r) through the
// rows nearest to the point. The rows need not form a grid.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"
#include "solver/lookup_calls.h"

namespace kyv {

// The fit through the n rows nearest to (first, second), where `first` is a
// value of firstColumn and `second` of secondColumn, evaluated at that
// point. On failure result is -999 and CalcErrorCode is set.
void Interpolate2DValue(const TLookupTable& table, int32_t n, Extended& result, Extended first,
                        Extended second, int32_t resultColumn, int32_t secondColumn,
                        int32_t firstColumn);

}  // namespace kyv
