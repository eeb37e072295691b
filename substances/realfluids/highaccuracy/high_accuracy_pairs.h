#pragma once
// The (T, P) and (T, v) routines of the high-accuracy state solver, in
// engine units. Single-phase states carry the quality -100 (liquid) or +100.

#include "substances/realfluids/highaccuracy/helmholtz_state.h"

namespace kyv {

// Fills st from T (K) and P (kPa); st.ErrorCode 143, 144, 204 or 210 on failure.
void SolveHighAccuracyTP(const THelmholtzModel& f, long double critPressure, long double T,
                         long double P, THelmholtzState& st);
// Fills st from T (K) and v (m3/kg); inside the dome the lever-rule mixture.
void SolveHighAccuracyTV(const THelmholtzModel& f, long double T, long double v,
                         THelmholtzState& st);

}  // namespace kyv
