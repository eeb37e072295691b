// The Martin-Hou input pairs with T: (T, x), (T, P), (T, v), (T, h), (T, s)
// and (T, u).

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

// ---- pairs with T ---------------------------------------------------------

void StateTX(Extended t, Extended x) {
  WorkWithInputs(&TWork::T, t, &TWork::x, x);
  if (QualityError(x)) return;
  if (t > Tc()) return AboveCritical();
  const Extended p = SaturationPressureAt(t, x, Glide());
  if (Failed()) return;
  SaturatedMixture(t, p, x);
}

void SinglePhaseTP(Extended t, Extended p) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.v = VolumeMH(t, p);
  // Above Tc the isotherm of some sets tops out and falls to zero pressure
  // before the co-volume (R508B from 1.12 Tc up): above that top the
  // equation has no fluid, and the range at t is told.
  if (Err.CalcErrorCode == kErrPropertyNoConvergence && t > Tc()) {
    const Extended top = MartinHouFluidBranchTop(t);
    if (top > 0 && p > top) {
      SetError(kErrPressureRange, "0 < P [kPa] < " + Format4(top / kPsiaPerKPa));
      RangeContext();
    }
    return;
  }
  w.h = EnthalpyMH(p, w.v, t);
  w.s = EntropyMH(t, w.v);
  w.x = 100;
  w.u = w.h - Jp * p * w.v;
}

void StateTP(Extended t, Extended p) {
  WorkWithInputs(&TWork::T, t, &TWork::P, p);
  Extended ps = kFailed;
  // Tc itself too: below the vapour pressure of Tc its fluid is the vapour,
  // as on either side of it (its liquid, at every P, stood among them).
  if (t <= Tc()) {
    ps = VaporPressureMH(t);
    // On the curve to 1E-7 psia, or to 1E-7 of it below 1 psia: at 0.003
    // kPa a band of 1E-7 psia is 2E-4 of the pressure, and refused vapours
    // that the inverse calls answer (R22_mh at -148 C, P 2E-6 below it).
    if (std::fabs(p - ps) < 1e-7L * std::min<Extended>(1, ps)) Err.CalcErrorCode = kErrOnSaturation;
  }
  if (Failed()) return;
  if (p > ps && t <= Tc()) return CompressedLiquidTP(t, p);
  SinglePhaseTP(t, p);
}

void StateTPGlide(Extended t, Extended p) {
  WorkWithInputs(&TWork::T, t, &TWork::P, p);
  const Extended p1 = VaporPressureMH(t);
  const Extended p2 = DewPressureMH(t);
  if (Failed()) return;
  if (p > p1 && t <= Tc()) return CompressedLiquidTP(t, p);
  if (p >= p2 && p <= p1 && t <= Tc()) return StateTX(t, 1 - (p - p2) / (p1 - p2));
  SinglePhaseTP(t, p);
}

void StateTV(Extended t, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
  const TMartinHouCall& call = *SubstanceContext.MartinHouCall;
  w.T = t;
  w.v = v;
  if (t > Tc() || call.FluidCvStep) return SinglePhaseTV(t, v);
  const Extended p1 = VaporPressureMH(t);
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  Extended vg = VolumeMH(t, pd);
  if (v > vg) return SinglePhaseTV(t, v);
  const Extended vf = Vf(t);
  Extended x = Glide() ? GlideQualityOfValue(t, kMhV, v, vg - vf) : (v - vf) / (vg - vf);
  if (Failed()) return;
  w.x = x;
  // Below the saturated-liquid volume the incompressible liquid has no
  // state: it would take a pressure beyond any.
  if (v < vf * (1 - 1e-9L) && !call.LiquidCvStep) return PressureOutOfRange();
  if (x < kLiquidEdge) SubstanceContext.MartinHouPressureUntold = true;
  if (x < 0) {
    w.x = -100;
    x = 0;
  }
  const Extended p = Glide() ? p1 + x * (pd - p1) : pd;
  // Along a glide the vapour's pressure, and so its volume, moves with x.
  if (Glide()) vg = VolumeMH(t, p);
  const Extended hfg = Hfg(t, vg, vf, p);
  w.P = p;
  w.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  w.u = w.h - Jp * p * v;
}

// The wet state at t of quality x found from h or u: sets v, s, x and P and
// returns the pressure, which moves with x along a glide.  Below the liquid
// line the state is the saturated liquid with the quality flag -100.
Extended WetAtTemperature(Extended t, Extended x, Extended p1, Extended pd, Extended vg,
                          Extended vf, Extended hfg) {
  TWork& w = SubstanceContext.MartinHouWork;
  Extended p = pd;
  if (Glide()) {
    p = p1 + x * (pd - p1);
    vg = VolumeMH(t, p);
  }
  w.v = vg - (1 - x) * (vg - vf);
  w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  if (x < 0) {
    x = -100;
    w.v = vf;
    w.s = EntropyMH(t, vg) - hfg / t;
  }
  w.x = x;
  w.P = p;
  return p;
}

// A blend's wet state at t whose entropy or enthalpy (`code`) is `value`
// where it lies between the bubble and dew ends; false, nothing stored,
// where it does not (or with the error where a saturated state fails).
static bool GlideWetAtTemperature(Extended t, int32_t code, Extended value, Extended p1,
                                  Extended pd, Extended vf, Extended hfg) {
  const Extended x = GlideQualityOfValue(t, code, value, 1);
  if (Failed() || !(x >= 0)) return false;
  WetAtTemperature(t, x, p1, pd, 0, vf, hfg);
  return !Failed();
}

// The fluid at t of enthalpy h as the (T, P) call finds it again: the
// equation's volume of that enthalpy, then the pressure polished on that
// call's own enthalpy. An enthalpy no fluid state at t has lies beyond the
// range's pressures. Below Tc, `dew` is the dew pressure at t, whose vapour
// the caller found below h: the (T, P) call's volume is the equation's root
// to a few parts in 1E7 only, so its enthalpy and the equation's at that volume part
// by more than a thin vapour's within 1 % of the dew line moves (R12 at
// -109 C, 0.47 kPa: 4E-6 kJ/kg), and the volume search, on the equation's,
// finds none there; the polish then starts at the dew line.
void SinglePhaseTH(Extended t, Extended h, Extended dew) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.x = 100;
  auto residual = [t, h](Extended pp) { return EnthalpyMH(pp, VolumeMH(t, pp), t) - h; };
  Extended v, p1 = dew;
  const bool fromDew = !FluidVolumeOfEnthalpy(t, h, v);
  if (fromDew) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (!(dew > 0)) return PressureOutOfRange();
  } else {
    p1 = MartinHouPressure(t, v);
  }
  const bool polished = PolishOn(residual, p1, std::max<Extended>(std::fabs(h), 10));
  // From the dew line, no vapour, or one within rounding of the line, which
  // is the saturated vapour that the caller's search of the saturated ends
  // answers.
  if (fromDew && (!polished || !(p1 < dew * (1 - 1e-9L)))) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    return PressureOutOfRange();
  }
  if (!polished) {
    if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  // Just below Tc the equation's vapour isotherm may reach the enthalpy only
  // beyond the range's pressures, where the (T, P) call gives the liquid.
  if (t < Tc() && ForwardGivesLiquid(t, p1)) {
    if (!Failed()) PressureOutOfRange();
    return;
  }
  w.P = p1;
  w.v = VolumeMH(t, p1);
  w.s = EntropyMH(t, w.v);
  w.u = h - Jp * p1 * w.v;
}

void StateTH(Extended t, Extended h) {
  TWork& w = WorkWithInputs(&TWork::T, t, &TWork::h, h);
  if (t > Tc()) return SinglePhaseTH(t, h, 0);
  const Extended p1 = VaporPressureMH(t);
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  const Extended vg = VolumeMH(t, pd);
  const Extended hg = EnthalpyMH(pd, vg, t);
  const Extended vf = Vf(t);
  const Extended hfg = h > hg ? 0 : Hfg(t, vg, vf, pd);
  if (Failed()) return;
  // Above the vapour's enthalpy, or where the latent heat has turned negative
  // just below Tc, the fluid; failing it, the liquid compressed to that
  // enthalpy (near the top pressure the liquid's flow work takes it past
  // the vapour's).
  if (h > hg || !(hfg > 0)) {
    // A blend stays wet from its bubble end to its dew end up to Tc, also
    // where its latent heat has turned negative just below Tc (R407C from
    // 0.005 K below Tc, whose wet states were refused as beyond the range).
    if (Glide() && !(h > hg) && GlideWetAtTemperature(t, kMhH, h, p1, pd, vf, hfg)) {
      w.u = h - Jp * w.P * w.v;
      return;
    }
    if (Failed()) return;
    SinglePhaseTH(t, h, h > hg ? pd : 0);
    if (!Failed() || Cancelled()) return;
    TErrorProbe probe;
    Err.CalcErrorCode = 0;
    if (LiquidOfEnthalpy(t, h, true)) probe.Keep();
    return;
  }
  const Extended x = Glide() ? GlideQualityOfValue(t, kMhH, h, hfg) : 1 - (hg - h) / hfg;
  if (Failed()) return;
  // Between the saturated ends the wet state is the answer: the liquid
  // compressed to the same enthalpy is a twin of it that the (T, P) call
  // alone reaches. Below the saturated liquid only the liquid joined to the
  // fluid of Tc can hold that enthalpy.
  if (x < -kLiquidEdge && LiquidOfEnthalpy(t, h, true)) return;
  if (Failed()) return;
  if (x < -kLiquidEdge) return NoLiquidState();
  const Extended p = WetAtTemperature(t, x, p1, pd, vg, vf, hfg);
  w.u = h - Jp * p * w.v;
}

// The fluid at t of entropy s, or the range's message when its pressure
// would lie beyond the range.
void FluidStateTS(Extended t, Extended s) {
  if (FluidOfTemperatureEntropy(t, s) || Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
  PressureOutOfRange();
}

void StateTS(Extended t, Extended s) {
  TWork& w = WorkWithInputs(&TWork::T, t, &TWork::s, s);
  // Above Tc there is the fluid alone: the vapour pressure's extrapolation
  // there gave wet states of qualities far above 1.
  if (t >= Tc()) return FluidStateTS(t, s);
  const Extended p1 = VaporPressureMH(t);
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  Extended vg = VolumeMH(t, pd);
  const Extended sg = EntropyMH(t, vg);
  const Extended vf = Vf(t);
  if (s > sg) return FluidStateTS(t, s);
  Extended p = pd;
  const Extended hfg = Hfg(t, vg, vf, p);
  // Just below Tc the saturated liquid's volume may pass the vapour's and
  // the latent heat turn negative: no wet state lies there, but for the
  // band between a blend's ends.
  if (!(hfg > 0)) {
    if (Glide() && GlideWetAtTemperature(t, kMhS, s, p1, pd, vf, hfg)) {
      w.s = s;
      w.h = EnthalpyMH(w.P, VolumeMH(t, w.P), t) - (1 - w.x) * hfg;
      w.u = w.h - Jp * w.P * w.v;
      return;
    }
    if (Failed()) return;
    return FluidStateTS(t, s);
  }
  Extended x = Glide() ? GlideQualityOfValue(t, kMhS, s, hfg / t) : 1 - (sg - s) / (hfg / t);
  if (Failed()) return;
  if (x < kLiquidEdge) {
    // The liquid's entropy is the saturated liquid's; below it no state.
    if (x < -kLiquidEdge) return NoLiquidState();
    SubstanceContext.MartinHouPressureUntold = true;
  }
  if (Glide()) {
    p = p1 + x * (pd - p1);
    vg = VolumeMH(t, p);
  }
  w.v = vg - (1 - x) * (vg - vf);
  const Extended hg = EnthalpyMH(p, vg, t);
  w.h = hg - (1 - x) * hfg;
  if (x < 0) {
    x = -100;
    w.v = vf;
    w.h = hg - hfg;
  }
  w.x = x;
  w.P = p;
  w.u = w.h - Jp * p * w.v;
}

// The fluid at t of energy u as the (T, P) call finds it again: the
// equation's volume of that energy, then the pressure polished on that
// call's own energy. The root search on P from the vapour pressure took
// steps beyond the range's pressures (Ammonia_mh's gas at 675.5 K and 10864
// kPa was refused with that range) or stalled where u hardly moves with P.
void SinglePhaseTU(Extended t, Extended u) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.x = 100;
  auto energy = [t](Extended pp) {
    const Extended vp = VolumeMH(t, pp);
    return EnthalpyMH(pp, vp, t) - Jp * pp * vp;
  };
  for (const Extended v : FluidVolumesOfEnergy(t, u)) {
    Extended p = MartinHouPressure(t, v);
    if (!PolishOn([&](Extended pp) { return energy(pp) - u; }, p,
                  std::max<Extended>(std::fabs(u), 10))) {
      if (TrialFailed() && Cancelled()) return;
      continue;
    }
    // Just below Tc the equation's vapour isotherm may reach the energy
    // only beyond the range's pressures, where the (T, P) call gives the
    // liquid.
    if (t < Tc() && ForwardGivesLiquid(t, p)) continue;
    w.P = p;
    w.v = VolumeMH(t, p);
    w.h = u + Jp * p * w.v;
    w.s = EntropyMH(t, w.v);
    if (!Failed()) return;
    if (TrialFailed() && Cancelled()) return;
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  PressureOutOfRange();
}

void StateTU(Extended t, Extended u) {
  TWork& w = WorkWithInputs(&TWork::T, t, &TWork::u, u);
  // Above Tc there is the fluid alone: the vapour pressure's extrapolation
  // there made wet states of any energy below the "vapour's" (R508B at 25 C
  // and -1E7 kJ/kg answered 5021 kPa), and its volume may fail.
  if (t > Tc()) return SinglePhaseTU(t, u);
  w.P = VaporPressureMH(t);
  if (Failed()) return;
  const Extended p1 = w.P;
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  const Extended vg = VolumeMH(t, pd);
  const Extended hg = EnthalpyMH(pd, vg, t);
  const Extended ug = hg - Jp * pd * vg;
  if (u > ug) return SinglePhaseTU(t, u);
  const Extended vf = Vf(t);
  const Extended hfg = Hfg(t, vg, vf, pd);
  const Extended ufg = hfg - Jp * (vg - vf) * pd;
  const Extended x = Glide() ? GlideQualityOfValue(t, kMhU, u, ufg) : 1 - (ug - u) / ufg;
  if (Failed()) return;
  if (x < kLiquidEdge) {
    // The liquid's energy is the saturated liquid's; below it no state.
    if (x < -kLiquidEdge) return NoLiquidState();
    SubstanceContext.MartinHouPressureUntold = true;
  }
  const Extended p = WetAtTemperature(t, x, p1, pd, vg, vf, hfg);
  w.h = u + Jp * p * w.v;
}

}  // namespace mh_state
}  // namespace kyv
