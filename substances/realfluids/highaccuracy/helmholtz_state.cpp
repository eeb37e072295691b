// States from a fluid's reduced Helmholtz energy: single-phase values, the
// density at T and P, and the saturated states, for the state solver.

#include "substances/realfluids/highaccuracy/helmholtz_state.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

namespace {

// How close to the saturation pressure (kPa) the (T, P) search takes a
// state to lie on the line.
constexpr Extended kOnLine = 1e-7L;

// The density searches meet P to 1E-7 kPa; at a gas's few Pa that leaves
// its volume and entropy off by more than the digits a user types back
// (R22's vapour at 0.025 kPa by 1.6E-6 after one Newton step), and the
// inverse calls from them answer another pressure. A few steps more take
// the pressure to this fraction of itself, or stop where a step no longer
// mends it (a liquid's pressure is the difference of large terms); the
// steps counted are those that met 1E-7 kPa.
constexpr Extended kDensityMiss = 1e-7L;
constexpr Extended kPressurePrecision = 1e-12L;
constexpr int kPrecisionSteps = 3;
// A step past 1E-7 kPa is taken only while it moves the density by more
// than this fraction of itself. A gas's density moves by as much as its
// pressure, so its steps go on to 1E-12 of P; a liquid's moves by P/K of it
// (K its bulk modulus, thousands of MPa), so that at 1E-7 kPa it is exact to
// some 1E-14 already and a step more would only move its pressure's last
// digits (a tenth of the (T, P) calls' time in a liquid's model).
constexpr Extended kDensityRounding = 1e-13L;

TPhiResult Ideal(THighAccuracyFluid& f, Extended tau, Extended delta, TPhiSelect sel) {
  ++SubstanceContext.HelmholtzEvaluations;
  return f.IdealParts(tau, delta, sel);
}

TPhiResult Residual(THighAccuracyFluid& f, Extended tau, Extended delta, TPhiSelect sel) {
  ++SubstanceContext.HelmholtzEvaluations;
  return f.ResidualParts(tau, delta, sel);
}

// One evaluation of each part gives every value of the single-phase state.
void SinglePhase(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st) {
  TPhiSelect isel, rsel;
  isel.Value = isel.T = true;
  rsel.Value = rsel.T = rsel.D = true;
  const TPhiResult i = Ideal(f, tau, delta, isel);
  const TPhiResult r = Residual(f, tau, delta, rsel);
  const Extended RT = f.R() * st.T;
  st.P = (1.0L + delta * r.D) * RT / st.v;
  st.u = RT * tau * (i.T + r.T);
  st.h = st.u + st.P * st.v;
  st.s = (st.u - RT * (i.Value + r.Value)) / st.T;
}

}  // namespace

void SinglePhaseFromTV(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st) {
  st.T = f.CritTemperature / tau;
  st.v = f.CritVolume / delta;
  SinglePhase(f, delta, tau, st);
}

void StateEnergies(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st) {
  TPhiSelect sel;
  sel.Value = sel.T = true;
  const TPhiResult i = Ideal(f, tau, delta, sel);
  const TPhiResult r = Residual(f, tau, delta, sel);
  const Extended RT = f.R() * st.T;
  st.u = RT * tau * (i.T + r.T);
  st.h = st.u + st.P * st.v;
  st.s = (st.u - RT * (i.Value + r.Value)) / st.T;
}

void StateFromTV(THighAccuracyFluid& f, Extended delta, Extended tau, THelmholtzState& st) {
  st.P = st.u = st.h = st.s = -999.0L;
  st.T = f.CritTemperature / tau;
  st.v = f.CritVolume / delta;
  if (st.T >= f.CritTemperature) {
    SinglePhase(f, delta, tau, st);
    return;
  }
  const Extended v = st.v;
  // Well outside the ancillaries' ends (beyond their error) the state is
  // single-phase without the equation's own saturated state. Some vapour
  // ancillaries lie far above the equation's near the lowest temperature
  // (Isopentane's by 72 % at 200 K, R22's by 28 % at 116 K; liquids by
  // less than 6 %): a wet state there is no vapour.
  if (st.T < 0.98L * f.CritTemperature && (1 / v > 1.1L * f.AncillaryLiquidDensity(st.T) ||
                                           1 / v < 0.5L * f.AncillaryVaporDensity(st.T))) {
    SinglePhase(f, delta, tau, st);
    return;
  }
  const Extended vf = 1.0L / f.EquilibriumLiquidDensity(st.T);
  if (std::fabs((v - vf) / vf) < 1e-9L) {
    const Extended Ps = f.EquilibriumPressure(st.T, 0);
    // A liquid's pressure moves by some 1E-3 kPa over this window: a
    // compressed liquid inside it that the (T, P) search tells from the line
    // (by 1E-7 kPa) is that liquid, not the saturated one (near a triple
    // point, where the line lies at a few mPa). Not close to the critical
    // point, where the line of some fluids is no coexistence of their
    // equation (Hydrogen's above 32.9 K), so that its pressure is not the
    // equation's at the saturated volumes. Nor the saturated liquid's own
    // volume a rounding off (Hydrogen's at 32.5072 K, whose line is no
    // coexistence of its equation either: the equation's pressure there
    // lies 10 kPa above the line, and its h 0.25 kJ/kg above the end's).
    if (v < vf * (1 - 1e-15L) && st.T < 0.98L * f.CritTemperature) {
      SinglePhase(f, delta, tau, st);
      if (st.P - Ps >= kOnLine) return;
    }
    st.P = Ps;
    StateEnergies(f, f.CritVolume / v, tau, st);
    return;
  }
  const Extended vg = 1.0L / f.EquilibriumVaporDensity(st.T);
  if (std::fabs(v - vg) < 1e-9L) {
    st.P = f.EquilibriumPressure(st.T, 1);
    StateEnergies(f, f.CritVolume / v, tau, st);
    return;
  }
  if (vf <= v && v <= vg) {
    const Extended x = vf < vg ? (v - vf) / (vg - vf) : 1.0L;
    st.P = f.SeparateDewLine ? f.DewPressure(st.T) : f.EquilibriumPressure(st.T, x);
    st.v = vf;
    StateEnergies(f, f.CritVolume / vf, tau, st);
    const Extended uf = st.u, sf = st.s;
    st.v = vg;
    StateEnergies(f, f.CritVolume / vg, tau, st);
    st.v = v;
    st.u = (1.0L - x) * uf + x * st.u;
    st.s = (1.0L - x) * sf + x * st.s;
    st.h = st.P * v + st.u;
    return;
  }
  SinglePhase(f, delta, tau, st);
}

namespace {

// The isotherm's pressure less P (kPa) at a reduced density, from the
// residual part's first derivative in delta there: what the density
// searches at (T, P) drive to zero.
auto PressureMiss(THighAccuracyFluid& f, Extended tau, Extended T, Extended P) {
  TPhiSelect sel;
  sel.D = true;
  return [&f, tau, P, sel, RT = f.R() * T, vc = f.CritVolume](Extended delta) {
    const Extended rd = Residual(f, tau, delta, sel).D;
    return (1.0L + delta * rd) * RT * delta / vc - P;
  };
}

// The secant search on the density, for a fluid whose residual part gives
// no second derivative in delta. `rising` tells whether the pressure rises
// with density at the root, as the secant through the step that met 1E-7
// kPa (or an earlier one) gives its slope; the steps after it change the
// pressure by its rounding.
Extended DensityBySecant(THighAccuracyFluid& f, Extended tau, Extended T, Extended P,
                         Extended vs, THelmholtzState& st, const TPhiResult* atStart,
                         bool& rising) {
  const Extended RT = f.R() * T, vc = f.CritVolume;
  const auto resid = PressureMiss(f, tau, T, P);
  Extended d1 = vc / vs;
  Extended r1 = atStart ? (1.0L + d1 * atStart->D) * RT * d1 / vc - P : resid(d1);
  Extended d2 = 0.98L * d1, r2 = resid(d2);
  Extended dn = d2;
  rising = (r2 - r1) / (d2 - d1) > 0;
  int n = 1, met = 0, precise = 0;
  do {
    ++n;
    if (met && r2 == r1) break;
    if (r2 == r1) {
      Err.CalcErrorCode = kErrOnSaturation;
      break;
    }
    Extended d = r2 / (r2 - r1) * (d2 - d1);
    if (met && !(std::fabs(d) > kDensityRounding * d2)) break;
    dn = d2 - d;
    for (int k = 0; k < 20 && dn < 0; ++k) {
      d /= 2;
      dn = d2 - d;
    }
    if (dn < 0) dn = vc / (0.7L * RT / P);
    st.v = vc / dn;
    d1 = d2;
    r1 = r2;
    if (dn > 0)
      r2 = resid(dn);
    else
      BeepOnce();
    if (!met && (std::fabs(r2) > std::fabs(r1) || dn < 0)) {
      Extended step = d;
      for (int k = 1; k <= 12; ++k) {
        step /= 2;
        dn = d2 - step;
        st.v = vc / dn;
        if (dn > 0) r2 = resid(dn);
        if (std::fabs(r2) < std::fabs(r1) && dn > 0) break;
      }
    }
    if (met && !(std::fabs(r2) < std::fabs(r1) && dn > 0)) {
      dn = d2;
      break;
    }
    if (!met && dn != d1) rising = (r2 - r1) / (dn - d1) > 0;
    d2 = dn;
    if (std::fabs(r2) < kDensityMiss) {
      if (!met) met = n;
      if (std::fabs(r2) <= kPressurePrecision * P || ++precise > kPrecisionSteps) break;
    }
  } while (!(n > 50 || Err.CalcErrorCode > 0));
  st.v = vc / dn;
  st.DensitySteps = met ? met : n;
  return dn;
}

// The density of the stable root of the isotherm at P, where a search
// ended on a root at which the pressure falls with density: beyond the
// densest liquid of their range some equations turn over and cross P again
// (CarbonMonoxide's near 1170 kg/m3 at 30 MPa, where its liquid has 690),
// and between the phases the loop crosses P as well. The stable root is the
// first that the pressure crosses rising, walking up the isotherm from
// nothing, or for a liquid below the critical temperature from the critical
// density, on whose dense side its branch lies. False where no crossing is
// found below twice the densest point reached, or beyond six times the
// critical density, past the densest liquid of any fluid.
bool StableDensity(THighAccuracyFluid& f, Extended tau, Extended T, Extended P, bool liquid,
                   Extended reached, Extended& root) {
  const auto resid = PressureMiss(f, tau, T, P);
  constexpr Extended kWalkStep = 0.02L;
  Extended a = liquid ? 1.0L : kWalkStep, ra = resid(a);
  Extended b = 0, rb = 0;
  bool found = false;
  const Extended top = std::min<Extended>(2 * reached + 1, 6);
  while (!found && a < top && Err.CalcErrorCode <= 0) {
    b = a + kWalkStep;
    rb = resid(b);
    if (!std::isfinite(rb)) return false;
    if (ra < 0 && rb >= 0) found = true;
    else a = b, ra = rb;
  }
  if (!found) return false;
  // Regula falsi with the Illinois halving, inside the bracket.
  int side = 0;
  for (int n = 0; n < 200 && rb != 0 && b - a > 4 * kDensityRounding * b; ++n) {
    const Extended c = (a * rb - b * ra) / (rb - ra);
    if (!(c > a && c < b)) break;
    const Extended rc = resid(c);
    if (rc < 0) {
      a = c, ra = rc;
      if (side == -1) rb /= 2;
      side = -1;
    } else {
      b = c, rb = rc;
      if (side == 1) ra /= 2;
      side = 1;
    }
    if (std::fabs(rc) <= kPressurePrecision * P) break;
  }
  root = std::fabs(ra) < std::fabs(rb) ? a : b;
  return Err.CalcErrorCode <= 0;
}

}  // namespace

// Newton on the pressure with its analytic slope: from the same start it
// meets the root the secant meets, in fewer evaluations. Where the slope is
// not positive (the unstable branch between the phases) or the fluid gives
// no second derivative, the secant search takes over from the start. A root
// at which the pressure falls with density is no state: the stable root of
// the isotherm is found instead.
Extended DensityFromTP(THighAccuracyFluid& f, Extended T, Extended P, Extended vs,
                       THelmholtzState& st) {
  Extended tau = f.CritTemperature / T;
  if (tau == 1.0L) tau = 0.999999L;
  const Extended RT = f.R() * T, vc = f.CritVolume;
  TPhiSelect sel;
  sel.D = sel.DD = true;
  Extended delta = vc / vs;
  const Extended start = delta;
  TPhiResult r = Residual(f, tau, delta, sel);
  bool rising = true;
  auto stable = [&](Extended root) {
    if (rising || Err.CalcErrorCode > 0) return root;
    Extended found = 0;
    const bool liquid = T < f.CritTemperature && start > 1;
    if (StableDensity(f, tau, T, P, liquid, std::max(root, start), found)) {
      st.v = vc / found;
      return found;
    }
    st.DensitySteps = 99;
    return root;
  };
  // The first derivative alone at the start is the secant's first trial.
  if (r.DD == 0 && r.D != 0) return stable(DensityBySecant(f, tau, T, P, vs, st, &r, rising));
  Extended resid = (1.0L + delta * r.D) * RT * delta / vc - P;
  auto slopeAt = [&](const TPhiResult& at, Extended d) {
    return (1.0L + 2 * d * at.D + d * d * at.DD) * RT / vc;
  };
  int met = 0, precise = 0;
  for (int n = 1; n <= 50 + kPrecisionSteps; ++n) {
    const Extended slope = slopeAt(r, delta);
    if (!(slope > 0) || !std::isfinite(resid)) break;
    Extended step = resid / slope;
    if (met) {
      // Past 1E-7 kPa one trial a step, kept only where it mends the miss.
      if (!(std::fabs(step) > kDensityRounding * delta) || !(delta - step > 0)) break;
      const TPhiResult rt = Residual(f, tau, delta - step, sel);
      const Extended residt = (1.0L + (delta - step) * rt.D) * RT * (delta - step) / vc - P;
      if (!(std::fabs(residt) < std::fabs(resid))) break;
      delta -= step;
      r = rt;
      resid = residt;
      st.v = vc / delta;
      if (std::fabs(resid) <= kPressurePrecision * P || ++precise >= kPrecisionSteps) break;
      continue;
    }
    // Halved while the trial leaves positive densities or the residual grows.
    Extended trial = delta - step;
    TPhiResult rt;
    Extended residt = 0;
    int k = 0;
    for (; k < 20; ++k, step /= 2, trial = delta - step) {
      if (!(trial > 0)) continue;
      rt = Residual(f, tau, trial, sel);
      residt = (1.0L + trial * rt.D) * RT * trial / vc - P;
      if (std::fabs(residt) <= std::fabs(resid)) break;
    }
    if (k == 20) break;
    delta = trial;
    r = rt;
    resid = residt;
    st.v = vc / delta;
    if (std::fabs(resid) < kDensityMiss) {
      met = n + 1;
      if (std::fabs(resid) <= kPressurePrecision * P) break;
    } else if (n >= 50) {
      break;
    }
  }
  if (met) {
    st.DensitySteps = met;
    rising = slopeAt(r, delta) > 0;
    return stable(delta);
  }
  return stable(DensityBySecant(f, tau, T, P, vs, st, nullptr, rising));
}

namespace {

// T, P, h, u, s, v (codes 1 to 6) at one point with their derivatives in
// tau and delta.
struct TPairPoint {
  Extended tau = 0, delta = 0;
  Extended value[7] = {}, dTau[7] = {}, dDelta[7] = {};
};

// The values come from the parts as StateFromTV takes them (so that the
// state met is the one the (T, P) searches meet); the second derivatives
// from the same evaluation where the fluid gives them, else from AllParts.
bool EvaluatePair(THighAccuracyFluid& f, Extended tau, Extended delta, TPairPoint& q) {
  TPhiSelect isel;
  isel.Value = isel.T = isel.TT = true;
  const TPhiResult i = Ideal(f, tau, delta, isel);
  const TPhiResult r = Residual(f, tau, delta, TPhiSelect::All());
  Extended iTT = i.TT, rDD = r.DD, rTT = r.TT, rDT = r.DT;
  if (iTT == 0 || (rDD == 0 && r.D != 0)) {
    ++SubstanceContext.HelmholtzEvaluations;
    TPhiResult ai, ar;
    f.AllParts(tau, delta, ai, ar);
    iTT = ai.TT, rDD = ar.DD, rTT = ar.TT, rDT = ar.DT;
  }
  const Extended R = f.R(), Tc = f.CritTemperature, vc = f.CritVolume;
  const Extended T = Tc / tau, RT = R * T, z = 1 + delta * r.D;
  q.tau = tau;
  q.delta = delta;
  Extended* y = q.value;
  y[1] = T;
  y[2] = z * RT * delta / vc;
  y[4] = RT * tau * (i.T + r.T);
  y[3] = y[4] + y[2] * (vc / delta);
  y[5] = (y[4] - RT * (i.Value + r.Value)) / T;
  y[6] = vc / delta;
  q.dTau[1] = -Tc / (tau * tau);
  q.dDelta[2] = (1 + 2 * delta * r.D + delta * delta * rDD) * RT / vc;
  q.dTau[2] = RT * delta / vc * (delta * rDT - z / tau);
  q.dTau[3] = R * Tc * (-z / (tau * tau) + delta * rDT / tau + iTT + rTT);
  q.dDelta[3] = R * Tc * ((r.D + delta * rDD) / tau + rDT);
  q.dTau[4] = R * Tc * (iTT + rTT);
  q.dDelta[4] = R * Tc * rDT;
  q.dTau[5] = R * tau * (iTT + rTT);
  q.dDelta[5] = R * (tau * rDT - 1 / delta - r.D);
  q.dDelta[6] = -vc / (delta * delta);
  for (int c = 1; c <= 6; ++c)
    if (!std::isfinite(y[c])) return false;
  return q.dDelta[2] > 0;
}

// How far the point misses the property of code c from y, on a scale of its
// own for the damping: a pressure's as the relative change of density that
// would mend it (a liquid's pressure moves by thousands of kPa with a small
// change of density).
Extended ScaledMiss(THighAccuracyFluid& f, const TPairPoint& q, int c, Extended y) {
  const Extended d = std::fabs(q.value[c] - y);
  switch (c) {
    case 2: return d / (q.delta * q.dDelta[2]);
    case 3:
    case 4: return d / (f.R() * f.CritTemperature);
    case 5: return d / f.R();
    default: return d / std::fabs(y);
  }
}

// The Newton step on (tau, delta) that mends the misses of codes c1 and c2
// at q; false where the Jacobian is singular.
bool NewtonStep(const TPairPoint& q, int c1, Extended y1, int c2, Extended y2, Extended& dTau,
                Extended& dDelta) {
  const Extended f1 = q.value[c1] - y1, f2 = q.value[c2] - y2;
  const Extended a = q.dTau[c1], b = q.dDelta[c1], c = q.dTau[c2], d = q.dDelta[c2];
  const Extended det = a * d - b * c;
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
  dTau = (f1 * d - f2 * b) / det;
  dDelta = (a * f2 - c * f1) / det;
  return true;
}

// The step from q, halved up to `halvings` times until the trial lies at
// positive tau and delta, on the stable branch, and misses by less than
// `before`; false where none does.
template <typename Miss>
bool DampedStep(THighAccuracyFluid& f, const TPairPoint& q, Extended dTau, Extended dDelta,
                int halvings, Extended before, Miss miss, TPairPoint& trial) {
  bool moved = false;
  for (int k = 0; k < halvings && !moved; ++k, dTau /= 2, dDelta /= 2) {
    const Extended tau = q.tau - dTau, delta = q.delta - dDelta;
    if (!(tau > 0 && delta > 0)) continue;
    moved = EvaluatePair(f, tau, delta, trial) && miss(trial) < before;
  }
  return moved;
}

}  // namespace

bool StateFromPY(THighAccuracyFluid& f, Extended P, Extended given, bool entropy, Extended tau0,
                 Extended delta0, THelmholtzState& st) {
  constexpr Extended kTolerance = 1e-7L;
  const int c = entropy ? 5 : 3;
  auto miss = [&](const TPairPoint& q) { return ScaledMiss(f, q, 2, P) + ScaledMiss(f, q, c, given); };
  TPairPoint q;
  if (!EvaluatePair(f, tau0, delta0, q)) return false;
  for (int n = 0; n < 40; ++n) {
    if (std::fabs(q.value[2] - P) < kTolerance && std::fabs(q.value[c] - given) < kTolerance) {
      st.T = f.CritTemperature / q.tau;
      st.P = P;
      st.v = f.CritVolume / q.delta;
      st.u = q.value[4];
      st.h = q.value[3];
      st.s = q.value[5];
      st.DensitySteps = n;
      return true;
    }
    Extended dTau = 0, dDelta = 0;
    if (!NewtonStep(q, 2, P, c, given, dTau, dDelta)) return false;
    TPairPoint trial;
    if (!DampedStep(f, q, dTau, dDelta, 16, miss(q), miss, trial)) return false;
    q = trial;
  }
  return false;
}

bool StateFromPair(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                   Extended tau0, Extended delta0, THelmholtzState& st) {
  auto miss = [&](const TPairPoint& q) { return ScaledMiss(f, q, c1, y1) + ScaledMiss(f, q, c2, y2); };
  TPairPoint q;
  if (!(tau0 > 0 && delta0 > 0) || !EvaluatePair(f, tau0, delta0, q)) return false;
  auto accept = [&](int n) {
    st.T = f.CritTemperature / q.tau;
    st.v = f.CritVolume / q.delta;
    SinglePhase(f, q.delta, q.tau, st);
    st.DensitySteps = n;
    return true;
  };
  // A miss this small is the rounding of the values (a gas's density at low
  // pressure moves its enthalpy by little more): no step mends it.
  constexpr Extended kRounding = 1e-15L;
  // Where no step mends the miss any more, one this small is met: the
  // values of a fluid whose derivatives are difference quotients stall
  // there (Hydrogen's liquid near its triple point at 2E-13).
  constexpr Extended kStalled = 1e-12L;
  for (int n = 0; n < 60; ++n) {
    const Extended before = miss(q);
    if (before <= kRounding) return accept(n);
    Extended dTau = 0, dDelta = 0;
    if (!NewtonStep(q, c1, y1, c2, y2, dTau, dDelta)) return false;
    // Newton's last step is of the order of the error left: one this small
    // leaves the state exact to the rounding of its values.
    if (std::fabs(dTau) <= 1e-14L * q.tau && std::fabs(dDelta) <= 1e-14L * q.delta)
      return accept(n);
    TPairPoint trial;
    if (!DampedStep(f, q, dTau, dDelta, 30, before, miss, trial))
      return before <= kStalled && accept(n);
    q = trial;
  }
  return miss(q) <= kStalled && accept(60);
}

}  // namespace kyv
