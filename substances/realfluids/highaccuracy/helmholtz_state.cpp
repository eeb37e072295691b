// States from a fluid's reduced Helmholtz energy: single-phase values, the
// density at T and P, and the saturated states, for the state solver.

#include "substances/realfluids/highaccuracy/helmholtz_state.h"

#include <cmath>

#include "core/errors.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

namespace {

constexpr int kErrOnSaturation = 204;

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
  // single-phase without the equation's own saturated state.
  if (st.T < 0.98L * f.CritTemperature && (1 / v > 1.1L * f.AncillaryLiquidDensity(st.T) ||
                                           1 / v < 0.9L * f.AncillaryVaporDensity(st.T))) {
    SinglePhase(f, delta, tau, st);
    return;
  }
  const Extended vf = 1.0L / f.EquilibriumLiquidDensity(st.T);
  if (std::fabs((v - vf) / vf) < 1e-9L) {
    st.P = f.EquilibriumPressure(st.T, 0);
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

Extended DensityFromTP(THighAccuracyFluid& f, Extended T, Extended P, Extended vs,
                       THelmholtzState& st) {
  Extended tau = f.CritTemperature / T;
  if (tau == 1.0L) tau = 0.999999L;
  const Extended RT = f.R() * T, vc = f.CritVolume;
  TPhiSelect sel;
  sel.D = true;
  auto resid = [&](Extended delta) {
    const Extended rd = Residual(f, tau, delta, sel).D;
    return (1.0L + delta * rd) * RT * delta / vc - P;
  };
  Extended d1 = vc / vs, r1 = resid(d1);
  Extended d2 = 0.98L * d1, r2 = resid(d2);
  Extended dn = d2;
  int n = 1;
  do {
    ++n;
    if (r2 == r1) {
      Err.CalcErrorCode = kErrOnSaturation;
      break;
    }
    Extended d = r2 / (r2 - r1) * (d2 - d1);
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
    if (std::fabs(r2) > std::fabs(r1) || dn < 0) {
      Extended step = d;
      for (int k = 1; k <= 12; ++k) {
        step /= 2;
        dn = d2 - step;
        st.v = vc / dn;
        if (dn > 0) r2 = resid(dn);
        if (std::fabs(r2) < std::fabs(r1) && dn > 0) break;
      }
    }
    d2 = dn;
  } while (!(std::fabs(r2) < 1e-7L || n > 50 || Err.CalcErrorCode > 0));
  st.DensitySteps = n;
  return dn;
}

}  // namespace kyv
