// Thermodynamic states from a fluid's reduced Helmholtz energy, in the
// engine's units: K, kPa, m3/kg, kJ/kg, kJ/(kg K).
#pragma once

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

// The working state of one solve; every pair routine reads and writes it.
struct THelmholtzState {
  Extended T = 0, P = 0, v = 0, u = 0, h = 0, s = 0, x = 0;
  int DensitySteps = 0;
};

// Full state at (delta, tau); inside the ancillary dome the lever-rule
// mixture (its quality is not stored).
void StateFromTV(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st);
// u, h, s at (delta, tau) with the working state's T, P and v.
void StateEnergies(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st);
// Reduced density at which the equation gives P at T, starting from the
// volume vs; writes st.v and st.DensitySteps, may set CalcErrorCode 204.
Extended DensityFromTP(THighAccuracyFluid& f, Extended T, Extended P, Extended vs,
                       THelmholtzState& st);

}  // namespace kyv
