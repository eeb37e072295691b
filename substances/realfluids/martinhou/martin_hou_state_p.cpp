// The Martin-Hou input pairs with P: (P, x), (v, x), (P, v), (P, s) and
// (P, h).

#include <optional>

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

// ---- pairs with P ---------------------------------------------------------

namespace {

// Near the critical point the fluid's values are so steep in T that the
// state of Tc, typed back, lies within the rounding of Tc (R508B's volume at
// Pc: 5E-11 K above it), closer than any search's step; the (T, P) call
// gives the liquid at Tc itself and the fluid just above it. A search that
// ended below Tc, or bracketed nothing above it, is answered with that
// fluid when its value there meets the target. True when stored, the
// search's error left otherwise.
template <class Value>
bool FluidJustAboveTc(Extended p, Value&& value, Extended target, Extended scale) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (!Failed() || Cancelled()) return false;
  TErrorProbe probe;
  Err.CalcErrorCode = 0;
  const Extended t = Tc() * (1 + 1e-15L);
  const Extended r = value(t) - target;
  if (Failed() || !(std::fabs(r) <= 1e-9L * scale)) return false;
  probe.Keep();
  w.T = t;
  w.P = p;
  SinglePhaseTP(t, p);
  return !Failed();
}

Extended FluidVolume(Extended t, Extended p) { return VolumeMH(t, p); }

// The (T, P) call's volume under p at the temperatures a search asks, the
// last one kept: the search's end is asked again by the checks after it and
// for the state it stores, and the equation's iteration behind it, with its
// check for a larger root, is the bulk of a call. A volume is kept only from
// a call that began and ended without an error, where it is what the call
// gives again.
class TFluidVolumes {
 public:
  explicit TFluidVolumes(Extended p) : P(p) {}

  // VolumeMH(t, p).
  Extended operator()(Extended t) { return Of(t, false); }

  // The same where the caller has found that t and p make no compressed
  // liquid (IsCompressedLiquid false): below Pc the vapour pressure's test
  // is then settled, and left out.
  Extended OfFluid(Extended t) { return Of(t, P <= Pc()); }

 private:
  Extended Of(Extended t, bool fluid) {
    if (Known && t == T && !Failed()) return V;
    const bool clean = !Failed();
    const Extended v = fluid ? FluidVolumeMH(t, P) : VolumeMH(t, P);
    Known = clean && !Failed();
    T = t;
    V = v;
    return v;
  }

  Extended P, T = 0, V = 0;
  bool Known = false;
};

Extended FluidEntropy(Extended t, Extended p) { return EntropyMH(t, VolumeMH(t, p)); }
Extended FluidEnthalpy(Extended t, Extended p) { return EnthalpyMH(p, VolumeMH(t, p), t); }

}  // namespace

void StatePX(Extended p, Extended x) {
  TWork& w = WorkWithInputs(&TWork::P, p, &TWork::x, x);
  if (QualityError(x)) return;
  if (p > Pc()) return AboveCritical();
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  if (Failed()) return;
  // Between the vapour pressure of Tc and Pc the correlation's saturation
  // temperature lies above Tc, where no wet state is (R500 at 4440 kPa:
  // x 0.5 at 105.67 C, 0.16 K above Tc).
  if (t1 > Tc()) return AboveCritical();
  const Extended t = t1 + x * (t2 - t1);
  const Extended vf = Vf(t1);
  const Extended vg = VolumeMH(t, p);
  const Extended hfg = Hfg(t, vg, vf, p);
  w.T = t;
  w.v = vg - (1 - x) * (vg - vf);
  w.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  w.u = w.h - Jp * p * w.v;
}

void StateVX(Extended v, Extended x) {
  TWork& w = WorkWithInputs(&TWork::v, v, &TWork::x, x);
  if (QualityError(x)) return;
  // The saturation pressure of x as the (T, x) call takes it: a set with a
  // dew curve but no glide (R508B) has the bubble pressure at every x.
  const bool two = Glide();
  auto residual = [v, x, two](Extended t) {
    const Extended p = SaturationPressureAt(t, x, two);
    if (Failed()) return kFailed;
    const Extended vg = VolumeMH(t, p);
    const Extended vf = Vf(t);
    return vf + x * (vg - vf) - v;
  };
  Extended t = StartScan(residual, 0.05L, 16);
  SolveMartinHouRoot(t, residual, 1e-5L);
  // A wet state: the search stops on a residual of 1E-5 ft3/lb, which near
  // the liquid line is some tenths of the mixture's volume (R12 at x 0.02:
  // 99.08 C for 40.89 C). Its root is polished, or failing that the range
  // scanned. A root above Tc lies on the vapour pressure's extrapolation,
  // where no wet state is (R134a_mh at x 0.025 and 0.72 m3/kg: 5173 K).
  if (x > 0 && !Cancelled()) {
    const bool searched = !Failed();
    TErrorProbe probe;
    Err.CalcErrorCode = 0;
    Extended polished = t;
    const bool met = searched && PolishOn(residual, polished, v) && polished <= Tc();
    TrialFailed();
    if (met) {
      t = polished;
      probe.Keep();
    } else if (WetOfValueOverRange(residual, v, t)) {
      probe.Keep();
    }
  }
  if (Failed()) return;
  const Extended p = SaturationPressureAt(t, x, Glide());
  if (Failed()) return;
  const Extended vg = VolumeMH(t, p);
  const Extended vf = Vf(t);
  const Extended hfg = Hfg(t, vg, vf, p);
  w.T = t;
  w.P = p;
  w.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  w.u = w.h - Jp * p * v;
}

static void SearchFluidPV(Extended p, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.x = 100;
  Extended t = Tc() + 10;
  Extended dT = 0, previous = 9999;
  const Extended tol = Glide() ? 1e-4L : 1e-5L;
  int32_t count = 0;
  for (;;) {
    Extended res = MartinHouPressure(t, v) - p;
    for (int32_t k = 0; k < 10 && std::fabs(res) > std::fabs(previous); ++k) {
      t -= dT / 1.7L;
      res = MartinHouPressure(t, v) - p;
    }
    ++count;
    CheckUserBreak();
    const Extended tn = t - res / MartinHouDPDT(t, v);
    dT = tn - t;
    t = tn;
    previous = res;
    if (count > 50) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
    }
    if (std::fabs(dT) < tol || Err.CancelRequested || Failed()) break;
  }
  if (Failed()) return;
  PolishOn([p, v](Extended tt) { return VolumeMH(tt, p) - v; }, t, v);
  if (Failed()) return;
  w.T = t;
  w.h = EnthalpyMH(p, v, t);
  w.s = EntropyMH(t, v);
  w.u = w.h - Jp * p * v;
}

// Just below Tc the correlation's vapour pressure may lie above every
// vapour root of the equation, where the (T, P) call takes the scaled
// critical volume, vc (Pc / P) (T / Tc), for the vapour: the search on the
// equation's pressure then ends where the equation has that volume, whose
// own volume is another (Ammonia_mh at 0.985 Pc: 131.82 C for the vapour
// of 131.47 C). The scaled volume gives its temperature directly. Above Pc
// the vapour pressure may pass P there too (Propane_mh at Pc from 96.46
// C): the vapour the (T, P) call gives is then the search's root, or the
// scaled volume's. True when the vapour of volume v is stored.
static bool VapourJustBelowTc(Extended p, Extended v, Extended searched) {
  TWork& w = SubstanceContext.MartinHouWork;
  auto stores = [p, v](Extended t) {
    if (!(t < Tc() && t > kVapourPressurePassesPcFrom * Tc())) return false;
    const Extended own = VolumeMH(t, p);
    const bool liquid = TPCallGivesLiquid(t, p);
    if (TrialFailed() || liquid || !(std::fabs(own - v) <= 1e-9L * v)) return false;
    w.T = t;
    w.P = p;
    w.x = 100;
    w.v = v;
    w.h = EnthalpyMH(p, v, t);
    w.s = EntropyMH(t, v);
    w.u = w.h - Jp * p * v;
    return !Failed();
  };
  return stores(searched) || stores(Tc() * v * p / (MH(mhVc) * Pc()));
}

// The search's answer below Pc, when its own volume misses v.
static bool VapourOfScaledCriticalVolume(Extended p, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (Failed() || !(std::fabs(w.T / Tc() - 1) <= 1 - kVapourPressurePassesPcFrom)) return false;
  const Extended found = VolumeMH(w.T, p);
  if (TrialFailed() || std::fabs(found - v) <= 1e-9L * v) return false;
  return VapourJustBelowTc(p, v, 0);
}

void SinglePhasePV(Extended p, Extended v) {
  SearchFluidPV(p, v);
  if (VapourOfScaledCriticalVolume(p, v)) return;
  FluidJustAboveTc(
      p, [p](Extended tt) { return FluidVolume(tt, p); }, v, v);
}

// The temperatures below Tc whose saturated liquid has volume v, the root
// of a bracket over the whole range first. Just below Tc the liquid density
// correlation turns (Propane_mh: the liquid of 93.7 C is larger than the one
// of Tc), so a volume there belongs to two temperatures, or to none that the
// range's ends bracket: a scan, its steps halving towards Tc, finds them.
std::vector<Extended> LiquidTemperaturesOfVolume(Extended v) {
  std::vector<Extended> roots;
  auto residual = [v](Extended t) { return Vf(t) - v; };
  const Extended tlo = LowestTemperature(), thi = Tc();
  const Extended flo = residual(tlo), fhi = residual(thi);
  Extended t;
  if (!TrialFailed() && flo <= 0 && fhi >= 0 &&
      BracketedRoot(residual, tlo, flo, thi, fhi, 1e-15L, t))
    roots.push_back(t);
  if (TrialFailed() && Cancelled()) return roots;
  AddRootsOnGrid(residual, GridHalvingTowards(tlo, thi, 64, 24, true), roots);
  return roots;
}

// The liquid of Tc's volume: where the saturated liquid's volume turns
// below Tc, a volume typed from the one of Tc lies a rounding beyond every
// bracket (R11 at Pc: 210). The coldest liquid of the volume answers: where
// the saturated liquid's volume is held at Tc's over the last part below Tc
// (Ammonia_mh, R508B) the start of that part, else Tc itself. Below the
// vapour pressure of Tc the (T, P) call gives the fluid at Tc; above it a
// liquid at Tc typed back in the user's units may lie a rounding above Tc,
// where that call gives the fluid too (R508B at 3935.6 kPa: 0.00288 m3/kg
// for the liquid's 0.00171). True when stored.
static bool LiquidOfTcVolume(Extended p, Extended v) {
  if (Cancelled()) return false;
  TErrorProbe probe;
  Err.CalcErrorCode = 0;
  const Extended tc = Tc();
  auto held = [v](Extended t) { return std::fabs(Vf(t) - v) <= 1e-9L * v; };
  if (Failed() || !held(tc)) return false;
  const Extended lo = kNearTcFrom * tc;
  if (Failed() || held(lo)) return false;
  const Extended t = LiquidVolumeOfTcFrom(lo);
  if (Failed() || !TPCallGivesLiquid(t, p) || Failed()) return false;
  probe.Keep();
  CompressedLiquidTP(t, p);
  return !Failed();
}

// Above Pc: the fluid above Tc, whose volume under p rises with T, or the
// liquid below it, whose volume is the saturated liquid's of its
// temperature.
void StatePVAbovePc(Extended p, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
  const Extended tc = Tc();
  auto fluid = [p, v](Extended t) { return VolumeMH(t, p) - v; };
  constexpr int32_t kSteps = 40;
  Extended t0 = tc * (1 + 1e-9L), r0 = fluid(t0);
  // The equation has no fluid at some temperatures of a high isobar (R508B
  // at 2 Pc from 1.12 to 1.16 Tc): those points bracket nothing, and the
  // scan goes on past them.
  bool valid0 = !TrialFailed();
  for (int32_t i = 1; i <= kSteps && !Cancelled(); ++i) {
    const Extended t1 = tc + tc * i / kSteps, r1 = fluid(t1);
    const bool valid1 = !TrialFailed();
    if (Cancelled()) break;
    Extended t;
    if (valid0 && valid1 && (r0 < 0) != (r1 < 0) &&
        BracketedRoot(fluid, t0, r0, t1, r1, 1e-15L, t) && std::fabs(fluid(t)) <= 1e-9L * v &&
        !Failed()) {
      w.T = t;
      w.P = p;
      SinglePhaseTP(t, p);
      return;
    }
    if (TrialFailed() && Cancelled()) return;
    t0 = t1;
    r0 = r1;
    valid0 = valid1;
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  const std::vector<Extended> liquids = LiquidTemperaturesOfVolume(v);
  if (Cancelled()) return;
  // Just below Tc the vapour pressure may pass P (R134a_mh at Pc), where
  // the (T, P) call gives the fluid: no liquid of this volume there.
  for (const Extended tl : liquids) {
    const bool liquid = TPCallGivesLiquid(tl, p);
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    if (!liquid) continue;
    CompressedLiquidTP(tl, p);
    return;
  }
  if (LiquidOfTcVolume(p, v)) return;
  {
    TErrorProbe probe;
    Err.CalcErrorCode = 0;
    SearchFluidPV(p, v);
    const Extended searched = Failed() ? 0 : w.T;
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    if (VapourJustBelowTc(p, v, searched)) return probe.Keep();
    if (Cancelled()) return;
  }
  const Extended tlo = LowestTemperature(), flo = Vf(tlo) - v;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (flo > 0) {
    // Denser than the liquid at the range's lowest temperature.
    TemperatureInRange(tlo * (1 - 1e-6L));
    return;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
  FluidJustAboveTc(
      p, [p](Extended tt) { return FluidVolume(tt, p); }, v, v);
}

void StatePV(Extended p, Extended v) {
  TWork& w = WorkWithInputs(&TWork::P, p, &TWork::v, v);
  if (AboveLiquidJoinFloor(p)) return StatePVAbovePc(p, v);
  if (Failed()) return;
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  if (Failed()) return;
  const Extended vg = VolumeMH(t2, p);
  if (v > vg) {
    SinglePhasePV(p, v);
    if (Failed() || !(w.T < t2)) return;
    // The equation's pressure at the (T, P) call's vapour volume misses P
    // by the iteration's tolerance, so the Newton search on the equation
    // may end below the dew temperature (R12 at 1.9 kPa: 1E-3 K), where
    // the (T, P) call gives the liquid: the vapour's volume under p rises
    // from vg at t2, and its temperature is bracketed above t2.
    auto residual = [p, v](Extended tt) { return VolumeMH(tt, p) - v; };
    Extended lo = t2, hi = t2, step = 1e-9L * t2, fhi = vg - v;
    for (int32_t i = 0; i < 80 && !Failed() && !(fhi > 0); ++i, step *= 2) {
      lo = hi;
      hi = t2 + step;
      fhi = residual(hi);
    }
    if (Failed()) return;
    if (!(fhi > 0)) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
    }
    for (int32_t i = 0; i < 200 && hi - lo > 1e-15L * hi && !Failed(); ++i) {
      const Extended mid = (lo + hi) / 2;
      (residual(mid) > 0 ? hi : lo) = mid;
    }
    if (Failed()) return;
    const Extended t = (lo + hi) / 2;
    w.T = t;
    w.h = EnthalpyMH(p, v, t);
    w.s = EntropyMH(t, v);
    w.u = w.h - Jp * p * v;
    return;
  }
  const Extended vf = Vf(t1);
  const Extended x = (v - vf) / (vg - vf);
  const Extended t = t1 + x * (t2 - t1);
  const Extended hfg = Hfg(t, vg, vf, p);
  w.T = t;
  w.x = x;
  w.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  if (x >= 0 && vg >= vf) {
    // As for (P, h): above the vapour pressure of Tc no wet state (R114's
    // liquid of Tc at 3265 kPa came back at 145.76 C, quality 1E-10).
    if (t1 > Tc()) {
      w.x = 100;
      return StatePVAbovePc(p, v);
    }
    w.u = w.h - Jp * p * v;
    return;
  }
  StateVX(v, 0);
  if (Cancelled()) return;
  // The search stops on a step of 1E-5 of T: near Tc, where the saturated
  // liquid's volume is steep in T, the answer's own volume missed v by 1E-7
  // (R114 at 3289 kPa and 0.00131920312246 m3/kg: 143.9918 C). Its
  // temperature is polished on that volume.
  if (!Failed() && w.T < t1) {
    Extended polished = w.T;
    if (PolishOn([v](Extended tt) { return Vf(tt) - v; }, polished, v) && polished < t1 &&
        polished != w.T)
      StateTX(polished, 0);
    else if (!Cancelled())
      Err.CalcErrorCode = 0;
  }
  if (Cancelled()) return;
  // Where the vapour pressure passes P just below Tc (R134a_mh at Pc) the
  // saturated liquid found may lie where the (T, P) call gives the fluid.
  if (Failed() || !(w.T < t1) || !TPCallGivesLiquid(w.T, p)) {
    // Just below Pc the liquid lies within a few kelvin of Tc, where the
    // saturated liquid's volume is steep in T and turns: the search from
    // 0.95 Tc stops there, or ends above the saturation temperature of p.
    // The liquid's temperature is then bracketed by a scan.
    Err.CalcErrorCode = 0;
    const std::vector<Extended> liquids = LiquidTemperaturesOfVolume(v);
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    for (const Extended tl : liquids) {
      if (!(tl < t1) || !TPCallGivesLiquid(tl, p)) continue;
      CompressedLiquidTP(tl, p);
      return;
    }
    if (LiquidOfTcVolume(p, v)) return;
    if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  if (p > w.P) {
    w.x = -100;
    w.P = p;
    w.h = w.u + Jp * p * v;
  }
}

// The temperature of the compressed liquid under p whose enthalpy or entropy
// is the target, searched from t (the saturated liquid of the same target).
// The tolerance is tighter than the searches' usual one since near Tc the
// saturated liquid's properties are steep in T and an inverse call must give
// back the temperature of the forward one.
template <class Quantity>
void SolveCompressedLiquid(Extended t, Extended p, Quantity&& quantity, Extended target) {
  auto residual = [&](Extended tt) {
    TLiquidAt l;
    if (!LiquidAt(tt, p, l)) return kFailed;
    return quantity(l) - target;
  };
  const Extended start = t;
  // The (T, P) call gives the liquid at Tc itself at any pressure, a state
  // of one temperature: a search that wandered past it, or a scan whose
  // steps bracket nothing at its end, leaves it (R134a_mh at Pc: 210).
  auto liquidOfTc = [&] {
    if (Cancelled()) return false;
    TErrorProbe probe;
    Err.CalcErrorCode = 0;
    const Extended r = residual(Tc());
    if (Failed() || !(std::fabs(r) <= 1e-9L * std::max<Extended>(std::fabs(target), 1)))
      return false;
    probe.Keep();
    t = Tc();
    return true;
  };
  SolveMartinHouRoot(t, residual, 1e-9L);
  // Held to 1E-10 of the target: a search that stops on the steep fall of
  // the saturated liquid's entropy near Tc ends a few 1E-9 off a second root
  // there.
  const Extended scale = 1e-10L * std::max<Extended>(std::fabs(target), 1);
  auto misses = [&] {
    if (Failed() || !(t <= Tc())) return true;
    const Extended r = residual(t);
    return Failed() || !(std::fabs(r) <= scale);
  };
  // Above Pc the liquid ends at Tc, where it meets the fluid; a search that
  // left for the liquid formulas beyond Tc, or stopped on a step without a
  // root, is redone below it. The liquid's entropy may turn down just below
  // Tc, where the search stops on its steep fall: the coldest liquid with
  // the target is bracketed by a scan up to Tc.
  if (p > Pc() && Err.CalcErrorCode != kErrCancelled && misses()) {
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    const Extended lo = std::min(start, kNearTcFrom * Tc()), hi = Tc();
    auto valued = [&](Extended tt, Extended& r) {
      r = residual(tt);
      return !TrialFailed();
    };
    auto accept = [&](Extended tt) {
      const Extended r = residual(tt);
      if (TrialFailed() || !(std::fabs(r) <= scale)) return false;
      t = tt;
      return true;
    };
    // The search's end lies near a root of the liquid's steps of values
    // just below Tc (R13 at 0.9999 Tc and 1.03 Pc).
    const Extended searched = t;
    if (!ScanBisectOrNewton(valued, lo, EvenGrid(lo, hi, 64), true, lo, hi, accept) &&
        !(searched > kVapourPressurePassesPcFrom * Tc() && searched <= Tc() &&
          RootOnPieces(residual, searched, scale / 1e-9L, accept))) {
      if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
      if (!liquidOfTc()) return;
    }
  } else if (p <= Pc() && Err.CalcErrorCode != kErrCancelled &&
             (Failed() || !(t > 0) || !IsCompressedLiquid(t, p))) {
    // Below Pc the liquid ends at the saturation temperature of p. Near Tc
    // the saturated liquid's enthalpy falls again as T rises, so the one of
    // the target may lie above that temperature (Propane_mh at 0.98 Pc) and
    // the search leave the liquid: the liquid's root is bracketed by steps
    // down from the saturation temperature instead.
    Err.CalcErrorCode = 0;
    Extended t1, t2;
    SaturationTemperaturesMH(p, false, t1, t2);
    if (Failed()) return;
    const Extended top = t1 * (1 - 1e-9L), bottom = LowestTemperature();
    constexpr int32_t kSteps = 64;
    Extended hi = top, fhi = residual(hi);
    bool found = false;
    for (int32_t i = 1; i <= kSteps && !Failed() && !found; ++i) {
      const Extended lo = top - (top - bottom) * i / kSteps, flo = residual(lo);
      if (Failed()) break;
      if ((flo < 0) != (fhi < 0)) {
        Extended a = lo, b = hi, fa = flo;
        for (int32_t k = 0; k < 200 && b - a > 1e-13L * b; ++k) {
          const Extended mid = (a + b) / 2, fm = residual(mid);
          if (Failed()) return;
          if ((fm < 0) == (fa < 0)) {
            a = mid;
            fa = fm;
          } else {
            b = mid;
          }
        }
        t = (a + b) / 2;
        found = true;
      }
      hi = lo;
      fhi = flo;
    }
    if (!found && !Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
    if (Failed() && !liquidOfTc()) return;
  }
  if (Failed()) return;
  // Near Tc the saturated liquid's entropy is so steep in T that the search
  // may stop on its step short of the target, which the liquid of Tc itself
  // has (R500 at 0.995 Pc: 105.5105 C for it, s 1.2E-4 off).
  const Extended r = residual(t);
  if (Failed()) return;
  const Extended unit = std::max<Extended>(std::fabs(target), 1);
  // Or on a step of the liquid's values just below Tc, with the root of a
  // piece close by (R134a_mh at 0.995 Pc: 4E-4 K off, h 1.6E-4 off).
  auto onPiece = [&](Extended tt) {
    if (!(tt <= Tc()) || !TPCallGivesLiquid(tt, p) || Failed()) return false;
    t = tt;
    return true;
  };
  if (!(std::fabs(r) <= 1e-9L * unit) && !(t > kVapourPressurePassesPcFrom * Tc() && t <= Tc() &&
                                           RootOnPieces(residual, t, unit, onPiece)))
    liquidOfTc();
  if (Failed()) return;
  // Just below Tc the vapour pressure may pass P (R134a_mh at Pc), where
  // the (T, P) call gives the fluid: a liquid found there is no state.
  const bool liquid = TPCallGivesLiquid(t, p);
  if (Cancelled()) return;
  if (!liquid) {
    if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
    if (!liquidOfTc()) return;
  }
  TLiquidAt l;
  if (!LiquidAt(t, p, l)) return;
  StoreCompressedLiquid(t, p, l);
}

void CompressedLiquidPH(Extended t, Extended p, Extended h) {
  TWork& w = SubstanceContext.MartinHouWork;
  SolveCompressedLiquid(
      t, p, [](const TLiquidAt& l) { return l.h; }, h);
  if (Failed()) return;
  w.h = h;
  w.u = h - Jp * p * w.v;
}

void CompressedLiquidPS(Extended t, Extended p, Extended s) {
  TWork& w = SubstanceContext.MartinHouWork;
  SolveCompressedLiquid(
      t, p, [](const TLiquidAt& l) { return l.s; }, s);
  if (Failed()) return;
  w.s = s;
}

// Above Pc the (T, P) call gives the incompressible liquid below Tc and the
// equation's fluid above it.  The two do not meet at Tc (the liquid keeps the
// saturated liquid's volume, the equation finds its own), so an entropy or
// enthalpy between the fluid's and the liquid's at Tc belongs to both.  The
// fluid keeps such a value, as it always has; one below the fluid's at Tc is
// the liquid's.  True when the liquid has been stored.
static bool LiquidOfTarget(Extended p, Extended target, bool enthalpy) {
  TWork& w = SubstanceContext.MartinHouWork;
  // The saturated liquid of the target starts the search; where there is
  // none 0.9 Tc does. Inside the join, whose values lie below the rule's,
  // that liquid is colder than the root by up to From's distance from Tc,
  // and the join's own ends tell a start close to it.
  Extended start;
  if (!JoinedLiquidStart(p, enthalpy ? kMhH : kMhS, target, start)) {
    if (Cancelled()) return false;
    if (enthalpy)
      StateHX(target, 0);
    else
      StateSX(target, 0);
    start = w.T;
  }
  if (Failed() && Err.CalcErrorCode != kErrCancelled) {
    Err.CalcErrorCode = 0;
    start = kNearTcFrom * Tc();
  }
  if (!Failed()) {
    if (enthalpy)
      CompressedLiquidPH(start, p, target);
    else
      CompressedLiquidPS(start, p, target);
  }
  return !Failed() && w.T <= Tc();
}

bool CompressedLiquidAbovePc(Extended p, Extended target, bool enthalpy) {
  TWork& w = SubstanceContext.MartinHouWork;
  const Extended v = VolumeMH(Tc(), p);
  const Extended atTc = enthalpy ? EnthalpyMH(p, v, Tc()) : EntropyMH(Tc(), v);
  if (!Failed() && target < atTc && LiquidOfTarget(p, target, enthalpy)) return true;
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  // The saturated liquid tried above left its own pressure, which the
  // fluid's search does not set: the state would be stored at it.
  w.P = p;
  (enthalpy ? w.h : w.s) = target;
  return false;
}

// The temperature from `t` at which the state of P has `target` as the
// value `of` gives (of(T, v) on the fluid, `liquidValue` of a compressed
// liquid, which `compressedLiquid` then solves); false where the search
// ended otherwise, true with the work record's T and v of the fluid found.
template <typename ValueOf, typename LiquidValue>
static bool SearchFluidOfValue(Extended p, Extended target, Extended t, Extended least, ValueOf of,
                               LiquidValue liquidValue,
                               void (*compressedLiquid)(Extended, Extended, Extended)) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.x = 100;
  TFluidVolumes volume(p);
  auto residual = [p, target, &volume, &of, &liquidValue](Extended tt) {
    const bool liquid = IsCompressedLiquid(tt, p);
    if (Failed()) return kFailed;
    if (!liquid) return of(tt, volume.OfFluid(tt)) - target;
    TLiquidAt l;
    if (!LiquidAt(tt, p, l)) return kFailed;
    return liquidValue(l) - target;
  };
  SolveMartinHouRoot(t, residual, 1e-5L);
  FluidRootAboveTc(p, t, residual);
  if (Failed()) return false;
  // No liquid has the value: just below Pc the search may have ended in the
  // liquid below Tc for the fluid above it (R508B at 0.9997 Pc and 1.005 Tc
  // by (P, h): 210), which is looked for from Tc up; failing that, the
  // liquid's error stands.
  std::optional<TErrorProbe> noLiquid;
  if (IsCompressedLiquid(t, p)) {
    compressedLiquid(t, p, target);
    if (!Failed() || Cancelled()) return false;
    noLiquid.emplace();
    Err.CalcErrorCode = 0;
    w.x = 100;
    t = Tc() * (1 + 1e-7L);
  }
  if (Failed()) return false;
  if (!FluidTemperatureMeets(
          p, [&volume, &of](Extended tt) { return of(tt, volume(tt)); }, target,
          std::max<Extended>(std::fabs(target), least), t))
    return false;
  if (noLiquid) noLiquid->Keep();
  w.T = t;
  w.v = volume(t);
  return true;
}

static void SearchFluidPS(Extended p, Extended s) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (!SearchFluidOfValue(
          p, s, Tc() + 10, 0.1L, [](Extended tt, Extended v) { return EntropyMH(tt, v); },
          [](const TLiquidAt& l) { return l.s; }, CompressedLiquidPS))
    return;
  w.h = EnthalpyMH(p, w.v, w.T);
  w.u = w.h - Jp * p * w.v;
}

void SinglePhasePS(Extended p, Extended s) {
  SearchFluidPS(p, s);
  FluidJustAboveTc(
      p, [p](Extended tt) { return FluidEntropy(tt, p); }, s,
      std::max<Extended>(std::fabs(s), 0.1L));
}

// The fluid above Tc keeps a value that the liquid below Tc shares; where
// the fluid has none the liquid is tried still: at Pc the liquid of Tc has
// an entropy and enthalpy above the fluid's there (R134a_mh: 210).
static void FluidOrLiquidAbovePc(Extended p, Extended target, bool enthalpy) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (enthalpy) {
    w.T = Tc() + 10;
    SinglePhasePH(p, target);
  } else {
    SinglePhasePS(p, target);
  }
  if (!Failed() || Cancelled()) return;
  TErrorProbe probe;
  Err.CalcErrorCode = 0;
  if (LiquidOfTarget(p, target, enthalpy)) probe.Keep();
}

void StatePS(Extended p, Extended s) {
  TWork& w = WorkWithInputs(&TWork::P, p, &TWork::s, s);
  if (p < 0) {
    Err.CalcErrorCode = kErrNegativePressure;
    return;
  }
  const bool above = AboveLiquidJoinFloor(p);
  if (Failed() || (above && CompressedLiquidAbovePc(p, s, false))) return;
  if (Failed()) return;
  if (above) return FluidOrLiquidAbovePc(p, s, false);
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  const Extended vg = VolumeMH(t2, p);
  const Extended sg = EntropyMH(t2, vg);
  if (s > sg || p > Pc()) {
    Err.CalcErrorCode = 0;
    if (p > Pc()) return FluidOrLiquidAbovePc(p, s, false);
    return SinglePhasePS(p, s);
  }
  if (Failed()) return;
  const Extended vf = Vf(t1);
  const Extended hfg = Hfg(t1, vg, vf, p);
  const Extended x = 1 - (sg - s) / (hfg / t1);
  w.v = vf + x * (vg - vf);
  w.T = t1 + x * (t2 - t1);
  w.x = x;
  w.h = EnthalpyMH(p, vg, w.T) - (1 - x) * hfg;
  // As for (P, h): no wet state of a negative latent heat.
  if (x >= 0 && vf <= vg && hfg > 0) {
    // As for (P, h): above the vapour pressure of Tc no wet state.
    if (t1 > Tc()) {
      if (CompressedLiquidAbovePc(p, s, false) || Failed()) return;
      return FluidOrLiquidAbovePc(p, s, false);
    }
    w.u = w.h - Jp * p * w.v;
    return;
  }
  // The liquid's entropy is that of the saturated liquid at its temperature,
  // whatever the pressure, so the saturated liquid of entropy s has it. Near
  // Tc that entropy turns, and its search may end above Tc: the liquid is
  // then sought from the saturation temperature of P.
  StateSX(s, 0);
  if (Cancelled()) return;
  const Extended start = Failed() ? t1 : w.T;
  Err.CalcErrorCode = 0;
  CompressedLiquidPS(start, p, s);
}

static void SearchFluidPH(Extended p, Extended h) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (!SearchFluidOfValue(
          p, h, w.T, 10, [p](Extended tt, Extended v) { return EnthalpyMH(p, v, tt); },
          [](const TLiquidAt& l) { return l.h; }, CompressedLiquidPH))
    return;
  w.s = EntropyMH(w.T, w.v);
  w.u = h - Jp * p * w.v;
}

void SinglePhasePH(Extended p, Extended h) {
  SearchFluidPH(p, h);
  FluidJustAboveTc(
      p, [p](Extended tt) { return FluidEnthalpy(tt, p); }, h,
      std::max<Extended>(std::fabs(h), 10));
}

// Above Pc there is no saturation state to compare with: the saturation
// temperature extrapolated past Tc led to two-phase answers.
void SupercriticalPH(Extended p, Extended h) {
  if (CompressedLiquidAbovePc(p, h, true)) return;
  if (Failed()) return;
  FluidOrLiquidAbovePc(p, h, true);
}

void StatePH(Extended p, Extended h) {
  TWork& w = WorkWithInputs(&TWork::P, p, &TWork::h, h);
  if (p < 0) {
    Err.CalcErrorCode = kErrNegativePressure;
    return;
  }
  if (AboveLiquidJoinFloor(p)) return SupercriticalPH(p, h);
  if (Failed()) return;
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  const Extended vg = VolumeMH(t1, p);
  const Extended hg = EnthalpyMH(p, vg, t1);
  if (h > hg) {
    w.T = t1;
    return SinglePhasePH(p, h);
  }
  const Extended t = t1 > Tc() ? 0.99L * Tc() : t1;
  const Extended ps = VaporPressureMH(t);
  if (Failed()) return;
  const Extended vf = Vf(t);
  const Extended hfg = Hfg(t, vg, vf, ps);
  const Extended x = 1 - (hg - h) / hfg;
  w.T = t;
  w.x = x;
  w.v = vf + x * (vg - vf);
  w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  // Just below Pc the saturated liquid's volume may pass the vapour's and
  // the latent heat turn negative: a quality found from it is no wet state
  // (R508B at 0.9995 Pc: 4.4), and h is the liquid's.
  if (x >= 0 && hfg > 0) {
    // Between the vapour pressure of Tc and Pc the saturation temperature
    // of p lies above Tc, and the isobar runs from the liquid up to Tc into
    // the fluid above it without a wet state: a quality taken at 0.99 Tc
    // under p is none (R114 at 3265 kPa, 25 kPa below Pc: x 0.89 at 141.53
    // C for its liquid of Tc).
    if (t1 > Tc()) return SupercriticalPH(p, h);
    w.u = h - Jp * p * w.v;
    return;
  }
  // The saturated liquid of enthalpy h starts the search: the liquid under p
  // is colder by the flow work of the pressure above saturation.
  StateHX(h, 0);
  if (Failed()) return;
  CompressedLiquidPH(w.T, p, h);
}

void StatePHGlide(Extended p, Extended h) {
  TWork& w = WorkWithInputs(&TWork::P, p, &TWork::h, h);
  if (p < 0) {
    Err.CalcErrorCode = kErrNegativePressure;
    return;
  }
  if (AboveLiquidJoinFloor(p)) return SupercriticalPH(p, h);
  if (Failed()) return;
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  Extended vg = VolumeMH(t2, p);
  const Extended hg = EnthalpyMH(p, vg, t2);
  if (h > hg) {
    w.T = t2;
    return SinglePhasePH(p, h);
  }
  Extended x = 1, hfg = 0;
  for (int32_t pass = 0; pass < 3; ++pass) {
    if (x < 0) x = 0;
    Extended t = t1 + x * (t2 - t1);
    if (t > Tc()) t = 0.99L * Tc();
    vg = VolumeMH(t, p);
    if (Failed()) return;
    const Extended vf = Vf(t);
    hfg = Hfg(t, vg, vf, p);
    x = 1 - (hg - h) / hfg;
    w.T = t;
    w.v = vf + x * (vg - vf);
    w.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  }
  w.x = x;
  // As for (P, h) without glide: a quality found from a negative latent
  // heat (a blend's last hundredths of a kelvin below Tc, R404A's bubble
  // line ending at Pc) is no wet state, and h is the liquid's; above the
  // bubble pressure of Tc the isobar has no wet state.
  if (x >= 0 && hfg > 0) {
    if (t1 > Tc()) return SupercriticalPH(p, h);
    w.u = h - Jp * p * w.v;
    return;
  }
  StateHX(h, 0);
  if (Failed()) return;
  CompressedLiquidPH(w.T, p, h);
}

}  // namespace mh_state
}  // namespace kyv
