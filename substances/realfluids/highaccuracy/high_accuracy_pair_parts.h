// What the files of the high-accuracy pair solver share: the codes of the
// inputs, how far a state misses them, the saturated ends, the searches and
// walks, and the routines one pair's candidates call on another's.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/checked_math.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/basic/core/bracketed_root.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv::ha_pairs {

constexpr int cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;
constexpr Extended kTolerance = 1e-7L;

// A search that failed reports `code`, unless the user's Escape ended it:
// then the cancel stays the answer.
inline void Fail(int32_t code) {
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = code;
}

inline Extended& Field(THelmholtzState& st, int code) {
  switch (code) {
    case cT:
      return st.T;
    case cP:
      return st.P;
    case cH:
      return st.h;
    case cU:
      return st.u;
    case cS:
      return st.s;
    case cV:
      return st.v;
    default:
      return st.x;
  }
}

// The rounding of a search may leave a state on the range's edge a hair
// outside it.
constexpr Extended kResultSlack = 1e-6L;

// Within the range's pressures (from 1E-6 kPa to the fluid's highest), to
// the slack of a result.
inline bool WithinRangePressures(const THighAccuracyFluid& f, Extended P) {
  return P >= 1e-6L * (1 - kResultSlack) && P <= f.MaxPressure * (1 + kResultSlack);
}

// The top of the walks and searches over ln P: a state at the highest
// pressure itself, whose typed value is met there only to its rounding, is
// bracketed only from a little above it (within the slack of the result's
// range check).
inline Extended LnPressureCeiling(THighAccuracyFluid& f) {
  return std::log(f.MaxPressure * (1 + kResultSlack / 2));
}

// An input met within this of itself (on InputMiss's scale) is met.
constexpr Extended kInputTolerance = 1e-9L;

// How far a state's own value of an input lies from it, on the input's
// scale: relative for T, P and v, for energies and entropy against the
// larger of the value and R Tc (R).
inline Extended InputMiss(THighAccuracyFluid& f, THelmholtzState st, int code, Extended y) {
  const Extended d = std::fabs(Field(st, code) - y);
  if (code == cH || code == cU) return d / std::max(std::fabs(y), f.R() * f.CritTemperature);
  if (code == cS) return d / std::max(std::fabs(y), f.R());
  return d / std::fabs(y);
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

inline constexpr auto kNoGuard = [](Extended&, Extended, int, Extended&) {};

// The saturated ends at T from the ancillary volumes.
struct TEnds {
  THelmholtzState f, g;
};

inline TEnds SaturatedEnds(THighAccuracyFluid& f, Extended T) {
  TEnds e;
  const Extended tau = f.CritTemperature / T;
  StateFromTV(f, f.CritVolume * f.EquilibriumLiquidDensity(T), tau, e.f);
  StateFromTV(f, f.CritVolume * f.EquilibriumVaporDensity(T), tau, e.g);
  return e;
}

// Quality of a (T, v) state from the ancillary volumes at T.
inline Extended QualityOfTV(THighAccuracyFluid& f, Extended T, Extended v) {
  if (T > f.CritTemperature) return 100;
  const Extended vf = 1 / f.EquilibriumLiquidDensity(T), vg = 1 / f.EquilibriumVaporDensity(T);
  if (v < vf) return -100;
  if (v <= vg) return vg > vf ? (v - vf) / (vg - vf) : 1.0L;
  return 100;
}

// Fills the two-phase state of quality x between the ends; `given` is the
// code whose value the caller keeps, `keepU` says which energy is derived.
inline void Mix(const TEnds& e, Extended x, Extended P, THelmholtzState& st) {
  st.x = x;
  st.P = P;
  st.v = e.f.v + x * (e.g.v - e.f.v);
  st.h = e.f.h + x * (e.g.h - e.f.h);
  st.u = e.f.u + x * (e.g.u - e.f.u);
  st.s = e.f.s + x * (e.g.s - e.f.s);
}

// One (T, P) state of a walk along an isotherm (z = ln P) or an isobar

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
  for (int n = 0;
       n < 100 && std::fabs(hi.z - lo.z) > 1e-13L * std::max<Extended>(1, std::fabs(lo.z)); ++n) {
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
      for (int k = 0;
           k < 64 && std::fabs(b.z - a.z) > 1e-13L * std::max<Extended>(1, std::fabs(a.z)); ++k) {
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

// The phase at (T, P) as the (T, P) search tells it.
struct TTPPhase {
  bool NearSaturation = false, ClearVapour = false;
  bool OnLine = false;  // within 1E-7 kPa of the saturation pressure
  bool Liquid = false;
};
TTPPhase PhaseAtTP(THighAccuracyFluid& f, Extended T, Extended P);

// The walk's point z at (T, P): the state there and its miss of `given` in y.
TWalkPoint PointAtTP(THighAccuracyFluid& f, int y, Extended given, Extended z, Extended T,
                     Extended P);

// The pairs' searches (high_accuracy_solver.cpp, and for (h, s), (u, s)
// high_accuracy_entropy_pairs.cpp) on the working state.
void StateTV(THighAccuracyFluid& f, THelmholtzState& st);
void StateTX(THighAccuracyFluid& f, THelmholtzState& st);
void StatePY(THighAccuracyFluid& f, int y, THelmholtzState& st);
void StateYX(THighAccuracyFluid& f, int y, THelmholtzState& st);
void StateYV(THighAccuracyFluid& f, int y, THelmholtzState& st);
void StateYS(THighAccuracyFluid& f, int y, THelmholtzState& st, Extended v0);
bool StateYSOnIsentrope(THighAccuracyFluid& f, int y, Extended given, Extended s,
                        THelmholtzState& st);
bool EndWithValue(THighAccuracyFluid& f, int x, int y, Extended given, Extended Ts,
                  THelmholtzState& end);
// The search of the pair (c1, c2), whatever its row of candidates.
void RunPairRoutine(THighAccuracyFluid& f, int c1, int c2, THelmholtzState& st, bool molar);

// The candidates and the check (high_accuracy_candidates.cpp).
bool CornerSpan(THighAccuracyFluid& f, int c, Extended& low, Extended& high);
bool MeetInputs(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                THelmholtzState& st);
bool SinglePhaseBesideTheLine(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                              const THelmholtzState& wet, THelmholtzState& st);
bool SaturatedEndOfPair(THighAccuracyFluid& f, int c1, Extended y1, int c2, Extended y2,
                        THelmholtzState& st);
// The pair's search, then the candidates its row of the pair table lists.
void RunPair(THighAccuracyFluid& f, int c1, int c2, THelmholtzState& st, bool molar);
// Why a pair's state was refused, in the range's words where its inputs or
// its state lie beyond the range; the search's own error otherwise.
void ExplainRefusal(THighAccuracyFluid& f, int c1, int c2, const THelmholtzState& given,
                    const THelmholtzState& st);

}  // namespace kyv::ha_pairs
