// The two-property state solver of the high-accuracy fluids: any two of
// T, P, h, u, s, v, x (codes 1 to 7) in the user's units give the whole
// state in HighAccuracyLastState (substances/basic/core/substance_context.h):
// T, P, h, u, s, v in the user's units and the quality (kLiquidQuality a
// compressed liquid, kVapourQuality a vapour or supercritical fluid), owned
// by the fluid number; forgotten (999 everywhere) after a failure.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/helmholtz_state.h"

namespace kyv {

void SolveHighAccuracyState(THighAccuracyFluid& f, int32_t inputCount, int32_t outputCode,
                            int32_t code1, int32_t code2, Extended value1, Extended value2);

// Checks one input in engine units against the fluid's limits; 137, 140 or
// 211 with their arguments when it is outside.
void CheckFluidInputRange(THighAccuracyFluid& f, int32_t code, Extended value);

TLastState& HighAccuracyLastState();

// The pair routines on the working state, inputs in engine units (per mass);
// used by the solver and by the derived properties.
void SolveHighAccuracyTP(THighAccuracyFluid& f, Extended T, Extended P, THelmholtzState& st);
void SolveHighAccuracyTV(THighAccuracyFluid& f, Extended T, Extended v, THelmholtzState& st);

}  // namespace kyv
