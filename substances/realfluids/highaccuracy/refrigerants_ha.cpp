// R134a, R22, R32, R152a and R123 on their own high-accuracy equations, and
// the modified Benedict-Webb-Rubin form in Helmholtz terms that R123 brings.

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/mbwr_form.h"

namespace kyv {
namespace {

using L = long double;

// ---- R134a (Tillner-Roth and Baehr 1994) -------------------------------------

const THelmholtzTermTable kR134aResidual([] { return Join({
    PolynomialRows({0.05586817L, 0.498223L, 0.02458698L, 0.0008570145L, 0.0004788584L,
                    -1.800808L, 0.2671641L, -0.04781652L},
                   {-0.5L, 0, 0, 0, 1.5L, 1.5L, 2, 2}, {2, 1, 3, 6, 6, 1, 1, 2}),
    ExponentialRows({0.01423987L, 0.3324062L, -0.007485907L, 0.0001017263L, -0.5184567L,
                     -0.08692288L, 0.2057144L, -0.005000457L, 0.0004603262L, -0.003497836L,
                     0.006995038L, -0.01452184L, -0.0001285458L},
                    {1, 3, 5, 1, 5, 5, 6, 10, 10, 10, 18, 22, 50},
                    {5, 2, 2, 4, 1, 4, 1, 2, 4, 1, 5, 3, 10},
                    {1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4}),
}); });

// The first pair of lists is empty and the second is used, the reverse of R125 and R22. Each
// coefficient goes with the exponent at the same position.
const TIdealPlanckEinstein kR134aIdeal{-1.019535L, 9.047135L, -1.629789L, 0, {}, {},
                                       {-9.723916L, -3.92717L}, {-0.5L, -0.75L}};

// Plain functions around the tables, because the record takes function addresses. The other fluids
// below repeat this pair.
TPhiResult R134aIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR134aIdeal, tau, delta, sel); }
TPhiResult R134aResidual(L tau, L delta, TPhiSelect sel) { return kR134aResidual.Evaluate(tau, delta, sel); }

constexpr L kR134aTc = 374.18L;  // the ancillaries' own critical temperature

// The series in th is divided by T/Tc before the exponential, so T = 374.18 K returns 4059 kPa. At
// 0.8 of that (299.3 K) the series is -1.4179, the exponent -1.7723 and the pressure about 690
// kPa.
L R134aSatPressure(L T) {
  const L th = 1 - T / kR134aTc;
  return 4059.0L * std::exp((-7.686556L * th + 2.311791L * PositivePower(th, 1.5L) -
                             2.039554L * th * th - 3.583758L * th * th * th * th) /
                            (T / kR134aTc));
}

// A sum in kg/m3 rather than a multiple of the critical density. It ends at 518.2 at Tc, not at
// the record's 508, so the two must not be merged. At th = 0.2 the terms 518.2 + 517.0 + 166.2 +
// 0.9 give about 1202 kg/m3.
L R134aSatLiquidDensity(L T) {
  const L th = 1 - T / kR134aTc;
  return 518.2L + 884.13L * PositivePower(th, 1.0L / 3) + 485.84L * PositivePower(th, 2.0L / 3) +
         193.29L * PositivePower(th, 10.0L / 3);
}

L R134aSatVaporDensity(L T) {
  // The absolute value mirrors temperatures above Tc onto those below, so the fractional powers
  // get a non-negative base: 1 K above Tc yields the same density as 1 K below.
  const L th = std::fabs(1 - T / kR134aTc);
  return 516.86L * std::exp(-2.837294L * PositivePower(th, 1.0L / 3) -
                            7.875988L * PositivePower(th, 2.0L / 3) +
                            4.478586L * PositivePower(th, 0.5L) - 14.140125L * PositivePower(th, 2.25L) -
                            52.361297L * PositivePower(th, 5.5L));
}

// ---- R22 (Wagner, Marx and Pruss 1993) ---------------------------------------

const THelmholtzTermTable kR22Residual([] { return Join({
    PolynomialRows({0.2959920181L, -1.151392173L, 0.5259746924L, -0.6644393736L, 0.1723481086L,
                    -0.0001158525163L, 0.0003803104348L, 4.119291557e-06L},
                   {0, 1.5L, 0, 0.5L, 1.5L, 3, 0, 2.5L}, {1, 1, 2, 2, 2, 5, 7, 8}),
    ExponentialRows({-0.2267374456L, 0.01433024764L, -0.1392978541L, -0.11722214168L,
                     0.2003394173L, -0.20978574485L, 0.01284497611L, 0.001724693488L,
                     -0.0005663667308L, 1.485459957e-05L, -0.0005691734346L, 0.008341057068L,
                     -0.02526287501L, 0.001185506149L},
                    {2.5L, 3.5L, 1.5L, -0.5L, 0, 4, 6, 4, 2, 2, 12, 15, 18, 36},
                    {1, 3, 4, 5, 5, 1, 1, 9, 10, 12, 1, 3, 3, 6},
                    {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4}),
}); });

// Four terms, each made of one entry from either list at the same position; the empty lists at the
// end mean that R22 has no power terms.
const TIdealPlanckEinstein kR22Ideal{-11.88291821L, 8.09245192L, 3.00671581L, 0,
                                     {2.22706659L, 1.87129085L, 3.9321463L, 1.10074668L},
                                     {1.55580861L, 2.82862148L, 4.82421333L, 11.392964L},
                                     {},
                                     {}};

TPhiResult R22Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR22Ideal, tau, delta, sel); }
TPhiResult R22Residual(L tau, L delta, TPhiSelect sel) { return kR22Residual.Evaluate(tau, delta, sel); }

// Shared by the estimates below and by the record in R22(), so both refer to the same critical
// point.
constexpr L kR22Tc = 369.28L, kR22Pc = 4988.5L, kR22Rhoc = 520.0L;

L R22SatPressure(L T) {
  const L th = 1 - T / kR22Tc;
  return kR22Pc * std::exp((kR22Tc / T) *
                           (-7.12505905806L * th + 2.13594632671L * PositivePower(th, 1.5L) -
                            1.85470171486L * th * th - 3.18937899429L * PositivePower(th, 4.5L) +
                            7.65063249703L * PositivePower(th, 12.5L)));
}

// A multiple of the critical density, 520 kg/m3 at Tc. At th = 0.2 (295.4 K) the bracket is about
// 2.294, or 1193 kg/m3, a starting value that the record marks for refinement.
L R22SatLiquidEstimate(L T) {
  const L th = 1 - T / kR22Tc;
  return kR22Rhoc * (1 + 1.66782802662L * PositivePower(th, 1.0L / 3) +
                     1.10000518217L * PositivePower(th, 2.0L / 3) - 0.625414021491L * th +
                     0.573361957841L * PositivePower(th, 4.0L / 3) +
                     0.20527063112L * PositivePower(th, 13.0L / 3));
}

L R22SatVaporEstimate(L T) {
  const L th = 1 - T / kR22Tc;
  // The logarithm equals ln(1 - th), which starts as -th, so its coefficient 92.60 nearly cancels
  // the linear 90.55: near Tc about -2.05 th is left of the two. These coefficients can only be
  // changed as a set. The logarithm also requires T > 0.
  return kR22Rhoc * std::exp(-1.69481229867L * PositivePower(th, 1.0L / 3) -
                             2.25856327934L * PositivePower(th, 2.0L / 3) + 90.5505883904L * th +
                             33.6728099593L * th * th + 13.5492947722L * PositivePower(th, 7.0L / 3) +
                             38.956980898L * PositivePower(th, 11.0L / 3) +
                             17.6998069847L * std::pow(th, 8) + 92.6025375349L * std::log(T / kR22Tc));
}

// ---- R32 (Tillner-Roth and Yokozeki 1997) ------------------------------------

const THelmholtzTermTable kR32Residual([] { return Join({
    PolynomialRows({1.046634L, -0.5451165L, -0.002448595L, -0.04877002L, 0.03520158L,
                    0.00162275L, 2.377225e-05L, 0.029149L},
                   {0.25L, 1, -0.25L, -1, 2, 2, 0.75L, 0.25L}, {1, 2, 5, 1, 1, 3, 8, 4}),
    ExponentialRows({0.003386203L, -0.004202444L, 0.0004782025L, -0.005504323L, -0.02418396L,
                     0.4209034L, -0.4616537L, -1.200513L, -2.59155L, -1.400145L, 0.8263017L},
                    {18, 26, -1, 25, 1.75L, 4, 5, 1, 1.5L, 1, 0.5L},
                    {4, 4, 8, 3, 5, 1, 1, 3, 1, 2, 3}, {4, 3, 1, 4, 1, 2, 2, 1, 1, 1, 1}),
}); });

// The coefficients and exponents stand in separate lists of four, matched by position, so
// reordering one list alone would pair them wrongly.
const TIdealPlanckEinstein kR32Ideal{-8.258096L, 6.353098L, 3.004486L, 0,
                                     {1.160761L, 2.645151L, 5.794987L, 1.129475L},
                                     {2.2718538L, 11.914421L, 5.1415638L, 32.768217L},
                                     {},
                                     {}};

TPhiResult R32Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR32Ideal, tau, delta, sel); }
TPhiResult R32Residual(L tau, L delta, TPhiSelect sel) { return kR32Residual.Evaluate(tau, delta, sel); }

// Scales the three ancillaries only; the record in R32() repeats the number as a literal, so a
// change has to be made in both places.
constexpr L kR32Tc = 351.255L;

// Uses its own scale pressure of 5781.16 kPa, which is also the value at Tc. The record carries
// 5784 kPa, so this curve does not end exactly at the record's critical pressure.
L R32SatPressure(L T) {
  const L th = 1 - T / kR32Tc;
  return 5781.16L * std::exp((-7.44892L * th + 1.6886L * PositivePower(th, 1.5L) -
                              1.908L * PositivePower(th, 2.5L) - 2.81L * std::pow(th, 5)) /
                             (T / kR32Tc));
}

// Additive form in kg/m3 that starts from the critical 424. The leading exponent is 1/4, not the
// 1/3 of R134a and R22. At th = 0.2 (281 K) the terms sum to about 1028 kg/m3.
L R32SatLiquidDensity(L T) {
  const L th = 1 - T / kR32Tc;
  return 424 + 434.55L * PositivePower(th, 0.25L) + 1296.53L * PositivePower(th, 2.0L / 3) -
         777.49L * th + 366.84L * PositivePower(th, 5.0L / 3);
}

L R32SatVaporDensity(L T) {
  // Up to and including 220 K the vapor is treated as an ideal gas, p M / (R T), with kPa and
  // g/mol giving kg/m3 directly. At 220 K the pressure is about 93.8 kPa and the density about
  // 2.67 kg/m3.
  if (T <= 220) return R32SatPressure(T) * 52.024L / (8.314471L * T);
  const L th = 1 - T / kR32Tc;
  return 424 * std::exp(-1.969L * PositivePower(th, 1.0L / 3) - 2.0222L * PositivePower(th, 2.0L / 3) -
                        6.7409L * PositivePower(th, 4.0L / 3) - 27.479L * PositivePower(th, 11.0L / 3));
}

// ---- R152a: 26 terms with non-integer density exponents ----------------------

const THelmholtzTermTable kR152aResidual([] { return Join({
    PolynomialRows({3.27282477979913L, -5.25887189160385L, 0.84995106715852L,
                    -0.326056649432851L, 0.147973856820353L, 0.00463200609308586L},
                   {1, 1.5L, 3, 5, 0.5L, 1}, {1, 1, 1, 1, 2, 5}),
    ExponentialRows(
        {-0.018469303542179L, -0.529265795606284L, 1.39788588805247L, -0.826528289800619L,
         0.603238985406408L, 1.84020254678691e-10L, 0.019800063369089L, 0.0385227997762326L,
         -0.0354915684935072L, -0.000146266261800962L, 3.85244461907819e-05L,
         -9.30695615881793e-08L, 0.0079244330574841L, -0.0117773096693244L,
         0.0078085666143288L, -0.00335895387327679L, -9.05744836093298e-05L,
         0.00034863054677375L, 0.0167579895771929L, -0.0159255383659542L},
        {8, 1.4L, 3.1L, 5, 5.5L, 25.5L, 5.2L, 3.3L, 3.5L, 6.7L, 5.3L, 5.7L, 6.4L, 30, 28.4L, 8.2L,
         5.9L, 20.3L, 27.1L, 29.3L},
        {1.9L, 2.2L, 2.2L, 2.5L, 3, 3.3L, 4.4L, 4.9L, 5.3L, 6.6L, 9.7L, 13.1L, 4.6L, 4, 5.2L, 5.3L,
         13.3L, 11.9L, 4.1L, 4.1L},
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 5, 6, 6}),
}); });

// Three power terms with exponents -1, -2 and -3, and no entries in the first pair of lists.
const TIdealPlanckEinstein kR152aIdeal{-5.969835L, 7.421932L, 0.0434935L, 0, {}, {},
                                       {-5.56713L, 0.436101L, -0.0196281L}, {-1, -2, -3}};

TPhiResult R152aIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR152aIdeal, tau, delta, sel); }
TPhiResult R152aResidual(L tau, L delta, TPhiSelect sel) { return kR152aResidual.Evaluate(tau, delta, sel); }

// R152a() passes these on to the record too. The density is inverted there by Refrigerant, so it
// has to stay in kg/m3.
constexpr L kR152aTc = 386.41L, kR152aPc = 4519.8L, kR152aRhoc = 368.0L;

// The integers are twice the exponents, so the powers are 1, 1.5, 2, 4, 15.5 and 36. Dividing by
// 2.0L matters, since integer division would turn 3/2 into 1.
L R152aSatPressure(L T) {
  const L th = 1 - T / kR152aTc;
  constexpr int k[6] = {2, 3, 4, 8, 31, 72};
  // The huge last coefficient belongs to the 36th power. At 213 K, th is about 0.449 and that
  // power about 3e-13, so the term adds only about 4.4e-05. With a smaller exponent it would swamp
  // the series.
  constexpr L a[6] = {-7.45327148L, 2.15316333L, -1.65433092L, -2.95084968L, -208.908493L,
                      149204765.0L};
  L s = 0;
  for (int i = 0; i < 6; ++i) s += a[i] * PositivePower(th, k[i] / 2.0L);
  return kR152aPc * std::exp(kR152aTc / T * s);
}

// The integers are six times the exponents, which run from 2/3 to 13/6. The sum starts at 1 so
// that Tc returns the critical 368 kg/m3.
L R152aSatLiquidDensity(L T) {
  const L th = 1 - T / kR152aTc;
  constexpr int k[7] = {4, 6, 8, 9, 10, 12, 13};
  // The terms cancel heavily. At th = 0.2 the largest is about -1007, yet the sum is only 2.36, or
  // about 870 kg/m3. Rounding a coefficient in its fourth digit would already spoil the density.
  constexpr L b[7] = {45.3931906L, -490.92384L, 4905.17957L, -11257.9389L, 9146.18119L,
                      -3891.76428L, 1547.38314L};
  L s = 1;
  for (int i = 0; i < 7; ++i) s += b[i] * PositivePower(th, k[i] / 6.0L);
  return kR152aRhoc * s;
}

// Builds the logarithm of the reduced density and exponentiates it, so the result is positive and
// equals 368 kg/m3 at Tc, where the logarithm and all powers vanish.
L R152aSatVaporDensity(L T) {
  const L th = 1 - T / kR152aTc;
  constexpr int k[7] = {1, 3, 4, 5, 15, 58, 59};
  constexpr L c[7] = {-20.2698333L, -326.308568L, 480.243917L, -350.558489L, -128.120129L,
                      -1289618.49L, 1565212.8L};
  // Here the ratio is Tc/T, the inverse of the one in R22SatVaporEstimate, so this logarithm is
  // positive below Tc and its sign goes with the positive coefficient.
  L s = 107.600725L * std::log(kR152aTc / T) - 0.655407892L * PositivePower(th, 0.325L);
  // The exponent is (k + 1)/3, not k/3: k = 1 gives 2/3 and k = 59 gives 20. The table cannot be
  // swapped for one written for the plain thirds used elsewhere.
  for (int i = 0; i < 7; ++i) s += c[i] * PositivePower(th, (k[i] + 1) / 3.0L);
  return kR152aRhoc * std::exp(s);
}

// ---- R123 (Younglove and McLinden 1994) --------------------------------------

// B. A. Younglove and M. O. McLinden, J. Phys. Chem. Ref. Data 23 (1994) 731:
// the 32 constants b1-b32 of their modified Benedict-Webb-Rubin pressure
// equation (L, bar, mol, K; R = 0.0831451 L bar/(mol K), gamma = 1/rhoc^2,
// rhoc = 3.596417 mol/L = 550 kg/m3 at M = 152.93), integrated term by term into
// phi^r with Tc = 456.831 K. The rows agree with the Helmholtz rewriting of the
// same equation by Baehr and Tillner-Roth (1994); the pressure they give equals
// the b_i equation's within 1e-12 of rho R T.
const THelmholtzTermTable kR123Residual([] { return MbwrRows(
    {10.02426460951L, 0.280607659356L, -0.02068145205148L,
     -0.2843794314511L, 5.939281103209L, -9.36560389528L, 4.166607936753L,
     -1.740232929511L, 0.1770199053649L, -1.547216922605L, 1.618204955902L,
     2.889035293832L, -0.1184938747572L, 1.309522662089L, -1.173081037107L,
     -0.1281251319503L, -0.07860873875129L, -0.08160004993053L, 0.05364510543106L,
     -0.006800782119286L, 0.007012640821911L, -0.000901762397311L,
     7.989238691092L, -0.5479720681527L, -0.02068145205148L, 2.4914272182L,
     -0.2739860340764L, 0.2360018610659L, 0.5405282468302L, -0.06004575637764L,
     0.07866728702197L, 0.07080858702323L, -0.01501143909441L, 0.001822051976772L,
     0.003149785736069L, 0.007844555699191L, 0.0003644103953544L}); });

// a1 and a2 put h = 200 kJ/kg and s = 1 kJ/(kg K) on the saturated liquid at
// 273.15 K, the IIR reference state, with the residual part above.
const TIdealPlanckEinstein kR123Ideal{-13.2325937527L, 10.9480778689L, 1.04600632L, 0, {}, {},
                                      {-11.11598236L, 1.94307929L, -0.22430514L}, {-1, -2, -3}};

TPhiResult R123Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kR123Ideal, tau, delta, sel); }
TPhiResult R123Residual(L tau, L delta, TPhiSelect sel) { return kR123Residual.Evaluate(tau, delta, sel); }

// R and M serve the gas law in the vapor estimate as well as the record. The R here is 8.31451,
// while R152a uses 8.314471; each equation keeps the gas constant it is given.
constexpr L kR123Tc = 456.831L, kR123Pc = 3668.0L, kR123Rhoc = 550.0L, kR123R = 8.31451L,
            kR123M = 152.93L;

// Dividing by 1 - th is dividing by T/Tc. At Tc the series is zero and the result is 3668 kPa. The
// vapor estimate calls this function, so a change here carries over to it.
L R123SatPressure(L T) {
  const L th = 1 - T / kR123Tc;
  return kR123Pc * std::exp((-7.44755268L * th + 2.22205828L * PositivePower(th, 1.5L) -
                             1.90007722L * th * th - 3.19471827L * std::pow(th, 4) -
                             1.29982316L * PositivePower(th, 6.5L)) /
                            (1 - th));
}

// Has the same exponents as R125SatLiquidEstimate but its own coefficients. At th = 0.2 (365.5 K)
// the bracket is about 2.313, giving about 1272 kg/m3.
L R123SatLiquidEstimate(L T) {
  const L th = 1 - T / kR123Tc;
  return kR123Rhoc * (1 + 2.03212541L * PositivePower(th, 0.355L) +
                      0.615138615L * PositivePower(th, 2.0L / 3) - 0.78309375L * th +
                      0.953698023L * PositivePower(th, 4.0L / 3));
}

// Gas law corrected by Z, as for R125, but with a cubic in Tr inside F and the first power of Tr
// in the divisor, so the two functions cannot share coefficients.
L R123SatVaporEstimate(L T) {
  const L th = 1 - T / kR123Tc, Tr = T / kR123Tc;
  const L F = 1 + PositivePower(th, 0.355L) *
                      (19.3645723L - 61.8013768L * Tr + 68.0458573L * Tr * Tr - 26.4760176L * Tr * Tr * Tr);
  // About 0.2685. At Tc the factor before the cubic is zero, hence F = 1, Z = Zc, and the density
  // returned is the critical 550 kg/m3.
  const L Zc = kR123Pc * (1 / kR123Rhoc) * kR123M / (kR123R * kR123Tc);
  const L Ps = R123SatPressure(T);
  // As T falls, Ps/Pc goes to zero much faster than Tr, so Z tends to 1 and the estimate to the
  // ideal-gas density.
  const L Z = 1 + (Zc - 1) * F * (Ps / kR123Pc) / Tr;
  return Ps * kR123M / (kR123R * T * Z);
}

// ---- constants and models ----------------------------------------------------

THighAccuracyConstants Refrigerant(int number, L plotMin, L plotMax, L surfMin, L surfMax,
                                   L surfCoef, L surfExp, L R, L Tc, L Pc, L rhoc, L M, L Tmin,
                                   L Tmax, L Pmax) {
  // Accepts a critical density and hands on its reciprocal, as BasicConstants is given a critical
  // volume; passing a volume here would invert it twice. The surface tension gets a single
  // coefficient and a single exponent.
  THighAccuracyConstants k = BasicConstants(number, plotMin, plotMax, surfMin, surfMax, {surfCoef},
                                            {surfExp}, R, Tc, Pc, 1 / rhoc, M, Tmin, Tmax, Pmax);
  // Set for all five fluids here, so the four gas conductivity coefficients given to WithTransport
  // must suit this form.
  k.GasCondForm = 2;
  return k;
}

// Works on its own copy of k and returns it, so calls can be nested around Refrigerant. Only the
// transport fields are touched; the critical data and limits pass through.
THighAccuracyConstants WithTransport(THighAccuracyConstants k, L condMin, L condMax,
                                     std::initializer_list<L> cond, int forms, L viscMin,
                                     L viscMax, std::initializer_list<L> visc,
                                     std::initializer_list<L> core, std::initializer_list<L> rough) {
  k.GasCondTMin = condMin;
  k.GasCondTMax = condMax;
  // std::copy writes as many values as the list holds and checks no bounds. A list must not be
  // longer than its array, and a shorter one leaves the remaining entries as they were.
  std::copy(cond.begin(), cond.end(), k.GasCondCoef);
  // A combined two-digit code: R22 passes 11 and the other fluids 21. It has to match the
  // viscosity coefficients supplied in the same call.
  k.ViscosityForms = forms;
  k.GasViscTMin = viscMin;
  k.GasViscTMax = viscMax;
  std::copy(visc.begin(), visc.end(), k.GasViscCoef);
  std::copy(core.begin(), core.end(), k.CoreVolumeCoef);
  std::copy(rough.begin(), rough.end(), k.CondRoughness);
  return k;
}

// The constants are a static of their own, completed before the record that is built from them. No
// refinement arguments are passed, so FluidRecord's defaults apply to the density functions.
const THighAccuracyFluidData& R134a() {
  // The critical temperature here is 374.1799 K, while the ancillaries use 374.18 K. They are
  // separate on purpose of use: the record describes the fluid, the other scales the fitted
  // curves.
  static const THighAccuracyConstants k = WithTransport(
      Refrigerant(47, 220, 500, 170, 374.1L, 0.06015L, 1.2596L, 8.3144L, 374.1799L, 4059, 508,
                  102.032L, 169.85L, 455, 70000),
      230, 475, {-0.024142L, 0.00017633L, -1.6387e-07L, -6.7929e-13L}, 21, 230, 475,
      {-746310, 43317, 0.044895L, -0.013643L}, {50.74L, -7.48L, 0}, {1.74L, 0.74L});
  static const THighAccuracyFluidData d =
      FluidRecord("R134a", k, &R134aIdeal, &R134aResidual, &R134aSatPressure,
                  &R134aSatLiquidDensity, &R134aSatVaporDensity);
  return d;
}

// Both density functions are estimates, so the record is given TRefine::Always twice; the empty
// braces only hold the place of the argument before them.
const THighAccuracyFluidData& R22() {
  static const THighAccuracyConstants k = WithTransport(
      Refrigerant(57, 200, 500, 116, 369.28L, 0.061918L, 1.2348L, 8.31451L, kR22Tc, kR22Pc,
                  kR22Rhoc, 86.4686L, 116, 550.001L, 200000),
      220, 645, {-0.007L, 6e-05L, 0, 0}, 11, 220, 440, {6.1943e-07L, 0.000239551L, -0.00760574L, 0},
      {51.8L, -38.31L, 22.85L}, {1.62L, 0.44L});
  static const THighAccuracyFluidData d =
      FluidRecord("R22", k, &R22Ideal, &R22Residual, &R22SatPressure, &R22SatLiquidEstimate,
                  &R22SatVaporEstimate, {}, TRefine::Always, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& R32() {
  static const THighAccuracyConstants k = WithTransport(
      Refrigerant(37, 140, 400, 136.34L, 351.255L, 0.07216L, 1.252L, 8.3144L, 351.255L, 5784, 424,
                  52.024L, 136.34L, 435, 70000),
      190, 350, {0.00229059183L, 7.2935466e-06L, 1.26162096e-07L, -5.80680852e-11L}, 21, 190, 350,
      {575246.411L, 35421.9975L, 26.7145938L, -0.0503600143L}, {33.07L, -18.61L, 9.26L},
      {1.75L, 0.44L});
  static const THighAccuracyFluidData d =
      FluidRecord("R32", k, &R32Ideal, &R32Residual, &R32SatPressure, &R32SatLiquidDensity,
                  &R32SatVaporDensity);
  return d;
}

// The transport range starts at 160 K, below the 213 K limit of the equation, so these are two
// separate limits.
const THighAccuracyFluidData& R152a() {
  static const THighAccuracyConstants k = WithTransport(
      Refrigerant(58, 200, 425, 213, 386.41L, 0.059L, 1.221L, 8.314471L, kR152aTc, kR152aPc,
                  kR152aRhoc, 66.051L, 213, 433.01L, 20000),
      160, 440, {-0.014942L, 9.733e-05L, 0, 0}, 21, 160, 440, {-469100, 35962, 0, 0},
      {47.63L, -16.91L, 5.67L}, {1.65L, 0.75L});
  static const THighAccuracyFluidData d =
      FluidRecord("R152a", k, &R152aIdeal, &R152aResidual, &R152aSatPressure,
                  &R152aSatLiquidDensity, &R152aSatVaporDensity);
  return d;
}

// Marks both density functions for refinement, like R22. The last roughness coefficient is a given
// 0, which is written into the array like any other value.
const THighAccuracyFluidData& R123() {
  static const THighAccuracyConstants k = WithTransport(
      Refrigerant(17, 200, 500, 166, 456.831L, 0.05602L, 1.235L, kR123R, kR123Tc, kR123Pc,
                  kR123Rhoc, kR123M, 166, 525, 40000),
      220, 620, {-0.0011109L, 1.6959e-05L, 7.7341e-08L, -4.9502e-11L}, 21, 220, 620,
      {-390290, 35998, 5.0061L, -0.011163L}, {75.69L, -25.0L, 12.11L}, {1.55L, 0});
  static const THighAccuracyFluidData d =
      FluidRecord("R123", k, &R123Ideal, &R123Residual, &R123SatPressure, &R123SatLiquidEstimate,
                  &R123SatVaporEstimate, {}, TRefine::Always, TRefine::Always);
  return d;
}

}  // namespace

// Built on the first call, which also builds all five records. The pointers refer to statics and
// stay valid afterwards; a new fluid of this file becomes visible to callers only once it is added
// here.
const std::vector<const THighAccuracyFluidData*>& HighAccuracyRefrigerants() {
  static const std::vector<const THighAccuracyFluidData*> list{&R134a(), &R22(), &R32(), &R152a(),
                                                               &R123()};
  return list;
}

}  // namespace kyv
