// The equations and transport correlations of R23 and R125.

#include "substances/realfluids/highaccuracy/r23_r125.h"

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

namespace kyv {

using L = long double;

namespace {

// ---- R23 ---------------------------------------------------------------------

const THelmholtzTermTable kR23Residual([] { return Join({
    PolynomialRows({0.350093635099L, -1.31185838205L, -0.254118065769L, 0.104275296122L,
                    -0.205326997924L, 0.25604099375L, 0.0118078220087L, 0.000532850915621L,
                    0.000956700157221L, -1.18990410423e-06L},
                   {-0.14L, 1.49L, 2.41L, 0.05L, 1.59L, 2.04L, -0.27L, 2.76L, -0.06L, 3.25L},
                   {1, 1, 1, 2, 2, 2, 3, 4, 6, 8}),
    ExponentialRows({-0.180609172794L, 0.138077199166L, 0.0507828500811L, 0.0439772083175L,
                     -0.0723557234469L, 0.00256500006055L, 0.0263213487134L, 0.0139266509424L,
                     -0.0105325247813L, 0.001364756715L, -0.00592653649931L, -0.0644925101471L,
                     -0.022763518671L, 0.122367812706L, 0.0318153208563L, 0.0146725272055L,
                     -0.0923639585566L},
                    {5.36L, 5.28L, 4.23L, 3.35L, 6.93L, 8.48L, 6.01L, 3.34L, 7.1L, 5.46L, 16.06L,
                     19.37L, 10.81L, 22.79L, 34.95L, 9.94L, 29.16L},
                    {1, 2, 2, 3, 3, 6, 6, 7, 7, 10, 2, 3, 4, 4, 5, 5, 5},
                    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4}),
}); });

// The critical volume is in m3/kg, the reciprocal of the R125 convention below: 1 / 0.00190149 is
// about 525.9 kg/m3, which both density estimates use as their scale.
constexpr L kR23Tc = 299.2793L, kR23Pc = 4827.3L, kR23Vc = 0.0019014913396576936L,
            kR23M = 70.014L, kR23R = 8.31451L;

// Built from the same Tc, Vc, M and R as the estimates and the record, so a change to one of those
// constants moves the ideal part as well.
const TIdealReference kR23Ideal{kR23Tc, kR23Vc, kR23M, kR23R, 273.15L, 1.0L, 26632.36993L,
                                178.8420355L, true, false,
                                {1.787316L, -1.921431L, 1.158205L, -0.3272369L, 0.03550747L}};

// These two wrappers give the constant tables the plain function signature whose addresses R23()
// hands to FluidRecord. The selection passes through untouched, so the caller decides which
// derivatives are computed.
TPhiResult R23Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR23Ideal, tau, delta, sel); }
TPhiResult R23Residual(L tau, L delta, TPhiSelect sel) { return kR23Residual.Evaluate(tau, delta, sel); }

// Sums a series in th = 1 - T/Tc, divides it by T/Tc and scales the exponential by Pc, so T = Tc
// returns Pc itself. At 0.8 Tc (239.4 K) the series gives -1.3538, divided by 0.8 it is -1.6922,
// and the result is about 889 kPa.
L R23SatPressure(L T) {
  const L th = 1 - T / kR23Tc;
  // The ninth power is an integer power and keeps the sign of th. The 1.5 and 9.5 powers go
  // through the helper because std::pow of a negative base with a fractional exponent is NaN, and
  // th is negative above Tc.
  return kR23Pc * std::exp((-7.59491161941L * th + 3.45842471619L * PositivePower(th, 1.5L) -
                            3.60176406935L * th * th - 150.169057312L * std::pow(th, 9) +
                            174.72744916L * PositivePower(th, 9.5L)) /
                           (T / kR23Tc));
}

// Density in kg/m3 as a multiple of the critical one. The exponents run 1/3, 2/3, 1, 4/3, 5/3, and
// the long double divisor keeps them from truncating to integers. At th = 0.2 the sum is about
// 2.353, hence about 1238 kg/m3.
L R23SatLiquidEstimate(L T) {
  const L th = 1 - T / kR23Tc;
  constexpr L b[5] = {1.90560450477L, -2.61966653422L, 14.7887984695L, -22.1876621201L,
                      11.2876339094L};
  L s = 1;
  for (int i = 0; i < 5; ++i) s += b[i] * PositivePower(th, (i + 1) / 3.0L);
  return s / kR23Vc;
}

// The series is the logarithm of the reduced density, so the result stays positive whatever the
// sum.
L R23SatVaporEstimate(L T) {
  const L th = 1 - T / kR23Tc;
  constexpr int k[8] = {1, 2, 3, 10, 18, 19, 20, 21};
  // The last four coefficients largely cancel: magnitudes up to 20268 add up to about -80.
  // Shortening their digits would shift the exponent noticeably at large th.
  constexpr L c[8] = {-2.26918215108L, 0.873632889936L, -7.29149185458L, -33.7977378746L,
                      5561.74851072L, -18183.5762711L, 20267.5983245L, -7725.32259479L};
  L s = 0;
  for (int i = 0; i < 8; ++i) s += c[i] * PositivePower(th, k[i] / 3.0L);
  return std::exp(s) / kR23Vc;
}

// ---- R125 (Sunaga, Tillner-Roth, Sato and Watanabe 1998) ---------------------

const THelmholtzTermTable kR125Residual([] { return Join({
    PolynomialRows({0.12439224L, 0.27922179L, -1.1822597L, 0.23616512L, -0.01157181L},
                   {-0.5L, 0, 1.5L, 1.5L, 3}, {1, 2, 2, 3, 2}),
    ExponentialRows({-2.147964L, 1.225177L, 0.3391211L, -0.1667058L, -0.298138L, -0.0733275L,
                     -0.01995426L, 0.01260026L, -0.0637878L, 0.0001271747L, -0.0006322995L,
                     5.026962e-06L, 6.83311e-06L},
                    {1, 0.5L, 2.75L, 4, 3, 4, 23, 14, 3, -1, 2, 1.25L, 0.25L},
                    {1, 1, 3, 1, 1, 2, 3, 4, 4, 10, 8, 12, 15},
                    {1, 1, 1, 2, 1, 2, 3, 3, 2, 1, 1, 1, 2}),
}); });

// Filled by position. The two three-element lists belong together entry by entry, so a term has to
// be added to or removed from both.
const TIdealPlanckEinstein kR125Ideal{-12.9469L, 8.512891L, 4.911212L, 0,
                                      {6.856764L, 4.885985L, 3.292859L},
                                      {1.9757425L, 4.7965398L, 5.4932421L},
                                      {},
                                      {}};

TPhiResult R125Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR125Ideal, tau, delta, sel); }
TPhiResult R125Residual(L tau, L delta, TPhiSelect sel) { return kR125Residual.Evaluate(tau, delta, sel); }

// Given as a critical density, so the record below passes its reciprocal. M and Rhoc also convert
// density in R125Viscosity, where a change would alter the transport result too.
constexpr L kR125Tc = 339.165L, kR125Pc = 3618.0L, kR125Rhoc = 568.0L, kR125M = 120.022L,
            kR125R = 8.314471L;

// The divisor 1 - th is T/Tc again. At 0.8 Tc (271.3 K) the series gives -1.3942, the exponent is
// -1.7427 and the pressure about 633 kPa.
L R125SatPressure(L T) {
  const L th = 1 - T / kR125Tc;
  return kR125Pc * std::exp((-7.435645L * th + 1.341794L * PositivePower(th, 1.5L) -
                             3.367536L * th * th * th - 1.697153L * std::pow(th, 6)) /
                            (1 - th));
}

// Returns 568 kg/m3 at Tc and grows as T falls: at th = 0.2 the bracket is about 2.325, or 1321
// kg/m3.
L R125SatLiquidEstimate(L T) {
  const L th = 1 - T / kR125Tc;
  return kR125Rhoc * (1 + 1.887307L * PositivePower(th, 0.355L) + 1.28166L * PositivePower(th, 2.0L / 3) -
                      1.682786L * th + 1.34814L * PositivePower(th, 4.0L / 3));
}

// Gas law with a compressibility factor Z that is fitted between two limits. It depends on
// R125SatPressure, so refitting that function moves this one too. kPa times g/mol over J/mol gives
// kg/m3 without a conversion factor.
L R125SatVaporEstimate(L T) {
  const L th = 1 - T / kR125Tc, Tr = T / kR125Tc;
  const L Ps = R125SatPressure(T);
  // Zc is about 0.2711. At Tc, F = 1 and Ps = Pc, so Z equals Zc and the returned density is
  // exactly the critical 568 kg/m3.
  const L Zc = kR125Pc * (1 / kR125Rhoc) * kR125M / (kR125R * kR125Tc);
  const L F = 1 - 0.698842L * PositivePower(th, 0.355L) - 2.745433L * PositivePower(th, 0.71L) +
              2.288954L * th + 0.416675L * th * th;
  // At low temperature the correction fades and Z approaches 1, the ideal gas: at 172.52 K it is
  // already about 0.997.
  const L Z = 1 + (Zc - 1) * F * Ps / (kR125Pc * std::pow(Tr, 8));
  return Ps * kR125M / (kR125R * T * Z);
}

// The surface tension's range starts at the lowest temperature.
const THighAccuracyFluidData& R23() {
  // A function-local static: built on the first call, then shared by reference for the rest of the
  // run. The density functions are only estimates, and the record carries TRefine::Always twice.
  static const THighAccuracyFluidData d =
      FluidRecord("R23",
                  BasicConstants(49, 160, 400, 118.02L, kR23Tc, {0.06562L}, {1.29L}, kR23R, kR23Tc,
                                 kR23Pc, kR23Vc, kR23M, 118.02L, 475, 120000),
                  &R23Ideal, &R23Residual, &R23SatPressure, &R23SatLiquidEstimate,
                  &R23SatVaporEstimate, {false, true, false}, TRefine::Always, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& R125() {
  static const THighAccuracyFluidData d =
      FluidRecord("R125",
                  BasicConstants(73, 200, 400, 172.52L, kR125Tc, {0.0526L}, {1.24L}, kR125R,
                                 kR125Tc, kR125Pc, 1 / kR125Rhoc, kR125M, 172.52L, 440, 70000),
                  &R125Ideal, &R125Residual, &R125SatPressure, &R125SatLiquidEstimate,
                  &R125SatVaporEstimate, {}, TRefine::Always, TRefine::Always);
  return d;
}

}  // namespace

// Blends a dilute-gas viscosity with a dense-fluid one, weighted by powers of 1 - r and r. Density
// must stay below rho0 = 32.174 mol/L, where the dense term has its pole. At zero density only
// eta0 is left.
L R23Viscosity(L T, L rho) {
  constexpr L rho0 = 32.174L, kB = 1.380658e-23L;
  // True powers of L for either sign: below 243.91 K L is negative.
  const L Ln = std::log(T / 243.91L);
  // Collision integral as the exponential of a quartic in Ln. At 243.91 K, Ln is 0, omega is
  // exp(0.4425728) = 1.5567 and eta0 comes to about 12.24 uPa s.
  const L omega = std::exp(0.4425728L - 0.5138403L * Ln + 0.1547566L * Ln * Ln -
                           0.02821844L * Ln * Ln * Ln + 0.001578286L * Ln * Ln * Ln * Ln);
  const L eta0 = 0.3125L * 1e24L * std::sqrt(kR23M * kB * T / 1.8919101358112522e27L) /
                 (0.42781L * 0.42781L * omega);
  const L B = 0.1832L * rho0 * rho0 / (rho0 - rho);
  // The exponent rises without bound as rho nears rho0 and falls with temperature. At zero density
  // it is 0, and the weight of this term removes what remains.
  const L etaE = B * std::sqrt(T) * std::exp((rho / (rho0 - rho)) * 771.23L / (8.31451L * T));
  const L r = rho / rho0;
  // The weights need not add up to 1: at r = 0.5 each is 0.5^1.3163, about 0.40. Both parts are in
  // uPa s, and the last factor turns them into Pa s.
  return (eta0 * PositivePower(1 - r, 1.3163L) + etaE * PositivePower(r, 1.3163L)) * 1e-6L;
}

// Same blending scheme as R23Viscosity, but with its own pole density and exponent; the two rho0
// values are not interchangeable. The parts are in mW/(m K). At 300 K and zero density the result
// is 13.561 * 0.001, about 0.01356 W/(m K).
L R23Conductivity(L T, L rho) {
  constexpr L rho0 = 68.345L;
  const L lambda0 = 0.05366L * T - 2.537L;
  const L B = 0.14914L * rho0 * rho0 / (rho0 - rho);
  const L lambdaE = B * std::sqrt(T) * std::exp((rho / (rho0 - rho)) * 2508.58L / (8.31451L * T));
  const L r = rho / rho0;
  return (lambda0 * PositivePower(1 - r, 0.94215L) + lambdaE * PositivePower(r, 0.94215L)) * 0.001L;
}

// Adds a density-dependent excess to the dilute-gas value. Density must not be negative, since its
// square root is taken. At 250 K, Ts = 1 and omega is about 1.5925, so eta0 is about 1.095e-05 Pa
// s.
L R125Viscosity(L T, L rho) {
  const L Ts = T / 250;
  const L omega = 1.16145L * std::pow(Ts, -0.14874L) + 0.52487L * std::exp(-0.7732L * Ts) +
                  2.16178L * std::exp(-2.43787L * Ts);
  const L eta0 = 2.669579e-08L * std::sqrt(kR125M * T) / (0.515L * 0.515L * omega);
  // mol/L times g/mol is kg/m3, so rr is the reduced density: 4.7325 mol/L gives 1, where the
  // square-root term drops out.
  const L rr = rho * kR125M / kR125Rhoc;  // rho vc M = rho/rhoc
  // The trailing -1 makes the excess exactly zero at zero density, where both terms of the inner
  // exponent vanish.
  const L deta = 1e-7L * std::exp(-16.674402L + 2216.9228L / T) *
                 (std::exp(PositivePower(rho, 0.1L) * (17.25737L - 25584.315L / std::pow(T, 1.5L)) +
                           (rr - 1) * std::sqrt(rho) * (0.05567505L - 21.39703L / T + 24667.515L / (T * T))) -
                  1);
  return eta0 + deta;
}

// A quartic in density whose coefficients are linear in T, apart from the quadratic zero-density
// part. At 300 K and zero density it gives about 0.01393 W/(m K).
L R125Conductivity(L T, L rho) {
  const L r2 = rho * rho;
  return -0.00200919L + 3.30401e-05L * T + 6.69723e-08L * T * T + rho * (0.000423907L + 2.8267e-06L * T) +
         r2 * (0.00138085L - 1.87798e-06L * T) + r2 * rho * (-0.000171205L + 1.71075e-07L * T) +
         r2 * r2 * (7.21695e-06L + 8.19274e-11L * T);
}

// The pointers lead to function-local statics, so they stay valid after the call; callers must not
// delete them.
const std::vector<const THighAccuracyFluidData*>& HighAccuracyOwnTransportRefrigerants() {
  static const std::vector<const THighAccuracyFluidData*> list{&R23(), &R125()};
  return list;
}

}  // namespace kyv
