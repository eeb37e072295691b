// The Haar-Gallagher-Kell equation of state of water: Helmholtz function,
// density solver, saturation and ice, for the "Steam" substances.

#include "substances/basic/steam/hgk_core.h"

#include <algorithm>
#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/basic/core/bracketed_root.h"

namespace kyv {

// Computes water properties from temperature and density as the sum of a base, a residual and an
// ideal-gas part, each left in the shared HGK record in units of RT or R. Callers that know the
// pressure solve for density first, and saturation adjusts the pressure until both phases have
// equal Gibbs energy. Below 273.15 K, ice correlations can take the liquid's place. The record
// remembers the state of its last evaluation, so code that reads it must first evaluate at its own
// state. The equation works in MPa and g/cm3, while the state functions deliver m3/kg and kJ/kg.
THGKCoefficients* HGKCoefficients = nullptr;
THGKShared HGK;

namespace {

constexpr Extended kR = 0.461522L;  // kJ/kg-K, also MPa cm3/g-K
constexpr Extended kT0 = 647.073L;
// Sits just under the 647.1422 K of the vapour-pressure equation, so that 1 - T/Tc stays positive
// (about 1.5e-7) where it is a divisor or takes a fractional power.
constexpr Extended kTcLimit = 647.1421L;

// Source: shared/data/hgk.txt (Haar, Gallagher and Kell 1984, NBS/NRC Steam Tables).
constexpr Extended kG[40] = {
    -530.62968529023L, 2274.4901424408L, 787.79333020687L, -69.830527374994L,
    17863.832875422L,  -39514.731563338L, 33803.884280753L, -13855.050202703L,
    -256374.3661326L,  482125.75981415L,  -341830.1696966L, 122231.56417448L,
    1179743.3655832L,  -2173481.0110373L, 1082995.216862L,  -254419.98064049L,
    -3137777.4947767L, 5291191.0757704L,  -1380257.7177877L, -251099.14369001L,
    4656182.6115608L,  -7275277.3275387L, 417742.46148294L, 1401635.8244614L,
    -3155523.1392127L, 4792966.6384584L,  409126.64781209L, -1362636.9388386L,
    696252.20862664L,  -1083490.0096447L, -227228.27401688L, 383654.8600066L,
    6883.3257944332L,  21757.245522644L,  -2662.794482977L, -70730.418082074L,
    -0.225L,           -1.68L,            0.055L,           -93.0L};
// The first 36 entries hold the density exponent less one; the last four, for the near-critical
// terms, hold the exponent itself.
constexpr int32_t kK[40] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4,
                            5, 5, 5, 5, 6, 6, 6, 6, 8, 8, 8, 8, 2, 2, 0, 4, 2, 2, 2, 4};
constexpr int32_t kL[40] = {2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7,
                            2, 3, 5, 7, 2, 3, 5, 7, 2, 3, 5, 7, 1, 4, 4, 4, 0, 2, 0, 0};
constexpr Extended kIdeal[18] = {
    19.730271018L,      20.9662681977L,      -0.483429455355L,    6.05743189245L,
    22.56023885L,       -9.87532442L,        -4.3135538513L,      0.458155781L,
    -0.047754901883L,   0.0041238460633L,    -0.00027929052852L,  1.4481695261e-05L,
    -5.6473658748e-07L, 1.6200446e-08L,      -3.303822796e-10L,   4.51916067368e-12L,
    -3.70734122708e-14L, 1.37546068238e-16L};
constexpr Extended kVP[8] = {-7.8889166L, 2.5514255L, -6.716169L, 33.239495L,
                             -105.38479L, 174.35319L, -148.39348L, 48.631602L};

THGKCoefficients& Coef() {
  EnsureHGKCoefficients();
  return *HGKCoefficients;
}

// No real temperature equals -999, so the next evaluation of each cached part has to recompute.
void InvalidateCaches() {
  HGK.BaseT = HGK.ResT = HGK.ResD = HGK.IdealT = -999;
}

// An n of zero or less gives 1, so callers that pass k - 2 need k to be at least 2.
Extended IntPow(Extended x, int32_t n) {
  Extended r = 1;
  for (int32_t i = 0; i < n; ++i) r *= x;
  return r;
}

}  // namespace

void InitHGKCoefficients(THGKCoefficients& c) {
  c.CritTermTemperatures = {640, 640, 641.6L, 270};
  c.CritTermDensities = {0.319L, 0.319L, 0.319L, 1.55L};
  c.CritTermTempWidths = {20000, 20000, 40000, 25};
  c.CritTermDensityWidths = {34, 40, 30, 1050};
  c.BaseBCoefficients = {0.7478629L, -0.3540782L, 0, 0, 0.007159876L, 0, -0.003528426L, 0, 0, 0};
  c.BaseVirialCoefficients = {1.1278334L, 0, -0.5944001L, -5.010996L, 0, 0.63684256L, 0, 0, 0, 0};
  for (int i = 0; i < 40; ++i) {
    c.ResidualCoefficients[i] = kG[i];
    c.ResidualDensityExponents[i] = kK[i];
    c.ResidualTemperatureExponents[i] = kL[i];
  }
  for (int i = 0; i < 18; ++i) c.IdealGasCoefficients[i] = kIdeal[i];
  for (int i = 0; i < 8; ++i) c.VaporPressureCoefficients[i] = kVP[i];
  // Base coefficients derived from an earlier table must not be reused with the one just filled
  // in.
  HGK.BaseT = 0;
}

void EnsureHGKCoefficients() {
  if (HGKCoefficients) return;
  HGKCoefficients = new THGKCoefficients;
  InitHGKCoefficients(*HGKCoefficients);
}

// Gives MPa from three ranges: over ice below 273.15 K, a short fit up to 314 K, and above that
// the eight-term equation, which reaches 22.064 MPa at 647.1422 K.
Extended SaturationPressureNBS(Extended t) {
  if (t < 273.15L) {
    const Extended lnT = LnChecked(t);
    if (t <= 0) return 0;
    return std::exp(-5674.5359L / t - 0.51523057L - 0.009677843L * t + 6.2215701e-07L * t * t +
                    2.0747825e-09L * t * t * t - 9.484024e-13L * t * t * t * t + 4.1635019L * lnT) /
           1000;
  }
  if (t <= 314) return 0.1L * std::exp(6.3573118L - 8858.843L / t + 607.56335L * std::pow(t, -0.6L));
  const auto& a = Coef().VaporPressureCoefficients;
  const Extended theta = t / 647.1422L;
  // The absolute value keeps the square root real above the critical temperature.
  const Extended w = std::fabs(1 - theta);
  const Extended rw = std::sqrt(w);
  Extended sum = 0, pw = w;  // w^((i+1)/2), i = 1..8
  for (int i = 0; i < 8; ++i) {
    // Even i takes whole powers and odd i half powers: i = 0, 1, 2 give w, w^1.5, w^2.
    const Extended term = (i % 2 == 0) ? pw : pw * rw;
    sum += a[i] * term;
    if (i % 2 == 1) pw *= w;
  }
  return 22.064L * std::exp(sum / theta);
}

// Returns T dP/dT in MPa, not dP/dT itself. It differentiates the eight-term equation at every
// temperature, even below 314 K where the pressure comes from another fit. T must stay under
// 647.1422 K because the terms are divided by 1 - T/Tc.
Extended SaturationPressureSlopeNBS(Extended t) {
  const auto& a = Coef().VaporPressureCoefficients;
  const Extended theta = t / 647.1422L;
  const Extended c = 1 - theta;
  Extended y[8], sum = 0;
  for (int i = 0; i < 8; ++i) {
    y[i] = a[i] * RealPower(c, (i + 2) / 2.0L);
    sum += y[i];
  }
  Extended slope = 0;
  for (int i = 0; i < 8; ++i) slope += (y[i] / c) * (0.5L - 0.5L * (i + 1) - 1 / theta);
  return 22.064L * std::exp(sum / theta) * slope;
}

Extended SublimationTemperatureNBS(Extended p) {
  // The sublimation pressure spans many decades below the triple point: the
  // secant runs on its logarithm and stops on a relative test, so that a
  // pressure far below 0.6 kPa gets its own temperature, not the start's.
  if (!(p > 0)) {
    Err.CalcErrorCode = kErrPressureBecameNegative;
    return 999;
  }
  const Extended lnP = std::log(p);
  auto f = [&](Extended t) { return std::log(SaturationPressureNBS(t)) - lnP; };
  auto missed = [](Extended miss) { return std::fabs(miss) >= 1e-13L && Err.CalcErrorCode <= 0; };
  // Below a few kelvin the correlation means nothing; keep the secant off zero.
  auto offZero = [](Extended trial, Extended last, int32_t) {
    // A step may at most halve the temperature: from 100 K, a trial of -20 K becomes 50 K.
    return std::max(trial, 0.5L * last);
  };
  Extended t = 258;
  if (!OpenSecant(f, 260, t, 40, missed, offZero)) Err.CalcErrorCode = kErrPropertyNoConvergence;
  return t;
}

Extended SaturationTemperatureNBS(Extended pKPa) {
  const Extended a = pKPa / 1000;
  if (a < 0) {
    Err.CalcErrorCode = kErrPressureBecameNegative;
    return 999;
  }
  // A pressure of exactly zero also goes this way, and the sublimation solver rejects it with an
  // error.
  if (a < 0.0006109L) return SublimationTemperatureNBS(a);
  if (a > 22.064L) {
    Err.CalcErrorCode = kErrAboveCritical;
    return 999;
  }
  // Adding ln 10 makes b the logarithm of ten times the pressure in MPa: at 0.1 MPa b is 0 and the
  // first guess is 372.83 K.
  const Extended b = LnChecked(a) + 2.302585L;
  Extended t = 372.83L + b * (22.7589L + b * (2.3819L + b * (0.24834L + 0.0193855L * b)));
  for (int i = 0; i < 12 && Err.CalcErrorCode <= 0; ++i) {
    // Holding t between these limits keeps the divisor 1 - T/Tc in the slope above zero.
    if (t < 273.15L) t = 273.15L;
    if (t > 647.1421L) t = 647.1421L;
    const Extended ps = SaturationPressureNBS(t);
    if (std::fabs(1 - ps / a) < 1e-5L) break;
    // A Newton step: the slope already contains the factor T, so the quotient is the relative
    // change of t.
    t = ((a - ps) / SaturationPressureSlopeNBS(t) + 1) * t;
  }
  if (Err.CalcErrorCode > 0) return 999;
  return t;
}

// Builds the reduced Gibbs energy g and the enthalpy h = -T dg/dT, then u = h - 1 and s = h - g.
// The powers run from tt^-3 to tt^12; the i = 6 term is constant and adds nothing to h.
void IdealGasFunctionsNBS(Extended t) {
  if (t == HGK.IdealT) return;
  const auto& c = Coef().IdealGasCoefficients;
  const Extended tt = t / 100, tl = std::log(tt);
  Extended g = -(c[0] / tt + c[1]) * tl;
  Extended h = c[1] + c[0] * (1 - tl) / tt;
  Extended e = 1 / (tt * tt * tt);  // tt^(i-6) for i = 3
  for (int i = 3; i <= 18; ++i) {
    g -= c[i - 1] * e;
    h += c[i - 1] * (i - 6) * e;
    e *= tt;
  }
  HGK.UI = h - 1;
  HGK.SI = HGK.UI - (g - 1);
  HGK.IdealT = t;
}

// b, B and their temperature derivatives depend on T alone, so the density iterations at one
// temperature compute them once.
void HGKBaseCoefficients(Extended t) {
  if (t == HGK.BaseT) return;
  const auto& p = Coef().BaseBCoefficients;
  const auto& q = Coef().BaseVirialCoefficients;
  Extended b = p[0] + p[1] * std::log(t / kT0), B = q[0];
  Extended db = p[1] / t, dB = 0;
  const Extended r = kT0 / t;
  Extended v = r;  // V_(i-1) = (T0/T)^(i-2) for i = 3
  for (int i = 3; i <= 10; ++i) {
    b += p[i - 1] * v;
    B += q[i - 1] * v;
    db -= (i - 2) * p[i - 1] * v / t;
    dB -= (i - 2) * q[i - 1] * v / t;
    v *= r;
  }
  HGK.b = b;
  HGK.B = B;
  HGK.dbdT = db;
  HGK.dBdT = dB;
  HGK.BaseT = t;
}

// Z is the base part of P/(rho R T) and dZdy its slope. The local ab is the Helmholtz energy over
// RT, UB is -T times its temperature derivative at fixed density, and SB follows from s = u - a.
// The logarithm needs y below 1.
void HGKBaseFunction(Extended d, Extended t) {
  HGKBaseCoefficients(t);
  const Extended b = HGK.b, B = HGK.B;
  const Extended y = b * d / 4, x = 1 - y;
  const Extended c = 4 * y * (B / b - 3.5L);
  const Extended num = 1 + 11 * y + 44.333333333333L * y * y;
  const Extended x3 = x * x * x;
  HGK.y = y;
  HGK.Z = num / x3 + c;
  HGK.dZdy = 3 * num / (x3 * x) + (11 + 88.666666666666L * y) / x3 + 4 * (B / b - 3.5L);
  const Extended ab = -std::log(x) - 43.333333333333L / x + 28.16666667L / (x * x) + c + 15.166666667L +
                      std::log(d * t * kR / 0.101325L);
  HGK.UB = -t * HGK.dbdT * (HGK.Z - 1 - d * B) / b - d * t * HGK.dBdT;
  HGK.SB = HGK.UB - ab;
}

// The density must be above zero, since both d and 1 - exp(-d) are divisors. Q0 becomes the
// residual share of the pressure and Q5 its density derivative; AR and UR are over RT, SR over R.
void HGKResidualFunction(Extended t, Extended d) {
  if (t == HGK.ResT && d == HGK.ResD) return;
  const auto& cf = Coef();
  const Extended rt = kR * t;
  const Extended e = std::exp(-d), q10 = d * d * e, q20 = 1 - e;
  Extended R[12], S[10];
  R[1] = 0;
  R[2] = q10;
  for (int j = 2; j < 11; ++j) R[j + 1] = R[j] * q20;
  S[1] = t / kT0;
  // S[j] is (T0/T)^(j-2), so S[2] is 1 and a term with l = 3 reads S[4] = (T0/T)^2.
  for (int j = 2; j < 10; ++j) S[j] = S[j - 1] * kT0 / t;
  Extended q0 = 0, q5 = 0, ar = 0, dadt = 0, qc = 0;
  const Extended twoOverD = 2 / d, eOverQ20 = e / q20;
  // Q20^k and 1/k by the density exponent, shared by the terms of each.
  Extended q20k[10], invK[10];
  q20k[0] = 1;
  for (int k = 1; k < 10; ++k) {
    q20k[k] = q20k[k - 1] * q20;
    invK[k] = Extended(1) / k;
  }
  Extended arSum = 0, dadtSum = 0;
  for (int i = 0; i < 36; ++i) {
    const Extended g = cf.ResidualCoefficients[i];
    const int k = cf.ResidualDensityExponents[i] + 1, l = cf.ResidualTemperatureExponents[i];
    const Extended q = g * R[k + 1] * S[l + 1];
    q0 += q;
    q5 += (twoOverD - (1 - eOverQ20 * (k - 1))) * q;
    const Extended gk = g * q20k[k] * invK[k];
    arSum += gk * S[l + 1];
    // The T derivative of (T0/T)^(l-1) is (1 - l)(T0/T)^l / T0, hence S one index higher and the
    // division by kT0 after the loop.
    dadtSum += gk * (1 - l) * S[l + 2];
  }
  ar = arSum / rt;
  dadt = dadtSum / kT0;
  for (int m = 0; m < 4; ++m) {
    const Extended g = cf.ResidualCoefficients[36 + m];
    if (g == 0) continue;
    const int k = cf.ResidualDensityExponents[36 + m], n = cf.ResidualTemperatureExponents[36 + m];
    const Extended tm = cf.CritTermTemperatures[m], rho = cf.CritTermDensities[m];
    const Extended beta = cf.CritTermTempWidths[m], alpha = cf.CritTermDensityWidths[m];
    Extended dd = d / rho - 1;
    // At the centre density n / dd would divide by zero, so the distance is held at 1e-10.
    if (std::fabs(dd) < 1e-10L) dd = 1e-10L;
    const Extended tr = t / tm - 1;
    const Extended dk2 = IntPow(dd, k - 2), dk1 = dk2 * dd, dk = dk1 * dd;
    const Extended f = std::exp(-alpha * dk) * IntPow(dd, n) * std::exp(-beta * tr * tr);
    // mm is the derivative of ln f with respect to dd, which makes gg equal to d^2 times df/dd
    // over rho: the term's share of the pressure before the factor g.
    const Extended mm = n / dd - k * alpha * dk1;
    const Extended gg = mm * d * d * f / rho;
    const Extended dr = d / rho;
    q5 += g * (gg * (twoOverD + mm / rho) - dr * dr * f * (n / (dd * dd) + k * (k - 1) * alpha * dk2));
    qc += g * gg;
    dadt -= 2 * g * beta * tr * f / tm;
    ar += f * g / rt;
  }
  HGK.SR = -dadt / kR;
  HGK.UR = ar + HGK.SR;
  HGK.AR = ar;
  HGK.Q0 = q0 + qc;
  HGK.Q5 = q5;
  HGK.ResT = t;
  HGK.ResD = d;
}

// Damped Newton search for the density at p and t. Below the critical temperature more than one
// density can satisfy p, so d0 decides whether the liquid or the vapour root is approached. After
// 31 passes it returns the last density without setting an error.
Extended HGKDensityFromPT(Extended p, Extended d0, Extended t, Extended& dpdd) {
  const Extended rt = kR * t;
  Extended dd = d0, dpd = 0;
  int32_t l = 0;
  while (true) {
    ++l;
    if (dd <= 0) dd = 1e-8L;
    if (dd > 1.9L) dd = 1.9L;
    HGKResidualFunction(t, dd);
    HGKBaseFunction(dd, t);
    const Extended pp = rt * dd * HGK.Z + HGK.Q0;
    dpd = rt * (HGK.Z + HGK.y * HGK.dZdy) + HGK.Q5;
    if (dpd <= 0 && l <= 10) {
      // A slope that is not positive lies in the unstable region between the phases. The trial
      // walks out on the side of its start: 0.5 becomes 0.51 for a liquid start, 0.1 becomes 0.098
      // for a vapour start.
      dd *= d0 >= 0.2967L ? 1.02L : 0.98L;
      continue;
    }
    // Enlarging the slope by a tenth shortens the steps, and the floor keeps the division finite
    // and forward where the isotherm is nearly flat.
    const Extended dpdx = std::max<Extended>(1.1L * dpd, 0.1L);
    const Extended dp = std::fabs(1 - pp / p);
    // In dense liquid a tiny density change moves the pressure a lot, so the relative test loosens
    // with the starting density.
    if (dp < 1e-8L || (d0 > 0.3L && dp < 1e-7L) || (d0 > 0.7L && dp < 1e-6L)) break;
    Extended x = (p - pp) / dpdx;
    if (x > 0.1L) x = 0.1L;
    if (x < -0.1L) x = -0.1L;
    dd += x;
    if (dd <= 0) dd = 1e-8L;
    if (l > 30) break;
  }
  dpdd = dpd;
  return dd;
}

// Returns u and h over RT and s over R; callers scale them back. The terms added to u in h amount
// to P/(rho R T).
void HGKThermoFunctions(Extended d, Extended t, Extended& u, Extended& h, Extended& s) {
  IdealGasFunctionsNBS(t);
  HGKResidualFunction(t, d);
  HGKBaseFunction(d, t);
  u = HGK.UB + HGK.UR + HGK.UI + 4328.455039L / t;
  h = u + HGK.Z + HGK.Q0 / (kR * t * d);
  s = HGK.SB + HGK.SR + HGK.SI - 7.6180802L;
}

namespace {
// P (MPa) and (dP/drho)_T (MPa cm3/g) at T and d.
Extended HGKPressure(Extended t, Extended d, Extended& dpdd) {
  HGKResidualFunction(t, d);
  HGKBaseFunction(d, t);
  const Extended rt = kR * t;
  dpdd = rt * (HGK.Z + HGK.y * HGK.dZdy) + HGK.Q5;
  return rt * d * HGK.Z + HGK.Q0;
}
// Internal energy in kJ/kg at T and d.
Extended HGKEnergy(Extended t, Extended d) {
  Extended u, h, s;
  HGKThermoFunctions(d, t, u, h, s);
  return u * kR * t;
}
}  // namespace

// The outputs are written even when the result is false, so callers must test it before using
// them.
bool HGKDerivedProperties(Extended t, Extended d, Extended& cp, Extended& cv, Extended& w) {
  InvalidateCaches();
  // Central differences in T at fixed density: the function is smooth there
  // on either side of the dome; 0.005 K keeps the truncation below 1e-8.
  const Extended dt = 0.005L;
  Extended dpdd, unused;
  cv = (HGKEnergy(t + dt, d) - HGKEnergy(t - dt, d)) / (2 * dt);
  const Extended dpdt = (HGKPressure(t + dt, d, unused) - HGKPressure(t - dt, d, unused)) / (2 * dt);
  HGKPressure(t, d, dpdd);
  InvalidateCaches();
  // MPa cm3/g is kJ/kg; T (dP/dT)^2 / (rho^2 dP/drho) likewise kJ/kg-K.
  cp = cv + t * dpdt * dpdt / (d * d * dpdd);
  // The factor 1000 turns kJ/kg into m2/s2, giving w in m/s.
  w = std::sqrt(1000 * cp / cv * dpdd);
  return std::isfinite(cp) && std::isfinite(cv) && std::isfinite(w) && cv > 0 && dpdd > 0;
}

// Returns the liquid minus the vapour Gibbs energy over RT. Positive dl and dv serve as starts, so
// each pass of the pressure loop continues from the last densities; zero selects a first guess,
// such as 0.99 g/cm3 for liquid at 300 K.
Extended HGKSaturationDensities(Extended t, Extended p, Extended& dl, Extended& dv) {
  // Close to the critical point the densities come from power laws instead of the solver. The zero
  // returned ends the caller's loop after one pass, with its pressure unchanged.
  if (t > 646.3L) {
    const Extended tl = std::min(t, kTcLimit);
    const Extended tau = 1 - tl / 647.1422L;
    dl = 0.32055176L + 1.3981L * std::pow(tau, 0.43822L);
    dv = 0.32356942L - 1.29490281L * std::pow(tau, 0.4282L);
    HGKResidualFunction(t, dv);
    HGKBaseFunction(dv, t);
    return 0;
  }
  HGKBaseCoefficients(t);
  Extended slope, u, h, s;
  dl = HGKDensityFromPT(p, dl > 0 ? dl : 1.11L - 0.0004L * t, t, slope);
  HGKThermoFunctions(dl, t, u, h, s);
  const Extended gl = h - s;
  dv = HGKDensityFromPT(p, dv > 0 ? dv : p / (kR * t), t, slope);
  if (dv < 5e-07L) dv = 5e-07L;
  HGKThermoFunctions(dv, t, u, h, s);
  return gl - (h - s);
}

void HGKSaturationPressure(Extended t, Extended& p, Extended& dl, Extended& dv) {
  p = SaturationPressureNBS(t);
  int32_t n = 0;
  Extended dg;
  do {
    ++n;
    dg = HGKSaturationDensities(t, p, dl, dv);
    const Extended dvol = 1 / dv - 1 / dl;
    // The pressure derivative of gl - gv is vl - vg, so this is a Newton step towards equal Gibbs
    // energies. It is skipped when the two volumes nearly coincide.
    if (std::fabs(dvol) > 1e-6L) p += dg * kR * t / dvol;
  } while (std::fabs(dg) >= 1e-6L && n <= 25 && Err.CalcErrorCode <= 0);
  if (n > 25) Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// In kJ/kg: at 273.15 K and almost no pressure the sum is about -333.4.
Extended IceEnthalpy(Extended t, Extended pMPa) {
  return -647.595L + 0.274292L * t + 0.002910583L * t * t + 1.083437e-06L * t * t * t +
         1.07e-06L * (pMPa * 1e6L);
}

// In kJ/kg-K; the pressure term vanishes at 101.325 kPa.
Extended IceEntropy(Extended t, Extended pMPa) {
  return 0.274292L * std::log(t) - 4.470727L + 0.00582198L * t + 1.625155e-06L * t * t +
         (7.43288e-10L * t - 2.49936e-08L) * (101.325L - pMPa * 1000);
}

void IceSaturationState(Extended t, Extended& p, Extended& v, Extended& u, Extended& h, Extended& s) {
  p = SaturationPressureNBS(t);
  v = 0.001070003L - 2.49936e-08L * t + 3.71611e-10L * t * t;
  h = IceEnthalpy(t, p);
  s = IceEntropy(t, p);
  u = h - 1000 * p * v;
}

// pKPa goes in and out: a value below the sublimation pressure is raised to it. Enthalpy and
// entropy are taken on the sublimation line, while v and u follow the actual pressure.
void IceStateAtPressure(Extended t, Extended& pKPa, Extended& psatMPa, Extended& v, Extended& h,
                        Extended& s, Extended& u) {
  Extended p = pKPa / 1000;
  v = 0.001070003L - 2.49936e-08L * t + 3.71611e-10L * t * t;
  psatMPa = SaturationPressureNBS(t);
  if (psatMPa > p) p = psatMPa;
  v *= 1 - (8.875L + 0.0165L * t) * 1e-5L * (p - psatMPa);
  h = IceEnthalpy(t, psatMPa);
  s = IceEntropy(t, psatMPa);
  u = h - p * v * 1000;
  pKPa = p * 1000;
}

namespace {
void FailSaturated(TSaturatedStates& o) {
  o.P = o.vf = o.vg = o.uf = o.ug = o.hf = o.hg = o.sf = o.sg = 999;
}
bool AllFinite(const TSaturatedStates& o) {
  for (Extended v : {o.P, o.vf, o.vg, o.uf, o.ug, o.hf, o.hg, o.sf, o.sg})
    if (!std::isfinite(v)) return false;
  return true;
}
}  // namespace

void SaturatedStatesNBS(Extended t, TSaturatedStates& o) {
  // The negated test also rejects a NaN temperature.
  if (!(t <= kTcLimit)) {
    Err.CalcErrorCode = kErrAboveCritical;
    FailSaturated(o);
    return;
  }
  InvalidateCaches();
  const Extended rt = kR * t;
  HGKBaseCoefficients(t);
  Extended p = 0, dl = 0, dv = 0;
  if (t < 273.15L) {
    // Below the triple point the solid takes the liquid's place: there is
    // no liquid-vapour equality of Gibbs energies to solve.
    Extended pKPa = -1;
    // Any pressure below the sublimation line is raised to it, so -1 kPa yields the ice state on
    // that line, with p set in MPa.
    IceStateAtPressure(t, pKPa, p, o.vf, o.hf, o.sf, o.uf);
    const Extended correction = std::clamp(1.0002355L + 0.000144734666L * t - 7.96709959e-7L * t * t -
                                               6.5253931e-8L * t * t * t,
                                           0.997L, 1.0001L);
    dv = 1000 * p / (0.461522L * t) * correction / 1000;  // g/cm3
  } else {
    HGKSaturationPressure(t, p, dl, dv);
  }
  if (Err.CalcErrorCode > 0) {
    FailSaturated(o);
    return;
  }
  Extended u, h, s, slope;
  if (t >= 273.15L) {
    // Above 646.3 K the power-law density is kept, because there it was not obtained from p.
    const Extended d = t <= 646.3L ? HGKDensityFromPT(p, dl, t, slope) : dl;
    HGKThermoFunctions(d, t, u, h, s);
    o.vf = 0.001L / d;
    o.uf = u * rt;
    o.hf = h * rt;
    o.sf = s * kR;
  }
  const Extended d = t < 273.15L ? dv : t <= 646.3L ? HGKDensityFromPT(p, dv, t, slope) : dv;
  HGKThermoFunctions(d, t, u, h, s);
  o.vg = 0.001L / d;
  o.ug = u * rt;
  o.hg = h * rt;
  o.sg = s * kR;
  o.P = 1000 * p;
  // A floating-point fault must not reach the solution as a NaN.
  if (!AllFinite(o)) {
    Err.CalcErrorCode = kErrAboveCritical;
    FailSaturated(o);
  }
}

// x marks the phase instead of a quality: -100 for ice or compressed liquid, 100 for the rest.
// With ice set, a pressure below the sublimation line still gives ice, at the raised pressure.
void SinglePhaseStateNBS(Extended pKPa, Extended t, Extended& u, Extended& h, Extended& s, Extended& v,
                         Extended& x, bool ice) {
  if (t < 273.15L && (ice || pKPa / 1000 >= SaturationPressureNBS(t))) {
    Extended psat;
    IceStateAtPressure(t, pKPa, psat, v, h, s, u);
    x = -100;
    return;
  }
  InvalidateCaches();
  const Extended p = pKPa / 1000, rt = kR * t;
  HGKBaseCoefficients(t);
  // From kTcLimit upwards ps keeps its 20000 MPa, so a fluid at ordinary pressures gets x = 100.
  // The start density is about 15 % above that of an ideal gas.
  Extended d0 = p / (0.4L * t), ps = 20000;
  // Far from the saturation line the phase is plain from the vapour-pressure
  // equation (within 0.1 % of the Gibbs-energy pressure), and the density
  // converges from the liquid start without the saturation iteration.
  const Extended psAux = t < kTcLimit ? SaturationPressureNBS(t) : 0;
  if (t < kTcLimit && t > 273.15L && p < 0.9L * psAux) {
    ps = psAux;
  } else if (t < kTcLimit && t > 273.15L && t < 600 && p > 1.1L * psAux) {
    ps = psAux;
    Extended slope;
    d0 = HGKDensityFromPT(psAux, 1.11L - 0.0004L * t, t, slope);
  } else if (t < kTcLimit) {
    Extended dl = 0, dv = 0;
    HGKSaturationPressure(t, ps, dl, dv);
    if (Err.CalcErrorCode > 0) {
      u = h = s = x = 0;
      return;
    }
    // Near the line the solved saturation pressure decides the phase, and a liquid needs the
    // liquid density as its start to reach the right root.
    if (p > ps) d0 = dl;
  }
  x = p > ps ? -100 : 100;
  Extended slope;
  Extended d = HGKDensityFromPT(p, d0, t, slope);
  // The solver's tolerance and walking direction depend on its start, so the second run applies
  // those that fit the density just found.
  d = HGKDensityFromPT(p, d, t, slope);
  v = 0.001L / d;
  Extended uu, hh, ss;
  HGKThermoFunctions(d, t, uu, hh, ss);
  u = uu * rt;
  h = hh * rt;
  s = ss * kR;
  if (!std::isfinite(u) || !std::isfinite(h) || !std::isfinite(s) || !std::isfinite(v))
    Err.CalcErrorCode = kErrAboveCritical;
}

}  // namespace kyv
