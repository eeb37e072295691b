// The state of a pair's inputs: the pair's search, then the further states
// its row of the pair table lists, each taken only through the one check of
// whether a state is the state of these inputs; and why a pair is refused.
//
// A mend of an inverse search that the search itself cannot make is a
// candidate here (or a row of the table), not another correction after it.

#include <array>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv::mh_state {

namespace {

// The tolerances of the check, one for each way a state can meet its
// inputs, each a fraction of an input's scale (InputScale).
// A state the searches polished to the last digits the equations give.
constexpr Extended kInputsMet = 1e-9L;
// A saturated end's values printed to 12 digits and typed back: the
// saturated searches of h, u, s and v stop within some 1E-10 of T, which
// moves a thin vapour's volume by 25 times that. A search that polished the
// joined liquid itself meets the inputs as closely.
constexpr Extended kTypedEnd = 1e-7L;

// What the state's own (T, P), or (T, x) when it is wet, gives back: Nearly
// where the joined liquid (T, P) gives meets the inputs to kTypedEnd only.
enum class TGivenBack { Yes, Nearly, No };

}  // namespace

Extended WorkValue(int32_t code) {
  const TWork& w = SubstanceContext.MartinHouWork;
  switch (code) {
    case kMhT:
      return w.T;
    case kMhP:
      return w.P;
    case kMhH:
      return w.h;
    case kMhU:
      return w.u;
    case kMhS:
      return w.s;
    default:
      return w.v;
  }
}

namespace {

// The one check of a pair's state: are its inputs met within their
// tolerance; does its own (T, P), or (T, x) when it is wet, give it back;
// does it lie inside the range? Each part is asked only where a candidate
// needs it, and leaves the error record as it found it, but where the join
// cannot be told for the equation's fluid: that failure is the state's.
class TPairCheck {
 public:
  TPairCheck(int32_t c1, Extended y1, int32_t c2, Extended y2) : C1(c1), C2(c2), Y1(y1), Y2(y2) {}

  // The same inputs, the second first.
  TPairCheck Swapped() const { return TPairCheck(C2, Y2, C1, Y1); }

  // An input met by the state in hand within `tolerance` of its scale: a T
  // or P typed is the state's own (each search sets it).
  static bool InputMet(int32_t code, Extended value, Extended tolerance) {
    if (code == kMhT || code == kMhP) return true;
    return std::fabs(WorkValue(code) - value) <= tolerance * InputScale(code, value);
  }
  bool Met(Extended tolerance) const {
    return InputMet(C1, Y1, tolerance) && InputMet(C2, Y2, tolerance);
  }

  // At the state in hand's own values: a wet state's quality beyond the
  // saturation lines (where the wet searches of (s, v), (u, v) and (h, v)
  // carry their two inputs' qualities, and may meet) is no state of (T, x).
  // Inside the join (JoinLiquidToFluid) the (T, P) call gives the joined
  // liquid: not the equation's fluid below Tc, and not the rule's liquid
  // unless the joined one meets the inputs as well. A failure of (T, P)
  // tells nothing, and the state stands; where the join itself cannot be
  // told for a fluid the failure is the state's.
  TGivenBack GivenBack() const {
    TWork& w = SubstanceContext.MartinHouWork;
    if (w.x == kVapourQuality)
      return InLiquidJoin(w.T, w.P) || InsideGlide(w.T, w.P) ? TGivenBack::No : TGivenBack::Yes;
    if (w.x != kLiquidQuality)
      return w.x < -kLiquidEdge || w.x > 1 + kLiquidEdge || w.T > Tc() ? TGivenBack::No
                                                                       : TGivenBack::Yes;
    TErrorProbe probe;
    TLiquidAt l;
    if (!InLiquidJoin(w.T, w.P) || !LiquidAt(w.T, w.P, l)) return TGivenBack::Yes;
    const TWork found = w;
    StoreCompressedLiquid(w.T, w.P, l);
    const TGivenBack back = Met(kInputsMet)  ? TGivenBack::Yes
                            : Met(kTypedEnd) ? TGivenBack::Nearly
                                             : TGivenBack::No;
    w = found;
    return back;
  }

  // A blend's fluid below Tc above its dew pressure, where its (T, P) call
  // gives the wet state between the curves (or the liquid above them): the
  // equation's vapour there is no state of the blend (R407C's (P, h) of a
  // wet state 0.01 K below Tc, above Pc, answered such a vapour).
  static bool InsideGlide(Extended t, Extended p) {
    if (!Glide() || t > Tc()) return false;
    TErrorProbe probe;
    const Extended dew = DewPressureMH(t);
    return !Failed() && p > dew * (1 + kLiquidEdge);
  }

  // Inside the range's temperatures and pressures, which a state found from
  // other inputs may leave; told with the range where it does not.
  static bool InRange() {
    const TWork& w = SubstanceContext.MartinHouWork;
    return TemperatureInRange(w.T) && PressureInRange(w.P);
  }

  const int32_t C1, C2;
  const Extended Y1, Y2;
};

// What a row's candidates share: the check, the error record as the solve
// began, and the solve's budget.
struct TPairRun {
  const TPairCheck Check;
  const TErrorState& Before;
  TWorkLimit& Limit;
};

using TCandidate = void (*)(TPairRun&);

// A candidate tried afresh starts from the error record as the solve began,
// but for a Stop requested since.
void StartAfresh(const TErrorState& before) {
  const bool stop = Err.CancelRequested;
  Err = before;
  Err.CancelRequested = Err.CancelRequested || stop;
}

// Above the vapour pressure of Tc the liquid is joined to the fluid of Tc
// (JoinLiquidToFluid), and the searches of the pairs, built on the rule's
// liquid, may find no state there or answer one that (T, P) does not give
// back: the joined liquid of the inputs is then the candidate. Where it has
// none, a state that (T, P) or (T, x) does not give back is no answer; a
// rule's liquid the search polished as closely as the joined one stands.
void JoinedLiquidCandidate(TPairRun& run) {
  if (Cancelled()) return;
  const bool searched = !Failed();
  const TGivenBack back = searched ? run.Check.GivenBack() : TGivenBack::No;
  if (back == TGivenBack::Yes && !Failed()) return;
  TWork& w = SubstanceContext.MartinHouWork;
  const TWork found = w;
  {
    TErrorProbe probe;
    StartAfresh(run.Before);
    const TPairCheck& c = run.Check;
    if (JoinedLiquidOf(c.C1, c.Y1, c.C2, c.Y2) && c.Met(kInputsMet)) {
      SubstanceContext.MartinHouPressureUntold = false;
      probe.Keep();
      return;
    }
  }
  if (Cancelled()) return;
  w = found;
  if (searched && back == TGivenBack::No) Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// The searches after the first candidate, and the refusal's probes, run on
// a budget of their own: they may still tell a range for inputs beyond it.
void OwnBudget(TPairRun& run) {
  if (run.Limit.StopIfExhausted()) run.Limit.Renew();
}

// The saturated liquid or vapour whose own values are the inputs, for a
// pair whose search found no state. A saturated end's values printed to 12
// digits and typed back may lie a hair beyond the line, where the single
// phase's searches stop short of it (the vapour of T and its own h refused
// as a pressure beyond the range): the end of the first input (its
// saturated state of quality 0 or 1) whose second value is the input's to
// kTypedEnd is the state. True when stored.
bool SaturatedEndOf(const TPairCheck& check) {
  TWork& w = SubstanceContext.MartinHouWork;
  const int32_t code1 = check.C1, code2 = check.C2;
  const Extended value1 = check.Y1, value2 = check.Y2;
  auto matches = [&] { return !Failed() && TPairCheck::InputMet(code2, value2, kTypedEnd); };
  for (const Extended x : {0.0L, 1.0L}) {
    if (code1 == kMhT || code1 == kMhP) {
      if (code1 == kMhT)
        StateTX(value1, x);
      else
        StatePX(value1, x);
    } else {
      // The saturated states of this end with the first input, over the
      // range's temperatures: its curve of h, s or v may turn (a vapour's
      // enthalpy near the bottom of a set's range), where the searches of
      // quality find a temperature below the range.
      const bool glide = SubstanceContext.MartinHouCall->GlideFlag;
      auto endAt = [&](Extended t) {
        const Extended p = SaturationPressureAt(t, x, glide);
        if (Failed()) return false;
        SaturatedMixture(t, p, x);
        return !Failed();
      };
      auto residual = [&](Extended t, Extended& r) {
        if (!endAt(t)) return !TrialFailed() && false;
        r = WorkValue(code1) - value1;
        return true;
      };
      auto accept = [&](Extended t) {
        if (!endAt(t)) return !TrialFailed() && false;
        return TPairCheck::InputMet(code1, value1, kInputsMet) && matches();
      };
      const Extended lo = LowestTemperature(), hi = Tc() * (1 - 1e-9L);
      if (!ScanBisectOrNewton(residual, lo, EvenGrid(lo, hi, 200), true, lo, hi, accept)) {
        if (Cancelled()) return false;
        Err.CalcErrorCode = 0;
        continue;
      }
    }
    if (Cancelled()) return false;
    if (matches()) {
      // The input itself, not the end's value a rounding away.
      switch (code2) {
        case kMhH:
          w.h = value2;
          break;
        case kMhU:
          w.u = value2;
          break;
        case kMhS:
          w.s = value2;
          break;
        case kMhV:
          w.v = value2;
          break;
        default:
          break;
      }
      w.x = x;
      return true;
    }
    Err.CalcErrorCode = 0;
  }
  return false;
}

// Either input may name the end: a saturated vapour's enthalpy turns with T
// near the bottom of a set's range (R22_mh: the vapour of 124.7 K has the
// enthalpy of the one of 118.1 K), its entropy and volume do not.
void SaturatedEndCandidate(TPairRun& run) {
  if (!Failed() || Cancelled()) return;
  TErrorProbe probe;
  StartAfresh(run.Before);
  const TPairCheck& check = run.Check;
  const bool typed = check.C1 == kMhT || check.C1 == kMhP;
  if (SaturatedEndOf(check) || (!Cancelled() && !typed && SaturatedEndOf(check.Swapped()))) {
    SubstanceContext.MartinHouPressureUntold = false;
    probe.Keep();
  }
}

// The blend's wet state of (T, x) in the work record; false on a failure.
bool GlideWetAt(Extended t, Extended x) {
  const Extended p = SaturationPressureAt(t, x, true);
  if (!Failed()) SaturatedMixture(t, p, x);
  return !Failed();
}

// A blend's wet state is the one its (T, x) call gives: the pressure runs
// from the bubble to the dew curve with x, and the vapour end's values are
// those at that pressure. The searches take their quality against the ends
// at the dew pressure, as on one curve, which leaves their answer up to some
// tenths of a kelvin from the state whose (T, x) gives the inputs back, and
// may take a wet state near the bubble line for a liquid. From where the
// search ended, Newton's steps on T and x (on x alone with T given) find
// the wet state of the inputs. True when stored: between the saturated
// ends, below Tc and meeting the inputs.
bool GlideWetOf(const TPairCheck& c, Extended t, Extended x) {
  const bool tGiven = c.C1 == kMhT;
  if (tGiven) t = c.Y1;
  // The misses of the inputs, each scaled as the check scales it.
  auto misses = [&](Extended tt, Extended xx, Extended& r1, Extended& r2) {
    if (!GlideWetAt(tt, xx)) return false;
    r1 = tGiven ? 0 : (WorkValue(c.C1) - c.Y1) / InputScale(c.C1, c.Y1);
    r2 = (WorkValue(c.C2) - c.Y2) / InputScale(c.C2, c.Y2);
    return std::isfinite(r1) && std::isfinite(r2);
  };
  const Extended tLow = LowestTemperature(), tc = Tc();
  Extended r1, r2;
  if (!misses(t, x, r1, r2)) return false;
  for (int32_t i = 0; i < 40 && std::max(std::fabs(r1), std::fabs(r2)) > 1e-14L; ++i) {
    CheckUserBreak();
    if (Cancelled()) return false;
    const Extended dx = x > 0.5L ? -1e-6L : 1e-6L, dt = (t > 0.99L * tc ? -1e-7L : 1e-7L) * t;
    Extended r1x, r2x, r1t = 0, r2t = 0;
    if (!misses(t, x + dx, r1x, r2x) || (!tGiven && !misses(t + dt, x, r1t, r2t))) return false;
    Extended st = 0, sx;
    if (tGiven) {
      sx = r2 * dx / (r2x - r2);
    } else if (!CramerStep((r1t - r1) / dt, (r1x - r1) / dx, (r2t - r2) / dt, (r2x - r2) / dx, r1,
                           r2, st, sx)) {
      return false;
    }
    if (!std::isfinite(st) || !std::isfinite(sx)) return false;
    // The full step, else halves of it while they do not bring the misses
    // down; none that does ends the steps where they are.
    bool better = false;
    for (Extended part = 1; part > 1e-4L && !better; part /= 2) {
      const Extended tn = std::clamp(t - part * st, tLow, tc),
                     xn = std::clamp(x - part * sx, -0.1L, 1.1L);
      Extended n1, n2;
      if (!misses(tn, xn, n1, n2)) {
        if (TrialFailed() && Cancelled()) return false;
        continue;
      }
      if (n1 * n1 + n2 * n2 < r1 * r1 + r2 * r2) {
        better = true;
        t = tn;
        x = xn;
        r1 = n1;
        r2 = n2;
      }
    }
    if (!better) break;
  }
  if (!(std::max(std::fabs(r1), std::fabs(r2)) <= kInputsMet)) return false;
  if (x < -kLiquidEdge || x > 1 + kLiquidEdge || t > tc) return false;
  x = std::clamp<Extended>(x, 0, 1);
  if (!GlideWetAt(t, x)) return false;
  // The inputs themselves, not the state's values a rounding away.
  TWork& w = SubstanceContext.MartinHouWork;
  for (const auto& [code, value] : {std::pair{c.C1, c.Y1}, std::pair{c.C2, c.Y2}}) {
    if (code == kMhP) w.P = value;
    if (code == kMhH) w.h = value;
    if (code == kMhU) w.u = value;
    if (code == kMhS) w.s = value;
    if (code == kMhV) w.v = value;
  }
  // A saturated liquid of T and its entropy, energy or volume tells no
  // pressure, as on one curve.
  SubstanceContext.MartinHouPressureUntold = tGiven && x < kLiquidEdge && c.C2 != kMhH;
  return true;
}

// Where no search answered two values of a blend other than T and P (near
// the bottom of the range they stop short of it), a start for the steps:
// the temperature of a scan of the range at which the second input lies
// nearest the value of the wet state whose first input is met, each taken
// as a straight line between the saturated ends at that temperature. The
// scan's steps halve towards Tc, where the ends part fastest.
bool GlideWetStart(const TPairCheck& c, Extended& t, Extended& x) {
  Extended least = std::numeric_limits<Extended>::infinity();
  for (const Extended tt :
       GridHalvingTowards(LowestTemperature(), Tc() * (1 - 1e-9L), 40, 16, true)) {
    Extended first[2], second[2];
    bool ok = true;
    for (const int32_t end : {0, 1}) {
      const Extended p = SaturationPressureAt(tt, end, true);
      if (!Failed()) SaturatedMixture(tt, p, end);
      ok = ok && !TrialFailed();
      first[end] = WorkValue(c.C1);
      second[end] = WorkValue(c.C2);
    }
    if (Cancelled()) return false;
    const Extended xx = (c.Y1 - first[0]) / (first[1] - first[0]);
    if (!ok || !(xx >= -0.05L && xx <= 1.05L)) continue;
    const Extended miss = std::fabs(second[0] + xx * (second[1] - second[0]) - c.Y2);
    if (miss < least) {
      least = miss;
      t = tt;
      x = std::clamp<Extended>(xx, 0, 1);
    }
  }
  return std::isfinite(least);
}

// The wet state of the inputs found along T, where the steps from a start
// find none: at each temperature the quality whose first input is met (each
// of P, h, u, s and v moves one way with x between the ends), halved, and
// the second input's miss there; a change of its sign on a scan of the
// range, its steps halving towards Tc, is halved in T, and the steps of
// GlideWetOf polish the state. Near Tc the vapour end runs over the bridges
// of the equation's isotherms, whose kinks stop those steps short. True when
// stored.
bool GlideWetByScan(const TPairCheck& c) {
  // The quality at tt whose first input is met, and the second's miss.
  auto miss = [&](Extended tt, Extended& xx, Extended& r) {
    Extended lo = 0, hi = 1, fLo, fHi;
    if (!GlideWetAt(tt, lo)) return false;
    fLo = WorkValue(c.C1) - c.Y1;
    if (!GlideWetAt(tt, hi)) return false;
    fHi = WorkValue(c.C1) - c.Y1;
    if ((fLo < 0) == (fHi < 0)) return false;
    for (int32_t i = 0; i < 64 && hi - lo > 1e-16L; ++i) {
      const Extended mid = (lo + hi) / 2;
      if (!GlideWetAt(tt, mid)) return false;
      ((WorkValue(c.C1) - c.Y1 < 0) == (fLo < 0) ? lo : hi) = mid;
    }
    xx = (lo + hi) / 2;
    if (!GlideWetAt(tt, xx)) return false;
    r = WorkValue(c.C2) - c.Y2;
    return std::isfinite(r);
  };
  const std::vector<Extended> grid =
      GridHalvingTowards(LowestTemperature(), Tc() * (1 - 1e-9L), 40, 24, true);
  Extended ta = 0, ra = 0;
  bool validA = false;
  for (const Extended tb : grid) {
    Extended xb = 0, rb = 0;
    const bool validB = miss(tb, xb, rb);
    if (TrialFailed() && Cancelled()) return false;
    if (validA && validB && (ra < 0) != (rb < 0)) {
      Extended lo = ta, hi = tb, x = xb;
      for (int32_t i = 0; i < 64 && hi - lo > 1e-15L * hi; ++i) {
        const Extended mid = (lo + hi) / 2;
        Extended xm, rm;
        if (!miss(mid, xm, rm)) break;
        x = xm;
        ((rm < 0) == (ra < 0) ? lo : hi) = mid;
      }
      TrialFailed();
      Extended t = (lo + hi) / 2;
      if (Cancelled()) return false;
      if (GlideWetOf(c, t, x)) return true;
      TrialFailed();
    }
    ta = tb;
    ra = rb;
    validA = validB;
  }
  return false;
}

// Where the search ended wet or liquid, or found nothing, on a blend: the
// wet state of the inputs as its (T, x) call gives it, if there is one. A
// vapour the search met the inputs with stands, and so does a liquid but of
// a pair with T, whose value between the saturated ends is the wet state.
// Only (h, v) and (u, s), whose searches take a wet state before the fluid,
// take a blend's wet state before the fluid too: near Tc a dense fluid well
// above Tc may share a wet state's values (R407C's at 0.35 K below Tc, x
// 0.1, with the fluid at 95.9 C and 5969 kPa), and the search's wet state,
// taken as on one curve, may lie where the bubble liquid closes on the
// fluid of Tc and find none.
void GlideWetCandidate(TPairRun& run) {
  if (!Glide() || Cancelled()) return;
  TWork& w = SubstanceContext.MartinHouWork;
  const TPairCheck& c = run.Check;
  const bool searched = !Failed();
  const bool wetFirst = (c.C1 == kMhH && c.C2 == kMhV) || (c.C1 == kMhU && c.C2 == kMhS);
  if (searched && (w.x == kVapourQuality || (w.x == kLiquidQuality && c.C1 != kMhT)) &&
      c.Met(kInputsMet) &&
      !(w.x == kVapourQuality && (wetFirst || TPairCheck::InsideGlide(w.T, w.P))))
    return;
  Extended t = c.C1 == kMhT ? c.Y1 : w.T, x = 0.5L;
  if (searched && w.x >= 0 && w.x <= 1) x = w.x;
  if (searched && w.x == kLiquidQuality) x = 0;
  if (searched && w.x == kVapourQuality) x = 1;
  const TWork found = w;
  {
    TErrorProbe probe;
    StartAfresh(run.Before);
    bool start = searched || c.C1 == kMhT;
    if (!searched && c.C1 == kMhP) {
      Extended t1, t2;
      SaturationTemperaturesMH(c.Y1, true, t1, t2);
      t = (t1 + t2) / 2;
      start = !Failed();
    } else if (!searched && c.C1 != kMhT) {
      start = GlideWetStart(c, t, x);
    }
    if (start && t > 0 && GlideWetOf(c, t, x)) {
      probe.Keep();
      return;
    }
    // Near Tc the search's wet state, or the scan's start, may lie where
    // the steps from it find none (R407C's (h, v) of a wet state 0.3 K below
    // Tc came back at another temperature and quality; one 2 K below Tc
    // started 0.1 K below Tc, where the steps stopped): the scan's start,
    // and the scan in T, are tried too.
    if (c.C1 != kMhT && !Cancelled()) {
      StartAfresh(run.Before);
      if ((searched && GlideWetStart(c, t, x) && GlideWetOf(c, t, x)) ||
          (!Cancelled() && (StartAfresh(run.Before), GlideWetByScan(c)))) {
        probe.Keep();
        return;
      }
    }
  }
  if (Cancelled()) return;
  w = found;
}

// The pair table: the candidates each pair's search is followed by, in the
// order they are tried. A pair not listed ((T, P), which on the saturation
// line names no end, and the pairs with x) is met by its search or refused
// by it. (h, u) has no search of its own, but a saturated end or a joined
// liquid whose values they are is a state.
struct TPairRow {
  int32_t C1, C2;
  std::array<TCandidate, 4> Candidates;
};

constexpr TCandidate kJoined = JoinedLiquidCandidate, kOwnBudget = OwnBudget,
                     kEnd = SaturatedEndCandidate, kWet = GlideWetCandidate;

constexpr TPairRow kPairTable[] = {
    {kMhT, kMhH, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhT, kMhU, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhT, kMhS, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhT, kMhV, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhP, kMhH, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhP, kMhU, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhP, kMhS, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhP, kMhV, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhH, kMhU, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhH, kMhS, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhH, kMhV, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhU, kMhS, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhU, kMhV, {kWet, kJoined, kOwnBudget, kEnd}},
    {kMhS, kMhV, {kWet, kJoined, kOwnBudget, kEnd}},
};

// The row of each pair by its two codes (1 to 7), -1 for a pair not listed:
// the cheapest calls, (T, P), are not left to a walk of the table.
constexpr auto kRowOf = [] {
  std::array<std::array<int8_t, kMhX + 1>, kMhX + 1> rows{};
  for (auto& codes : rows) codes.fill(-1);
  for (size_t i = 0; i < std::size(kPairTable); ++i)
    rows[kPairTable[i].C1][kPairTable[i].C2] = static_cast<int8_t>(i);
  return rows;
}();

const char* OutputName(int32_t code) {
  constexpr const char* kNames[] = {"",          "Temperature", "Pressure", "Enthalpy",
                                    "IntEnergy", "Entropy",     "Volume",   "Quality"};
  return code >= 1 && code <= kMhX ? kNames[code] : "";
}

}  // namespace

// The saturated liquid's enthalpy or entropy at t (below Tc); the
// incompressible liquid's entropy is that at any pressure and its enthalpy
// only rises from there.
Extended SaturatedLiquidValue(Extended t, int32_t code) {
  const Extended ps = VaporPressureMH(t);
  if (Err.CalcErrorCode > 0) return 0;
  const Extended vg = VolumeMH(t, ps), vf = Vf(t);
  if (Err.CalcErrorCode > 0) return 0;
  const Extended hfg = Hfg(t, vg, vf, ps);
  if (code == kMhS) return EntropyMH(t, vg) - hfg / t;
  const Extended hf = EnthalpyMH(ps, vg, t) - hfg;
  return code == kMhU ? hf - Jp * ps * vf : hf;
}

// A volume, enthalpy, energy or entropy at T beyond the thinnest vapour's
// the equations hold (each falls as the vapour is compressed; the enthalpy
// and energy beyond the ideal gas's) belongs to no pressure of the range:
// refused with it instead of answered with the searches' floor; and so is
// what lies below the densest state of the range above Tc.
bool BeyondThinnestVapour(Extended t, int32_t code, Extended value) {
  if (code != kMhV && code != kMhH && code != kMhU && code != kMhS) return false;
  const Extended v = MH(mhB0) + kMartinHouThinnestSpread;
  const Extended p = MartinHouPressure(t, v);
  Extended limit;
  switch (code) {
    case kMhV:
      limit = v;
      break;
    case kMhS:
      limit = EntropyMH(t, v);
      break;
    case kMhH:
      limit = EnthalpyMH(p, v, t);
      break;
    default:
      limit = EnthalpyMH(p, v, t) - Jp * p * v;
      break;
  }
  if (Err.CalcErrorCode > 0) return false;
  if (!(value > limit + 1e-9L * std::fabs(limit))) {
    // Far below the saturated liquid's (where a liquid near its line is
    // still the liquid inverses' to judge) there is no state either.
    if (t < Tc() && (code == kMhH || code == kMhS)) {
      const Extended least = SaturatedLiquidValue(t, code);
      if (Err.CalcErrorCode > 0 || !(value < least - 1e-3L * (1 + std::fabs(least)))) return false;
      PressureOutOfRange();
      return true;
    }
    // Above Tc the fluid's entropy and volume fall as it is compressed to
    // the top of the range; below those of that state there is none.
    if (t <= Tc() || (code != kMhS && code != kMhV)) return false;
    const Extended vTop = VolumeMH(t, HighestPressure());
    if (Err.CalcErrorCode > 0) return false;
    // A volume search that stopped away from the top pressure bounds nothing.
    const Extended pTop = MartinHouPressure(t, vTop);
    if (Err.CalcErrorCode > 0 ||
        !(std::fabs(pTop - HighestPressure()) <= 1e-6L * HighestPressure()))
      return false;
    const Extended least = code == kMhV ? vTop : EntropyMH(t, vTop);
    if (Err.CalcErrorCode > 0 || !(value < least - 1e-9L * std::fabs(least))) return false;
  }
  PressureOutOfRange();
  return true;
}

// At P, an enthalpy, energy or entropy above the vapour's at the top of
// the temperature range, or below the saturated liquid's at its bottom
// (the liquid's energy is that at any pressure), and a saturation pressure
// below that of the lowest temperature, go with no temperature of the
// range: refused with it rather than left to a search.
bool BeyondTemperatureRange(Extended p, int32_t code, Extended value) {
  const Extended tmin = LowestTemperature(), tmax = 2 * Tc();
  if (tmax <= 0) return false;
  const Extended pmin = VaporPressureMH(tmin);
  if (Err.CalcErrorCode > 0) return false;
  auto refuse = [&](bool above) {
    SetError(kErrTemperatureRange, Format4(tmin / 1.8L) + " < T [K] < " + Format4(tmax / 1.8L),
             (above ? "above " : "below ") + Format4((above ? tmax : tmin) / 1.8L) + " K", "");
    RangeContext();
    return true;
  };
  if (code == kMhX) return p < pmin * (1 - 1e-9L) && refuse(false);
  if (code != kMhH && code != kMhU && code != kMhS) return false;
  const Extended vTop = VolumeMH(tmax, p);
  if (Err.CalcErrorCode > 0) return false;
  const Extended hTop = EnthalpyMH(p, vTop, tmax);
  const Extended top = code == kMhH   ? hTop
                       : code == kMhU ? hTop - Jp * p * vTop
                                      : EntropyMH(tmax, vTop);
  const Extended bottom = SaturatedLiquidValue(tmin, code);
  if (Err.CalcErrorCode > 0) return false;
  const Extended slack = 1e-9L * (std::fabs(top) + std::fabs(bottom));
  if (value > top + slack) return refuse(true);
  if (value < bottom - slack) return refuse(false);
  return false;
}

// An enthalpy, energy, entropy or volume beyond what any state of the range
// has: above the thinnest vapour's at the top of the temperature range (each
// of them falls as that vapour is compressed or cooled) or below the
// saturated liquid's at its bottom (the liquid's rise with pressure). Told
// with the range the state would leave; false for a value inside, or where
// the edges themselves are not found. At a given temperature such a value
// lies beyond the range's pressures, and is told with them.
bool BeyondEveryState(int32_t code, Extended value, bool atTemperature) {
  if (code != kMhH && code != kMhU && code != kMhS && code != kMhV) return false;
  const Extended tmin = LowestTemperature(), tmax = 2 * Tc();
  if (tmax <= 0) return false;
  const Extended vThin = MH(mhB0) + kMartinHouThinnestSpread;
  const Extended pThin = MartinHouPressure(tmax, vThin);
  const Extended ps = VaporPressureMH(tmin);
  if (Err.CalcErrorCode > 0) return false;
  const Extended vg = VolumeMH(tmin, ps), vf = Vf(tmin);
  const Extended hfg = Hfg(tmin, vg, vf, ps);
  Extended top, bottom;
  switch (code) {
    case kMhV:
      top = vThin;
      bottom = vf;
      break;
    case kMhS:
      top = EntropyMH(tmax, vThin);
      bottom = EntropyMH(tmin, vg) - hfg / tmin;
      break;
    default: {
      const Extended hTop = EnthalpyMH(pThin, vThin, tmax), hf = EnthalpyMH(ps, vg, tmin) - hfg;
      top = code == kMhH ? hTop : hTop - Jp * pThin * vThin;
      bottom = code == kMhH ? hf : hf - Jp * ps * vf;
      break;
    }
  }
  if (Err.CalcErrorCode > 0 || !std::isfinite(top) || !std::isfinite(bottom)) return false;
  const Extended slack = 1e-6L * (std::fabs(top) + std::fabs(bottom));
  const bool above = value > top + slack;
  if (!above && !(value < bottom - slack)) return false;
  if (code == kMhV || atTemperature) {
    // A volume beyond the thinnest vapour's is a pressure below any of the
    // range; one below the coldest liquid's a pressure above any.
    PressureOutOfRange();
  } else {
    SetError(kErrTemperatureRange, Format4(tmin / 1.8L) + " < T [K] < " + Format4(tmax / 1.8L),
             (above ? "above " : "below ") + Format4((above ? tmax : tmin) / 1.8L) + " K", "");
  }
  RangeContext();
  return true;
}

// At volume v (in the vapour's volumes of the range), an enthalpy, energy or
// entropy below the fluid's at the lowest temperature of the range, or above
// its at the highest (each rises with T at one volume), and a wet state of
// quality x whose volume is above the one of the lowest temperature, go with
// no temperature of the range: a thin gas is at any pressure of the range,
// but not at any temperature. Told with the range; false otherwise.
bool BeyondRangeAtVolume(int32_t code, Extended value, Extended v) {
  const Extended tmin = LowestTemperature(), tmax = 2 * Tc();
  if (tmax <= 0) return false;
  const Extended ps = VaporPressureMH(tmin);
  if (Err.CalcErrorCode > 0) return false;
  const Extended vg = VolumeMH(tmin, ps), vf = Vf(tmin);
  if (Err.CalcErrorCode > 0) return false;
  bool above = false, below = false;
  if (code == kMhX) {
    below = value >= 0 && value <= 1 && v > vf + value * (vg - vf);
  } else if (code == kMhH || code == kMhU || code == kMhS) {
    if (!(v > vg)) return false;
    auto at = [&](Extended t) {
      const Extended p = MartinHouPressure(t, v);
      if (code == kMhS) return EntropyMH(t, v);
      const Extended h = EnthalpyMH(p, v, t);
      return code == kMhH ? h : h - Jp * p * v;
    };
    const Extended least = at(tmin), most = at(tmax);
    if (Err.CalcErrorCode > 0) return false;
    const Extended slack = 1e-9L * (std::fabs(least) + std::fabs(most));
    below = value < least - slack;
    above = value > most + slack;
  }
  if (!above && !below) return false;
  SetError(kErrTemperatureRange, Format4(tmin / 1.8L) + " < T [K] < " + Format4(tmax / 1.8L),
           (above ? "above " : "below ") + Format4((above ? tmax : tmin) / 1.8L) + " K", "");
  RangeContext();
  return true;
}

namespace {

// Where the search and the candidates found no state: inputs beyond what
// any state of the range has are told with that range; anything else keeps
// the search's own error. The probes run only then, as they can misjudge
// the fringes of a fluid's range that the searches still reach; a probe
// that itself fails leaves the search's error.
void TellRangeBeyondInputs(const TPairCheck& check, const TErrorState& before) {
  auto tells = [&before](auto&& beyond) {
    TErrorProbe probe;
    StartAfresh(before);
    if (!beyond()) return false;
    probe.Keep();
    return true;
  };
  const int32_t c1 = check.C1, c2 = check.C2;
  const Extended y1 = check.Y1, y2 = check.Y2;
  if ((c1 == kMhT || c1 == kMhP) && tells([&] {
        return c1 == kMhT ? BeyondThinnestVapour(y1, c2, y2) : BeyondTemperatureRange(y1, c2, y2);
      }))
    return;
  // Searches that stop without a state (no convergence, a logarithm of the
  // trial, a two-phase state above Tc) on an energy, entropy or volume
  // beyond every state of the range are told that range instead.
  const int32_t stop = Err.CalcErrorCode;
  if (stop != kErrPropertyNoConvergence && stop != kErrLogOfNonPositive &&
      stop != kErrHsInconsistent && stop != kErrAboveCritical && stop != kErrNotForConditions)
    return;
  if (tells([&] { return BeyondEveryState(c1, y1); }) ||
      tells([&] { return BeyondEveryState(c2, y2, c1 == kMhT); }))
    return;
  tells([&] {
    return c1 == kMhV ? BeyondRangeAtVolume(c2, y2, y1)
                      : c2 == kMhV && BeyondRangeAtVolume(c1, y1, y2);
  });
}

}  // namespace

void RunPair(int32_t code1, Extended value1, int32_t code2, Extended value2,
             const TErrorState& before, TWorkLimit& limit) {
  TPairRun run{TPairCheck(code1, value1, code2, value2), before, limit};
  SearchPair(code1, code2, value1, value2);
  // Codes outside 1 to 7 are refused before the search.
  const int8_t row = kRowOf[code1][code2];
  if (row < 0) return OwnBudget(run);
  for (const TCandidate candidate : kPairTable[row].Candidates) candidate(run);
}

void ExplainRefusal(int32_t code1, Extended value1, int32_t code2, Extended value2,
                    int32_t outputCode, const TErrorState& before) {
  // Which output a state of no conditions leaves untold.
  if (Err.CalcErrorCode == kErrNotForConditions)
    SetError(kErrNotForConditions, OutputName(outputCode));
  // The cancel is the answer to a Stop.
  if (Cancelled()) return;
  if (Err.CalcErrorCode > 0)
    return TellRangeBeyondInputs(TPairCheck(code1, value1, code2, value2), before);
  // Whatever pair reached it, a state beyond the sets' range is not stored.
  if (!TPairCheck::InRange()) return;
  // A liquid of (T, s), (T, u) or (T, v) tells no pressure, nor the
  // enthalpy that follows it.
  if (SubstanceContext.MartinHouPressureUntold && (outputCode == kMhP || outputCode == kMhH))
    SetError(kErrNotForConditions, OutputName(outputCode));
}

}  // namespace kyv::mh_state
