#pragma once
// The coexisting phases of a Helmholtz equation at T: equal pressure and
// equal Gibbs energy, solved by Newton on the residual part alone from the
// ancillary densities. Test-only: a check of the equations themselves
// against their publications.

#include <cmath>

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv::testing {

struct Coexist {
  long double p, rho_l, rho_v;  // kPa, kg/m3
};

// R is the specific gas constant (kJ/(kg K)) the pressure is formed with;
// by default the model's own.
inline Coexist Maxwell(THighAccuracyFluid& f, long double T, long double R = 0) {
  if (R == 0) R = f.R();
  const long double tau = f.CritTemperature / T, rhoc = 1.0L / f.CritVolume;
  long double dl = f.SatLiquidDensity(T) / rhoc, dv = f.SatVaporDensity(T) / rhoc;
  TPhiSelect sel;
  sel.Value = sel.D = sel.DD = true;
  for (int it = 0; it < 60; ++it) {
    const TPhiResult l = f.ResidualParts(tau, dl, sel), v = f.ResidualParts(tau, dv, sel);
    // z = delta (1 + delta phir_d) and g = ln delta + phir + delta phir_d.
    const long double f1 = dl * (1 + dl * l.D) - dv * (1 + dv * v.D);
    const long double f2 = std::log(dl) + l.Value + dl * l.D - std::log(dv) - v.Value - dv * v.D;
    const long double a11 = 1 + 2 * dl * l.D + dl * dl * l.DD;
    const long double a12 = -(1 + 2 * dv * v.D + dv * dv * v.DD);
    const long double a21 = a11 / dl, a22 = a12 / dv;
    const long double det = a11 * a22 - a12 * a21;
    const long double sl = (f1 * a22 - f2 * a12) / det, sv = (a11 * f2 - a21 * f1) / det;
    dl -= sl;
    dv -= sv;
    if (std::fabs(sl / dl) + std::fabs(sv / dv) < 1e-15L) break;
  }
  TPhiSelect dsel;
  dsel.D = true;
  const long double rd = f.ResidualParts(tau, dl, dsel).D;
  return {dl * rhoc * R * T * (1 + dl * rd), dl * rhoc, dv * rhoc};
}

// The temperature at which the Maxwell pressure is P (kPa), by secant from T0.
inline long double MaxwellTemperature(THighAccuracyFluid& f, long double P, long double T0) {
  long double T1 = T0, T2 = T0 * 1.001L;
  long double g1 = std::log(Maxwell(f, T1).p / P), g2 = std::log(Maxwell(f, T2).p / P);
  for (int it = 0; it < 40 && g2 != g1 && std::fabs(T2 - T1) > 1e-12L; ++it) {
    const long double T3 = T2 - g2 * (T2 - T1) / (g2 - g1);
    T1 = T2;
    g1 = g2;
    T2 = T3;
    g2 = std::log(Maxwell(f, T2).p / P);
  }
  return T2;
}

}  // namespace kyv::testing
