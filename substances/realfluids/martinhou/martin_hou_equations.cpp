// The Martin-Hou equation of state and its companion correlations in English
// units, on the current fluid's coefficient block.

#include "substances/realfluids/martinhou/martin_hou_equations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/checked_math.h"
#include "core/message_ids.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/golden_section.h"

namespace kyv {

namespace {

constexpr Extended kLn10 = 2.302585093L;
constexpr Extended kFailed = -999;

// v - b held where the powers of the equation stay finite.
Extended Spread(Extended v) {
  return std::max(std::min(v - MH(mhB0), kMartinHouThinnestSpread), 1e-5L);
}

// The coefficient of term i (2 to 6) at T with e = exp(-k T/Tc).
Extended Term(int32_t i, Extended t, Extended e) {
  const int32_t at = mhA2 + 3 * (i - 2);
  return MH(at) + MH(at + 1) * t + MH(at + 2) * e;
}

// The exponential term's volume factor 1/(m (1 + C' m)), m = exp(alpha v).
Extended SixthFactor(Extended v) {
  const Extended av = MH(mhAlpha) * v;
  if (av == 0 || std::fabs(av) > 30) return 0;
  const Extended m = std::exp(av);
  return 1 / (m * (1 + MH(mhCPrime) * m));
}

// The integral of the exponential term's factor over v from v on, with the
// pressure's cut-off: u and s both take the term where P does. Without C'
// the factor is exp(-alpha v), and the integral the limit of the general
// form as C' goes to 0: taken as 0 there (R11, R13, R14 and R22_mh) the
// term pushed P but left u, h and s, and above Tc dh along an isobar
// exceeded the integral of T ds by up to 6 %. Cut off at a smaller alpha v
// for s than for u, s stepped down as v grew through the cut (R502 by 1E-8
// kJ/kg-K, R11 by 2E-6 once the term counts).
Extended SixthIntegral(Extended v) {
  const Extended alpha = MH(mhAlpha), cp = MH(mhCPrime);
  const Extended av = alpha * v;
  if (av == 0 || std::fabs(av) > 30) return 0;
  const Extended m = std::exp(av);
  if (cp == 0) return 1 / (m * alpha);
  return (1 / m - cp * LnChecked(1 + 1 / (cp * m))) / alpha;
}

// The series in 1/y^n and the sixth integral that the energy and the entropy
// share; the call's argument picks the column of the coefficients (0, 1 or 2).
struct TVolumeSeries {
  TVolumeSeries(Extended spread, Extended sixth)
      : y(spread), y2(y * y), y3(y2 * y), y4(y3 * y), i6(sixth) {}
  Extended operator()(int32_t offset) const {
    return MH(mhA2 + offset) / y + MH(mhA2 + 3 + offset) / (2 * y2) +
           MH(mhA2 + 6 + offset) / (3 * y3) + MH(mhA2 + 9 + offset) / (4 * y4) +
           MH(mhA6 + offset) * i6;
  }
  Extended y, y2, y3, y4, i6;
};

}  // namespace

void MakeMartinHouFluidCurrent(int32_t number, const TMartinHouCoefficients& block,
                               Extended denseCut) {
  SubstanceContext.MartinHouCurrentFluid = number;
  std::memcpy(SubstanceContext.MartinHouCurrentCoefficients.data(), block.Values.data(),
              sizeof(double) * kMartinHouEquationValues);
  SubstanceContext.MartinHouDenseCut = denseCut;
  SubstanceContext.MartinHouHasDenseCut = denseCut > 0;
  SubstanceContext.MartinHouLiquidJoinChosen = false;
  auto& curves = SubstanceContext.MartinHouCurves;
  if (curves.Coefficients != SubstanceContext.MartinHouCurrentCoefficients ||
      curves.DenseCut != denseCut) {
    curves = {};
    curves.Coefficients = SubstanceContext.MartinHouCurrentCoefficients;
    curves.DenseCut = denseCut;
  }
}

namespace {

// Some sets' equation fails its fluid above Tc at dense volumes: R508B's
// isotherms from 1.12 Tc up rise to a peak as v falls from about 1.2 vc and
// then fall to zero pressure before the co-volume, and from Tc up its
// pressure falls with T at every volume below about 1.01 vc, so that the
// fluid's volume fell as it warmed (at 9000 kPa: 0.00163 m3/kg at 15 C,
// 0.00116 at 45 C; its blend's components give about +30 %) and no fluid
// lay above the peak (50 to 100 C refused). Below such a fluid's cut volume
// vcut, chosen where every isotherm of its range still falls with v, the
// isotherm runs on from the cut as
//   P = Pcut + K L (L / y - 1),  y = v - b,  L = vcut - b,
// with Pcut and K = -dP/dv the equation's at the cut: it meets the equation
// there with its slope, falls with v all the way, and rises without bound
// towards the co-volume as the equation's repulsion does. Pcut and K are
// the equation's own functions of T, so the energy and entropy follow from
// the same integrals over v as the equation's: each is the equation's at
// the cut plus the continuation's integral from the cut, and every state
// stays one of one surface.
struct TDenseShape {
  TDenseShape(Extended v, Extended cut)
      : L(cut - MH(mhB0)), y(std::max(v - MH(mhB0), 1e-5L)), dv(v - cut) {}
  // g and its slope: the continuation is Pcut + K g.
  Extended G() const { return L * (L / y - 1); }
  Extended Slope() const { return -L * L / (y * y); }
  // The integral of g over v from the cut.
  Extended Integral() const { return L * L * std::log(y / L) - L * dv; }
  Extended L, y, dv;
};

// The current fluid's cut where v lies below it, else 0.
Extended DenseCutBelow(Extended v) {
  if (!SubstanceContext.MartinHouHasDenseCut) return 0;
  const Extended cut = SubstanceContext.MartinHouDenseCut;
  return v < cut ? cut : 0;
}

// The equation along one isotherm: the coefficients of its terms at t,
// which a search over v at one temperature takes once rather than at every
// volume, its values the equation's to the last bit.
class TIsotherm {
 public:
  explicit TIsotherm(Extended t) : Rt(MH(mhR) * t), HasCut(SubstanceContext.MartinHouHasDenseCut) {
    if (HasCut) Cut = SubstanceContext.MartinHouDenseCut;
    const Extended e = std::exp(-MH(mhK) * t / MH(mhTc));
    for (int32_t i = 2; i <= 6; ++i) C[i - 2] = Term(i, t, e);
  }

  Extended Pressure(Extended v) const {
    CountPressureEvaluation();
    if (HasCut && v < Cut) [[unlikely]]
      return ContinuedPressure(v);
    return EquationPressure(v);
  }

  Extended DPDV(Extended v) const {
    if (HasCut && v < Cut) [[unlikely]]
      return ContinuedDPDV(v);
    return EquationDPDV(v);
  }

  // The equation's own, continued nowhere.
  Extended EquationPressure(Extended v) const { return PressureWith(Spread(v), SixthFactor(v)); }
  Extended EquationDPDV(Extended v) const {
    const Extended av = MH(mhAlpha) * v;
    return DPDVWith(Spread(v), av != 0 && std::fabs(av) <= 25 ? std::exp(av) : 0);
  }

  // Both at once, for a Newton step: the spread and the exponential shared.
  void PressureAndDPDV(Extended v, Extended& p, Extended& dpdv) const {
    if (HasCut && v < Cut) [[unlikely]] {
      CountPressureEvaluation();
      p = ContinuedPressure(v);
      dpdv = ContinuedDPDV(v);
      return;
    }
    CountPressureEvaluation();
    const Extended y = Spread(v);
    const Extended av = MH(mhAlpha) * v;
    const Extended m = av != 0 && std::fabs(av) <= 30 ? std::exp(av) : 0;
    p = PressureWith(y, m != 0 ? 1 / (m * (1 + MH(mhCPrime) * m)) : 0);
    dpdv = DPDVWith(y, std::fabs(av) <= 25 ? m : 0);
  }

 private:
  // Out of line: the equation's own path, taken by every other fluid, stays
  // as short as it was.
  [[gnu::noinline]] Extended ContinuedPressure(Extended v) const {
    KnowCut();
    return PCut + KCut * TDenseShape(v, Cut).G();
  }
  [[gnu::noinline]] Extended ContinuedDPDV(Extended v) const {
    KnowCut();
    return KCut * TDenseShape(v, Cut).Slope();
  }
  // Once an isotherm: a search asks below the cut again and again.
  void KnowCut() const {
    if (CutKnown) return;
    PCut = EquationPressure(Cut);
    KCut = -EquationDPDV(Cut);
    CutKnown = true;
  }

  static void CountPressureEvaluation() {
    auto& c = SubstanceContext;
    if (++c.MartinHouPressureEvaluations > c.MartinHouEvaluationLimit &&
        c.MartinHouEvaluationLimit > 0) {
      c.MartinHouWorkExhausted = true;
      Err.CalcErrorCode = kErrCancelled;
    }
  }

  Extended PressureWith(Extended y, Extended sixth) const {
    Extended p = Rt / y;
    Extended yi = y;
    for (int32_t i = 2; i <= 5; ++i) {
      yi *= y;
      p += C[i - 2] / yi;
    }
    return p + C[4] * sixth;
  }

  // m = exp(alpha v), 0 where the exponential term's slope is left out.
  Extended DPDVWith(Extended y, Extended m) const {
    Extended d = -Rt / (y * y);
    Extended yi = y * y;
    for (int32_t i = 2; i <= 5; ++i) {
      yi *= y;
      d -= i * C[i - 2] / yi;
    }
    if (m != 0) {
      const Extended alpha = MH(mhAlpha), cp = MH(mhCPrime);
      const Extended q = m + cp * m * m;
      d += C[4] * (-(alpha * m + 2 * alpha * cp * m * m) / (q * q));
    }
    return d;
  }

  Extended Rt;
  bool HasCut;
  Extended Cut;  // where HasCut
  Extended C[5];
  // The equation's pressure and -dP/dv at the cut, once CutKnown.
  mutable Extended PCut, KCut;
  mutable bool CutKnown = false;
};

}  // namespace

namespace {

// Near the critical point some sets' equation and correlations part. Just
// below Tc the correlation's vapour pressure lies above the top of the
// vapour branch of the equation's isotherm (Ammonia_mh and Propane_mh from
// 0.994 Tc, R134a_mh from 0.998 Tc): between that top and the vapour
// pressure the equation has no vapour, and the vapour took the scaled
// critical volume or the liquid's root, stepping along isobars and
// isotherms. Just above Tc their isotherms keep a loop up to the equation's
// own critical point (Ammonia_mh to 1.0013 Tc), where the fluid jumped from
// the vapour's root to the liquid's as P passed the loop's top. There the
// fluid's isotherm crosses on a bridge, its pressure linear in v, from the
// vapour branch beyond its top to the saturated vapour below Tc, and from the
// vapour's root at the loop's bottom pressure to the liquid's at its top
// pressure above Tc; the bridge is the fluid's pressure of (T, v), so that
// the (T, P) call's volume and every search on that pressure meet the same
// states. Its pressure falls as v grows, and it closes where the loop does.
constexpr Extended kBridgeTemperatures[2] = {0.98L, 1.01L};  // of Tc
constexpr Extended kBridgePressures[2] = {0.85L, 1.1L};      // of Pc
constexpr Extended kBridgeVolumes[2] = {0.5L, 2};            // of vc

// From (vDense, pDense) to (vThin, pThin), vDense < vThin, pDense > pThin.
struct TBridge : TSubstanceContext::TMartinHouBridgeEnds {
  Extended PressureAt(Extended v) const {
    return pDense + (v - vDense) / (vThin - vDense) * (pThin - pDense);
  }
  Extended VolumeAt(Extended p) const {
    return vThin + (p - pThin) / (pDense - pThin) * (vDense - vThin);
  }
};

bool WithinBridgeTemperatures(Extended t) {
  const Extended tc = MH(mhTc);
  return t >= kBridgeTemperatures[0] * tc && t <= kBridgeTemperatures[1] * tc;
}

bool BridgeAt(Extended t, TBridge& bridge);
bool TcLine(TBridge& line, Extended& end);

// From the temperature where the vapour pressure passes the top of the
// equation's vapour branch to Tc, the equation has no saturated vapour: its
// largest root at the vapour pressure is a liquid's, or none, and the
// iteration's answer (a liquid's root, the scaled critical volume, a point
// near the branch's top within its tolerance) stepped from one temperature
// to the next (R12 at 0.99846 to 0.99847 Tc: vg 0.0019986 to 0.0018068
// m3/kg, hg 188.61 to 183.33 kJ/kg, and the liquid's h and s, which take vg
// through Clapeyron, fell with T). There the saturated vapour's volume is
// carried on to that of Tc, and the bridge below Tc leaves from it. Short of
// that temperature the equation's root steepens without bound (the square
// root of the pressure left below the branch's top), so the carried volume
// leaves the root earlier, along its slope, and passes above it: ending on
// the top, hg had a cusp there (Ammonia_mh at 0.99344 Tc: 2.2 kJ/kg in the
// last 1E-5 Tc, 0.33 after) and, just short of it, the iteration met the
// liquid's root (R11: hg 10 kJ/kg below its neighbours). It arrives without
// a slope (its slope in T moves the liquid's h through Clapeyron: linear in
// T, Ammonia_mh's liquid fell in the last 4E-4 Tc), and where the saturated
// liquid's volume is held over the last part below Tc it arrives where the
// hold starts (R502's liquid fell by 3E-4 kJ/kg in the last 1E-6 Tc). Two
// cubic pieces, each falling, with one slope where they meet.
Extended CubicBetween(Extended t, Extended a, Extended va, Extended sa, Extended b, Extended vb,
                      Extended sb) {
  const Extended l = b - a, x = (t - a) / l, x2 = x * x, x3 = x2 * x;
  return (2 * x3 - 3 * x2 + 1) * va + (x3 - 2 * x2 + x) * l * sa + (3 * x2 - 2 * x3) * vb +
         (x3 - x2) * l * sb;
}

struct TJoin : TSubstanceContext::TMartinHouCurvesMemo::TJoinPoints {
  Extended VolumeAt(Extended t) const {
    if (!(t < To)) return VolumeAtTc;
    if (t < Through)
      return CubicBetween(t, Start, VolumeStart, SlopeStart, Through, VolumeThrough, SlopeThrough);
    return CubicBetween(t, Through, VolumeThrough, SlopeThrough, To, VolumeAtTc, 0);
  }
};
bool SaturatedJoin(TJoin& join);

// Above Tc the fluid's isotherm fades from the structure of Tc's into the
// equation's (with its bridge over the loop) by 1.01 Tc. At Tc the bridge
// of Tc, from the vapour branch to the saturated vapour, is
// prolonged on its line to the equation's liquid; the line, carried up by
// the equation's own rise with T at each volume, weighs 1 at Tc and 0 at
// the blend's end. The correlation's vapour pressure at Tc lies 0.01 Pc
// above the equation's critical point, which is 0.0011 Tc warmer: without
// the blend the equation's liquid takes over from the vapour on the bridge
// as T passes Tc, and h, s and v fall along the isobars between the loop's
// bottom and the vapour pressure (Ammonia_mh by 77 kJ/kg at 0.999 Pc). At
// each volume P still rises with T, and so v along isobars: the equation's
// (dP/dT)_v there, 6 to 13 Pc/Tc, outweighs the fading line's pull, at most
// 1.5 times its 0.01 to 0.04 Pc over the blend's width. Both parts fall
// with v, and so does their blend.
constexpr Extended kTcBlendEnd = 1.01L;  // of Tc

struct TBand {
  bool HasBridge = false, HasLine = false;
  TBridge Bridge, Line;
  Extended LineWeight = 0;
  std::optional<TIsotherm> AtTc;  // with the line
  // Where the band's pressure departs from the equation's.
  Extended vLo = 0, vHi = 0;
  bool Contains(Extended v) const { return v > vLo && v < vHi; }
  bool OnBridge(Extended v) const { return HasBridge && v > Bridge.vDense && v < Bridge.vThin; }
  bool OnLine(Extended v) const { return HasLine && v > Line.vDense && v < Line.vThin; }
  Extended BridgeSlope() const {
    return (Bridge.pThin - Bridge.pDense) / (Bridge.vThin - Bridge.vDense);
  }

  Extended Pressure(const TIsotherm& isotherm, Extended v) const {
    if (!HasLine) return Bridge.PressureAt(v);
    const Extended equation = isotherm.Pressure(v);
    const Extended bridged = OnBridge(v) ? Bridge.PressureAt(v) : equation;
    const Extended lifted =
        OnLine(v) ? equation + Line.PressureAt(v) - AtTc->Pressure(v) : equation;
    return bridged + LineWeight * (lifted - bridged);
  }

  Extended DPDV(const TIsotherm& isotherm, Extended v) const {
    if (!HasLine) return BridgeSlope();
    const Extended equation = isotherm.DPDV(v);
    const Extended bridged = OnBridge(v) ? BridgeSlope() : equation;
    const Extended lineSlope = (Line.pThin - Line.pDense) / (Line.vThin - Line.vDense);
    const Extended lifted = OnLine(v) ? equation + lineSlope - AtTc->DPDV(v) : equation;
    return bridged + LineWeight * (lifted - bridged);
  }
};

// False where the isotherm at t is the equation's at every volume.
bool BandAt(Extended t, TBand& band) {
  if (!WithinBridgeTemperatures(t)) return false;
  const Extended tc = MH(mhTc);
  Extended end = 0;
  if (t > tc && t < kTcBlendEnd * tc && TcLine(band.Line, end) && t < end) {
    const Extended x = (t - tc) / (end - tc);
    band.LineWeight = 1 - x * x * (3 - 2 * x);
    band.HasLine = band.LineWeight > 0;
    if (band.HasLine) band.AtTc.emplace(tc);
  }
  if (Err.CalcErrorCode > 0) return false;
  band.HasBridge = BridgeAt(t, band.Bridge);
  if (Err.CalcErrorCode > 0) return false;
  if (band.HasBridge) {
    band.vLo = band.Bridge.vDense;
    band.vHi = band.Bridge.vThin;
  }
  if (band.HasLine) {
    band.vLo = band.HasBridge ? std::min(band.vLo, band.Line.vDense) : band.Line.vDense;
    band.vHi = band.HasBridge ? std::max(band.vHi, band.Line.vThin) : band.Line.vThin;
  }
  return band.HasBridge || band.HasLine;
}

// True with the band where (t, v) lies in one.
bool InBand(Extended t, Extended v, TBand& band) {
  const Extended vc = MH(mhVc);
  return v > kBridgeVolumes[0] * vc && v < kBridgeVolumes[1] * vc && BandAt(t, band) &&
         band.Contains(v);
}

}  // namespace

Extended MartinHouPressure(Extended t, Extended v) {
  TBand band;
  if (InBand(t, v, band)) return band.Pressure(TIsotherm(t), v);
  return TIsotherm(t).Pressure(v);
}

Extended MartinHouDPDV(Extended t, Extended v) {
  TBand band;
  if (InBand(t, v, band)) return band.DPDV(TIsotherm(t), v);
  return TIsotherm(t).DPDV(v);
}

namespace {

// The equation's (dP/dT)_v, and the slope in T of its dP/dv.
Extended EquationDPDT(Extended t, Extended v) {
  const Extended y = Spread(v);
  const Extended tc = MH(mhTc), k = MH(mhK);
  const Extended e = std::exp(-k * t / tc);
  const Extended de = e * k / tc;
  Extended d = MH(mhR) / y;
  Extended yi = y;
  for (int32_t i = 2; i <= 5; ++i) {
    yi *= y;
    const int32_t at = mhA2 + 3 * (i - 2);
    d += (MH(at + 1) - MH(at + 2) * de) / yi;
  }
  return d + (MH(mhA6 + 1) - MH(mhA6 + 2) * de) * SixthFactor(v);
}

Extended EquationDPDVDT(Extended t, Extended v) {
  const Extended y = Spread(v);
  const Extended tc = MH(mhTc), k = MH(mhK);
  const Extended de = std::exp(-k * t / tc) * k / tc;
  Extended d = -MH(mhR) / (y * y);
  Extended yi = y * y;
  for (int32_t i = 2; i <= 5; ++i) {
    yi *= y;
    const int32_t at = mhA2 + 3 * (i - 2);
    d -= i * (MH(at + 1) - MH(at + 2) * de) / yi;
  }
  const Extended av = MH(mhAlpha) * v;
  if (av != 0 && std::fabs(av) <= 25) {
    const Extended alpha = MH(mhAlpha), cp = MH(mhCPrime), m = std::exp(av);
    const Extended q = m + cp * m * m;
    d -= (MH(mhA6 + 1) - MH(mhA6 + 2) * de) * (alpha * m + 2 * alpha * cp * m * m) / (q * q);
  }
  return d;
}

}  // namespace

Extended MartinHouDPDT(Extended t, Extended v) {
  if (const Extended cut = DenseCutBelow(v))
    return EquationDPDT(t, cut) - EquationDPDVDT(t, cut) * TDenseShape(v, cut).G();
  return EquationDPDT(t, v);
}

Extended VaporPressureMH(Extended t) {
  if (t <= 0) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return kFailed;
  }
  const Extended a = MH(mhA), b = MH(mhA + 1), c = MH(mhA + 2), d = MH(mhA + 3),
                 e = MH(mhA + 4);
  if (SubstanceContext.MartinHouCurrentFluid < 9) {
    const Extended f = MH(mhA + 5);
    Extended l = a + b / t + c * Log10Real(t) + d * t;
    if (f - t > 0) l += e * ((f - t) / t) * Log10Real(f - t);
    return std::exp(kLn10 * l);
  }
  return std::exp(a / t + b + c * t + d * RealPower(1 - t / MH(mhTc), 1.5L) + e * t * t);
}

Extended DewPressureMH(Extended t) {
  if (t <= 0) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return kFailed;
  }
  const Extended a = MH(mhADew), b = MH(mhADew + 1), c = MH(mhADew + 2), d = MH(mhADew + 3),
                 e = MH(mhADew + 4);
  return std::exp(a / t + b + c * t + d * RealPower(1 - t / MH(mhTc), 1.5L) + e * t * t);
}

namespace {

// The saturated-liquid density correlation, and its slope in x = tau^(1/3).
Extended LiquidDensityCorrelation(Extended tau) {
  const Extended x = RealPower(tau, 1.0L / 3.0L);
  return MH(mhD1) + MH(mhD1 + 1) * x + MH(mhD1 + 2) * x * x + MH(mhD1 + 3) * tau +
         MH(mhD1 + 4) * x * x * x * x + MH(mhD1 + 5) * std::sqrt(tau) + MH(mhD1 + 6) * tau * tau;
}
Extended LiquidDensitySlope(Extended x) {
  return MH(mhD1 + 1) + 2 * MH(mhD1 + 2) * x + 3 * MH(mhD1 + 3) * x * x +
         4 * MH(mhD1 + 4) * x * x * x + 1.5L * MH(mhD1 + 5) * std::sqrt(x) +
         6 * MH(mhD1 + 6) * x * x * x * x * x;
}

// Within this distance of Tc (as a fraction of it) a correlation may turn.
constexpr Extended kLiquidDensityTurnBand = 0.01L;

// The cube root of 1 - T/Tc where the correlation, falling towards Tc,
// turns denser again; 0 where it does not within the band.
Extended LiquidDensityTurn() {
  auto& memo = SubstanceContext.MartinHouCurves;
  if (!memo.LiquidTurnKnown) {
    Extended lo = std::cbrt(1e-6L), hi = std::cbrt(kLiquidDensityTurnBand);
    memo.LiquidTurn = 0;
    if (LiquidDensitySlope(lo) < 0 && LiquidDensitySlope(hi) > 0) {
      for (int32_t i = 0; i < 200 && hi - lo > 1e-15L * hi; ++i) {
        const Extended mid = (lo + hi) / 2;
        (LiquidDensitySlope(mid) < 0 ? lo : hi) = mid;
      }
      memo.LiquidTurn = (lo + hi) / 2;
    }
    memo.LiquidTurnKnown = true;
  }
  return memo.LiquidTurn;
}

}  // namespace

Extended SaturatedLiquidDensityMH(Extended t) {
  const Extended tau = std::max(1e-6L, 1 - t / MH(mhTc));
  Extended rho = LiquidDensityCorrelation(tau);
  // The saturated liquid thins as it warms. A correlation that turns denser
  // again in the last tenths of a kelvin (Propane_mh from 0.99949 Tc, to 1.12
  // times its least density at Tc) made the compressed liquid's volume,
  // enthalpy and entropy fall with T along its isobars: from its turn up the
  // density stays at its least.
  const Extended turn = tau < kLiquidDensityTurnBand ? LiquidDensityTurn() : 0;
  if (turn > 0 && std::cbrt(tau) < turn)
    rho = std::min(rho, LiquidDensityCorrelation(turn * turn * turn));
  // The saturated liquid is never thinner than the fluid at its critical
  // point. A correlation fitted short of Tc may fall far below that density
  // in the last few tenths of a kelvin (Ammonia_mh: 1/30 of it at Tc), and
  // the compressed liquid, which keeps this density, spiked there.
  const Extended vc = MH(mhVc);
  return vc > 0 ? std::max(rho, 1 / vc) : rho;
}

Extended LiquidVolumeOfTcFrom(Extended lo) {
  const Extended tc = MH(mhTc), most = 1 / SaturatedLiquidDensityMH(tc);
  Extended t = tc;
  for (int32_t i = 0; i < 200 && t - lo > 1e-15L * tc; ++i) {
    const Extended mid = (lo + t) / 2;
    (1 / SaturatedLiquidDensityMH(mid) >= most ? t : lo) = mid;
  }
  return t;
}

namespace {

// Newton on the vapour side; `count` the iterations it took.
Extended VolumeNewtonMH(Extended t, Extended p, Extended factor, int32_t& count) {
  if (p <= 0) p = 1;
  const Extended r = MH(mhR), tc = MH(mhTc);
  const Extended vstart = factor * r * t / p;
  Extended v = vstart, vn = vstart;
  const Extended tol = p > 1 ? 2e-5L * p : 1e-5L * vstart;
  const Extended zc = MH(mhPc) * MH(mhVc) / (r * tc);
  const TIsotherm isotherm(t);
  count = 0;
  for (;;) {
    ++count;
    CheckUserBreak();
    const Extended from = v;
    Extended pv, slope;
    isotherm.PressureAndDPDV(v, pv, slope);
    const Extended res = pv - p;
    Extended step = res / slope;
    vn = v - step;
    if (vn < 1e-6L && v > 0 && step > 1e-10L) {
      // Absurd coefficients of a user's file make steps of 1E4000 and more,
      // which the halving below took seconds to bring down: the halvings
      // that leave the step above 4 v (or 4E-6) are taken at once, halving
      // being exact, so that the step ends as the halving alone would end
      // it. A step without bound is no convergence.
      if (!std::isfinite(step)) {
        count = 51;
        break;
      }
      const int32_t excess = std::ilogb(step) - std::ilogb(std::max(v, 1e-6L)) - 2;
      if (excess > 0) step = std::ldexp(step, -excess);
      vn = v - step;
    }
    while (vn < 1e-6L && v > 0 && step > 1e-10L) {
      step /= 2;
      vn = v - step;
    }
    const Extended z = p * vn / (r * t);
    // A step below 0.9 of the critical compressibility is held at the scaled
    // critical volume, which is no root: where the isotherm is flat near the
    // critical point its pressure may still lie within the tolerance of p
    // (R500 at 1.001 Pc, 0.37 K above Tc: v 11 % above the root's, h 6
    // kJ/kg), so a held step never counts as converged.
    const bool held = z < 0.9L * zc;
    if (held) vn = zc * r * t / p;
    bool converged = std::fabs(res) < tol && !held;
    // Where the volume meets the tolerance on the all but flat top of the
    // isotherm's loop, the last step flies far past the vapour's root (R404A
    // at 0.99784 Tc on its bubble pressure: from 0.0020 to 0.0036 m3/kg,
    // and the saturated liquid built on it 17 kJ/kg high at that T alone):
    // the volume that met the tolerance is kept, and the largest root above
    // it is found from there.
    if (converged && std::fabs(vn - from) > 1e-3L * from &&
        !(std::fabs(isotherm.Pressure(vn) - p) < tol))
      vn = from;
    if ((converged && slope > 0) || z < 0.05L) {
      v = 0.9L * vstart;
      converged = false;
    } else {
      v = vn;
    }
    if (converged || count > 50 || Err.CancelRequested) break;
    // A step is a function of v alone: one that leaves v where it found it
    // (a step held at the scaled critical volume, at Tc above Pc, or a
    // restart from 0.9 of the start) repeats itself to the last iteration,
    // which ends where this one does.
    if (v == from) {
      count = 51;
      break;
    }
  }
  return vn;
}

// The largest volume at t above `from` where the pressure is p, when the
// isotherm rises above p somewhere between `from` and twice vc; 0 when it
// does not. The equation's isotherms loop at liquid densities, where the
// Newton iteration may settle on a root of the loop (R13 at 4 Pc just above
// Tc: h = -490 kJ/kg) or find none (R508B's equation alone at 2 Pc and 1.13
// Tc); the fluid is
// the largest root on the branch that reaches the dilute gas.
// `cutOff` tells whether, with no root found, the isotherm between `from`
// and twice vc met a pressure at or below zero: a root at `from` lies then
// beyond it, no fluid (R508B's equation alone at 1.13 Tc and 2.5 Pc: v
// 0.000836 m3/kg, h 2457 kJ/kg).
Extended LargestRootAbove(Extended t, Extended p, Extended from, bool* cutOff = nullptr) {
  constexpr Extended kFactor = 1.04L;
  if (cutOff) *cutOff = false;
  // A fluid's span from its co-volume to twice vc takes some hundred steps;
  // coefficients that ask for more (a co-volume at or below zero would ask
  // for ever) describe no fluid, and no root is found.
  constexpr int32_t kMaxSteps = 2000;
  const Extended top = 2 * MH(mhVc);
  if (!(from > 0) || !(top / from < std::pow(kFactor, kMaxSteps))) return 0;
  const TIsotherm isotherm(t);
  // `below` is the step after `above`, scanned with a pressure down to p.
  Extended above = 0, below = 0;
  bool cut = false;
  for (Extended v = from * kFactor; v <= top; v *= kFactor) {
    const Extended pv = isotherm.Pressure(v);
    // What lies beyond a stretch of pressures at or below zero is no fluid.
    if (!(pv > 0)) {
      above = 0;
      cut = true;
    } else if (pv > p) {
      above = v;
      below = 0;
    } else if (above > 0 && !(below > 0)) {
      below = v;
    }
  }
  if (!(above > 0)) {
    if (cutOff) *cutOff = cut;
    return 0;
  }
  // The scan's last step above p brackets the root with the next, or, at
  // its end, with the first step beyond it that comes down to p.
  Extended lo = above, hi = below;
  if (!(hi > 0)) {
    hi = above;
    for (int32_t i = 0; i < 2000 && isotherm.Pressure(hi) > p; ++i) {
      lo = hi;
      hi *= kFactor;
    }
    if (!(isotherm.Pressure(hi) <= p)) return 0;
  }
  for (int32_t i = 0; i < 200 && hi - lo > 1e-15L * hi; ++i) {
    const Extended mid = (lo + hi) / 2;
    (isotherm.Pressure(mid) > p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace

Extended MartinHouFluidBranchTop(Extended t) {
  constexpr Extended kFactor = 1.04L;
  const Extended bottom = MH(mhB0) + 1e-5L;
  Extended previous = 0, v = 2 * MH(mhVc);
  for (; v > bottom; v /= kFactor) {
    const Extended pv = MartinHouPressure(t, v);
    if (!(pv > 0)) return 0;
    if (pv < previous) break;
    previous = pv;
  }
  if (!(v > bottom)) return 0;
  // The top lies within the last two steps.
  constexpr Extended kGolden = 0.6180339887498949L;
  Extended lo = v, hi = v * kFactor * kFactor;
  for (int32_t i = 0; i < 200 && hi - lo > 1e-12L * hi; ++i) {
    const Extended c = hi - kGolden * (hi - lo), d = lo + kGolden * (hi - lo);
    if (MartinHouPressure(t, c) > MartinHouPressure(t, d))
      hi = d;
    else
      lo = c;
  }
  const Extended top = std::max(previous, MartinHouPressure(t, (lo + hi) / 2));
  // It bounds the fluid only where the isotherm comes down to zero beyond it.
  for (Extended w = v; w > bottom; w /= kFactor)
    if (!(MartinHouPressure(t, w) > 0)) return top;
  return 0;
}

Extended VolumeMH(Extended t, Extended p) {
  if (t < MH(mhTc) && p - VaporPressureMH(t) > 1e-5L) return 1 / SaturatedLiquidDensityMH(t);
  return FluidVolumeMH(t, p);
}

namespace {

// The equation's fluid at (t, p): the largest root on the branch that
// reaches the dilute gas, or near Tc the scaled critical volume where the
// iteration finds none.
Extended EquationVolume(Extended t, Extended p) {
  const Extended tc = MH(mhTc);
  int32_t count = 0;
  Extended v = VolumeNewtonMH(t, p, 1.0L, count);
  if (Err.CalcErrorCode > 0) return v;
  if (count > 50) v = VolumeNewtonMH(t, p, 0.4L, count);
  const bool nearTc = std::fabs(t / tc - 1) <= 0.05L;
  if (count > 50) {
    // A fluid the iteration missed is bracketed, near Tc too: there the
    // isotherm is flat, the iteration fails at some pressures and not at
    // their neighbours, and the scaled critical volume below differs from
    // the root by several per cent (v and h jumped as P rose). Just below
    // Tc the vapour pressure of the correlation may lie above every vapour
    // root of the equation, whose largest root is then a liquid's, denser
    // than the critical point (R12 at 0.999 Tc: 0.81 vc, below the
    // saturated liquid's volume); there the scaled critical volume stands
    // for the vapour, as it always has.
    const Extended largest = !(p > 0) ? 0 : LargestRootAbove(t, p, MH(mhB0) + 1e-5L);
    if (largest > 0 && !(nearTc && t < tc && largest < MH(mhVc))) return largest;
    v = MH(mhVc) * (MH(mhPc) / p) * (t / tc);
    if (!nearTc) Err.CalcErrorCode = kErrPropertyNoConvergence;
    return v;
  }
  if (v > 0 && v < 2 * MH(mhVc) && p > 0) {
    bool cutOff = false;
    const Extended largest = LargestRootAbove(t, p, v, &cutOff);
    if (largest > 0) return largest;
    if (cutOff) Err.CalcErrorCode = kErrPropertyNoConvergence;
  }
  return v;
}

// The root of f between near and far, whose values fNear and fFar differ in
// sign, by the shared Illinois search, each step inside the bracket, down to
// rounding of `scale`.
template <class F>
Extended FalsePositionRoot(F&& f, Extended near, Extended fNear, Extended far, Extended fFar,
                           Extended scale) {
  if (fFar == 0) return far;
  auto narrow = [scale](const TIllinois& b) { return !(std::fabs(b.Hi - b.Lo) > 1e-17L * scale); };
  TIllinois b{near, fNear, far, fFar};
  bool hit = false;  // a trial met the root itself
  if (!narrow(b))
    IllinoisSearch(
        b, 200, TSecantFrom::Weighted, TSlope::AsFound,
        [&](Extended x, Extended& fx) {
          fx = f(x);
          hit = fx == 0;
          return hit ? TIllinoisTrial::Stop : TIllinoisTrial::Step;
        },
        [&](const TIllinois& bracket, bool) { return narrow(bracket); });
  return hit ? b.X : (b.Lo + b.Hi) / 2;
}

// Where the isotherm is nearly flat (near the critical point) the Newton
// iteration's tolerance on the pressure leaves the volume up to some per
// cent from its root, by an amount that changes from one state to the next,
// and the volume, enthalpy and entropy stepped along isobars (R22_mh at
// 1.001 Pc, 1.00014 Tc: h by 0.05 kJ/kg; R11 at 1.00009 Pc, 1.0000109 Tc:
// v by 1.7 %), and the iteration's last step, taken after the residual met
// the tolerance, may leave the root further still on so flat a slope (R11
// at 1.00003 Pc, 1.0000007 Tc: v 3 % off, P 9E-5 of itself). There the
// root is bracketed beside the iteration's volume, up to a quarter of it
// away, and halved down to rounding.
Extended PolishedRootOnFlatIsotherm(Extended t, Extended p, Extended v) {
  // Isotherms flatten only near the critical point.
  if (!(p > 0.5L * MH(mhPc)) || !(v > 0) || std::fabs(t / MH(mhTc) - 1) > 0.05L) return v;
  const TIsotherm isotherm(t);
  const Extended r = isotherm.Pressure(v) - p;
  if (!(std::fabs(r) <= 1e-3L * p) || r == 0) return v;
  const Extended slope = isotherm.DPDV(v);
  if (!(slope < 0) || !(-slope * v < 0.05L * p)) return v;
  // The root lies towards larger volumes where the pressure is above p;
  // it is bracketed beside v, then taken by false position with the
  // Illinois halving, each step inside the bracket, down to rounding.
  const Extended direction = r > 0 ? 1 : -1;
  Extended near = v, far = v, fNear = r, fFar = r;
  bool bracketed = false;
  for (Extended step = 1e-9L; step < 0.3L; step *= 4) {
    far = v * (1 + direction * step);
    fFar = isotherm.Pressure(far) - p;
    if (fFar * r <= 0) {
      bracketed = true;
      break;
    }
    near = far;
    fNear = fFar;
  }
  if (!bracketed) return v;
  return FalsePositionRoot([&](Extended w) { return isotherm.Pressure(w) - p; }, near, fNear, far,
                           fFar, v);
}

// The equation's fluid at (t, p), its root polished where the isotherm is
// flat; the saturated vapour of Tc as below.
Extended EquationFluidVolume(Extended t, Extended p) {
  // From Tc up the isotherm falls all the way and lies above the cut's
  // pressure only below the cut: the fluid there is the continuation's
  // root, in closed form, where the iteration crept along its slope.
  if (SubstanceContext.MartinHouHasDenseCut && t >= MH(mhTc)) {
    const Extended cut = SubstanceContext.MartinHouDenseCut;
    const TIsotherm isotherm(t);
    const Extended pCut = isotherm.EquationPressure(cut), k = -isotherm.EquationDPDV(cut);
    if (p >= pCut && k > 0) {
      const Extended l = cut - MH(mhB0);
      return MH(mhB0) + l * l * k / (p - pCut + k * l);
    }
  }
  const Extended v = EquationVolume(t, p);
  if (Err.CalcErrorCode > 0) return v;
  // The saturated vapour of Tc itself takes the scaled critical volume, as
  // just below Tc, where the equation's largest root is a liquid's: the
  // (T, P) call's liquid of Tc is built from it (Ammonia_mh's liquid lost
  // 8 kJ/kg in the last 0.05 % below Tc, R500's entropy fell at Tc on Pc).
  const Extended tc = MH(mhTc);
  if (t == tc && v < MH(mhVc) && p == VaporPressureMH(tc)) return MH(mhVc) * (MH(mhPc) / p);
  return PolishedRootOnFlatIsotherm(t, p, v);
}

// The top of the isotherm's vapour branch and the bottom of its liquid
// branch below it.
struct TCriticalLoop {
  Extended pTop, vTop, pBottom, vBottom;
};

// The volume between lo and hi where the slope dP/dv of the isotherm
// changes sign (`rising` from lo: positive at lo), halved down to rounding.
Extended SlopeTurn(const TIsotherm& isotherm, Extended lo, Extended hi, bool rising) {
  for (int32_t i = 0; i < 200 && hi - lo > 1e-17L * hi; ++i) {
    const Extended mid = (lo + hi) / 2;
    ((isotherm.DPDV(mid) > 0) == rising ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// A volume between the loop's turns where the isotherm has a loop between
// the bridge's volumes, else 0. The loop is found on the slope, whose
// greatest value (at the isotherm's inflection) is positive while a loop
// remains, however small: just before the loop closes its volumes span less
// than a step of any scan of the pressures.
Extended LoopInflection(const TIsotherm& isotherm) {
  const Extended vc = MH(mhVc);
  const Extended lo = std::max(kBridgeVolumes[0] * vc, MH(mhB0) + 1e-5L);
  const Extended hi = kBridgeVolumes[1] * vc;
  constexpr int32_t kSteps = 32;
  const Extended factor = std::pow(hi / lo, 1.0L / kSteps);
  int32_t best = 0;
  Extended bestSlope = isotherm.DPDV(lo);
  for (int32_t i = 1; i <= kSteps; ++i) {
    const Extended slope = isotherm.DPDV(lo * std::pow(factor, i));
    if (slope > bestSlope) {
      best = i;
      bestSlope = slope;
    }
  }
  if (best == 0 || best == kSteps) return 0;
  // Any volume of a rising slope lies between the loop's turns; short of
  // one, the greatest slope, within a step of the greatest sample, tells.
  if (bestSlope > 0) return lo * std::pow(factor, best);
  TGolden g{lo * std::pow(factor, best - 1), lo * std::pow(factor, best + 1)};
  GoldenSection(
      [&](Extended v) { return isotherm.DPDV(v); }, g,
      [](Extended fc, Extended fd) { return fc > fd; }, 0,
      [](const TGolden& at) { return !(at.Hi - at.Lo > 1e-13L * at.Hi) || at.Fc > 0 || at.Fd > 0; },
      [] { return false; });
  if (!(std::max(g.Fc, g.Fd) > 0)) return 0;
  return g.Fc > g.Fd ? g.C : g.D;
}

// False where the isotherm falls all the way between the bridge's volumes.
bool CriticalLoopAt(const TIsotherm& isotherm, TCriticalLoop& loop) {
  const Extended inflection = LoopInflection(isotherm);
  if (!(inflection > 0)) return false;
  const Extended vc = MH(mhVc);
  const Extended lo = std::max(kBridgeVolumes[0] * vc, MH(mhB0) + 1e-5L);
  const Extended hi = kBridgeVolumes[1] * vc;
  Extended top = inflection, bottom = inflection;
  while (top < hi && isotherm.DPDV(top) > 0) top *= 1.01L;
  while (bottom > lo && isotherm.DPDV(bottom) > 0) bottom /= 1.01L;
  if (!(isotherm.DPDV(top) < 0) || !(isotherm.DPDV(bottom) < 0)) return false;
  loop.vTop = SlopeTurn(isotherm, inflection, top, true);
  loop.vBottom = SlopeTurn(isotherm, bottom, inflection, false);
  loop.pTop = isotherm.Pressure(loop.vTop);
  loop.pBottom = isotherm.Pressure(loop.vBottom);
  return loop.pTop > loop.pBottom && loop.vTop > loop.vBottom;
}

// The root of p on the isotherm stepped to from `from` by `factor` (below 1
// towards the liquid, where the pressure rises above p; above 1 towards the
// vapour, where it falls below p), halved down to rounding; 0 where none.
Extended RootFrom(const TIsotherm& isotherm, Extended p, Extended from, Extended factor) {
  const Extended floor = MH(mhB0) + 1e-5L;
  const bool towardsLiquid = factor < 1;
  auto beyond = [&](Extended v) {
    const Extended pv = isotherm.Pressure(v);
    return towardsLiquid ? pv > p : pv < p;
  };
  Extended near = from, far = from;
  for (int32_t i = 0; i < 2000 && !beyond(far); ++i) {
    near = far;
    far *= factor;
    if (far < floor) return 0;
  }
  if (!beyond(far)) return 0;
  for (int32_t i = 0; i < 200 && std::fabs(far - near) > 1e-17L * far; ++i) {
    const Extended mid = (near + far) / 2;
    (beyond(mid) ? far : near) = mid;
  }
  return (near + far) / 2;
}

bool MakeBridge(Extended t, TBridge& bridge) {
  const TIsotherm isotherm(t);
  TCriticalLoop loop;
  const bool looped = CriticalLoopAt(isotherm, loop);
  const Extended tc = MH(mhTc);
  if (t <= tc) {
    TJoin join;
    if (!SaturatedJoin(join) || !(t > join.Start)) return false;
    const Extended ps = VaporPressureMH(t);
    const Extended saturated = join.VolumeAt(t);
    // Where the saturated vapour is the equation's own root (R11 at Tc, to
    // rounding) no bridge leaves it, and no line of Tc.
    if (Err.CalcErrorCode > 0 || !(isotherm.Pressure(saturated) < ps * (1 - 1e-9L)) ||
        !(saturated > kBridgeVolumes[0] * MH(mhVc)))
      return false;
    // The bridge meets the vapour branch where its line from the saturated
    // vapour touches the branch, beyond the branch's top: near the
    // equation's critical point that top runs in towards the loop's middle
    // as T rises, and a bridge ending on it fell in pressure at each volume
    // it swept (R134a_mh's vapour at Pc lost 0.05 kJ/kg over the last 3E-5
    // Tc). The touching point moves smoothly with T.
    const Extended from = looped ? std::max(saturated, loop.vTop) : saturated;
    TGolden g{from, kBridgeVolumes[1] * MH(mhVc)};
    GoldenSection([&](Extended v) { return (isotherm.Pressure(v) - ps) / (v - saturated); }, g,
                  [](Extended fc, Extended fd) { return fc > fd; }, 0,
                  [](const TGolden& at) { return !(at.Hi - at.Lo > 1e-10L * at.Hi); },
                  [] { return false; });
    const Extended touch = (g.Lo + g.Hi) / 2;
    bridge = {saturated, ps, touch, isotherm.Pressure(touch)};
    return true;
  }
  if (!looped) return false;
  const Extended liquid = RootFrom(isotherm, loop.pTop, loop.vBottom, 1 / 1.01L);
  const Extended vapour = RootFrom(isotherm, loop.pBottom, loop.vTop, 1.01L);
  if (Err.CalcErrorCode > 0 || !(liquid > 0) || !(vapour > liquid)) return false;
  bridge = {liquid, loop.pTop, vapour, loop.pBottom};
  return true;
}

// How far short of `Through` the carried volume leaves the equation's root,
// as a fraction of Tc: the root's square root steepens within some 1E-4 Tc
// of it, and a shorter lead bends the vapour's h the more (Ammonia_mh: its
// slope 1.7 times the trend's with 1E-4).
constexpr Extended kJoinLead = 3e-4L;

// The vapour branch's root at the vapour pressure of t, 0 where the pressure
// lies above the branch's top.
Extended SaturatedVapourRoot(Extended t) {
  const TIsotherm isotherm(t);
  TCriticalLoop loop;
  const Extended ps = VaporPressureMH(t);
  if (!CriticalLoopAt(isotherm, loop) || !(ps < loop.pTop)) return 0;
  return RootFrom(isotherm, ps, loop.vTop, 1.01L);
}

// Whether the saturated liquid built on the saturated vapour of volume
// volume(t) (its h and s, the vapour's less the latent heat) rises with T
// at `points` + 1 temperatures from a to b.
template <class Volume>
bool SaturatedLiquidRises(Extended a, Extended b, int32_t points, Volume&& volume) {
  Extended hBefore = 0, sBefore = 0;
  for (int32_t i = 0; i <= points; ++i) {
    const Extended t = a + (b - a) * i / points;
    const Extended ps = VaporPressureMH(t), vg = volume(t);
    const Extended vf = 1 / SaturatedLiquidDensityMH(t);
    const Extended hfg = LatentHeatMH(t, vg, vf, ps);
    const Extended h = EnthalpyMH(ps, vg, t) - hfg, s = EntropyMH(t, vg) - hfg / t;
    if (Err.CalcErrorCode > 0 || !(vg > 0)) return false;
    if (i > 0 && (h < hBefore - 1e-12L * std::fabs(h) || s < sBefore - 1e-12L * std::fabs(s)))
      return false;
    hBefore = h;
    sBefore = s;
  }
  return true;
}

// The lead into the join: from `leadOfTc` (of Tc) below `Through` on the vapour
// branch's root, along its slope, above the root up to `Through` and
// falling all the way to To. The volume where the pieces meet is the least on a
// scan that keeps the first piece above the root and both falling, and with
// `liquidRises` the saturated liquid built on it rising with T. False, the
// join left as it was, where no such volume is found.
bool LeadIntoJoin(TJoin& join, Extended leadOfTc = kJoinLead, bool liquidRises = false) {
  const Extended tc = MH(mhTc);
  const Extended start = join.Through - leadOfTc * tc;
  if (!WithinBridgeTemperatures(start)) return false;
  auto root = [](Extended t) { return SaturatedVapourRoot(t); };
  const Extended d = 1e-6L * tc;
  const Extended v1 = root(start), below = root(start - d), above = root(start + d);
  if (Err.CalcErrorCode > 0 || !(v1 > join.VolumeThrough) || !(below > 0) || !(above > 0))
    return false;
  constexpr int32_t kPoints = 64;
  std::array<Extended, kPoints> roots{};
  for (int32_t i = 0; i < kPoints; ++i)
    roots[i] = root(start + (join.Through - start) * (i + 1) / (kPoints + 1));
  if (Err.CalcErrorCode > 0) return false;
  TJoin lead = join;
  lead.Start = start;
  lead.VolumeStart = v1;
  lead.SlopeStart = (above - below) / (2 * d);
  // The slope where the pieces meet, by the weighted harmonic mean of their
  // chords (zero where they differ in sign), which keeps each piece
  // monotonic where its end slopes allow.
  auto meetAt = [&](Extended vm) {
    const Extended h1 = join.Through - start, h2 = join.To - join.Through;
    const Extended d1 = (vm - v1) / h1, d2 = (join.VolumeAtTc - vm) / h2;
    lead.VolumeThrough = vm;
    lead.SlopeThrough =
        d1 * d2 <= 0 ? 0 : 3 * (h1 + h2) / ((2 * h2 + h1) / d1 + (h2 + 2 * h1) / d2);
  };
  auto fits = [&](Extended vm) {
    meetAt(vm);
    Extended previous = v1;
    for (int32_t i = 0; i < kPoints; ++i) {
      const Extended t = start + (join.Through - start) * (i + 1) / (kPoints + 1);
      const Extended v = lead.VolumeAt(t);
      if (v < roots[i] * (1 - 1e-12L) || v > previous) return false;
      previous = v;
    }
    for (int32_t i = 0; i <= kPoints; ++i) {
      const Extended v = lead.VolumeAt(join.Through + (join.To - join.Through) * i / kPoints);
      if (v > previous) return false;
      previous = v;
    }
    return !liquidRises || SaturatedLiquidRises(start, join.To, 4 * kPoints,
                                                [&lead](Extended t) { return lead.VolumeAt(t); });
  };
  // The least volume that fits, between the branch's top and the root at
  // the start: found on a scan, then halved.
  Extended lo = join.VolumeThrough, hi = 0;
  for (int32_t k = 1; k <= kPoints && !(hi > 0); ++k) {
    const Extended vm = join.VolumeThrough + (v1 - join.VolumeThrough) * k / kPoints;
    if (fits(vm))
      hi = vm;
    else
      lo = vm;
  }
  if (!(hi > 0)) return false;
  for (int32_t i = 0; i < 40; ++i) {
    const Extended mid = (lo + hi) / 2;
    (fits(mid) ? hi : lo) = mid;
  }
  meetAt(hi);
  join = lead;
  return true;
}

// Where, between `lo` (below) and `hi` (above it), the vapour pressure
// passes the top of the vapour branch; the volumes of the saturated vapour
// there and at Tc.
bool FindJoin(Extended lo, Extended hi, TJoin& join) {
  // The vapour pressure less the top of the vapour branch, where the
  // isotherm keeps its loop.
  auto gap = [](Extended t, Extended& g) {
    TCriticalLoop at;
    if (!CriticalLoopAt(TIsotherm(t), at)) return false;
    g = VaporPressureMH(t) - at.pTop;
    return true;
  };
  Extended gLo = 0, gHi = 0;
  const bool loopAtLo = gap(lo, gLo);
  if ((loopAtLo && gLo > 0) || !gap(hi, gHi) || !(gHi > 0)) return false;
  // Both ends of a loop move smoothly with T: the crossing is taken by false
  // position where the loop lasts down to `lo`, else halved.
  const Extended tc = MH(mhTc);
  auto passes = [&gap](Extended t) {
    Extended g = 0;
    return gap(t, g) && g > 0;
  };
  Extended from;
  if (loopAtLo) {
    from = FalsePositionRoot(
        [&gap](Extended t) {
          Extended g = -1;
          return gap(t, g) ? g : Extended(-1);
        },
        lo, gLo, hi, gHi, tc);
  } else {
    for (int32_t i = 0; i < 60 && hi - lo > 1e-15L * tc; ++i) {
      const Extended mid = (lo + hi) / 2;
      (passes(mid) ? hi : lo) = mid;
    }
    from = hi;
  }
  TCriticalLoop loop;
  if (Err.CalcErrorCode > 0 || !CriticalLoopAt(TIsotherm(from), loop)) return false;
  join.Start = join.Through = from;
  join.VolumeStart = join.VolumeThrough = loop.vTop;
  const Extended held = 1 / SaturatedLiquidDensityMH(tc);
  join.To = 1 / SaturatedLiquidDensityMH(from) >= held ? tc : LiquidVolumeOfTcFrom(from);
  // Never denser than the liquid of Tc: the equation's root at the vapour
  // pressure of Tc may be (R502: 0.973 vc for the liquid's 0.985 vc), and
  // the latent heat, negative over the last 1E-5 Tc, took the liquid's h
  // and s down with T.
  join.VolumeAtTc = std::max(EquationFluidVolume(tc, VaporPressureMH(tc)), 1.001L * held);
  if (Err.CalcErrorCode > 0 || !(join.VolumeAtTc > 0) || !(from < join.To)) return false;
  // Without a lead, from the branch's top as a parabola.
  join.SlopeThrough = -2 * (join.VolumeThrough - join.VolumeAtTc) / (join.To - from);
  const TJoin parabola = join;
  if (!LeadIntoJoin(join) && Err.CalcErrorCode > 0) return false;
  // The saturated liquid takes the vapour's h and s less the latent heat.
  // Where the vapour's root steepens towards the branch's top earlier than
  // the lead's start, its h falls faster than a blend's latent heat does
  // (R407C's bubble curve passes the branch's top 0.0139 Tc below Tc, and
  // its liquid fell by 0.7 kJ/kg over the 0.001 Tc before): the lead starts
  // further back, in doublings, until the liquid rises all the way.
  auto rises = [tc](const TJoin& j, Extended lead) {
    const Extended start = j.Start - lead * tc;
    auto carried = [&j](Extended t) { return j.VolumeAt(t); };
    return SaturatedLiquidRises(start, j.Start, 64, SaturatedVapourRoot) &&
           SaturatedLiquidRises(j.Start, j.Through, 1024, carried) &&
           SaturatedLiquidRises(j.Through, j.To, 256, carried);
  };
  if (rises(join, kJoinLead) || Err.CalcErrorCode > 0) return Err.CalcErrorCode <= 0;
  for (Extended lead = 2 * kJoinLead; WithinBridgeTemperatures(from - lead * tc); lead *= 2) {
    TJoin longer = parabola;
    if (LeadIntoJoin(longer, lead, true) && rises(longer, lead)) {
      join = longer;
      break;
    }
    if (Err.CalcErrorCode > 0) return false;
  }
  return true;
}

// The temperatures between which the current fluid's isotherms may have
// bridges (a loop, and below Tc the vapour pressure above its top), from a
// scan of the band: a bridge is looked for only there. The scan is closer
// towards Tc, where some fluids' loops last only 1E-5 to 1E-4 of Tc on
// either side (R22_mh, R500, R502, R12, R13), too short for an even step.
// The span reaches to the scan's next temperature beyond its last with a
// bridge, where MakeBridge decides isotherm by isotherm, as it does inside:
// halving the edges here cost a fluid's first call near Tc more than its
// search. False where there is none.
bool BridgeSpan(Extended& from, Extended& to) {
  auto& memo = SubstanceContext.MartinHouCurves;
  if (!memo.Spanned) {
    constexpr int32_t kSteps = 24;
    const Extended tc = MH(mhTc);
    const Extended lo = kBridgeTemperatures[0] * tc, hi = kBridgeTemperatures[1] * tc;
    constexpr int32_t kNearTc = 4;  // 1E-7 to 1E-4 of Tc on either side
    std::array<Extended, kSteps + 1 + 2 * kNearTc> scan{};
    for (int32_t i = 0; i <= kSteps; ++i) scan[i] = lo + (hi - lo) * i / kSteps;
    Extended d = 1e-7L;
    for (int32_t i = 0; i < kNearTc; ++i, d *= 10) {
      scan[kSteps + 1 + 2 * i] = tc * (1 - d);
      scan[kSteps + 2 + 2 * i] = tc * (1 + d);
    }
    std::sort(scan.begin(), scan.end());
    // Above Tc a loop is all a bridge needs, and it shows on the slope alone.
    auto has = [tc](Extended t) {
      const TIsotherm isotherm(t);
      if (t > tc) return LoopInflection(isotherm) > 0;
      TCriticalLoop loop;
      return CriticalLoopAt(isotherm, loop) && VaporPressureMH(t) > loop.pTop &&
             Err.CalcErrorCode <= 0;
    };
    const auto n = static_cast<int32_t>(scan.size());
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (!has(scan[i])) continue;
      if (first < 0) first = i;
      last = i;
    }
    if (Err.CalcErrorCode > 0) return false;
    memo.From = memo.To = 0;
    memo.JoinExists = false;
    if (first >= 0) {
      memo.From = scan[std::max(first - 1, 0)];
      memo.To = scan[std::min(last + 1, n - 1)];
      TJoin join;
      if (first > 0 && scan[first] <= tc && FindJoin(scan[first - 1], scan[first], join)) {
        memo.JoinExists = true;
        memo.Join = join;
        // Its bridges reach from where it leaves the root to Tc.
        memo.From = std::min(memo.From, join.Start);
        memo.To = std::max(memo.To, tc);
      }
      if (Err.CalcErrorCode > 0) return false;
    }
    memo.Spanned = true;
  }
  from = memo.From;
  to = memo.To;
  return to > 0;
}

bool SaturatedJoin(TJoin& join) {
  Extended from, to;
  BridgeSpan(from, to);
  const auto& memo = SubstanceContext.MartinHouCurves;
  if (!memo.Spanned || !memo.JoinExists) return false;
  static_cast<TSubstanceContext::TMartinHouCurvesMemo::TJoinPoints&>(join) = memo.Join;
  return true;
}

bool BridgeAt(Extended t, TBridge& bridge) {
  Extended from, to;
  if (!WithinBridgeTemperatures(t) || !BridgeSpan(from, to) || t < from || t > to) return false;
  auto& memo = SubstanceContext.MartinHouCurves;
  if (!(memo.Known && memo.T == t)) {
    TBridge made{};
    const bool exists = MakeBridge(t, made);
    if (Err.CalcErrorCode > 0) return false;
    memo.Known = true;
    memo.Exists = exists;
    memo.T = t;
    memo.Bridge = made;
  }
  if (!memo.Exists) return false;
  bridge = {memo.Bridge};
  return true;
}

// The bridge of Tc on its line from the equation's liquid, where the line
// meets the liquid branch, to the vapour branch; false where Tc has no
// bridge or the line meets no liquid within the band.
bool MakeTcLine(TBridge& line, Extended& end) {
  const Extended tc = MH(mhTc);
  // Made here rather than asked of the memo of the last isotherm, which the
  // search under way keeps.
  Extended from, to;
  TBridge below;
  if (!BridgeSpan(from, to) || tc < from || tc > to || !MakeBridge(tc, below)) return false;
  const TIsotherm isotherm(tc);
  const Extended slope = (below.pThin - below.pDense) / (below.vThin - below.vDense);
  auto onLine = [&](Extended v) { return below.pDense + slope * (v - below.vDense); };
  auto aboveLine = [&](Extended v) { return isotherm.Pressure(v) > onLine(v); };
  const Extended floor = kBridgeVolumes[0] * MH(mhVc);
  // Denser than the saturated vapour the line stands above the vapour
  // pressure, and the equation's loop below the top of its vapour branch:
  // the first volume where the equation passes the line is its liquid's.
  Extended near = below.vDense, far = near;
  while (!aboveLine(far)) {
    near = far;
    far /= 1.01L;
    if (far < floor) return false;
  }
  for (int32_t i = 0; i < 200 && near - far > 1e-17L * near; ++i) {
    const Extended mid = (near + far) / 2;
    (aboveLine(mid) ? far : near) = mid;
  }
  const Extended v = (near + far) / 2;
  if (Err.CalcErrorCode > 0 || !(v < below.vDense)) return false;
  line = below;
  line.vDense = v;
  line.pDense = onLine(v);
  // It fades out by 1.01 Tc, or sooner where the equation's liquid at its
  // end would pass 1.1 Pc: no fluid beyond the band's pressures moves.
  const Extended pMost = kBridgePressures[1] * MH(mhPc);
  Extended lo = tc, hi = kTcBlendEnd * tc;
  const bool passes = TIsotherm(hi).Pressure(v) > pMost;
  for (int32_t i = 0; passes && i < 100 && hi - lo > 1e-15L * tc; ++i) {
    const Extended mid = (lo + hi) / 2;
    (TIsotherm(mid).Pressure(v) > pMost ? hi : lo) = mid;
  }
  end = passes ? lo : hi;
  return line.pDense < pMost && end > tc;
}

bool TcLine(TBridge& line, Extended& end) {
  auto& memo = SubstanceContext.MartinHouCurves;
  if (!memo.TcLineKnown) {
    TBridge made{};
    Extended madeEnd = 0;
    const bool exists = MakeTcLine(made, madeEnd);
    if (Err.CalcErrorCode > 0) return false;
    memo.TcLineKnown = true;
    memo.TcLineExists = exists;
    memo.TcLine = made;
    memo.TcLineEnd = madeEnd;
  }
  if (!memo.TcLineExists) return false;
  line = {memo.TcLine};
  end = memo.TcLineEnd;
  return true;
}

}  // namespace

Extended FluidVolumeMH(Extended t, Extended p) {
  const Extended pc = MH(mhPc);
  const Extended tc = MH(mhTc);
  // The saturated vapour where the equation has none, to the rounding of a
  // pressure typed from it or a temperature solved from that pressure:
  // just above it lies no vapour of the equation, and the liquid's root
  // stood in (Ammonia_mh at 10902.8 kPa: 210 from (P, h) of a wet state).
  TJoin join;
  if (p > kBridgePressures[0] * pc && t <= tc && WithinBridgeTemperatures(t) &&
      SaturatedJoin(join) && t > join.Start) {
    const Extended ps = VaporPressureMH(t);
    if (std::fabs(p - ps) <= 1e-9L * ps) return join.VolumeAt(t);
  }
  TBand band;
  if (p > kBridgePressures[0] * pc && p < kBridgePressures[1] * pc && WithinBridgeTemperatures(t) &&
      (t > MH(mhTc) || p < VaporPressureMH(t)) && BandAt(t, band)) {
    const TIsotherm isotherm(t);
    const Extended pLo = band.HasLine ? isotherm.Pressure(band.vLo) : band.Bridge.pDense;
    const Extended pHi = band.HasLine ? isotherm.Pressure(band.vHi) : band.Bridge.pThin;
    if (p > pHi && p < pLo) {
      if (!band.HasLine) return band.Bridge.VolumeAt(p);
      return FalsePositionRoot([&](Extended v) { return band.Pressure(isotherm, v) - p; }, band.vLo,
                               pLo - p, band.vHi, pHi - p, band.vHi);
    }
    // Beside the bridge the fluid is the root on the branch beyond it: the
    // iteration may stop within its tolerance on the flat loop (Propane_mh
    // at 1.001 Pc and 1.0011 Tc: v 3 % off, inside the loop). Beside the
    // line alone the equation falls all the way, and its root lies beyond
    // too, taken as exactly as beside Tc's bridge just below Tc (the
    // iteration's root, 2E-7 of v away, stepped there: R13 at 0.9925 Pc).
    const Extended root = p < pLo ? RootFrom(isotherm, p, band.vHi, 1.01L)
                                  : RootFrom(isotherm, p, band.vLo, 1 / 1.01L);
    if (root > 0) return root;
  }
  return EquationFluidVolume(t, p);
}

namespace {

// The equation's internal energy and entropy at (t, v), t > 0.
Extended EquationEnergy(Extended t, Extended v) {
  const Extended y = Spread(v);
  const Extended tc = MH(mhTc), k = MH(mhK);
  const Extended e = std::exp(-k * t / tc);
  const TVolumeSeries sum(y, SixthIntegral(v));
  const Extended t2 = t * t;
  const Extended u = MH(mhX) + MH(mhG1) * t + MH(mhG1 + 1) * t2 / 2 + MH(mhG1 + 2) * t2 * t / 3 +
                     MH(mhG1 + 3) * t2 * t2 / 4 - MH(mhG1 + 4) / t + kMartinHouJ * sum(0) +
                     kMartinHouJ * (1 + k * t / tc) * e * sum(2);
  return u;
}

Extended EquationEntropy(Extended t, Extended v) {
  const Extended y = Spread(v);
  const Extended tc = MH(mhTc), k = MH(mhK);
  const Extended e = std::exp(-k * t / tc);
  const TVolumeSeries sum(y, SixthIntegral(v));
  const Extended t2 = t * t;
  return MH(mhY) + MH(mhG1) * LnChecked(t) + MH(mhG1 + 1) * t + MH(mhG1 + 2) * t2 / 2 +
         MH(mhG1 + 3) * t2 * t / 3 - MH(mhG1 + 4) / (2 * t2) +
         kMartinHouJ * MH(mhR) * LnChecked(y) - kMartinHouJ * sum(1) +
         kMartinHouJ * k * e / tc * sum(2);
}

// Below the cut: the equation's value there and the continuation's
// integrals from it, u by T (dP/dT)_v - P and s by (dP/dT)_v over v.
[[gnu::noinline]] Extended ContinuedEnergy(Extended t, Extended v, Extended cut) {
  const TIsotherm isotherm(t);
  const TDenseShape shape(v, cut);
  const Extended pCut = isotherm.EquationPressure(cut), k = -isotherm.EquationDPDV(cut);
  const Extended pT = EquationDPDT(t, cut), kT = -EquationDPDVDT(t, cut);
  return EquationEnergy(t, cut) +
         kMartinHouJ * ((t * pT - pCut) * shape.dv + (t * kT - k) * shape.Integral());
}

[[gnu::noinline]] Extended ContinuedEntropy(Extended t, Extended v, Extended cut) {
  const TDenseShape shape(v, cut);
  const Extended pT = EquationDPDT(t, cut), kT = -EquationDPDVDT(t, cut);
  return EquationEntropy(t, cut) + kMartinHouJ * (pT * shape.dv + kT * shape.Integral());
}

}  // namespace

Extended EnthalpyMH(Extended p, Extended v, Extended t) {
  if (t <= 0) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return kFailed;
  }
  const Extended cut = DenseCutBelow(v);
  return (cut > 0 ? ContinuedEnergy(t, v, cut) : EquationEnergy(t, v)) + kMartinHouJ * p * v;
}

Extended EntropyMH(Extended t, Extended v) {
  if (t <= 0) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return kFailed;
  }
  const Extended cut = DenseCutBelow(v);
  return cut > 0 ? ContinuedEntropy(t, v, cut) : EquationEntropy(t, v);
}

bool MartinHouLatentHeatIsPolynomial() { return std::round(MH(mhBeta)) > 0.001L; }

Extended LatentHeatMH(Extended t, Extended vg, Extended vf, Extended p) {
  const Extended tc = MH(mhTc);
  if (MartinHouLatentHeatIsPolynomial()) {
    const Extended z = RealPower(1 - t / tc, 0.3333L) - MH(mhTau0);
    return MH(mhH1) + z * (MH(mhH1 + 1) + z * (MH(mhH1 + 2) + z * (MH(mhH1 + 3) + z * MH(mhH1 + 4))));
  }
  const Extended a = MH(mhA), b = MH(mhA + 1), c = MH(mhA + 2), d = MH(mhA + 3),
                 e = MH(mhA + 4);
  Extended slope;
  if (SubstanceContext.MartinHouCurrentFluid < 9) {
    const Extended f = MH(mhA + 5);
    const Extended lf = f - t > 0 ? f * LnChecked(f - t) / kLn10 : 0;
    slope = p * (-kLn10 * (b + e * lf) / (t * t) + (c - e) / t + kLn10 * d);
  } else {
    // The correlation's tau^1.5 term gives the slope an infinite curvature
    // at Tc, where the equation's saturated vapour and the correlation's
    // liquid do not meet: the latent heat rose ever faster towards Tc, and
    // the liquid's h, u and s, the vapour's less it, fell with T in the last
    // 3E-5 Tc (Propane_mh, 0.014 kJ/kg; R134a_mh in the last 3E-7). Within
    // kSlopeRoundedWithin of Tc the square root runs on its tangent.
    constexpr Extended kSlopeRoundedWithin = 1e-4L;
    const Extended tau = std::max<Extended>(0, 1 - t / tc);
    const Extended root = tau < kSlopeRoundedWithin
                              ? (tau + kSlopeRoundedWithin) / (2 * std::sqrt(kSlopeRoundedWithin))
                              : std::sqrt(tau);
    slope = p * (-a / (t * t) + c - 1.5L * d * root / tc + 2 * e * t);
  }
  return kMartinHouJ * t * (vg - vf) * slope;
}

namespace {

// The root search stops on a step of 1E-5 of T, where at low pressures
// the curve's pressure at its temperature may still miss P in the ninth
// digit (R22_mh at 0.01 kPa), and a saturated end typed back missed its own
// state: Newton steps on ln P take T to the last digits.
template <class Curve>
void PolishSaturationTemperature(Extended& t, Extended p, Curve&& curve) {
  if (Err.CalcErrorCode > 0 || !(p > 0)) return;
  Extended f = std::log(curve(t) / p);
  for (int32_t i = 0; i < 6 && Err.CalcErrorCode <= 0 && std::isfinite(f) && f != 0; ++i) {
    const Extended dt = 1e-7L * t;
    const Extended slope = (std::log(curve(t - dt) / p) - f) / -dt;
    if (!(slope > 0) || !std::isfinite(slope)) break;
    const Extended next = t - f / slope;
    const Extended fn = std::log(curve(next) / p);
    if (Err.CalcErrorCode > 0 || !(std::fabs(fn) < std::fabs(f))) break;
    t = next;
    f = fn;
  }
}

}  // namespace

void SaturationTemperaturesMH(Extended p, bool glide, Extended& t1, Extended& t2) {
  t1 = 0.8L * MH(mhTc);
  SolveMartinHouRoot(t1, [p](Extended t) { return VaporPressureMH(t) - p; }, 1e-5L);
  PolishSaturationTemperature(t1, p, [](Extended t) { return VaporPressureMH(t); });
  t2 = t1;
  if (glide && Err.CalcErrorCode <= 0) {
    SolveMartinHouRoot(t2, [p](Extended t) { return DewPressureMH(t) - p; }, 1e-5L);
    PolishSaturationTemperature(t2, p, [](Extended t) { return DewPressureMH(t); });
    // No wet state lies above Tc: where the dew curve ends below P at Tc
    // (R407C's at 654.9 psia, below its Pc of 667), the isobar's wet states
    // run from the bubble temperature to Tc, and the fluid follows above
    // it; the dew curve's extrapolation beyond Tc gave wet states there.
    const Extended tc = MH(mhTc);
    if (t2 > tc && t1 <= tc) t2 = tc;
  }
}

Extended SaturationTemperatureMH(Extended p) {
  Err.CalcErrorCode = 0;
  const Extended tc = MH(mhTc);
  // Without this bound the upward search below would wait at Tc - 0.01 for
  // a sign change that never comes.
  if (p >= VaporPressureMH(tc - 0.01L)) return tc;
  Extended t1 = 0.75L * tc;
  Extended f1 = p - VaporPressureMH(t1);
  const Extended direction = f1 > 0 ? 1 : -1;
  Extended t2 = t1, f2 = f1;
  for (int32_t step = 0; step < 60; ++step) {
    t2 += direction * 0.02L * tc;
    if (t2 > tc) t2 = tc - 0.01L;
    if (t2 <= 0) break;
    f2 = p - VaporPressureMH(t2);
    if (SignOfReal(f1) != SignOfReal(f2)) break;
  }
  Extended t3 = t2;
  for (int32_t step = 1;; ++step) {
    if (step > 50) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      break;
    }
    t3 = t1 - f1 * (t2 - t1) / (f2 - f1);
    const Extended f3 = p - VaporPressureMH(t3);
    if (SignOfReal(f3) == SignOfReal(f1)) {
      t1 = t3;
      f1 = f3;
    } else {
      t2 = t3;
      f2 = f3;
    }
    if (std::fabs(f3) < 0.1L) break;
  }
  return t3;
}

}  // namespace kyv
