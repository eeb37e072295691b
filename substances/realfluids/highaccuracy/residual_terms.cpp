#include "substances/realfluids/highaccuracy/residual_terms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kyv {

namespace {
constexpr long double kExpLimit = 700.0L;
constexpr int kMaxTauExps = 64;
constexpr int kMaxPower = 24;
}  // namespace

TResidualEquation::TResidualEquation(std::span<const TResidualRow> rows) : rows_(rows) {
  auto tauIndex = [this](long double t) {
    const auto it = std::find(tauExps_.begin(), tauExps_.end(), t);
    if (it != tauExps_.end()) return static_cast<int>(it - tauExps_.begin());
    tauExps_.push_back(t);
    return static_cast<int>(tauExps_.size()) - 1;
  };
  for (const TResidualRow& r : rows) {
    switch (r.Form) {
      case TTermForm::Poly:
      case TTermForm::Exp:
        terms_.push_back({r.n, tauIndex(r.t), r.d, r.Form == TTermForm::Exp ? r.c : 0});
        break;
      case TTermForm::Gauss:
        gauss_.push_back({r.n, tauIndex(r.t), r.d, r.alpha, r.beta, r.gamma, r.eps});
        break;
      case TTermForm::NonAnalytic:
        nonAnalytic_.push_back(r);
        break;
      case TTermForm::Helium:
        helium_.push_back({r.n, tauIndex(r.t), 0, 2});
        break;
    }
    maxD_ = std::max(maxD_, r.d);
    maxC_ = std::max(maxC_, r.c);
  }
  // The tables are fixed at compile time; these bounds hold for every one.
  if (static_cast<int>(tauExps_.size()) > kMaxTauExps || maxD_ > kMaxPower || maxC_ > kMaxPower)
    std::abort();
}

TPhiResult TResidualEquation::Evaluate(long double tau, long double delta, TPhiSelect sel) const {
  TPhiResult r;
  const long double inv_d = 1.0L / delta, inv_t = 1.0L / tau;
  long double dp[kMaxPower + 1];
  dp[0] = 1.0L;
  for (int i = 1; i <= std::max(maxD_, maxC_); ++i) dp[i] = dp[i - 1] * delta;
  long double ec[kMaxPower + 1];  // exp(-delta^c)
  ec[0] = 1.0L;
  for (int c = 1; c <= maxC_; ++c) ec[c] = dp[c] > kExpLimit ? 0.0L : std::exp(-dp[c]);

  // Integer exponents by multiplication, the others through one logarithm.
  long double tp[kMaxTauExps];
  const long double lnt = std::log(tau);
  for (size_t i = 0; i < tauExps_.size(); ++i) {
    const long double t = tauExps_[i];
    const long double ti = std::nearbyint(t);
    if (t == ti && std::fabs(ti) <= 40) {
      long double p = 1.0L;
      for (int k = static_cast<int>(std::fabs(ti)); k > 0; --k) p *= tau;
      tp[i] = ti < 0 ? 1.0L / p : p;
    } else {
      tp[i] = std::exp(t * lnt);
    }
  }

  for (const TTerm& k : terms_) {
    const long double e = ec[k.c];
    if (e == 0.0L) continue;
    const long double t = tauExps_[k.ti];
    const long double a = k.n * dp[k.d] * tp[k.ti] * e;
    const long double dc = k.c ? k.c * dp[k.c] : 0.0L;  // c delta^c
    const long double g = k.d - dc;                      // delta d(ln term)/d delta
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * g * inv_d;
    if (sel.DD) r.DD += a * (g * (g - 1.0L) - k.c * dc) * inv_d * inv_d;
    if (sel.T) r.T += a * t * inv_t;
    if (sel.TT) r.TT += a * t * (t - 1.0L) * inv_t * inv_t;
    if (sel.DT) r.DT += a * g * t * inv_d * inv_t;
  }

  for (const TGauss& k : gauss_) {
    const long double de = delta - k.eps, tg = tau - k.gamma;
    const long double arg = k.alpha * de * de + k.beta * tg * tg;
    if (arg > kExpLimit) continue;
    const long double t = tauExps_[k.ti];
    const long double a = k.n * dp[k.d] * tp[k.ti] * std::exp(-arg);
    const long double gd = k.d * inv_d - 2.0L * k.alpha * de;
    const long double gt = t * inv_t - 2.0L * k.beta * tg;
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * gd;
    if (sel.DD) r.DD += a * (gd * gd - k.d * inv_d * inv_d - 2.0L * k.alpha);
    if (sel.T) r.T += a * gt;
    if (sel.TT) r.TT += a * (gt * gt - t * inv_t * inv_t - 2.0L * k.beta);
    if (sel.DT) r.DT += a * gd * gt;
  }

  if (!helium_.empty()) {
    const long double e = ec[2];
    for (const TTerm& k : helium_) {
      const long double t = tauExps_[k.ti];
      const long double nt = k.n * tp[k.ti];
      if (sel.Value) r.Value += nt * (e - 1.0L);
      if (sel.D) r.D -= 2.0L * nt * delta * e;
      if (sel.DD) r.DD += nt * e * (4.0L * dp[2] - 2.0L);
      if (sel.T) r.T += nt * t * inv_t * (e - 1.0L);
      if (sel.TT) r.TT += nt * t * (t - 1.0L) * inv_t * inv_t * (e - 1.0L);
      if (sel.DT) r.DT -= 2.0L * nt * t * inv_t * delta * e;
    }
  }

  // Every power of (delta-1)^2 below has a positive exponent, so the value
  // and the derivatives stay finite at delta = 1, tau = 1.
  const long double dm = delta - 1.0L, tm = tau - 1.0L, dm2 = dm * dm;
  const long double L = dm2 > 0 ? std::log(dm2) : 0.0L;
  for (const TResidualRow& k : nonAnalytic_) {
    const long double psi_arg = -k.C * dm2 - k.D * tm * tm;
    if (psi_arg < -kExpLimit) continue;
    const long double psi = std::exp(psi_arg);
    const long double inv2b = 1.0L / (2.0L * k.beta);
    long double q1 = 0, qa = 0, q1sq = 0;  // (dm^2)^(1/2b - 1), (dm^2)^(a - 1), (dm^2)^(1/b - 1)
    if (dm2 > 0) {
      q1 = std::exp((inv2b - 1.0L) * L);
      qa = std::exp((k.a - 1.0L) * L);
      q1sq = q1 * q1 * dm2;
    }
    const long double theta = -tm + k.A * q1 * dm2;
    const long double Delta = theta * theta + k.B * qa * dm2;
    const long double Q = k.A * theta * (2.0L / k.beta) * q1 + 2.0L * k.B * k.a * qa;
    const long double dDelta = dm * Q;
    const long double ddDelta = Q + 4.0L * k.B * k.a * (k.a - 1.0L) * qa +
                                2.0L * k.A * k.A / (k.beta * k.beta) * q1sq +
                                k.A * theta * (4.0L / k.beta) * (inv2b - 1.0L) * q1;
    long double Db = 0, Db1 = 0, Db2 = 0;  // Delta^b, Delta^(b-1), Delta^(b-2)
    if (Delta > 0) {
      Db = std::exp(k.b * std::log(Delta));
      Db1 = Db / Delta;
      Db2 = Db1 / Delta;
    }
    const long double Db_d = k.b * Db1 * dDelta;
    const long double Db_dd = k.b * (Db1 * ddDelta + (k.b - 1.0L) * Db2 * dDelta * dDelta);
    const long double Db_t = -2.0L * theta * k.b * Db1;
    const long double Db_tt = 2.0L * k.b * Db1 + 4.0L * theta * theta * k.b * (k.b - 1.0L) * Db2;
    const long double Db_dt = -k.A * k.b * (2.0L / k.beta) * Db1 * dm * q1 -
                              2.0L * theta * k.b * (k.b - 1.0L) * Db2 * dDelta;
    const long double psi_d = -2.0L * k.C * dm * psi;
    const long double psi_dd = (2.0L * k.C * dm2 - 1.0L) * 2.0L * k.C * psi;
    const long double psi_t = -2.0L * k.D * tm * psi;
    const long double psi_tt = (2.0L * k.D * tm * tm - 1.0L) * 2.0L * k.D * psi;
    const long double psi_dt = 4.0L * k.C * k.D * dm * tm * psi;
    if (sel.Value) r.Value += k.n * Db * delta * psi;
    if (sel.D) r.D += k.n * (Db * (psi + delta * psi_d) + Db_d * delta * psi);
    if (sel.DD)
      r.DD += k.n * (Db * (2.0L * psi_d + delta * psi_dd) + 2.0L * Db_d * (psi + delta * psi_d) +
                     Db_dd * delta * psi);
    if (sel.T) r.T += k.n * delta * (Db_t * psi + Db * psi_t);
    if (sel.TT) r.TT += k.n * delta * (Db_tt * psi + 2.0L * Db_t * psi_t + Db * psi_tt);
    if (sel.DT)
      r.DT += k.n * (Db * (psi_t + delta * psi_dt) + delta * Db_d * psi_t +
                     Db_t * (psi + delta * psi_d) + Db_dt * delta * psi);
  }
  return r;
}

}  // namespace kyv
