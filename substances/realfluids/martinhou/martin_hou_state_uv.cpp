// The Martin-Hou pairs (h, v), (u, s), (s, v) and (u, v).

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

// (h, v): a wet state, a compressed liquid (the saturated liquid's volume
// gives its temperature, the enthalpy its pressure) or the fluid; never a
// state whose h and v are not the inputs.
void StateHV(Extended h, Extended v) {
  TWork& w = WorkWithInputs(&TWork::h, h, &TWork::v, v);
  if (WetOfEnthalpyAnd(h, v, true) || Cancelled()) return;
  Err.CalcErrorCode = 0;
  TWork liquid;
  bool shared = false;
  for (const Extended t : LiquidTemperaturesOfVolume(v)) {
    if (Cancelled()) return;
    TLiquidAt l;
    if (LiquidOfEnthalpy(t, h) && LiquidAt(w.T, w.P, l) &&
        std::fabs(l.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10)) {
      // Above Pc near Tc the fluid above Tc may share the liquid's h and v,
      // and keeps them, as it keeps a value of (P, h) both have.
      if (!(w.P > Pc() && w.T > kNearTcFrom * Tc())) return;
      liquid = w;
      shared = true;
      break;
    }
    TrialFailed();
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (FluidOfEnthalpyVolume(h, v) || Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (shared) {
    w = liquid;
    return;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// The fluid state of energy u and entropy s: along an isentrope of the
// fluid u rises with T; the state counts only when the (T, P) call finds it
// again.
bool FluidOfEnergyEntropy(Extended u, Extended s) {
  {
    Extended t, p;
    if (FluidOfEnergyEntropyByNewton(u, s, false, t, p)) {
      StoreFluidOfEnergyEntropy(t, p, u, s, false);
      if (!Failed()) return true;
    }
    if (Cancelled()) return false;
    Err.CalcErrorCode = 0;
  }
  auto evaluate = [u, s](Extended t, Extended& g) {
    Extended v;
    if (!FluidVolumeOfEntropy(t, s, v)) return false;
    const Extended p = MartinHouPressure(t, v);
    g = EnthalpyMH(p, v, t) - Jp * p * v - u;
    return !TrialFailed() && std::isfinite(g);
  };
  auto found = [u, s](Extended t) {
    Extended v;
    if (!FluidVolumeOfEntropy(t, s, v)) return false;
    Extended p = MartinHouPressure(t, v);
    auto residuals = [u, s](Extended tt, Extended pp, Extended& ru, Extended& rs) {
      const Extended vv = VolumeMH(tt, pp);
      ru = EnthalpyMH(pp, vv, tt) - Jp * pp * vv - u;
      rs = EntropyMH(tt, vv) - s;
    };
    if (!PolishFluid(residuals, std::max<Extended>(std::fabs(u), 10),
                     std::max<Extended>(std::fabs(s), 0.1L), t, p) ||
        ForwardGivesLiquid(t, p))
      return false;
    StoreFluidOfEnergyEntropy(t, p, u, s, false);
    return !Failed();
  };
  return ScanFluidTemperatures(evaluate, found);
}

// (u, s): a wet state (the incompressible liquid's energy and entropy are
// the saturated liquid's of its temperature, so its own is the wet state of
// quality 0), or the fluid; each to the (T, P) or (T, x) call's own
// values.
void StateUS(Extended u, Extended s) {
  TWork& w = WorkWithInputs(&TWork::u, u, &TWork::s, s);
  TWork outside;
  bool beyond = false;
  auto inRange = [&]() {
    if (WithinRange(w.T, w.P)) return true;
    if (!beyond) outside = w;
    beyond = true;
    return false;
  };
  if (WetOfEnthalpyAnd(u, s, false, true) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  // The liquid whose inputs, rounded, leave the qualities from u and from s
  // apart: the saturated liquid of s, where its energy is u. Its pressure is
  // untold, as for (T, s) and (T, u).
  StateSX(s, 0);
  if (!Failed()) {
    Extended t = w.T;
    PolishSaturatedLiquidEntropy(t, s);
    if (!Failed()) StateTX(t, 0);
    if (!Failed() && std::fabs(w.u - u) <= 1e-9L * std::max<Extended>(std::fabs(u), 10) &&
        inRange()) {
      w.u = u;
      w.s = s;
      SubstanceContext.MartinHouPressureUntold = true;
      return;
    }
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (FluidOfEnergyEntropy(u, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (beyond) {
    w = outside;
    return;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// The secant steps of a wet search on the difference of its two
// qualities, from the scan's start t0 and 1.05 t0 to a difference of 1E-5:
// t1 and r1 the last step's; the count of steps, above 50 when it ran out.
// A difference beyond any number stops it (210).
template <class Residual>
static int32_t WetSecant(Residual&& residual, Extended t0, Extended& t1, Extended& r1) {
  t1 = 1.05L * t0;
  Extended r0 = residual(t0);
  r1 = residual(t1);
  int32_t iteration = 0;
  while (std::fabs(r1) >= 1e-5L && iteration <= 50 && !Failed()) {
    ++iteration;
    const Extended t = t1 - r1 * (t1 - t0) / (r1 - r0);
    t0 = t1;
    r0 = r1;
    t1 = t;
    r1 = residual(t);
    if (!std::isfinite(r1)) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      break;
    }
  }
  return iteration;
}

void StateHVUV(Extended energy, Extended v, bool hGiven) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.v = v;
  if (hGiven)
    w.h = energy;
  else
    w.u = energy;
  Extended vg = 0, vf = 0, hfg = 0;
  auto residual = [&](Extended t) {
    const Extended p = VaporPressureMH(t);
    if (Failed()) return kFailed;
    vg = VolumeMH(t, p);
    vf = Vf(t);
    hfg = Hfg(t, vg, vf, p);
    const Extended xv = (v - vf) / (vg - vf);
    const Extended target = hGiven ? energy : energy + Jp * p * v;
    const Extended hf = EnthalpyMH(p, vg, t) - hfg;
    const Extended xh = (target - hf) / hfg;
    w.x = (xh + xv) / 2;
    w.P = p;
    return xh - xv;
  };
  Extended t0 = StartScan(residual, 0.05L, 16);
  int32_t iteration = 0;
  Extended t1 = 1.05L * t0, last = 0;
  if (std::isfinite(t0))
    iteration = WetSecant(residual, t0, t1, last);
  else
    Err.CalcErrorCode = kErrPropertyNoConvergence;
  if (iteration <= 50 && t1 <= Tc() && w.x <= 1 && !Failed()) {
    // The secant stops at a quality difference of 1E-5: the qualities are
    // brought together to the last digits.
    Extended t = t1;
    if (PolishOn(residual, t, 1e-3L)) t1 = t;
    TrialFailed();
    residual(t1);
    if (Failed()) return;
    // Beyond the liquid line: the fluid, whose state the secant passed on
    // its way. Beyond the dew line: the vapour there, which the secant's
    // tolerance took for a wet state of quality a hair above 1 (a thin
    // vapour within 1 % of the line, whose energy and volume hardly tell
    // the two apart).
    if ((!hGiven && w.x < -kLiquidEdge) || w.x > 1) {
      if (FluidOfVolumeAnd(hGiven ? kMhH : kMhU, energy, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      residual(t1);
      if (Failed()) return;
    }
    const Extended x = w.x;
    const Extended sg = EntropyMH(t1, vg);
    w.T = t1;
    w.s = (1 - x) * (sg - hfg / t1) + x * sg;
    if (hGiven)
      w.u = energy - Jp * w.P * v;
    else
      w.h = energy + Jp * w.P * v;
    return;
  }
  Err.CalcErrorCode = 0;
  Extended t = 460, p = 10;
  auto residuals = [&](Extended tt, Extended pp, Extended& r1, Extended& r2) {
    r1 = VolumeMH(tt, pp) - v;
    const Extended target = hGiven ? energy : energy + Jp * pp * v;
    r2 = EnthalpyMH(pp, v, tt) - target;
    if (!std::isfinite(r1) || !std::isfinite(r2)) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      r1 = r2 = kFailed;
    }
  };
  // Where the Newton iteration from 460 R and 10 psia finds no fluid, the
  // fluid's temperatures are scanned at the given volume.
  auto scanned = [&]() {
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    if (WetOfEnthalpyAnd(energy, v, true, !hGiven) || Cancelled()) return;
    Err.CalcErrorCode = 0;
    if (FluidOfVolumeAnd(hGiven ? kMhH : kMhU, energy, v) || Cancelled()) return;
    Err.CalcErrorCode = kErrPropertyNoConvergence;
  };
  Extended r1, r2;
  residuals(t, p, r1, r2);
  if (Failed()) return scanned();
  for (int32_t count = 1;; ++count) {
    if (count > 50) return scanned();
    CheckUserBreak();
    const Extended dt = std::max(1e-5L, 1e-5L * t), dp = std::max(1e-5L, 1e-5L * p);
    Extended r1T, r2T, r1P, r2P;
    residuals(t + dt, p, r1T, r2T);
    residuals(t, p + dp, r1P, r2P);
    if (Failed()) return scanned();
    Extended stepT = 0, stepP = 0;
    if (!CramerStep((r1T - r1) / dt, (r1P - r1) / dp, (r2T - r2) / dt, (r2P - r2) / dp, r1, r2,
                    stepT, stepP))
      return scanned();
    const Extended before = r1 * r1 + r2 * r2;
    Extended tn = t - stepT, pn = p - stepP;
    Extended r1n, r2n;
    residuals(tn, pn, r1n, r2n);
    if (!(r1n * r1n + r2n * r2n < before)) {
      Err.CalcErrorCode = 0;
      tn = t - stepT / 2;
      pn = p - stepP / 2;
      residuals(tn, pn, r1n, r2n);
    }
    const Extended changeT = std::fabs(tn - t), changeP = std::fabs(pn - p);
    t = tn;
    p = pn;
    r1 = r1n;
    r2 = r2n;
    if ((changeT < 1e-5L && changeP < 1e-5L) || Err.CancelRequested || Failed()) break;
  }
  if (Failed()) return scanned();
  // The iteration stops on its step; the (T, P) call's own volume and energy
  // are then met to the last digits.
  auto forward = [&](Extended tt, Extended pp, Extended& rv, Extended& re) {
    const Extended vv = VolumeMH(tt, pp);
    rv = vv - v;
    const Extended hh = EnthalpyMH(pp, vv, tt);
    re = hGiven ? hh - energy : hh - Jp * pp * vv - energy;
  };
  Extended tp = t, pp = p;
  if (p > 0 && PolishFluid(forward, v, std::max<Extended>(std::fabs(energy), 10), tp, pp) &&
      !ForwardGivesLiquid(tp, pp) && WithinRange(tp, pp)) {
    t = tp;
    p = pp;
  } else {
    // Not the (T, P) call's state, or one beyond the range: the searches
    // by scan, and failing them the iteration's state where the range holds
    // it.
    TrialFailed();
    scanned();
    if (!Failed() || Cancelled() || !WithinRange(t, p)) return;
    Err.CalcErrorCode = 0;
  }
  TrialFailed();
  w.T = t;
  w.P = p;
  w.s = EntropyMH(t, v);
  w.x = 100;
  if (hGiven)
    w.u = energy - Jp * p * v;
  else
    w.h = energy + Jp * p * v;
}

// The saturated liquid whose entropy and volume are s and v: the
// incompressible liquid's are its at any pressure, so a typed liquid's
// inputs name it, its pressure untold. Near Tc the wet states' search may
// miss it, where the two volumes close. True when stored.
static bool SaturatedLiquidOfEntropyVolume(Extended s, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
  for (const Extended t : LiquidTemperaturesOfVolume(v)) {
    if (Cancelled()) return false;
    TLiquidAt l;
    if (!LiquidAt(t, 0, l)) {
      TrialFailed();
      continue;
    }
    if (!(std::fabs(l.s - s) <= 1e-9L * std::max<Extended>(std::fabs(s), 0.1L))) continue;
    StateTX(t, 0);
    if (Failed()) return false;
    w.s = s;
    w.v = v;
    SubstanceContext.MartinHouPressureUntold = true;
    return true;
  }
  return false;
}

void StateSV(Extended s, Extended v) {
  TWork& w = WorkWithInputs(&TWork::s, s, &TWork::v, v);
  Extended vg = 0, hfg = 0;
  auto residual = [&](Extended t) {
    const Extended p = VaporPressureMH(t);
    if (Failed()) return Extended{1};
    vg = VolumeMH(t, p);
    const Extended vf = Vf(t);
    const Extended sg = EntropyMH(t, vg);
    hfg = Hfg(t, vg, vf, p);
    const Extended xs = (s - (sg - hfg / t)) / (hfg / t);
    const Extended xv = (v - vf) / (vg - vf);
    w.x = (xs + xv) / 2;
    w.P = p;
    return xs - xv;
  };
  Extended t0 = StartScan(residual, 0.05L, 16);
  Extended t1 = 0, r1 = 0;
  const int32_t iteration = WetSecant(residual, t0, t1, r1);
  // A secant that ran above Tc, on the vapour pressure's extrapolation there,
  // found no wet state.
  if (iteration > 50 || w.x > 1 || Err.CalcErrorCode != 0 || !std::isfinite(r1) || !(t1 < Tc())) {
    Err.CalcErrorCode = 0;
    Extended t = 0.8L * Tc();
    SolveMartinHouRoot(
        t, [s, v](Extended tt) { return EntropyMH(tt, v) - s; }, 1e-5L);
    if (Failed()) {
      if (Cancelled()) return;
      TErrorProbe probe;
      Err.CalcErrorCode = 0;
      if (FluidOfVolumeAnd(kMhS, s, v)) probe.Keep();
      return;
    }
    // The search stops on its step; the (T, P) call's own volume and entropy
    // are then met to the last digits.
    Extended p = MartinHouPressure(t, v);
    auto residuals = [s, v](Extended tt, Extended pp, Extended& rv, Extended& rs) {
      const Extended vv = VolumeMH(tt, pp);
      rv = vv - v;
      rs = EntropyMH(tt, vv) - s;
    };
    Extended tp = t, pp = p;
    if (p > 0 && PolishFluid(residuals, v, std::max<Extended>(std::fabs(s), 0.1L), tp, pp) &&
        !ForwardGivesLiquid(tp, pp) && WithinRange(tp, pp)) {
      t = tp;
      p = pp;
    } else {
      // Not the (T, P) call's state: the fluid the scan of its temperatures
      // finds, or the wet state the secant missed near Tc. The equation's
      // state at (T, v) is no answer where the (T, P) call gives the liquid.
      TrialFailed();
      if (FluidOfVolumeAnd(kMhS, s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      if (WetOfEntropyVolume(s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      if (SaturatedLiquidOfEntropyVolume(s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      // Nor is it where the (T, P) call's own volume at that pressure is
      // another root of the equation's loop, whose entropy is another
      // (R500 at 0.9995 Tc: 0.699 for 0.646).
      const Extended own = VolumeMH(t, p);
      if (ForwardGivesLiquid(t, p) || TrialFailed() || !(std::fabs(own - v) <= 1e-9L * v)) {
        if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
        return;
      }
    }
    TrialFailed();
    w.T = t;
    w.P = p;
    w.h = EnthalpyMH(w.P, v, t);
    w.x = 100;
  } else {
    // The secant stops at a quality difference of 1E-5, some hundredths of
    // a kelvin: the qualities are brought together to the last digits.
    Extended t = t1;
    if (PolishOn(residual, t, 1e-3L)) t1 = t;
    TrialFailed();
    residual(t1);
    if (Failed()) return;
    // Beyond the liquid line or the dew line: the fluid, whose state the
    // secant passed on its way or took for a wet state of quality a hair
    // above 1.
    if (w.x < -kLiquidEdge || w.x > 1) {
      if (FluidOfVolumeAnd(kMhS, s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      residual(t1);
      if (Failed()) return;
    }
    w.T = t1;
    w.h = EnthalpyMH(w.P, vg, t1) - (1 - w.x) * hfg;
  }
  w.u = w.h - Jp * w.P * v;
}

}  // namespace mh_state
}  // namespace kyv
