// The residual Helmholtz energy phir(tau, delta) of a reference equation as a
// table of terms, summed in one pass for any subset of derivatives. The term
// forms are those the published equations share:
//   polynomial    n delta^d tau^t
//   exponential   n delta^d tau^t exp(-delta^c)
//   Gaussian      n delta^d tau^t exp(-alpha (delta-eps)^2 - beta (tau-gamma)^2)
//   non-analytic  n Delta^b delta psi (Span and Wagner's critical-region term)
//   helium        n tau^t (exp(-delta^2) - 1)
#pragma once

#include <span>
#include <vector>

#include "substances/realfluids/highaccuracy/phi_parts.h"

namespace kyv {

// e^x in extended precision to about one unit in the last place, several
// times faster than the library's expl: 2^k 2^(j/256) e^r with |r| <= ln2/512.
long double FastExp(long double x);

enum class TTermForm : unsigned char { Poly, Exp, Gauss, NonAnalytic, Helium };

// One row of a published table; the fields a form does not use stay 0.
struct TResidualRow {
  TTermForm Form = TTermForm::Poly;
  long double n = 0, t = 0;
  int d = 0, c = 0;
  long double alpha = 0, beta = 0, gamma = 0, eps = 0;   // Gaussian
  long double a = 0, b = 0, A = 0, B = 0, C = 0, D = 0;  // non-analytic (beta above)
};

constexpr TResidualRow PolyRow(long double n, long double t, int d) {
  TResidualRow r;
  r.n = n;
  r.t = t;
  r.d = d;
  return r;
}
constexpr TResidualRow ExpRow(long double n, long double t, int d, int c) {
  TResidualRow r = PolyRow(n, t, d);
  r.Form = TTermForm::Exp;
  r.c = c;
  return r;
}
constexpr TResidualRow GaussRow(long double n, long double t, int d, long double alpha,
                                long double beta, long double gamma, long double eps) {
  TResidualRow r = PolyRow(n, t, d);
  r.Form = TTermForm::Gauss;
  r.alpha = alpha;
  r.beta = beta;
  r.gamma = gamma;
  r.eps = eps;
  return r;
}
constexpr TResidualRow NonAnalyticRow(long double n, long double a, long double b, long double beta,
                                      long double A, long double B, long double C, long double D) {
  TResidualRow r{.Form = TTermForm::NonAnalytic, .n = n, .beta = beta};
  r.a = a, r.b = b;
  r.A = A, r.B = B, r.C = C, r.D = D;
  return r;
}
constexpr TResidualRow HeliumRow(long double n, long double t) {
  TResidualRow r;
  r.Form = TTermForm::Helium;
  r.n = n;
  r.t = t;
  return r;
}

// Adds one non-analytic term n Delta^b delta psi and the selected derivatives
// to r. Db, Db1, Db2 are Delta^b, Delta^(b-1), Delta^(b-2); theta, dDelta and
// ddDelta come from the term's a, beta, A and B, which rows often share, so
// the caller keeps them (and the exponential it prefers) across rows.
template <class Term>
inline void AddNonAnalyticTerm(const Term& k, long double delta, long double dm, long double dm2,
                               long double tm, long double q1, long double theta,
                               long double dDelta, long double ddDelta, long double Db,
                               long double Db1, long double Db2, long double psi, TPhiSelect sel,
                               TPhiResult& r) {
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

// A table prepared for evaluation: rows grouped by form, the distinct tau
// exponents collected so that each power is taken once per call. Built once
// per fluid; Evaluate allocates nothing.
class TResidualEquation {
 public:
  explicit TResidualEquation(std::span<const TResidualRow> rows);
  TPhiResult Evaluate(long double tau, long double delta, TPhiSelect sel) const;
  std::span<const TResidualRow> Rows() const { return rows_; }

 private:
  struct TTerm {
    long double n;
    int ti, d, c;  // c = 0: no exponential factor
  };
  struct TGauss {
    long double n;
    int ti, d;
    long double alpha, beta, gamma, eps;
  };
  // tau^t = (tau^(1/q))^m for the t that are multiples of 1/q, q in
  // {1, 2, 3, 4, 6, 8}; q = 0: through the logarithm.
  struct TTauPower {
    int q, m;
  };
  std::span<const TResidualRow> rows_;
  std::vector<long double> tauExps_;
  std::vector<TTauPower> tauPowers_;
  std::vector<TTerm> terms_;  // polynomial and exponential rows
  std::vector<TGauss> gauss_;
  std::vector<TResidualRow> nonAnalytic_;
  std::vector<int> naWholePower_;  // 2a - 2 when whole (Span and Wagner's a), else -1
  std::vector<TTerm> helium_;
  int maxD_ = 0, maxC_ = 0;
};

}  // namespace kyv
