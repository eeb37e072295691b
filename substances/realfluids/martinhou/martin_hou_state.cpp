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
  const Extended vf = Vf(t);
  const Extended vg = VolumeMH(t, p);
  const Extended hfg = LatentHeatMH(t, vg, vf, p);
  const Extended hg = EnthalpyMH(p, vg, t);
  const Extended sg = EntropyMH(t, vg);
  W.T = t;
  W.P = p;
  W.x = x;
  W.v = vf + x * (vg - vf);
  W.h = hg - (1 - x) * hfg;
  W.s = sg - (1 - x) * hfg / t;
  W.u = W.h - Jp * p * W.v;
}

void SinglePhaseTV(Extended t, Extended v) {
  W.T = t;
  W.v = v;
  W.x = kVapourQuality;
  W.P = MartinHouPressure(t, v);
  if (!Call->CvNeighbour) {
    Extended p = W.P;
    if (p > 0 && PolishOn([t, v](Extended pp) { return VolumeMH(t, pp) - v; }, p, v)) W.P = p;
    if (Failed()) return;
  }
  W.h = EnthalpyMH(W.P, v, t);
  W.s = EntropyMH(t, v);
  W.u = W.h - Jp * W.P * v;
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
  if (Call->FluidIndex > 0 &&
      Call->FluidIndex < static_cast<int32_t>(PropertyTables.FluidTable.size()))
    Err.CalcErrorContext = PropertyTables.FluidTable[Call->FluidIndex].HelpContext;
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
  if (Call->FluidIndex > 0 &&
      Call->FluidIndex < static_cast<int32_t>(PropertyTables.FluidTable.size()))
    Err.CalcErrorContext = PropertyTables.FluidTable[Call->FluidIndex].HelpContext;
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

// The saturated liquid's enthalpy or entropy at t (below Tc); the
// incompressible liquid's entropy is that at any pressure and its enthalpy
// only rises from there.
Extended SaturatedLiquidValue(Extended t, int32_t code) {
  const Extended ps = VaporPressureMH(t);
  if (Err.CalcErrorCode > 0) return 0;
  const Extended vg = VolumeMH(t, ps), vf = Vf(t);
  if (Err.CalcErrorCode > 0) return 0;
  const Extended hfg = LatentHeatMH(t, vg, vf, ps);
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
    case kMhV: limit = v; break;
    case kMhS: limit = EntropyMH(t, v); break;
    case kMhH: limit = EnthalpyMH(p, v, t); break;
    default: limit = EnthalpyMH(p, v, t) - Jp * p * v; break;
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
    if (Err.CalcErrorCode > 0 || !(std::fabs(pTop - HighestPressure()) <= 1e-6L * HighestPressure())) return false;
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
  const Extended top = code == kMhH ? hTop : code == kMhU ? hTop - Jp * p * vTop : EntropyMH(tmax, vTop);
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
  const Extended hfg = LatentHeatMH(tmin, vg, vf, ps);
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

// Above the vapour pressure of Tc the liquid is joined to the fluid of Tc
// (JoinLiquidToFluid), and the searches of the pairs, built on the rule's
// liquid, may find no state there or answer the rule's liquid where the
// (T, P) call gives the joined one: the joined liquid of the inputs is then
// the candidate. Where it has none, a search's answer inside the join that
// the (T, P) call does not give back is no answer.
void JoinedLiquidCandidate(int32_t code1, Extended value1, int32_t code2, Extended value2,
                           const TErrorState& before) {
  if (Cancelled()) return;
  bool ruleInJoin = false, closeToJoin = false;
  // The wet searches of (s, v), (u, v) and (h, v) carry the qualities of
  // their two inputs beyond the saturation lines, where they may meet: such
  // a quality below zero or above one is no state, but the inputs may be a
  // joined liquid's, denser than the saturated liquid of its temperature.
  const bool noQuality = !Failed() && W.x != -100 && W.x != kVapourQuality &&
                         (W.x < -kLiquidEdge || W.x > 1 + kLiquidEdge);
  // The equation's fluid found below Tc inside the join (the (u, v) search
  // on an isotherm whose dense root there met the inputs) is not what the
  // (T, P) call gives at its T and P, the joined liquid: no answer, and the
  // inputs' joined liquid the candidate.
  const bool fluidInJoin = !Failed() && W.x == kVapourQuality && InLiquidJoin(W.T, W.P);
  if (fluidInJoin) {
    ruleInJoin = true;
  } else if (!Failed() && !noQuality) {
    if (W.x != -100 || !InLiquidJoin(W.T, W.P)) return TrialFailed(), void();
    TLiquidAt l;
    if (!LiquidAt(W.T, W.P, l)) return TrialFailed(), void();
    const TWork found = W;
    StoreCompressedLiquid(W.T, W.P, l);
    auto meets = [&](int32_t code, Extended value, Extended tolerance) {
      if (code == kMhT || code == kMhP) return true;
      return std::fabs(WorkValue(code) - value) <= tolerance * InputScale(code, value);
    };
    ruleInJoin = !meets(code1, value1, 1e-9L) || !meets(code2, value2, 1e-9L);
    // A search that polished the joined liquid itself met the inputs to
    // its own tolerance: its state stands where no closer one is found.
    closeToJoin = meets(code1, value1, 1e-7L) && meets(code2, value2, 1e-7L);
    W = found;
    if (!ruleInJoin) return;
  }
  const TErrorState failed = Err;
  const TWork found = W;
  Err = before;
  if (JoinedLiquidOf(code1, value1, code2, value2)) {
    PressureUntold = false;
    return;
  }
  if (Cancelled()) return;
  Err = failed;
  W = found;
  // A quality beyond the saturation lines is no state, whatever the wet
  // search made of it.
  if ((ruleInJoin && !closeToJoin) || noQuality) Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// A switch rather than the shared pair routines: those take std::function
// routines, which for this family would cost more than its (T, P) state.
void RunPair(int32_t code1, int32_t code2, Extended a, Extended b) {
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

Extended WorkValue(int32_t code) {
  switch (code) {
    case kMhT:
      return W.T;
    case kMhP:
      return W.P;
    case kMhH:
      return W.h;
    case kMhU:
      return W.u;
    case kMhS:
      return W.s;
    default:
      return W.v;
  }
}

// The saturated liquid or vapour whose own values are the inputs, for a
// pair whose search found no state. A saturated end's values printed to 12
// digits and typed back may lie a hair beyond the line, where the single
// phase's searches stop short of it (the vapour of T and its own h refused
// as a pressure beyond the range): the end of the first input (its
// saturated state of quality 0 or 1) whose second value is the input's to
// 1E-7 is the state; the saturated searches of h, u, s and v stop within
// some 1E-10 of T, which moves a thin vapour's volume by 25 times that.
// Energies and entropies near their reference zero are held to 1E-7 of 10
// Btu/lb and 0.1 Btu/lb-R. True when stored.
bool SaturatedEndOf(int32_t code1, Extended value1, int32_t code2, Extended value2) {
  const Extended floor = code2 == kMhS ? 0.1L : code2 == kMhH || code2 == kMhU ? 10 : 0;
  auto matches = [&] {
    return !Failed() &&
           std::fabs(WorkValue(code2) - value2) <= 1e-7L * std::max(std::fabs(value2), floor);
  };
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
      const Extended scale1 = std::max(std::fabs(value1), code1 == kMhS   ? 0.1L
                                                          : code1 == kMhV ? 0
                                                                          : 10);
      auto endAt = [&](Extended t) {
        const Extended p = SaturationPressureAt(t, x, Glide());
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
        return std::fabs(WorkValue(code1) - value1) <= 1e-9L * scale1 && matches();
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
          W.h = value2;
          break;
        case kMhU:
          W.u = value2;
          break;
        case kMhS:
          W.s = value2;
          break;
        case kMhV:
          W.v = value2;
          break;
        default:
          break;
      }
      W.x = x;
      return true;
    }
    Err.CalcErrorCode = 0;
  }
  return false;
}

// Either input may name the end: a saturated vapour's enthalpy turns with T
// near the bottom of a set's range (R22_mh: the vapour of 124.7 K has the
// enthalpy of the one of 118.1 K), its entropy and volume do not.
bool SaturatedEndOfInputs(int32_t code1, Extended value1, int32_t code2, Extended value2) {
  if (SaturatedEndOf(code1, value1, code2, value2)) return true;
  if (Cancelled() || code1 == kMhT || code1 == kMhP) return false;
  return SaturatedEndOf(code2, value2, code1, value1);
}

void VolumeAtTP(Extended t, Extended p) {
  TLastState& last = SubstanceContext.MartinHouLastState;
  last.Forget(EmptyValue);
  W.P = p;
  last[5] = VolumeMH(t, p);
  last.SaturationPressure = t < Tc() ? VaporPressureMH(t) : 9.99E99L;
}

const char* OutputName(int32_t code) {
  constexpr const char* kNames[] = {"",          "Temperature", "Pressure", "Enthalpy",
                                    "IntEnergy", "Entropy",     "Volume",   "Quality"};
  return code >= 1 && code <= kMhX ? kNames[code] : "";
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

namespace {

// Sets the budget of one state solve, and at its end tells a solve that ran
// out of it as one that did not converge (a user's break stays a break).
class TWorkLimit {
 public:
  TWorkLimit() : saved_(SubstanceContext.MartinHouEvaluationLimit) { Renew(); }
  ~TWorkLimit() {
    StopIfExhausted();
    SubstanceContext.MartinHouEvaluationLimit = saved_;
  }
  TWorkLimit(const TWorkLimit&) = delete;
  TWorkLimit& operator=(const TWorkLimit&) = delete;
  void Renew() {
    auto& c = SubstanceContext;
    c.MartinHouWorkExhausted = false;
    c.MartinHouEvaluationLimit = c.MartinHouPressureEvaluations + c.MartinHouEvaluationBudget;
  }
  // True when the solve ran out of its budget, its error then 210.
  bool StopIfExhausted() {
    auto& c = SubstanceContext;
    if (!c.MartinHouWorkExhausted) return false;
    c.MartinHouWorkExhausted = false;
    if (Err.CalcErrorCode == kErrCancelled && !Err.CancelRequested)
      Err.CalcErrorCode = kErrPropertyNoConvergence;
    return true;
  }

 private:
  int64_t saved_;
};

}  // namespace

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
  Call = &StateCall;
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

bool TMartinHouStateFamily::SolvePair(TStatePair& pair) {
  TWorkLimit limit;
  const int32_t code1 = pair.Code1, code2 = pair.Code2, outputCode = pair.OutputCode;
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
  PressureUntold = false;
  const TErrorState before = Err;
  RunPair(code1, code2, value1, value2);
  // (T, P) on the saturation line names no end: it stays refused.
  const bool onLine = (code1 == kMhT && code2 == kMhP) || (code1 == kMhP && code2 == kMhT);
  if (!onLine && code2 != kMhX) JoinedLiquidCandidate(code1, value1, code2, value2, before);
  // The probes below may still tell a range for inputs beyond it, on a
  // budget of their own.
  if (limit.StopIfExhausted()) limit.Renew();
  if (Err.CalcErrorCode > 0 && !Cancelled() && code2 != kMhX && !onLine) {
    const TErrorState failed = Err;
    Err = before;
    if (SaturatedEndOfInputs(code1, value1, code2, value2))
      PressureUntold = false;
    else if (!Cancelled())
      Err = failed;
  }
  if (Err.CalcErrorCode == kErrNotForConditions) SetError(kErrNotForConditions, OutputName(outputCode));
  // A search that found no state is told why where the inputs lie beyond
  // what any state of the range has; the probes run only then, as they can
  // misjudge the fringes of a fluid's range that the searches still reach.
  // A probe that itself failed leaves the search's error.
  if (Err.CalcErrorCode > 0 && (code1 == kMhT || code1 == kMhP)) {
    const TErrorState failed = Err;
    Err = before;
    if (!(code1 == kMhT ? BeyondThinnestVapour(value1, code2, value2)
                        : BeyondTemperatureRange(value1, code2, value2)))
      Err = failed;
  }
  // Searches that stop without a state (no convergence, a logarithm of the
  // trial, a two-phase state above Tc) on an energy, entropy or volume beyond
  // every state of the range are told that range instead.
  const int32_t stop = Err.CalcErrorCode;
  if (stop == kErrPropertyNoConvergence || stop == kErrLogOfNonPositive ||
      stop == kErrHsInconsistent || stop == kErrAboveCritical || stop == kErrNotForConditions) {
    const TErrorState failed = Err;
    Err = before;
    const bool atT = code1 == kMhT;
    if (!BeyondEveryState(code1, value1) && (Err = before, !BeyondEveryState(code2, value2, atT)) &&
        (Err = before,
         !(code1 == kMhV ? BeyondRangeAtVolume(code2, value2, value1)
                         : code2 == kMhV && BeyondRangeAtVolume(code1, value1, value2))))
      Err = failed;
  }
  if (Err.CalcErrorCode > 0) return false;
  // Whatever pair reached it, a state beyond the sets' range is not stored.
  if (!TemperatureInRange(W.T) || !PressureInRange(W.P)) return false;
  if (PressureUntold && (outputCode == kMhP || outputCode == kMhH)) {
    SetError(kErrNotForConditions, OutputName(outputCode));
    return false;
  }
  pair.Solved = {W.T, W.P, W.h, W.u, W.s, W.v, W.x};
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
  record.Owner = PressureUntold ? 0 : SubstanceContext.MartinHouCurrentFluid;
  if (record.Liquid() && Err.CalcErrorCode <= 0) WarnSubcooled();
}

}  // namespace kyv
