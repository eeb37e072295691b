#pragma once
// The equal-area (Maxwell) construction on a Helmholtz model: the coexisting
// densities where pressure and Gibbs energy agree. The Gibbs energies take
// the whole ideal part, since xenon's carries terms only on the liquid side.
// Test-only: a check of the equations themselves against published values.

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"

namespace kyv::test {

struct TCoexistence {
  long double p = 0, rho_l = 0, rho_v = 0;  // kPa, kg/m3
  bool ok = false;
};

inline TCoexistence MaxwellCoexistence(const TFluidEquations& f, long double T) {
  const long double tau = f.CritTemperature / T, vc = f.CritVolume;
  long double dl = f.SatLiquidDensity(T) * vc, dv = f.SatVaporDensity(T) * vc;
  TPhiSelect sel;
  sel.Value = sel.D = sel.DD = true;
  TPhiSelect ideal;
  ideal.Value = true;
  TCoexistence out;
  for (int it = 0; it < 100; ++it) {
    const TPhiResult l = f.Residual(tau, dl, sel), v = f.Residual(tau, dv, sel);
    const long double il = f.Ideal(tau, dl, ideal).Value, iv = f.Ideal(tau, dv, ideal).Value;
    // z = delta (1 + delta phir_d) and g = phi0 + phir + delta phir_d agree.
    const long double f1 = dl * (1 + dl * l.D) - dv * (1 + dv * v.D);
    const long double f2 = il + l.Value + dl * l.D - iv - v.Value - dv * v.D;
    const long double a11 = 1 + 2 * dl * l.D + dl * dl * l.DD;
    const long double a12 = -(1 + 2 * dv * v.D + dv * dv * v.DD);
    const long double a21 = a11 / dl, a22 = a12 / dv;
    const long double det = a11 * a22 - a12 * a21;
    long double sl = (f1 * a22 - f2 * a12) / det, sv = (a11 * f2 - a21 * f1) / det;
    // Damped so that neither density leaves its side.
    while (dl - sl <= 0 || dv - sv <= 0) {
      sl /= 2;
      sv /= 2;
    }
    dl -= sl;
    dv -= sv;
    if (std::fabs(sl / dl) + std::fabs(sv / dv) < 1e-15L) {
      out.ok = std::fabs(dl - dv) > 1e-6L * dl;
      break;
    }
  }
  const long double rd = f.Residual(tau, dl, sel).D;
  out.p = dl / vc * f.R() * T * (1 + dl * rd);
  out.rho_l = dl / vc;
  out.rho_v = dv / vc;
  return out;
}

// Pressure (kPa), enthalpy (kJ/kg) and entropy (kJ/(kg K)) of the equation
// at T (K) and rho (kg/m3).
struct TEquationState {
  long double p = 0, h = 0, s = 0;
};

inline TEquationState EquationState(const TFluidEquations& f, long double T, long double rho) {
  const long double tau = f.CritTemperature / T, delta = rho * f.CritVolume;
  TPhiSelect sel;
  sel.Value = sel.D = sel.T = true;
  const TPhiResult i = f.Ideal(tau, delta, sel), r = f.Residual(tau, delta, sel);
  const long double RT = f.R() * T;
  TEquationState st;
  st.p = rho * RT * (1 + delta * r.D);
  st.h = RT * (1 + tau * (i.T + r.T) + delta * r.D);
  st.s = f.R() * (tau * (i.T + r.T) - i.Value - r.Value);
  return st;
}

// The density (kg/m3) at which the equation gives p (kPa) at T, by Newton
// from a guess on the wanted side of the dome.
inline long double EquationDensity(const TFluidEquations& f, long double T, long double p,
                                   long double rho) {
  const long double tau = f.CritTemperature / T, RT = f.R() * T;
  TPhiSelect sel;
  sel.D = sel.DD = true;
  for (int i = 0; i < 100; ++i) {
    const long double delta = rho * f.CritVolume;
    const TPhiResult r = f.Residual(tau, delta, sel);
    const long double g = rho * RT * (1 + delta * r.D) - p;
    const long double dg = RT * (1 + 2 * delta * r.D + delta * delta * r.DD);
    const long double step = g / dg;
    rho -= step;
    if (std::fabs(step) < 1e-14L * rho) break;
  }
  return rho;
}

// Secant steps on g(T) = 0 in 1/T from T1 and T2, to the tolerance in T.
template <class F>
long double SecantInReciprocalT(F g, long double T1, long double T2, long double tolerance) {
  for (int i = 0; i < 50; ++i) {
    const long double g1 = g(T1), g2 = g(T2);
    if (g2 == g1) break;
    const long double x = 1 / T2 - g2 * (1 / T2 - 1 / T1) / (g2 - g1);
    T1 = T2;
    T2 = 1 / x;
    if (std::fabs(T2 - T1) < tolerance) break;
  }
  return T2;
}

// The temperature at which the construction gives pressure p (kPa), by a
// secant on ln p against 1/T from the ancillary's estimate.
inline long double MaxwellSaturationTemperature(const TFluidEquations& f, long double p) {
  auto anc = [&](long double T) { return std::log(f.SatPressure(T) / p); };
  // The ancillary first: a good start.
  const long double start = SecantInReciprocalT(anc, 0.7L * f.CritTemperature,
                                                0.72L * f.CritTemperature, 1e-9L);
  auto eq = [&](long double T) { return std::log(MaxwellCoexistence(f, T).p / p); };
  return SecantInReciprocalT(eq, start * 0.999L, start, 1e-10L);
}

}  // namespace kyv::test
