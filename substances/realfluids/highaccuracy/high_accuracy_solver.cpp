// The two-property state solver of the high-accuracy fluids, from the user's
// units to the whole state: the (T, P) state and the searches of the pairs
// ((h, s) and (u, s) in high_accuracy_entropy_pairs.cpp); the candidates
// tried after a pair's search, the check they pass and the refusals are in
// high_accuracy_candidates.cpp.

#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/golden_section.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_pair_parts.h"
#include "substances/realfluids/highaccuracy/reference_offsets.h"

namespace kyv {

namespace ha_pairs {

// The walk's point z at (T, P): the state there and its miss of `given` in y.
TWalkPoint PointAtTP(THighAccuracyFluid& f, int y, Extended given, Extended z, Extended T, Extended P) {
  TWalkPoint p;
  p.z = z;
  Err.CalcErrorCode = 0;
  {
    TErrorProbe probe;
    SolveHighAccuracyTP(f, T, P, p.state);
    p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y));
  }
  p.r = p.ok ? Field(p.state, y) - given : 0;
  p.x = p.state.x;
  return p;
}

// (T, h), (T, u), (T, s) over the single-phase states of the isotherm
// between the range's pressures, the first from low pressures up; the dome
// was told apart before.
bool StateTYOnIsotherm(THighAccuracyFluid& f, int y, Extended T, Extended given,
                       THelmholtzState& st) {
  auto at = [&](Extended lnP) { return PointAtTP(f, y, given, lnP, T, std::exp(lnP)); };
  const auto noDome = [](const TWalkPoint&, const TWalkPoint&, THelmholtzState&) { return false; };
  if (WalkForState(std::log(1e-6L), std::log(f.MaxPressure), at, noDome, st)) return true;
  if (Err.CalcErrorCode == kErrCancelled) return false;
  return WalkForState(std::log(0.999L * f.MaxPressure), LnPressureCeiling(f), at, noDome, st);
}

void StateTV(THighAccuracyFluid& f, THelmholtzState& st);

// (P, h), (P, u), (P, s), (P, v) over the single-phase states of the isobar
// between the range's temperatures; h, u, s and v rise with T there. A
// volume between the phases' at the saturation temperature is a wet state.
bool StatePYOnIsobar(THighAccuracyFluid& f, int y, Extended P, Extended given,
                     THelmholtzState& st) {
  auto at = [&](Extended lnT) { return PointAtTP(f, y, given, lnT, std::exp(lnT), P); };
  const auto wet = [&](const TWalkPoint& a, const TWalkPoint& b, THelmholtzState& out) {
    if (y != cV) return false;
    THelmholtzState w;
    w.T = std::exp((a.z + b.z) / 2);
    w.v = given;
    TErrorProbe probe;
    StateTV(f, w);
    if (Err.CalcErrorCode > 0 || w.x < 0 || w.x > 1) return false;
    probe.Keep();
    out = w;
    return true;
  };
  return WalkForState(std::log(f.MinTemperature), std::log(f.MaxTemperature), at, wet, st);
}

// A thin gas's energy is its ideal gas's to the typed digits at the
// range's lowest pressures: where the value's state lies below the range,
// the state at its lowest pressure is taken if it misses the value by no
// more than `miss`.
void LowestPressureMeets(THighAccuracyFluid& f, int y, Extended T, Extended given, Extended miss,
                         THelmholtzState& st) {
  if (y == cS) return;
  TErrorProbe probe;
  THelmholtzState edge;
  SolveHighAccuracyTP(f, T, 1e-6L, edge);
  if (Err.CalcErrorCode <= 0 && InputMiss(f, edge, y, given) <= miss) st = edge;
}

void StateTY(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended T = st.T, given = Field(st, y);
  const Extended tau = f.CritTemperature / T;
  Extended rho0, x;
  if (T <= f.CritTemperature) {
    TEnds e = SaturatedEnds(f, T);
    const Extended yf = Field(e.f, y), yg = Field(e.g, y);
    if (yf <= given && given <= yg) {
      // A liquid's h and u rise above the saturated liquid's with the
      // pressure: where the wet state lies below the range's pressures
      // (near a triple point), the liquid with the same value is the answer.
      if (!f.NoRangeCheck && e.g.P < 1e-6L && y != cS && StateTYOnIsotherm(f, y, T, given, st))
        return;
      Err.CalcErrorCode = 0;
      const Extended q = yg > yf ? (given - yf) / (yg - yf) : 1.0L;
      Mix(e, q, e.g.P, st);
      st.T = T;
      Field(st, y) = given;
      if (y == cH) st.u = st.h - st.P * st.v;
      else st.h = st.P * st.v + st.u;
      return;
    }
    if (given < yf) {
      rho0 = 1 / e.f.v;
      x = kLiquidQuality;
    } else {
      rho0 = 0.9L / e.g.v;
      x = kVapourQuality;
    }
  } else {
    rho0 = f.CritPressure / (f.R() * T);
    x = kVapourQuality;
  }
  auto r = [&](Extended rho) {
    StateFromTV(f, f.CritVolume * rho, tau, st);
    return given - Field(st, y);
  };
  Extended last = 0;
  auto rs = [&](Extended rho) {
    if (rho > 0) last = r(rho);
    return last;
  };
  const auto guard = [](Extended& z, Extended prev, int, Extended&) {
    if (z < 0) z = prev / 2;
  };
  const TSearch s = y == cS ? RunSearch(rho0, 1.01L * rho0, true, rs, kNoGuard)
                            : RunSearch(rho0, 1.01L * rho0, true, r, guard);
  if (s.Steps > 50 || Err.CalcErrorCode > 0) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    // From the saturated end the density search misses the states far from
    // it: a liquid at hundreds of MPa whose h lies above the vapour's.
    Err.CalcErrorCode = 0;
    if (!StateTYOnIsotherm(f, y, T, given, st)) Fail(kErrPropertyNoConvergence);
    return;
  }
  // The search stops on a miss of 1E-7 in the value's unit: a liquid at
  // hundreds of MPa, whose energy turns with P there, missed its own by 5E-8
  // kJ/kg (Argon at 140 K and 295 MPa by (T, u)). Secant steps on the
  // density take it to the rounding, kept where they stay in the range's
  // pressures (a thin gas's energy hardly tells its density).
  const THelmholtzState found = st;
  Extended rho = s.Z;
  const Extended scale = y == cS ? std::max(std::fabs(given), f.R())
                                 : std::max(std::fabs(given), f.R() * f.CritTemperature);
  if (!SecantToTheRounding(r, rho, rho * (1 + 1e-8L), scale, [](Extended z) { return z > 0; }))
    return;
  if (Err.CalcErrorCode > 0 || !WithinRangePressures(f, st.P)) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    st = found;
  }
  // A thin gas's h or u hardly tells its density, nor do secant steps a
  // rounding apart (Nitrogen at 1500 K by (T, h): stopped at 9E-5 kPa, 9E-8
  // kJ/kg from the value, which the state at 1E-6 kPa meets to its typed
  // digits): the walk along the isotherm brackets it, or else its rounding
  // lies beyond the range's lowest pressure.
  if (y != cS && WithinRangePressures(f, st.P) && InputMiss(f, st, y, given) > 1e-13L) {
    const Extended miss = InputMiss(f, st, y, given);
    THelmholtzState walked;
    if (StateTYOnIsotherm(f, y, T, given, walked)) {
      if (WithinRangePressures(f, walked.P) && InputMiss(f, walked, y, given) < miss) st = walked;
    } else if (Err.CalcErrorCode != kErrCancelled) {
      LowestPressureMeets(f, y, T, given, miss / 2, st);
    }
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
  }
  st.x = x;
  // The search can meet the value at a density beyond the range's
  // pressures (Nitrogen's s at 109 K near 2500 MPa, its h at 740 K at a
  // negative pressure) where the isotherm meets it at the highest pressure.
  if (!f.NoRangeCheck && !WithinRangePressures(f, st.P)) {
    THelmholtzState walked;
    if (StateTYOnIsotherm(f, y, T, given, walked)) st = walked;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    // Steam_IAPWS at 4647 K, whose u is the same to the typed digits from
    // 1E-6 to 3E-4 kPa: the value typed from one of them lies a rounding
    // above every state of the range.
    if (st.P < 1e-6L) LowestPressureMeets(f, y, T, given, 1e-11L, st);
  }
}

void StateTV(THighAccuracyFluid& f, THelmholtzState& st) {
  const Extended T = st.T, v = st.v;
  const Extended tau = f.CritTemperature / T;
  if (T <= f.CritTemperature) {
    const TEnds e = SaturatedEnds(f, T);
    if (e.f.v <= v && v <= e.g.v) {
      const Extended x = e.g.v > e.f.v ? (v - e.f.v) / (e.g.v - e.f.v) : 1.0L;
      Mix(e, x, e.g.P, st);
      st.T = T;
      st.v = v;
      st.h = st.P * v + st.u;
      return;
    }
    StateFromTV(f, f.CritVolume / v, tau, st);
    st.x = v <= e.g.v ? kLiquidQuality : kVapourQuality;
    return;
  }
  StateFromTV(f, f.CritVolume / v, tau, st);
  st.x = kVapourQuality;
}

void StateTX(THighAccuracyFluid& f, THelmholtzState& st) {
  const Extended T = st.T, x = st.x;
  if (T <= 0) {
    Err.CalcErrorCode = kErrDivisionByZero;
    return;
  }
  if (T > f.CritTemperature) {
    Err.CalcErrorCode = kErrAboveCritical;
    return;
  }
  if (x < 0 || x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  TEnds e = SaturatedEnds(f, T);
  if (std::fabs(e.g.h - e.f.h) < 1e-6L)
    StateFromTV(f, f.CritVolume * f.EquilibriumVaporDensity(1.0001L * T), f.CritTemperature / T, e.g);
  Mix(e, x, f.EquilibriumPressure(T, x), st);
  st.T = T;
  st.u = st.h - st.P * st.v;
}

TTPPhase PhaseAtTP(THighAccuracyFluid& f, Extended T, Extended P) {
  TTPPhase ph;
  const Extended Tc = f.CritTemperature;
  // Far from the saturation pressure (beyond the ancillaries' error) they
  // tell the phase as well as the equation's own saturated state would, at
  // a fraction of the cost.
  ph.NearSaturation = T < Tc && (f.SeparateDewLine || T > 0.98L * Tc ||
                                 std::fabs(std::log(P / f.AncillaryPressure(T))) < f.AncillaryWindow());
  // A vapour clearly below the line, judged from a saturated state solved
  // close by, needs the line only to be told from the liquid, whose volume
  // lies far below its own: the ancillary liquid density does that as well.
  ph.ClearVapour = ph.NearSaturation && f.EquilibriumPressureAbove(T, P);
  // Below the critical temperature a pressure above the saturation pressure
  // is a liquid, whatever its density says against the ancillary liquid
  // density (which a slightly compressed liquid need not exceed).
  if (T < Tc && !ph.ClearVapour) {
    Extended Ps = ph.NearSaturation ? f.EquilibriumPressure(T, 1) : f.AncillaryPressure(T);
    // A fluid whose line is its ancillaries' tells the phase of a state
    // closer to them than their error by its equation's own line; on the
    // ancillary line itself the phase stays untold, as on any fluid's line.
    if (ph.NearSaturation && std::fabs(P - Ps) >= 1e-7L && std::fabs(std::log(P / Ps)) < 1e-3L)
      Ps = f.OwnEquilibriumPressure(T);
    if (std::fabs(P - Ps) < 1e-7L) {
      ph.OnLine = true;
      return ph;
    }
    ph.Liquid = P > Ps;
  }
  return ph;
}

// The phase of a state at or above the critical pressure: below the
// critical temperature the compressed liquid that (T, P) calls it.
Extended AboveCriticalPressureLabel(THighAccuracyFluid& f, Extended T) {
  return T < f.CritTemperature ? -100 : 100;
}

// (P, h) and (P, s) of a single-phase state. The ancillary saturated ends at
// the pressure tell the phase wherever the given value lies clear of them,
// and Newton on (tau, delta) from the nearer end (above the critical
// pressure from the (T, P) state at the critical temperature) meets the
// state without solving the saturation line at every trial temperature.
// The state is kept only where the (T, P) search's own phase test at its
// temperature finds it on the stable branch; anything else (the dome, the
// critical region, a step that fails) is left to the searches over (T, P).
bool SinglePhasePY(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  if (f.SeparateDewLine) return false;
  const Extended P = st.P, given = Field(st, y);
  const Extended Tc = f.CritTemperature, vc = f.CritVolume;
  Extended tau0 = 0, delta0 = 0;
  if (P < f.CritPressure) {
    const Extended Ts = f.AncillarySatTemperature(P);
    if (Err.CalcErrorCode > 0 || !(Ts > 0 && Ts < 0.98L * Tc)) return false;
    tau0 = Tc / Ts;
    const Extended dl = vc * f.AncillaryLiquidDensity(Ts), dv = vc * f.AncillaryVaporDensity(Ts);
    if (Err.CalcErrorCode > 0 || !(dl > dv && dv > 0)) return false;
    THelmholtzState l, g;
    SinglePhaseFromTV(f, dl, tau0, l);
    SinglePhaseFromTV(f, dv, tau0, g);
    const Extended yl = Field(l, y), yg = Field(g, y);
    if (!(yg > yl)) return false;
    // The ancillary line misses the equation's by up to a few per cent of
    // the pressure: a value this close to an end may lie in the dome.
    const Extended margin = 0.02L * (yg - yl);
    if (given < yl - margin)
      delta0 = dl;
    else if (given > yg + margin)
      delta0 = dv;
    else
      return false;
  } else {
    THelmholtzState c;
    SolveHighAccuracyTP(f, Tc, P, c);
    if (Err.CalcErrorCode > 0) return false;
    tau0 = Tc / c.T;
    delta0 = vc / c.v;
  }
  THelmholtzState s;
  if (!StateFromPY(f, P, given, y == cS, tau0, delta0, s)) return false;
  // Far beyond the range an equation's ideal part can meet the value again
  // (ammonia's entropy near 7800 K at a few Pa): the searches tell.
  if (!f.NoRangeCheck && (s.T < f.MinTemperature || s.T > f.MaxTemperature)) return false;
  s.x = P < f.CritPressure ? kVapourQuality : AboveCriticalPressureLabel(f, s.T);
  if (s.T < Tc && P < f.CritPressure) {
    if (s.T > 0.98L * Tc) return false;
    const TTPPhase phase = PhaseAtTP(f, s.T, P);
    // Below 0.98 Tc the liquid branch lies above the critical density and
    // the vapour branch below it, metastable stretches included.
    if (Err.CalcErrorCode > 0 || phase.OnLine || phase.Liquid != (vc / s.v > 1)) return false;
    if (phase.Liquid) s.x = kLiquidQuality;
  }
  st = s;
  return true;
}

void StatePYBySearch(THighAccuracyFluid& f, int y, THelmholtzState& st);

// A search from a pressure that failed or left the temperature range is
// walked again along the isobar: from the saturation temperature a secant
// on T can wander off (a gas at a few Pa, whose saturation temperature
// lies far below the range) or stop on the line.
bool RetryOnIsobar(THighAccuracyFluid& f, int y, Extended P, Extended given, bool failed,
                   THelmholtzState& st) {
  if (Err.CalcErrorCode == kErrCancelled) return false;
  // The plot curves ask for states beyond the range on purpose.
  if (!failed && (f.NoRangeCheck || !(st.T < f.MinTemperature || st.T > f.MaxTemperature)))
    return false;
  TErrorProbe probe;
  THelmholtzState walked;
  if (!StatePYOnIsobar(f, y, P, given, walked)) return false;
  st = walked;
  Err.CalcErrorCode = 0;
  probe.Keep();
  return true;
}

// A saturated end beside a triple point from its pressure and h, u or s.
// The line's temperature at a pressure is found to about 1E-6 kPa or 1E-3
// K, and the line is so flat there that the end at that temperature misses
// the typed value of the end at its own temperature by more than the
// rounding: the
// value then seems to lie just beyond the end, where every single-phase
// state lies within the band of 1E-7 kPa about the line in which (T, P)
// tells no phase. The end of the given pressure and value answers.
// The saturated end x (0 liquid, 1 vapour) whose value of y is `given`,
// by secant steps on T from Ts, where the end's value lies within 1E-4 of
// it (on the scale InputMiss takes); the end's T is in end.T.
bool EndWithValue(THighAccuracyFluid& f, int x, int y, Extended given, Extended Ts,
                  THelmholtzState& end) {
  const Extended scale = y == cV   ? std::fabs(given)
                         : y == cS ? std::max(std::fabs(given), f.R())
                                   : std::max(std::fabs(given), f.R() * f.CritTemperature);
  auto r = [&](Extended T) {
    const TEnds e = SaturatedEnds(f, T);
    end = x == 0 ? e.f : e.g;
    end.T = T;
    return Field(end, y) - given;
  };
  Extended t1 = Ts, r1 = r(t1);
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) <= 1e-4L * scale)) return false;
  Extended t0 = Ts * (1 - 1e-7L), r0 = r(t0);
  for (int k = 0; k < 30 && Err.CalcErrorCode <= 0 && r1 != r0 && std::fabs(r1) > 1e-14L * scale;
       ++k) {
    const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
    if (!(t2 > 0 && t2 < f.CritTemperature)) return false;
    t0 = t1, r0 = r1;
    t1 = t2, r1 = r(t2);
  }
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) <= 1e-12L * scale)) return false;
  if (end.T != t1) r(t1);
  return Err.CalcErrorCode <= 0;
}

bool SaturatedEndOfValue(THighAccuracyFluid& f, int y, Extended P, Extended given,
                         THelmholtzState& st) {
  if (!(P < f.CritPressure)) return false;
  for (int x = 0; x <= 1; ++x) {
    Err.CalcErrorCode = 0;
    const Extended Ts = f.SatTemperature(P, x);
    if (Err.CalcErrorCode > 0 || !(Ts > 0 && Ts < f.CritTemperature)) continue;
    THelmholtzState end;
    // The end at the line's temperature of P, taken to the rounding, where
    // its value is the given one; else the end of the given value, where its
    // pressure is P (a value that hardly changes along the line, Helium's
    // vapour enthalpy near 4 K, tells the temperature poorly).
    Extended t1 = Ts, r1 = f.EquilibriumPressure(t1, x) - P;
    Extended t0 = Ts * (1 - 1e-7L), r0 = f.EquilibriumPressure(t0, x) - P;
    for (int k = 0; k < 30 && Err.CalcErrorCode <= 0 && r1 != r0 && std::fabs(r1) > 1e-13L * P;
         ++k) {
      const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
      t0 = t1, r0 = r1;
      t1 = t2, r1 = f.EquilibriumPressure(t2, x) - P;
    }
    bool met = false;
    if (Err.CalcErrorCode <= 0 && t1 > 0 && t1 < f.CritTemperature) {
      const TEnds e = SaturatedEnds(f, t1);
      end = x == 0 ? e.f : e.g;
      end.T = t1;
      met = Err.CalcErrorCode <= 0 && InputMiss(f, end, y, given) <= kInputTolerance;
    }
    if (!met) {
      Err.CalcErrorCode = 0;
      if (!EndWithValue(f, x, y, given, Ts, end)) continue;
      const Extended Pend = f.EquilibriumPressure(end.T, x);
      if (Err.CalcErrorCode > 0 || !(std::fabs(Pend - P) < 1e-7L || std::fabs(Pend - P) <= 1e-9L * P))
        continue;
    }
    st = end;
    st.x = x;
    st.P = P;
    Field(st, y) = given;
    if (y == cH) st.u = st.h - P * st.v;
    else st.h = P * st.v + st.u;
    return true;
  }
  return false;
}

// A vapour a hair beyond its dew point (or a liquid beyond its bubble
// point) at a few Pa: the (T, P) states the searches try about it lie
// within 1E-7 kPa of the line, where (T, P) tells no phase, though the
// state itself lies clear of it (R123's vapour 2.5E-4 K above its line at
// 0.008 kPa, 2.6E-7 kPa from it; n-Butane's liquid by (P, u) 2.3E-3 K below
// its line at 0.0022 kPa: 204). Newton on both inputs from the equation's
// end on the side of the given value meets it, kept where (T, P) at its
// temperature tells that side.
bool BesideTheEndPY(THighAccuracyFluid& f, int y, Extended P, Extended given, THelmholtzState& st) {
  if (f.SeparateDewLine || (y != cH && y != cU && y != cS) || !(P < f.CritPressure)) return false;
  for (int x = 0; x <= 1 && !CancelPending(); ++x) {
    TErrorProbe probe;
    Err.CalcErrorCode = 0;
    const Extended Ts = f.SatTemperature(P, x);
    if (Err.CalcErrorCode > 0 || !(Ts > 0 && Ts < f.CritTemperature)) continue;
    TEnds e = SaturatedEnds(f, Ts);
    THelmholtzState& end = x == 0 ? e.f : e.g;
    if (Err.CalcErrorCode > 0 || (x == 0 ? !(given < Field(end, y)) : !(given > Field(end, y))))
      continue;
    THelmholtzState met;
    if (!StateFromPair(f, cP, P, y, given, f.CritTemperature / Ts, f.CritVolume / end.v, met))
      continue;
    if (!f.NoRangeCheck && !(met.T >= f.MinTemperature && met.T <= f.MaxTemperature)) continue;
    const TTPPhase phase = PhaseAtTP(f, met.T, P);
    if (Err.CalcErrorCode > 0 || phase.OnLine || phase.Liquid != (x == 0)) continue;
    met.P = P;
    Field(met, y) = given;
    met.x = x == 0 ? kLiquidQuality : kVapourQuality;
    st = met;
    probe.Keep();
    return true;
  }
  return false;
}

void StatePY(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended P = st.P, given = Field(st, y);
  if (y == cH || y == cS) {
    TErrorProbe probe;
    if (SinglePhasePY(f, y, st)) return probe.Keep();
  }
  if (CancelPending()) return;
  StatePYBySearch(f, y, st);
  RetryOnIsobar(f, y, P, given, Err.CalcErrorCode > 0, st);
  if (Err.CalcErrorCode <= 0 || CancelPending()) return;
  TErrorProbe probe;
  THelmholtzState end;
  if (SaturatedEndOfValue(f, y, P, given, end) || BesideTheEndPY(f, y, P, given, end)) {
    st = end;
    Err.CalcErrorCode = 0;
    probe.Keep();
  }
}

void StatePYBySearch(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended P = st.P, given = Field(st, y);
  Extended T0, x, Tbubble = 0, Tdew = 0;
  if (P < f.CritPressure) {
    const Extended Ts = f.SatTemperature(P, 0);
    if (Err.CalcErrorCode > 0) return;
    const Extended taus = f.CritTemperature / Ts;
    Extended Tg = Ts;
    if (f.SeparateDewLine) {
      Tg = f.SatTemperature(P, 1);
      if (Err.CalcErrorCode > 0) return;
    }
    // A mixture's ends lie at its bubble and dew temperatures: its dew
    // vapour taken at the bubble temperature lies inside the dome there.
    TEnds e;
    StateFromTV(f, f.CritVolume * f.EquilibriumLiquidDensity(Ts), taus, e.f);
    StateFromTV(f, f.CritVolume * f.EquilibriumVaporDensity(Tg), f.CritTemperature / Tg, e.g);
    const Extended yf = Field(e.f, y), yg = Field(e.g, y);
    if (yf <= given && given <= yg) {
      Extended q = yg > yf ? (given - yf) / (yg - yf) : 1.0L;
      // A saturated end's value typed back to 12 digits lies within its
      // last digit of the end's own: the end itself, not a quality of 1E-13.
      const Extended scale = y == cS ? f.R() : f.R() * f.CritTemperature;
      const Extended digit = 1e-12L * std::max(std::fabs(given), scale);
      if (given - yf <= digit) q = 0;
      else if (yg - given <= digit) q = 1;
      Mix(e, q, P, st);
      st.T = (1 - q) * Ts + q * Tg;
      Field(st, y) = given;
      if (y == cH) st.u = st.h - P * st.v;
      else st.h = P * st.v + st.u;
      return;
    }
    Tbubble = Ts, Tdew = Tg;
    if (given < yf) {
      T0 = 0.95L * Ts;
      x = kLiquidQuality;
    } else {
      T0 = 1.1L * (y == cS ? Tg : Ts);
      x = kVapourQuality;
    }
  } else {
    T0 = f.CritTemperature;
    x = kVapourQuality;
  }
  auto r = [&](Extended T) {
    SolveHighAccuracyTP(f, T, P, st);
    return given - Field(st, y);
  };
  const TSearch s = RunSearch(T0, 1.01L * T0, false, r, kNoGuard);
  if (Err.CalcErrorCode > 0) return;
  if (s.Steps >= 50) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  // Below the triple point's pressure the ends at the line's extrapolated
  // temperature tell no side: Ethylene's vapour at 280.6 K and 2E-5 kPa
  // was labelled a liquid. A state well clear of the line is the phase of
  // its side.
  if (P < f.CritPressure && x == kLiquidQuality && st.T > 1.01L * Tdew)
    x = kVapourQuality;
  else if (P < f.CritPressure && x == kVapourQuality && st.T < 0.99L * Tbubble)
    x = kLiquidQuality;
  st.x = P < f.CritPressure ? x : AboveCriticalPressureLabel(f, st.T);
}

// A wet state's pressure is the line's at its T: at a few Pa the search's
// 1E-7 kPa leaves T off by 1E-4 K, and a walk along the isobar, which
// closes in on the line only to the band of 1E-7 kPa about it where the
// (T, P) search tells no phase, by more (a per cent of P at 1E-5 kPa).
// Secant steps on the pressure at the given volume take it to the precision
// of P.
void MeetWetPressure(THighAccuracyFluid& f, Extended P, Extended v, THelmholtzState& st) {
  if (!(st.x >= 0 && st.x <= 1 && std::fabs(P - st.P) > 1e-12L * P)) return;
  const Extended delta = f.CritVolume / v;
  auto r = [&](Extended tau) {
    StateFromTV(f, delta, tau, st);
    return P - st.P;
  };
  const THelmholtzState found = st;
  TErrorProbe probe;
  Extended t1 = f.CritTemperature / st.T, r1 = P - st.P;
  Extended t0 = t1 * (1 + 1e-7L), r0 = r(t0);
  for (int k = 0; k < 20 && Err.CalcErrorCode <= 0 && r1 != r0 && std::fabs(r1) > 1e-12L * P;
       ++k) {
    const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
    t0 = t1, r0 = r1;
    t1 = t2, r1 = r(t2);
  }
  const Extended x = QualityOfTV(f, st.T, v);
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) < std::fabs(P - found.P)) || x < 0 || x > 1) {
    st = found;
  } else {
    st.x = x;
    probe.Keep();
  }
}

// Water's liquid is densest near 4 C, where its volume along an isobar
// turns: a volume near the turn has its two temperatures within one step of
// the walk along the isobar, or, typed from the turn itself, none at all by
// a rounding (Steam_IAPWS at 0.8145 kPa, whose liquid at 277.148 K is the
// isobar's densest: 137). The isobar's least volume below Tc, by golden
// section on ln T, answers where it meets v; a volume above it is
// bracketed between it and the coldest state. Met to 1E-11 of v: the
// (T, P) density is found to about 1E-12 of itself.
bool DensestOnIsobar(THighAccuracyFluid& f, Extended P, Extended v, THelmholtzState& st) {
  auto at = [&](Extended lnT) { return PointAtTP(f, cV, v, lnT, std::exp(lnT), P); };
  const Extended lo = std::log(f.MinTemperature);
  TGolden g{lo, std::log(std::min(f.CritTemperature, f.MaxTemperature))};
  GoldenSection(
      [&](Extended z) {
        const TWalkPoint p = at(z);
        return p.ok ? p.r : Extended(1e30L);
      },
      g, [](Extended fc, Extended fd) { return fc < fd; }, 1e-13L,
      [](const TGolden&) { return false; }, [] { return Err.CalcErrorCode == kErrCancelled; });
  if (Err.CalcErrorCode == kErrCancelled) return false;
  const TWalkPoint turn = at((g.Lo + g.Hi) / 2);
  if (!turn.ok) return false;
  if (std::fabs(turn.r) <= 1e-11L * v) {
    st = turn.state;
    return true;
  }
  return turn.r < 0 && MeetInStretch(at(lo), turn, at, st) &&
         InputMiss(f, st, cV, v) <= kInputTolerance;
}

void StatePV(THighAccuracyFluid& f, THelmholtzState& st) {
  const Extended P = st.P, v = st.v, delta = f.CritVolume / v;
  auto r = [&](Extended tau) {
    StateFromTV(f, delta, tau, st);
    return P - st.P;
  };
  const Extended tau0 = 1 / 0.9L;
  const TSearch s = RunSearch(tau0, 1.01L * tau0, true, r, kNoGuard);
  if (Err.CalcErrorCode <= 0 && s.Steps < 50) {
    st.x = QualityOfTV(f, st.T, v);
    if (st.x > 1 && st.x < kVapourQuality) st.x = kVapourQuality;
    MeetWetPressure(f, P, v, st);
  }
  bool failed = Err.CalcErrorCode > 0 || s.Steps >= 50;
  // The search stops within 1E-7 kPa of P: at 1E-6 kPa that can be a vapour
  // beside the wet state of the inputs. A single-phase state whose pressure
  // no Newton step in its phase mends is no answer.
  // Nor one 1.5 % off P that stands for a wet state (Propane at 2E-6 kPa of
  // quality 0.999, whose Newton met a vapour below its line and then that
  // line's end, 8 % off P), nor a liquid root beyond the line (n-Hexane's
  // wet state of quality 0.04 at 0.992 Tc met a liquid 0.5 K above the
  // line's temperature, which (T, P) there does not give: 210). No state
  // of one phase has a volume between the ends at the line's temperature
  // of P: the line's temperature tells a wet state.
  if (!failed && std::fabs(st.x) == kVapourQuality && !f.SeparateDewLine && P < f.CritPressure) {
    const Extended Ts = f.SatTemperature(P, 0);
    const Extended x = Err.CalcErrorCode <= 0 && Ts >= f.MinTemperature && Ts < f.CritTemperature
                           ? QualityOfTV(f, Ts, v)
                           : -1;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (x >= 0 && x <= 1) {
      const TEnds e = SaturatedEnds(f, Ts);
      if (Err.CalcErrorCode > 0) return;
      Mix(e, x, P, st);
      st.T = Ts;
      st.v = v;
      st.h = st.u + P * v;
      return;
    }
  }
  bool missed = false;
  if (!failed && std::fabs(st.x) == kVapourQuality && InputMiss(f, st, cP, P) > kInputTolerance) {
    MeetInputs(f, cP, P, cV, v, st);
    failed = missed = InputMiss(f, st, cP, P) > kInputTolerance;
  }
  if (RetryOnIsobar(f, cV, P, v, failed, st)) {
    MeetWetPressure(f, P, v, st);
    return;
  }
  if (Err.CalcErrorCode == kErrCancelled) return;
  if ((failed || !(st.T >= f.MinTemperature && st.T <= f.MaxTemperature)) && !f.NoRangeCheck) {
    TErrorProbe probe;
    THelmholtzState densest;
    if (DensestOnIsobar(f, P, v, densest)) {
      st = densest;
      Err.CalcErrorCode = 0;
      return probe.Keep();
    }
  }
  if (Err.CalcErrorCode > 0) return;
  if (s.Steps >= 50 || missed) Err.CalcErrorCode = kErrPropertyNoConvergence;
}

void StatePX(THighAccuracyFluid& f, THelmholtzState& st) {
  const Extended P = st.P, x = st.x;
  if (P > f.CritPressure) {
    Err.CalcErrorCode = kErrAboveCritical;
    return;
  }
  if (x < 0 || x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  const Extended T = f.SatTemperature(P, x);
  if (Err.CalcErrorCode > 0) return;
  const TEnds e = SaturatedEnds(f, T);
  Mix(e, x, P, st);
  st.T = T;
  st.u = st.h - P * st.v;
}

// (h, v), (u, v), (s, v): a search on tau at the given density.
void StateYV(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended v = st.v, given = Field(st, y), delta = f.CritVolume / v;
  auto r = [&](Extended tau) {
    StateFromTV(f, delta, tau, st);
    return y == cS ? st.s - given : given - Field(st, y);
  };
  // Below the fluid's lowest temperature the ancillaries are extrapolated
  // and the energies of the dome meet the given value again (water near
  // 130 K): trials stay above it, and a state outside the range is no answer.
  const Extended tauMax = f.CritTemperature / f.MinTemperature;
  const auto guard = [tauMax](Extended& z, Extended prev, int, Extended&) {
    if (z < 0) z = prev / 2;
    if (z > tauMax) z = (prev + tauMax) / 2;
  };
  const TSearch s = RunSearch(1.4L, 1.05L * 1.4L, true, r, guard);
  if (Err.CalcErrorCode > 0 || s.Steps > 50 || st.T < f.MinTemperature ||
      st.T > f.MaxTemperature)
    Fail(kErrHsInconsistent);
  st.x = QualityOfTV(f, st.T, v);
}

// A mixture's wet state as (T, x) gives it has the u of its h less P v at
// the pressure of its quality, not the dew pressure (T, v) mixes its ends
// at: its u and v can name no (T, v) state inside the range (Air_ha's of
// 60.03 K meets one 0.26 K below the range). Walked along the line on
// ln T, the quality at each temperature the one of the volume.
bool MixtureWetYV(THighAccuracyFluid& f, int y, Extended given, Extended v, THelmholtzState& st) {
  auto at = [&](Extended lnT) {
    TWalkPoint p;
    p.z = lnT;
    Err.CalcErrorCode = 0;
    p.state.T = std::exp(lnT);
    p.state.x = QualityOfTV(f, p.state.T, v);
    if (p.state.x >= 0 && p.state.x <= 1) {
      TErrorProbe probe;
      StateTX(f, p.state);
      p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y));
    }
    p.r = p.ok ? Field(p.state, y) - given : 0;
    return p;
  };
  const auto noDome = [](const TWalkPoint&, const TWalkPoint&, THelmholtzState&) { return false; };
  const Extended top = std::min(f.CritTemperature, f.MaxTemperature);
  THelmholtzState met;
  if (!WalkForState(std::log(f.MinTemperature), std::log(top), at, noDome, met) ||
      !(InputMiss(f, met, y, given) <= kInputTolerance))
    return false;
  st = met;
  st.v = v;
  Field(st, y) = given;
  if (y == cH)
    st.u = st.h - st.P * v;
  else
    st.h = st.P * v + st.u;
  return true;
}

// (h, v), (u, v), (s, v) as a user gives them: where the search on tau
// from 1.4 fails, a walk on ln T between the range's temperatures; u and s
// (and h but for water's densest liquid) rise with T at constant volume,
// through the dome as well, but a liquid's volume at the highest
// temperatures can lie beyond where the equation holds.
void StateYVOrIsochore(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended v = st.v, given = Field(st, y), delta = f.CritVolume / v;
  StateYV(f, y, st);
  if (Err.CalcErrorCode <= 0) {
    // The search stops on a miss of 1E-7 (kJ/kg, kJ/(kg K)): a wet state
    // is taken to the rounding by secant steps on the same residual (no
    // Newton after it mends a wet state); one within the tolerance too, as
    // a miss of 1E-9 of the value is more than its typed digits (Air_ha's
    // mixture at 62.4 K by (u, v)).
    if (st.x < 0 || st.x > 1 || InputMiss(f, st, y, given) <= 1e-15L) return;
    const THelmholtzState found = st;
    TErrorProbe probe;
    auto r = [&](Extended tau) {
      StateFromTV(f, delta, tau, st);
      return Field(st, y) - given;
    };
    Extended t1 = f.CritTemperature / found.T, r1 = r(t1);
    Extended t0 = t1 * (1 + 1e-9L), r0 = r(t0);
    for (int k = 0; k < 20 && Err.CalcErrorCode <= 0 && r1 != r0 &&
                    InputMiss(f, st, y, given) > 1e-15L;
         ++k) {
      const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
      t0 = t1, r0 = r1;
      t1 = t2, r1 = r(t2);
    }
    st.x = QualityOfTV(f, st.T, v);
    if (Err.CalcErrorCode > 0 || st.x < 0 || st.x > 1 ||
        !(InputMiss(f, st, y, given) < InputMiss(f, found, y, given)))
      st = found;
    else
      probe.Keep();
    return;
  }
  if (Err.CalcErrorCode == kErrCancelled) return;
  auto at = [&](Extended lnT) {
    TWalkPoint p;
    p.z = lnT;
    Err.CalcErrorCode = 0;
    TErrorProbe probe;
    StateFromTV(f, delta, f.CritTemperature / std::exp(lnT), p.state);
    p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y)) && p.state.P > 0;
    p.r = p.ok ? Field(p.state, y) - given : 0;
    return p;
  };
  const auto noDome = [](const TWalkPoint&, const TWalkPoint&, THelmholtzState&) { return false; };
  // The search's error stands where neither the walk nor a mixture's wet
  // state finds one.
  TErrorProbe probe;
  THelmholtzState walked;
  if (!WalkForState(std::log(f.MinTemperature), std::log(f.MaxTemperature), at, noDome, walked) ||
      !(InputMiss(f, walked, y, given) <= kInputTolerance)) {
    if (CancelPending() || !f.SeparateDewLine || (y != cH && y != cU) ||
        !MixtureWetYV(f, y, given, v, st))
      return;
  } else {
    st = walked;
    st.x = QualityOfTV(f, st.T, v);
  }
  Err.CalcErrorCode = 0;
  probe.Keep();
}

// The root of r (a residual along the saturation line) by a scan of
// 200 steps in T from the lowest temperature to just below the critical
// one, then the bracketed search in the first bracket whose ends both
// evaluate; false where none is found. A value near the turn of the line's
// values has its two roots within one step (Methanol's wet enthalpy of
// quality 0.55 peaks 5 K below Tc, its roots 0.1 K apart: 210): where no
// step brackets a root, each turn of the residual is sought and, where it
// passes zero, bracketed beside it.
template <typename Residual>
bool BracketOnTheLine(THighAccuracyFluid& f, Residual& r, Extended& T) {
  constexpr int kSteps = 200;
  const Extended lo = f.MinTemperature, hi = f.CritTemperature * (1 - 1e-6L);
  if (!(hi > lo)) return false;
  struct TPoint {
    Extended t, r;
    bool ok;
  };
  std::vector<TPoint> scan;
  auto bracketed = [&](const TPoint& a, const TPoint& b) {
    Extended root = 0;
    const bool found = SolveBracketed([&](Extended x) { return r(x); }, a.t, a.r, b.t, b.r, root);
    if (found) T = root;
    return found;
  };
  for (int k = 0; k <= kSteps; ++k) {
    const Extended t = lo + (hi - lo) * k / kSteps;
    Err.CalcErrorCode = 0;
    const Extended rt = r(t);
    if (Err.CalcErrorCode == kErrCancelled) return false;
    scan.push_back({t, rt, Err.CalcErrorCode <= 0 && std::isfinite(rt)});
    const TPoint& a = scan[scan.size() > 1 ? scan.size() - 2 : 0];
    if (k > 0 && a.ok && scan.back().ok && (rt > 0) != (a.r > 0)) {
      if (bracketed(a, scan.back())) return true;
      if (Err.CalcErrorCode == kErrCancelled) return false;
    }
  }
  for (size_t k = 1; k + 1 < scan.size(); ++k) {
    const TPoint &a = scan[k - 1], &m = scan[k], &b = scan[k + 1];
    if (!a.ok || !m.ok || !b.ok || !((m.r - a.r) * (b.r - m.r) < 0)) continue;
    // The residual's turn towards zero: its least value where it is
    // positive, its largest where negative.
    const bool positive = m.r > 0;
    TGolden g{a.t, b.t};
    GoldenSection(
        [&](Extended t) {
          Err.CalcErrorCode = 0;
          const Extended v = r(t);
          return Err.CalcErrorCode <= 0 && std::isfinite(v) ? v : m.r;
        },
        g, [positive](Extended fc, Extended fd) { return positive ? fc < fd : fc > fd; }, 0,
        [](const TGolden& at) { return !(at.Hi - at.Lo > 1e-12L * at.Hi); },
        [] { return Err.CalcErrorCode == kErrCancelled; });
    if (Err.CalcErrorCode == kErrCancelled) return false;
    Err.CalcErrorCode = 0;
    const TPoint turn{(g.Lo + g.Hi) / 2, r((g.Lo + g.Hi) / 2), true};
    if (Err.CalcErrorCode > 0 || !std::isfinite(turn.r)) continue;
    if (turn.r == 0) {
      T = turn.t;
      return true;
    }
    if ((turn.r > 0) == positive) continue;
    if (bracketed(a, turn) || bracketed(turn, b)) return true;
    if (Err.CalcErrorCode == kErrCancelled) return false;
  }
  return false;
}

// (h, x), (u, x), (s, x), (v, x): a search on T along the saturation line.
void StateYX(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended x = st.x, given = Field(st, y);
  if (x < 0 || x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  const Extended Tc = f.CritTemperature, Tmin = f.MinTemperature;
  TEnds e;
  auto r = [&](Extended T) {
    if (y == cH && f.EquilibriumLiquidDensity(T) < 0) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return Extended(-999);
    }
    e = SaturatedEnds(f, T);
    // A mixture's ends lie at two pressures: its u at quality x is the
    // one (T, x) gives, h - P v at the pressure of that quality.
    if (y == cU && f.SeparateDewLine) {
      const Extended h = e.f.h + x * (e.g.h - e.f.h), v = e.f.v + x * (e.g.v - e.f.v);
      return given - (h - f.EquilibriumPressure(T, x) * v);
    }
    const Extended yf = Field(e.f, y);
    return given - (yf + x * (Field(e.g, y) - yf));
  };
  auto guard = [&](Extended& T, Extended prev, int n, Extended&) {
    if (y == cV) {
      if (T < Tmin) T = (prev + Tmin) / 2;
      if (T > Tc || T < Tmin) T = prev + (Tc - prev) / (n + 1);
    } else {
      if (T < 0) T = prev / 2;
      if (T > Tc) T = prev + (Tc - prev) / (n + 1);
    }
  };
  const Extended T0 = 0.7L * Tc;
  TSearch s = RunSearch(T0, 1.01L * T0, false, r, guard);
  if (Err.CalcErrorCode == kErrCancelled) return;
  // A trial far below the range can give no number, which ends the search.
  const bool lost =
      !(s.Steps >= 50 || s.Z >= Tc) && Err.CalcErrorCode <= 0 && !std::isfinite(r(s.Z));
  if (s.Steps >= 50 || s.Z >= Tc || (y == cH && Err.CalcErrorCode > 0) || lost) {
    // Where the value along the line turns over between the start and the
    // root (a wet enthalpy of little liquid near the critical point, beyond
    // the maximum of h(T)), the secant runs out of the range: a scan of the
    // line brackets the root.
    Err.CalcErrorCode = 0;
    if (!BracketOnTheLine(f, r, s.Z)) {
      Fail(kErrPropertyNoConvergence);
      return;
    }
  } else if (s.Z < Tmin) {
    // A root below the range (the value met again at a lower temperature:
    // a wet entropy of Helium near 2 K, a saturated liquid's of n-Butane
    // near its triple point) is no answer where one lies inside it.
    TErrorProbe probe;
    Extended t = 0;
    if (BracketOnTheLine(f, r, t)) {
      s.Z = t;
      probe.Keep();
    }
    if (CancelPending()) return;
  }
  // The search stops on a miss of 1E-7 in the input's own unit: a liquid's
  // volume of 1E-3 m3/kg is then met to 1E-4 only, and the state is
  // another's by more than its typed digits. Secant steps from there take
  // it to the rounding, kept where they come nearer; a trial a little
  // below the lowest temperature is taken too, as the line's values go on
  // there (R123's saturated liquid 5E-7 K above its lowest temperature by
  // (v, x): a step overshot it, and a liquid 0.13 K away answered).
  const Extended scale = y == cV   ? std::fabs(given)
                         : y == cS ? std::max(std::fabs(given), f.R())
                                   : std::max(std::fabs(given), f.R() * Tc);
  if (!SecantToTheRounding(r, s.Z, s.Z * (1 + 1e-8L), scale,
                           [&](Extended t) { return t > (1 - 1e-3L) * Tmin && t < Tc; }))
    return;
  if (Err.CalcErrorCode == kErrCancelled) return;
  Mix(e, x, f.SeparateDewLine ? f.EquilibriumPressure(s.Z, x) : e.g.P, st);
  st.T = s.Z;
  Field(st, y) = given;
  if (y == cH || (y != cU && f.SeparateDewLine))
    st.u = st.h - st.P * st.v;
  else st.h = st.P * st.v + st.u;
  Err.CalcErrorCode = 0;
}

void RunPairRoutine(THighAccuracyFluid& f, int c1, int c2, THelmholtzState& st, bool molar) {
  // One reference for the routines to hold: each stays within the room a
  // routine keeps without allocating.
  struct {
    THighAccuracyFluid& f;
    THelmholtzState& st;
    bool molar;
  } c{f, st, molar};
  RunPairRoutines(c1, c2,
                  {.TP = [&c] { SolveHighAccuracyTP(c.f, c.st.T, c.st.P, c.st); },
                   .TV = [&c] { StateTV(c.f, c.st); },
                   .TX = [&c] { StateTX(c.f, c.st); },
                   .PV = [&c] { StatePV(c.f, c.st); },
                   .PX = [&c] { StatePX(c.f, c.st); },
                   .TY = [&c](int32_t y) { StateTY(c.f, y, c.st); },
                   .PY = [&c](int32_t y) { StatePY(c.f, y, c.st); },
                   .YX = [&c](int32_t y) { StateYX(c.f, y, c.st); },
                   // (h, s), (u, s): the trial volume is the inner routine's volume
                   // input, a molar volume on a molar basis.
                   .YZ =
                       [&c](int32_t y, int32_t z) {
                         if (z == cV) return StateYVOrIsochore(c.f, y, c.st);
                         StateYS(c.f, y, c.st, c.f.CritVolume / 2 / (c.molar ? c.f.MolWeight : 1));
                       },
                   .EnthalpyEnergy = kErrEnthalpyEnergy});
}

int32_t UnitKey() {
  return UnitSystem.English | UnitSystem.Molar << 1 | UnitSystem.AbsTemperature << 2 |
         UnitSystem.PressureCode << 3 | UnitSystem.KJ << 5;
}

}  // namespace ha_pairs

using namespace ha_pairs;

TLastState& HighAccuracyLastState() { return SubstanceContext.HighAccuracyLastState; }

void SolveHighAccuracyTP(THighAccuracyFluid& f, Extended T, Extended P, THelmholtzState& st) {
  if (T <= 0) {
    Err.CalcErrorCode = kErrNegativeT;
    return;
  }
  if (P <= 0) {
    Err.CalcErrorCode = kErrNegativeP;
    return;
  }
  const Extended Tc = f.CritTemperature, Pc = f.CritPressure, RT = f.R() * T;
  Extended Z = 0.91L;
  if (P / Pc > 10) Z = 1.0L + 0.1L * std::exp(-0.36L * T / Tc) * (P / Pc - 10);
  Extended vs = Z * RT / P;
  const TTPPhase phase = PhaseAtTP(f, T, P);
  const bool nearSaturation = phase.NearSaturation, clearVapour = phase.ClearVapour;
  auto liquidDensity = [&] {
    return nearSaturation && !clearVapour ? f.EquilibriumLiquidDensity(T)
                                          : f.AncillaryLiquidDensity(T);
  };
  auto vaporDensity = [&] {
    return nearSaturation ? f.EquilibriumVaporDensity(T) : f.AncillaryVaporDensity(T);
  };
  if (phase.OnLine) {
    Err.CalcErrorCode = kErrOnSaturation;
    return;
  }
  const bool liquid = phase.Liquid;
  if (liquid) vs = 1.0L / liquidDensity();
  Extended tau = Tc / T;
  if (tau == 1.0L) tau = 0.999999L;
  // The density found is a single-phase root: its values are the
  // equation's, also where it lies inside the ancillary ends.
  auto finish = [&](Extended delta, bool firstTry) {
    SinglePhaseFromTV(f, delta, tau, st);
    st.P = P;
    st.x = kVapourQuality;
    if (T < Tc) {
      // A search started from gas-like volumes may have found the vapour root.
      if (firstTry ? liquid : liquid && st.v < 1 / vaporDensity()) st.x = kLiquidQuality;
    }
  };
  auto converged = [&] { return st.DensitySteps < 50 && Err.CalcErrorCode <= 0; };
  Extended delta = DensityFromTP(f, T, P, vs, st);
  if (converged()) return finish(delta, true);
  for (Extended z : {0.9L, 0.8L, 0.7L, 0.6L, 0.5L, 0.4L}) {
    Err.CalcErrorCode = 0;
    delta = DensityFromTP(f, T, P, z * RT / P, st);
    if (converged()) return finish(delta, false);
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

void SolveHighAccuracyTV(THighAccuracyFluid& f, Extended T, Extended v, THelmholtzState& st) {
  st.T = T;
  st.v = v;
  StateTV(f, st);
}

void SolveHighAccuracyState(THighAccuracyFluid& f, int32_t inputCount, int32_t outputCode,
                            int32_t code1, int32_t code2, Extended value1, Extended value2) {
  f.SolvePropertyState(f.CheckOnly, inputCount, outputCode, code1, code2, value1, value2);
}

TStateRules THighAccuracyFluid::StateRules() {
  return {.Record = &SubstanceContext.HighAccuracyLastState,
          .Codes = TPairCodes::Last,
          .MolarMass = MolWeight,
          .ForgetsOnFailure = true};
}

namespace {
// The key of a stored state besides its fluid: a state solved without the
// range check answers only calls made without it.
int32_t StateUnits(const THighAccuracyFluid& f) {
  return UnitKey() | (f.NoRangeCheck ? 1 << 8 : 0);
}
}  // namespace

bool THighAccuracyFluid::RecordAnswers(const TLastState& record, const TStatePair& pair) {
  return record.Owner == FluidNumber && record.Units == StateUnits(*this) &&
         record.Variant == ReferenceOptionOf(*this) && pair.Code1 >= 1 &&
         RepeatsLastState(record, pair.Code1, pair.Value1, pair.Code2, pair.Value2) &&
         !(pair.Code1 == cT && pair.Code2 == cP);
}

bool THighAccuracyFluid::SolvePair(TStatePair& pair) {
  const int32_t code1 = pair.Code1, code2 = pair.Code2;
  Extended value1 = pair.Value1, value2 = pair.Value2;
  if (!NoRangeCheck) {
    CheckFluidInputRange(*this, code1, value1);
    if (Err.CalcErrorCode == 0) CheckFluidInputRange(*this, code2, value2);
    if (Err.CalcErrorCode != 0) return false;
  }
  THelmholtzState st, st0;
  if (code1 >= cT) {
    // Inputs moved from the user's reference state onto the formulation's own.
    AddReferenceOffset(code1, value1, *this);
    AddReferenceOffset(code2, value2, *this);
    Field(st, code1) = value1;
    Field(st, code2) = value2;
    st0 = st;
    RunPair(*this, code1, code2, st, UnitSystem.Molar != 0);
  }
  // A search that wandered where the ancillaries overflow has no answer.
  if (Err.CalcErrorCode <= 0)
    for (int c = cT; c <= cX; ++c)
      if (!std::isfinite(Field(st, c))) Err.CalcErrorCode = kErrPropertyNoConvergence;
  if (code1 >= cT) ExplainRefusal(*this, code1, code2, st0, st);
  if (Err.CalcErrorCode > 0) return false;
  for (int c = cT; c <= cX; ++c) {
    pair.Solved[c - 1] = Field(st, c);
    // Back onto the user's reference state.
    if (c <= cV) SubtractReferenceOffset(c, pair.Solved[c - 1], *this);
  }
  return true;
}

void THighAccuracyFluid::StoreState(TLastState& record, const TStatePair&) {
  record.Owner = FluidNumber;
  record.Variant = ReferenceOptionOf(*this);
  record.Units = StateUnits(*this);
}

}  // namespace kyv
