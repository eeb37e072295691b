// The equations of neon, ethylene and methanol, and methanol's liquid
// viscosity.

#include "substances/realfluids/highaccuracy/neon_ethylene_methanol.h"

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

namespace kyv {

using L = long double;

namespace {

// ---- neon ---------------------------------------------------------------------

constexpr L kNeM = 20.179L, kNeTc = 44.49L, kNePc = 2680, kNeVc = 1 / (23.88L * kNeM), kNeR = 8.3144L;

// The lists are parallel: coefficient, tau exponent, delta exponent and, for the exponential rows,
// the power of delta inside the exponential. The first of those is 0.04652799333 tau^4 delta
// exp(-delta^3). An entry added to one list needs its partner in the others.
const THelmholtzTermTable kNeResidual([] { return Join({
    PolynomialRows({3.532653449L, -4.513954384L, -0.1524027959L, 2.188568609L, -7.44299997L,
                    7.755627402L, -3.122553128L, 1.014206899L, -0.05289214086L, 0.1566849239L,
                    -0.222852705L, -0.01410150942L, 0.07036229719L, -0.05882048367L,
                    0.01571172741L, 0.001292202769L, 0.0007902035603L, -0.0003794403616L},
                   {0.5L, 0.75L, 3.5L, 0.5L, 0.75L, 1, 1.5L, 2.5L, 0.25L, 0.5L, 2.5L, 1, 3, 4, 5, 1, 5, 6},
                   {1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 6, 6, 6}),
    ExponentialRows({0.04652799333L, 0.04524001818L, -0.2383421991L, 0.00629359013L,
                     -0.001272313644L, -1.75235256e-07L, 0.007188419232L, -0.05403006914L,
                     0.07578222187L, -0.03808588254L, 0.006034022431L},
                    {4, 1, 5, 8, 12, 32, 10, 6, 7, 8, 9}, {1, 2, 2, 2, 2, 2, 4, 8, 8, 8, 8},
                    {3, 2, 2, 4, 6, 6, 2, 2, 2, 2, 2}),
}); });

TIdealPlanckEinstein NeonIdealParams() {
  TIdealPlanckEinstein p{10.72380803L, -16.75308709L, 1.5L, 0, {}, {}, {}, {}};
  p.DeltaFloor = 1e-6L;
  return p;
}
const TIdealPlanckEinstein kNeIdeal = NeonIdealParams();

// These wrappers bind the coefficient tables to plain functions, whose addresses the fluid record
// takes.
TPhiResult NeIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kNeIdeal, tau, delta, sel); }
TPhiResult NeResidual(L tau, L delta, TPhiSelect sel) { return kNeResidual.Evaluate(tau, delta, sel); }

// The terms are in the thousands and nearly cancel, so no digit may be dropped. At Tr = 1 they sum
// to -0.0036, which puts the pressure at about 2670 kPa, slightly under kNePc.
L NeSatPressure(L T) {
  const L Tr = T / kNeTc;
  return kNePc * std::exp(7038.592L + 340.0876L / Tr + 9463.633L * Tr - 4382.367L * std::pow(Tr, 1.5L) +
                          845.6158L * Tr * Tr - 10888.39L * std::sqrt(Tr) - 2417.175L / std::sqrt(Tr));
}
L NeSatLiquidDensity(L T) {
  const L th = (kNeTc - T) / T;  // divided by T, not Tc
  // ln(T/Tc) equals -ln(1 + th), so near Tc it cancels most of the linear term: 92.565 - 86.520
  // leaves about 6.05 th. The two coefficients belong together. At Tc all terms vanish and the
  // result is 1/kNeVc, about 481.87 kg/m3.
  return (1 + 92.56541069L * th - 35.57640388L * PositivePower(th, 5.0L / 3) +
          3.4966718474L * th * th * th + 1.216513966L * PositivePower(th, 0.325L) +
          86.52011555L * std::log(T / kNeTc)) /
         kNeVc;
}
L NeSatVaporDensity(L T) {
  // Here the difference is divided by Tc, unlike in the liquid equation. The coefficients of each
  // equation fit only its own variable.
  const L th = 1 - T / kNeTc;
  // Lx is minus the logarithm of the reduced density. At Tc only the constant 1.7E-5 remains, so
  // the result agrees with 1/kNeVc to within 0.002 %.
  const L Lx = 1.698759e-05L - 739.0727L * PositivePower(th, 0.325L) - 123.7462L * PositivePower(th, 1.5L) +
               77.38572L * th * th - 114.1601L * PositivePower(th, 0.5L) +
               818.8142L * PositivePower(th, 1.0L / 3) + 101.4785L * th;
  return std::exp(-Lx) / kNeVc;
}

// ---- ethylene (Jahangiri, Jacobsen, Stewart and McCarty 1986) ----------------

constexpr L kC2H4M = 28.054L, kC2H4Tc = 282.3452L, kC2H4Pc = 5040.1L,
            kC2H4Vc = 0.004669313694374256L, kC2H4R = 8.31434L;

// Same parallel lists as for neon, with 15 polynomial and 26 exponential rows.
const THelmholtzTermTable kC2H4Residual([] { return Join({
    PolynomialRows({3.24893703388L, -10.1727886161L, 7.38660405252L, -1.56891635862L,
                    -0.0888451428662L, 0.0602106814262L, 0.107832458846L, -0.0200402521069L,
                    0.00195049141244L, 0.0671800640346L, -0.0420045146918L, -0.00162050762577L,
                    0.000555515679497L, 0.00075836711463L, -0.000287854402074L},
                   {0.5L, 1, 1.25L, 1.75L, 4, 2, 4, 5, 6, 0.25L, 3, 0.25L, 0.5L, 2.5L, 3},
                   {1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 6, 6, 6}),
    ExponentialRows({0.06258987063L, -0.0641843116L, -0.1368693752L, 0.517920766L, -0.3026331319L,
                     0.7757213872L, -2.639890864L, 2.927563554L, -1.066267599L, -0.0538047154L,
                     0.127792108L, -0.0745015231L, -0.01624304356L, 0.1476032429L,
                     -0.2003910489L, 0.2926905618L, -0.1389040901L, 5.913513541L, -38.0037013L,
                     96.9194057L, -122.6256839L, 77.02379476L, -19.22684672L, -0.003800045701L,
                     0.01118003813L, 0.002945841426L},
                    {0.5L, 1, 0.5L, 2, 4, 3, 4, 5, 6, 2, 3, 4, 1.5L, 0.5L, 1.5L, 4, 5, 1, 2, 3, 4,
                     5, 6, 0.5L, 1, 5},
                    {1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8},
                    {3, 3, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 3, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 2, 2, 2}),
}); });

// The twelve terms of weight 1 correspond to the 3 * 6 - 6 = 12 vibrations of a six-atom molecule.
// The coefficient 3 of ln tau is the cv/R of translation and rotation together.
const TIdealPlanckEinstein kC2H4Ideal{
    8.68775974L,
    -4.47964237L,
    3,
    0,
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {15.420510584207L, 15.812902955319L, 15.828190969777L, 15.23195840588L, 8.270815822263L,
     7.3586309595488L, 6.8388384679463L, 6.2986619570653L, 5.2132129304837L, 4.8361085738309L,
     4.8055325449131L, 4.2092999810161L},
    {},
    {}};

TPhiResult C2H4Ideal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kC2H4Ideal, tau, delta, sel); }
TPhiResult C2H4Residual(L tau, L delta, TPhiSelect sel) { return kC2H4Residual.Evaluate(tau, delta, sel); }

// Every term in the bracket has a positive power of theta, so the pressure at Tc is exactly
// kC2H4Pc.
L C2H4SatPressure(L T) {
  const L th = 1 - T / kC2H4Tc;
  return kC2H4Pc * std::exp(kC2H4Tc / T *
                            (-6.373572165L * th + 1.363317303L * PositivePower(th, 1.5L) -
                             0.319726907L * th * th - 1.157656259L * th * th * th -
                             1.899024189L * PositivePower(th, 5.5L)));
}
L C2H4SatLiquidDensity(L T) {
  // The variable is the cube root of Tc/T - 1, so the exponent 0.975 further down stands for 0.325
  // in Tc/T - 1.
  const L Y = PositivePower(kC2H4Tc / T - 1, 1.0L / 3);
  // The value returned here is about 214.16 kg/m3.
  if (Y == 0) return 1 / kC2H4Vc;  // the first term would divide by zero at Tc
  const L Y2 = Y * Y, Y4 = Y2 * Y2;
  const L est = (1 - 2.973241426e-06L / Y - 1.759597892L * Y + 1.297770957L * Y2 - 1.735448063L * Y4 +
                 0.9422348274L * Y4 * Y - 0.04226244872L * Y4 * Y4 + 3.131180969L * PositivePower(Y, 0.975L)) /
                kC2H4Vc;
  return est;
}
L C2H4SatVaporDensity(L T) {
  const L b = kC2H4Tc / T - 1;
  // The logarithm equals -ln(1 + b), so near Tc it turns the linear coefficient 19.03 into about
  // -12.77. All terms vanish at Tc, which gives 1/kC2H4Vc there.
  const L s = -1.722832379L * PositivePower(b, 1.0L / 3) + 19.03195837L * b +
              30.38649257L * PositivePower(b, 4.0L / 3) - 41.14655232L * PositivePower(b, 5.0L / 3) +
              12.75383046L * PositivePower(b, 7.0L / 3) - 3.767668608L * PositivePower(b, 8.0L / 3) +
              31.80542637L * std::log(T / kC2H4Tc);
  return std::exp(s) / kC2H4Vc;
}

// ---- methanol -------------------------------------------------------------------

constexpr L kMeOHM = 32.04216L, kMeOHTc = 513.38L, kMeOHPc = 8103.5L,
            kMeOHVc = 0.0035524483474010287L, kMeOHR = 8.31448L;
// Scale factors on the reduced variables. kFDelta applies to delta inside the exponentials of
// groups 2 and 3, kFTau to tau in group 3 only; the powers of delta in front of the exponentials
// are not scaled.
constexpr L kFTau = 0.998480657603L, kFDelta = 1.00863030999L;

std::vector<THelmholtzTerm> MethanolGroup2() {
  const std::vector<THelmholtzTerm> rows = ExponentialRows(
      {-12.5099747447L, 27.0392835391L, -21.2070717086L, 6.3279947227L, 14.3687921636L,
       -28.7450766617L, 18.5397216068L, -3.88720372879L, -4.16602487963L, 5.29665875982L,
       0.509360272812L, -3.30257604839L, -0.311045210826L, 0.273460830583L, 0.518916583979L,
       -0.00227570803104L, 0.0211658196182L, -0.0114335123221L, 0.00249860798459L},
      {1, 2, 3, 4, 1, 2, 3, 5, 1, 2, 1, 2, 4, 5, 2, 5, 9, 14, 19},
      {1, 1, 1, 1, 2, 2, 2, 2, 3, 4, 5, 5, 5, 5, 6, 9, 6, 6, 4},
      {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 6});
  std::vector<THelmholtzTerm> out;
  // exp(-(f delta)^c) = exp(-f^c delta^c)
  for (THelmholtzTerm r : rows) {
    // For c = 2 the factor is about 1.0173, for c = 6 about 1.0529. With the scale moved into g,
    // these rows need no special case in the common table.
    r.g = std::pow(kFDelta, static_cast<L>(r.c));
    out.push_back(r);
  }
  return out;
}

const THelmholtzTermTable kMeOHResidual([] { return Join({
    PolynomialRows({-2.80062505988L, 12.5636372418L, -13.0310563173L, 3.2659313406L,
                    -4.11425343805L, 3.46397741254L, -0.083644396759L, -0.369240098923L,
                    0.00313180842152L, 0.603201474111L, -0.231158593638L, 0.106114844945L,
                    -0.0792228164995L, -4.22419150975e-05L, 0.00758196739214L,
                    -2.44617434701e-05L, 1.15080328802e-06L},
                   {0, 1, 2, 3, 1, 2, 3, 4, 6, 0, 3, 4, 0, 7, 1, 6, 7},
                   {1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 7}),
    MethanolGroup2(),
}); });

// Group 3: n delta^d exp(f_tau beta tau - gamma - (f_delta k delta)^c).
struct TMethanolBell {
  L n;
  int d;
  L beta, gamma, k;
  int c;
};
// Five rows share beta 3.9 and gamma 6, three share beta 23.1 and gamma 25. Since tau enters the
// exponent linearly, the rows grow as the fluid cools: for beta 23.1 the part f_tau beta tau -
// gamma is about -1.9 at tau = 1 and 21.1 at tau = 2.
constexpr TMethanolBell kMeOHBells[8] = {
    {-8.19291988442L, 1, 3.9L, 6, 2, 2}, {0.478601004557L, 1, 3.9L, 6, 2, 3},
    {-0.444161392885L, 1, 3.9L, 6, 3, 2}, {0.17962181041L, 1, 3.9L, 6, 3, 4},
    {-0.687602278259L, 1, 3.9L, 6, 4, 2}, {2.40459848295L, 3, 23.1L, 25, 3, 3},
    {-6.88463987466L, 3, 23.1L, 25, 4, 2}, {1.13992982501L, 3, 23.1L, 25, 4, 4}};

// The table supplies groups 1 and 2, then the bells are added to the same result. Group 3 stays
// out of the table because its exponent holds tau as well as delta. The derivatives divide by
// delta, so it must be positive.
TPhiResult MeOHResidual(L tau, L delta, TPhiSelect sel) {
  TPhiResult r = kMeOHResidual.Evaluate(tau, delta, sel);
  for (const TMethanolBell& b : kMeOHBells) {
    const L kd = kFDelta * b.k * delta;
    const L kdc = std::pow(kd, static_cast<L>(b.c));  // (f k delta)^c
    const L arg = kFTau * b.beta * tau - b.gamma - kdc;
    // A term this small adds nothing to the value or to any derivative.
    if (arg < -700) continue;
    const L a = b.n * std::pow(delta, static_cast<L>(b.d)) * std::exp(arg);
    const L bt = kFTau * b.beta;
    // delta d(ln term)/d delta = d - c (f k delta)^c
    const L q = b.d - b.c * kdc;
    if (sel.Value) r.Value += a;
    if (sel.D) r.D += a * q / delta;
    // The extra term is delta dq/ddelta: kdc grows as delta^c, so c kdc changes by c^2 kdc.
    if (sel.DD) r.DD += a * (q * (q - 1) - b.c * b.c * kdc) / (delta * delta);
    if (sel.T) r.T += a * bt;
    // The exponent is linear in tau, so each tau derivative is one more factor bt.
    if (sel.TT) r.TT += a * bt * bt;
    if (sel.DT) r.DT += a * q / delta * bt;
  }
  return r;
}

// Unlike ethylene's, these weights are fitted numbers and two are negative. A single term is not a
// physical vibration; only the sum gives the heat capacity.
const TIdealPlanckEinstein kMeOHIdeal{
    7.41125248L,
    -2.39910683L,
    2.9007911885L,
    0,
    {10.9926773951L, 18.3368299465L, -16.3660043791L, -6.22323476219L, 2.80353628228L,
     1.07780989422L, 0.9696569702L},
    {4.11978538315L, 3.26499998052L, 3.76946349682L, 2.93149354474L, 8.22555789084L,
     10.3162789084L, 0.532489267209L},
    {},
    {}};

TPhiResult MeOHIdeal(L tau, L delta, TPhiSelect sel) { return EvaluateIdeal(kMeOHIdeal, tau, delta, sel); }

L MeOHSatPressure(L T) {
  // The clamp keeps the square root real above Tc, where a is 0 and the result is kMeOHPc. The
  // bracket is multiplied by T/Tc, not Tc/T, so the leading term becomes -8.8738823 (1 - T/Tc).
  const L a = std::sqrt(std::fmax(kMeOHTc / T - 1, 0.0L)), a2 = a * a;
  return kMeOHPc * std::exp(T / kMeOHTc * (-8.8738823L * a2 + 2.3698322L * a2 * a - 10.852598L * a2 * a2 -
                                            0.12446396L * a2 * a2 * a));
}
L MeOHSatLiquidDensity(L T) {
  const L X = PositivePower(1 - T / kMeOHTc, 1.0L / 3);
  // X11 is 4 + 4 + 2 + 1 factors of X. The last term of the estimate uses X^13, and in 1 - T/Tc
  // every exponent is a third of the one in X.
  const L X2 = X * X, X4 = X2 * X2, X11 = X4 * X4 * X2 * X;
  const L est = (1 + 1.8145364L * X + 1.2703194L * X2 - 1.0182657L * X4 + 2.756272L * X11 -
                 1.8958692L * X11 * X2) /
                kMeOHVc;
  return est;
}
L MeOHSatVaporDensity(L T) {
  const L X = PositivePower(1 - T / kMeOHTc, 1.0L / 3);
  // Powers of X, the cube root of 1 - T/Tc: 3.5 means 7/6 and 63 means 21 in that difference. Each
  // pairs with the coefficient at the same index in c.
  constexpr L e[9] = {3.5L, 4.5L, 7.5L, 8, 10.5L, 15, 18, 45, 63};
  constexpr L c[9] = {-12873.2378L, 9540.90636L, -80622.9292L, 89038.0974L, -26882.7787L,
                      15339.2797L, -13918.6128L, -8774.28382L, 9258.53159L};
  // ln(T/Tc) is ln(1 - X^3), so this term starts as about +7361.6 X^3. It offsets the large
  // negative terms near it, and all the coefficients have to be kept to full precision.
  L s = -9.74320519L * PositivePower(X, 0.5L) + 62.7207077L * X - 711.162934L * X * X -
        7361.56195L * std::log(T / kMeOHTc);
  for (int i = 0; i < 9; ++i) s += c[i] * PositivePower(X, e[i]);
  return std::exp(s) / kMeOHVc;
}

// ---- constants and models ----------------------------------------------------

const std::initializer_list<L> kSurf125 = {1.25L, 2.25L, 3.25L};

// Built on the first call and kept for the life of the program, so its address can be handed out.
// The numbers go by position into BasicConstants and the transport record; each set of four is
// preceded by its temperature limits.
const THighAccuracyFluidData& Neon() {
  static const THighAccuracyFluidData d = FluidRecord(
      "Neon",
      WithGenericTransport(
          BasicConstants(55, 25, 80, 24.55L, 44.5L, {0.0082803L, 0.0173278L, -0.0027336L}, kSurf125,
                         kNeR, kNeTc, kNePc, kNeVc, kNeM, 24.56L, 700, 70000),
          {27,
           1000,
           {0.002920369L, 0.000201711L, -1.797972e-07L, 8.466614e-11L},
           26,
           44,
           {0.4158779L, -0.02383733L, 0.0006923518L, -7.78127e-06L},
           21,
           27,
           1000,
           {1522462, 132953.6L, -121.0937L, 0.05751615L},
           25,
           44,
           {932.9838L, -56.47833L, 1.265551L, -0.01027686L}}),
      &NeIdeal, &NeResidual, &NeSatPressure, &NeSatLiquidDensity, &NeSatVaporDensity, {},
      TRefine::None, TRefine::Always);
  return d;
}

// Built once like Neon, but with both refinement settings at Always, where neon has None for the
// first.
const THighAccuracyFluidData& Ethylene() {
  static const THighAccuracyFluidData d = FluidRecord(
      "Ethylene",
      WithGenericTransport(
          BasicConstants(34, 160, 400, 104, 282.34L, {0.0534828L, -0.0132207L, 0.0199706L},
                         kSurf125, kC2H4R, kC2H4Tc, kC2H4Pc, kC2H4Vc, kC2H4M, 104, 450, 260000),
          {169,
           475,
           {-0.0009231946L, 2.687541e-05L, 1.487888e-07L, 0},
           104,
           270,
           {0.3715454L, -0.001095929L, 6.832366e-08L, 0},
           21,
           169,
           475,
           {-1373599, 45071.27L, -20.15093L, 0},
           110,
           270,
           {3111.31L, -39.82256L, 0.1774713L, -0.0002671139L}}),
      &C2H4Ideal, &C2H4Residual, &C2H4SatPressure, &C2H4SatLiquidDensity, &C2H4SatVaporDensity, {},
      TRefine::Always, TRefine::Always);
  return d;
}

// The -999 entries and empty ranges stand for correlations that do not exist. What remains is a
// linear fit for 290 K to 350 K, 0.2207 - 7.5E-5 T, which gives 0.1982 at 300 K.
const THighAccuracyFluidData& Methanol() {
  // No gas conductivity and no viscosity data.
  static const THighAccuracyFluidData d = FluidRecord(
      "Methanol",
      WithGenericTransport(
          BasicConstants(64, 200, 550, 176, 512.6L, {0.1226257L, -0.1994044L, 0.1533744L}, kSurf125,
                         kMeOHR, kMeOHTc, kMeOHPc, kMeOHVc, kMeOHM, 175.61L, 570, 800000),
          {-999, -999, {}, 290, 350, {0.2207L, -7.5e-05L, 0, 0}, 0, 0, 0, {}, 0, 0, {}}),
      &MeOHIdeal, &MeOHResidual, &MeOHSatPressure, &MeOHSatLiquidDensity, &MeOHSatVaporDensity, {},
      TRefine::Always, TRefine::Always);
  return d;
}

}  // namespace

// T is in K and P in kPa. The exponential is the viscosity at 101.3 kPa, where the pressure factor
// is 1: about 5.455E-4 Pa s at 298.15 K. There C is 79500 kPa and a is 0.441, so 100000 kPa raises
// the viscosity by a factor of about 1.43.
L MethanolLiquidViscosity(L T, L P) {
  const L t = (T - 298.15L) / 25;
  const L C = 1000 * (79.5L + 38.5L * t);
  const L a = 0.441L + 0.239L * t;
  return 8.203e-06L * std::exp(1251.4L / T) * PositivePower((C + P) / (C + 101.3L), a);
}

// The first call builds all three records. The list holds addresses of function-local statics, so
// the pointers stay valid and must not be deleted.
const std::vector<const THighAccuracyFluidData*>& HighAccuracyCryogenAndPolar() {
  static const std::vector<const THighAccuracyFluidData*> list{&Neon(), &Ethylene(), &Methanol()};
  return list;
}

}  // namespace kyv
