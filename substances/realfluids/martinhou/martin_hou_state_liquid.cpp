// The compressed liquid of the Martin-Hou state solver: as the (T, P) call
// makes it, and found from its enthalpy.

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

namespace {

// The liquid as the rule builds it: the saturated liquid of t with the flow
// work of p; `open`, of the correlation's own liquid volume, which does not
// close on the vapour's at Tc.
bool RuleLiquidAt(Extended t, Extended p, TLiquidAt& l, bool open = false) {
  const Extended ps = VaporPressureMH(t);
  if (Failed()) return false;
  const Extended vf = open ? 1 / SaturatedLiquidDensityMH(t) : Vf(t);
  const Extended vg = VolumeMH(t, ps);
  const Extended hfg = Hfg(t, vg, vf, ps);
  const Extended hf = EnthalpyMH(ps, vg, t) - hfg;
  l.v = vf;
  l.s = EntropyMH(t, vg) - hfg / t;
  l.u = hf - Jp * ps * vf;
  l.h = l.u + Jp * p * vf;
  return !Failed();
}

// Above the vapour pressure of Tc no saturation line parts the liquid below
// Tc from the equation's fluid above it, but the rule's liquid of Tc, at vc
// with the flow work of P, lies above the fluid's dense root there (by 5 to
// 500 kJ/kg from just above that pressure to 4 Pc), and h, s and v would
// fall by that step as T passes Tc. So from a temperature From below Tc each
// of them is the rule's own value mapped linearly onto the span from its
// value at From to the fluid's at Tc: it leaves the rule at From, meets the
// fluid at Tc, and rises with T wherever the rule's does, as From is taken
// low enough that the rule's rise from it to Tc is twice the gap of h and of
// s (and a little more than that of v, whose gap is the larger part of the
// rise). The join begins at the vapour pressure of Tc, below Pc or above it:
// there the gap is only what the correlations leave between the saturated
// liquid and vapour of Tc, From starts at Tc and moves down as the gap
// opens with P, so that the liquid runs on from the rule's without a step.
constexpr Extended kJoinRiseHS = 2, kJoinRiseV = 1.05L, kJoinRiseBelow = 0.5L;

using TJoinMemo = TSubstanceContext::TMartinHouLiquidJoinMemo;

// The current fluid's memo: the one last used, another fluid's kept, or the
// oldest given over to it.
TJoinMemo& JoinMemo() {
  auto& c = SubstanceContext;
  if (c.MartinHouLiquidJoinChosen) return c.MartinHouLiquidJoins[c.MartinHouLiquidJoinLast];
  c.MartinHouLiquidJoinChosen = true;
  auto current = [&c](const TJoinMemo& m) {
    return m.DenseCut == c.MartinHouDenseCut && m.Coefficients == c.MartinHouCurrentCoefficients;
  };
  if (current(c.MartinHouLiquidJoins[c.MartinHouLiquidJoinLast]))
    return c.MartinHouLiquidJoins[c.MartinHouLiquidJoinLast];
  for (int32_t i = 0; i < TSubstanceContext::kMartinHouLiquidJoins; ++i) {
    if (current(c.MartinHouLiquidJoins[i])) {
      c.MartinHouLiquidJoinLast = i;
      return c.MartinHouLiquidJoins[i];
    }
  }
  const int32_t i = c.MartinHouLiquidJoinNext;
  c.MartinHouLiquidJoinNext = (i + 1) % TSubstanceContext::kMartinHouLiquidJoins;
  c.MartinHouLiquidJoinLast = i;
  TJoinMemo& m = c.MartinHouLiquidJoins[i];
  m = {};
  m.Coefficients = c.MartinHouCurrentCoefficients;
  m.DenseCut = c.MartinHouDenseCut;
  return m;
}

// The pressure above which the join runs: the vapour pressure of Tc, on
// either side of Pc (an isobar above it meets no saturation line).
Extended JoinFloor(TJoinMemo& m) {
  if (m.Floor == 0) {
    const Extended floor = VaporPressureMH(Tc());
    if (Failed()) return floor;
    m.Floor = floor;
  }
  return m.Floor;
}

// The rule's liquid of Tc at p (its u, s and v do not move with P), the
// fluid just above Tc, and End, the values the join meets at Tc.
struct TJoinEnds {
  TLiquidAt Top, Fluid, End;
};
// With `approximate` (the nodes' search for the band's start) the fluid is
// the equation's root at Tc itself, which near Pc lies denser than the
// fluid the bridges carry just above Tc (a wider band, on the safe side),
// and does not ask for the bridges, whose span a fluid finds once.
bool RuleAndFluidOfTc(Extended p, TJoinMemo& m, TJoinEnds& e, bool approximate) {
  const Extended tc = Tc();
  if (m.TopRule[2] == 0) {
    TLiquidAt top;
    if (!RuleLiquidAt(tc, 0, top)) return false;
    m.TopRule = {top.u, top.s, top.v};
  }
  e.Top = {m.TopRule[0] + Jp * p * m.TopRule[2], m.TopRule[0], m.TopRule[1], m.TopRule[2]};
  // The fluid as the (T, P) call finds it just above Tc: at Tc itself, with
  // P above the vapour pressure, the equation's volume passes over the
  // bridges that carry the fluid's isotherms near Pc.
  const Extended above = approximate ? tc : tc * (1 + 1e-15L);
  e.Fluid.v = FluidVolumeMH(above, p);
  e.Fluid.h = EnthalpyMH(p, e.Fluid.v, above);
  e.Fluid.s = EntropyMH(above, e.Fluid.v);
  e.Fluid.u = e.Fluid.h - Jp * p * e.Fluid.v;
  e.End = e.Fluid;
  return !Failed();
}

// Where a set's saturated liquid of Tc lies above its fluid there at the
// floor (R502's by 0.4 kJ/kg), the liquid cannot reach the fluid
// at Tc without falling as it warms just above the floor: that part of the
// gap comes in over a ramp of kFloorRamp Pc, and until then the liquid of
// Tc keeps the rest of it above the fluid, as the saturated liquid does
// below the floor. The gap of the correlations the other way (the liquid
// below the fluid, R500 by 1.3 kJ/kg, Propane_mh by 40) the join spreads
// over its band as it rises.
constexpr Extended kFloorRamp = 1e-6L;
bool JoinEndsAt(Extended p, TJoinMemo& m, TJoinEnds& e, bool approximate = false) {
  if (!RuleAndFluidOfTc(p, m, e, approximate)) return false;
  const Extended floor = JoinFloor(m);
  if (!m.FloorGapKnown) {
    TJoinEnds f;
    if (!RuleAndFluidOfTc(floor, m, f, false)) return false;
    m.FloorGap = {std::max<Extended>(0, f.Top.h - f.Fluid.h),
                  std::max<Extended>(0, f.Top.s - f.Fluid.s),
                  std::max<Extended>(0, f.Top.v - f.Fluid.v)};
    m.FloorGapKnown = true;
  }
  const Extended ramp = std::clamp<Extended>((p - floor) / (kFloorRamp * Pc()), 0, 1);
  const Extended left = 1 - ramp * ramp * (3 - 2 * ramp);
  e.End.h += left * m.FloorGap[0];
  e.End.s += left * m.FloorGap[1];
  e.End.v += left * m.FloorGap[2];
  e.End.u = e.End.h - Jp * p * e.End.v;
  return !Failed();
}

// Where the join leaves the rule at p, found by its condition: the coldest
// T from which the rule's rise to Tc covers what each gap needs.
// The rise and the gaps of h and s are measured from the correlation's own
// liquid of Tc: the closing of the dome lifts the liquid of Tc, and with it
// the gaps at high pressure, which would pull the band far down and move
// the liquid far below Tc with it (Propane_mh at 0.9 Tc and 3.9 Pc by 29
// kJ/kg). Within the closing the rule's liquid lies above the open one, so
// that its rise is the smaller and the band the wider. The volume's are
// the closed liquid's, which the band maps: a smaller rise there lets the
// joined volume rise with P just above Pc (R508B).
bool SearchJoinFrom(Extended p, TJoinMemo& m, Extended& from) {
  TJoinEnds e;
  if (!JoinEndsAt(p, m, e, true)) return false;
  if (m.OpenTopRule[2] == 0) {
    TLiquidAt open;
    if (!RuleLiquidAt(Tc(), 0, open, true)) return false;
    m.OpenTopRule = {open.u, open.s, open.v};
  }
  const TLiquidAt top = {m.OpenTopRule[0] + Jp * p * m.OpenTopRule[2], m.OpenTopRule[0],
                         m.OpenTopRule[1], m.OpenTopRule[2]};
  const Extended gh = top.h - e.End.h, gs = top.s - e.End.s, gv = e.Top.v - e.End.v;
  // How far the rule's rise from t to Tc exceeds what the join needs: it
  // falls as t nears Tc, where the rise is none. A gap below zero (the
  // fluid of Tc above the rule's liquid, as just above the vapour pressure
  // of Tc where it passes Pc) only steepens the rise, and needs a band wide
  // enough to spread it.
  auto need = [](Extended rise, Extended gap, Extended factor) {
    return gap > 0 ? rise / gap - factor : rise / -gap - kJoinRiseBelow;
  };
  auto spareOf = [&](const TLiquidAt& l) {
    Extended least = 1;
    if (gh != 0) least = std::min(least, need(top.h - l.h, gh, kJoinRiseHS));
    if (gs != 0) least = std::min(least, need(top.s - l.s, gs, kJoinRiseHS));
    if (gv != 0) least = std::min(least, need(e.Top.v - l.v, gv, kJoinRiseV));
    return least;
  };
  auto spare = [&](Extended t) {
    TLiquidAt l;
    if (!RuleLiquidAt(t, p, l)) return kFailed;
    return spareOf(l);
  };
  // The walk's steps down from Tc are the same for every node, and the
  // rule's liquid there is the same but for the flow work of p: its u, s
  // and v are kept from the first node's walk.
  auto stepSpare = [&](int32_t k, Extended t) {
    if (!m.StepKnown[k]) {
      TLiquidAt l;
      if (!RuleLiquidAt(t, 0, l)) return kFailed;
      m.StepRule[k] = {l.u, l.s, l.v};
      m.StepKnown[k] = true;
    }
    TLiquidAt l;
    l.u = m.StepRule[k][0];
    l.s = m.StepRule[k][1];
    l.v = m.StepRule[k][2];
    l.h = l.u + Jp * p * l.v;
    return spareOf(l);
  };
  const Extended tc = Tc(), lowest = LowestTemperature();
  from = tc;
  if (gh == 0 && gs == 0 && gv == 0) return true;
  Extended hi = tc, fhi = -kJoinRiseBelow, lo = tc, flo = fhi;
  Extended d = 1e-5L;
  for (int32_t k = 0; flo < 0 && lo > lowest; ++k, d *= 3) {
    hi = lo;
    fhi = flo;
    lo = std::max(lowest, tc * (1 - d));
    flo = k < TJoinMemo::kSteps ? stepSpare(k, lo) : spare(lo);
    if (Failed()) return false;
  }
  if (flo < 0) return from = lowest, true;
  // The nodes fix the band's start for every call, so it needs no more
  // digits than the condition's factor of two can spare.
  return BracketedRoot(spare, lo, flo, hi, fhi, 1e-6L, from) && !Failed();
}

// The pressures of the nodes, from a thousandth of the way above the floor
// to the top of the family's range, closer together towards the floor,
// where the gap opens. Below the first From runs on to Tc at the floor, so
// that along an isotherm the join comes in over some kPa, as the fluid's
// own values fall there. (The memo keeps the nodes for every call of the
// fluid: they do not move with the range a call is searched over.)
constexpr Extended kNodeDecades = 3;
Extended JoinNodePressure(int32_t i, Extended floor) {
  return floor + (FamilyHighestPressure() - floor) *
                     std::pow(10.0L, kNodeDecades * (Extended(i) / (TJoinMemo::kNodes - 1) - 1));
}

// From at node i, searched for when first needed, and no higher than the
// node's below: the gap that asks for the widest band may pass through 0
// as P rises (Propane_mh's of h, the liquid of Tc below the fluid at the
// floor and above it higher up), where the band narrowed until another's
// gap took over (by 1.5E-3 Tc from 1.003 to 1.016 Pc), and the joined
// volume just below Tc ran back up to the rule's as P rose there. A band
// wider than its condition asks still meets it.
bool JoinNodeFrom(int32_t i, Extended floor, TJoinMemo& m, Extended& from) {
  if (!m.NodeKnown[i]) {
    Extended found, below = Tc();
    if (!SearchJoinFrom(JoinNodePressure(i, floor), m, found)) return false;
    if (i > 0 && !JoinNodeFrom(i - 1, floor, m, below)) return false;
    m.NodeFrom[i] = std::min(found, below);
    m.NodeKnown[i] = true;
  }
  from = m.NodeFrom[i];
  return true;
}

// Below the first node the curve above may keep From nearer Tc than the
// gap opening there lets the liquid from it rise to the join's end: R508B's
// floor lies so near Pc that its fluid of Tc shrinks by a tenth of a
// percent within 1E-4 Pc of it, and its joined volume lay above the fluid's
// just below Tc. For such a set From is taken down to where the rule's
// liquid lies kEndSpare of each gap below the end, so that the joined h, s
// and v still rise to it (the nodes' condition asks more). (A blend's
// bubble pressure of Tc above Pc keeps a gap of its own at the floor, which
// From kept on the curve brings in along the isotherms.)
constexpr Extended kEndSpare = 0.05L;

// A set of one curve whose own latent heat falls below zero at Tc: its
// liquid of Tc lies above its vapour (R508B's by 11 kJ/kg).
bool OwnLiquidOfTcAboveVapour() {
  return !Glide() && MartinHouLatentHeatIsPolynomial() && LatentHeatMH(Tc(), 0, 0, 0) < 0;
}

bool FromMeetingTheEnd(Extended p, TJoinMemo& m, Extended& from) {
  TJoinEnds e;
  if (!JoinEndsAt(p, m, e)) return false;
  const std::array<Extended, 3> end = {e.End.h, e.End.s, e.End.v};
  const std::array<Extended, 3> gap = {e.Top.h - e.End.h, e.Top.s - e.End.s, e.Top.v - e.End.v};
  if (!(gap[0] > 0) && !(gap[1] > 0) && !(gap[2] > 0)) return true;
  auto spare = [&](Extended t) {
    TLiquidAt l;
    if (!RuleLiquidAt(t, p, l)) return kFailed;
    const std::array<Extended, 3> q = {l.h, l.s, l.v};
    Extended least = HUGE_VALL;
    for (size_t k = 0; k < 3; ++k)
      if (gap[k] > 0) least = std::min(least, (end[k] - q[k]) / gap[k]);
    return least - kEndSpare;
  };
  const Extended start = spare(from);
  if (Failed()) return false;
  if (start >= 0) return true;
  const Extended lowest = LowestTemperature();
  Extended hi = from, fhi = start, lo = from, flo = start;
  for (Extended d = 1e-7L; flo < 0 && lo > lowest; d *= 3) {
    hi = lo;
    fhi = flo;
    lo = std::max(lowest, from - d * Tc());
    flo = spare(lo);
    if (Failed()) return false;
  }
  if (flo < 0) return from = lowest, true;
  return BracketedRoot(spare, lo, flo, hi, fhi, 1e-9L, from) && !Failed();
}

// From at p: between the nodes along log(p - floor), from Tc at the floor
// itself to the first node, and the last node's
// above the top. The search at each pressure would cost some twenty of the
// rule's liquids and the fluid of Tc a call; the condition holds between
// the nodes, which its factor of two leaves room for.
bool InterpolateJoinFrom(Extended p, Extended floor, TJoinMemo& m, Extended& from) {
  constexpr int32_t last = TJoinMemo::kNodes - 1;
  const Extended first = JoinNodePressure(0, floor), top = JoinNodePressure(last, floor);
  Extended a, b;
  if (!(p > first)) {
    if (!JoinNodeFrom(0, floor, m, a)) return false;
    // The gap opens there as the fluid's own values fall along the
    // isotherm of Tc, steeply from the floor (about as the cube root of the
    // pressure above it, near a critical point): From keeps ahead of it
    // (linearly the liquid of Tc fell as it warmed just above the floor,
    // R502 at Pc; as the square root, its volume rose with P).
    from = Tc() + (a - Tc()) * std::pow((p - floor) / (first - floor), 0.75L);
    return !OwnLiquidOfTcAboveVapour() || FromMeetingTheEnd(p, m, from);
  }
  if (!(p < top)) return JoinNodeFrom(last, floor, m, from);
  const Extended x = (std::log10((p - floor) / (top - floor)) / kNodeDecades + 1) * last;
  const int32_t i = std::clamp<int32_t>(static_cast<int32_t>(x), 0, last - 1);
  if (!JoinNodeFrom(i, floor, m, a) || !JoinNodeFrom(i + 1, floor, m, b)) return false;
  from = a + (b - a) * (x - i);
  return true;
}

// From at p, kept for the pressure last asked for.
bool JoinFromAt(Extended p, Extended floor, TJoinMemo& m, Extended& from) {
  if (m.FromP == p) return from = m.FromAtP, true;
  if (!InterpolateJoinFrom(p, floor, m, from)) return false;
  m.FromP = p;
  m.FromAtP = from;
  return true;
}
// The join at p (above JoinFloor) into m's values.
bool FindJoin(Extended p, Extended from, TJoinMemo& m) {
  TJoinEnds e;
  if (!JoinEndsAt(p, m, e)) return false;
  TLiquidAt start;
  if (!RuleLiquidAt(from, p, start)) return false;
  m.P = p;
  m.From = from;
  m.h = {start.h, e.Top.h, e.End.h};
  m.s = {start.s, e.Top.s, e.End.s};
  m.v = {start.v, e.Top.v, e.End.v};
  return true;
}

// The join at p (above JoinFloor), found once for each pressure in turn;
// null where t lies below it (the rule's liquid) or it was not found.
const TJoinMemo* JoinAt(TJoinMemo& m, Extended t, Extended p, Extended floor) {
  if (m.Known && m.P == p) return t > m.From ? &m : nullptr;
  // The fluid of Tc at p, which the join's values need, is found only for
  // a temperature inside the band.
  Extended from;
  if (!JoinFromAt(p, floor, m, from) || !(t > from)) return nullptr;
  m.Known = false;
  if (!FindJoin(p, from, m)) return nullptr;
  m.Known = true;
  return &m;
}

// The join at (t, p) where p lies above where it begins and t below Tc;
// null where it does not hold there or was not found.
const TJoinMemo* JoinAbove(Extended t, Extended p) {
  if (t > Tc()) return nullptr;
  TJoinMemo& m = JoinMemo();
  const Extended floor = JoinFloor(m);
  if (Failed() || !(p > floor)) return nullptr;
  return JoinAt(m, t, p, floor);
}

}  // namespace

// The correlation's saturated liquid of Tc may be denser than the
// equation's saturated vapour there (its volume 2 % below the vapour's for
// R500, 28 % for Propane_mh, 41 % for R508B), so that the dome stayed open
// at Tc: just above the vapour pressure of Tc the fluid of Tc was then
// thinner than the liquid below it, and its volume either stepped up as T
// passed Tc or rose with P along the isotherms just below Tc. Over the last
// kDomeBand Tc the saturated liquid thins on to the vapour's volume, so
// that both meet at Tc (and with them the latent heat the volumes give goes
// to nothing); a liquid of Tc thinner than the vapour keeps its
// correlation's volume. A blend's bubble liquid closes on the fluid of Tc
// at the bubble pressure, which lies above the dew line's there: its
// correlation's volume lay below that fluid's (R404A by 11 %, R407C 14 %,
// R410A 19 %), and the liquid just below Tc grew as P rose a little above
// Pc.
constexpr Extended kDomeBand = 1e-3L;

Extended Vf(Extended t) {
  const Extended v = 1 / SaturatedLiquidDensityMH(t);
  const Extended tc = Tc(), near = 1 - (1 - t / tc) / kDomeBand;
  if (!(near > 0)) return v;
  TJoinMemo& m = JoinMemo();
  if (!m.DomeGapKnown) {
    TErrorProbe probe;
    const Extended vg = VolumeMH(tc, VaporPressureMH(tc));
    if (Failed()) return v;
    m.DomeGap = std::max<Extended>(0, vg - 1 / SaturatedLiquidDensityMH(tc));
    m.DomeGapKnown = true;
  }
  const Extended x = std::min<Extended>(near, 1);
  return v + m.DomeGap * x * x * (3 - 2 * x);
}

// A blend's latent-heat polynomial does not reach 0 at Tc (R410A's gives
// -43 kJ/kg there, R407C's -6.5), so that its bubble liquid of Tc, the
// vapour of the bubble pressure less it, lay off the fluid it meets there,
// and h stepped by the difference along the isotherms at the bubble
// pressure of Tc (R410A: 15 kJ/kg within 5E-6 Pc just below Tc). Over the
// last kDomeBand Tc, where the liquid's volume closes on the vapour's, the
// liquid's rise by its own latent heat is scaled to end on the vapour of
// Tc (R410A's to a ninth, R404A's all but whole), so that the latent heat
// goes to nothing there and the liquid still rises as it warms; below, the
// set's own values stand. (Given way to the latent heat the volumes give,
// which lies well above the polynomial there, R410A's by 12 kJ/kg at 0.999
// Tc, the liquid fell as it warmed.) Like the polynomial it is a latent
// heat of T alone, taken with the vapour of the bubble pressure. A set of
// one curve keeps its own but where its liquid of Tc lies above the
// vapour: just above the vapour pressure of Tc no saturation line parts
// the two, and that liquid fell onto the fluid as it warmed through Tc,
// along isobars as far as Pc.
Extended Hfg(Extended t, Extended vg, Extended vf, Extended p) {
  const Extended own = LatentHeatMH(t, vg, vf, p);
  const Extended tc = Tc(), from = tc * (1 - kDomeBand);
  const bool closes = Glide() ? MartinHouLatentHeatIsPolynomial() : OwnLiquidOfTcAboveVapour();
  if (!closes || !(t > from)) return own;
  TJoinMemo& m = JoinMemo();
  // The bubble line's vapour and the liquid its own latent heat gives.
  auto bubble = [&](Extended tt, Extended& vapour, Extended& liquid) {
    const Extended pb = VaporPressureMH(tt);
    const Extended vb = VolumeMH(tt, pb);
    vapour = EnthalpyMH(pb, vb, tt);
    liquid = vapour - LatentHeatMH(tt, vb, vf, pb);
    return !Failed();
  };
  if (!m.BubbleEndsKnown) {
    TErrorProbe probe;
    Extended vapour;
    if (!bubble(from, vapour, m.BubbleLiquidFrom) ||
        !bubble(tc, m.BubbleVapourTc, m.BubbleLiquidTc))
      return own;
    m.BubbleEndsKnown = true;
  }
  const Extended a = m.BubbleLiquidFrom, rise = m.BubbleLiquidTc - a;
  const Extended scale = (m.BubbleVapourTc - a) / rise;
  if (!(rise > 0) || !(scale > 0)) return own;
  Extended vapour, liquid;
  const Extended pb = VaporPressureMH(t);
  if (p == pb) {
    vapour = EnthalpyMH(pb, vg, t);
    liquid = vapour - own;
  } else if (!bubble(t, vapour, liquid)) {
    return own;
  }
  return vapour - (a + scale * (liquid - a));
}

// The rule's liquid, joined to the fluid of Tc above the vapour pressure of
// Tc (the join above); l holds the rule's values at (t, p) and takes the
// joined ones.
bool JoinLiquidToFluid(Extended t, Extended p, TLiquidAt& l) {
  const TJoinMemo* join = JoinAbove(t, p);
  if (!join) return !Failed();
  auto map = [&](Extended q, const std::array<Extended, 3>& at) {
    const Extended span = at[1] - at[0];
    if (!(span != 0)) return q;
    return q - (at[1] - at[2]) * (q - at[0]) / span;
  };
  l.h = map(l.h, join->h);
  l.s = map(l.s, join->s);
  l.v = map(l.v, join->v);
  l.u = l.h - Jp * p * l.v;
  return true;
}

bool LiquidAt(Extended t, Extended p, TLiquidAt& l) {
  return RuleLiquidAt(t, p, l) && JoinLiquidToFluid(t, p, l);
}

bool AboveLiquidJoinFloor(Extended p) {
  if (p > Pc()) return true;
  const Extended floor = JoinFloor(JoinMemo());
  return !Failed() && p > floor;
}

Extended LiquidJoinFrom(Extended p) {
  const TJoinMemo* join = JoinAbove(Tc(), p);
  return join ? join->From : Tc();
}

bool JoinedLiquidStart(Extended p, int32_t code, Extended target, Extended& t) {
  TErrorProbe probe;
  TJoinMemo& m = JoinMemo();
  const Extended floor = JoinFloor(m);
  Extended from;
  if (Failed() || !(p > floor) || !JoinFromAt(p, floor, m, from) || !(from < Tc())) return false;
  // At From the join is the rule's own liquid; the fluid of Tc, which the
  // band's top needs, is found only for a target above it.
  TLiquidAt l;
  if (!RuleLiquidAt(from, p, l)) return false;
  const Extended lo = code == kMhS ? l.s : l.h;
  if (!(target > lo)) return false;
  const TJoinMemo* join = JoinAt(m, Tc(), p, floor);
  if (!join) return false;
  const std::array<Extended, 3>& at = code == kMhS ? join->s : join->h;
  const Extended hi = at[2];
  if (!(target < hi)) return false;
  t = from + (Tc() - from) * (target - lo) / (hi - lo);
  return true;
}

bool InLiquidJoin(Extended t, Extended p) { return JoinAbove(t, p) != nullptr; }

// The input's own tolerance: 1E-9 of it, of 10 Btu/lb for an energy and of
// 0.1 Btu/lb-R for an entropy near their reference zero.
Extended InputScale(int32_t code, Extended value) {
  const Extended floor = code == kMhS ? 0.1L : code == kMhH || code == kMhU ? 10 : 0;
  return std::max(std::fabs(value), floor);
}

namespace {

Extended LiquidValue(const TLiquidAt& l, int32_t code) {
  switch (code) {
    case kMhH:
      return l.h;
    case kMhU:
      return l.u;
    case kMhS:
      return l.s;
    default:
      return l.v;
  }
}

// The joined liquid's value of `code` at (t, p) less `value`, and above Tc
// the equation's fluid's, which it runs on into; a failed trial sets the
// error.
Extended JoinedResidual(Extended t, Extended p, int32_t code, Extended value) {
  TLiquidAt l;
  if (t > Tc()) {
    l.v = FluidVolumeMH(t, p);
    l.h = EnthalpyMH(p, l.v, t);
    l.s = EntropyMH(t, l.v);
    l.u = l.h - Jp * p * l.v;
    if (Failed()) return kFailed;
  } else if (!LiquidAt(t, p, l)) {
    return kFailed;
  }
  return LiquidValue(l, code) - value;
}

// The temperature of the joined liquid at p whose h, s or v (each rises
// with T there) is `value`, between where the join leaves the rule and Tc;
// false where none is, or with `clamp` the end nearer the value.
bool JoinedTemperatureOf(Extended p, int32_t code, Extended value, Extended& t,
                         bool clamp = false) {
  const TJoinMemo* join = JoinAbove(Tc(), p);
  if (!join) return false;
  // With `clamp` the fluid a little above Tc is taken in, so that the
  // residual of the other input runs on through Tc.
  const Extended tc = clamp ? Tc() * (1 + 1e-3L) : Tc(), from = join->From;
  if (!(from < tc)) return false;
  auto residual = [&](Extended tt) { return JoinedResidual(tt, p, code, value); };
  const Extended rlo = residual(from), rhi = residual(tc);
  if (Failed()) return false;
  const Extended tolerance = 1e-9L * InputScale(code, value);
  if ((rlo < 0) == (rhi < 0)) {
    // Where the saturated liquid's volume is held over the last part below
    // Tc the joined liquid's values are flat there: an end that meets the
    // value to its tolerance is a state of it.
    if (std::fabs(rhi) <= tolerance || (clamp && rhi < 0)) return t = tc, true;
    if (std::fabs(rlo) <= tolerance || clamp) return t = from, true;
    return false;
  }
  if (!BracketedRoot(residual, from, rlo, tc, rhi, 1e-15L, t) || Failed()) return false;
  // Where the saturated liquid's volume reaches vc and is held there, the
  // joined liquid's volume runs flat beyond a kink, on which the secant
  // steps crawl and stop short (Ammonia_mh 1E-10 off at 1.006 Pc): halving
  // the bracket takes the root to the kink.
  const Extended r = residual(t);
  if (Failed()) return false;
  if (std::fabs(r) <= tolerance) return true;
  auto valued = [&](Extended tt, Extended& rr) {
    rr = residual(tt);
    return !Failed();
  };
  return BisectSignChange(valued, from, tc, rlo, t) && !Failed();
}

// Pressures from just above where the join begins to the top of the range:
// closer together towards its floor, where the join's gap opens, and evenly
// over the rest. A fine walk steps by a thousandth of Pc up to 0.1 Pc above
// the floor, where just below Tc h and v rise steeply together along
// isobars and a pair of them may be met three times within one even step.
std::vector<Extended> JoinPressures(Extended floor, bool fine = false) {
  constexpr int32_t kNearFloor = 24, kEven = 60, kFine = 90;
  const Extended top = HighestPressure(), near = floor + 0.01L * Pc();
  std::vector<Extended> walk;
  for (int32_t i = 0; i < kNearFloor; ++i)
    walk.push_back(floor + (near - floor) * std::pow(10.0L, -8 + 8.0L * i / kNearFloor));
  const Extended fineTop = std::min(top, floor + 0.1L * Pc());
  for (int32_t i = 0; fine && i < kFine; ++i) walk.push_back(near + (fineTop - near) * i / kFine);
  for (int32_t i = 0; i <= kEven; ++i) {
    const Extended p = near + (top - near) * i / kEven;
    if (!fine || p >= fineTop) walk.push_back(p);
  }
  return walk;
}

bool StoreJoinedLiquid(Extended t, Extended p, int32_t code1, Extended value1, int32_t code2,
                       Extended value2) {
  TLiquidAt l;
  if (!LiquidAt(t, p, l)) return false;
  auto meets = [&](int32_t code, Extended value) {
    if (code == kMhT) return std::fabs(t - value) <= 1e-12L * value;
    if (code == kMhP) return std::fabs(p - value) <= 1e-12L * value;
    return std::fabs(LiquidValue(l, code) - value) <= 1e-9L * InputScale(code, value);
  };
  if (!InLiquidJoin(t, p) || !meets(code1, value1) || !meets(code2, value2)) return false;
  StoreCompressedLiquid(t, p, l);
  return true;
}

// The roots of residual about each dip of its size towards zero between
// points of walk of one sign (a local least of its size, or the least of
// all), bracketed on either side of the dip's turn, offered to `found`
// until it takes one.
template <class Residual, class Found>
bool DipOnWalk(Residual& residual, const std::vector<Extended>& walk, Found&& found) {
  const size_t n = walk.size();
  std::vector<Extended> r(n);
  std::vector<bool> valid(n);
  size_t least = n;
  for (size_t i = 0; i < n; ++i) {
    r[i] = residual(walk[i]);
    valid[i] = !TrialFailed();
    if (Cancelled()) return false;
    if (valid[i] && (least == n || std::fabs(r[i]) < std::fabs(r[least]))) least = i;
  }
  // The interval [a, b] of one sign searched for the turn of the residual
  // towards zero.
  auto searchBetween = [&](size_t a, size_t b) {
    if (!valid[a] || !valid[b] || (r[a] < 0) != (r[b] < 0)) return false;
    const bool below = r[a] < 0;
    TGolden g{walk[a], walk[b]};
    auto value = [&](Extended pp) {
      const Extended v = residual(pp);
      return TrialFailed() ? (below ? -HUGE_VALL : HUGE_VALL) : v;
    };
    auto crossed = [&](const TGolden& k) { return (k.Fc < 0) != below || (k.Fd < 0) != below; };
    if (!GoldenSection(
            value, g, [below](Extended fc, Extended fd) { return below ? fc > fd : fc < fd; },
            1e-15L * walk[b], crossed, [] { return Cancelled(); }) ||
        !crossed(g))
      return false;
    const bool atC = (g.Fc < 0) != below;
    const Extended turn = atC ? g.C : g.D, fTurn = atC ? g.Fc : g.Fd;
    Extended root;
    if (BracketedRoot(residual, walk[a], r[a], turn, fTurn, 1e-15L, root) && found(root))
      return true;
    if (TrialFailed() && Cancelled()) return false;
    return BracketedRoot(residual, turn, fTurn, walk[b], r[b], 1e-15L, root) && found(root);
  };
  for (size_t i = 0; i < n; ++i) {
    const bool dip = i == least || (i > 0 && i + 1 < n && valid[i - 1] && valid[i + 1] &&
                                    std::fabs(r[i]) < std::fabs(r[i - 1]) &&
                                    std::fabs(r[i]) < std::fabs(r[i + 1]));
    if (!dip || !valid[i]) continue;
    if (i > 0 && searchBetween(i - 1, i)) return true;
    if (Cancelled()) return false;
    if (i + 1 < n && searchBetween(i, i + 1)) return true;
    if (Cancelled()) return false;
  }
  return false;
}

// The joined liquid of two inputs neither of which is T or P: at each
// pressure of a walk the temperature of the inner input (the first with
// `firstInner`), and the other input's residual there. Near the band's
// edges few pressures hold a temperature of the inner input (a state 1E-4 K
// below Tc): the residual is taken at the edge nearer it, so that it runs
// on over every pressure, and a root is a state only where the inner input
// is met.
bool JoinedLiquidOnWalk(int32_t code1, Extended value1, int32_t code2, Extended value2,
                        bool firstInner, Extended floor, bool fine) {
  const int32_t inner = firstInner ? code1 : code2, outer = firstInner ? code2 : code1;
  const Extended innerValue = firstInner ? value1 : value2;
  const Extended outerValue = firstInner ? value2 : value1;
  auto residual = [&](Extended pp) {
    Extended tt;
    if (!JoinedTemperatureOf(pp, inner, innerValue, tt, true)) {
      if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
      return kFailed;
    }
    return JoinedResidual(tt, pp, outer, outerValue);
  };
  // Within 1E-4 K of Tc the rule's values, and so the joined ones, are
  // smooth only in pieces (the saturated vapour's volume steps between the
  // equation's roots), where the walk's root may end on a step: Newton steps
  // on both inputs from it take it to the state.
  auto residuals = [&](Extended tt, Extended pp, Extended& r1, Extended& r2) {
    r1 = JoinedResidual(tt, pp, code1, value1);
    r2 = JoinedResidual(tt, pp, code2, value2);
  };
  auto found = [&](Extended pp) {
    Extended tt, polished = pp;
    if (!JoinedTemperatureOf(pp, inner, innerValue, tt, true)) return false;
    if (StoreJoinedLiquid(tt, pp, code1, value1, code2, value2)) return true;
    if (Failed() ||
        !PolishFluid(residuals, InputScale(code1, value1), InputScale(code2, value2), tt, polished))
      return false;
    return StoreJoinedLiquid(tt, polished, code1, value1, code2, value2);
  };
  const std::vector<Extended> walk = JoinPressures(floor, fine);
  Extended p;
  if (BracketFirstOnWalk(
          residual, walk, [](Extended) { return false; }, found, p))
    return true;
  if (Cancelled()) return false;
  // Two roots a step of the walk apart (the second input's residual turns
  // between them and does not change sign at the walk's points): a dip of
  // the residual towards zero is searched for its turn, and the roots on
  // either side of the turn are bracketed.
  return DipOnWalk(residual, walk, found);
}

}  // namespace

bool JoinedLiquidOf(int32_t code1, Extended value1, int32_t code2, Extended value2) {
  const Extended floor = JoinFloor(JoinMemo());
  if (Failed()) return false;
  const Extended tc = Tc();
  Extended t = 0, p = 0;
  auto none = [](Extended) { return false; };
  if (code1 == kMhT) {
    // Along the isotherm: the join begins at the pressure whose From is t.
    t = value1;
    if (!(t <= tc)) return false;
    auto residual = [&](Extended pp) { return JoinedResidual(t, pp, code2, value2); };
    auto joined = [&](Extended pp) { return InLiquidJoin(t, pp); };
    if (!BracketFirstOnWalk(residual, JoinPressures(floor), none, joined, p)) return false;
  } else if (code1 == kMhP) {
    p = value1;
    if (!JoinedTemperatureOf(p, code2, value2, t)) return false;
  } else {
    // Neither T nor P: the input that rises with T (h, s or v) is the inner
    // one of the walk.
    const bool firstRises = code1 == kMhH || code1 == kMhS || code1 == kMhV;
    const TErrorState entry = Err;
    if (JoinedLiquidOnWalk(code1, value1, code2, value2, firstRises, floor, false)) return true;
    // The other input's temperature at each pressure is taken instead where
    // the first tells none or too little: the saturated liquid's volume is
    // held at vc over the last part below Tc, where the joined volume is
    // flat in T, and the joined energy along an isentrope may only touch
    // its value between two pressures of the walk (Ammonia_mh's (u, s) at
    // 0.99 Tc and 1.04 Pc).
    if (Cancelled()) return false;
    Err = entry;
    if (JoinedLiquidOnWalk(code1, value1, code2, value2, !firstRises, floor, false)) return true;
    // Where the walks found a root only at a twin whose values the (T, P)
    // call does not give back to the inputs' digits (R141b's (h, v) at
    // 0.998 Tc, where v rises steeply in T), the fine walk meets the first
    // state of the inputs.
    if (Cancelled()) return false;
    Err = entry;
    return JoinedLiquidOnWalk(code1, value1, code2, value2, firstRises, floor, true);
  }
  return StoreJoinedLiquid(t, p, code1, value1, code2, value2);
}

// Below Tc and above the (bubble) vapour pressure the (T, P) call answers
// with the compressed liquid.  The single-phase searches of (P, s) and (P, h)
// ask this only below Pc: above it the liquid is settled before they start.
bool IsCompressedLiquid(Extended t, Extended p) {
  if (t > Tc() || p > Pc()) return false;
  const Extended ps = VaporPressureMH(t);
  return !Failed() && p > ps;
}

// Where the (T, P) call answers with the liquid: up to Tc above the vapour
// pressure, above Pc too. A fluid state found there is not the one that
// call gives back.
bool ForwardGivesLiquid(Extended t, Extended p) {
  if (t > Tc()) return false;
  // Above Pc the liquid but for the few tenths of a kelvin below Tc where
  // the vapour pressure passes P (whatever a trial before left in the
  // error).
  if (p > Pc()) {
    if (!(t > kVapourPressurePassesPcFrom * Tc())) return true;
    TErrorProbe probe;
    return TPCallGivesLiquid(t, p) || Failed();
  }
  return IsCompressedLiquid(t, p);
}

// The (T, P) call's own test for the liquid: just below Tc the vapour
// pressure may pass Pc, and the fluid is given below it.
bool TPCallGivesLiquid(Extended t, Extended p) {
  if (t > Tc()) return false;
  const Extended ps = VaporPressureMH(t);
  return !Failed() && p > ps;
}

void StoreCompressedLiquid(Extended t, Extended p, const TLiquidAt& l) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.T = t;
  w.P = p;
  w.h = l.h;
  w.u = l.u;
  w.s = l.s;
  w.v = l.v;
  w.x = -100;
}

void CompressedLiquidTP(Extended t, Extended p) {
  TWork& w = SubstanceContext.MartinHouWork;
  StateTX(t, 0);
  if (Failed()) return;
  w.P = p;
  w.h = w.u + Jp * p * w.v;
  w.x = -100;
  TLiquidAt l{w.h, w.u, w.s, w.v};
  if (JoinLiquidToFluid(t, p, l)) StoreCompressedLiquid(t, p, l);
}

// The (T, P) call's compressed liquid raises the saturated liquid's
// enthalpy by the flow work of its pressure, so an enthalpy above the
// saturated liquid's also belongs to a liquid, at the pressure that gives
// it. That liquid is the answer while its pressure lies in the range (the
// wet states of small quality share these enthalpies); true when stored.
bool LiquidOfEnthalpy(Extended t, Extended h, bool joined) {
  TLiquidAt l;
  if (!LiquidAt(t, 0, l)) return false;
  const Extended ps = VaporPressureMH(t);
  Extended p = (h - l.u) / (Jp * l.v);
  const Extended pmax = HighestPressure();
  if (Failed()) return false;
  if (!(p > ps && p <= pmax)) return false;
  // Where the liquid is joined to the fluid of Tc the (T, P) call does not
  // give the rule's liquid there: for the (T, h) pair itself the joined
  // liquid of h at t, where there is one, is the liquid that goes before
  // the wet state.
  if (InLiquidJoin(t, p))
    return joined && (JoinedLiquidOf(kMhT, t, kMhH, h) || (TrialFailed(), false));
  if (Failed()) return false;
  l.h = h;
  l.u = h - Jp * p * l.v;
  StoreCompressedLiquid(t, p, l);
  return true;
}

}  // namespace mh_state
}  // namespace kyv
