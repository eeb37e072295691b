// n-pentane, hydrogen, carbon monoxide, n-hexane, isopentane, RC318 and
// propylene: older equation forms written as reduced Helmholtz energies,
// whose derivative slots are (partly) left to the engine's central
// differences. The analytic derivatives here serve the state relations.

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

namespace kyv {
namespace {

using L = long double;
using List = std::initializer_list<L>;

// sum a_i theta^(k_i / div) over a positive theta (0 for theta <= 0).
L PowerSum(L theta, List k, List a, L div) {
  // An empty coefficient list gives 0. With div = 2, the exponent entries 2, 5 and 22 mean
  // theta^1, theta^2.5 and theta^11.
  L s = 0;
  auto ki = k.begin();
  // The length of a ends the loop, and ki has no end test of its own, so k needs at least as many
  // entries as a.
  for (auto ai = a.begin(); ai != a.end(); ++ai, ++ki) s += *ai * PositivePower(theta, *ki / div);
  return s;
}

// The array behind a namespace-scope initializer_list lives as long as the list object, so the
// records below can pass it by value at any time after it is initialised.
const List kSurf125 = {1.25L, 2.25L, 3.25L};


// ---- n-pentane (Span and Wagner 2003) ----------------------------------------

constexpr L kPentaneM = 72.147L, kPentaneTc = 469.69L, kPentanePc = 3364,
            kPentaneVc = 1 / (3.182524394L * kPentaneM), kPentaneR = 8.315952424L;

// The lists in each block pair by position: coefficient, tau exponent, delta exponent, and for the
// second block the power of delta inside the exponential. The first row is thus 1.0968643098001
// tau^0.25 delta. An entry added to one list needs a partner in the others.
const THelmholtzTermTable kPentaneResidual([] { return Join({
    PolynomialRows({1.0968643098001L, -2.9988888298061L, 0.99516886799212L, -0.16170708558539L,
                    0.11334460072775L, 0.00026760595150748L},
                   {0.25L, 1.125L, 1.5L, 1.375L, 0.25L, 0.875L}, {1, 1, 1, 2, 3, 7}),
    ExponentialRows({0.40979881986931L, -0.040876423083075L, -0.38169482469447L,
                     -0.10931956843993L, -0.03207322332799L, 0.016877016216975L},
                    {0.625L, 1.75L, 3.625L, 3.625L, 14.5L, 12.0L}, {2, 5, 1, 4, 3, 4},
                    {1, 1, 2, 2, 3, 3}),
}); });

const TIdealReference kPentaneIdeal{kPentaneTc, kPentaneVc, kPentaneM, kPentaneR, 273.15L, 101.325L,
                                    328.016907988L * kPentaneM, 1.046156071L * kPentaneM, true, false,
                                    {6.212948L, -6.301861L, 3.180197L, -0.748372L, 0.06696589L}};

// This wrapper and the residual one below bind a fixed table to a plain function, because the
// fluid record takes function addresses and not table objects.
TPhiResult PentaneIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kPentaneIdeal, tau, delta, sel); }
TPhiResult PentaneResidual(L tau, L delta, TPhiSelect sel) { return kPentaneResidual.Evaluate(tau, delta, sel); }

L PentaneSatPressure(L T) {
  // The sum is the logarithm of p / kPentanePc times Tr, hence the division by Tr inside the
  // exponential. From kPentaneTc upwards PowerSum returns 0, so the result stays at kPentanePc,
  // 3364 kPa.
  const L th = 1 - T / kPentaneTc, Tr = T / kPentaneTc;
  return kPentanePc * std::exp(PowerSum(th, {2, 5, 7, 9, 10, 11, 12, 13, 20, 22},
                                        {-6.49204390961L, -95.7804465304L, 2780.31360207L,
                                         -73028.8680457L, 300469.345073L, -553408.429369L,
                                         506976.550422L, -189589.90573L, 16261.451717L,
                                         -10814.7045756L},
                                        2) /
                               Tr);
}
L PentaneSatLiquidDensity(L T) {
  const L th = 1 - T / kPentaneTc, Tr = T / kPentaneTc;
  // Exponents are thirds, so entry 3 is theta itself. Its coefficient 2240 and the logarithm's
  // 1465 are large terms of opposite effect that largely cancel near the critical point, so
  // shortening any coefficient would show up strongly in the result. At kPentaneTc the bracket is
  // 1 and the density about 229.6 kg/m3. The logarithm is not cut off above that temperature, so T
  // should not exceed it.
  const L est = (1 + PowerSum(th, {1, 2, 3, 5, 6, 7, 8, 24},
                              {13.9995767982L, -184.750302929L, 2240.19569936L, -8119.40056763L,
                               24013.5414022L, -27683.4937718L, 12984.0925773L, 1272.7465484L},
                              3) +
                 1465.12357453L * std::log(Tr)) /
                kPentaneVc;
  return est;
}
L PentaneSatVaporDensity(L T) {
  const L th = 1 - T / kPentaneTc, Tr = T / kPentaneTc;
  // The logarithm inside the exponential acts as a factor Tr^213.8, and the rising power terms
  // offset its steep fall. At kPentaneTc the exponent is 0, so this curve meets the liquid one at
  // 1 / kPentaneVc.
  const L est = std::exp(PowerSum(th, {1, 2, 4, 5, 6, 16},
                                  {-2.93698599331L, 28.9217068345L, 633.791955372L,
                                   -912.117380427L, 629.485161732L, 124.800010721L},
                                  3) +
                         213.825730139L * std::log(Tr)) /
                kPentaneVc;
  return est;
}

// Rows n delta^d tau^t of the listed exponents; from row firstExp on each
// carries exp(-gamma delta^2).
template <int N>
std::vector<THelmholtzTerm> PolyThenExpRows(List n, const L (&t)[N], const int (&d)[N],
                                            int firstExp, L gamma) {
  // N is deduced from both t and d, so the compiler rejects tables of unequal length. The
  // coefficient list has no such check and must hold at least N values, since nv is indexed up to
  // N - 1.
  std::vector<THelmholtzTerm> rows;
  const L* nv = n.begin();
  for (int i = 0; i < N; ++i) {
    // The cast is needed because brace initialisation does not allow an int variable to narrow to
    // long double. The members not listed keep their defaults, which is what the polynomial rows
    // rely on.
    THelmholtzTerm r{nv[i], t[i], static_cast<L>(d[i])};
    // firstExp is a zero-based index: with 22, rows 0 to 21 stay polynomial and row 22 is the
    // first to get the exponential.
    if (i >= firstExp) {
      r.c = 2;
      r.g = gamma;
    }
    rows.push_back(r);
  }
  return rows;
}

// ---- hydrogen and carbon monoxide: modified Benedict-Webb-Rubin, 40 rows -----

std::vector<THelmholtzTerm> Mbwr40(List n, L gamma) {
  // Rows 0 to 21 are polynomial. The other 18 form six groups with delta powers 0, 2, 4, 6, 8 and
  // 10, each with tau powers 3, 4 and 5. Coefficient lists must follow this order exactly.
  static constexpr L t[40] = {3, 4, 5, 0, 0.5L, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 1, 2, 3, 2, 2,
                              3, 3, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5};
  static constexpr int d[40] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7,
                                7, 8, 0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8, 10, 10, 10};
  // The 22 must match the split in the two tables above. Moving a row across that border without
  // changing it would give the row the wrong form.
  return PolyThenExpRows(n, t, d, 22, gamma);
}

constexpr L kH2M = 2.01594L, kH2Tc = 33.19L, kH2Pc = 1315.2L, kH2Vc = 1 / (14.936L * kH2M),
            kH2R = 8.31434L;

// Coefficients 23 to 25 are the first three with opposite sign. Both triples have delta power 0,
// so at zero density, where the exponential is 1, they cancel: -8.19 tau^3 + 8.19 tau^3 = 0.
// Without that the residual part would not vanish for the dilute gas, so change them only in
// pairs.
const THelmholtzTermTable kH2Residual([] { return Mbwr40(
    {-8.19267257565L, 0.130546404892L, -0.011540517276L, 0.0839918647516L, 1.33747820573L,
     -2.79507010112L, 0.482999102128L, -0.148739103766L, 0.025598353866L, -0.0541546874713L,
     0.37223474567L, 1.8938236094L, 0.00267165188522L, 0.116573604971L, -0.273795055848L,
     -0.0103129506212L, 0.0397065461542L, -0.0840274234789L, -0.0110411368495L,
     0.00104800406095L, 0.00902088706725L, -0.00129256450195L, 8.19267257565L,
     -0.130546404892L, 0.011540517276L, 5.66493981456L, -0.297031070059L, 0.0105554740466L,
     1.80209046818L, -0.135838960943L, 0.0394549979521L, 0.353263983498L, -0.0192814451572L,
     0.0120291028247L, 0.0416535430489L, -0.00440891835846L, -0.000980954445376L,
     0.0053460864973L, 0.000275654386288L, -0.000179444975323L},
    0.91464479L); });

// cp0/R of hydrogen as a sum of powers of T; the indefinite integrals carry no
// T0 terms, the constants of the equation absorb them.
TPhiResult H2Ideal(L tau, L delta, TPhiSelect sel) {
  // k and c pair by index, and the loop below uses the same fixed count of 17. The terms differ
  // hugely in size and sign, so the coefficients need all their digits.
  static constexpr L k[17] = {-7, -6, -5, -4, -3, -2, -1, 0, 0.5L, 1, 1.5L, 2, 2.5L, 3, 3.5L, 4, 5};
  static constexpr L c[17] = {12155215170.0L, -3639676270.0L, 433752654.0L, -23085817.38L,
                              -3868.09271L, 88240.13566L, -7858.708525L, 724.8020909L,
                              -184.2680629L, 21.8015504L, -1.305182L, 0.02100317522L,
                              0.002391160428L, -0.0001824054653L, 5.614956073e-06L,
                              -7.380331013e-08L, 6.63577552e-12L};
  // tau must be positive, since it divides here and its inverse goes into the logarithm. lnT is
  // taken once and reused for the 17 powers and both special cases.
  const L T = kH2Tc / tau, lnT = std::log(T);
  L S1 = 0, S2 = 0, cp = 0;
  for (int i = 0; i < 17; ++i) {
    const L pk = std::exp(k[i] * lnT);
    cp += c[i] * pk;
    // S1 is the integral of cp0/R over T. T^k integrates to T^(k+1)/(k+1), so k = 1 gives c T^2/2.
    // For k = -1 that divisor would be 0, and the integral is the logarithm instead.
    S1 += k[i] == -1 ? c[i] * lnT : c[i] * pk * T / (k[i] + 1);
    // S2 is the integral of cp0/(R T), whose terms are T^k/k, so here k = 0 is the logarithmic
    // case. The exact comparisons are sound because the exponents are literals that long double
    // holds exactly.
    S2 += k[i] == 0 ? c[i] * lnT : c[i] * pk / k[i];
  }
  // The reference state is 273.15 K and 100 kPa. The ideal-gas density there, P M / (R T), is
  // about 0.0888 kg/m3, and times kH2Vc it gives a delta0 of about 0.00295.
  const L tau0 = kH2Tc / 273.15L, delta0 = 100 * kH2M * kH2Vc / (kH2R * 273.15L);
  TPhiResult r;
  if (sel.Value)
    r.Value = std::log(delta * tau0 / (delta0 * tau)) + 85119.5401409L * kH2M * tau / (kH2R * kH2Tc) +
              4854.9269425L * kH2M / kH2R - 1 + tau / kH2Tc * S1 - S2;
  // The ideal part depends on density only through log(delta), so these two derivatives hold no
  // temperature terms. delta must be above 0.
  if (sel.D) r.D = 1 / delta;
  if (sel.DD) r.DD = -1 / (delta * delta);
  // cp does not appear because its two contributions cancel: differentiating tau / kH2Tc * S1
  // yields -cp / tau beside S1 / kH2Tc, and differentiating -S2 yields +cp / tau.
  if (sel.T) r.T = -1 / tau + 85119.5401409L * kH2M / (kH2R * kH2Tc) + S1 / kH2Tc;
  // Differentiating r.T once more turns S1 / kH2Tc into -cp / tau^2, and the -1 / tau term adds 1
  // / tau^2. With cp0/R = 2.5 the result is -1.5 / tau^2, minus the reduced isochoric heat
  // capacity over tau^2.
  if (sel.TT) r.TT = (1 - cp) / (tau * tau);
  return r;
}
TPhiResult H2Residual(L tau, L delta, TPhiSelect sel) { return kH2Residual.Evaluate(tau, delta, sel); }

L H2SatPressure(L T) {
  // The fit yields the base-ten logarithm of the pressure in kgf/cm2. The factor 0.0980665
  // converts to MPa and 1000 to kPa. At 20.39 K the exponent is about 0.0142, giving about 101.3
  // kPa. Neither kH2Tc nor kH2Pc enters, so editing those constants does not move this curve.
  return 1000 * 0.0980665L * std::pow(10.0L, 2.39188L * std::log10(T) - 31.875L / T - 1.55447L);
}
L H2SatLiquidDensity(L T) {
  const L th = 1 - T / kH2Tc;
  // Entries 1, 2, 7, 8 and 13 are theta to the 1/3, 2/3, 7/3, 8/3 and 13/3. At kH2Tc only the
  // leading 1 remains, which gives the critical density of about 30.11 kg/m3.
  const L est = (1 + PowerSum(th, {1, 2, 7, 8, 13},
                              {-0.841394940612L, 11.6941393521L, 67.4641667138L, -63.0249040161L,
                               25.0557785236L},
                              3) +
                 14.3206090372L * std::log(T / kH2Tc)) /
                kH2Vc;
  return est;
}
L H2SatVaporDensity(L T) {
  const L th = 1 - T / kH2Tc;
  // The logarithm is of T / kH2Tc, negative below the critical point, so its positive coefficient
  // lowers the vapour density as T falls.
  const L est = std::exp(PowerSum(th, {1, 2, 5, 7, 8},
                                  {-2.27912156592L, 6.59030793592L, 33.5285216643L,
                                   -60.9981076232L, 50.9130284218L},
                                  3) +
                         18.9076223862L * std::log(T / kH2Tc)) /
                kH2Vc;
  return est;
}

constexpr L kCOM = 28.001L, kCOTc = 132.8L, kCOPc = 3493.5L, kCOVc = 1 / (10.85L * kCOM),
            kCOR = 8.31431L;

// The row order and the sign pairing are those of hydrogen: entries 23 to 25 negate the first
// three, here starting with 17.2096587419 against -17.2096587419.
const THelmholtzTermTable kCOResidual([] { return Mbwr40(
    {-17.2096587419L, -3.52587374754L, 0.464676374273L, 1.154329895L, -2.5329131347L,
     1.71207329605L, -1.605078802L, 0.0959218184634L, -0.0282508936457L, 0.55275630753L,
     -1.35534293566L, 6.23269136678L, 0.0153303374625L, 0.071568593971L, -0.0613955346596L,
     -0.000764694337181L, -0.0381073679928L, -0.267885090951L, 0.0280009893044L,
     -0.00393677578401L, 0.0286062461922L, -0.00408503531555L, 17.2096587419L,
     3.52587374754L, -0.464676374273L, 12.7558323746L, 2.81088731689L, -0.464676373837L,
     3.79591453245L, 1.40544365712L, -0.168541832724L, 0.957601845354L, 0.248955844623L,
     -0.0561806108551L, 0.0534589321097L, 0.0622389610974L, 0.00511501336085L,
     0.0207792309235L, -0.000242503669185L, 0.00102300267121L},
    1.0L); });

const TIdealReference kCOIdeal{kCOTc, kCOVc, kCOM, kCOR, 298.15L, 101.325L, 8141.65L, 197.3312L, false,
                               false, {1.0394L, 4.6275e-06L, -5.7057e-08L, 1.2025e-10L, -5.5409e-14L}};

TPhiResult COIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kCOIdeal, tau, delta, sel); }
TPhiResult COResidual(L tau, L delta, TPhiSelect sel) { return kCOResidual.Evaluate(tau, delta, sel); }

L COSatPressure(L T) {
  const L th = 1 - T / kCOTc;
  // Halves again, so 25 means theta^12.5. At 81.6 K theta is about 0.386, the sum about -2.18 and
  // the exponent after division by the reduced temperature about -3.54, which gives about 101 kPa.
  return kCOPc * std::exp(PowerSum(th, {2, 3, 4, 13, 25},
                                   {-6.27000552237L, 1.799270908L, -1.16588167897L,
                                    -9.27630581077L, 186.20242319L},
                                   2) /
                          (T / kCOTc));
}
L COSatLiquidDensity(L T) {
  const L th = 1 - T / kCOTc;
  // With no logarithm here, the expression settles at the critical density, about 303.8 kg/m3,
  // from kCOTc upwards.
  const L est = (1 + PowerSum(th, {1, 2, 3, 5, 6, 7},
                              {-2.93727295676L, 38.0209920513L, -92.2665713853L, 329.828706832L,
                               -479.216543175L, 212.98817665L},
                              3)) /
                kCOVc;
  return est;
}
L COSatVaporDensity(L T) {
  const L th = 1 - T / kCOTc;
  // The lowest power is theta^(4/3), so close to the critical point the logarithm term, nearly
  // -96.9 theta, is joined by slower-starting corrections of similar size.
  const L est = std::exp(PowerSum(th, {4, 5, 6}, {405.315805386L, -666.27003194L, 439.241025441L}, 3) +
                         96.8831781938L * std::log(T / kCOTc)) /
                kCOVc;
  return est;
}

// ---- n-hexane: Benedict-Webb-Rubin-Starling -----------------------------------

constexpr L kHexM = 86.172L, kHexTc = 507.85L, kHexPc = 3058, kHexVc = 1 / (2.715922819L * kHexM),
            kHexR = 8.315952424L;

// The first row of each block cancels the other at zero density: 2.61128818398 tau^3 against the
// same amount times an exponential equal to 1. The last coefficient is tied to them as well, being
// -2.61128818398 * 0.42752599 / 2 = -0.558197, so these values and gamma must change together.
const THelmholtzTermTable kHexResidual([] { return Join({
    PolynomialRows({2.61128818398L, 0.45139678077L, -0.783362300734L, -1.08785843809L,
                    0.124906986929L, -0.0155020819852L, 0.42399441457L, -0.636532521368L,
                    -0.0524764104726L, 0.0120405133154L, 0.000992632580157L},
                   {3, 0, 1, 3, 4, 5, 0, 1, 2, 1, 2}, {0, 1, 1, 1, 1, 1, 2, 2, 2, 5, 5}),
    ExponentialRows({-2.61128818398L, -0.558196781075L}, {3, 3}, {0, 2}, {2, 2}, 0.42752599L),
}); });

const TIdealReference kHexIdeal{kHexTc, kHexVc, kHexM, kHexR, 298.15L, 101.325L, 31286.953L, 91.449L,
                                false, true,
                                {14.98189L, -0.06297024L, 0.0003703404L, -5.289704e-07L, 2.589765e-10L}};

TPhiResult HexIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kHexIdeal, tau, delta, sel); }
TPhiResult HexResidual(L tau, L delta, TPhiSelect sel) { return kHexResidual.Evaluate(tau, delta, sel); }

L HexSatPressure(L T) {
  L Tr = T / kHexTc;
  // Above kHexTc this holds theta at 0.000001, so the pressure levels off at about 3057.97 kPa,
  // just below kHexPc. At Tr exactly 1 the clamp does not act, theta is 0 and the result is kHexPc
  // itself.
  if (Tr > 1) Tr = 0.999999L;
  const L th = 1 - Tr;
  return kHexPc * std::exp(PowerSum(th, {2, 3, 4, 5, 8, 26},
                                    {-8.35955469293L, 6.72656762496L, -13.704280473L,
                                     12.0770395265L, -9.07486800833L, -107.553828218L},
                                    2) /
                           Tr);
}
L HexSatLiquidDensity(L T) {
  const L th = 1 - T / kHexTc;
  // Terms in the thousands cancel to a small remainder. At theta = 0.1 the single terms reach
  // about -2356 and the logarithm gives about -796, yet the bracket ends near 2.0, or roughly 470
  // kg/m3. Rounded coefficients would spoil the result.
  const L est = (1 + PowerSum(th, {1, 2, 4, 5, 6, 7, 8, 22},
                              {-30.2895095474L, 779.703699707L, 38025.6075533L, -109334.307236L,
                               186768.492474L, -168614.660253L, 68868.9784873L, 5963.22203062L},
                              3) +
                 7552.99598227L * std::log(T / kHexTc)) /
                kHexVc;
  return est;
}
L HexSatVaporDensity(L T) {
  const L th = 1 - T / kHexTc;
  // The logarithm is subtracted here, so below kHexTc it raises the exponent, and the four
  // negative power terms have to outweigh it for the density to fall.
  const L est = std::exp(PowerSum(th, {2, 5, 13, 24},
                                  {-13.9741253403L, -32.5619125064L, -39.5259820129L,
                                   -114.576263027L},
                                  3) -
                         19.4685887152L * std::log(T / kHexTc)) /
                kHexVc;
  return est;
}

// ---- isopentane and RC318: the Bender form -----------------------------------

std::vector<THelmholtzTerm> Bender(List n, L gamma) {
  // Sixteen polynomial rows are followed by two exponential groups with delta powers 0 and 2, each
  // with tau powers 3, 4 and 5. The 16 passed below is the index of the first exponential row.
  static constexpr L t[22] = {3, 4, 5, 0, 1, 2, 3, 4, 0, 1, 2, 0, 1, 0, 1, 1, 3, 4, 5, 3, 4, 5};
  static constexpr int d[22] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 0, 0, 0, 2, 2, 2};
  return PolyThenExpRows(n, t, d, 16, gamma);
}

constexpr L kIpM = 72.151L, kIpTc = 460.39L, kIpPc = 3369.6L, kIpVc = 1 / (3.2709179L * kIpM),
            kIpR = 8.3143L;

// Entries 17 to 19 negate the first three, so the rows without a delta factor cancel at zero
// density. RC318 keeps the same pairing with its own values.
const THelmholtzTermTable kIpResidual([] { return Bender(
    {-1.43819012123L, 1.38298276836L, -0.203328695121L, 0.619304204378L, -3.11353942178L,
     3.16914412369L, -2.18812895934L, 0.211230723299L, 0.765790344231L, -0.851773312153L,
     0.706192861166L, -0.165802139239L, 0.078135654275L, 0.106516957202L, -0.205642736936L,
     0.0360787537633L, 1.43819012123L, -1.38298276836L, 0.203328695121L, -2.13463476736L,
     5.47491842897L, -3.35666356499L},
    1.002528L); });

const TIdealReference kIpIdeal{kIpTc, kIpVc, kIpM, kIpR, 298.15L, 1, 0, 0, false, false,
                               {0.396504L, 0.00260678L, 9.3677e-06L, -1.58286e-08L, 7.6525e-12L}};

TPhiResult IpIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kIpIdeal, tau, delta, sel); }
TPhiResult IpResidual(L tau, L delta, TPhiSelect sel) { return kIpResidual.Evaluate(tau, delta, sel); }

L IpSatPressure(L T) {
  const L th = 1 - T / kIpTc;
  // PowerSum is 0 from kIpTc upwards, so the pressure holds at kIpPc there. Coefficients up to
  // about 82000 with alternating signs make the fit sensitive to lost digits.
  return kIpPc * std::exp(PowerSum(th, {2, 4, 5, 8, 9, 10, 11, 12, 14, 18},
                                   {-7.05084088145L, 13.1569225959L, -44.3831555075L,
                                    3332.00114538L, -20456.1959397L, 56554.0391613L,
                                    -81832.5740509L, 53959.6306659L, -13674.7202823L,
                                    2632.17330724L},
                                   2) /
                          (T / kIpTc));
}
L IpSatLiquidDensity(L T) {
  const L th = 1 - T / kIpTc;
  // Nine consecutive thirds, from theta^(1/3) to theta^3, and no logarithm, so from kIpTc upwards
  // the result stays at the critical density of 236 kg/m3.
  const L est = (1 + PowerSum(th, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                              {1.21520300566L, 10.583303741L, -68.5828002418L, 261.054092108L,
                               -612.644500572L, 909.251771093L, -828.868009201L, 422.091499548L,
                               -91.2897146176L},
                              3)) /
                kIpVc;
  return est;
}
L IpSatVaporDensity(L T) {
  const L th = 1 - T / kIpTc;
  const L est = std::exp(PowerSum(th, {1, 2, 3, 5, 6, 7, 8, 13, 20},
                                  {-1.24393642618L, -7.13920605269L, 455.458477129L,
                                   -204.573386562L, 866.582232068L, -942.094876467L,
                                   640.051972871L, 132.104992806L, 208.24072385L},
                                  3) +
                         439.162715913L * std::log(T / kIpTc)) /
                kIpVc;
  return est;
}

// The reciprocal of kRC318Vc is 3.09938 * 200.04, or 620 kg/m3.
constexpr L kRC318M = 200.04L, kRC318Tc = 388.38L, kRC318Pc = 2777.5L,
            kRC318Vc = 1 / (3.09938L * kRC318M), kRC318R = 8.31451L;

const THelmholtzTermTable kRC318Residual([] { return Bender(
    {-1.04729119796L, 1.38034128822L, -0.333625769594L, 1.09415569278L, -2.68265237178L,
     1.73403063905L, -1.63611246876L, 0.304834499143L, 0.102771551787L, -0.0232367895587L,
     0.166151957803L, -0.0250103914479L, 0.0935680977639L, 0.0431929127445L, -0.133439845861L,
     0.0255416632165L, 1.04729119796L, -1.38034128822L, 0.333625769594L, -0.510485781618L,
     1.81840728111L, -1.3853089397L},
    0.99943992L); });

const TIdealReference kRC318Ideal{kRC318Tc, kRC318Vc, kRC318M, kRC318R, 273.15L, 1, 63304.96671L,
                                  325.3113813L, false, false,
                                  {0.121L, 0.002903L, -2.5327e-06L, 7.7191e-10L, 0}};

TPhiResult RC318Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kRC318Ideal, tau, delta, sel); }
TPhiResult RC318Residual(L tau, L delta, TPhiSelect sel) { return kRC318Residual.Evaluate(tau, delta, sel); }

L RC318SatPressure(L T) {
  // s is the square root of theta, so s2 is theta, s3 is theta^1.5 and s3 * s2 * s2 is theta^3.5.
  // fmax keeps the root real above kRC318Tc, where the exponent becomes 0 and the pressure stays
  // at kRC318Pc.
  const L Tr = T / kRC318Tc, s = std::sqrt(std::fmax(1 - Tr, 0.0L));
  const L s2 = s * s, s3 = s2 * s;
  return kRC318Pc * std::exp((-7.736884L * s2 + 2.043795L * s3 - 1.577618L * s2 * s2 -
                              3.893301L * s3 * s2 * s2) /
                             Tr);
}
L RC318SatLiquidDensity(L T) {
  const L X = PositivePower(1 - T / kRC318Tc, 1.0L / 3);
  // X is already the cube root of theta, so X^9 is theta^3. For T at or above kRC318Tc X is 0 and
  // 620 kg/m3 remains.
  const L est = (1 + 1.832747L * X + 0.7432422L * X * X + 0.5716629L * std::pow(X, 9)) / kRC318Vc;
  return est;
}
L RC318SatVaporDensity(L T) {
  const L X = PositivePower(1 - T / kRC318Tc, 1.0L / 3);
  // The quartic in X is nested so that products of one cube root replace separate power calls.
  const L est = std::exp(-2.043095L + X * (21.80264L + X * (-98.95039L + X * (168.1172L - 112.7954L * X)))) /
                kRC318Vc;
  return est;
}

// ---- propylene: the three-group form with integer tau exponents --------------

constexpr L kC3H6M = 42.0804L, kC3H6Tc = 365.5699L, kC3H6Pc = 4664.6L,
            kC3H6Vc = 0.004476516196035597L, kC3H6R = 8.31434L;

// The first three rows are written out as full terms because they set a last member that the two
// row helpers are not given here. Among the exponential rows, the tau^4 ones share one independent
// coefficient: -0.102655250604 divided by 1, 2, 6, 24, 120 and 720 for delta powers 2 to 12.
// Changing one of them alone breaks that series.
const THelmholtzTermTable kC3H6Residual([] { return Join({
    std::vector<THelmholtzTerm>{{-0.63192268146L, 3, 0, 2, 1.0L, true},
                                {-0.102655250604L, 4, 0, 2, 1.0L, true},
                                {0.0070798923L, 5, 0, 2, 1.0L, true}},
    PolynomialRows({0.18624829L, -1.292611017L, -0.05410160974L, 0.5069017035L, -1.0606146125L,
                    0.763136083L, -0.0850733053L, 0.438262575L, 0.02316495716L, 0.025503741325L,
                    -0.57327581L, -0.01141334722L, 0.2502895522L, -0.0468392547833L,
                    0.00325228355714L},
                   {1, 2, 3, 0, 1, 2, 2, 3, 0, 1, 3, -1, 3, 3, 3},
                   {1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 5, 6, 7}),
    ExponentialRows({-0.63192268146L, -0.102655250604L, -0.11049992895L, -0.31596134073L,
                     -0.051327625302L, -0.04918627871L, -0.017109208434L, -0.01492467645L,
                     -0.0042773021085L, -0.0008554604217L, -0.00014257673695L},
                    {3, 4, 5, 3, 4, 3, 4, 3, 4, 4, 4}, {2, 2, 2, 4, 4, 6, 6, 8, 8, 10, 12},
                    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}),
}); });

const TIdealPlanckEinstein kC3H6Ideal{14.2649076L, -3.948176L, -0.34408619L, 0,
                                      {-4.703242L}, {1.6844944L},
                                      {-8.1082769999989L, 0.81634388333326L, -0.06848788999998L,
                                       0.0029157403999959L, -0.012626259499984L},
                                      {-1, -2, -3, -4, 2}};

TPhiResult C3H6Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kC3H6Ideal, tau, delta, sel); }
TPhiResult C3H6Residual(L tau, L delta, TPhiSelect sel) { return kC3H6Residual.Evaluate(tau, delta, sel); }

L C3H6SatPressure(L T) {
  // With s the root of theta, s8 is theta^4 and s8 * s is theta^4.5. As for RC318, fmax guards the
  // root above the critical temperature.
  const L Tr = T / kC3H6Tc, s = std::sqrt(std::fmax(1 - Tr, 0.0L));
  const L s2 = s * s, s3 = s2 * s, s8 = s2 * s2 * s2 * s2;
  return kC3H6Pc * std::exp((-6.553517503L * s2 + 0.9576459287L * s3 - 4.747026377L * s8 +
                             1.931420851L * s8 * s) /
                            Tr);
}
L C3H6SatLiquidDensity(L T) {
  // The cube root is taken first and PowerSum then gets div = 1, so the entries are powers of X
  // and not of theta: 1.5 means theta^0.5, 3 means theta and 6.5 means theta^(13/6). At kC3H6Tc
  // the exponential is 1 and the density about 223.4 kg/m3.
  const L X = PositivePower(1 - T / kC3H6Tc, 1.0L / 3);
  const L est = std::exp(PowerSum(X, {1.5L, 2, 2.5L, 3, 3.5L, 4, 6.5L},
                                  {-6.74466759L, 104.1706604L, -361.0992136L, 570.3992324L,
                                   -439.5392123L, 135.5081768L, -1.323118818L},
                                  1)) /
                kC3H6Vc;
  return est;
}
L C3H6SatVaporDensity(L T) {
  const L X = PositivePower(1 - T / kC3H6Tc, 1.0L / 3);
  // Entry 50 is theta^(50/3), which matters only far below the critical point. At 100 K theta is
  // about 0.726, the power about 0.005 and the term about -0.55, while at theta = 0.1 it is
  // negligible.
  const L est = std::exp(PowerSum(X, {1, 4, 5, 20, 50},
                                  {-1.45595914978L, 21.80914996L, -13.1075005899L,
                                   -39.1454518373L, -113.910069526L},
                                  1) +
                         14.1732778102L * std::log(T / kC3H6Tc)) /
                kC3H6Vc;
  return est;
}

// ---- constants and models ----------------------------------------------------

constexpr TNumericSlots kAllNumeric{true, true, true};

const THighAccuracyFluidData& Pentane() {
  // The record is built on the first call and keeps its address, which the list at the end stores.
  // It holds the property functions by address: the two Helmholtz functions share one signature
  // and the three saturation functions another, so swapping two of a kind still compiles. Keep the
  // order ideal, residual, pressure, liquid density, vapour density.
  static const THighAccuracyFluidData d =
      FluidRecord("n-pentane",
                  WithGenericTransport(BasicConstants(35, 200, 500, 144, 469.0L,
                                                      {0.0562267L, -0.0037496L, -0.0029861L},
                                                      kSurf125, kPentaneR, kPentaneTc, kPentanePc,
                                                      kPentaneVc, kPentaneM, 177, 590, 55000),
                                       {290,
                                        600,
                                        {-0.004740728L, 3.174056e-05L, 1.066017e-07L, 0},
                                        144,
                                        470,
                                        {0.2127936L, -0.0002958655L, -8.424014e-08L, 0},
                                        21,
                                        290,
                                        1000,
                                        {-1815619, 31842.51L, -10.88013L, 0},
                                        177,
                                        470,
                                        {5969.232L, -46.79928L, 0.1258519L, -0.0001136323L}}),
                  &PentaneIdeal, &PentaneResidual, &PentaneSatPressure, &PentaneSatLiquidDensity,
                  &PentaneSatVaporDensity, kAllNumeric, TRefine::Always, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& Hydrogen() {
  // This is the one record here whose first refine mode is not Always. The two modes are separate
  // arguments, so check which of them a change is meant for.
  static const THighAccuracyFluidData d = FluidRecord(
      "Hydrogen",
      WithGenericTransport(
          BasicConstants(65, 20, 50, 13.95L, 33.2L, {0.0064906L, 0.00051694L, -0.0026287L},
                         kSurf125, kH2R, kH2Tc, kH2Pc, kH2Vc, kH2M, 13.95L, 500, 40000),
          {14,
           1000,
           {0.005538174L, 0.0006360428L, -2.058751e-07L, 0},
           14,
           32,
           {-0.2258847L, 0.03837044L, -0.001454693L, 1.755615e-05L},
           21,
           18,
           1000,
           {749528.5L, 35234.07L, -29.31211L, 0.01363444L},
           14,
           32,
           {111.494L, -10.5763L, 0.3761205L, -0.004680285L}}),
      &H2Ideal, &H2Residual, &H2SatPressure, &H2SatLiquidDensity, &H2SatVaporDensity, kAllNumeric,
      TRefine::Within5PercentInclusive, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& CarbonMonoxide() {
  static const THighAccuracyFluidData d = FluidRecord(
      "CarbonMonoxide",
      WithGenericTransport(
          BasicConstants(67, 75, 225, 68.1271L, 132.8L, {0.0350998L, -0.0093076L, -0.0017393L},
                         kSurf125, kCOR, kCOTc, kCOPc, kCOVc, kCOM, 68.127L, 1000, 30000),
          {70,
           1000,
           {0.0001137922L, 0.0001090438L, -8.111346e-08L, 3.391962e-11L},
           70,
           130,
           {0.275452L, -0.001566155L, -1.149184e-06L, 0},
           21,
           70,
           1000,
           {273744.5L, 71908.55L, -53.26172L, 0.02160956L},
           70,
           130,
           {2095.326L, -51.0894L, 0.4480442L, -0.001354604L}}),
      &COIdeal, &COResidual, &COSatPressure, &COSatLiquidDensity, &COSatVaporDensity, kAllNumeric,
      TRefine::Always, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& Hexane() {
  // Here it is the second refine mode that differs, and it uses the strict variant, where hydrogen
  // uses the inclusive one for its first.
  static const THighAccuracyFluidData d = FluidRecord(
      "n-Hexane",
      WithGenericTransport(
          BasicConstants(68, 250, 550, 177.83L, 507.85L, {0.0522937L, 0.0061685L, -0.0035869L},
                         kSurf125, kHexR, kHexTc, kHexPc, kHexVc, kHexM, 222.04L, 644, 55000),
          {222,
           644,
           {-0.005009562L, 3.464424e-05L, 8.988663e-08L, 0},
           222,
           505,
           {0.2700711L, -0.0007038558L, 9.127346e-07L, -5.91038e-10L},
           21,
           222.01L,
           644,
           {-534829.9L, 24729.61L, -3.438549L, 0},
           222,
           505,
           {5970.291L, -41.38045L, 0.09860561L, -7.923934e-05L}}),
      &HexIdeal, &HexResidual, &HexSatPressure, &HexSatLiquidDensity, &HexSatVaporDensity,
      kAllNumeric, TRefine::Always, TRefine::Within5PercentStrict);
  return d;
}

const THighAccuracyFluidData& Isopentane() {
  // Four transport bounds are -1 where the other records give positive numbers. It is also the one
  // fluid that does not pass kAllNumeric: only the middle slot is set.
  static const THighAccuracyFluidData d =
      FluidRecord("Isopentane",
                  WithGenericTransport(
                      BasicConstants(60, 273, 500, 200, 460.39L, {0.055101L, 0, 0}, {1.0955L, 1, 1},
                                     kIpR, kIpTc, kIpPc, kIpVc, kIpM, 200, 600, 10000),
                      {-1,
                       -1,
                       {-0.0009231946L, 2.687541e-05L, 1.487888e-07L, 0},
                       -1,
                       -1,
                       {0.3715454L, -0.001095929L, 6.832366e-08L, 0},
                       21,
                       273,
                       500,
                       {1016651, 18752.28L, 6.19811L, 0},
                       200,
                       300,
                       {12785.53L, -127.8772L, 0.4442108L, -0.0005257374L}}),
                  &IpIdeal, &IpResidual, &IpSatPressure, &IpSatLiquidDensity, &IpSatVaporDensity,
                  {false, true, false}, TRefine::Always, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& RC318() {
  static const THighAccuracyFluidData d = FluidRecord(
      "RC318",
      WithGenericTransport(
          BasicConstants(62, 260, 450, 233.5L, 388.38L, {0.047095L, 0, 0}, {1.1725L, 1, 1}, kRC318R,
                         kRC318Tc, kRC318Pc, kRC318Vc, kRC318M, 233.5L, 623, 60000),
          {233,
           575,
           {-0.00830294L, 6.877231e-05L, 0, 0},
           230,
           360,
           {0.1404283L, -0.0001724551L, -2.612388e-07L, 0},
           21,
           232,
           575,
           {246032.9L, 37866.96L, 0, 0},
           290,
           375,
           {4024.914L, -19.95172L, 0.02521645L, 0}}),
      &RC318Ideal, &RC318Residual, &RC318SatPressure, &RC318SatLiquidDensity, &RC318SatVaporDensity,
      kAllNumeric, TRefine::Always, TRefine::Always);
  return d;
}

const THighAccuracyFluidData& Propylene() {
  // The number ahead of the third coefficient group is 22 here and 21 in the other six records,
  // and the last four coefficients are of a very different size, so values should not be carried
  // over between this record and the others.
  static const THighAccuracyFluidData d = FluidRecord(
      "Propylene",
      WithGenericTransport(
          BasicConstants(61, 150, 450, 100, 365.5699L, {0.052169L, 0, 0}, {1.1847L, 1, 1}, kC3H6R,
                         kC3H6Tc, kC3H6Pc, kC3H6Vc, kC3H6M, 100, 600, 200000),
          {200,
           600,
           {-0.009336824L, 6.184987e-05L, 8.439854e-08L, 0},
           100,
           360,
           {0.2813954L, -0.0007749675L, 1.266735e-06L, -1.902468e-09L},
           22,
           225,
           575,
           {-1122706, 36131.15L, -11.43829L, 0},
           100,
           325,
           {196.2013L, -96733.38L, 14849900.0L, 1304392000.0L}}),
      &C3H6Ideal, &C3H6Residual, &C3H6SatPressure, &C3H6SatLiquidDensity, &C3H6SatVaporDensity,
      kAllNumeric, TRefine::Always, TRefine::Always);
  return d;
}

}  // namespace

const std::vector<const THighAccuracyFluidData*>& HighAccuracyNumericFluids() {
  // The record functions have internal linkage, so a new fluid becomes reachable from outside only
  // when its address is added here. The first call builds all seven records, and the stored
  // pointers stay usable because they refer to function-local statics, not temporaries.
  static const std::vector<const THighAccuracyFluidData*> list{
      &Pentane(), &Hydrogen(), &CarbonMonoxide(), &Hexane(), &Isopentane(), &RC318(), &Propylene()};
  return list;
}

}  // namespace kyv
