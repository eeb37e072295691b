#include "substances/realfluids/highaccuracy/helmholtz_state.h"

#include <cmath>

namespace kyv {

void StateEnergies(const THelmholtzModel& f, long double delta, long double tau,
                   THelmholtzState& st) {
  TPhiSelect sel;
  sel.Value = true;
  sel.T = true;
  const TPhiResult i = f.Ideal(tau, delta, sel);
  const TPhiResult r = f.Residual(tau, delta, sel);
  const long double RT = f.R() * st.T;
  st.u = RT * tau * (i.T + r.T);
  st.h = st.u + st.P * st.v;
  st.s = (st.u - RT * (i.Value + r.Value)) / st.T;
}

namespace {

// One residual evaluation gives every value of the single-phase state.
void SinglePhase(const THelmholtzModel& f, long double delta, long double tau,
                 THelmholtzState& st) {
  TPhiSelect sel;
  sel.Value = true;
  sel.T = true;
  sel.D = true;
  const TPhiResult i = f.Ideal(tau, delta, sel);
  const TPhiResult r = f.Residual(tau, delta, sel);
  const long double RT = f.R() * st.T;
  st.P = (1.0L + delta * r.D) * RT / st.v;
  st.u = RT * tau * (i.T + r.T);
  st.h = st.u + st.P * st.v;
  st.s = (st.u - RT * (i.Value + r.Value)) / st.T;
}

}  // namespace

void StateFromTV(const THelmholtzModel& f, long double delta, long double tau,
                 THelmholtzState& st) {
  st.P = st.u = st.h = st.s = -999.0L;
  st.T = f.CritTemperature / tau;
  st.v = f.CritVolume / delta;
  if (st.T >= f.CritTemperature) {
    SinglePhase(f, delta, tau, st);
    return;
  }
  const long double v = st.v;
  const long double vf = 1.0L / f.SatLiquidDensity(st.T);
  if (std::fabs((v - vf) / vf) < 1e-9L) {
    st.P = f.SatPressure(st.T);
    StateEnergies(f, f.CritVolume / v, tau, st);
    return;
  }
  const long double vg = 1.0L / f.SatVaporDensity(st.T);
  if (std::fabs(v - vg) < 1e-9L) {
    st.P = f.SatPressure(st.T);
    StateEnergies(f, f.CritVolume / v, tau, st);
    return;
  }
  if (vf <= v && v <= vg) {
    const long double x = vf < vg ? (v - vf) / (vg - vf) : 1.0L;
    st.P = f.SeparateDewLine && f.DewPressure ? f.DewPressure(st.T) : f.SatPressure(st.T);
    st.v = vf;
    StateEnergies(f, f.CritVolume / vf, tau, st);
    const long double uf = st.u, sf = st.s;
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

long double DensityFromTP(const THelmholtzModel& f, long double T, long double P, long double vs,
                          THelmholtzState& st) {
  long double tau = f.CritTemperature / T;
  if (tau == 1.0L) tau = 0.999999L;
  const long double RT = f.R() * T;
  TPhiSelect sel;
  sel.D = true;
  auto resid = [&](long double delta) {
    const long double rd = f.Residual(tau, delta, sel).D;
    return (1.0L + delta * rd) * RT * delta / f.CritVolume - P;
  };
  long double d1 = f.CritVolume / vs, r1 = resid(d1);
  long double d2 = 0.98L * d1, r2 = resid(d2);
  long double dn = d2;
  int n = 1;
  do {
    ++n;
    if (r2 == r1) {
      st.ErrorCode = 204;
      break;
    }
    long double d = r2 / (r2 - r1) * (d2 - d1);
    dn = d2 - d;
    for (int k = 0; k < 20 && dn < 0; ++k) {
      d /= 2;
      dn = d2 - d;
    }
    if (dn < 0) dn = f.CritVolume / (0.7L * RT / P);
    st.v = f.CritVolume / dn;
    d1 = d2;
    r1 = r2;
    if (dn > 0) r2 = resid(dn);
    if (std::fabs(r2) > std::fabs(r1) || dn < 0) {
      long double step = d;
      for (int k = 1; k <= 12; ++k) {
        step /= 2;
        dn = d2 - step;
        st.v = f.CritVolume / dn;
        if (dn > 0) r2 = resid(dn);
        if (std::fabs(r2) < std::fabs(r1) && dn > 0) break;
      }
    }
    d2 = dn;
  } while (!(std::fabs(r2) < 1e-7L || n > 50));
  st.DensitySteps = n;
  return dn;
}

const THelmholtzModel& SteamIAPWSModel() {
  static const THelmholtzModel model{iapws95::kGasConstant,
                                     iapws95::kMolWeight,
                                     iapws95::kTc,
                                     1.0L / iapws95::kRhoc,
                                     &IAPWS95Ideal,
                                     &IAPWS95Residual,
                                     &IAPWS95SatPressure,
                                     &IAPWS95SatLiquidDensity,
                                     &IAPWS95SatVaporDensity};
  return model;
}

}  // namespace kyv
