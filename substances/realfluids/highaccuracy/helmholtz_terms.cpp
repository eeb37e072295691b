// The shared term tables and ideal parts of the tabulated Helmholtz
// equations, evaluated with the derivatives a caller selects.

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"

#include <cmath>
#include <stdexcept>

namespace kyv {

namespace {
// Turns lists of Helmholtz terms into values and derivatives in tau and delta, computing only what
// the caller's TPhiSelect asks for. A term table builds its plan on the first evaluation: rows
// that point into short lists of distinct tau exponents and exponential factors. Later evaluations
// fill those powers and factors once in stack arrays, then sum over the rows. The row builders
// make the terms such a table takes, while the two ideal parts are closed formulas that keep no
// state between calls.
constexpr int kMaxIntPower = 31;
constexpr int kMaxTauExps = 64;
constexpr int kMaxExpFactors = 16;
constexpr long double kExpLimit = 700.0L;

// True only for whole numbers from 0 to kMaxIntPower, the exponents the dp array can serve. A
// negative, fractional or larger d goes through exp(d ln delta) instead.
bool IsInteger(long double x) { return x == std::floor(x) && x >= 0 && x <= kMaxIntPower; }
}  // namespace

THelmholtzTermTable::THelmholtzTermTable(std::initializer_list<THelmholtzTerm> terms)
    : terms_(terms) {}

THelmholtzTermTable::THelmholtzTermTable(std::vector<THelmholtzTerm> terms)
    : terms_(std::move(terms)) {}

// Appends to the plan's lists without clearing them, so it is meant to run once, behind prepared_.
// MakeTerms comes first because a table built from a function has no terms until then.
void THelmholtzTermTable::Prepare() const {
  MakeTerms();
  rows_.reserve(terms_.size());
  for (const THelmholtzTerm& k : terms_) {
    TRow r{k.n, k.t, k.d, k.c, k.g, k.ExpMinusOne, IsInteger(k.d), -1, -1};
    // Exponents are matched by exact equality, so rows share a power only where their t is the
    // same number.
    for (size_t i = 0; i < tauExps_.size(); ++i)
      if (tauExps_[i] == k.t) r.TauIndex = static_cast<int>(i);
    if (r.TauIndex < 0) {
      r.TauIndex = static_cast<int>(tauExps_.size());
      tauExps_.push_back(k.t);
      // An exponent of -1.5 gives q = -12, which is whole and so dyadic; as 12 is no multiple of
      // 8, the roots are needed too.
      const long double q = k.t * 8;
      const bool dyadic = q == std::floor(q) && std::fabs(q) < 8192;
      tauPowers_.push_back({dyadic, dyadic ? static_cast<int>(q) : 0});
      if (dyadic && static_cast<int>(q) % 8 != 0) needsRoot_ = true;
      if (!dyadic) needsLog_ = true;
    }
    if (k.g != 0) {
      for (size_t i = 0; i < exps_.size(); ++i)
        if (exps_[i].g == k.g && exps_[i].c == k.c) r.ExpIndex = static_cast<int>(i);
      if (r.ExpIndex < 0) {
        r.ExpIndex = static_cast<int>(exps_.size());
        exps_.push_back({k.g, k.c});
      }
      // delta^c is read from the same dp array as delta^d, so the highest c must also be covered
      // by maxIntD_.
      if (k.c > maxIntD_) maxIntD_ = k.c;
    }
    if (r.IntD && static_cast<int>(k.d) > maxIntD_) maxIntD_ = static_cast<int>(k.d);
    if (!r.IntD) needsLogDelta_ = true;
    rows_.push_back(r);
  }
  // Accumulate keeps its powers and factors in arrays of these fixed sizes; a larger plan would
  // write past their ends.
  if (tauExps_.size() > kMaxTauExps || exps_.size() > kMaxExpFactors || maxIntD_ > kMaxIntPower)
    throw std::logic_error("Helmholtz term table too large");
  prepared_ = true;
}

TPhiResult THelmholtzTermTable::Evaluate(long double tau, long double delta,
                                         TPhiSelect sel) const {
  TPhiResult r;
  Accumulate(tau, delta, sel, r);
  return r;
}

// Adds to r without clearing it, so several tables can be summed into one result; Evaluate is the
// same sum from a new one.
void THelmholtzTermTable::Accumulate(long double tau, long double delta, TPhiSelect sel,
                                     TPhiResult& r) const {
  if (!prepared_) Prepare();
  const long double lnTau = needsLog_ ? std::log(tau) : 0;
  // At zero density minus infinity makes exp(d ln delta) zero for a positive d.
  const long double lnDelta = !needsLogDelta_ ? 0 : delta > 0 ? std::log(delta) : -INFINITY;
  // tau^(1/2), tau^(1/4) and tau^(1/8) serve every multiple of 1/8.
  long double roots[3] = {0, 0, 0};
  if (needsRoot_) {
    roots[0] = std::sqrt(tau);
    roots[1] = std::sqrt(roots[0]);
    roots[2] = std::sqrt(roots[1]);
  }
  long double tp[kMaxTauExps];
  for (size_t i = 0; i < tauExps_.size(); ++i) {
    const TTauPower& p = tauPowers_[i];
    if (!p.Dyadic) {
      tp[i] = std::exp(tauExps_[i] * lnTau);
      continue;
    }
    // Works on the size of the exponent and inverts at the end. For t = -1.5, q is 12: the loop
    // gives tau for 12 / 8 = 1, bit 4 multiplies by the square root, and 1 / v is tau^-1.5.
    const int q = p.Eighths < 0 ? -p.Eighths : p.Eighths;
    long double v = 1, b = tau;
    for (int n = q / 8; n; n >>= 1, b *= b)
      if (n & 1) v *= b;
    if (q & 4) v *= roots[0];
    if (q & 2) v *= roots[1];
    if (q & 1) v *= roots[2];
    tp[i] = p.Eighths < 0 ? 1 / v : v;
  }
  long double dp[kMaxIntPower + 1];
  dp[0] = 1.0L;
  for (int i = 1; i <= maxIntD_; ++i) dp[i] = dp[i - 1] * delta;
  long double ef[kMaxExpFactors], gdc[kMaxExpFactors];  // exp(-g delta^c), g delta^c
  for (size_t i = 0; i < exps_.size(); ++i) {
    gdc[i] = exps_[i].g * dp[exps_[i].c];
    // The exact zero set beyond the limit is what lets the row loop skip a vanished term.
    ef[i] = gdc[i] > kExpLimit ? 0.0L : std::exp(-gdc[i]);
  }
  const long double invD = 1.0L / delta, invT = 1.0L / tau;
  const bool needD = sel.D || sel.DD || sel.DT;
  for (const TRow& k : rows_) {
    const long double tt = tp[k.TauIndex];
    // These rows ignore d, and they need a nonzero g, since only then does Prepare give them an
    // ExpIndex.
    if (k.ExpMinusOne) {
      // n tau^t (exp(-g delta^c) - 1): the delta derivatives carry only the exponential.
      const long double base = k.n * tt;
      const long double e = ef[k.ExpIndex], x = gdc[k.ExpIndex];
      // expm1 keeps the digits that exp(-x) - 1 would lose to cancellation at low density, where x
      // is small.
      const long double em1 = x > kExpLimit ? -1.0L : std::expm1(-x);
      if (sel.Value) r.Value += base * em1;
      if (sel.T) r.T += base * em1 * k.t * invT;
      if (sel.TT) r.TT += base * em1 * k.t * (k.t - 1) * invT * invT;
      if (needD) {
        const long double q = -k.c * x;  // delta d(-g delta^c)/d delta
        if (sel.D) r.D += base * e * q * invD;
        if (sel.DD) r.DD += base * e * (q * q - k.c * (k.c - 1) * x) * invD * invD;
        if (sel.DT) r.DT += base * e * q * k.t * invD * invT;
      }
      continue;
    }
    long double a = k.n * tt * (k.IntD ? dp[static_cast<int>(k.d)] : std::exp(k.d * lnDelta));
    long double q = k.d, cx = 0;  // q = delta d(ln term)/d delta
    if (k.ExpIndex >= 0) {
      const long double e = ef[k.ExpIndex];
      if (e == 0.0L) continue;
      a *= e;
      cx = k.c * gdc[k.ExpIndex];
      q -= cx;
    }
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * q * invD;
    // The last part comes from q itself changing with delta. With d = 2, c = 1, g = 1 at delta =
    // 1, cx and q are both 1, so the factor is 0 - 1 = -1, as differentiating delta^2 exp(-delta)
    // twice gives.
    if (sel.DD) r.DD += a * (q * (q - 1) - k.c * cx) * invD * invD;
    if (sel.T) r.T += a * k.t * invT;
    if (sel.TT) r.TT += a * k.t * (k.t - 1) * invT * invT;
    if (sel.DT) r.DT += a * q * k.t * invD * invT;
  }
}

namespace {
std::vector<long double> Vec(std::initializer_list<long double> v) { return v; }
}  // namespace

// The columns are read by one index, so unequal lengths throw before any row is made. c and g keep
// their zero defaults, which Prepare takes as no exponential factor.
std::vector<THelmholtzTerm> PolynomialRows(std::initializer_list<long double> n,
                                           std::initializer_list<long double> t,
                                           std::initializer_list<long double> d) {
  const auto nv = Vec(n), tv = Vec(t), dv = Vec(d);
  if (nv.size() != tv.size() || nv.size() != dv.size())
    throw std::logic_error("Helmholtz table columns differ in length");
  std::vector<THelmholtzTerm> out;
  for (size_t i = 0; i < nv.size(); ++i) out.push_back({nv[i], tv[i], dv[i]});
  return out;
}

// Each row has its own c, but all share g; passing g = 0 would make the rows polynomial.
std::vector<THelmholtzTerm> ExponentialRows(std::initializer_list<long double> n,
                                            std::initializer_list<long double> t,
                                            std::initializer_list<long double> d,
                                            std::initializer_list<int> c, long double g) {
  const auto nv = Vec(n), tv = Vec(t), dv = Vec(d);
  const std::vector<int> cv = c;
  if (nv.size() != tv.size() || nv.size() != dv.size() || nv.size() != cv.size())
    throw std::logic_error("Helmholtz table columns differ in length");
  std::vector<THelmholtzTerm> out;
  for (size_t i = 0; i < nv.size(); ++i) out.push_back({nv[i], tv[i], dv[i], cv[i], g});
  return out;
}

// Keeps the order of the parts and does not merge equal rows: a repeated row counts twice in the
// sum.
std::vector<THelmholtzTerm> Join(std::initializer_list<std::vector<THelmholtzTerm>> parts) {
  std::vector<THelmholtzTerm> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Needs tau > 0 for the logarithm, and theta and k at least as long as m and c, which set the loop
// lengths. DT is not written, because no term holds both delta and tau and the mixed derivative is
// therefore zero.
TPhiResult EvaluateIdeal(const TIdealPlanckEinstein& p, long double tau, long double delta,
                         TPhiSelect sel) {
  TPhiResult r;
  if (p.DeltaFloor > 0 && delta <= 0) delta = p.DeltaFloor;
  const long double lnTau = std::log(tau);
  if (sel.Value) r.Value = std::log(delta) + p.a1 + p.a2 * tau + p.a3 * lnTau + p.a4 * (tau * lnTau - tau);
  if (sel.D) r.D = 1.0L / delta;
  if (sel.DD) r.DD = -1.0L / (delta * delta);
  if (sel.T) r.T = p.a2 + p.a3 / tau + p.a4 * lnTau;
  if (sel.TT) r.TT = -p.a3 / (tau * tau) + p.a4 / tau;
  // The sums depend on tau alone, so a request for delta derivatives only skips their
  // exponentials.
  if (sel.Value || sel.T || sel.TT) {
    for (size_t i = 0; i < p.m.size(); ++i) {
      const long double th = p.theta[i];
      const long double e = std::exp(-th * tau), om = 1.0L - e;
      if (sel.Value) r.Value += p.m[i] * std::log(om);
      if (sel.T) r.T += p.m[i] * th * e / om;
      if (sel.TT) r.TT -= p.m[i] * th * th * e / (om * om);
    }
    for (size_t i = 0; i < p.c.size(); ++i) {
      const long double k = p.k[i];
      const long double pw = std::exp(k * lnTau);
      if (sel.Value) r.Value += p.c[i] * pw;
      if (sel.T) r.T += p.c[i] * k * pw / tau;
      if (sel.TT) r.TT += p.c[i] * k * (k - 1) * pw / (tau * tau);
    }
  }
  return r;
}

TPhiResult EvaluateIdeal(const TIdealReference& p, long double tau, long double delta,
                         TPhiSelect sel) {
  TPhiResult r;
  const long double R = p.GasConstant, M = p.MolWeight;
  const long double tau0 = p.Tc / p.T0;
  // The ideal-gas density at T0 and p0, divided by the critical density.
  const long double delta0 = p.p0 * M * p.CritVolume / (R * p.T0);
  // Brings cp0 to units of R: M / R for kJ/(kg K), 1 where the coefficients are already cp0/R.
  const long double f = p.CpOverR ? 1.0L : M / R;
  const long double* B = p.B;
  // I1 = integral of cp0 dT from T0 to T, divided by T; I2 = integral of cp0/T dT.
  // cp0 (reduced by f) at tau for the second derivative.
  long double h = 0, s = 0, cp = 0;
  if (p.PowersOfTau) {
    // With T = Tc/tau: I1/T = -tau C1 and I2 = -C2, where C1 and C2 are the
    // integrals of cp0/tau^2 and cp0/tau from tau0.
    const long double C1 = -B[0] * (1.0L / tau - 1.0L / tau0) + B[1] * std::log(tau / tau0) +
                           B[2] * (tau - tau0) + B[3] * (tau * tau - tau0 * tau0) / 2 +
                           B[4] * (tau * tau * tau - tau0 * tau0 * tau0) / 3;
    const long double C2 = B[0] * std::log(tau / tau0) + B[1] * (tau - tau0) +
                           B[2] * (tau * tau - tau0 * tau0) / 2 +
                           B[3] * (tau * tau * tau - tau0 * tau0 * tau0) / 3 +
                           B[4] * (tau * tau * tau * tau - tau0 * tau0 * tau0 * tau0) / 4;
    h = -tau * C1;  // I1/T
    s = -C2;        // I2
    cp = B[0] + tau * (B[1] + tau * (B[2] + tau * (B[3] + tau * B[4])));
    // Only C1 remains, because the cp0 / tau parts from differentiating h and s cancel.
    if (sel.T) r.T = -1.0L / tau + p.h0 / (R * p.Tc) - f * C1;
  } else {
    const long double T = p.Tc / tau, T0 = p.T0;
    long double I1 = 0, I2 = B[0] * std::log(T / T0);
    long double Tj = 1, T0j = 1;
    for (int j = 0; j < 5; ++j) {
      Tj *= T;
      T0j *= T0;
      I1 += B[j] * (Tj - T0j) / (j + 1);
      // Tj is T^(j+1) here, so Tj / T is T^j. The j = 0 term integrates to the logarithm that I2
      // starts with and must stay out of this division by j.
      if (j >= 1) I2 += B[j] * (Tj / T - T0j / T0) / j;
    }
    h = I1 / T;
    s = I2;
    cp = B[0] + T * (B[1] + T * (B[2] + T * (B[3] + T * B[4])));
    if (sel.T) r.T = -1.0L / tau + p.h0 / (R * p.Tc) + f * I1 / p.Tc;
  }
  // At the reference state the logarithm, h and s are all zero, leaving h0 / (R T0) - s0 / R - 1.
  if (sel.Value)
    r.Value = std::log(delta * tau0 / (delta0 * tau)) + p.h0 * tau / (R * p.Tc) - p.s0 / R - 1.0L +
              f * (h - s);
  if (sel.D) r.D = 1.0L / delta;
  if (sel.DD) r.DD = -1.0L / (delta * delta);
  if (sel.TT) r.TT = (1.0L - f * cp) / (tau * tau);
  return r;
}

// The test comes before the logarithm, so a base of zero gives 0 even for y = 0, and a NaN base
// gives 0 as well.
long double PositivePower(long double x, long double y) {
  return x > 0 ? std::exp(y * std::log(x)) : 0.0L;
}


}  // namespace kyv
