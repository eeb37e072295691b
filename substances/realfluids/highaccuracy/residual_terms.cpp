// One-pass evaluation of a reference equation's residual Helmholtz terms,
// with a fast exponential for the hot path.

#include "substances/realfluids/highaccuracy/residual_terms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kyv {

namespace {
constexpr long double kExpLimit = 700.0L;
constexpr int kMaxTauExps = 64;
constexpr int kMaxPower = 24;

// ln2/256 in two parts: the first has 40 bits, so n * kLn2Hi is exact.
constexpr long double kLn2Hi = 0.002707606174059407067034044302999973297119140625L;
constexpr long double kLn2Lo = 2.879297877018671445268357436571e-15L;
constexpr long double kInvLn2 = 369.32993046757463228414071833648439L;  // 256/ln2

struct TExp2Table {
  long double v[256];
  TExp2Table() {
    for (int j = 0; j < 256; ++j) v[j] = std::exp2(j / 256.0L);
  }
};
const TExp2Table kExp2Table;
}  // namespace

// The x87 format is read and built through its bytes: a conversion to an
// integer or a call of ldexp would cost as much as the library's expl.
long double FastExp(long double x) {
  static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended format");
  if (!(x > -11000.0L && x < 11000.0L)) return std::exp(x);
  // Adding 1.5 * 2^63 leaves round(t) in the low bits of the significand.
  constexpr long double kShift = 13835058055282163712.0L;  // 1.5 * 2^63
  const long double shifted = x * kInvLn2 + kShift;
  std::uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  const std::int64_t n = static_cast<std::int64_t>(bits - 0xC000000000000000ULL);
  const long double nd = shifted - kShift;
  const long double r = (x - nd * kLn2Hi) - nd * kLn2Lo;
  // |r| <= ln2/512: the terms beyond r^5/120 stay below 1E-20.
  const long double r2 = r * r;
  const long double p =
      (1.0L + r) + r2 * ((0.5L + r * (1.0L / 6)) + r2 * (1.0L / 24 + r * (1.0L / 120)));
  const std::int64_t j = n & 255, k = (n - j) / 256;
  // 2^k: significand 1 (explicit integer bit), biased exponent 16383 + k.
  unsigned char scale[sizeof(long double)] = {};
  const std::uint64_t one = 0x8000000000000000ULL;
  const std::uint16_t exponent = static_cast<std::uint16_t>(16383 + k);
  std::memcpy(scale, &one, 8);
  std::memcpy(scale + 8, &exponent, 2);
  long double pow2k;
  std::memcpy(&pow2k, scale, sizeof pow2k);
  return kExp2Table.v[j] * p * pow2k;
}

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
        naWholePower_.push_back(2 * r.a - 2 == std::nearbyint(2 * r.a - 2) && r.a >= 1 && r.a <= 9
                                    ? static_cast<int>(2 * r.a - 2)
                                    : -1);
        break;
      case TTermForm::Helium:
        helium_.push_back({r.n, tauIndex(r.t), 0, 2});
        break;
    }
    maxD_ = std::max(maxD_, r.d);
    maxC_ = std::max(maxC_, r.c);
  }
  for (long double t : tauExps_) {
    TTauPower tp{0, 0};
    for (int q : {1, 2, 3, 4, 6, 8}) {
      const long double m = std::nearbyint(t * q);
      if (std::fabs(t * q - m) < 1e-12L && std::fabs(m) <= 400) {
        tp = {q, static_cast<int>(m)};
        break;
      }
    }
    tauPowers_.push_back(tp);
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
  for (int c = 1; c <= maxC_; ++c) ec[c] = dp[c] > kExpLimit ? 0.0L : FastExp(-dp[c]);

  // Powers of a few roots of tau by multiplication; the other exponents
  // through one logarithm.
  long double root[9] = {0, tau, 0, 0, 0, 0, 0, 0, 0};
  bool haveLog = false;
  long double lnt = 0;
  long double tp[kMaxTauExps];
  for (size_t i = 0; i < tauExps_.size(); ++i) {
    const TTauPower& k = tauPowers_[i];
    if (k.q == 0) {
      if (!haveLog) {
        lnt = std::log(tau);
        haveLog = true;
      }
      tp[i] = FastExp(tauExps_[i] * lnt);
      continue;
    }
    if (root[k.q] == 0) {
      switch (k.q) {
        case 2: root[2] = std::sqrt(tau); break;
        case 3: root[3] = std::cbrt(tau); break;
        case 4: root[4] = std::sqrt(root[2] ? root[2] : (root[2] = std::sqrt(tau))); break;
        case 6: root[6] = std::sqrt(root[3] ? root[3] : (root[3] = std::cbrt(tau))); break;
        case 8:
          if (!root[2]) root[2] = std::sqrt(tau);
          if (!root[4]) root[4] = std::sqrt(root[2]);
          root[8] = std::sqrt(root[4]);
          break;
      }
    }
    long double base = root[k.q], p = 1.0L;
    for (int m = k.m < 0 ? -k.m : k.m; m; m >>= 1) {
      if (m & 1) p *= base;
      base *= base;
    }
    tp[i] = k.m < 0 ? 1.0L / p : p;
  }

  // delta^k tau^m times the k-th and m-th derivatives summed, scaled once.
  {
    long double sD = 0, sDD = 0, sT = 0, sTT = 0, sDT = 0;
    for (const TTerm& k : terms_) {
      const long double e = ec[k.c];
      if (e == 0.0L) continue;
      const long double t = tauExps_[k.ti];
      const long double a = k.n * dp[k.d] * tp[k.ti] * e;
      const long double dc = k.c ? k.c * dp[k.c] : 0.0L;  // c delta^c
      const long double g = k.d - dc;                      // delta d(ln term)/d delta
      if (sel.Value) r.Value += a;
      if (sel.D || sel.DT) {
        const long double ag = a * g;
        sD += ag;
        sDT += ag * t;
      }
      if (sel.DD) sDD += a * (g * (g - 1.0L) - k.c * dc);
      if (sel.T || sel.TT) {
        const long double at = a * t;
        sT += at;
        sTT += at * (t - 1.0L);
      }
    }
    if (sel.D) r.D = sD * inv_d;
    if (sel.DD) r.DD = sDD * inv_d * inv_d;
    if (sel.T) r.T = sT * inv_t;
    if (sel.TT) r.TT = sTT * inv_t * inv_t;
    if (sel.DT) r.DT = sDT * inv_d * inv_t;
  }

  for (const TGauss& k : gauss_) {
    const long double de = delta - k.eps, tg = tau - k.gamma;
    const long double arg = k.alpha * de * de + k.beta * tg * tg;
    if (arg > kExpLimit) continue;
    const long double t = tauExps_[k.ti];
    const long double a = k.n * dp[k.d] * tp[k.ti] * FastExp(-arg);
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
  // and the derivatives stay finite at delta = 1, tau = 1. Rows that share
  // a, beta, A and B share theta and Delta; rows that share C and D share psi.
  const long double dm = delta - 1.0L, tm = tau - 1.0L, dm2 = dm * dm;
  const long double L = dm2 > 0 ? std::log(dm2) : 0.0L;
  const TResidualRow* prev = nullptr;
  long double psi = 0, psi_arg = 0, inv2b = 0, q1 = 0, qa = 0, q1sq = 0;
  long double theta = 0, Delta = 0, lnDelta = 0, Q = 0, dDelta = 0, ddDelta = 0;
  for (size_t row = 0; row < nonAnalytic_.size(); ++row) {
    const TResidualRow& k = nonAnalytic_[row];
    if (!prev || k.C != prev->C || k.D != prev->D) {
      psi_arg = -k.C * dm2 - k.D * tm * tm;
      psi = psi_arg < -kExpLimit ? 0.0L : FastExp(psi_arg);
    }
    if (psi == 0.0L) {
      prev = nullptr;
      continue;
    }
    if (!prev || k.a != prev->a || k.beta != prev->beta || k.A != prev->A || k.B != prev->B) {
      inv2b = 1.0L / (2.0L * k.beta);
      q1 = qa = q1sq = 0;  // (dm^2)^(1/2b - 1), (dm^2)^(a - 1), (dm^2)^(1/b - 1)
      if (dm2 > 0) {
        q1 = FastExp((inv2b - 1.0L) * L);
        // Span and Wagner's a are whole or half numbers: |dm|^(2a - 2).
        if (naWholePower_[row] >= 0) {
          const long double adm = std::fabs(dm);
          qa = 1.0L;
          for (int i = naWholePower_[row]; i > 0; --i) qa *= adm;
        } else {
          qa = FastExp((k.a - 1.0L) * L);
        }
        q1sq = q1 * q1 * dm2;
      }
      theta = -tm + k.A * q1 * dm2;
      Delta = theta * theta + k.B * qa * dm2;
      Q = k.A * theta * (2.0L / k.beta) * q1 + 2.0L * k.B * k.a * qa;
      dDelta = dm * Q;
      ddDelta = Q + 4.0L * k.B * k.a * (k.a - 1.0L) * qa +
                2.0L * k.A * k.A / (k.beta * k.beta) * q1sq +
                k.A * theta * (4.0L / k.beta) * (inv2b - 1.0L) * q1;
      lnDelta = Delta > 0 ? std::log(Delta) : 0.0L;
    }
    prev = &k;
    long double Db = 0, Db1 = 0, Db2 = 0;  // Delta^b, Delta^(b-1), Delta^(b-2)
    if (Delta > 0) {
      Db = FastExp(k.b * lnDelta);
      Db1 = Db / Delta;
      Db2 = Db1 / Delta;
    }
    AddNonAnalyticTerm(k, delta, dm, dm2, tm, q1, theta, dDelta, ddDelta, Db, Db1, Db2, psi, sel, r);
  }
  return r;
}

}  // namespace kyv
