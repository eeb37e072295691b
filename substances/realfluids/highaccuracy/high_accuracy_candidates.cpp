// The state of a pair's inputs: the pair's search, then the further states
// its row of the pair table lists, each taken only through the one check of
// whether a state is the state of these inputs; and why a pair is refused.
//
// A mend of an inverse search that the search itself cannot make is a
// candidate here (or a row of the table), not another correction after it.

#include <array>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "substances/realfluids/highaccuracy/high_accuracy_pair_parts.h"

namespace kyv::ha_pairs {

namespace {

// The tolerances of the check, one for each way a state can fail to be the
// state of its inputs (kInputTolerance, in the shared header, for the inputs
// themselves).
// Two single-phase states this close in T and P are one: where the inputs
// are met as closely, the nearer is no better answer.
constexpr Extended kSameState = 1e-8L;
// A miss of a typed 12-digit value beyond its last digit.
constexpr Extended kBeyondTypedDigits = 1e-11L;
// (T, P) gives a state's volume back to about 1E-12 of itself; a Newton
// state is one of (T, P) within this.
constexpr Extended kVolumeGivenBack = 1e-6L;
// A root far denser than any liquid lies by far more from (T, P)'s own.
constexpr Extended kDenseRootGivenBack = 1e-3L;
// A wet state this close to an end in quality may stand for a single-phase
// state just beside the line.
constexpr Extended kBesideTheEnd = 1e-6L;

enum class TToldBack { Yes, No, Untold };

// The one check of a pair's state: are its inputs met within their
// tolerance; does its own (T, P), or (T, x) when it is wet, give it back;
// does it lie inside the range? Each part is asked only where a candidate
// needs it, as each but the first costs a solve, and each is a probe: it
// leaves the error record as it found it.
class TPairCheck {
 public:
  TPairCheck(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2)
      : F(f), C1(c1), C2(c2), Y1(y1), Y2(y2) {}

  // The inputs' misses of a state, each on its own scale, summed.
  Extended Miss(const THelmholtzState& st) const {
    return InputMiss(F, st, C1, Y1) + InputMiss(F, st, C2, Y2);
  }
  // Both inputs met within their tolerance.
  bool Met(const THelmholtzState& st) const {
    return InputMiss(F, st, C1, Y1) <= kInputTolerance &&
           InputMiss(F, st, C2, Y2) <= kInputTolerance;
  }
  // Two single-phase states that are one, the first meeting the inputs.
  bool Same(const THelmholtzState& a, const THelmholtzState& b) const {
    return std::fabs(b.T - a.T) <= kSameState * a.T &&
           std::fabs(b.P - a.P) <= kSameState * std::fabs(a.P) && Met(a);
  }
  // The phase (T, P) tells at a single-phase state's own (T, P) against its
  // label: Yes where it is the same (or there is none to tell, at or above
  // Tc or Pc), No where it is the other; Untold on the line (within 1E-7 kPa
  // of it) or where (T, P) fails.
  TToldBack PhaseGivenBack(const THelmholtzState& st, bool* onLine = nullptr) const {
    if (!(st.T < F.CritTemperature && st.P < F.CritPressure)) return TToldBack::Yes;
    TErrorProbe probe;
    const TTPPhase phase = PhaseAtTP(F, st.T, st.P);
    if (Err.CalcErrorCode > 0) return TToldBack::Untold;
    if (onLine) *onLine = phase.OnLine;
    if (phase.OnLine) return TToldBack::Untold;
    return phase.Liquid == (st.x < 0) ? TToldBack::Yes : TToldBack::No;
  }
  // (T, P) at a single-phase state's own (T, P) gives its volume back within
  // `within` of itself.
  TToldBack VolumeGivenBack(const THelmholtzState& st, Extended within) const {
    TErrorProbe probe;
    THelmholtzState tp;
    SolveHighAccuracyTP(F, st.T, st.P, tp);
    if (Err.CalcErrorCode > 0) return TToldBack::Untold;
    return std::fabs(tp.v - st.v) <= within * st.v ? TToldBack::Yes : TToldBack::No;
  }
  // The misses of the state (T, x) gives at a wet state's own T and x; -1
  // where (T, x) fails.
  Extended WetMiss(const THelmholtzState& st) const {
    TErrorProbe probe;
    THelmholtzState forward;
    forward.T = st.T;
    forward.x = st.x;
    StateTX(F, forward);
    return Err.CalcErrorCode > 0 ? -1 : Miss(forward);
  }
  // Inside the range's pressures (or no range asked for).
  bool InRange(const THelmholtzState& st) const {
    return F.NoRangeCheck || WithinRangePressures(F, st.P);
  }

  THighAccuracyFluid& F;
  const int C1, C2;
  const Extended Y1, Y2;
};

bool SinglePhase(const THelmholtzState& st) { return std::fabs(st.x) == kVapourQuality; }

// A state found from the inputs takes their own values, not its rounding of them.
void WithInputs(const TPairCheck& check, THelmholtzState& st) {
  Field(st, check.C1) = check.Y1;
  Field(st, check.C2) = check.Y2;
}

// Newton on both inputs from a single-phase state: where the check takes
// its state (the same phase at its own (T, P), inside the range where the
// state in hand was) over the state in hand. `beyondLine`: it met the inputs
// on the other side of the line, which (T, P) there does not give.
bool NewtonOnBothInputs(const TPairCheck& check, THelmholtzState& st, bool& beyondLine) {
  beyondLine = false;
  THighAccuracyFluid& f = check.F;
  if (Err.CalcErrorCode > 0 || !SinglePhase(st) || !(st.T > 0 && st.v > 0)) return false;
  THelmholtzState met;
  if (!StateFromPair(f, check.C1, check.Y1, check.C2, check.Y2, f.CritTemperature / st.T,
                     f.CritVolume / st.v, met))
    return false;
  if (check.Same(st, met)) return false;
  // A thin gas's energy hardly tells its pressure (Neon at 660 K from 1E-6
  // to 1E-4 kPa): Newton from a state inside the range's pressures may end
  // beyond them, and that state stands (140 for a state inside the range).
  if (check.InRange(st) && !check.InRange(met)) return false;
  met.x = st.x;
  // On the line (within 1E-7 kPa of it) either label holds.
  bool onLine = false;
  const TToldBack phase = check.PhaseGivenBack(met, &onLine);
  if (phase == TToldBack::Untold && !onLine) return false;
  if (phase == TToldBack::No) {
    beyondLine = true;
    return false;
  }
  WithInputs(check, met);
  st = met;
  return true;
}

// What a row's candidates share: the check, the state in hand, and what an
// earlier candidate found.
struct TPairRun {
  const TPairCheck Check;
  THelmholtzState& St;
  // Newton on both inputs met them beyond the line.
  bool NewtonBeyondLine = false;
};

using TCandidate = void (*)(TPairRun&);

// A single-phase state from a search that stopped on a residual of 1E-7
// meets its inputs only to that: a liquid's pressure can then be off by a
// per cent. Newton on both inputs from there takes it to the precision of
// the forward call.
void NewtonCandidate(TPairRun& run) { NewtonOnBothInputs(run.Check, run.St, run.NewtonBeyondLine); }

// A liquid just above its line whose h (or u) and s tell its pressure only
// in their tenth digit (R134a at 201 K, 0.05 % above the line, by (u, s)):
// the search's state, 13 kPa off, missed s by 7E-10 of itself, and Newton
// on both inputs met them beyond the line. The saturated end meets them
// more closely.
void SaturatedEndCandidate(TPairRun& run) {
  const TPairCheck& check = run.Check;
  const bool missed = !check.Met(run.St);
  const Extended stMiss = check.Miss(run.St);
  if (!SinglePhase(run.St) || !(missed || (run.NewtonBeyondLine && stMiss > kBeyondTypedDigits)))
    return;
  TErrorProbe probe;
  THelmholtzState end;
  if (SaturatedEndOfPair(check.F, check.C1, check.Y1, check.C2, check.Y2, end) &&
      (missed || check.Miss(end) < stMiss))
    run.St = end;
}

// And the other way about: a liquid just above its line (or a vapour just
// below) has values a wet state at a quality of 1E-9 meets to the searches'
// 1E-7, not to their rounding; (T, x) at the answer then gives others.
// Newton from the end at its temperature meets that liquid; where Newton's
// Jacobian vanishes with P (u and s of a liquid at a few kPa) the
// isentrope's search on ln P does. Taken where (T, P) gives it back and it
// meets the inputs more closely than the wet state's own (T, x) does.
void BesideTheLineCandidate(TPairRun& run) {
  const TPairCheck& check = run.Check;
  const THelmholtzState& st = run.St;
  if (!((st.x >= 0 && st.x < kBesideTheEnd) || (st.x > 1 - kBesideTheEnd && st.x <= 1)) ||
      !(st.T < check.F.CritTemperature))
    return;
  TErrorProbe probe;
  const Extended wetMiss = check.WetMiss(st);
  if (!(wetMiss > kBeyondTypedDigits)) return;
  THelmholtzState single;
  if ((SinglePhaseBesideTheLine(check.F, check.C1, check.Y1, check.C2, check.Y2, st, single) ||
       (!CancelPending() && check.C2 == cS &&
        StateYSOnIsentrope(check.F, check.C1, check.Y1, check.Y2, single) && SinglePhase(single) &&
        check.VolumeGivenBack(single, kVolumeGivenBack) == TToldBack::Yes)) &&
      check.Miss(single) < wetMiss)
    run.St = single;
}

// A typed saturated end's value at T (or its h, u or s with its volume)
// lies a rounding beyond the end: the liquid (or vapour) that meets it lies
// within 1E-7 kPa of the line, where (T, P) tells no phase and calls the
// state at that pressure no liquid. Its neighbours inside the dome answer
// wet states: so does this one, the end itself, which (T, x) gives back.
// So too (T, v) of a liquid at a few mPa, whose volume hardly tells P, and
// (h, s), (u, s) of a saturated liquid there (R123's 5E-7 K above its
// lowest temperature by (h, s): a liquid 1.1E-8 kPa above the line).
void EndOnTheLineCandidate(TPairRun& run) {
  const TPairCheck& check = run.Check;
  THelmholtzState& st = run.St;
  bool onLine = false;
  if (!SinglePhase(st) || check.F.SeparateDewLine ||
      check.PhaseGivenBack(st, &onLine) != TToldBack::Untold || !onLine)
    return;
  TErrorProbe probe;
  const Extended T = st.T;
  const TEnds e = SaturatedEnds(check.F, T);
  if (Err.CalcErrorCode > 0) return;
  const Extended x = st.x < 0 ? 0 : 1;
  st = x == 0 ? e.f : e.g;
  st.T = T;
  st.x = x;
  WithInputs(check, st);
  if (check.C1 == cH || check.C2 == cH)
    st.u = st.h - st.P * st.v;
  else
    st.h = st.P * st.v + st.u;
}

// A liquid's h, u and s hardly tell its pressure at a few mPa: a wet state
// beside the line below the range's pressures can meet them as closely as
// the liquid inside it (Propane at 85.8 K and 1.8E-5 kPa by (u, s): a wet
// state of quality 3E-11 at 1.9E-7 kPa, 140). The state of s at the range's
// lowest pressure answers where it meets both inputs.
void LowestPressureCandidate(TPairRun& run) {
  const TPairCheck& check = run.Check;
  if (check.F.NoRangeCheck || !(run.St.P < 1e-6L * (1 - kResultSlack))) return;
  TErrorProbe probe;
  THelmholtzState edge;
  edge.P = 1e-6L;
  edge.s = check.Y2;
  StatePY(check.F, cS, edge);
  if (Err.CalcErrorCode <= 0 && SinglePhase(edge) && check.Met(edge)) run.St = edge;
}

// Far denser than any liquid of its range an equation's pressure turns over
// and rises again (Methane's at 515 K reaches 50 MPa once more at 1667
// kg/m3, where its state at 50 MPa has 156): a volume that no state has can
// meet the other input there. A dense single-phase state found from a
// volume is a state only where (T, P) gives it back; one that (T, P) cannot
// tell is kept.
void DenseRootRefusal(TPairRun& run) {
  const THelmholtzState& st = run.St;
  if (SinglePhase(st) && st.v < run.Check.F.CritVolume &&
      run.Check.VolumeGivenBack(st, kDenseRootGivenBack) == TToldBack::No)
    Fail(kErrPropertyNoConvergence);
}

// The pair table: the candidates each pair's search is followed by, in the
// order they are tried. A pair not listed ((T, P), (T, x), (P, x), the other
// pairs with x, (h, u)) is met exactly by its search or refused by it.
struct TPairRow {
  int C1, C2;
  std::array<TCandidate, 5> Candidates;
};

constexpr TCandidate kNewton = NewtonCandidate, kEnd = SaturatedEndCandidate,
                     kBeside = BesideTheLineCandidate, kOnLine = EndOnTheLineCandidate,
                     kLowest = LowestPressureCandidate, kDense = DenseRootRefusal;

constexpr TPairRow kPairTable[] = {
    {cT, cH, {kNewton, kOnLine}},
    {cT, cU, {kNewton, kOnLine}},
    {cT, cS, {kNewton, kOnLine}},
    {cT, cV, {kOnLine, kDense}},
    {cP, cH, {kNewton}},
    {cP, cU, {kNewton}},
    {cP, cS, {kNewton}},
    {cP, cV, {kNewton, kOnLine, kDense}},
    {cH, cS, {kNewton, kEnd, kBeside, kOnLine, kLowest}},
    {cU, cS, {kNewton, kEnd, kBeside, kOnLine, kLowest}},
    {cH, cV, {kNewton, kEnd, kBeside, kOnLine, kDense}},
    {cU, cV, {kNewton, kEnd, kBeside, kOnLine, kDense}},
    {cS, cV, {kNewton, kEnd, kBeside, kOnLine, kDense}},
};

std::string Format4(Extended value) {
  return FormatValue(PackDisplayFormat(kStyleAutomatic, 4), value);
}

void SetTemperatureRangeError(THighAccuracyFluid& f, const std::string& given) {
  SetError(kErrTemperatureRange,
           Format4(f.MinTemperature) + " < T [K] < " + Format4(f.MaxTemperature), given, "");
  if (f.HelpId >= 1) Err.CalcErrorContext = f.HelpId;
}

void SetPressureRangeError(THighAccuracyFluid& f) {
  SetError(kErrPressureRange, "0 < P [kPa] < " + Format4(f.MaxPressure));
  if (f.HelpId >= 1) Err.CalcErrorContext = f.HelpId;
}

// An input beyond the range: a pressure beyond it, or a temperature below
// or above it.
void SetBeyondRangeError(THighAccuracyFluid& f, bool pressure, bool below) {
  if (pressure)
    SetPressureRangeError(f);
  else
    SetTemperatureRangeError(
        f, (below ? "below " + Format4(f.MinTemperature) : "above " + Format4(f.MaxTemperature)) +
               " K");
}

// An input of h, u, s or v beyond every state of the range: at a given
// pressure beyond what it reaches between the temperature limits (all rise
// with T at constant P); at a given temperature an s or v beyond what it
// reaches between the pressure limits (both fall with P at constant T);
// for the other pairs beyond what the corners of the range's temperatures
// and pressures span (with a tenth of the span to spare, as the extremes of
// a liquid's lie near, not at, the corners), or a volume at or below zero.
// Names the range and returns true; false where the inputs may have a state
// and the search's own error stands.
bool InputsBeyondRange(THighAccuracyFluid& f, int c1, int c2, THelmholtzState given) {
  const bool byPressure = c1 == cP && c2 >= cH && c2 <= cV;
  const bool byTemperature = c1 == cT && (c2 == cS || c2 == cV);
  if (byPressure || byTemperature) {
    const Extended y = Field(given, c2);
    THelmholtzState low, high;
    {
      TErrorProbe probe;
      Err.CalcErrorCode = 0;
      if (byPressure) {
        SolveHighAccuracyTP(f, f.MinTemperature, given.P, low);
        if (Err.CalcErrorCode <= 0) SolveHighAccuracyTP(f, f.MaxTemperature, given.P, high);
      } else {
        SolveHighAccuracyTP(f, given.T, 1e-6L, high);
        if (Err.CalcErrorCode <= 0) SolveHighAccuracyTP(f, given.T, f.MaxPressure, low);
      }
      if (Err.CalcErrorCode > 0) return false;
    }
    const Extended yLow = Field(low, c2), yHigh = Field(high, c2);
    if (y >= yLow && y <= yHigh) return false;
    SetBeyondRangeError(f, byTemperature, y < yLow);
    return true;
  }
  for (const int c : {c1, c2}) {
    if (c != cV && c != cH && c != cU && c != cS) continue;
    const Extended y = Field(given, c);
    if (c == cV && !(y > 0)) {
      SetPressureRangeError(f);
      return true;
    }
    Extended low = 0, high = 0;
    bool spanned = false;
    {
      TErrorProbe probe;
      Err.CalcErrorCode = 0;
      spanned = CornerSpan(f, c, low, high);
    }
    if (CancelPending()) return true;
    if (!spanned) continue;
    const Extended spare = 0.1L * (high - low);
    if (y >= low - spare && y <= high + spare) continue;
    SetBeyondRangeError(f, c1 == cT || c == cV, y < low);
    return true;
  }
  return false;
}

}  // namespace

// The least and greatest value of code c (h, u, s or v) over the corners
// of the range's temperatures and pressures; false where fewer than two
// corners are reached (helium's coldest vapour is not: the others span
// the range).
bool CornerSpan(THighAccuracyFluid& f, int c, Extended& low, Extended& high) {
  int32_t known = 0;
  for (const Extended t : {f.MinTemperature, f.MaxTemperature})
    for (const Extended p : {1e-6L, f.MaxPressure}) {
      if (CancelPending()) return false;
      TErrorProbe probe;
      THelmholtzState corner;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyTP(f, t, p, corner);
      if (Err.CalcErrorCode > 0 || !std::isfinite(Field(corner, c))) continue;
      const Extended value = Field(corner, c);
      low = known ? std::min(low, value) : value;
      high = known ? std::max(high, value) : value;
      ++known;
    }
  return known >= 2 && !CancelPending();
}

// A mixture's wet state is the lever rule between its ancillary ends at
// one temperature, and a liquid just above the bubble line (or a vapour
// just below the dew line) can have a volume inside them: such a wet state
// of the given h and s lies beside the single-phase state of the same
// values, which (T, P) at its own pressure names. Newton on both inputs from
// the end at the wet state's temperature finds that state, kept where the
// check finds it on the side of the line it was started from, beyond the
// engine's line (the equation's own where it has one), and given back by
// (T, P): Newton can also meet the values on a branch of the equation that
// is no state of (T, P) there.
bool SinglePhaseBesideTheLine(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                              const THelmholtzState& wet, THelmholtzState& st) {
  const TPairCheck check(f, c1, y1, c2, y2);
  const Extended Tc = f.CritTemperature, tau = Tc / wet.T;
  for (int x = 0; x <= 1 && !CancelPending(); ++x) {
    TErrorProbe probe;
    Err.CalcErrorCode = 0;
    const Extended rho =
        x == 0 ? f.EquilibriumLiquidDensity(wet.T) : f.EquilibriumVaporDensity(wet.T);
    THelmholtzState met;
    if (Err.CalcErrorCode > 0 || !(rho > 0) ||
        !StateFromPair(f, c1, y1, c2, y2, tau, f.CritVolume * rho, met))
      continue;
    if (!(met.T >= f.MinTemperature && met.T < Tc && met.P >= 1e-6L && met.P < f.CritPressure))
      continue;
    met.x = x == 0 ? kLiquidQuality : kVapourQuality;
    if (check.PhaseGivenBack(met) != TToldBack::Yes) continue;
    if (x == 0 ? met.P <= f.EquilibriumPressure(met.T, 0)
               : met.P >= f.EquilibriumPressure(met.T, 1))
      continue;
    if (check.VolumeGivenBack(met, kVolumeGivenBack) != TToldBack::Yes) continue;
    WithInputs(check, met);
    st = met;
    probe.Keep();
    return true;
  }
  return false;
}

// A saturated end's values, typed (h or u, s or v, or s and v): the liquid
// or vapour the searches meet beside it lies so close to the line that no
// single-phase state meets both to their precision (a liquid's u, s and v
// hardly move with its pressure), and the wet states of the dome beside it
// need a quality just below 0 or above 1. The end whose value of c2 is
// given, found along the line, answers where its value of c1 is given too.
bool SaturatedEndOfPair(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                        THelmholtzState& st) {
  for (int x = 0; x <= 1 && !CancelPending(); ++x) {
    TErrorProbe probe;
    THelmholtzState along;
    Field(along, c2) = y2;
    along.x = x;
    Err.CalcErrorCode = 0;
    StateYX(f, c2, along);
    THelmholtzState end;
    if (Err.CalcErrorCode > 0 || !EndWithValue(f, x, c2, y2, along.T, end)) continue;
    Field(end, c2) = y2;
    if (!(InputMiss(f, end, c1, y1) <= kInputTolerance)) continue;
    st = end;
    st.x = x;
    Field(st, c1) = y1;
    if (c1 == cH) st.u = st.h - st.P * st.v;
    if (c1 == cU) st.h = st.P * st.v + st.u;
    probe.Keep();
    return true;
  }
  return false;
}

bool MeetInputs(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                THelmholtzState& st) {
  bool beyondLine = false;
  NewtonOnBothInputs(TPairCheck(f, c1, y1, c2, y2), st, beyondLine);
  return beyondLine;
}

void RunPair(THighAccuracyFluid& f, int c1, int c2, THelmholtzState& st, bool molar) {
  TPairRun run{TPairCheck(f, c1, Field(st, c1), c2, Field(st, c2)), st};
  RunPairRoutine(f, c1, c2, st, molar);
  for (const TPairRow& row : kPairTable) {
    if (row.C1 != c1 || row.C2 != c2) continue;
    for (const TCandidate candidate : row.Candidates)
      if (candidate && Err.CalcErrorCode <= 0) candidate(run);
    return;
  }
}

void ExplainRefusal(THighAccuracyFluid& f, int c1, int c2, const THelmholtzState& given,
                    const THelmholtzState& st) {
  // (T, P) is checked as it is typed; the cancel is the answer to a Stop.
  if (f.NoRangeCheck || (c1 == cT && c2 == cP) || CancelPending()) return;
  // A state found from other inputs answers only inside the range the
  // inputs of (T, P) must keep, which the rounding of a search may leave
  // by a hair.
  if (Err.CalcErrorCode <= 0) {
    if (st.T < f.MinTemperature * (1 - kResultSlack) ||
        st.T > f.MaxTemperature * (1 + kResultSlack))
      SetTemperatureRangeError(f, Format4(st.T) + " K");
    else if (st.P < 1e-6L * (1 - kResultSlack) || st.P > f.MaxPressure * (1 + kResultSlack))
      SetPressureRangeError(f);
    return;
  }
  // Where the search failed, inputs beyond the range's edges are told as
  // such; anything else keeps the search's own error.
  if (Err.CalcErrorCode != kErrQualityRange) InputsBeyondRange(f, c1, c2, given);
}

}  // namespace kyv::ha_pairs

namespace kyv {

using namespace ha_pairs;

void CheckFluidInputRange(THighAccuracyFluid& f, int32_t code, Extended value) {
  if (code == cT) {
    if (value < f.MinTemperature || value > f.MaxTemperature)
      SetTemperatureRangeError(f, Format4(value) + " K");
  } else if (code == cP) {
    if (value < 1e-6L || value > f.MaxPressure) SetPressureRangeError(f);
  } else if (code == cX) {
    if (value < 0 || value > 1) Err.CalcErrorCode = kErrQualityRange;
  }
}

}  // namespace kyv
