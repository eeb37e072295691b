// Pieces the reference-equation fluids share: the powers of their ancillary
// equations and the usual ideal-part terms with their tau derivatives.
#pragma once

#include <cmath>

#include "substances/realfluids/highaccuracy/phi_parts.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

// x^y for real y; a non-positive base gives 0, which is what the ancillary
// equations return above their critical temperature.
inline long double RealPow(long double x, long double y) {
  return x <= 0 ? 0.0L : std::exp(y * std::log(x));
}

// Terms of an ideal part phi0(tau, delta), each adding its value and tau
// derivatives for the selection; phi0 depends on delta only through ln delta.
struct TIdealSum {
  long double tau;
  TPhiSelect sel;
  TPhiResult r;

  TIdealSum(long double tau_, long double delta, TPhiSelect sel_) : tau(tau_), sel(sel_) {
    if (sel.Value) r.Value = std::log(delta);
    if (sel.D) r.D = 1.0L / delta;
    if (sel.DD) r.DD = -1.0L / (delta * delta);
  }
  // a1 + a2 tau
  void Linear(long double a1, long double a2) {
    if (sel.Value) r.Value += a1 + a2 * tau;
    if (sel.T) r.T += a2;
  }
  // c ln tau
  void LogTau(long double c) {
    if (sel.Value) r.Value += c * std::log(tau);
    if (sel.T) r.T += c / tau;
    if (sel.TT) r.TT -= c / (tau * tau);
  }
  // b tau^e
  void Power(long double b, long double e) {
    const long double p = b * FastExp(e * std::log(tau));
    if (sel.Value) r.Value += p;
    if (sel.T) r.T += p * e / tau;
    if (sel.TT) r.TT += p * e * (e - 1.0L) / (tau * tau);
  }
  // b ln(1 - exp(-theta tau)), a Planck-Einstein term
  void Planck(long double b, long double theta) {
    const long double e = FastExp(-theta * tau), om = 1.0L - e;
    if (sel.Value) r.Value += b * std::log(om);
    if (sel.T) r.T += b * theta * (1.0L / om - 1.0L);
    if (sel.TT) r.TT -= b * theta * theta * e / (om * om);
  }
  // b (tau ln tau - tau)
  void TauLogTau(long double b) {
    const long double l = std::log(tau);
    if (sel.Value) r.Value += b * (tau * l - tau);
    if (sel.T) r.T += b * l;
    if (sel.TT) r.TT += b / tau;
  }
  // b ln(c + exp(theta tau))
  void LogSumExp(long double b, long double c, long double theta) {
    const long double e = FastExp(theta * tau), s = c + e;
    if (sel.Value) r.Value += b * std::log(s);
    if (sel.T) r.T += b * theta * e / s;
    if (sel.TT) r.TT += b * theta * theta * e * c / (s * s);
  }
};

}  // namespace kyv
