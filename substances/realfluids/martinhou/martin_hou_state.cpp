// The Martin-Hou state solver: the whole state of the current fluid from two
// inputs in the user's units, with a one-entry repeat cache.

#include "substances/realfluids/martinhou/martin_hou_state.h"

#include "core/message_ids.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {

namespace mh_state {

// `steps` points evenly from past `from` to `to`.
std::vector<Extended> EvenGrid(Extended from, Extended to, int32_t steps) {
  std::vector<Extended> grid;
  grid.reserve(static_cast<size_t>(steps));
  for (int32_t i = 1; i <= steps; ++i) grid.push_back(from + (to - from) * i / steps);
  return grid;
}

Extended SaturationPressureAt(Extended t, Extended x, bool twoCurves) {
  const Extended p1 = VaporPressureMH(t);
  if (!twoCurves) return p1;
  return p1 + x * (DewPressureMH(t) - p1);
}

void SaturatedMixture(Extended t, Extended p, Extended x) {
  TWork& w = SubstanceContext.MartinHouWork;
  const Extended vf = Vf(t);
  const Extended vg = VolumeMH(t, p);
  const Extended hfg = Hfg(t, vg, vf, p);
  const Extended hg = EnthalpyMH(p, vg, t);
  const Extended sg = EntropyMH(t, vg);
  w.T = t;
  w.P = p;
  w.x = x;
  w.v = vf + x * (vg - vf);
  w.h = hg - (1 - x) * hfg;
  w.s = sg - (1 - x) * hfg / t;
  w.u = w.h - Jp * p * w.v;
}

void SinglePhaseTV(Extended t, Extended v) {
  TWork& w = WorkWithInputs(&TWork::T, t, &TWork::v, v);
  w.x = kVapourQuality;
  w.P = MartinHouPressure(t, v);
  if (!SubstanceContext.MartinHouCall->CvNeighbour) {
    Extended p = w.P;
    if (p > 0 && PolishOn([t, v](Extended pp) { return VolumeMH(t, pp) - v; }, p, v)) w.P = p;
    if (Failed()) return;
  }
  w.h = EnthalpyMH(w.P, v, t);
  w.s = EntropyMH(t, v);
  w.u = w.h - Jp * w.P * v;
}

bool QualityError(Extended x) {
  if (x < 0 || x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return true;
  }
  return false;
}

void AboveCritical() {
  Err.CalcErrorCode = kErrAboveCritical;
  RangeContext();
}

// The range a state is answered in: from the lowest temperature the set's
// data state to 2 Tc, and up to 4 Pc. The fitted sets state 2 Tc and 4 Pc as
// the top of their vapour data, and the published ones stay physical to about
// there. Above 2 Tc the cv0 polynomials turn over or run away (R134a: h =
// -227127 kJ/kg at 9000 C); above 4 Pc the incompressible liquid's flow work
// grows without bound.
Extended LowestTemperature() {
  return MartinHouLowestTemperature(SubstanceContext.MartinHouCurrentFluid, Tc());
}

void RangeContext() {
  const TMartinHouCall& call = *SubstanceContext.MartinHouCall;
  if (call.FluidIndex > 0 &&
      call.FluidIndex < static_cast<int32_t>(PropertyTables.FluidTable.size()))
    Err.CalcErrorContext = PropertyTables.FluidTable[call.FluidIndex].HelpContext;
}

bool TemperatureInRange(Extended t) {
  const Extended tmin = LowestTemperature(), tmax = 2 * Tc();
  if (tmax <= 0 || (t >= tmin * (1 - 1e-9L) && t <= tmax)) return true;
  RefuseTemperature(kErrTemperatureRange,
                    Format4(tmin / 1.8L) + " < T [K] < " + Format4(tmax / 1.8L), t / 1.8L, 4);
  RangeContext();
  return false;
}

void PressureOutOfRange() {
  SetError(kErrPressureRange, "0 < P [kPa] < " + Format4(HighestPressure() / kPsiaPerKPa));
  RangeContext();
}

bool PressureInRange(Extended p) {
  const Extended pmax = HighestPressure();
  if (pmax <= 0 || (p > 0 && p <= pmax * (1 + 1e-9L))) return true;
  PressureOutOfRange();
  return false;
}

// A state the range holds: the two-dimensional searches of (s, v) and
// (u, v) may end on one of the equation's states beyond it.
bool WithinRange(Extended t, Extended p) {
  return t >= LowestTemperature() * (1 - 1e-9L) && t <= 2 * Tc() && p > 0 &&
         p <= HighestPressure() * (1 + 1e-9L);
}

// The pair's own search. A switch rather than the shared pair routines:
// those take std::function routines, which for this family would cost more
// than its (T, P) state.
void SearchPair(int32_t code1, int32_t code2, Extended a, Extended b) {
  switch (code1 * 10 + code2) {
    case 12:
      return Glide() ? StateTPGlide(a, b) : StateTP(a, b);
    case 13:
      return StateTH(a, b);
    case 14:
      return StateTU(a, b);
    case 15:
      return StateTS(a, b);
    case 16:
      return StateTV(a, b);
    case 17:
      return StateTX(a, b);
    case 23:
      return Glide() ? StatePHGlide(a, b) : StatePH(a, b);
    case 24:
      return StatePU(a, b);
    case 25:
      return StatePS(a, b);
    case 26:
      return StatePV(a, b);
    case 27:
      return StatePX(a, b);
    case 34:
      Err.CalcErrorCode = kErrNoPair;
      return;
    case 35:
      return StateHS(a, b);
    case 36:
      return StateHV(a, b);
    case 37:
      return StateHX(a, b, true);
    case 45:
      return StateUS(a, b);
    case 46:
      return StateHVUV(a, b, false);
    case 47:
      return StateUX(a, b);
    case 56:
      return StateSV(a, b);
    case 57:
      return StateSX(a, b, true);
    case 67:
      return StateVX(a, b);
    // Codes outside 1 to 7 are refused before the dispatch.
    default:
      Err.CalcErrorCode = kErrPropertyIndicator;
      return;
  }
}

void VolumeAtTP(Extended t, Extended p) {
  TWork& w = SubstanceContext.MartinHouWork;
  TLastState& last = SubstanceContext.MartinHouLastState;
  last.Forget(EmptyValue);
  w.P = p;
  last[5] = VolumeMH(t, p);
  last.SaturationPressure = t < Tc() ? VaporPressureMH(t) : 9.99E99L;
}

}  // namespace mh_state

using namespace mh_state;

bool MartinHouLiquidCvNearTc(Extended t, Extended p, Extended& cv) {
  const Extended tc = Tc(), pc = Pc();
  if (!(p > pc) || t > tc) return false;
  // Where the liquid is joined to the fluid of Tc from further below, the
  // line starts where the join does.
  const Extended t0 = std::min(kNearTcFrom * tc, LiquidJoinFrom(p));
  if (Failed() || !(t > t0)) return false;
  // The liquid's own cv, as the quotient of the saturated liquids' energies
  // at one volume gives it.
  constexpr Extended dT = 0.018L;
  auto liquidCv = [](Extended tt) {
    TLiquidAt a, b;
    const Extended pa = VaporPressureMH(tt), pb = VaporPressureMH(tt + dT);
    if (!LiquidAt(tt, 0, a) || !LiquidAt(tt + dT, 0, b)) return kFailed;
    const Extended ha = a.u + Jp * pa * a.v, hb = b.u + Jp * pb * b.v;
    return ((hb - Jp * pb * a.v) - (ha - Jp * pa * a.v)) / dT;
  };
  // The fluid's cv at Tc as the quotient of the (T, P) state and its
  // neighbour at the same volume gives it just above Tc.
  const Extended v = VolumeMH(tc, p);
  const Extended pBelow = MartinHouPressure(tc - dT, v);
  const Extended cvFluid =
      ((EnthalpyMH(p, v, tc) - Jp * p * v) - (EnthalpyMH(pBelow, v, tc - dT) - Jp * pBelow * v)) /
      dT;
  const Extended cvFrom = liquidCv(t0);
  if (Failed()) return false;
  // From t0 cv goes in a straight line from the liquid's to the fluid's:
  // the liquid's own cv below Tc grows without bound and turns negative just
  // short of Tc, and would leave a jump at Tc. Just above Pc the liquid's
  // own cv is phased out over 0.2 % of Pc, so that cv runs on from the
  // liquid's below Pc.
  const Extended q = (t - t0) / (tc - t0);
  cv = (1 - q) * cvFrom + q * cvFluid;
  const Extended x = std::clamp<Extended>((p - pc) / (0.002L * pc), 0, 1);
  const Extended phase = x * x * (3 - 2 * x);
  if (phase < 1) {
    // Below Tc only: the quotient's neighbour above would pass Tc.
    const Extended own = liquidCv(std::min(t, tc - 2 * dT));
    if (Failed()) return false;
    cv = (1 - phase) * own + phase * cv;
  }
  return true;
}

void SolveMartinHouState(const TMartinHouCall& call, int32_t inputCount, int32_t outputCode,
                         int32_t code1, int32_t code2, Extended value1, Extended value2) {
  TMartinHouStateFamily solver;
  solver.StateCall = call;
  solver.SolvePropertyState(call.CheckOnly, inputCount, outputCode, code1, code2, value1, value2);
}

TStateRules TMartinHouStateFamily::StateRules() {
  return {.Record = &SubstanceContext.MartinHouLastState,
          .Codes = TPairCodes::Later,
          .Units = TSolverUnits::EnglishR,
          .MolarMass = StateCall.MolWeight,
          .KeepsPendingCode = true};
}

bool TMartinHouStateFamily::BeginSolve(const TStatePair& pair) {
  SubstanceContext.MartinHouCall = &StateCall;
  if (pair.OutputCode >= kMhVolumeOnly) {
    TWorkLimit limit;
    VolumeAtTP(pair.Value1, pair.Value2);
    SubstanceContext.MartinHouLastState.Owner = -99;
    return false;
  }
  if (pair.Code1 < 1 || pair.Code2 > kMhX) {
    Err.CalcErrorCode = kErrPropertyIndicator;
    return false;
  }
  return true;
}

bool TMartinHouStateFamily::RecordAnswers(const TLastState& record, const TStatePair& pair) {
  const int32_t code1 = pair.Code1, code2 = pair.Code2;
  return record.Owner == SubstanceContext.MartinHouCurrentFluid &&
         RepeatsLastState(record, code1, pair.Value1, code2, pair.Value2) &&
         !(code1 == kMhT && code2 == kMhP) && record.Quality() >= 0 &&
         // A wet state's (T, h) may be a compressed liquid's, which (T, h) answers.
         !(code1 == kMhT && code2 == kMhH && record.Quality() <= 1);
}

namespace {

// A fluid whose range stops below 4 Pc: the searches, held to that range,
// find no state for inputs of a state above it, and stopped with their own
// error ("did not converge"). Searched again over the family's range, such
// inputs are told the fluid's range; anything else keeps the first error.
void TellStateAboveTop(int32_t code1, Extended value1, int32_t code2, Extended value2,
                       const TErrorState& before) {
  const TMartinHouCall* call = SubstanceContext.MartinHouCall;
  if (!(call->PressureTop > 0) || Cancelled() || Err.CalcErrorCode == kErrPressureRange) return;
  const TErrorState refused = Err;
  TMartinHouCall wide = *call;
  wide.PressureTop = 0;
  SubstanceContext.MartinHouCall = &wide;
  Err = before;
  {
    TWorkLimit limit;
    RunPair(code1, value1, code2, value2, before, limit);
  }
  const bool above =
      Err.CalcErrorCode <= 0 && SubstanceContext.MartinHouWork.P > call->PressureTop * (1 + 1e-9L);
  SubstanceContext.MartinHouCall = call;
  const bool stop = Err.CancelRequested;
  Err = refused;
  Err.CancelRequested = Err.CancelRequested || stop;
  if (above) PressureOutOfRange();
}

}  // namespace

bool TMartinHouStateFamily::SolvePair(TStatePair& pair) {
  TWorkLimit limit;
  const int32_t code1 = pair.Code1, code2 = pair.Code2;
  const Extended value1 = pair.Value1, value2 = pair.Value2;
  // An absolute temperature below zero the conversion refused (143): no
  // search may run on it.
  if (Err.CalcErrorCode == kErrNegativeT) return false;
  if (code1 == kMhT && Err.CalcErrorCode <= 0 && !TemperatureInRange(value1)) return false;
  // A volume at or below zero would take a pressure beyond any.
  if ((code1 == kMhV && value1 <= 0) || (code2 == kMhV && value2 <= 0)) {
    PressureOutOfRange();
    return false;
  }
  // Nor does any state of the equations have a volume beyond the thinnest
  // vapour's: the searches answered such a volume with their floor.
  if (Err.CalcErrorCode <= 0 && code2 == kMhV && value2 > MH(mhB0) + kMartinHouThinnestSpread) {
    if (code1 == kMhT && BeyondThinnestVapour(value1, kMhV, value2)) return false;
    if (Err.CalcErrorCode <= 0 && BeyondEveryState(kMhV, value2)) return false;
  }
  for (const auto& [code, value] : {std::pair{code1, value1}, std::pair{code2, value2}}) {
    if (code != kMhP || Err.CalcErrorCode > 0) continue;
    // No state has a pressure of zero; a negative one the conversion refused.
    if (value == 0) {
      Err.CalcErrorCode = kErrNegativeP;
      return false;
    }
    if (!PressureInRange(value)) return false;
  }
  SubstanceContext.MartinHouPressureUntold = false;
  const TErrorState before = Err;
  RunPair(code1, value1, code2, value2, before, limit);
  ExplainRefusal(code1, value1, code2, value2, pair.OutputCode, before);
  if (Err.CalcErrorCode > 0) {
    TellStateAboveTop(code1, value1, code2, value2, before);
    return false;
  }
  const TWork& w = SubstanceContext.MartinHouWork;
  pair.Solved = {w.T, w.P, w.h, w.u, w.s, w.v, w.x};
  return true;
}

namespace {

// The warnings a stored state may raise, kept off the store's own path:
// every call stores a state, few warn, and composing a text takes a frame
// that the others would pay for.
[[gnu::noinline, gnu::cold]] void WarnAboveStatedPressure(Extended maxPressure) {
  Err.MessageArgs[0] =
      "0 to " + FormatValue(PackDisplayFormat(kStyleAutomatic, 4), maxPressure) + " [psia]";
  Err.CalcErrorText = GetMessageText(kErrPressureRange);
  AddWarning(Err.CalcErrorText, kErrPressureRange);
}

[[gnu::noinline, gnu::cold]] void WarnSubcooled() {
  Err.MessageArgs[0] = MartinHouFluidName(SubstanceContext.MartinHouCurrentFluid);
  Err.CalcErrorText = GetMessageText(kMsgSubcooled);
  AddWarning(Err.CalcErrorText, kMsgSubcooled);
  Err.CalcErrorCode = 0;
}

}  // namespace

void TMartinHouStateFamily::StoreState(TLastState& record, const TStatePair& pair) {
  const Extended psia = pair.Solved[kMhP - 1];
  if (StateCall.MaxPressure > 0 && psia > StateCall.MaxPressure)
    WarnAboveStatedPressure(StateCall.MaxPressure);
  // A liquid whose pressure the inputs do not tell is not kept for a repeat
  // call, which may ask for the pressure.
  record.Owner =
      SubstanceContext.MartinHouPressureUntold ? 0 : SubstanceContext.MartinHouCurrentFluid;
  if (record.Liquid() && Err.CalcErrorCode <= 0) WarnSubcooled();
}

}  // namespace kyv
