// The two-property state solver of the high-accuracy fluids, from the user's
// units to the whole state.

#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/golden_section.h"
#include "substances/basic/core/pair_inputs.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/reference_offsets.h"

namespace kyv {

namespace {

constexpr int cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;
constexpr Extended kTolerance = 1e-7L;

// A search that failed reports `code`, unless the user's Escape ended it:
// then the cancel stays the answer.
void Fail(int32_t code) {
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = code;
}

Extended& Field(THelmholtzState& st, int code) {
  switch (code) {
    case cT: return st.T;
    case cP: return st.P;
    case cH: return st.h;
    case cU: return st.u;
    case cS: return st.s;
    case cV: return st.v;
    default: return st.x;
  }
}

// The rounding of a search may leave a state on the range's edge a hair
// outside it.
constexpr Extended kResultSlack = 1e-6L;

// Within the range's pressures (from 1E-6 kPa to the fluid's highest), to
// the slack of a result.
bool WithinRangePressures(const THighAccuracyFluid& f, Extended P) {
  return P >= 1e-6L * (1 - kResultSlack) && P <= f.MaxPressure * (1 + kResultSlack);
}

// The top of the walks and searches over ln P: a state at the highest
// pressure itself, whose typed value is met there only to its rounding, is
// bracketed only from a little above it (within the slack of the result's
// range check).
Extended LnPressureCeiling(THighAccuracyFluid& f) {
  return std::log(f.MaxPressure * (1 + kResultSlack / 2));
}

// Where two single-phase states lie this close and the inputs are met as
// closely, the nearer is no better answer: such a state is kept as the
// search left it.
constexpr Extended kMetTolerance = 1e-8L;
constexpr Extended kInputTolerance = 1e-9L;

// How far a state's own value of an input lies from it, on the input's
// scale: relative for T, P and v, for energies and entropy against the
// larger of the value and R Tc (R).
Extended InputMiss(THighAccuracyFluid& f, THelmholtzState st, int code, Extended y) {
  const Extended d = std::fabs(Field(st, code) - y);
  if (code == cH || code == cU) return d / std::max(std::fabs(y), f.R() * f.CritTemperature);
  if (code == cS) return d / std::max(std::fabs(y), f.R());
  return d / std::fabs(y);
}

// The least and greatest value of code c (h, u, s or v) over the corners
// of the range's temperatures and pressures; false where fewer than two
// corners are reached (helium's coldest vapour is not: the others span
// the range).
bool CornerSpan(THighAccuracyFluid& f, int c, Extended& low, Extended& high) {
  int32_t known = 0;
  for (const Extended t : {f.MinTemperature, f.MaxTemperature})
    for (const Extended p : {1e-6L, f.MaxPressure}) {
      THelmholtzState corner;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyTP(f, t, p, corner);
      if (Err.CalcErrorCode > 0 || !std::isfinite(Field(corner, c))) {
        if (Err.CalcErrorCode == kErrCancelled) return false;
        continue;
      }
      const Extended value = Field(corner, c);
      low = known ? std::min(low, value) : value;
      high = known ? std::max(high, value) : value;
      ++known;
    }
  Err.CalcErrorCode = 0;
  return known >= 2;
}

// The one-variable search of the pair routines: a bracketed secant step,
// the routine's guard on each trial, then damping while the residual grows
// (and, for the density and tau searches, while the trial is negative).
struct TSearch {
  int Steps = 0;
  Extended Z = 0;
};

template <typename Residual, typename Guard>
TSearch RunSearch(Extended z0, Extended z1, bool dampNegative, Residual r, Guard guard) {
  bool bisected = false;
  Extended fNeg = 0, xNeg = 0, fPos = 0, xPos = 0;
  Extended xPrev = z0, fPrev = r(z0);
  Extended x = z1, fx = Err.CalcErrorCode > 0 ? fPrev : r(z1);
  int n = 0;
  while (Err.CalcErrorCode <= 0 && std::fabs(fx) >= kTolerance) {
    ++n;
    SecantStep(n, x, fx, bisected, fNeg, xNeg, fPos, xPos, fPrev, xPrev);
    guard(x, xPrev, n, fx);
    fx = r(x);
    for (int k = 0; k < 19 && Err.CalcErrorCode <= 0 &&
                    (std::fabs(fx) > std::fabs(fPrev) || (dampNegative && x < 0));
         ++k) {
      x = xPrev + (x - xPrev) / 2;
      fx = r(x);
    }
    if (n > 50) break;
  }
  return {n, x};
}

constexpr auto kNoGuard = [](Extended&, Extended, int, Extended&) {};

// The saturated ends at T from the ancillary volumes.
struct TEnds {
  THelmholtzState f, g;
};

TEnds SaturatedEnds(THighAccuracyFluid& f, Extended T) {
  TEnds e;
  const Extended tau = f.CritTemperature / T;
  StateFromTV(f, f.CritVolume * f.EquilibriumLiquidDensity(T), tau, e.f);
  StateFromTV(f, f.CritVolume * f.EquilibriumVaporDensity(T), tau, e.g);
  return e;
}

// Quality of a (T, v) state from the ancillary volumes at T.
Extended QualityOfTV(THighAccuracyFluid& f, Extended T, Extended v) {
  if (T > f.CritTemperature) return 100;
  const Extended vf = 1 / f.EquilibriumLiquidDensity(T), vg = 1 / f.EquilibriumVaporDensity(T);
  if (v < vf) return -100;
  if (v <= vg) return vg > vf ? (v - vf) / (vg - vf) : 1.0L;
  return 100;
}

// Fills the two-phase state of quality x between the ends; `given` is the
// code whose value the caller keeps, `keepU` says which energy is derived.
void Mix(const TEnds& e, Extended x, Extended P, THelmholtzState& st) {
  st.x = x;
  st.P = P;
  st.v = e.f.v + x * (e.g.v - e.f.v);
  st.h = e.f.h + x * (e.g.h - e.f.h);
  st.u = e.f.u + x * (e.g.u - e.f.u);
  st.s = e.f.s + x * (e.g.s - e.f.s);
}

// One (T, P) state of a walk along an isotherm (z = ln P) or an isobar
// (z = ln T), with its residual and its phase label.
struct TWalkPoint {
  Extended z = 0, r = 0, x = 0;
  THelmholtzState state;
  bool ok = false;
};

// Met by a bracketed search on z between two points of one phase whose
// residuals differ in sign (Illinois steps); the nearest state found.
template <typename At>
bool MeetInStretch(const TWalkPoint& p, const TWalkPoint& q, At at, THelmholtzState& st) {
  if (!p.ok || !q.ok || p.x != q.x || (p.r < 0) == (q.r < 0)) return false;
  TWalkPoint lo = p.r < 0 ? p : q, hi = p.r < 0 ? q : p;
  TWalkPoint best = std::fabs(p.r) < std::fabs(q.r) ? p : q;
  int lastSide = 0;
  for (int n = 0; n < 100 && std::fabs(hi.z - lo.z) > 1e-13L * std::max<Extended>(1, std::fabs(lo.z));
       ++n) {
    Extended z = (lo.z * hi.r - hi.z * lo.r) / (hi.r - lo.r);
    if (!(z > std::min(lo.z, hi.z) && z < std::max(lo.z, hi.z))) z = (lo.z + hi.z) / 2;
    const TWalkPoint m = at(z);
    if (!m.ok || m.x != p.x || Err.CalcErrorCode == kErrCancelled) break;
    if (std::fabs(m.r) < std::fabs(best.r)) best = m;
    if (m.r == 0) break;
    if (m.r < 0) {
      lo = m;
      if (lastSide < 0) hi.r /= 2;
      lastSide = -1;
    } else {
      hi = m;
      if (lastSide > 0) lo.r /= 2;
      lastSide = 1;
    }
  }
  st = best.state;
  return true;
}

// Walks z from zLo to zHi over (T, P) states and meets the first change of
// sign of the residual within one phase. At a change of phase the boundary
// is closed in on by halving, so that the stretches on both sides are
// walked to its edge; a change of sign across it (the given value lies in
// the dome) is left to `across`, given the points on either side. The edge
// of the states the equation gives at all is closed in on alike, and the
// stretch beside it walked from there (Helium at 100 MPa has none below
// 10 K, and its state at 10.008 K lay between a step without one and the
// next: 210).
template <typename At, typename Across>
bool WalkForState(Extended zLo, Extended zHi, At at, Across across, THelmholtzState& st) {
  constexpr int kSteps = 64;
  TWalkPoint prev = at(zLo);
  for (int i = 1; i <= kSteps; ++i) {
    if (Err.CalcErrorCode == kErrCancelled) return false;
    TWalkPoint next = at(zLo + (zHi - zLo) * i / kSteps);
    if (prev.ok != next.ok) {
      TWalkPoint good = prev.ok ? prev : next, bad = prev.ok ? next : prev;
      for (int k = 0;
           k < 64 && std::fabs(good.z - bad.z) > 1e-13L * std::max<Extended>(1, std::fabs(good.z));
           ++k) {
        if (Err.CalcErrorCode == kErrCancelled) return false;
        const TWalkPoint m = at((good.z + bad.z) / 2);
        (m.ok ? good : bad) = m;
      }
      (prev.ok ? next : prev) = good;
    }
    if (prev.ok && next.ok && prev.x != next.x) {
      TWalkPoint a = prev, b = next;
      for (int k = 0; k < 64 && std::fabs(b.z - a.z) > 1e-13L * std::max<Extended>(1, std::fabs(a.z));
           ++k) {
        const TWalkPoint m = at((a.z + b.z) / 2);
        if (!m.ok) break;
        (m.x == a.x ? a : b) = m;
      }
      if (MeetInStretch(prev, a, at, st)) return true;
      if ((a.r < 0) != (b.r < 0) && across(a, b, st)) return true;
      prev = b;
    }
    if (MeetInStretch(prev, next, at, st)) return true;
    prev = next;
  }
  return false;
}

// The walk's point z at (T, P): the state there and its miss of `given` in y.
TWalkPoint PointAtTP(THighAccuracyFluid& f, int y, Extended given, Extended z, Extended T, Extended P) {
  TWalkPoint p;
  p.z = z;
  Err.CalcErrorCode = 0;
  SolveHighAccuracyTP(f, T, P, p.state);
  p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y));
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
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
    StateTV(f, w);
    if (Err.CalcErrorCode > 0 || w.x < 0 || w.x > 1) {
      if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
      return false;
    }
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
  THelmholtzState edge;
  SolveHighAccuracyTP(f, T, 1e-6L, edge);
  if (Err.CalcErrorCode <= 0 && InputMiss(f, edge, y, given) <= miss) st = edge;
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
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

// The phase at (T, P) as the (T, P) search tells it.
struct TTPPhase {
  bool NearSaturation = false, ClearVapour = false;
  bool OnLine = false;  // within 1E-7 kPa of the saturation pressure
  bool Liquid = false;
};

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
  const int32_t error = Err.CalcErrorCode;
  THelmholtzState walked;
  if (StatePYOnIsobar(f, y, P, given, walked)) {
    st = walked;
    Err.CalcErrorCode = 0;
    return true;
  }
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = error;
  return false;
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
  for (int x = 0; x <= 1; ++x) {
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
    return true;
  }
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return false;
}

void StatePY(THighAccuracyFluid& f, int y, THelmholtzState& st) {
  const Extended P = st.P, given = Field(st, y);
  if (y == cH || y == cS) {
    const int32_t pending = Err.CalcErrorCode;
    if (SinglePhasePY(f, y, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = pending;
  }
  StatePYBySearch(f, y, st);
  RetryOnIsobar(f, y, P, given, Err.CalcErrorCode > 0, st);
  const int32_t failed = Err.CalcErrorCode;
  if (failed <= 0 || failed == kErrCancelled) return;
  THelmholtzState end;
  if (SaturatedEndOfValue(f, y, P, given, end) || BesideTheEndPY(f, y, P, given, end)) {
    st = end;
    Err.CalcErrorCode = 0;
  } else if (Err.CalcErrorCode != kErrCancelled) {
    Err.CalcErrorCode = failed;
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

bool MeetInputs(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                THelmholtzState& st);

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
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    st = found;
  } else {
    st.x = x;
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
    const int32_t pending = Err.CalcErrorCode;
    THelmholtzState densest;
    if (DensestOnIsobar(f, P, v, densest)) {
      st = densest;
      Err.CalcErrorCode = 0;
      return;
    }
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = pending;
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
      StateTX(f, p.state);
      p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y));
    }
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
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
        !(InputMiss(f, st, y, given) < InputMiss(f, found, y, given))) {
      if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
      st = found;
    }
    return;
  }
  if (Err.CalcErrorCode == kErrCancelled) return;
  const int32_t failed = Err.CalcErrorCode;
  auto at = [&](Extended lnT) {
    TWalkPoint p;
    p.z = lnT;
    Err.CalcErrorCode = 0;
    StateFromTV(f, delta, f.CritTemperature / std::exp(lnT), p.state);
    p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y)) && p.state.P > 0;
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    p.r = p.ok ? Field(p.state, y) - given : 0;
    return p;
  };
  const auto noDome = [](const TWalkPoint&, const TWalkPoint&, THelmholtzState&) { return false; };
  THelmholtzState walked;
  if (!WalkForState(std::log(f.MinTemperature), std::log(f.MaxTemperature), at, noDome, walked) ||
      !(InputMiss(f, walked, y, given) <= kInputTolerance)) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    if (f.SeparateDewLine && (y == cH || y == cU) && MixtureWetYV(f, y, given, v, st)) {
      Err.CalcErrorCode = 0;
      return;
    }
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = failed;
    return;
  }
  st = walked;
  st.x = QualityOfTV(f, st.T, v);
  Err.CalcErrorCode = 0;
}

bool MeetInputs(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                THelmholtzState& st);

// (h, s), (u, s) along the isentrope: h and u rise with the pressure at
// constant s (dh = v dP, du = P v kappa_s dP), through the dome as well, so
// a bracketed search on ln P over the (P, s) routine, between the range's
// pressures, meets the state wherever there is one. An isentrope that
// leaves the temperature range at a trial pressure tells the side: below
// MinTemperature the pressure is too low, above MaxTemperature too high.
bool StateYSOnIsentrope(THighAccuracyFluid& f, int y, Extended given, Extended s,
                        THelmholtzState& st) {
  const Extended scale = std::max(std::fabs(given), f.R() * f.CritTemperature);
  THelmholtzState best;
  Extended bestMiss = -1;
  // -1 too low, +1 too high, 0 no answer at this pressure; the residual
  // beside it where known.
  auto side = [&](Extended lnP, Extended& r, bool& known) {
    THelmholtzState t;
    t.P = std::exp(lnP);
    t.s = s;
    known = false;
    Err.CalcErrorCode = 0;
    StatePY(f, cS, t);
    if (Err.CalcErrorCode > 0) {
      if (Err.CalcErrorCode == kErrCancelled) return 0;
      // Where the search from this pressure fails, the range's edges tell
      // the side: s below the state at MinTemperature needs a higher T.
      Err.CalcErrorCode = 0;
      THelmholtzState edge;
      SolveHighAccuracyTP(f, f.MinTemperature, t.P, edge);
      const bool below = Err.CalcErrorCode <= 0 && s < edge.s;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyTP(f, f.MaxTemperature, t.P, edge);
      const bool above = Err.CalcErrorCode <= 0 && s > edge.s;
      Err.CalcErrorCode = 0;
      return below ? -1 : above ? 1 : 0;
    }
    if (!std::isfinite(t.T) || t.T < f.MinTemperature) return -1;
    if (t.T > f.MaxTemperature) return 1;
    r = Field(t, y) - given;
    known = true;
    if (bestMiss < 0 || std::fabs(r) < bestMiss) {
      bestMiss = std::fabs(r);
      best = t;
    }
    return r < 0 ? -1 : r > 0 ? 1 : 2;
  };
  Extended lo = std::log(1e-6L), hi = std::log(f.MaxPressure), rLo = 0, rHi = 0;
  bool knownLo = false, knownHi = false;
  int sLo = side(lo, rLo, knownLo);
  // Within 1E-7 kPa of the line the (T, P) search tells no phase, a band
  // that holds a vapour just above the line at a few mPa: a low end whose
  // side is unknown moves up a decade at a time.
  for (int k = 0; k < 6 && sLo == 0 && Err.CalcErrorCode != kErrCancelled; ++k) {
    lo += std::log(10.0L);
    sLo = side(lo, rLo, knownLo);
  }
  if (sLo == 2) {
    st = best;
    return true;
  }
  if (sLo != -1) return false;
  int sHi = side(hi, rHi, knownHi);
  if (sHi == 2) {
    st = best;
    return true;
  }
  if (sHi == -1 && Err.CalcErrorCode != kErrCancelled) {
    Extended r = 0;
    bool known = false;
    const Extended ceiling = LnPressureCeiling(f);
    const int sCeiling = side(ceiling, r, known);
    if (sCeiling == 2) {
      st = best;
      return true;
    }
    if (sCeiling == 1) hi = ceiling, rHi = r, knownHi = known, sHi = 1;
  }
  if (sHi != 1) {
    // An isentrope that cools as it is compressed leaves the range on both
    // sides (Methanol near its triple point is in it only from about 250 to
    // 350 MPa): a scan on ln P finds that band and brackets the state in it.
    constexpr int kScan = 400;
    // At a pressure where s rises with T at every one of a dozen
    // temperatures across the range, an s beyond its values at the ends
    // has no state in the range there, which the (P, s) search finds only
    // after walking the whole isobar (Ethane at h = 1E7 kJ/kg and s = 1
    // kJ/kg-K took a minute). Where it does not (Methanol's heat capacity
    // is negative near its lowest temperature at hundreds of MPa), the
    // search tells.
    auto outsideIsobar = [&](Extended lnP) {
      constexpr int kGrid = 12;
      const Extended margin = 1e-6L * std::max(std::fabs(s), f.R());
      Extended first = 0, last = 0;
      for (int i = 0; i < kGrid; ++i) {
        THelmholtzState t;
        Err.CalcErrorCode = 0;
        SolveHighAccuracyTP(f, f.MinTemperature * std::pow(f.MaxTemperature / f.MinTemperature,
                                                           Extended(i) / (kGrid - 1)),
                            std::exp(lnP), t);
        if (Err.CalcErrorCode > 0 || !std::isfinite(t.s) || (i > 0 && !(t.s > last))) {
          if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
          return false;
        }
        if (i == 0) first = t.s;
        last = t.s;
      }
      return s < first - margin || s > last + margin;
    };
    Extended prevZ = lo, prevR = 0;
    bool prevKnown = false, found = false, exact = false;
    // The band's edge between a point inside it and one outside, closed in
    // on by halving: the state can lie between the last point of the scan
    // inside the band and its edge (Methanol's isentrope of s = -4.739
    // kJ/kg-K leaves the range near 421 MPa, its state at 411.8 MPa between
    // the scan's last point inside and the edge: 213).
    auto closeInOnEdge = [&](Extended in, Extended rIn, Extended out) {
      for (int n = 0; n < 60 && std::fabs(out - in) > 1e-12L; ++n) {
        const Extended m = (in + out) / 2;
        Extended r = 0;
        bool known = false;
        const int sm = side(m, r, known);
        if (Err.CalcErrorCode == kErrCancelled) return;
        if (sm == 2) {
          exact = true;
          return;
        }
        if (!known) {
          out = m;
          continue;
        }
        if ((r < 0) != (rIn < 0)) {
          lo = std::min(in, m), hi = std::max(in, m);
          rLo = in < m ? rIn : r, rHi = in < m ? r : rIn;
          knownLo = knownHi = found = true;
          return;
        }
        in = m, rIn = r;
      }
    };
    for (int k = 0; k <= kScan && !found && !exact; ++k) {
      const Extended z = lo + (hi - lo) * k / kScan;
      Extended r = 0;
      bool known = false;
      const int sz = outsideIsobar(z) ? 0 : side(z, r, known);
      if (Err.CalcErrorCode == kErrCancelled) return false;
      if (sz == 2) {
        st = best;
        return true;
      }
      if (known && prevKnown && (r < 0) != (prevR < 0)) {
        lo = prevZ, rLo = prevR, knownLo = true;
        hi = z, rHi = r, knownHi = true;
        found = true;
      } else if (k > 0 && known != prevKnown) {
        const Extended zIn = known ? z : prevZ, rIn = known ? r : prevR;
        closeInOnEdge(zIn, rIn, known ? prevZ : z);
        if (Err.CalcErrorCode == kErrCancelled) return false;
      }
      prevZ = z, prevR = r, prevKnown = known;
    }
    if (exact) {
      st = best;
      return true;
    }
    if (!found) return false;
  }
  // Illinois steps where both ends are known, halving otherwise.
  int lastSide = 0;
  for (int n = 0; n < 200 && hi - lo > 1e-12L; ++n) {
    Extended z = (lo + hi) / 2;
    if (knownLo && knownHi) z = (lo * rHi - hi * rLo) / (rHi - rLo);
    if (!(z > lo && z < hi)) z = (lo + hi) / 2;
    Extended r = 0;
    bool known = false;
    int sz = side(z, r, known);
    if (sz == 0 && Err.CalcErrorCode != kErrCancelled) {
      // A liquid whose isentrope meets its line lies in that band too:
      // stepped out of it towards the larger part of the bracket.
      const Extended out = 2 * std::log1p(1e-7L / std::exp(z));
      const Extended moved = hi - z > z - lo ? z + out : z - out;
      if (moved > lo && moved < hi) {
        z = moved;
        sz = side(z, r, known);
      }
    }
    if (sz == 0) return false;
    if (sz == 2 || (known && std::fabs(r) < 1e-12L * scale)) break;
    if (sz < 0) {
      lo = z, rLo = r, knownLo = known;
      if (lastSide < 0 && knownHi) rHi /= 2;
    } else {
      hi = z, rHi = r, knownHi = known;
      if (lastSide > 0 && knownLo) rLo /= 2;
    }
    lastSide = sz;
  }
  if (bestMiss < 0) return false;
  // The (P, s) routine meets s to 1E-7 only: Newton on both inputs takes a
  // single-phase state the rest of the way.
  st = best;
  if (std::fabs(st.x) == kVapourQuality) MeetInputs(f, y, given, cS, s, st);
  return InputMiss(f, st, y, given) <= kInputTolerance && InputMiss(f, st, cS, s) <= kInputTolerance;
}

// (h, s), (u, s) of a wet state as (T, v) gives it, by a walk on ln T
// along the dome, the quality at each T the one of the given s. A mixture's
// isentrope, whose wet states have ends at two temperatures, can leave the
// range where the (T, v) state of the same h and s lies inside it (Air_ha
// near its lowest temperature).
bool StateYSInDome(THighAccuracyFluid& f, int y, Extended given, Extended s,
                   THelmholtzState& st) {
  auto at = [&](Extended lnT) {
    TWalkPoint p;
    p.z = lnT;
    Err.CalcErrorCode = 0;
    const Extended T = std::exp(lnT);
    const TEnds e = SaturatedEnds(f, T);
    const Extended x = e.g.s > e.f.s ? (s - e.f.s) / (e.g.s - e.f.s) : -1;
    p.ok = Err.CalcErrorCode <= 0 && x >= 0 && x <= 1;
    if (p.ok) {
      // A mixture's wet state as (T, x) draws it, at the pressure of its
      // quality: (T, v) takes the dew pressure and mixes u, not h, which
      // gives another u by x (1 - x) (Pb - Pd) (vg - vf).
      p.state.T = T;
      if (f.SeparateDewLine) {
        p.state.x = x;
        StateTX(f, p.state);
      } else {
        p.state.v = e.f.v + x * (e.g.v - e.f.v);
        StateTV(f, p.state);
      }
      p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y)) && p.state.x >= 0 &&
             p.state.x <= 1;
    }
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    p.r = p.ok ? Field(p.state, y) - given : 0;
    return p;
  };
  const auto noDome = [](const TWalkPoint&, const TWalkPoint&, THelmholtzState&) { return false; };
  const Extended Thigh = std::min(f.MaxTemperature, f.CritTemperature * (1 - 1e-6L));
  if (!(Thigh > f.MinTemperature)) return false;
  THelmholtzState walked;
  if (!WalkForState(std::log(f.MinTemperature), std::log(Thigh), at, noDome, walked) ||
      !(InputMiss(f, walked, y, given) <= kInputTolerance) ||
      !(InputMiss(f, walked, cS, s) <= kInputTolerance))
    return false;
  st = walked;
  return true;
}

// A mixture's wet state is the lever rule between its ancillary ends at
// one temperature, and a liquid just above the bubble line (or a vapour
// just below the dew line) can have a volume inside them: such a wet state
// of the given h and s lies beside the single-phase state of the same
// values, which (T, P) at its own pressure names. Newton on both inputs from
// the end at the wet state's temperature finds that state, kept where the
// (T, P) search tells it on the side of the line it was started from.
bool SinglePhaseBesideTheLine(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                              const THelmholtzState& wet, THelmholtzState& st) {
  const Extended Tc = f.CritTemperature, tau = Tc / wet.T;
  for (int x = 0; x <= 1; ++x) {
    Err.CalcErrorCode = 0;
    const Extended rho = x == 0 ? f.EquilibriumLiquidDensity(wet.T) : f.EquilibriumVaporDensity(wet.T);
    THelmholtzState met;
    if (Err.CalcErrorCode > 0 || !(rho > 0) ||
        !StateFromPair(f, c1, y1, c2, y2, tau, f.CritVolume * rho, met))
      continue;
    if (!(met.T >= f.MinTemperature && met.T < Tc && met.P >= 1e-6L && met.P < f.CritPressure))
      continue;
    const TTPPhase phase = PhaseAtTP(f, met.T, met.P);
    if (Err.CalcErrorCode > 0 || phase.OnLine || phase.Liquid != (x == 0)) continue;
    // The engine's line: the equation's own where it has one.
    if (x == 0 ? met.P <= f.EquilibriumPressure(met.T, 0)
               : met.P >= f.EquilibriumPressure(met.T, 1))
      continue;
    // Newton can also meet the values on a branch of the equation that is
    // no state of (T, P) there.
    THelmholtzState tp;
    SolveHighAccuracyTP(f, met.T, met.P, tp);
    if (Err.CalcErrorCode > 0 || !(std::fabs(tp.v - met.v) <= 1e-6L * met.v)) continue;
    met.x = x == 0 ? kLiquidQuality : kVapourQuality;
    Field(met, c1) = y1;
    Field(met, c2) = y2;
    st = met;
    return true;
  }
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return false;
}

bool MixtureSinglePhaseYS(THighAccuracyFluid& f, int y, Extended given, Extended s,
                          const THelmholtzState& wet, THelmholtzState& st) {
  return SinglePhaseBesideTheLine(f, y, given, cS, s, wet, st);
}

void StateYSBySearch(THighAccuracyFluid& f, int y, THelmholtzState& st, Extended v0);
void StateYX(THighAccuracyFluid& f, int y, THelmholtzState& st);

// A saturated end's values, typed (h or u, s or v, or s and v): the liquid
// or vapour the searches meet beside it lies so close to the line that no
// single-phase state meets both to their precision (a liquid's u, s and v
// hardly move with its pressure), and the wet states of the dome beside it
// need a quality just below 0 or above 1. The end whose value of c2 is
// given, found along the line, answers where its value of c1 is given too.
bool SaturatedEndOfPair(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                        THelmholtzState& st) {
  for (int x = 0; x <= 1; ++x) {
    THelmholtzState along;
    Field(along, c2) = y2;
    along.x = x;
    Err.CalcErrorCode = 0;
    StateYX(f, c2, along);
    if (Err.CalcErrorCode == kErrCancelled) return false;
    THelmholtzState end;
    if (Err.CalcErrorCode > 0 || !EndWithValue(f, x, c2, y2, along.T, end)) continue;
    Field(end, c2) = y2;
    if (!(InputMiss(f, end, c1, y1) <= kInputTolerance)) continue;
    st = end;
    st.x = x;
    Field(st, c1) = y1;
    if (c1 == cH) st.u = st.h - st.P * st.v;
    if (c1 == cU) st.h = st.P * st.v + st.u;
    return true;
  }
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return false;
}

bool SaturatedEndOfHS(THighAccuracyFluid& f, int y, Extended given, Extended s,
                      THelmholtzState& st) {
  return SaturatedEndOfPair(f, y, given, cS, s, st);
}

// A wet state of the given h (or u) and s found along an isobar has the
// line's temperature from its pressure, which near a triple point is known
// only to 1E-3 K: its quality from s at that temperature then gives
// another h. Secant steps on T, the quality at each the one of s, take it
// to the temperature at which the lever rule gives both values. So too a
// state the search met to 1E-9 of the values alone, more than their typed
// digits: its quality was the volume's, not the one of s (R134a's liquid
// 0.05 % above its line at 213 K by (u, s): a wet state 2.6E-10 kJ/kg-K
// off s).
void MeetWetYS(THighAccuracyFluid& f, int y, Extended given, Extended s, THelmholtzState& st,
               bool atDewPressure = false) {
  const Extended scale = std::max(std::fabs(given), f.R() * f.CritTemperature);
  TEnds e;
  Extended q = 0;
  auto r = [&](Extended T) {
    e = SaturatedEnds(f, T);
    q = e.g.s > e.f.s ? (s - e.f.s) / (e.g.s - e.f.s) : 0;
    return Field(e.f, y) + q * (Field(e.g, y) - Field(e.f, y)) - given;
  };
  const THelmholtzState found = st;
  Extended t1 = st.T, r1 = r(t1);
  if (Err.CalcErrorCode > 0 || std::fabs(r1) <= 1e-13L * scale) {
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    return;
  }
  Extended t0 = t1 * (1 + 1e-7L), r0 = r(t0);
  for (int k = 0; k < 30 && Err.CalcErrorCode <= 0 && r1 != r0 && std::fabs(r1) > 1e-13L * scale;
       ++k) {
    const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
    if (!(t2 > 0 && t2 < f.CritTemperature) || (atDewPressure && !(t2 >= f.MinTemperature))) break;
    t0 = t1, r0 = r1;
    t1 = t2, r1 = r(t2);
  }
  if (Err.CalcErrorCode <= 0) r1 = r(t1);
  // An end's own values give a quality a rounding beyond it.
  if (q < 0 && q > -1e-9L) q = 0;
  if (q > 1 && q < 1 + 1e-9L) q = 1;
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) <= 1e-12L * scale) || q < 0 || q > 1) {
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    st = found;
    return;
  }
  Mix(e, q, atDewPressure ? e.g.P : f.EquilibriumPressure(t1, q), st);
  st.T = t1;
  st.s = s;
  Field(st, y) = given;
  if (y == cH) st.u = st.h - st.P * st.v;
  else st.h = st.P * st.v + st.u;
}

// (h, s), (u, s): a search on the volume over the (h, v) or (u, v) routine.
void StateYS(THighAccuracyFluid& f, int y, THelmholtzState& st, Extended v0) {
  const Extended given = Field(st, y), s = st.s;
  StateYSBySearch(f, y, st, v0);
  if (Err.CalcErrorCode > 0 || std::fabs(st.x) == kVapourQuality) return;
  if (!f.SeparateDewLine) return MeetWetYS(f, y, given, s, st);
  // Its u and s mix the ends' as (T, v) mixes them, at the dew pressure:
  // the search met u only to 1E-9 of itself, more than its typed digits
  // (Air_ha at 70.3 K, 5E-8 kJ/kg), and is taken to the rounding.
  if (y == cU) MeetWetYS(f, y, given, s, st, true);
  if (Err.CalcErrorCode == kErrCancelled) return;
  // A mixture's wet state of the volume search has both ends at its
  // temperature and the dew pressure, as (T, v) draws it: it can meet the
  // h and s of a bubble point at another temperature (Air_ha's at 65.1 K
  // from one at 63.0 K), whose own (T, x) values are not the inputs. A
  // saturated end whose own values they are answers.
  THelmholtzState end;
  if (SaturatedEndOfHS(f, y, given, s, end)) {
    st = end;
    return;
  }
  if (Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
  THelmholtzState single;
  if (MixtureSinglePhaseYS(f, y, given, s, st, single)) st = single;
  if (Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
}

// The single-phase state of the given h (or u) and s by Newton from (tau0,
// delta0), kept only where (T, P) at the state met finds that same state
// inside the range.
bool SinglePhaseYSFrom(THighAccuracyFluid& f, int y, Extended given, Extended s, Extended tau0,
                       Extended delta0, THelmholtzState& st) {
  THelmholtzState met;
  if (!StateFromPair(f, y, given, cS, s, tau0, delta0, met)) return false;
  if (!(met.T >= f.MinTemperature && met.T <= f.MaxTemperature && met.P >= 1e-6L &&
        met.P <= f.MaxPressure))
    return false;
  THelmholtzState tp;
  SolveHighAccuracyTP(f, met.T, met.P, tp);
  if (Err.CalcErrorCode > 0 || !(std::fabs(tp.v - met.v) <= 1e-6L * met.v)) return false;
  met.x = tp.x;
  st = met;
  return true;
}

// A compressed liquid's entropy lies close to the saturated liquid's at its
// temperature: Newton on both inputs from the ancillary saturated liquid of
// the given entropy meets it in a few steps, where the volume search from
// vc/2 fails after hundreds of trials and the isentrope is walked after it.
// Kept only where (T, P) at the state met finds that same state.
bool LiquidYSByNewton(THighAccuracyFluid& f, int y, Extended given, Extended s,
                      THelmholtzState& st) {
  const Extended Tc = f.CritTemperature, vc = f.CritVolume;
  auto sLiquid = [&](Extended T, Extended& delta) {
    delta = vc * f.AncillaryLiquidDensity(T);
    THelmholtzState q;
    SinglePhaseFromTV(f, delta, Tc / T, q);
    return q.s - s;
  };
  Extended a = f.MinTemperature, b = 0.98L * Tc, da = 0, db = 0;
  Extended ra = sLiquid(a, da), rb = sLiquid(b, db);
  if (Err.CalcErrorCode > 0 || !(rb > 0) || !std::isfinite(ra)) return false;
  Extended T = a, delta = da;
  // Illinois steps to a start within 1E-3 K; a liquid below the saturated
  // liquid's entropy at the lowest temperature starts from there.
  for (int k = 0, side = 0; ra < 0 && k < 60 && b - a > 1e-3L; ++k) {
    T = (a * rb - b * ra) / (rb - ra);
    if (!(T > a && T < b)) T = (a + b) / 2;
    const Extended r = sLiquid(T, delta);
    if (Err.CalcErrorCode > 0 || !std::isfinite(r)) return false;
    if (r < 0) {
      a = T, ra = r;
      if (side < 0) rb /= 2;
      side = -1;
    } else {
      b = T, rb = r;
      if (side > 0) ra /= 2;
      side = 1;
    }
  }
  return SinglePhaseYSFrom(f, y, given, s, Tc / T, delta, st);
}

// A gas's h lies close to the ideal gas's at its temperature, and its s
// falls with R ln(delta) from the ideal gas's at a low density: Newton on
// both inputs from there meets most gases in a few steps.
bool GasYSByNewton(THighAccuracyFluid& f, int y, Extended given, Extended s,
                   THelmholtzState& st) {
  const Extended Tc = f.CritTemperature, R = f.R();
  constexpr Extended kDilute = 1e-6L;
  THelmholtzState q;
  auto yIdeal = [&](Extended T) {
    SinglePhaseFromTV(f, kDilute, Tc / T, q);
    return Field(q, y) - given;
  };
  Extended t1 = std::max(f.MinTemperature, 0.9L * Tc), r1 = yIdeal(t1);
  Extended t0 = 1.01L * t1, r0 = yIdeal(t0);
  for (int k = 0; k < 30 && r1 != r0 && std::fabs(r1) > 1e-6L * R * Tc; ++k) {
    const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
    if (!(t2 > 0) || !std::isfinite(t2)) return false;
    t0 = t1, r0 = r1;
    t1 = t2, r1 = yIdeal(t2);
  }
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) <= 1e-6L * R * Tc) || t1 < f.MinTemperature) return false;
  const Extended delta = kDilute * std::exp((q.s - s) / R);
  if (!(delta > 0 && delta < 1) || !std::isfinite(delta)) return false;
  return SinglePhaseYSFrom(f, y, given, s, Tc / t1, delta, st);
}

// Newton on both inputs from the saturated liquid, then the dilute gas, of
// the given entropy meets most single-phase states in a few steps, where the
// volume search from vc/2 and the isentrope's after it take a thousand
// evaluations of the equation or more; a state it meets is kept only where
// (T, P) there gives it back, which (h, s) of a stable state is then (h
// rises with P at constant s). The searches answer the rest, and a
// mixture's: between its bubble and dew lines (T, P) gives the equation's
// root, which Newton meets for the values of a bubble point.
void StateYSBySearch(THighAccuracyFluid& f, int y, THelmholtzState& st, Extended v0) {
  if (!f.SeparateDewLine) {
    const int32_t pending = Err.CalcErrorCode;
    if (LiquidYSByNewton(f, y, Field(st, y), st.s, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = pending;
    if (GasYSByNewton(f, y, Field(st, y), st.s, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = pending;
  }
  const Extended given = Field(st, y), s = st.s;
  auto r = [&](Extended v) {
    st = THelmholtzState{};
    Field(st, y) = given;
    st.v = v;
    StateYV(f, y, st);
    return s - st.s;
  };
  const auto guard = [](Extended& z, Extended prev, int, Extended&) {
    if (z < 0) z = prev / 2;
  };
  const TSearch search = RunSearch(v0, 1.05L * v0, false, r, guard);
  // The volume search can settle on a state far outside the equation's
  // range (a liquid's h and s met again near 40 K): that is no answer.
  // A wet state met only to the search's 1E-7 may stand for a liquid just
  // beside the line, whose h and s differ from it by less; so may one on a
  // line below the range's pressures (Propane near its triple point), where
  // that liquid lies inside them.
  auto missed = [&] {
    return InputMiss(f, st, y, given) > kInputTolerance || InputMiss(f, st, cS, s) > kInputTolerance;
  };
  // A wet state inside the range met to the search's 1E-7 alone is taken to
  // the inputs along the line first (a vapour end near 222 K of n-Hexane
  // whose quality from s lies a rounding above 1 was refused).
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && std::fabs(st.x) != kVapourQuality &&
      !f.SeparateDewLine && st.P >= 1e-6L && st.T >= f.MinTemperature && missed())
    MeetWetYS(f, y, given, s, st);
  const bool wetMissed =
      Err.CalcErrorCode <= 0 && std::fabs(st.x) != kVapourQuality && (missed() || st.P < 1e-6L);
  // At a few kPa a liquid's u hardly moves with its pressure at constant s
  // (du = T ds - P dv): the volume search can stop at a liquid of another
  // pressure whose s misses by 1E-8, and Newton, whose Jacobian vanishes
  // with P, may not mend it. The isentrope's search on ln P does; else that
  // liquid stays the answer.
  bool singleMissed = false;
  THelmholtzState searched;
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && std::fabs(st.x) == kVapourQuality &&
      st.T >= f.MinTemperature && st.T <= f.MaxTemperature && missed()) {
    MeetInputs(f, y, given, cS, s, st);
    if (Err.CalcErrorCode == kErrCancelled) return;
    singleMissed = Err.CalcErrorCode <= 0 && missed();
    searched = st;
  }
  // So may a state it took for a saturated end, its volume within 1E-9 of
  // the end's: the end itself ((T, x) there) then misses them.
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && (st.x == 0 || st.x == 1) &&
      !f.SeparateDewLine && st.T >= f.MinTemperature && st.T < f.CritTemperature) {
    const TEnds e = SaturatedEnds(f, st.T);
    const THelmholtzState& end = st.x == 0 ? e.f : e.g;
    if (Err.CalcErrorCode == kErrCancelled) return;
    singleMissed = Err.CalcErrorCode <= 0 && (InputMiss(f, end, y, given) > kInputTolerance ||
                                              InputMiss(f, end, cS, s) > kInputTolerance);
    if (Err.CalcErrorCode > 0) Err.CalcErrorCode = 0;
    searched = st;
  }
  // A root of the equation beyond the line, which (T, P) there does not
  // give, is no state (n-Hexane's wet state of quality 0.04 at 0.992 Tc met
  // a liquid 0.45 K above the line's temperature of its pressure).
  bool beyondLine = false;
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && std::fabs(st.x) == kVapourQuality &&
      !f.SeparateDewLine && st.T < f.CritTemperature && st.P < f.CritPressure && st.P > 0) {
    const int32_t pending = Err.CalcErrorCode;
    const TTPPhase phase = PhaseAtTP(f, st.T, st.P);
    if (Err.CalcErrorCode == kErrCancelled) return;
    beyondLine = Err.CalcErrorCode <= 0 && !phase.OnLine && phase.Liquid != (st.x < 0);
    Err.CalcErrorCode = pending;
  }
  if (Err.CalcErrorCode > 0 || search.Steps > 50 || st.T < f.MinTemperature ||
      st.T > f.MaxTemperature || wetMissed || singleMissed || beyondLine) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    // A value beyond every corner of the range by the whole span between
    // them names no state: the walks below would take up to a second to
    // find none (Hydrogen at h = -1E7 kJ/kg), and the range is told after.
    if (!f.NoRangeCheck)
      for (const auto& [c, value] : {std::pair{y, given}, std::pair{cS, s}}) {
        Extended low = 0, high = 0;
        if (!CornerSpan(f, c, low, high)) {
          if (Err.CalcErrorCode == kErrCancelled) return;
          continue;
        }
        if (value < low - (high - low) || value > high + (high - low))
          return Fail(kErrHsInconsistent);
      }
    // From a volume of vc/2 the search misses most gases at low pressure
    // and many liquids; the isentrope finds them.
    Err.CalcErrorCode = 0;
    if (StateYSOnIsentrope(f, y, given, s, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (StateYSInDome(f, y, given, s, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (SaturatedEndOfHS(f, y, given, s, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (LiquidYSByNewton(f, y, given, s, st)) return;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    if (singleMissed)
      st = searched;
    else
      Fail(kErrHsInconsistent);
  }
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
    const int32_t pending = Err.CalcErrorCode;
    Extended t = 0;
    if (BracketOnTheLine(f, r, t))
      s.Z = t;
    else if (Err.CalcErrorCode != kErrCancelled)
      Err.CalcErrorCode = pending;
    if (Err.CalcErrorCode == kErrCancelled) return;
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

// A single-phase state from a search that stopped on a residual of 1E-7
// meets its inputs only to that: a liquid's pressure can then be off by a
// per cent. Newton on both inputs from there takes it to the precision of
// the forward call, where the state stays in the phase it was labelled.
bool MeetInputs(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                THelmholtzState& st) {
  if (Err.CalcErrorCode > 0 || std::fabs(st.x) != kVapourQuality || !(st.T > 0 && st.v > 0))
    return false;
  const Extended Tc = f.CritTemperature;
  THelmholtzState met;
  if (!StateFromPair(f, c1, y1, c2, y2, Tc / st.T, f.CritVolume / st.v, met)) return false;
  if (std::fabs(met.T - st.T) <= kMetTolerance * st.T &&
      std::fabs(met.P - st.P) <= kMetTolerance * std::fabs(st.P) &&
      InputMiss(f, st, c1, y1) <= kInputTolerance && InputMiss(f, st, c2, y2) <= kInputTolerance)
    return false;
  // A thin gas's energy hardly tells its pressure (Neon at 660 K from 1E-6
  // to 1E-4 kPa): Newton from a state inside the range's pressures may end
  // beyond them, and that state stands (140 for a state inside the range).
  if (!f.NoRangeCheck && WithinRangePressures(f, st.P) && !WithinRangePressures(f, met.P))
    return false;
  if (met.T < Tc && met.P < f.CritPressure) {
    const TTPPhase phase = PhaseAtTP(f, met.T, met.P);
    const bool unknown = Err.CalcErrorCode > 0;
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    // On the line (within 1E-7 kPa of it) either label holds.
    if (unknown) return false;
    if (!phase.OnLine && phase.Liquid != (st.x < 0)) return true;
  }
  met.x = st.x;
  Field(met, c1) = y1;
  Field(met, c2) = y2;
  st = met;
  return false;
}

void RunPairRoutine(THighAccuracyFluid& f, int c1, int c2, THelmholtzState& st, bool molar);

// A typed saturated end's value at T (or its h, u or s with its volume)
// lies a rounding beyond the end: the liquid (or vapour) that meets it lies
// within 1E-7 kPa of the line, where (T, P) tells no phase and calls the
// state at that pressure no liquid. Its neighbours inside the dome answer
// wet states: so does this one, the end itself.
void EndOnTheLine(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                  THelmholtzState& st) {
  if (Err.CalcErrorCode > 0 || std::fabs(st.x) != kVapourQuality || f.SeparateDewLine ||
      !(st.T < f.CritTemperature && st.P < f.CritPressure))
    return;
  const TTPPhase phase = PhaseAtTP(f, st.T, st.P);
  const bool unknown = Err.CalcErrorCode > 0;
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  if (unknown || !phase.OnLine) return;
  const Extended T = st.T;
  const TEnds e = SaturatedEnds(f, T);
  if (Err.CalcErrorCode > 0) {
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
    return;
  }
  const Extended x = st.x < 0 ? 0 : 1;
  st = x == 0 ? e.f : e.g;
  st.T = T;
  st.x = x;
  Field(st, c1) = y1;
  Field(st, c2) = y2;
  if (c1 == cH || c2 == cH) st.u = st.h - st.P * st.v;
  else st.h = st.P * st.v + st.u;
}

// Far denser than any liquid of its range an equation's pressure turns over
// and rises again (Methane's at 515 K reaches 50 MPa once more at 1667
// kg/m3, where its state at 50 MPa has 156): a volume that no state has can
// meet the other input there. A dense single-phase state found from a
// volume is a state only where (T, P) gives it back; one that (T, P) cannot
// tell is kept.
bool DenseRootIsNoState(THighAccuracyFluid& f, const THelmholtzState& st) {
  if (Err.CalcErrorCode > 0 || std::fabs(st.x) != kVapourQuality || !(st.v < f.CritVolume))
    return false;
  THelmholtzState tp;
  SolveHighAccuracyTP(f, st.T, st.P, tp);
  const bool told = Err.CalcErrorCode <= 0;
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return told && !(std::fabs(tp.v - st.v) <= 1e-3L * st.v);
}

void RunPair(THighAccuracyFluid& f, int c1, int c2, THelmholtzState& st, bool molar) {
  const Extended y1 = Field(st, c1), y2 = Field(st, c2);
  RunPairRoutine(f, c1, c2, st, molar);
  const bool exact = (c1 == cT && (c2 == cP || c2 == cV)) || c2 == cX || (c1 == cH && c2 == cU);
  const bool metBeyondLine = !exact && MeetInputs(f, c1, y1, c2, y2, st);
  // A liquid just above its line whose h (or u) and s tell its pressure
  // only in their tenth digit (R134a at 201 K, 0.05 % above the line, by
  // (u, s)): the search's state, 13 kPa off, missed s by 7E-10 of itself,
  // and Newton on both inputs met them beyond the line. The end meets them
  // more closely.
  const Extended stMiss = InputMiss(f, st, c1, y1) + InputMiss(f, st, c2, y2);
  const bool missed =
      InputMiss(f, st, c1, y1) > kInputTolerance || InputMiss(f, st, c2, y2) > kInputTolerance;
  if (c1 != cT && c1 != cP && (c2 == cS || c2 == cV) && Err.CalcErrorCode <= 0 &&
      std::fabs(st.x) == kVapourQuality && (missed || (metBeyondLine && stMiss > 1e-11L))) {
    const int32_t pending = Err.CalcErrorCode;
    THelmholtzState end;
    if (SaturatedEndOfPair(f, c1, y1, c2, y2, end) &&
        (missed || InputMiss(f, end, c1, y1) + InputMiss(f, end, c2, y2) < stMiss))
      st = end;
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = pending;
  }
  // And the other way about: a liquid just above its line (or a vapour just
  // below) has values a wet state at a quality of 1E-9 meets to the
  // searches' 1E-7, not to their rounding; (T, x) at the answer then gives
  // others. Newton from the end at its temperature meets that liquid.
  if (c1 != cT && c1 != cP && (c2 == cS || c2 == cV) && Err.CalcErrorCode <= 0 &&
      ((st.x >= 0 && st.x < 1e-6L) || (st.x > 1 - 1e-6L && st.x <= 1)) &&
      st.T < f.CritTemperature) {
    const int32_t pending = Err.CalcErrorCode;
    THelmholtzState forward;
    forward.T = st.T;
    forward.x = st.x;
    StateTX(f, forward);
    auto miss = [&](const THelmholtzState& q) {
      return InputMiss(f, q, c1, y1) + InputMiss(f, q, c2, y2);
    };
    const Extended wetMiss = miss(forward);
    if (Err.CalcErrorCode <= 0 && wetMiss > 1e-11L) {
      // Where Newton's Jacobian vanishes with P (u and s of a liquid at a
      // few kPa) the isentrope's search on ln P meets it. Kept where it
      // meets the inputs more closely than the wet state does.
      // A liquid within 1E-7 kPa of the line is none: (T, P) there tells no
      // phase.
      auto told = [&](const THelmholtzState& q) {
        THelmholtzState tp;
        SolveHighAccuracyTP(f, q.T, q.P, tp);
        return Err.CalcErrorCode <= 0 && std::fabs(tp.v - q.v) <= 1e-6L * q.v;
      };
      THelmholtzState single;
      if ((SinglePhaseBesideTheLine(f, c1, y1, c2, y2, st, single) ||
           (Err.CalcErrorCode != kErrCancelled && c2 == cS &&
            StateYSOnIsentrope(f, c1, y1, y2, single) && std::fabs(single.x) == kVapourQuality &&
            told(single))) &&
          miss(single) < wetMiss)
        st = single;
    }
    if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = pending;
  }
  // (T, v) of a liquid at a few mPa too: its volume hardly tells P, which
  // can then fall within the band; and (h, s), (u, s) of a saturated liquid
  // there (R123's 5E-7 K above its lowest temperature by (h, s): a liquid
  // 1.1E-8 kPa above the line, which (T, P) calls no liquid).
  if ((c1 == cT && (c2 == cH || c2 == cU)) || c2 == cV || (c2 == cS && c1 != cP))
    EndOnTheLine(f, c1, y1, c2, y2, st);
  // A liquid's h, u and s hardly tell its pressure at a few mPa: a wet
  // state beside the line below the range's pressures can meet them as
  // closely as the liquid inside it (Propane at 85.8 K and 1.8E-5 kPa by
  // (u, s): a wet state of quality 3E-11 at 1.9E-7 kPa, 140). The state of
  // s at the range's lowest pressure answers where it meets the other input.
  if (c2 == cS && (c1 == cH || c1 == cU) && !f.NoRangeCheck && Err.CalcErrorCode <= 0 &&
      st.P < 1e-6L * (1 - kResultSlack)) {
    const int32_t pending = Err.CalcErrorCode;
    THelmholtzState edge;
    edge.P = 1e-6L;
    edge.s = y2;
    StatePY(f, cS, edge);
    if (Err.CalcErrorCode <= 0 && std::fabs(edge.x) == kVapourQuality &&
        InputMiss(f, edge, c1, y1) <= kInputTolerance &&
        InputMiss(f, edge, cS, y2) <= kInputTolerance)
      st = edge;
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = pending;
  }
  if (c2 == cV && DenseRootIsNoState(f, st)) Fail(kErrPropertyNoConvergence);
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


void CheckResultRange(THighAccuracyFluid& f, const THelmholtzState& st) {
  if (st.T < f.MinTemperature * (1 - kResultSlack) || st.T > f.MaxTemperature * (1 + kResultSlack))
    SetTemperatureRangeError(f, Format4(st.T) + " K");
  else if (st.P < 1e-6L * (1 - kResultSlack) || st.P > f.MaxPressure * (1 + kResultSlack))
    SetPressureRangeError(f);
}

// After a failed search: a value of h, u, s or v beyond what the given
// pressure reaches between the temperature limits (all rise with T at
// constant P), or an s or v beyond what the given temperature reaches
// between the pressure limits (both fall with P at constant T), lies
// outside the range; anything else keeps the search's own error.
void CheckInputsBeyondEveryState(THighAccuracyFluid& f, int c1, int c2, THelmholtzState given);

void CheckInputsBeyondRange(THighAccuracyFluid& f, int c1, int c2, THelmholtzState given) {
  const bool byPressure = c1 == cP && c2 >= cH && c2 <= cV;
  const bool byTemperature = c1 == cT && (c2 == cS || c2 == cV);
  if (!byPressure && !byTemperature) return CheckInputsBeyondEveryState(f, c1, c2, given);
  const int32_t failed = Err.CalcErrorCode;
  const Extended y = Field(given, c2);
  THelmholtzState low, high;
  Err.CalcErrorCode = 0;
  if (byPressure) {
    SolveHighAccuracyTP(f, f.MinTemperature, given.P, low);
    if (Err.CalcErrorCode <= 0) SolveHighAccuracyTP(f, f.MaxTemperature, given.P, high);
  } else {
    SolveHighAccuracyTP(f, given.T, 1e-6L, high);
    if (Err.CalcErrorCode <= 0) SolveHighAccuracyTP(f, given.T, f.MaxPressure, low);
  }
  const bool edgesKnown = Err.CalcErrorCode <= 0;
  Err.CalcErrorCode = failed;
  if (!edgesKnown) return;
  const Extended yLow = Field(low, c2), yHigh = Field(high, c2);
  if (y >= yLow && y <= yHigh) return;
  if (byTemperature)
    SetPressureRangeError(f);
  else if (y < yLow)
    SetTemperatureRangeError(f, "below " + Format4(f.MinTemperature) + " K");
  else
    SetTemperatureRangeError(f, "above " + Format4(f.MaxTemperature) + " K");
}

// The other pairs: an enthalpy, energy, entropy or volume beyond what the
// corners of the range's temperatures and pressures span (with a tenth of
// the span to spare, as the extremes of a liquid's lie near, not at, the
// corners), or a volume at or below zero, names no state of the range. At a
// given temperature that is a pressure beyond the range; otherwise an
// energy or entropy is a temperature beyond it and a volume a pressure.
void CheckInputsBeyondEveryState(THighAccuracyFluid& f, int c1, int c2, THelmholtzState given) {
  const int32_t failed = Err.CalcErrorCode;
  if (failed == kErrQualityRange || failed == kErrCancelled) return;
  for (const int c : {c1, c2}) {
    if (c != cV && c != cH && c != cU && c != cS) continue;
    const Extended y = Field(given, c);
    if (c == cV && !(y > 0)) return SetPressureRangeError(f);
    Err.CalcErrorCode = 0;
    Extended low = 0, high = 0;
    const bool spanned = CornerSpan(f, c, low, high);
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = failed;
    if (!spanned) continue;
    const Extended spare = 0.1L * (high - low);
    if (y >= low - spare && y <= high + spare) continue;
    if (c1 == cT || c == cV)
      SetPressureRangeError(f);
    else if (y < low)
      SetTemperatureRangeError(f, "below " + Format4(f.MinTemperature) + " K");
    else
      SetTemperatureRangeError(f, "above " + Format4(f.MaxTemperature) + " K");
    return;
  }
}

}  // namespace

TLastState& HighAccuracyLastState() { return SubstanceContext.HighAccuracyLastState; }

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
  // A state found from other inputs answers only inside the range the
  // inputs of (T, P) must keep; where the search failed, inputs beyond the
  // range's edges are told as such.
  if (!NoRangeCheck && code1 >= cT && !(code1 == cT && code2 == cP) &&
      Err.CalcErrorCode != kErrCancelled) {
    if (Err.CalcErrorCode <= 0)
      CheckResultRange(*this, st);
    else if (Err.CalcErrorCode != kErrQualityRange)
      CheckInputsBeyondRange(*this, code1, code2, st0);
  }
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
