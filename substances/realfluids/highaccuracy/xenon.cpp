// Xenon's region-wise equation of state, for the tabulated high-accuracy fluids.

#include "substances/realfluids/highaccuracy/xenon.h"

#include <cmath>

#include "substances/realfluids/highaccuracy/helmholtz_terms.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

namespace kyv {

using L = long double;

namespace {

// Computes xenon's reduced Helmholtz energy and its derivatives, together with its saturation
// curves, and bundles them into one fluid record. The residual part is a 36-term polynomial used
// everywhere, plus correction groups that apply only in certain regions of tau and delta.
// XenonResidualGroups maps a state to a bit mask, and XeResidual adds the table of each set bit to
// the base result. The ideal part has a region switch of its own, whose step at tau = 1 is
// balanced by the residual groups, so the limits and coefficients of both belong together.
constexpr L kXeM = 131.3L, kXeTc = 289.74L, kXePc = 5840, kXeVc = 0.0009099181073703367L,
            kXeR = 8.3143L;

// Region limits in reduced density and temperature.
constexpr L kDeltaLow = 0.3690271065L, kDeltaAB = 1.0131868972L, kDeltaHigh = 2.1159010009L,
            kDeltaC = 1.0022688917L, kDeltaF = 0.556816051L, kDeltaG = 1.3516436688L,
            kTauFLow = 0.852514919L, kTauFHigh = 1.017293998L;

std::vector<THelmholtzTerm> Rows(std::initializer_list<L> n, std::initializer_list<L> t,
                                 std::initializer_list<L> d) {
  return PolynomialRows(n, t, d);
}

// The coefficients form four blocks of nine. The block picks the tau exponent (0, 1, 2 or 4) and
// the place within it the delta exponent, 1 to 9. Entry 20, for example, is 1.839 tau^2 delta^3.
// With no delta exponent of 0, the base part vanishes at zero density.
std::vector<THelmholtzTerm> BaseRows() {
  static constexpr L n[36] = {
      0.52945739413L, -0.27775579777218L, 0.898340882659456L, -1.206236553979969L,
      0.9568662192005241L, -0.4589143197036389L, 0.1321550780549402L, -0.02105449264122437L,
      0.001425183614706302L, -1.29473945013L, 0.738519807301185L, -2.112210424493301L,
      3.192065041604645L, -2.667989799817102L, 1.306594860839172L, -0.3722327905546407L,
      0.0572052025665238L, -0.003659280214017172L, -0.26432338037L, -0.431949998686017L,
      1.839021562207634L, -3.306017443393107L, 3.032173828350154L, -1.579327227172876L,
      0.4729716093123763L, -0.07593533456440171L, 0.005068113214792276L, -0.0825248664597L,
      -0.0476769370481859L, -0.04991434656233848L, 0.5897053528443853L, -0.741677755311757L,
      0.4242960475248452L, -0.1295395159985368L, 0.02059079796183817L, -0.001344988540764155L};
  static constexpr L t[4] = {0, 1, 2, 4};
  std::vector<THelmholtzTerm> rows;
  for (int i = 0; i < 36; ++i) rows.push_back({n[i], t[i / 9], static_cast<L>(i % 9 + 1)});
  return rows;
}

// Groups A and B share these coefficients and differ only in the tau exponent passed in. Delta
// exponents start at 0 here, unlike in the base rows.
std::vector<THelmholtzTerm> TenRows(L t) {
  static constexpr L n[10] = {0.02448646765175439L, -0.234995427905L, 1.030419761594433L,
                              -2.355060019685579L, 3.090534106298462L, -2.466924377430232L,
                              1.222310544646344L, -0.3682045223788832L, 0.06189790699982371L,
                              -0.00446204637343553L};
  std::vector<THelmholtzTerm> rows;
  for (int i = 0; i < 10; ++i) rows.push_back({n[i], t, static_cast<L>(i)});
  return rows;
}

// The first eight terms carry tau^251 and the last eight tau^22, each over delta^0 to delta^7.
// Within the tau limits of these groups, tau^251 grows from about 4e-18 to about 74, so the first
// half matters only near and above tau = 1.
std::vector<THelmholtzTerm> SixteenRows(const L (&n)[16]) {
  std::vector<THelmholtzTerm> rows;
  for (int i = 0; i < 16; ++i) rows.push_back({n[i], i < 8 ? 251.0L : 22.0L, static_cast<L>(i % 8)});
  return rows;
}

constexpr L kF[16] = {0.0006603331173121266L, -0.011249016690723L, 0.06923486759553163L,
                      -0.215030346360135L, 0.3744155922906915L, -0.3701435546866266L,
                      0.1935564430884801L, -0.04148839482543743L, 0.0004613286162043624L,
                      -0.007858902071601L, 0.0483695650324947L, -0.150226680333793L,
                      0.261578016531853L, -0.2585934423153145L, 0.1352243643494861L,
                      -0.02898504296023711L};
constexpr L kG[16] = {0.9066713225404657L, -5.7211497654934L, 15.40598628176348L,
                      -22.93586453615421L, 20.37808990672595L, -10.80139317114665L,
                      3.161940321444797L, -0.3943244029574883L, 0.6334279102679966L,
                      -3.9969676443858L, 10.7630863064375L, -16.02368618279267L,
                      14.23674774305512L, -7.546178790801084L, 2.209026799913488L,
                      -0.2754869116552316L};

const THelmholtzTermTable kBase([] { return BaseRows(); });
const THelmholtzTermTable kGroupA([] { return TenRows(22); });
const THelmholtzTermTable kGroupB([] { return TenRows(25.83L); });
// The delta exponent is 0 in groups C, D and E. They shift the energy and its tau derivatives but
// add nothing to the delta derivatives.
const THelmholtzTermTable kGroupC([] { return Rows({-0.002934457381533466L}, {22}, {0}); });
const THelmholtzTermTable kGroupD([] { return Rows({-0.001653004813692941L}, {25.83L}, {0}); });
// This is the term of group C minus the term of group D. At tau = 1 it amounts to -0.0012815.
const THelmholtzTermTable kGroupE([] {
  return Rows({0.001653004813692941L, -0.002934457381533466L}, {25.83L, 22}, {0, 0});
});
const THelmholtzTermTable kGroupF([] { return SixteenRows(kF); });
const THelmholtzTermTable kGroupG([] { return SixteenRows(kG); });

TPhiResult XeResidual(L tau, L delta, TPhiSelect sel) {
  // The base result has to come first, because Accumulate adds the chosen groups on top of r.
  TPhiResult r = kBase.Evaluate(tau, delta, sel);
  const unsigned groups = XenonResidualGroups(tau, delta);
  const std::pair<unsigned, const THelmholtzTermTable*> order[] = {
      {kXenonA, &kGroupA}, {kXenonB, &kGroupB}, {kXenonC, &kGroupC}, {kXenonD, &kGroupD},
      {kXenonE, &kGroupE}, {kXenonF, &kGroupF}, {kXenonG, &kGroupG}};
  // Several groups can apply at once. At tau = 0.95 and delta = 0.8 the groups A, C and F are
  // added; at tau = 1.01 and delta = 1.2 they are B, D and G.
  for (const auto& [bit, table] : order)
    if (groups & bit) table->Accumulate(tau, delta, sel, r);
  return r;
}

TPhiResult XeIdeal(L tau, L delta, TPhiSelect sel) {
  // Keeps ln(delta) and 1 / delta finite at zero or negative density. Tau has no such guard and
  // must be positive.
  if (delta <= 0) delta = 1e-6L;
  TPhiResult r;
  const L lnTau = std::log(tau);
  if (sel.Value) r.Value = std::log(delta) + 6.63284367542L - 1.4020567L * tau + 1.5L * lnTau;
  if (sel.D) r.D = 1 / delta;
  if (sel.DD) r.DD = -1 / (delta * delta);
  if (sel.T) r.T = 1.5L / tau - 1.4020567L;
  if (sel.TT) r.TT = -1.5L / (tau * tau);
  // At tau = 1 the extra terms add up to -0.0012737. Crossing that line at delta = 1.5 also swaps
  // group C for group D, which changes the residual part by +0.0012815. The total energy therefore
  // moves by only about 8e-6, and changing one side alone would open a step.
  if (XenonIdealExtraTerms(tau, delta)) {
    static constexpr L k[6] = {-2, -1, 0, 1, 2, 4};
    static constexpr L c[6] = {0.19264642L, -0.87538506L, 2.4301208L, -2.82129622439L,
                               1.21277456417L, -0.140134189109L};
    if (sel.Value) r.Value += 0.44435064L * lnTau;
    if (sel.T) r.T += 0.44435064L / tau;
    if (sel.TT) r.TT -= 0.44435064L / (tau * tau);
    for (int i = 0; i < 6; ++i) {
      // The entry with exponent 0 is a constant, so it contributes to the value and to neither
      // derivative.
      const L pw = std::pow(tau, k[i]);
      if (sel.Value) r.Value += c[i] * pw;
      if (sel.T) r.T += c[i] * k[i] * pw / tau;
      if (sel.TT) r.TT += c[i] * k[i] * (k[i] - 1) * pw / (tau * tau);
    }
  }
  return r;
}

// The exponent is zero at the critical temperature, where the result is the critical pressure of
// 5840 kPa. At 202.818 K th is 0.3 and the pressure comes to about 579 kPa. T must not be zero.
L XeSatPressure(L T) {
  const L th = 1 - T / kXeTc;
  return kXePc * std::exp(kXeTc / T *
                          (-5.988397L * th + 1.358585L * PositivePower(th, 1.5L) -
                           0.9018093L * PositivePower(th, 2.5L) + 2.911581105003261e-08L * std::pow(th, 12)));
}

L XeSatLiquidDensity(L T) {
  const L rhoc = 1 / kXeVc;
  // Within 1e-5 K of the critical temperature the curve is replaced by the critical density
  // itself, 1099 kg/m3. The vapour function does the same, so both branches meet exactly.
  if (std::fabs(T - kXeTc) <= 1e-5L) return rhoc;
  const L X = PositivePower(1 - T / kXeTc, 1.0L / 3), X2 = X * X, X4 = X2 * X2;
  const L rho = rhoc * (1 + 1.45719734554L * X + 1.41168578505L * X2 - 2.60949660778L * X4 +
                        2.53925455832L * X4 * X);
  // The floor keeps the liquid branch from falling below the critical density. At 202.818 K X is
  // 0.6694 and the result is about 2666 kg/m3, far above it.
  return rho < rhoc ? rhoc : rho;
}

L XeSatVaporDensity(L T) {
  const L rhoc = 1 / kXeVc;
  if (std::fabs(T - kXeTc) <= 1e-5L) return rhoc;
  const L X = PositivePower(1 - T / kXeTc, 1.0L / 3), X2 = X * X, X5 = X2 * X2 * X;
  // X5 cubed is X^15, the fifth power of 1 - T / Tc. All four coefficients are negative, so the
  // density stays below critical for positive X, with about 50.2 kg/m3 at 202.818 K.
  const L est = rhoc * std::exp(-1.59929593442L * X - 2.04441765307L * X2 - 7.61503847209L * X5 -
                                31.0289854685L * X5 * X5 * X5);
  return est;
}

const THighAccuracyFluidData& Xenon() {
  // Neon's surface-tension correlation and limits, as the fluid has always
  // carried them: every xenon temperature lies outside them.
  static const THighAccuracyFluidData d =
      FluidRecord("Xenon",
                  WithGenericTransport(
                      BasicConstants(75, 150, 350, 24.55L, 44.5L,
                                     {0.0120211L, -0.156265L, 0.3954992L}, {1.25L, 2.25L, 3.25L},
                                     kXeR, kXeTc, kXePc, kXeVc, kXeM, 161.4L, 800, 350000),
                      {200,
                       1500,
                       {0.0004123846L, 1.816733e-05L, -3.145182e-09L},
                       173,
                       175,
                       {0.068L},
                       21,
                       120,
                       1500,
                       {1167022, 78269.1L, -15.88055L},
                       173,
                       175,
                       {444.0L}}),
                  &XeIdeal, &XeResidual, &XeSatPressure, &XeSatLiquidDensity, &XeSatVaporDensity,
                  {}, TRefine::None, TRefine::Always);
  return d;
}

}  // namespace

// Returns 0 at low density, where the base polynomial stands alone. A and B exclude each other at
// kDeltaAB, but C and D overlap for tau above 1 between delta = 1 and kDeltaC.
unsigned XenonResidualGroups(L tau, L delta) {
  unsigned g = 0;
  if (kDeltaLow < delta && delta <= kDeltaAB) g |= kXenonA;
  if (kDeltaAB < delta && delta < kDeltaHigh) g |= kXenonB;
  if (kDeltaLow < delta && delta < kDeltaHigh && (delta <= kDeltaC || tau <= 1)) g |= kXenonC;
  if (1 < delta && delta < kDeltaHigh && tau > 1) g |= kXenonD;
  // Takes over from group C at high density. For tau of 1 or more no group applies there.
  if (delta >= kDeltaHigh && tau < 1) g |= kXenonE;
  // F and G share this tau band and split it at kDeltaC, which itself belongs to F.
  const bool tauF = kTauFLow < tau && tau < kTauFHigh;
  if (tauF && kDeltaF < delta && delta <= kDeltaC) g |= kXenonF;
  if (tauF && kDeltaC < delta && delta < kDeltaG) g |= kXenonG;
  return g;
}

// Both comparisons are strict, so tau = 1 still uses the plain ideal part, on the same side as the
// tau <= 1 test of group C.
bool XenonIdealExtraTerms(L tau, L delta) { return delta > 1.011086L && tau > 1; }

const THighAccuracyFluidData& XenonData() { return Xenon(); }

}  // namespace kyv
