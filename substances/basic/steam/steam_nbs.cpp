// "Steam", "Steam_NBS" and "R718": states from any two of T, P, h, u, s, v
// and x on the Haar-Gallagher-Kell equation.

#include "substances/basic/steam/steam_nbs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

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
#include "substances/basic/steam/hgk_core.h"
#include "substances/basic/steam/iaps85_transport.h"

namespace kyv {

namespace {

constexpr int32_t kContextTwoPhase = 144;

constexpr Extended kTCrit = 647.134L;
constexpr Extended kTMaxHGK = 2500, kPMaxHGK = 3000000;  // K, kPa
constexpr Extended kTMinIce = 100;                        // K

// Codes 1 T .. 7 x; the working state holds them at code - 1.
constexpr int cT = 1, cP = 2, cH = 3, cU = 4, cS = 5, cV = 6, cX = 7;

struct TWork {
  Extended z[7] = {};  // T, P, h, u, s, v, x
  Extended& operator[](int code) { return z[code - 1]; }
};
TWork W;
// The substance being solved is "Ice" (the solid below 273.15 K).
bool IceMode = false;
// Of two liquids with one volume (below the density maximum), the P-v
// routine takes the warmer unless an outer search asks for the colder.
bool ColdLiquidFirst = false;
constexpr Extended kTriple = 273.15L;

Extended SatValue(const TSaturatedStates& s, int code, bool vapour) {
  switch (code) {
    case cH: return vapour ? s.hg : s.hf;
    case cU: return vapour ? s.ug : s.uf;
    case cS: return vapour ? s.sg : s.sf;
    default: return vapour ? s.vg : s.vf;
  }
}

// h, s and v by the quality, then the energy not given from P v.
void FillByQuality(const TSaturatedStates& s, Extended x, int given) {
  for (int c : {cH, cS, cV})
    if (c != given) W[c] = SatValue(s, c, false) + x * (SatValue(s, c, true) - SatValue(s, c, false));
  if (given == cU)
    W[cH] = W[cU] + W[cP] * W[cV];
  else
    W[cU] = W[cH] - W[cP] * W[cV];
  W[cX] = x;
}

// The end of the saturation line (0 the liquid, 1 the vapour) that `given`
// lies within 1E-6 of, or -1; asked where no single phase has the value.
// A saturated end's value printed to 12 digits and typed back may fall a
// hair outside the line, and the single phase at the line misses the
// saturated end's values by the tolerance of its density solution (1E-7 of
// a vapour's volume near the critical point): a value between the two has
// no state but the end.
int SaturatedEndOf(const TSaturatedStates& s, int code, Extended given) {
  const Extended floor = code == cV ? 0 : 1e-3L;
  for (int end : {0, 1}) {
    const Extended y = SatValue(s, code, end == 1);
    if (std::fabs(given - y) <= 1e-6L * std::max(std::fabs(y), floor)) return end;
  }
  return -1;
}

// The secant search of every iterative pair routine: returns false (with
// message 210 unless `failCode` says otherwise) when it needed 20 steps.
struct TSearch {
  Extended a = 0, b = 0;
  int maxEvaluations = 20;
  int minSteps = 0;
  bool stopOnPositiveOnly = false;
  bool halveWhileNotBelow = false;
  std::function<void(Extended&, Extended, int)> adjust;  // (estimate, previous, counter)
};

struct TSearchResult {
  Extended x = 0;
  int counter = 0;
};

TSearchResult RunSearch(const TSearch& sp, const std::function<Extended(Extended)>& f) {
  bool bisected = false;
  Extended fNeg = 0, xNeg = 0, fPos = 0, xPos = 0;
  Extended xPrev = sp.a, fPrev = f(sp.a);
  Extended x = sp.b, fx = f(sp.b);
  int counter = 0;
  auto errorStops = [&] { return sp.stopOnPositiveOnly ? Err.CalcErrorCode > 0 : Err.CalcErrorCode != 0; };
  while (!errorStops()) {
    ++counter;
    const Extended xp = x, fp = fx;
    SecantStep(counter, x, fx, bisected, fNeg, xNeg, fPos, xPos, fPrev, xPrev);
    if (sp.adjust) sp.adjust(x, xp, counter);
    fx = f(x);
    for (int k = 1; k < sp.maxEvaluations && !errorStops() &&
                    (sp.halveWhileNotBelow ? std::fabs(fx) >= std::fabs(fp) : std::fabs(fx) > std::fabs(fp));
         ++k) {
      x = xp + (x - xp) / 2;
      fx = f(x);
    }
    xPrev = xp;
    fPrev = fp;
    if (!((std::fabs(fx) >= 1e-7L || counter <= sp.minSteps) && counter <= 20)) break;
  }
  return {x, counter};
}

bool Saturated(Extended t, TSaturatedStates& s) {
  SaturatedStatesNBS(t, s);
  return Err.CalcErrorCode <= 0;
}

// The lowest pressure (kPa) searched for a state, and served: the
// equation's density solution fails not far below it.
constexpr Extended kPFloor = 1e-10L;

// Scans f over [from, to] in `steps` equal steps of ln x, starting at
// `from`, and solves within the first interval where f changes sign; the
// end where the scan starts is the one nearer the saturation line, so of two
// states with the same inputs the nearer is taken. False when f keeps its
// sign (no state there) or an evaluation fails.
bool ScanLog(const std::function<Extended(Extended)>& f, Extended from, Extended to, int steps, Extended& root) {
  const Extended ratio = std::pow(to / from, 1.0L / steps);
  Extended x0 = from, f0 = f(x0);
  if (Err.CalcErrorCode > 0) return false;
  if (f0 == 0) {
    root = x0;
    return true;
  }
  for (int k = 1; k <= steps; ++k) {
    const Extended x1 = k == steps ? to : x0 * ratio;
    const Extended f1 = f(x1);
    if (Err.CalcErrorCode > 0) return false;
    if ((f1 > 0) != (f0 > 0) || f1 == 0) {
      auto g = [&](Extended lnx) { return f(std::exp(lnx)); };
      Extended lnRoot;
      if (!SolveBracketed(g, std::log(x0), f0, std::log(x1), f1, lnRoot)) return false;
      root = std::exp(lnRoot);
      return true;
    }
    x0 = x1;
    f0 = f1;
  }
  return false;
}

// The outer searches over pressure: f may have no value where the inner
// routine names no state; the first change of sign between two values found
// is solved.
bool ScanOuter(const std::function<Extended(Extended)>& f, Extended& root) {
  constexpr int kSteps = 48;
  const Extended ratio = std::pow(kPMaxHGK / kPFloor, 1.0L / kSteps);
  auto solve = [&](Extended xa, Extended fa, Extended xb, Extended fb) {
    auto g = [&](Extended lnx) { return f(std::exp(lnx)); };
    Extended lnRoot;
    if (!SolveBracketed(g, std::log(xa), fa, std::log(xb), fb, lnRoot)) return false;
    root = std::exp(lnRoot);
    return true;
  };
  Extended xPrev = 0, fPrev = std::numeric_limits<Extended>::quiet_NaN();
  Extended x = kPFloor;
  for (int k = 0; k <= kSteps; ++k, x *= ratio) {
    const Extended x1 = k == kSteps ? kPMaxHGK : x;
    const Extended f1 = f(x1);
    if (f1 == 0) {
      root = x1;
      return true;
    }
    if (k > 0 && std::isnan(f1) != std::isnan(fPrev)) {
      // The states end inside this step: close in on the edge from the side
      // that has values; a change of sign on the way is the root.
      Extended in = std::isnan(f1) ? xPrev : x1, out = std::isnan(f1) ? x1 : xPrev;
      const Extended fIn = std::isnan(f1) ? fPrev : f1;
      for (int j = 0; j < 40; ++j) {
        const Extended mid = std::sqrt(in * out);
        const Extended fm = f(mid);
        if (std::isnan(fm)) {
          out = mid;
          continue;
        }
        if ((fm > 0) != (fIn > 0)) return solve(mid, fm, in, fIn);
        in = mid;
      }
    }
    if (!std::isnan(f1) && !std::isnan(fPrev) && (f1 > 0) != (fPrev > 0)) return solve(xPrev, fPrev, x1, f1);
    xPrev = x1;
    fPrev = f1;
  }
  return false;
}

// True when x is the root of f to within a relative 1e-7 (a tenth of what
// a state's inputs are held to): the step that a slope taken beside x would
// still make is that small. The slope spans a step well above the noise of
// the equation's density solution, which a liquid's entropy or enthalpy
// hardly exceeds over a small change of P. It is taken on the side `away`
// points to (+1 or -1), and on the other where that side's state lies
// across the saturation line: the other phase gives the slope of a jump or
// a kink, which passed roots far short of the state (a vapour 1E-6 of P off
// its dew point). Within a step of the line on both sides it holds nothing:
// the bracketed search settles such a root. Where the root holds but f
// still misses the given value by more than 1E-9 of `scale` (a vapour's
// volume near the critical point, which a step of 1E-7 in T moves by 3E-6),
// secant steps on that slope take x closer; the working state is that of x.
bool RootHolds(const std::function<Extended(Extended)>& f, Extended& x, int away, Extended scale) {
  auto phase = [] { return W[cX] < 0 ? -1 : W[cX] > 1 ? 1 : 0; };
  Extended dx = away * 1e-5L * std::fabs(x);
  Extended f1 = f(x + dx);
  const int phase1 = phase();
  Extended f0 = f(x);  // last, so the working state is that of x
  if (Err.CalcErrorCode > 0 || !std::isfinite(f0) || !std::isfinite(f1)) return false;
  if (f0 == 0) return true;
  const int phase0 = phase();
  if (phase1 != phase0) {
    dx = -dx;
    f1 = f(x + dx);
    const bool crossed = phase() != phase0;
    f0 = f(x);
    if (crossed || Err.CalcErrorCode > 0 || !std::isfinite(f0) || !std::isfinite(f1)) return false;
  }
  const Extended slope = (f1 - f0) / dx;
  if (!(slope != 0) || !(std::fabs(f0 / slope) <= 1e-7L * std::fabs(x))) return false;
  for (int k = 0; k < 3 && std::fabs(f0) > 1e-9L * scale; ++k) {
    const Extended next = x - f0 / slope;
    const Extended fn = f(next);
    if (Err.CalcErrorCode > 0 || !std::isfinite(fn) || !(std::fabs(fn) < std::fabs(f0)) || phase() != phase0) {
      Err.CalcErrorCode = 0;
      f(x);
      return Err.CalcErrorCode <= 0;
    }
    x = next;
    f0 = fn;
  }
  return true;
}

// The size of a given value of property `code` that its search is held to.
Extended ValueScale(int code, Extended given) {
  return std::max(std::fabs(given), code == cV ? Extended(0) : 1e-3L);
}

// The working state of x after a bracketed search: f evaluated there last.
// A bracket that closed on a jump of f (between liquid and ice, or the two
// sides of the saturation line) holds no root: f there is far from zero.
bool Settle(const std::function<Extended(Extended)>& f, Extended x, Extended given) {
  const Extended r = f(x);
  return Err.CalcErrorCode <= 0 && std::fabs(r) <= 1e-6L * std::max<Extended>(std::fabs(given), 1e-2L);
}

// Stores a single-phase evaluation except the given property.
Extended SinglePhase(Extended p, Extended t, int given) {
  Extended z[7];
  z[cT - 1] = t;
  z[cP - 1] = p;
  SinglePhaseStateNBS(p, t, z[cU - 1], z[cH - 1], z[cS - 1], z[cV - 1], z[cX - 1], IceMode);
  for (int c : {cH, cU, cS, cV, cX})
    if (c != given) W[c] = z[c - 1];
  return z[given - 1];
}

void StateTP() {
  SinglePhaseStateNBS(W[cP], W[cT], W[cU], W[cH], W[cS], W[cV], W[cX], IceMode);
  // Ice below its sublimation pressure is at that pressure.
  if (IceMode && W[cT] < kTriple) W[cP] = std::max(W[cP], 1000 * SaturationPressureNBS(W[cT]));
}

// The pressure between pLow and pHigh where f = given - h crosses zero on
// the low side of h's least value along the isotherm; false where h stays
// above the given value.
bool LiquidOfLeastEnthalpy(const std::function<Extended(Extended)>& f, Extended pLow, Extended pHigh,
                           Extended& root) {
  TGolden g{std::log(pLow), std::log(pHigh)};
  GoldenSection(
      [&](Extended z) { return f(std::exp(z)); }, g, [](Extended fc, Extended fd) { return fc > fd; }, 1e-13L,
      [](const TGolden&) { return false; }, [] { return Err.CalcErrorCode > 0; });
  if (Err.CalcErrorCode > 0) return false;
  const Extended least = std::exp(g.Fc > g.Fd ? g.C : g.D);
  const Extended top = f(least);
  if (Err.CalcErrorCode > 0 || !(top >= 0)) return false;
  if (top == 0) {
    root = least;
    return true;
  }
  return ScanLog(f, pLow, least, 60, root);
}

void StateTY(int y) {
  const Extended t = W[cT], given = W[y];
  Extended a;
  // Where a single phase is searched: the vapour below the saturation
  // pressure, the liquid above it, or every pressure above Tc.
  Extended pLow = kPFloor, pHigh = kPMaxHGK;
  bool liquidSide = false;
  TSaturatedStates s;
  int end = -1;
  if (t > kTCrit) {
    a = 500;
  } else {
    if (!Saturated(t, s)) return;
    end = SaturatedEndOf(s, y, given);
    W[cP] = s.P;
    const Extended yf = SatValue(s, y, false), yg = SatValue(s, y, true);
    if (yf <= given && given <= yg) {
      FillByQuality(s, (given - yf) / (yg - yf), y);
      return;
    }
    if (given > yg) {
      a = 0.9L * s.P;
      pHigh = s.P * (1 - 1e-9L);
    } else {
      a = 5 * s.P;
      pLow = s.P * (1 + 1e-9L);
      liquidSide = true;
    }
  }
  auto f = [&](Extended p) { return given - SinglePhase(p, t, y); };
  // The compressed liquid's enthalpy falls below the saturated liquid's
  // only where the liquid expands strongly; the search alone finds it.
  if (!(liquidSide && y == cH)) {
    TSearch sp;
    sp.a = a;
    sp.b = 1.01L * a;
    if (y == cV) sp.minSteps = 3;
    const auto r = RunSearch(sp, f);
    Extended root = r.x;
    if (r.counter < 20 && Err.CalcErrorCode <= 0 && r.x > 0 &&
        RootHolds(f, root, liquidSide || t > kTCrit ? 1 : -1, ValueScale(y, given))) {
      W[cP] = root;
      return;
    }
  }
  // The secant from the start failed or stopped short of the state: search
  // the phase's whole range of pressure from the saturation line outward.
  const int32_t failed = Err.CalcErrorCode;
  Err.CalcErrorCode = 0;
  Extended p;
  // Above Tc the gas's own root is the one from low pressures up (the
  // isotherm's enthalpy comes back at thousands of MPa).
  const bool found = liquidSide || t > kTCrit ? ScanLog(f, pLow, pHigh, 60, p) : ScanLog(f, pHigh, pLow, 60, p);
  if (found && Err.CalcErrorCode <= 0 && Settle(f, p, given) && (t > kTCrit || (W[cX] < 0) == liquidSide)) {
    W[cP] = p;
    return;
  }
  if (Err.CalcErrorCode > 0) return;
  // A hot liquid's enthalpy falls with P to a least value (where T times
  // the expansivity is 1) and rises again: an h just above that value
  // crosses it twice within one step of the scan. The least value, by
  // golden section on ln P, brackets the crossing nearer the line.
  if (liquidSide && y == cH && !found && LiquidOfLeastEnthalpy(f, pLow, pHigh, p) &&
      Settle(f, p, given) && (W[cX] < 0) == liquidSide) {
    W[cP] = p;
    return;
  }
  if (Err.CalcErrorCode > 0) return;
  if (end >= 0) {
    W[cP] = s.P;
    FillByQuality(s, end, y);
    return;
  }
  if (liquidSide && y == cH)
    Err.CalcErrorCode = kErrBelowLiquid;
  else if (!found && liquidSide)
    SetError(kErrPressureRange, "P <= 3000 MPa");
  else if (!found)
    SetError(kErrPressureRange, "P >= 1E-10 kPa");
  else
    Err.CalcErrorCode = failed > 0 ? failed : kErrPropertyNoConvergence;
}

// The saturation temperature at p (kPa) and the saturated states there. The
// vapour-pressure correlation only starts it: the temperature is the one
// whose phase equilibrium on the equation gives p, so that a wet state and
// the single phases beside it agree. Below 100 K no state is served.
bool SaturationAtPressure(Extended p, Extended& ts, TSaturatedStates& s) {
  if (p < 1000 * SaturationPressureNBS(kTMinIce)) {
    SetError(kErrTemperatureRange, "T >= 100 K", "below 100 K", "");
    return false;
  }
  ts = SaturationTemperatureNBS(p);
  if (Err.CalcErrorCode > 0 || !Saturated(ts, s)) return false;
  for (int i = 0; i < 10 && ts >= kTriple && std::fabs(s.P - p) > 1e-14L * p; ++i) {
    const Extended slope = (s.sg - s.sf) / (s.vg - s.vf);  // Clapeyron, kPa/K
    if (!(slope > 0)) break;
    const Extended next = std::clamp(ts - (s.P - p) / slope, kTriple, kTCrit);
    if (next == ts) break;
    ts = next;
    if (!Saturated(ts, s)) return false;
  }
  return true;
}

void StatePY(int y) {
  const Extended p = W[cP], given = W[y];
  Extended a;
  Extended tLow = kTriple, tHigh = kTMaxHGK;
  bool liquidSide = false, twoSided = true;
  Extended ts = 0;
  TSaturatedStates s;
  int end = -1;
  if (p >= 22050 || p < 1000 * SaturationPressureNBS(kTMinIce)) {
    // Above the critical pressure, or below any sublimation pressure of the
    // range: one phase at every temperature.
    a = 400;
  } else {
    if (!SaturationAtPressure(p, ts, s)) return;
    end = SaturatedEndOf(s, y, given);
    const Extended yf = SatValue(s, y, false), yg = SatValue(s, y, true);
    if (yf <= given && given <= yg) {
      W[cT] = ts;
      FillByQuality(s, (given - yf) / (yg - yf), y);
      return;
    }
    a = given > yg ? 1.1L * ts : 0.95L * ts;
    liquidSide = given < yf;
    twoSided = false;
    if (ts < kTriple) tLow = kTMinIce;  // the solid below the triple point
    if (liquidSide)
      tHigh = ts * (1 - 1e-12L);
    else
      tLow = ts * (1 + 1e-12L);
  }
  auto f = [&](Extended t) {
    W[cT] = t;
    return given - SinglePhase(p, t, y);
  };
  TSearch sp;
  sp.a = a;
  sp.b = 1.01L * a;
  const auto r = ColdLiquidFirst && liquidSide ? TSearchResult{a, 20} : RunSearch(sp, f);
  Extended root = r.x;
  if (r.counter < 20 && Err.CalcErrorCode <= 0 && RootHolds(f, root, liquidSide ? -1 : 1, ValueScale(y, given))) {
    W[cT] = root;
    return;
  }
  if (IceMode) {
    if (r.counter >= 20 && Err.CalcErrorCode <= 0) Err.CalcErrorCode = kErrPropertyNoConvergence;
    if (Err.CalcErrorCode <= 0) {
      W[cT] = r.x;
      return;
    }
    // A property below the solid's at the bottom of its range names no
    // state: said with the range, not with the fault the secant ran into
    // there (the logarithm of a negative temperature).
    const int32_t failed = Err.CalcErrorCode;
    Err.CalcErrorCode = 0;
    const Extended atBottom = f(kTMinIce);
    if (Err.CalcErrorCode <= 0 && atBottom < 0)
      SetError(kErrTemperatureRange, "T >= 100 K", "below 100 K", "");
    else
      Err.CalcErrorCode = failed;
    return;
  }
  // The secant from the start failed or stopped short: search the phase's
  // temperatures from the saturation line outward (the liquid's from the
  // line down, so of two liquids with one volume the warmer is taken).
  const int32_t failed = Err.CalcErrorCode;
  Err.CalcErrorCode = 0;
  Extended t;
  bool found = liquidSide && !ColdLiquidFirst ? ScanLog(f, tHigh, tLow, 40, t)
                                              : ScanLog(f, tLow, tHigh, 40, t);
  // Near the density maximum (4 C) the liquid's volume at P passes a
  // minimum: both temperatures of a volume just above it can lie within
  // one step of the scan. The minimum splits them.
  if (!found && liquidSide && y == cV && Err.CalcErrorCode <= 0 && tLow < 300 && tHigh > tLow) {
    Extended lo = tLow, hi = std::min<Extended>(tHigh, 300);
    constexpr Extended kGolden = 0.381966011250105151795L;
    for (int i = 0; i < 80 && Err.CalcErrorCode <= 0 && hi - lo > 1e-9L; ++i) {
      const Extended m1 = lo + kGolden * (hi - lo), m2 = hi - kGolden * (hi - lo);
      if (f(m1) > f(m2))
        hi = m2;
      else
        lo = m1;
    }
    const Extended tMin = (lo + hi) / 2, fMin = f(tMin);
    if (Err.CalcErrorCode <= 0 && fMin > 0) {
      const Extended end = ColdLiquidFirst ? tLow : std::min<Extended>(tHigh, 300);
      const Extended fEnd = f(end);
      if (Err.CalcErrorCode <= 0 && fEnd < 0) found = SolveBracketed(f, tMin, fMin, end, fEnd, t);
    }
  }
  if (found && Err.CalcErrorCode <= 0 && Settle(f, t, given) && (twoSided || (W[cX] < 0) == liquidSide)) {
    W[cT] = t;
    return;
  }
  if (Err.CalcErrorCode > 0) return;
  if (end >= 0) {
    W[cT] = ts;
    FillByQuality(s, end, y);
    return;
  }
  // No temperature of the range gives the property at P: beyond its top
  // when the hottest state falls short of it, else below its bottom.
  const Extended atTop = f(tHigh);
  if (Err.CalcErrorCode > 0) return;
  if (!found && !liquidSide && atTop > 0)
    SetError(kErrTemperatureRange, "T <= 2500 K", "above 2500 K", "");
  else if (!found)
    SetError(kErrTemperatureRange, "T >= 100 K", "below 100 K", "");
  else
    Err.CalcErrorCode = failed > 0 ? failed : kErrPropertyNoConvergence;
}

void StateTX() {
  if (W[cT] > 647.134001L) {
    Err.CalcErrorCode = kErrAboveCritical;
    return;
  }
  if (W[cX] < 0 || W[cX] > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  // At the triple point the quality runs between the solid and the vapour
  // for "Ice" and between the liquid and the vapour for "Steam_NBS".
  const bool triple = std::fabs(W[cT] - kTriple) < 1e-6L;
  TSaturatedStates s;
  if (!Saturated(triple ? (IceMode ? 273.149999L : 273.150001L) : W[cT], s)) return;
  if (triple) W[cT] = kTriple;
  W[cP] = s.P;
  FillByQuality(s, W[cX], cX);
}

void StatePX() {
  if (W[cP] > 22064) {
    Err.CalcErrorCode = kErrAboveCritical;
    return;
  }
  if (W[cX] < 0 || W[cX] > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  TSaturatedStates s;
  if (!SaturationAtPressure(W[cP], W[cT], s)) return;
  FillByQuality(s, W[cX], cX);
}

// A liquid within a few tenths of a kelvin of the triple point with a
// volume below the least of low pressures: its colder twin exists only over
// a band of pressures narrower than a step of the scan in P. Along T from
// the triple point to the density maximum each volume has one compressed
// liquid, and the other property (z) is met there.
bool ColdLiquidAlongT(const TWork& given, int z) {
  const Extended v = given.z[cV - 1];
  auto h = [&](Extended t) {
    // The liquid's volume is nearly linear in P: a few secant steps.
    W = given;
    W[cT] = t;
    TErrorProbe probe;
    Extended p0 = 1000, p1 = 3000;
    Extended f0 = v - SinglePhase(p0, t, cV), f1 = v - SinglePhase(p1, t, cV);
    for (int k = 0; k < 30 && Err.CalcErrorCode <= 0 && f1 != f0 && std::fabs(f1) > 1e-14L * v;
         ++k) {
      const Extended p2 = std::clamp(p1 - f1 * (p1 - p0) / (f1 - f0), Extended(1), kPMaxHGK);
      p0 = p1, f0 = f1;
      p1 = p2, f1 = v - SinglePhase(p1, t, cV);
    }
    if (Err.CalcErrorCode > 0 || !(std::fabs(f1) <= 1e-12L * v) || W[cX] >= 0)
      return std::numeric_limits<Extended>::quiet_NaN();
    probe.Keep();
    W[cP] = p1;
    W[cV] = v;
    return given.z[z - 1] - W[z];
  };
  constexpr int kSteps = 24;
  constexpr Extended kTop = 277.6L;  // above the density maximum at any pressure
  Extended tPrev = kTriple, fPrev = h(tPrev), t = 0;
  for (int k = 1; k <= kSteps && Err.CalcErrorCode != kErrCancelled; ++k) {
    const Extended tk = kTriple + (kTop - kTriple) * k / kSteps, fk = h(tk);
    if (!std::isnan(fk) && !std::isnan(fPrev) && (fk > 0) != (fPrev > 0) &&
        SolveBracketed(
            [&](Extended x) {
              const Extended r = h(x);
              if (std::isnan(r)) Err.CalcErrorCode = kErrPropertyNoConvergence;
              return r;
            },
            tPrev, fPrev, tk, fk, t) &&
        Err.CalcErrorCode <= 0 && std::fabs(h(t)) <= 1e-9L * ValueScale(z, given.z[z - 1])) {
      W[z] = given.z[z - 1];
      return true;
    }
    Err.CalcErrorCode = std::min(Err.CalcErrorCode, 0);
    tPrev = tk, fPrev = fk;
  }
  return false;
}

// Pressure search over a P-y routine for a second given property z.
void StateOverPressure(int y, int z) {
  const TWork given = W;
  auto f = [&](Extended p) {
    W = given;
    W[cP] = p;
    StatePY(y);
    return given.z[z - 1] - W[z];
  };
  TSearch sp;
  sp.a = 100;
  sp.b = 105;
  sp.stopOnPositiveOnly = true;
  sp.adjust = [](Extended& p, Extended, int) {
    if (p < 0.001L) p = 0.001L;
  };
  const auto r = RunSearch(sp, f);
  Extended root = r.x;
  if (Err.CalcErrorCode <= 0 && r.counter <= 20 && RootHolds(f, root, 1, ValueScale(z, given.z[z - 1]))) {
    // The state of the last evaluation is that of the final estimate.
    W[z] = given.z[z - 1];
    return;
  }
  if (IceMode) {
    if (Err.CalcErrorCode > 0) return;
    if (r.counter > 20) {
      Err.CalcErrorCode = kErrHsInconsistent;
      return;
    }
    W[z] = given.z[z - 1];
    return;
  }
  // At one energy, s and v fall as the pressure rises: one pressure, found
  // by scanning the whole range in ln P when the secant from 100 kPa fails.
  Err.CalcErrorCode = 0;
  auto g = [&](Extended p) {
    const Extended r = f(p);
    // A pressure where the energy names no state lies beyond the range.
    if (Err.CalcErrorCode > 0) {
      Err.CalcErrorCode = 0;
      return Extended(std::numeric_limits<Extended>::quiet_NaN());
    }
    return r;
  };
  Extended p;
  if (ScanOuter(g, p) && Err.CalcErrorCode <= 0 && Settle(f, p, given.z[z - 1])) {
    W[z] = given.z[z - 1];
    return;
  }
  if (y == cV) {
    Err.CalcErrorCode = 0;
    if (ColdLiquidAlongT(given, z) || Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    ColdLiquidFirst = true;
    const bool found = ScanOuter(g, p) && Err.CalcErrorCode <= 0 && Settle(f, p, given.z[z - 1]);
    ColdLiquidFirst = false;
    if (found) {
      W[z] = given.z[z - 1];
      return;
    }
  }
  W = given;
  if (Err.CalcErrorCode <= 0) Err.CalcErrorCode = kErrHsInconsistent;
}

Extended StartTemperatureVX(Extended v, Extended x) {
  if (IceMode) return 250;
  if (x <= 0) return 350;
  const Extended vg = v / x;
  auto r = [&](Extended t) { return 1 - SaturationPressureNBS(t) * vg / (0.0004618888888888889L * t); };
  auto missed = [](Extended miss) { return std::fabs(miss) >= 1e-4L; };
  auto onTheLine = [](Extended trial, Extended, int32_t step) {
    if (trial < 273.15L) trial = 273.15L + 0.1L * step;
    if (trial > kTCrit) trial = kTCrit - 0.1L * step;
    return trial;
  };
  Extended t = 355;
  OpenSecant(r, 350, t, 16, missed, onTheLine);
  return t;
}

// Temperature search on the saturation line for h, u, s or v with x.
void StateYX(int y) {
  const Extended x = W[cX], given = W[y];
  Extended start = 500;
  if (y == cV) start = StartTemperatureVX(given, x);
  if (x < 0 || x > 1) {
    Err.CalcErrorCode = kErrQualityRange;
    return;
  }
  TSaturatedStates last;
  auto f = [&](Extended t) {
    if (y == cS) Err.CalcErrorCode = std::min(Err.CalcErrorCode, 0);
    if (!Saturated(t, last)) return Extended(0);
    // The energy as the forward call gives it, from h and P v of the
    // mixture: on the solid's line the vapour's u and h - P v part by up to
    // 0.3 kJ/kg.
    const auto mixed = [&](int c) {
      const Extended yf = SatValue(last, c, false);
      return yf + x * (SatValue(last, c, true) - yf);
    };
    return given - (y == cU ? mixed(cH) - last.P * mixed(cV) : mixed(y));
  };
  TSearch sp;
  sp.a = start;
  sp.b = 1.01L * start;
  if (y == cH || y == cU || y == cS) sp.b = 505;
  if (sp.b > kTCrit) sp.b = 647.133L;
  if (y == cS) {
    const Extended f500 = f(500), f505 = f(505);
    if (Err.CalcErrorCode > 0) return;
    if (std::fabs(f505) > std::fabs(f500)) sp.b = 495;
    sp.halveWhileNotBelow = true;
  }
  if (y == cV) sp.maxEvaluations = 10;
  sp.stopOnPositiveOnly = true;
  sp.adjust = [y](Extended& t, Extended prev, int counter) {
    if (y == cH) {
      if (t < 100) t = prev / 2;
      if (t > kTCrit) t = prev + (kTCrit - prev) / (counter + 1);
    } else if (y == cV) {
      if (t > kTCrit) t = kTCrit - 0.001L / counter;
    } else if (t > kTCrit) {
      t = kTCrit;
    }
  };
  auto r = RunSearch(sp, f);
  const bool atLimit = (y == cU || y == cV) ? r.x > kTCrit : r.x >= kTCrit;
  // The secant can leave the line below its lowest temperature, where the
  // ice line's extrapolation meets the value: no state of the range.
  const bool belowRange = r.x < kTMinIce;
  if (Err.CalcErrorCode == kErrCancelled) return;
  if (Err.CalcErrorCode > 0 || r.counter >= 20 || atLimit || belowRange) {
    // Near the critical point the value along the line turns over and the
    // secant leaves the line: a scan of it from the triple point brackets
    // the root, a point where the line has no value passed over.
    const int32_t failed = Err.CalcErrorCode > 0 ? Err.CalcErrorCode : kErrPropertyNoConvergence;
    constexpr int kSteps = 400;
    bool found = false;
    // The liquid's line first, then the solid's below the triple point: of
    // two states with the inputs the liquid's is taken, as before.
    const Extended spans[2][2] = {{273.16L, kTCrit - 1e-6L}, {kTMinIce, 273.15L}};
    for (const auto& span : spans) {
      const Extended lo = span[0], hi = span[1];
      bool prevOk = false;
      Extended tPrev = 0, fPrev = 0;
      for (int k = 0; k <= kSteps && !found; ++k) {
        const Extended t = lo + (hi - lo) * k / kSteps;
        Err.CalcErrorCode = 0;
        const Extended ft = f(t);
        if (Err.CalcErrorCode == kErrCancelled) return;
        const bool ok = Err.CalcErrorCode <= 0 && std::isfinite(ft);
        if (ok && prevOk && (ft > 0) != (fPrev > 0)) {
          Extended root = 0;
          found = SolveBracketed(f, tPrev, fPrev, t, ft, root);
          if (found) r.x = root;
        }
        tPrev = t, fPrev = ft, prevOk = ok;
      }
      if (found) break;
    }
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = found ? 0 : failed;
    if (!found) return;
  }
  // The search stops on a miss of 1E-7 in the input's unit: a liquid's
  // volume of 1E-3 m3/kg is then met to 1E-4 only. Secant steps take T to
  // the rounding, kept where they come nearer.
  if (!SecantToTheRounding(f, r.x, r.x * (1 + 1e-8L), ValueScale(y, given),
                           [](Extended t) { return t > 0 && t <= kTCrit; }))
    return;
  if (Err.CalcErrorCode > 0) return;  // f left at the saturated states of T
  W[cT] = r.x;
  W[cP] = last.P;
  FillByQuality(last, x, y);
  Err.CalcErrorCode = 0;
}

// h, u or s of a volume beyond the isochore's values at the range's lowest
// and highest temperatures by more than a hundredth of their span: no state
// of the range has it (u and s rise with T at one volume, h all but where
// the liquid's density turns), and the search over every pressure took a
// second to end on a message that named no range. The range is told.
bool BeyondIsochore(int y) {
  if (IceMode) return false;
  const TWork given = W;
  auto at = [&](Extended t, Extended& value) {
    TErrorProbe probe;
    W = TWork{};
    W[cT] = t;
    W[cV] = given.z[cV - 1];
    StateTY(cV);
    value = W[y];
    return Err.CalcErrorCode <= 0 && std::isfinite(value);
  };
  Extended low = 0, high = 0;
  const bool lowOk = at(kTMinIce, low), highOk = at(kTMaxHGK, high);
  W = given;
  if (!lowOk || !highOk || !(high > low)) return false;
  const Extended value = given.z[y - 1], slack = 0.01L * (high - low);
  if (value < low - slack) {
    SetError(kErrTemperatureRange, "T >= 100 K", "below 100 K", "");
    return true;
  }
  if (value > high + slack) {
    SetError(kErrTemperatureRange, "T <= 2500 K", "above 2500 K", "");
    return true;
  }
  return false;
}

// (h, s) (u, s) over P-h or P-u; (h, v) (u, v) (s, v) over P-v.
void StateYZ(int32_t y, int32_t z) {
  if (z == cS) return StateOverPressure(y, cS);
  if (!BeyondIsochore(y)) StateOverPressure(cV, y);
}

void RunPair(int c1, int c2) {
  static const TPairRoutines kRoutines{.TP = StateTP,
                                       .TX = StateTX,
                                       .PX = StatePX,
                                       .TY = StateTY,
                                       .PY = StatePY,
                                       .YX = StateYX,
                                       .YZ = StateYZ,
                                       .EnthalpyEnergy = kErrEnthalpyEnergy};
  RunPairRoutines(c1, c2, kRoutines);
}

}  // namespace

void SolveSteamNBSState(bool checkOnly, int32_t inputCount, int32_t outputCode, int32_t code1,
                        int32_t code2, Extended value1, Extended value2, bool ice) {
  TSteamNBS steam;
  steam.IceFlag = ice ? 1 : 0;
  steam.SolvePropertyState(checkOnly, inputCount, outputCode, code1, code2, value1, value2);
}

bool TSteamNBS::RecordAnswers(const TLastState& record, const TStatePair& pair) {
  return record.Owner == kSteamNBSOwner && record.Variant == IceFlag &&
         RepeatsLastState(record, pair.Code1, pair.Value1, pair.Code2, pair.Value2) &&
         pair.Code2 > cP;
}

TStateRules TSteamNBS::StateRules() {
  return {.Record = &SubstanceContext.WaterLastState,
          .MolarMass = kNbsWaterMolarMass,
          .ForgetsOnFailure = true};
}

bool TSteamNBS::SolvePair(TStatePair& pair) {
  const int32_t code1 = pair.Code1, code2 = pair.Code2;
  const Extended value1 = pair.Value1, value2 = pair.Value2;
  if ((code1 == cP && value1 <= 0) || (code2 == cP && value2 <= 0)) {
    Err.CalcErrorCode = kErrNegativeP;
    return false;
  }
  if (code1 == cT && value1 < kTMinIce) {
    RefuseTemperature(kErrTemperatureRange, "T >= 100 K", value1);
    return false;
  }
  if (code1 == cP && value1 < kPFloor && code2 != cX) {
    SetError(kErrPressureRange, "P >= 1E-10 kPa");
    return false;
  }
  if ((code1 == cV && value1 <= 0) || (code2 == cV && value2 <= 0)) {
    SetError(kErrPressureRange, "P <= 3000 MPa");  // a volume no compression reaches
    return false;
  }
  W = TWork{};
  W[code1] = value1;
  W[code2] = value2;
  IceMode = IceFlag != 0;
  RunPair(code1, code2);
  IceMode = false;
  if (Err.CalcErrorCode == 0) {
    for (Extended v : W.z)
      if (!std::isfinite(v)) Err.CalcErrorCode = kErrAboveCritical;
  }
  // The equation of Haar, Gallagher and Kell holds to 2500 K and 3000 MPa;
  // beyond, its polynomial terms run away (1E11 kJ/kg at 9000 C).
  if (Err.CalcErrorCode == 0 && W[cT] > kTMaxHGK)
    RefuseTemperature(kErrTemperatureRange, "T <= 2500 K", W[cT]);
  else if (Err.CalcErrorCode == 0 && W[cP] > kPMaxHGK)
    SetError(kErrPressureRange, "P <= 3000 MPa");
  // Below 273.15 K the solid's correlations take over, fitted down to 100 K.
  else if (Err.CalcErrorCode == 0 && W[cT] < kTMinIce)
    RefuseTemperature(kErrTemperatureRange, "T >= 100 K", W[cT]);
  if (Err.CalcErrorCode > 0) return false;
  for (int c = cT; c <= cX; ++c) pair.Solved[c - 1] = W[c];
  return true;
}

void TSteamNBS::StoreState(TLastState& record, const TStatePair&) {
  record.Owner = kSteamNBSOwner;
  record.Variant = IceFlag;
}

TSteamNBS::TSteamNBS() { EnsureHGKCoefficients(); }

Extended TSteamNBS::ConstantProperty(TConstantId id) {
  if (id == TConstantId::TCrit || id == TConstantId::PCrit || id == TConstantId::VCrit)
    return CriticalConstant(id, {kTCrit, 22064, 0.0031059L}, TSolverUnits::SI, kNbsWaterMolarMass);
  return TWaterFluid::ConstantProperty(id);
}

Extended TSteamNBS::Transport(bool viscosity, TPropertyInputs& in) {
  if (!TransportState(viscosity, kContextTwoPhase, in)) return kNotAvailable;
  const TLastState& s = SubstanceContext.WaterLastState;
  Extended t = s[0], v = s[5];
  UserToSIUnits(cT, t);
  UserToSIUnits(cV, v);
  if (UnitSystem.Molar) v /= kNbsWaterMolarMass;
  Extended result = viscosity ? Iaps85Viscosity(t, 1 / v) : Iaps85Conductivity(t, 1 / v);
  SIToUserUnits(viscosity ? 9 : 10, result);
  return result;
}

TSteamNBS::TDerived TSteamNBS::Derived(const char* function, TPropertyInputs& in, Extended& cp, Extended& cv,
                                       Extended& w) {
  if (IceFlag) return TDerived::Ice;
  SolveState(DerivedOutputCode(), in);
  if (CheckOnly || Err.CalcErrorCode > 0) return TDerived::Failed;
  const TLastState& last = SubstanceContext.WaterLastState;
  const Extended x = last[6];
  if (RefuseTwoPhase(function, x, 139)) return TDerived::Failed;
  Extended t = last[0], v = last[5];
  UserToSIUnits(cT, t);
  if (t < kTriple) return TDerived::Ice;
  UserToSIUnits(cV, v);
  if (UnitSystem.Molar) v /= kNbsWaterMolarMass;
  // A saturated end is the single phase at its own saturated density.
  if (x >= 0 && x <= 1) {
    TSaturatedStates s;
    if (!Saturated(t, s)) return TDerived::Failed;
    v = x <= 0.001L ? s.vf : s.vg;
  }
  if (!HGKDerivedProperties(t, 0.001L / v, cp, cv, w)) {
    SetError(kErrNotForConditions, function);
    return TDerived::Failed;
  }
  return TDerived::Done;
}

namespace {
Extended SpecificHeatInUserUnits(Extended c) {
  if (UnitSystem.Molar) c *= kNbsWaterMolarMass;
  SIToUserUnits(8, c);
  return c;
}
}  // namespace

// cp, cv and w from the equation's derivatives; a solid's from the
// correlations' differences.
Extended TSteamNBS::DerivedProperty(TDerivedId id, TPropertyInputs& in) {
  if (id != TDerivedId::SpecHeat && id != TDerivedId::Cv && id != TDerivedId::SoundSpeed)
    return TWaterFluid::DerivedProperty(id, in);
  Extended cp, cv, w;
  switch (Derived(DerivedPropertyName(id), in, cp, cv, w)) {
    case TDerived::Ice:
      return TWaterFluid::DerivedProperty(id, in);
    case TDerived::Failed:
      return id == TDerivedId::SpecHeat ? -99 : kNotAvailable;
    default:
      break;
  }
  if (id != TDerivedId::SoundSpeed) return SpecificHeatInUserUnits(id == TDerivedId::Cv ? cv : cp);
  SIToUserUnits(18, w);
  return w;
}

TSubstance* MakeSteamNBS(int32_t) { return new TSteamNBS; }

TSubstance* MakeIce(int32_t) {
  auto* ice = new TSteamNBS;
  ice->IceFlag = 1;
  return ice;
}
void FreeSteamNBS(TSubstance* object) { delete object; }

}  // namespace kyv
