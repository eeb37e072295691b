// The English-unit correlations of water and ice behind "Water": vapour
// pressure, superheated steam and the saturated-state fits.

#include "substances/basic/water/water_correlations.h"

#include <algorithm>
#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/pair_inputs.h"

namespace kyv {

namespace {

// F; the saturated-vapour fit and the superheated equation at Ps agree here.
constexpr Extended kWaterHgSwitch = 450.326L;

Extended Tk(Extended t) { return (t - 32) / 1.8L + 273.15L; }
Extended TkSuperheat(Extended t) { return t / 1.8L + 255.38L; }
Extended TkVolume(Extended t) { return 0.5555556L * t + 255.38L; }
Extended Log10(Extended x) { return LnChecked(x) * 0.43429448L; }
Extended Pow10(Extended x) { return RealPower(10, x); }

// Horner's rule from the highest power down: c[0] is the constant term and n the number of
// coefficients, not the degree.
Extended Poly(const Extended* c, int n, Extended x) {
  Extended r = 0;
  for (int i = n - 1; i >= 0; --i) r = r * x + c[i];
  return r;
}

// 3206.182232 / 10^g of the Keenan-Keyes vapour-pressure equation.
Extended KeenanKeyesPressure(Extended tk) {
  // x is the distance below 647.27 K, where g is 0 and the pressure is 3206.18 psia. At 32 F, x =
  // 374.12 and g is about 4.558, which gives about 0.0887 psia.
  const Extended x = 647.27L - tk;
  const Extended g =
      (3.2437814L * x + 0.00586826L * x * x + 1.1702379e-08L * x * x * x * x) / (tk * (1 + 0.0021878462L * x));
  return 3206.182232L / Pow10(g);
}

// The superheated-steam equation of J. H. Keenan and F. G. Keyes, Thermodynamic
// Properties of Steam (Wiley, 1936): v = 4.55504 T/p + B (cm3/g, atm, K), with
// B = B0 + B0^2 g1 p/T + B0^4 g2 p^3/T^3 - B0^13 g3 p^12/T^12; h and s follow
// from B by integration over p at constant T.
struct TVirialTerms {
  // B1 is B0 - t dB0/dt, the form in which B0 enters the enthalpy integral. F1 and F2 collect the
  // temperature derivatives of the g1 and g2 terms, and Y = B0 p^2 / (2 t^2) is their common
  // pressure factor.
  Extended E, B0, B1, g1, g2, F1, F2, Y;
  // The third Keenan-Keyes term B3 = -B0^13 g3 p^12 / t^12, g3 = 3.635e-4 -
  // 6.768e64 / t^24, and t dB3/dt; at high pressure near saturation it is a
  // few per cent of v (4 % at 340 C) and tens of kJ/kg in h.
  Extended B3, TdB3;
};

// B3 and t dB3/dt of the third term, with t dB0/dt = B0 - B1.
void ThirdTerm(TVirialTerms& v, Extended t, Extended p) {
  // tdg3 is t dg3/dt. TdB3 is the product rule over the three factors that vary with t: B0^13, g3
  // and t^-12, in that order inside the bracket.
  const Extended tau = 1 / t, tau12 = std::pow(tau, 12), tau24 = tau12 * tau12;
  const Extended g3 = 3.635e-4L - 6.768e64L * tau24, tdg3 = 24 * 6.768e64L * tau24;
  const Extended b12 = std::pow(v.B0, 12), p12 = std::pow(p, 12);
  v.B3 = -b12 * v.B0 * g3 * tau12 * p12;
  v.TdB3 = -(13 * b12 * (v.B0 - v.B1) * g3 + b12 * v.B0 * tdg3 - 12 * b12 * v.B0 * g3) * tau12 * p12;
}

// Takes t in K and p in atm. The order matters: B0 and B1 feed F1, F2 and Y, and ThirdTerm reads
// both, so it comes last.
TVirialTerms Terms(Extended t, Extended p) {
  TVirialTerms v;
  v.E = 2641.62L * Pow10(80870 / (t * t)) / t;
  v.B0 = 1.89L - v.E;
  // 372420 is 2 ln(10) times the 80870 in E's exponent, from differentiating E; the two constants
  // must change together.
  v.B1 = 1.89L - v.E * (2 + 372420 / (t * t));
  v.g1 = 82.546L - 162460 / t;
  v.g2 = 0.21828L * t - 126970 / t;
  v.F1 = v.B0 * (162460 / t) - 2 * v.B1 * v.g1;
  v.F2 = 2 * v.B1 * v.g2 - v.B0 * (126970 / t);
  v.Y = v.B0 * p * p / (2 * t * t);
  ThirdTerm(v, t, p);
  return v;
}

}  // namespace

// Saturation pressure in psia from t in F: the Keenan-Keyes equation from 273.15 K up, a
// sublimation fit in kPa (times 0.14504) down to 100 K. Colder input is refused and returns 999, a
// number that callers can go on computing with, so they have to look at the error code.
Extended WaterSatPressure(Extended t) {
  const Extended tk = Tk(t);
  if (tk >= 273.15L) return KeenanKeyesPressure(tk);
  if (tk >= 100) {
    const Extended lnp = -5674.5359L / tk - 0.51523057L - 0.009677843L * tk + 6.2215701e-07L * tk * tk +
                         2.0747825e-09L * tk * tk * tk - 9.484024e-13L * tk * tk * tk * tk +
                         4.1635019L * LnChecked(tk);
    return std::exp(lnp) * 0.14504L;
  }
  RefuseTemperature(kErrTemperatureRange, "100 K to 273.15 K for ice", tk);
  return 999;
}

namespace {

// Far below the triple point the sublimation pressure falls by decades and
// the secant on p crawls: there the temperature is found on ln p, which is
// nearly linear in 1/T, inside the ice correlation's range.
Extended SublimationTemperature(Extended p, Extended tMinF) {
  // Needs p between the sublimation pressures at tMinF and at 32 F, which the caller's tests
  // ensure: then flo and fhi differ in sign and the root is bracketed. The start is the midpoint,
  // -123.8 F for a tMinF of -279.67 F. On failure t comes back with an error code pending.
  const Extended lnp = std::log(p);
  const auto f = [lnp](Extended t) { return std::log(WaterSatPressure(t)) - lnp; };
  const Extended flo = f(tMinF), fhi = f(32);
  Extended t = (tMinF + 32) / 2;
  if (Err.CalcErrorCode == 0 && SolveBracketed(f, tMinF, flo, 32, fhi, t)) return t;
  if (Err.CalcErrorCode == 0) Err.CalcErrorCode = kErrPropertyNoConvergence;
  return t;
}

}  // namespace

// Inverts WaterSatPressure by a secant on p, with a bracketed search on ln p as the fallback for
// ice. An error code already pending on entry keeps the loop from running, and the starting
// estimate is returned.
Extended WaterSatTemperature(Extended p) {
  static constexpr Extended c[8] = {101.74419L, 77.052576L, 11.951549L, 2.0562054L,
                                    0.42070502L, -0.068410987L, 0.0625368L, -0.0065948781L};
  // Below the sublimation pressure at 100 K, the bottom of the ice
  // correlation, no saturation temperature is served.
  constexpr Extended kTMinF = (100 - 273.15L) * 1.8L + 32;
  if (p > 0 && p < WaterSatPressure(kTMinF)) {
    SetError(kErrTemperatureRange, "100 K to 273.15 K for ice", "below 100 K", "");
    return 999;
  }
  // The stop test is absolute above 1 psia and relative below, where the
  // sublimation pressure falls by decades.
  const Extended tolerance = 1e-7L * std::min<Extended>(1, p);
  // The fit in log10 p starts the secant close to the root: at 1 psia the logarithm is 0 and t0 is
  // c[0], 101.74 F. At or below 0.0886 psia, about the pressure at 32 F, the start is -5 F, on the
  // ice side.
  Extended t0 = p <= 0.0886L ? -5 : Poly(c, 8, Log10(p));
  // Estimates beyond 705.44 F are returned as they are, without iteration and without an error.
  if (t0 > 705.44L) return t0;
  Extended f0 = WaterSatPressure(t0) - p, t1 = t0 - 2, tn = t0;
  int steps = 0;
  bool finished = false;
  while (Err.CalcErrorCode == 0 && steps <= 25 && !finished) {
    ++steps;
    const Extended f1 = WaterSatPressure(t1) - p;
    // The step is taken before the residual is tested, so the returned tn is one secant update
    // beyond the t1 that met the tolerance.
    tn = t1 - f1 * (t1 - t0) / (f1 - f0);
    if (std::fabs(f1) < tolerance) {
      finished = true;
    } else {
      t0 = t1;
      t1 = tn;
      f0 = f1;
    }
  }
  // Only pressures below that at 32 F, about 0.0887 psia, get the second search, since its bracket
  // ends there; other slow cases fall through to the no-convergence error.
  if (steps > 25 && Err.CalcErrorCode == 0 && p > 0 && p < WaterSatPressure(32))
    return SublimationTemperature(p, kTMinF);
  if (steps > 25) Err.CalcErrorCode = kErrPropertyNoConvergence;
  return tn;
}

// The value jumps by the heat of fusion at 32 F: the liquid fit gives nearly 0 Btu/lbm there and
// the ice fit about -143.35. An iteration that crosses 32 F meets this step.
Extended WaterSatLiquidEnthalpy(Extended t) {
  if (t < 32) return WaterIceEnthalpy(t);
  static constexpr Extended c[8] = {-32.459904L,   1.0249349L,     -0.00041497723L, 3.0776818e-06L,
                                    -1.2602857e-08L, 3.065808e-11L, -3.8340495e-14L, 1.9906834e-17L};
  return Poly(c, 8, t);
}

Extended WaterSatLiquidEntropy(Extended t) {
  if (t < 32) return WaterIceEntropy(t);
  static constexpr Extended c[8] = {0.515755L, 3.96796L, -4.59799L, 34.2517L,
                                    -60.7233L, -367.036L, 12035.9L, 123466};
  // The shift and scale keep the argument within about -0.11 to 0.11 between 32 F and 705 F, which
  // the large high-order coefficients depend on. At 360 F it is 0 and the entropy is c[0],
  // 0.515755 Btu/lbm-R.
  return Poly(c, 8, (t - 360) / 3100);
}

Extended WaterSatLiquidVolume(Extended t) {
  if (t < 32) {
    const Extended tk = Tk(t);
    // The ice fit is in m3/kg; 16.0188 turns it into ft3/lbm.
    return (0.001070003L - 2.49936e-08L * tk + 3.71611e-10L * tk * tk) * 16.0188L;
  }
  static constexpr Extended c[6] = {1.5852859L, 0.2603053L, -0.7238563L, 10.972684L, -25.342969L, 23.071255L};
  return Poly(c, 6, t / 1000) / 100;
}

// u = h - P v, with kWaterJ turning psia ft3/lbm into Btu/lbm. All three terms change to their ice
// branches below 32 F, so the result is then the energy of ice.
Extended WaterSatLiquidEnergy(Extended t) {
  return WaterSatLiquidEnthalpy(t) - WaterSatPressure(t) * WaterSatLiquidVolume(t) * kWaterJ;
}

Extended WaterIceEnthalpy(Extended t) {
  // pk is in kPa, as the ice fits work in SI; the division by 2.326 turns kJ/kg into Btu/lbm.
  const Extended tk = Tk(t), pk = WaterSatPressure(t) / 0.14504L;
  return (0.274292L * tk - 647.595L + 0.002910583L * tk * tk + 1.083437e-06L * tk * tk * tk + 1.07e-06L * pk) /
         2.326L;
}

Extended WaterIceEntropy(Extended t) {
  const Extended tk = Tk(t), pk = WaterSatPressure(t) / 0.14504L;
  // The pressure term is measured from 101.325 kPa and vanishes there; 0.238846 turns kJ/kg-K into
  // Btu/lbm-R.
  return (0.274292L * LnChecked(tk) + 1.625155e-06L * tk * tk + 0.00582198L * tk - 4.470727L +
          (101.325L - pk) * (7.43288e-10L * tk - 2.49936e-08L)) *
         0.238846L;
}

// Coefficients of the pressure series Z = 1 + B p + C p^2, with p in Pa and tk in K. The
// derivatives repeat the constants of B and C (2.5526e-06 is 1.47184e-09 times 1734.29), so a
// change to one must be carried into the other.
Extended WaterVirialB(Extended tk) { return 7e-09L - 1.47184e-09L * std::exp(1734.29L / tk); }
Extended WaterVirialBDeriv(Extended tk) { return 2.552597394e-06L * std::exp(1734.29L / tk) / (tk * tk); }
Extended WaterVirialC(Extended tk) { return 1.04e-15L - 3.35297e-18L * std::exp(3645.09L / tk); }
Extended WaterVirialCDeriv(Extended tk) {
  return 3.35297e-18L * 3645.09L * std::exp(3645.09L / tk) / (tk * tk);
}

Extended WaterSatVaporEnthalpy(Extended t) {
  const Extended tk = Tk(t);
  // The fit in ln P below follows the tables only up to about 600 psia (it is
  // 20 kJ/kg high at 300 C and 90 at 340 C); above the temperature where it
  // meets the superheated-vapour equation at the saturation pressure, that
  // equation gives hg, and the dome closes onto the superheated region.
  if (t >= kWaterHgSwitch) return WaterVaporEnthalpy(t, KeenanKeyesPressure(tk));
  if (tk >= 273.15L) {
    // The divisor belongs to the fit and is not exactly ln 10, so Log10 would shift the results.
    // At 1 psia l is 0 and hg is c[0], 1105.94 Btu/lbm.
    const Extended l = LnChecked(KeenanKeyesPressure(tk)) / 2.3059L;
    static constexpr Extended c[7] = {1105.9387L, 32.756807L,  4.6198474L,  0.20672996L,
                                      -0.5411693L, 0.49241362L, -0.17884885L};
    return Poly(c, 7, l);
  }
  const Extended p = 1000 * WaterSatPressure(t) / 0.14504L;
  static constexpr Extended c[6] = {1997.98L, 1.8035706L, 0.00036400463L, -1.4677622e-06L, 2.8726608e-09L,
                                    -1.7508262e-12L};
  const Extended h0 = Poly(c, 6, tk);
  return (h0 - 0.46152L * tk * tk * WaterVirialBDeriv(tk) * p + 0.5L * WaterVirialCDeriv(tk) * p * p) / 2.326L;
}

// Takes the pressure apart from the temperature, so it also serves vapour below saturation
// pressure: an ideal-gas part s0 - R ln p, with R = 0.46152 kJ/kg-K and p in Pa, then the virial
// corrections.
Extended WaterColdVaporEntropy(Extended t, Extended pPsia) {
  const Extended tk = Tk(t), p = 1000 * pPsia / 0.14504L;
  static constexpr Extended c[6] = {1.92703L, 0.0010959485L, -3.892708e-06L, 8.2520238e-09L, -8.0622878e-12L,
                                    3.0897984e-15L};
  const Extended s0 = Poly(c, 6, tk) + 1.7920705L * LnChecked(tk);
  const Extended b = WaterVirialB(tk), bd = WaterVirialBDeriv(tk);
  const Extended cc = WaterVirialC(tk), cd = WaterVirialCDeriv(tk);
  return (s0 - 0.46152L * LnChecked(p) - 0.46152L * (b + tk * bd) * p - 0.23076L * (cc + tk * cd) * p * p) *
         0.238846L;
}

// Above the ice range sg comes from the Clapeyron equation, sg = sf + (vg - vf) dP/dT, with the
// slope taken numerically from WaterSatPressure. A change to the vapour-pressure or volume
// equations therefore moves sg too.
Extended WaterSatVaporEntropy(Extended t) {
  const Extended ps = WaterSatPressure(t);
  if (t < 32) return WaterColdVaporEntropy(t, ps);
  Extended th = t + 0.1L;
  // Holds the upper point at 705.44 F. The quotient divides by the actual th - tl, so a shortened
  // step still gives a slope: at 705.40 F the interval is 0.14 F instead of 0.2 F.
  if (th > 705.44L) th = 705.44L;
  const Extended tl = t - 0.1L;
  const Extended vg = WaterVaporVolume(t, ps), vf = WaterSatLiquidVolume(t);
  // Within 0.1 F of the triple point a central quotient would reach the ice
  // branch of the vapour pressure: the three-point quotient above T instead.
  const Extended slope = tl < 32 ? (4 * WaterSatPressure(t + 0.1L) - 3 * ps - WaterSatPressure(t + 0.2L)) / 0.2L
                                 : (WaterSatPressure(th) - WaterSatPressure(tl)) / (th - tl);
  return (vg - vf) * slope * kWaterJ + WaterSatLiquidEntropy(t);
}

Extended WaterSatVaporEnergy(Extended t) {
  const Extended ps = WaterSatPressure(t);
  return WaterSatVaporEnthalpy(t) - ps * WaterVaporVolume(t, ps) * kWaterJ;
}

// A pressure refused by WaterSatTemperature arrives here as 999 and the property is still
// evaluated at it; only the pending error tells that the result means nothing.
Extended WaterSatVaporEnthalpyAtP(Extended p) { return WaterSatVaporEnthalpy(WaterSatTemperature(p)); }
Extended WaterSatVaporEntropyAtP(Extended p) { return WaterSatVaporEntropy(WaterSatTemperature(p)); }

// Volume in ft3/lbm from F and psia. Arguments outside the limits, among them a pressure of 0 that
// would be divided by, set the no-convergence code and return a placeholder of 1.
Extended WaterVaporVolume(Extended t, Extended p) {
  if (t > 10000 || p <= 0 || p > 14700) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return 1.0L;
  }
  const Extended tv = TkVolume(t);
  if (t < 32) {
    const Extended pa = 1000 * p / 0.14504L;
    return (1 + WaterVirialB(tv) * pa + WaterVirialC(tv) * pa * pa) * 461.52L * tv / pa * 16.0188L;
  }
  const Extended pa = p / 14.6959L;
  const Extended b0 = 1.89L - 2641.62L * Pow10(80870 / (tv * tv)) / tv;
  const Extended y = b0 * pa;
  // The same B as in Terms and ThirdTerm, written out a second time; its constants must match
  // theirs or the volume no longer agrees with h and s. At 212 F and 14.6959 psia, pa is 1, the
  // ideal term is 1699.75 cm3/g and b about -26.7, so v is about 26.80 ft3/lbm.
  const Extended b = b0 * (1 + y * (82.546L - 162460 / tv) / (tv * tv) +
                           y * y * y * (0.21828L * tv - 126970 / tv) / (tv * tv * tv * tv)) -
                     std::pow(b0, 13) * (3.635e-4L - 6.768e64L * std::pow(tv, -24)) * std::pow(pa / tv, 12);
  return (4.55504L * tv / pa + b) * 0.0160185L;
}

Extended WaterVaporEnthalpy(Extended t, Extended p) {
  const Extended tt = TkSuperheat(t);
  // Below about 31.986 F the pressure is ignored and the saturated value returned.
  // WaterSatVaporEnthalpy calls back into this method only from 450.326 F up, so the two cannot
  // call each other without end; moving either limit must keep them apart.
  if (tt < 273.15L) return WaterSatVaporEnthalpy(t);
  const Extended pa = p / 14.6959L;
  const TVirialTerms v = Terms(tt, pa);
  // The first four terms depend on temperature alone; the bracket is the integral of B - t dB/dt
  // over p. B3 grows as p^12, so its integral is B3 p / 13, hence the 13.
  return 775.596L + 0.63296L * tt + 0.000162467L * tt * tt + 47.3635L * Log10(tt) +
         0.043557L * (v.B1 * pa + v.Y * (v.B0 * (v.g1 + 2 * v.F2 * v.Y) - v.F1) + (v.B3 - v.TdB3) * pa / 13);
}

Extended WaterVaporEntropy(Extended t, Extended p) {
  const Extended tt = TkSuperheat(t);
  // Ideal-gas step from saturation at the same temperature: zero at p = Ps, and 0.0765 Btu/lbm-R
  // more at half that pressure.
  if (tt < 273.15L) return WaterSatVaporEntropy(t) - 0.110322222222222L * LnChecked(p / WaterSatPressure(t));
  const Extended pa = p / 14.6959L;
  const TVirialTerms v = Terms(tt, pa);
  const Extended q =
      ((v.B0 - v.B1) * pa + v.Y * (v.F1 + v.Y * v.B0 * (v.B0 * v.g2 - 2 * v.F2)) + v.TdB3 * pa / 13) / tt;
  return 0.809691L * Log10(tt) - 0.11022437331848L * LnChecked(pa) + 0.00018052L * tt - 11.4276L / tt -
         0.355579L - 0.0241983L * q;
}

Extended WaterVaporEnergy(Extended t, Extended p) {
  return WaterVaporEnthalpy(t, p) - p * WaterVaporVolume(t, p) * kWaterJ;
}

Extended WaterVaporTemperature(Extended h, Extended p) {
  // A straight-line first guess, for example 906 F for h = 1200 Btu/lbm, with the second point 2 F
  // above it.
  Extended t0 = 1.68L * h - 1110, r0 = h - WaterVaporEnthalpy(t0, p);
  Extended t1 = t0 + 2, r1 = h - WaterVaporEnthalpy(t1, p);
  bool bisected = false;
  // The bracket ends and the bisected flag carry over from one SecantStep to the next, so they
  // must live outside the loop.
  Extended fNeg = 0, xNeg = 0, fPos = 0, xPos = 0;
  int steps = 0;
  while (true) {
    ++steps;
    SecantStep(steps, t1, r1, bisected, fNeg, xNeg, fPos, xPos, r0, t0);
    r1 = h - WaterVaporEnthalpy(t1, p);
    // Convergence is judged by the change in temperature, not by the enthalpy residual. An error
    // raised in WaterVaporEnthalpy also ends the loop, and t1 is then returned with that error
    // pending.
    if (std::fabs(t1 - t0) < 1e-7L || steps > 25 || Err.CalcErrorCode > 0) break;
  }
  if (steps > 25) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return 1.0L;
  }
  return t1;
}

// Gives only the starting enthalpy for WaterVaporEnthalpyFromS, whose iteration sets the final
// accuracy.
Extended WaterEnthalpyEstimate(Extended s, Extended p) {
  const Extended l = Log10(p);
  if (s <= WaterSatVaporEntropyAtP(p)) {
    static constexpr Extended a[6] = {-4.7169141L, -10.049146L, -7.0532835L, -1.9473822L, 0.1175487L, -0.25473452L};
    static constexpr Extended b[6] = {561.46162L, 76.93328L, 12.117678L, 2.1291364L, 0.12850077L, 0.14437713L};
    // At constant pressure dh/ds is the absolute temperature, constant in the wet region, so h is
    // linear in s. At 1 psia l is 0 and the slope is 561.46, the saturation temperature in R; s =
    // 1.5 gives 837.5 Btu/lbm.
    return Poly(a, 6, l) + s * Poly(b, 6, l);
  }
  Extended z, a, d, e, f, h;
  if (p <= 10) {
    static constexpr Extended G[4] = {2.150098L, -0.25438439L, 0.000217448L, -0.00093986L};
    static constexpr Extended A[4] = {1223.2933L, -0.57781294L, 0.2303143L, -1.0434265L};
    static constexpr Extended D[4] = {820.09617L, -1.9634176L, 2.6069465L, -0.76847051L};
    static constexpr Extended E[4] = {895.12074L, -10.468214L, 7.0858389L, -10.321004L};
    static constexpr Extended F[4] = {547.70336L, 195.11068L, -313.48831L, 166.94769L};
    // z is the entropy measured from a pressure-dependent origin, and the other fits are the
    // coefficients of a polynomial in z. The local h is the z^4 coefficient, not an enthalpy, and
    // is used only between 10 and 450 psia.
    z = s - Poly(G, 4, l);
    a = Poly(A, 4, l);
    d = Poly(D, 4, l);
    e = Poly(E, 4, l);
    f = Poly(F, 4, l);
    h = 0;
  } else if (p <= 450) {
    static constexpr Extended G[6] = {2.3335568L, -0.3201163L, 0.086914914L, -0.056646879L, 0.018338725L,
                                      -0.002447789L};
    static constexpr Extended A[5] = {1357.2272L, 73.791077L, -75.924681L, 34.275666L, -6.0270154L};
    static constexpr Extended D[5] = {1144.6178L, 33.297322L, -26.451758L, 8.9579684L, -1.0968016L};
    static constexpr Extended E[5] = {993.78383L, 521.1334L, -506.58014L, 220.41684L, -37.982498L};
    static constexpr Extended F[5] = {1424.0878L, -1663.6047L, 1345.659L, -489.18341L, 73.075686L};
    static constexpr Extended H[5] = {3431.7851L, -7341.2575L, 5997.1054L, -2208.4202L, 297.74553L};
    z = s - Poly(G, 6, l);
    a = Poly(A, 5, l);
    d = Poly(D, 5, l);
    e = Poly(E, 5, l);
    f = Poly(F, 5, l);
    h = Poly(H, 5, l);
  } else {
    static constexpr Extended G[5] = {1.7066779L, 0.54400879L, -0.37780533L, 0.077093291L, -0.0054871968L};
    static constexpr Extended D[4] = {742.2428L, 661.0354L, -321.27928L, 53.456926L};
    static constexpr Extended E[4] = {-3491.438L, 4615.4327L, -1470.6537L, 145.94655L};
    static constexpr Extended F[4] = {34807.748L, -35596.564L, 12288.438L, -1388.0814L};
    z = s - Poly(G, 5, l);
    a = 1400;
    d = Poly(D, 4, l);
    e = Poly(E, 4, l);
    f = Poly(F, 4, l);
    h = 0;
  }
  return a + z * (d + z * (e + z * (f + z * h)));
}

// Goes from the estimated enthalpy to a temperature, corrects that temperature by a secant until
// the entropy matches s, then evaluates h there. If an error is pending after the first steps the
// loop is skipped, and the enthalpy at t0 is returned with the code still set.
Extended WaterVaporEnthalpyFromS(Extended s, Extended p) {
  Extended t0 = WaterVaporTemperature(WaterEnthalpyEstimate(s, p), p);
  Extended r0 = WaterVaporEntropy(t0, p) - s, t1 = t0 + 2, tn = t0;
  int steps = 0;
  bool finished = false;
  while (Err.CalcErrorCode == 0 && steps <= 25 && !finished) {
    ++steps;
    const Extended r1 = WaterVaporEntropy(t1, p) - s;
    tn = t1 - r1 * (t1 - t0) / (r1 - r0);
    finished = std::fabs(r1) < 1e-7L;
    r0 = r1;
    t0 = t1;
    t1 = tn;
  }
  if (steps > 25) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return 1.0L;
  }
  return WaterVaporEnthalpy(tn, p);
}

}  // namespace kyv
