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
// The single-phase state at (delta, tau), whatever the phase there.
void SinglePhaseFromTV(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st);
// u, h, s at (delta, tau) with the working state's T, P and v.
void StateEnergies(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st);
// Reduced density at which the equation gives P at T, starting from the
// volume vs; writes st.v and st.DensitySteps, may set CalcErrorCode 204.
Extended DensityFromTP(THighAccuracyFluid& f, Extended T, Extended P, Extended vs,
                       THelmholtzState& st);

// The single-phase state at P whose h (kJ/kg) or, with `entropy`, s
// (kJ/(kg K)) is `given`, from (tau0, delta0): Newton on (tau, delta) with
// the analytic derivatives of both parts. Converged where P and the given
// property are met within 1E-7 (kPa, kJ/kg, kJ/(kg K)), as the searches over
// (T, P) states meet them; false where no halving of a step keeps it on the
// stable branch (dP/drho > 0) with a smaller miss. Writes st (its quality is left to
// the caller) only on success.
bool StateFromPY(THighAccuracyFluid& f, Extended P, Extended given, bool entropy, Extended tau0,
                 Extended delta0, THelmholtzState& st);

// The single-phase state whose two properties (codes 1 T, 2 P, 3 h, 4 u,
// 5 s, 6 v; engine units) are y1 and y2, from (tau0, delta0): Newton on
// (tau, delta) with the analytic derivatives, halved while a step leaves the
// stable branch or misses by more. Converged where the step has shrunk to
// the rounding of the numbers, so that the state's own values are the
// inputs to the precision a forward call gives them (a liquid's pressure
// moves by thousands of kPa with its entropy's last digits). Writes st (its
// quality left to the caller) only on success.
bool StateFromPair(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                   Extended tau0, Extended delta0, THelmholtzState& st);

}  // namespace kyv
