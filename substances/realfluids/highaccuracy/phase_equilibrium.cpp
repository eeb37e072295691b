// The saturated state of a high-accuracy fluid on its own equation of state.
// The ancillary equations are fits of the saturation line good to a few
// parts in 10^4 (R134a's vapour pressure is 0.07 % high at 0 C); a density
// sharpened onto an ancillary pressure lies on the equation but not at phase
// equilibrium. Newton's method on the two coexisting densities, from the
// ancillaries, takes the line to the equation's own.

#include <cmath>

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

namespace {

// z = delta (1 + delta phir_d), the reduced pressure P/(rhoc R T), with its
// slope by a central difference, so that fluids whose second derivative is
// not supplied (or whose first is itself a difference quotient) converge the
// same way. g is the reduced Gibbs energy g/(R T) less the terms in tau alone.
struct TPhaseTerms {
  Extended z = 0, dz = 0, g = 0;
};

TPhaseTerms PhaseTerms(THighAccuracyFluid& f, Extended tau, Extended delta) {
  TPhiSelect both;
  both.Value = both.D = true;
  const TPhiResult r = f.ResidualParts(tau, delta, both);
  const TPhiResult i = f.IdealParts(tau, delta, PhiOnly(&TPhiSelect::Value));
  TPhaseTerms t;
  t.z = delta * (1 + delta * r.D);
  t.g = i.Value + r.Value + delta * r.D;
  const Extended hi = delta * (1 + 1e-6L), lo = delta * (1 - 1e-6L);
  const TPhiSelect d = PhiOnly(&TPhiSelect::D);
  const Extended zHi = hi * (1 + hi * f.ResidualParts(tau, hi, d).D);
  const Extended zLo = lo * (1 + lo * f.ResidualParts(tau, lo, d).D);
  t.dz = (zHi - zLo) / (hi - lo);
  return t;
}

}  // namespace

const THighAccuracyFluid::TSaturatedState& THighAccuracyFluid::SaturatedState(Extended T) {
  if (T == saturated_.T) return saturated_;
  TSaturatedState s;
  s.T = T;
  s.P = SatPressure(T, 0);
  s.Liquid = SatLiquidDensity(T);
  s.Vapor = SatVaporDensity(T);
  saturated_ = s;
  if (!(T > 0 && T < CritTemperature) || !(s.Vapor > 0 && s.Liquid > s.Vapor) ||
      !std::isfinite(s.Liquid))
    return saturated_;
  const Extended tau = CritTemperature / T, vc = CritVolume;
  Extended dl = s.Liquid * vc, dv = s.Vapor * vc;
  TPhaseTerms l, v;
  bool converged = false;
  for (int it = 0; it < 40 && !converged; ++it) {
    l = PhaseTerms(*this, tau, dl);
    v = PhaseTerms(*this, tau, dv);
    const Extended f1 = l.z - v.z, f2 = l.g - v.g;
    // d g/d delta = (d z/d delta)/delta on either side.
    const Extended a11 = l.dz, a12 = -v.dz, a21 = l.dz / dl, a22 = -v.dz / dv;
    const Extended det = a11 * a22 - a12 * a21;
    if (!(std::isfinite(det)) || det == 0) break;
    Extended sl = (f1 * a22 - f2 * a12) / det, sv = (a11 * f2 - a21 * f1) / det;
    if (!std::isfinite(sl) || !std::isfinite(sv)) break;
    // Damped so that each density stays positive and on its own side.
    for (int k = 0; k < 60 && (dl - sl <= 0 || dv - sv <= 0 || dl - sl <= dv - sv); ++k) {
      sl /= 2;
      sv /= 2;
    }
    dl -= sl;
    dv -= sv;
    converged = std::fabs(sl) / dl + std::fabs(sv) / dv < 1e-13L;
  }
  if (!converged) return saturated_;
  l = PhaseTerms(*this, tau, dl);
  v = PhaseTerms(*this, tau, dv);
  // A solution is the two phases only where both are mechanically stable and
  // distinct; the trivial one (dl = dv) and roots in the unstable branch are
  // no saturated state.
  const Extended P = v.z / vc * R() * T;
  if (!(l.dz > 0 && v.dz > 0 && dl > dv * (1 + 1e-6L) && P > 0 && std::isfinite(P)))
    return saturated_;
  saturated_.P = P;
  saturated_.Liquid = dl / vc;
  saturated_.Vapor = dv / vc;
  saturated_.Solved = true;
  return saturated_;
}

Extended THighAccuracyFluid::EquilibriumPressure(Extended T, Extended x) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return SatPressure(T, x);
  const TSaturatedState& s = SaturatedState(T);
  return s.Solved ? s.P : SatPressure(T, x);
}

Extended THighAccuracyFluid::EquilibriumLiquidDensity(Extended T) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return SatLiquidDensity(T);
  return SaturatedState(T).Liquid;
}

Extended THighAccuracyFluid::EquilibriumVaporDensity(Extended T) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return SatVaporDensity(T);
  return SaturatedState(T).Vapor;
}

}  // namespace kyv
