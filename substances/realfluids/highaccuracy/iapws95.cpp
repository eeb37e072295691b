// The IAPWS-95 Helmholtz energy of water and the IAPWS 1992 saturation
// equations, for "Steam_IAPWS".

#include "substances/realfluids/highaccuracy/iapws95.h"

#include <cmath>
#include <initializer_list>

#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {
namespace {

#include "substances/realfluids/highaccuracy/iapws95_coefficients.inc"

// 1995 digits of the ideal part's n1 and n2: the program's historical values.
constexpr long double kN0[9] = {0, -8.32044648483L, 6.68321052775L, 3.00632L, 0.012436L,
                                0.97315L, 1.2795L, 0.96956L, 0.24873L};
// Entries 0 to 3 are padding, so an index here and in kN0 is the term's own number: 4 to 8 pair an
// n with its gamma, while kN0[1] to kN0[3] belong to the linear and logarithmic terms.
constexpr long double kGamma0[9] = {0, 0, 0, 0, 1.28728967L, 3.53734222L, 7.74073708L,
                                    9.24437796L, 27.5075105L};

// Exponentials of arguments below -700 count as zero. exp(-700) is about 1e-304, far too small to
// show in a sum with the other terms.
constexpr long double kExpLimit = 700.0L;

}  // namespace

// Both tau and delta must be positive because of the logarithms. The mixed derivative is not
// computed even when selected: delta and tau occur in separate terms, so DT is zero and keeps its
// initial value.
TPhiResult IAPWS95Ideal(long double tau, long double delta, TPhiSelect sel) {
  TPhiResult r;
  if (sel.Value) r.Value = std::log(delta) + kN0[1] + kN0[2] * tau + kN0[3] * std::log(tau);
  if (sel.D) r.D = 1.0L / delta;
  if (sel.DD) r.DD = -1.0L / (delta * delta);
  if (sel.T) r.T = kN0[2] + kN0[3] / tau;
  if (sel.TT) r.TT = -kN0[3] / (tau * tau);
  if (sel.Value || sel.T || sel.TT) {
    for (int i = 4; i <= 8; ++i) {
      // With e = exp(-gamma tau), the derivative of ln(1 - e) is gamma e / (1 - e), written below
      // as gamma (1/om - 1). Differentiating once more gives -gamma^2 e / (1 - e)^2, which is why
      // TT is subtracted.
      const long double e = std::exp(-kGamma0[i] * tau);
      const long double om = 1.0L - e;
      if (sel.Value) r.Value += kN0[i] * std::log(om);
      if (sel.T) r.T += kN0[i] * kGamma0[i] * (1.0L / om - 1.0L);
      if (sel.TT) r.TT -= kN0[i] * kGamma0[i] * kGamma0[i] * e / (om * om);
    }
  }
  return r;
}

// Each group of terms first forms the term's value a, then gets every selected derivative by
// multiplying a by a factor from the logarithmic derivative. Nothing is evaluated by differences.
// The factors divide by delta and tau, so both must be greater than zero.
TPhiResult IAPWS95Residual(long double tau, long double delta, TPhiSelect sel) {
  TPhiResult r;
  // Integer powers by multiplication: delta up to 15, tau up to 50.
  long double dp[16], tp[51];
  dp[0] = 1.0L;
  for (int i = 1; i < 16; ++i) dp[i] = dp[i - 1] * delta;
  tp[0] = 1.0L;
  for (int i = 1; i < 51; ++i) tp[i] = tp[i - 1] * tau;
  const long double inv_d = 1.0L / delta, inv_t = 1.0L / tau;

  // Terms 1 to 7: exponents of tau are multiples of 1/8, one root serves all.
  const long double t8 = std::exp(std::log(tau) * 0.125L);
  for (const TPolyTerm& k : kPoly) {
    // Rounding recovers the exact count of eighths from the stored exponent: 0.875 gives 7 factors
    // of t8, and -0.5 gives 4 factors whose product is then inverted.
    const int eighths = static_cast<int>(std::lround(k.t * 8.0L));
    long double tt = 1.0L;
    const int m = eighths < 0 ? -eighths : eighths;
    for (int j = 0; j < m; ++j) tt *= t8;
    if (eighths < 0) tt = 1.0L / tt;
    const long double a = k.n * dp[k.d] * tt;  // the term's value
    const int d = k.d;
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * d * inv_d;
    if (sel.DD) r.DD += a * d * (d - 1) * inv_d * inv_d;
    if (sel.T) r.T += a * k.t * inv_t;
    if (sel.TT) r.TT += a * k.t * (k.t - 1.0L) * inv_t * inv_t;
    if (sel.DT) r.DT += a * d * k.t * inv_d * inv_t;
  }

  // Terms 8 to 51: exp(-delta^c), c in {1, 2, 3, 4, 6}; one exponential each.
  long double ec[7] = {0, 0, 0, 0, 0, 0, 0};
  // The test comes before the exponential: at delta = 3, delta^6 = 729 is over the limit and ec[6]
  // is 0, while ec[4] is still exp(-81). Index 5 is not used by the form and stays 0.
  for (int c : {1, 2, 3, 4, 6}) ec[c] = dp[c] > kExpLimit ? 0.0L : std::exp(-dp[c]);
  for (const TExpTerm& k : kExp) {
    const long double e = ec[k.c];
    if (e == 0.0L) continue;
    const long double a = k.n * dp[k.d] * tp[k.t] * e;
    const long double dc = k.c * dp[k.c];  // c delta^c
    const long double g = k.d - dc;        // delta d(ln term)/d delta
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * g * inv_d;
    // The second derivative needs delta dg/ddelta as well, which is -c^2 delta^c, or -c dc. For d
    // = c = 1 at delta = 1, g is 0 and the factor is -1, as the second derivative of x exp(-x)
    // gives.
    if (sel.DD) r.DD += a * (g * (g - 1.0L) - k.c * dc) * inv_d * inv_d;
    if (sel.T) r.T += a * k.t * inv_t;
    if (sel.TT) r.TT += a * k.t * (k.t - 1) * inv_t * inv_t;
    if (sel.DT) r.DT += a * g * k.t * inv_d * inv_t;
  }

  // Terms 52 to 54: Gaussian bells around the critical point.
  for (const TGaussTerm& k : kGauss) {
    const long double de = delta - k.eps, tg = tau - k.gamma;
    const long double arg = k.alpha * de * de + k.beta * tg * tg;
    // Far from the bell's centre the term and all its derivatives vanish together, so the whole
    // term can be skipped.
    if (arg > kExpLimit) continue;
    const long double a = k.n * dp[k.d] * tp[k.t] * std::exp(-arg);
    // gd and gt are the derivatives of ln(term) by delta and tau. A second derivative is then a
    // (gd^2 + dgd/ddelta), where dgd/ddelta = -d/delta^2 - 2 alpha; the tau side has the same
    // shape.
    const long double gd = k.d * inv_d - 2.0L * k.alpha * de;
    const long double gt = k.t * inv_t - 2.0L * k.beta * tg;
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * gd;
    if (sel.DD) r.DD += a * (gd * gd - k.d * inv_d * inv_d - 2.0L * k.alpha);
    if (sel.T) r.T += a * gt;
    if (sel.TT) r.TT += a * (gt * gt - k.t * inv_t * inv_t - 2.0L * k.beta);
    if (sel.DT) r.DT += a * gd * gt;
  }

  // Terms 55 and 56: non-analytic in the critical region. Both share a, beta,
  // A and B, so theta, Delta and its delta derivatives are computed once.
  // Every power of (delta-1)^2 below has a positive exponent, so delta = 1
  // stays finite.
  static_assert(kNonAnalytic[0].a == kNonAnalytic[1].a && kNonAnalytic[0].beta == kNonAnalytic[1].beta &&
                kNonAnalytic[0].A == kNonAnalytic[1].A && kNonAnalytic[0].B == kNonAnalytic[1].B);
  const long double dm = delta - 1.0L, tm = tau - 1.0L;
  const long double dm2 = dm * dm;
  const TNonAnalyticTerm& k0 = kNonAnalytic[0];
  const long double psi_c = -k0.C * dm2 - k0.D * tm * tm;
  // The costly shared part is skipped only when the damping factor of both terms is negligible.
  // Since one term may pass while the other does not, the loop tests each again with its own C and
  // D.
  if (psi_c >= -kExpLimit || -kNonAnalytic[1].C * dm2 - kNonAnalytic[1].D * tm * tm >= -kExpLimit) {
    const long double A = k0.A, B = k0.B, a = k0.a, beta = k0.beta;
    const long double inv2b = 1.0L / (2.0L * beta);
    long double q1 = 0, qa = 0, q1sq = 0;  // (dm^2)^(1/2b - 1), (dm^2)^(a - 1), (dm^2)^(1/b - 1)
    // At delta = 1 the logarithm has no finite value. The three powers then keep 0, which is their
    // limit for positive exponents.
    if (dm2 > 0) {
      const long double L = std::log(dm2);
      q1 = std::exp((inv2b - 1.0L) * L);
      qa = std::exp((a - 1.0L) * L);
      q1sq = q1 * q1 * dm2;
    }
    // Multiplying q1 by dm2 restores the full power (dm^2)^(1/(2 beta)). The reduced powers are
    // what the derivatives need, so they are the ones stored.
    const long double theta = -tm + A * q1 * dm2;
    const long double Delta = theta * theta + B * qa * dm2;
    // Q is dDelta/ddelta with the factor dm taken out. The second derivative is therefore Q + dm
    // dQ/ddelta, and the three added terms of ddDelta are that last product.
    const long double Q = A * theta * (2.0L / beta) * q1 + 2.0L * B * a * qa;
    const long double dDelta = dm * Q;  // dDelta/ddelta
    const long double ddDelta = Q + 4.0L * B * a * (a - 1.0L) * qa +
                                2.0L * A * A / (beta * beta) * q1sq +
                                A * theta * (4.0L / beta) * (inv2b - 1.0L) * q1;
    const long double lnDelta = Delta > 0 ? std::log(Delta) : 0.0L;
    for (const TNonAnalyticTerm& k : kNonAnalytic) {
      const long double psi_arg = -k.C * dm2 - k.D * tm * tm;
      if (psi_arg < -kExpLimit) continue;
      const long double psi = std::exp(psi_arg);
      long double Db = 0, Db1 = 0, Db2 = 0;  // Delta^b, Delta^(b-1), Delta^(b-2)
      // Delta is 0 at the critical point itself (delta = tau = 1). The powers then stay 0, so
      // neither the logarithm nor the divisions below see a zero.
      if (Delta > 0) {
        Db = std::exp(k.b * lnDelta);
        Db1 = Db / Delta;
        Db2 = Db1 / Delta;
      }
      AddNonAnalyticTerm(k, delta, dm, dm2, tm, q1, theta, dDelta, ddDelta, Db, Db1, Db2, psi, sel,
                         r);
    }
  }
  return r;
}

namespace {
// Multiply theta to the powers 1, 1.5, 3, 3.5, 4 and 7.5, where theta = 1 - T/Tc.
// IAPWS95SatPressure and ReducedSatPressureIAPWS both spell out these powers, so they must change
// together.
constexpr long double kA[6] = {-7.85951783L, 1.84408259L, -11.7866497L,
                               22.6807411L,  -15.9618719L, 1.80122502L};
// Multiply theta^(1/3) to the powers 1, 2, 5, 16, 43 and 110.
constexpr long double kB[6] = {1.99274064L,  1.09965342L,  -0.510839303L,
                               -1.75493479L, -45.5170352L, -674694.45L};
// Multiply theta^(1/6) to the powers 2, 4, 8, 18, 37 and 71.
constexpr long double kC[6] = {-2.0315024L,  -2.6830294L,  -5.38626492L,
                               -17.2991605L, -44.7586581L, -63.9201063L};
}  // namespace

long double IAPWS95SatPressure(long double T) {
  using namespace iapws95;
  // Above Tc theta would be negative and its square root undefined. At Tc the sum is 0, so the
  // formula meets this value without a jump.
  if (T >= kTc) return kPc;
  const long double th = 1.0L - T / kTc;
  const long double s = std::sqrt(th), th3 = th * th * th;
  const long double sum = kA[0] * th + kA[1] * th * s + kA[2] * th3 + kA[3] * th3 * s +
                          kA[4] * th3 * th + kA[5] * th3 * th3 * th * s;
  return kPc * std::exp(kTc / T * sum);
}

long double IAPWS95SatLiquidDensity(long double T) {
  using namespace iapws95;
  if (T >= kTc) return kRhoc;
  const long double th = 1.0L - T / kTc;
  const long double c = std::cbrt(th);  // theta^(1/3)
  const long double c2 = c * c, c5 = c2 * c2 * c, c16 = c5 * c5 * c5 * c;
  // The exponents add up: 16 + 16 + 5 + 5 + 1 = 43, and below 43 + 43 + 16 + 5 + 2 + 1 = 110.
  const long double c43 = c16 * c16 * c5 * c5 * c;
  const long double c110 = c43 * c43 * c16 * c5 * c2 * c;
  return kRhoc * (1.0L + kB[0] * c + kB[1] * c2 + kB[2] * c5 + kB[3] * c16 + kB[4] * c43 +
                  kB[5] * c110);
}

long double IAPWS95SatVaporDensity(long double T) {
  using namespace iapws95;
  if (T >= kTc) return kRhoc;
  const long double th = 1.0L - T / kTc;
  const long double h = std::sqrt(std::cbrt(th));  // theta^(1/6)
  const long double e2 = h * h, e4 = e2 * e2, e8 = e4 * e4, e18 = e8 * e8 * e2;
  // 18 + 18 + 1 = 37 and 37 + 18 + 8 + 8 = 71, in powers of theta^(1/6).
  const long double e37 = e18 * e18 * h, e71 = e37 * e18 * e8 * e8;
  return kRhoc * std::exp(kC[0] * e2 + kC[1] * e4 + kC[2] * e8 + kC[3] * e18 + kC[4] * e37 +
                          kC[5] * e71);
}

}  // namespace kyv

namespace kyv {

// Valid for a single-phase state. The denominator of the cp term is proportional to dP/drho at
// constant T, so cp grows without bound where that slope goes to zero, as at the critical point.
// At vanishing density the residual derivatives drop out and cp - cv becomes kRSpecific.
THeatCapacities IAPWS95HeatCapacities(long double T, long double rho) {
  using namespace iapws95;
  const long double tau = kTc / T, delta = rho / kRhoc;
  TPhiSelect isel;
  isel.TT = true;
  TPhiSelect rsel;
  rsel.D = rsel.DD = rsel.TT = rsel.DT = true;
  const TPhiResult i = IAPWS95Ideal(tau, delta, isel);
  const TPhiResult r = IAPWS95Residual(tau, delta, rsel);
  const long double cv = -tau * tau * (i.TT + r.TT);
  const long double num = 1.0L + delta * r.D - delta * tau * r.DT;
  const long double cp = cv + num * num / (1.0L + 2.0L * delta * r.D + delta * delta * r.DD);
  return {cp * kRSpecific, cv * kRSpecific};
}

}  // namespace kyv

namespace kyv {

namespace {
// Reduced vapour pressure Pr(Tr) and its derivative.
void ReducedSatPressureIAPWS(long double Tr, long double& Prc, long double& dPrc) {
  const long double th = 1.0L - Tr;
  const long double s = std::sqrt(th), th2 = th * th, th3 = th2 * th, th6 = th3 * th3;
  const long double S = kA[0] * th + kA[1] * th * s + kA[2] * th3 + kA[3] * th3 * s +
                        kA[4] * th3 * th + kA[5] * th6 * th * s;
  // Derivative of S by theta, term by term. Since dtheta/dTr = -1, the derivative of S/Tr by Tr is
  // -(S/Tr + Sp)/Tr, the factor used for dPrc.
  const long double Sp = kA[0] + 1.5L * kA[1] * s + 3.0L * kA[2] * th2 + 3.5L * kA[3] * th2 * s +
                         4.0L * kA[4] * th3 + 7.5L * kA[5] * th6 * s;
  Prc = std::exp(S / Tr);
  dPrc = -Prc * (S / Tr + Sp) / Tr;
}
}  // namespace

long double IAPWS95SatTemperature(long double P, int& error) {
  using namespace iapws95;
  const long double Pr = P / kPc;
  const long double b = 2.302585L * std::log(Pr) + 7.1226152L;
  long double Tr = 0.57602L + b * (0.042887L + b * (0.00368L + b * (0.0003837L + 3e-05L * b)));
  // The quartic only supplies a start. The bounds keep it between about 273.07 K and just below
  // Tc, where the square root of 1 - Tr is real; at P = Pc the quartic gives about 1.28 and the
  // start becomes 0.9996.
  if (Tr < 0.422L) Tr = 0.422L;
  if (Tr > 0.9996L) Tr = 0.9996L;
  for (int step = 0; step < 200; ++step) {
    long double Prc, dPrc;
    ReducedSatPressureIAPWS(Tr, Prc, dPrc);
    const bool met = std::fabs(Prc - Pr) / Pr < 8e-06L;
    // The step is taken on ln Pr against 1/Tr, which is almost a straight line, so few steps are
    // needed. The slope by 1/Tr is -Tr^2 dPrc/Prc, hence the plus sign.
    const long double invTr = 1.0L / Tr + (std::log(Prc) - std::log(Pr)) / (Tr * Tr * dPrc / Prc);
    // The step after the test is met costs nothing and takes the remaining
    // error (up to 2E-6 in T) down to rounding, so that the saturated ends
    // found from P agree with those found from T.
    Tr = 1.0L / invTr;
    // Keeps the next square root real. At P = Pc this cap still meets the test, with a miss of
    // about 7.86E-6 against 8E-6; at 1.001 Pc it cannot, and the loop runs out into error 210.
    if (Tr >= 1.0L) Tr = 0.999999L;
    if (met) return Tr * kTc;
  }
  error = 210;
  return Tr * kTc;
}

}  // namespace kyv
