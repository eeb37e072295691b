// The Martin-Hou state solver: the whole state of the current fluid from two
// inputs in the user's units, with a one-entry repeat cache.

#include "substances/realfluids/martinhou/martin_hou_state.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "model/warnings.h"
#include "substances/basic/core/golden_section.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"

namespace kyv {

namespace {

// Halves [lo, hi], over which residual changes sign (rlo at lo), down to
// rounding; root is the middle of the last interval. False when residual
// failed at a trial value.
template <class Residual>
bool BisectSignChange(const Residual& residual, Extended lo, Extended hi, Extended rlo, Extended& root) {
  bool ok = true;
  for (int32_t k = 0; k < 200 && hi - lo > 1e-15L * hi && ok; ++k) {
    const Extended mid = (lo + hi) / 2;
    Extended rm = 0;
    ok = residual(mid, rm);
    if ((rm < 0) == (rlo < 0)) {
      lo = mid;
      rlo = rm;
    } else {
      hi = mid;
    }
  }
  root = (lo + hi) / 2;
  return ok;
}

// Newton steps from the points of a scan whose residual is least, each
// kept within [lo, hi], until `accept` takes where one ends. The joint of
// the liquid with the fluid of Tc jumps where the (T, P) call's volume at Tc
// moves between roots of the equation's loop, or where the joint gives way
// to the liquid near the top pressure: a root may then lie between two
// points of a scan that have one sign, or a bisection end on a jump, while
// the piece that holds the root is smooth. Residual: bool(x, r), false
// where it has no value.
template <class Residual, class Accept>
bool NewtonFromLeast(const Residual& residual, std::vector<std::pair<Extended, Extended>> points,
                     Extended lo, Extended hi, const Accept& accept) {
  std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
    return std::fabs(a.second) < std::fabs(b.second);
  });
  constexpr size_t kStarts = 8;
  for (size_t k = 0; k < points.size() && k < kStarts; ++k) {
    Extended x = points[k].first, r = points[k].second;
    bool ok = true;
    for (int32_t i = 0; i < 30 && ok && r != 0; ++i) {
      const Extended dx = (x + 1e-7L * x > hi ? -1e-7L : 1e-7L) * x;
      Extended rd = 0;
      if (!residual(x + dx, rd)) break;
      const Extended slope = (rd - r) / dx;
      if (!(slope != 0) || !std::isfinite(slope)) break;
      const Extended xn = std::clamp(x - r / slope, lo, hi);
      Extended rn = 0;
      ok = residual(xn, rn);
      const bool settled = std::fabs(xn - x) <= 1e-15L * std::fabs(x);
      if (ok) {
        x = xn;
        r = rn;
      }
      if (settled) break;
    }
    if (Err.CalcErrorCode == kErrCancelled) return false;
    if (accept(x)) return true;
    if (Err.CalcErrorCode == kErrCancelled) return false;
  }
  return false;
}

constexpr Extended Jp = kMartinHouJPair;
constexpr Extended kPsiaPerKPa = 0.145084L;
constexpr int32_t kContextTwoNeeded = 129;
constexpr Extended kFailed = -999;

struct TWork {
  Extended T = 0, P = 0, h = 0, u = 0, s = 0, v = 0, x = 0;
};
// The work state carries over from one call to the next, as a routine that
// sets no value of a quantity leaves the previous one.
TWork W;
const TMartinHouCall* Call = nullptr;

bool Failed() { return Err.CalcErrorCode > 0; }
Extended Tc() { return MH(mhTc); }
Extended Pc() { return MH(mhPc); }
Extended Vf(Extended t) { return 1 / SaturatedLiquidDensityMH(t); }
bool Glide() { return Call->GlideFlag; }

// The searches that bracket their roots (defined with the (h, s) pair).
bool TrialFailed();
bool Cancelled();
template <class F>
bool BracketedRoot(F&& f, Extended a, Extended fa, Extended b, Extended fb, Extended tol,
                   Extended& root);

// Walks the grid from `start`, bisecting each change of the residual's sign
// until `accept` takes a root; where no bracket holds one, Newton steps from
// the walk's least residuals within [lo, hi]. `withStart` counts the start
// among those points.
template <class Residual, class Accept>
bool ScanBisectOrNewton(const Residual& residual, Extended start, const std::vector<Extended>& grid,
                        bool withStart, Extended lo, Extended hi, const Accept& accept) {
  std::vector<std::pair<Extended, Extended>> points;
  Extended a = start, ra = 0;
  bool validA = residual(a, ra);
  if (validA && withStart) points.emplace_back(a, ra);
  for (const Extended b : grid) {
    if (Cancelled()) return false;
    Extended rb = 0;
    const bool validB = residual(b, rb);
    if (validB) points.emplace_back(b, rb);
    if (validA && validB && (ra < 0) != (rb < 0)) {
      Extended root = 0;
      if (BisectSignChange(residual, a, b, ra, root) && accept(root)) return true;
      if (TrialFailed() && Cancelled()) return false;
    }
    a = b;
    ra = rb;
    validA = validB;
  }
  if (Cancelled()) return false;
  return NewtonFromLeast(residual, std::move(points), lo, hi, accept);
}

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

// The (T, P) call takes the fluid's volume from VolumeMH, whose iteration
// stops a little short of the equation's own root (or, near Tc, takes a
// scaled critical volume): the inverse calls with a volume polish their
// state on that call's own volume. Secant steps on x from x0; true when the
// residual of x is within 1e-9 of `scale`.
template <class Residual>
bool PolishOn(Residual&& residual, Extended& x0, Extended scale) {
  Extended a = x0, ra = residual(a), b = x0 * (1 + 1e-7L), rb = residual(b);
  for (int32_t i = 0; i < 30 && !Failed() && rb != ra && rb != 0; ++i) {
    const Extended n = b - rb * (b - a) / (rb - ra);
    if (!(n > 0) || !std::isfinite(n)) break;
    const bool settled = std::fabs(n - b) < 1e-15L * b;
    a = b;
    ra = rb;
    b = n;
    rb = residual(n);
    if (settled) break;
  }
  if (Failed() || !(std::fabs(rb) <= 1e-9L * scale)) return false;
  x0 = b;
  return true;
}

void SinglePhaseTV(Extended t, Extended v) {
  W.T = t;
  W.v = v;
  W.x = 100;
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

// From 0.95 Tc downwards while the residual keeps falling; errors met on
// the way are those of trial temperatures, not of the answer.
template <class Residual>
Extended StartScan(Residual&& residual, Extended fraction, int32_t steps) {
  Extended t = 0.95L * Tc();
  Extended r = std::fabs(residual(t));
  for (int32_t i = 0; i < steps; ++i) {
    const Extended tn = t - fraction * Tc();
    const Extended rn = std::fabs(residual(tn));
    if (!(rn < r)) break;
    t = tn;
    r = rn;
  }
  if (Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return t;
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
Extended HighestPressure() { return 4 * Pc(); }

std::string Format4(Extended x) { return FormatValue(PackDisplayFormat(kStyleAutomatic, 4), x); }

void RangeContext() {
  if (Call->FluidIndex > 0 &&
      Call->FluidIndex < static_cast<int32_t>(PropertyTables.FluidTable.size()))
    Err.CalcErrorContext = PropertyTables.FluidTable[Call->FluidIndex].HelpContext;
}

bool TemperatureInRange(Extended t) {
  const Extended tmin = LowestTemperature(), tmax = 2 * Tc();
  if (tmax <= 0 || (t >= tmin * (1 - 1e-9L) && t <= tmax)) return true;
  SetError(kErrTemperatureRange, Format4(tmin / 1.8L) + " < T [K] < " + Format4(tmax / 1.8L),
           Format4(t / 1.8L) + " K", "");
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

// The equations hold the volume to 1E5 ft3/lb beyond b0, so a pressure at
// T lower than the one of that volume is no state they serve; nor is a
// volume, enthalpy, energy or entropy at T beyond that thinnest vapour's
// (each falls as the vapour is compressed). Refused with the range instead
// of answered with that pressure, the searches' floor; and so is what lies
// below the densest state of the range above Tc.
bool BeyondThinnestVapour(Extended t, int32_t code, Extended value) {
  if (code != kMhV && code != kMhH && code != kMhU && code != kMhS) return false;
  const Extended v = MH(mhB0) + 1e5L;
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
  SetError(kErrPressureRange, Format4(p / kPsiaPerKPa) + " < P [kPa] < " + Format4(HighestPressure() / kPsiaPerKPa));
  RangeContext();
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
bool BeyondEveryState(int32_t code, Extended value, bool atTemperature = false) {
  if (code != kMhH && code != kMhU && code != kMhS && code != kMhV) return false;
  const Extended tmin = LowestTemperature(), tmax = 2 * Tc();
  if (tmax <= 0) return false;
  const Extended vThin = MH(mhB0) + 1e5L;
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
    // A volume beyond the thinnest vapour's is a pressure below its; one
    // below the coldest liquid's a pressure above any.
    if (above)
      SetError(kErrPressureRange,
               Format4(pThin / kPsiaPerKPa) + " < P [kPa] < " + Format4(HighestPressure() / kPsiaPerKPa));
    else
      PressureOutOfRange();
  } else {
    SetError(kErrTemperatureRange, Format4(tmin / 1.8L) + " < T [K] < " + Format4(tmax / 1.8L),
             (above ? "above " : "below ") + Format4((above ? tmax : tmin) / 1.8L) + " K", "");
  }
  RangeContext();
  return true;
}

// Set by the (T, s), (T, u) and (T, v) routines for a liquid: the
// incompressible liquid's entropy, energy and volume are those of the
// saturated liquid of its temperature at any pressure, so these pairs fix
// the state but not its pressure (nor the enthalpy, which follows it).
bool PressureUntold = false;

// ---- pairs with T ---------------------------------------------------------

void StateTX(Extended t, Extended x) {
  W.T = t;
  W.x = x;
  if (QualityError(x)) return;
  if (t > Tc()) return AboveCritical();
  const Extended p = SaturationPressureAt(t, x, Glide());
  if (Failed()) return;
  SaturatedMixture(t, p, x);
}

// The compressed liquid as the (T, P) call makes it: the saturated liquid of
// t (on the bubble curve of a blend) at its own volume, its enthalpy raised
// by the flow work of the pressure above saturation and its entropy left as
// it is.  The inverse calls that land in the liquid solve against the same
// state so that they undo the forward call.
struct TLiquidAt {
  Extended h, u, s, v;
};
bool RawLiquidAt(Extended t, Extended p, TLiquidAt& l) {
  const Extended ps = VaporPressureMH(t);
  if (Failed()) return false;
  const Extended vf = Vf(t);
  const Extended vg = VolumeMH(t, ps);
  const Extended hfg = LatentHeatMH(t, vg, vf, ps);
  const Extended hf = EnthalpyMH(ps, vg, t) - hfg;
  l.v = vf;
  l.s = EntropyMH(t, vg) - hfg / t;
  l.u = hf - Jp * ps * vf;
  l.h = l.u + Jp * p * vf;
  return !Failed();
}

// Above Pc the liquid's flow work at the saturated liquid's volume runs its
// enthalpy far above the equation's fluid at Tc (R22 at 12240 kPa: 221.8
// kJ/kg at 96 C, 154.7 at 96.5 C). From 0.9 Tc up the liquid's enthalpy
// therefore follows a monotone cubic from the liquid's value and slope
// there to the fluid's value and slope at Tc, so that h rises through Tc at
// every pressure and the inverse calls find one temperature. Just above Pc,
// where the two nearly meet at Tc, the cubic is phased in over 1 % of Pc to
// keep h continuous in P as well.
// The joint's enthalpy moves by its shift from the liquid's and the entropy
// by the shift over T, leaving h - T s as the liquid's: at one temperature
// dh = T ds + v dP then holds as it does for the liquid below 0.9 Tc, so the
// entropy of the joint answers its state as its enthalpy does (an entropy
// left at the saturated liquid's gave two states one h and s).
constexpr Extended kJoinFrom = 0.9L;

Extended JoinShift(Extended t, Extended p, Extended hRaw) {
  const Extended tc = Tc(), pc = Pc();
  const Extended t0 = kJoinFrom * tc;
  if (!(p > pc) || !(t > t0) || t > tc) return 0;
  const Extended dt = 1e-3L * tc;
  TLiquidAt a, b;
  if (!RawLiquidAt(t0, p, a) || !RawLiquidAt(t0 - dt, p, b)) return 0;
  const Extended v1 = VolumeMH(tc, p), v2 = VolumeMH(tc + dt, p);
  const Extended h1 = EnthalpyMH(p, v1, tc);
  const Extended m1raw = (EnthalpyMH(p, v2, tc + dt) - h1) / dt;
  if (Failed()) return 0;
  const Extended span = tc - t0;
  const Extended secant = (h1 - a.h) / span;
  // A fluid below the liquid of 0.9 Tc leaves no monotone joint: the
  // liquid stands as it is.
  if (!(secant > 0)) return 0;
  Extended m0 = std::max<Extended>(0, (a.h - b.h) / dt), m1 = std::max<Extended>(0, m1raw);
  const Extended alpha = m0 / secant, beta = m1 / secant;
  if (alpha * alpha + beta * beta > 9) {
    const Extended tau = 3 / std::sqrt(alpha * alpha + beta * beta);
    m0 = tau * alpha * secant;
    m1 = tau * beta * secant;
  }
  const Extended q = (t - t0) / span, q2 = q * q, q3 = q2 * q;
  const Extended joined = (2 * q3 - 3 * q2 + 1) * a.h + (q3 - 2 * q2 + q) * span * m0 +
                          (-2 * q3 + 3 * q2) * h1 + (q3 - q2) * span * m1;
  const Extended phase = std::min<Extended>(1, (p - pc) / (0.01L * pc));
  return phase * (joined - hRaw);
}

bool LiquidAt(Extended t, Extended p, TLiquidAt& l) {
  if (!RawLiquidAt(t, p, l)) return false;
  const Extended shift = JoinShift(t, p, l.h);
  l.h += shift;
  l.u += shift;
  l.s += shift / t;
  return true;
}

// Below Tc and above the (bubble) vapour pressure the (T, P) call answers
// with the compressed liquid.  The single-phase searches of (P, s) and (P, h)
// ask this only below Pc: above it the liquid is settled before they start.
bool IsCompressedLiquid(Extended t, Extended p) {
  if (t > Tc() || p > Pc()) return false;
  const Extended ps = VaporPressureMH(t);
  return !Failed() && p > ps;
}

// Where the (T, P) call answers with the liquid: up to Tc above the vapour
// pressure, above Pc too. A fluid state found there is not the one that
// call gives back.
bool ForwardGivesLiquid(Extended t, Extended p) {
  if (t > Tc()) return false;
  return p > Pc() || IsCompressedLiquid(t, p);
}

// The (T, P) call's own test for the liquid: just below Tc the vapour
// pressure may pass Pc, and the fluid is given below it.
bool TPCallGivesLiquid(Extended t, Extended p) {
  if (!(t < Tc())) return t <= Tc();
  const Extended ps = VaporPressureMH(t);
  return !Failed() && p > ps;
}

void StoreCompressedLiquid(Extended t, Extended p, const TLiquidAt& l) {
  W.T = t;
  W.P = p;
  W.h = l.h;
  W.u = l.u;
  W.s = l.s;
  W.v = l.v;
  W.x = -100;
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
  SolveMartinHouRoot(t, residual, 1e-9L);
  // Held to 1E-10 of the target: a search that stops on the steep fall of
  // the joint's entropy near Tc ends a few 1E-9 off a second root there.
  const Extended scale = 1e-10L * std::max<Extended>(std::fabs(target), 1);
  auto misses = [&] {
    if (Failed() || !(t <= Tc())) return true;
    const Extended r = residual(t);
    return Failed() || !(std::fabs(r) <= scale);
  };
  // Above Pc the liquid ends at Tc, where it meets the fluid; a search that
  // left for the liquid formulas beyond Tc, or stopped on a step without a
  // root, is redone below it. The joint's entropy may turn down just below
  // Tc, where the search stopped on its steep fall (R134a_mh at 3.7 Pc: 101.1
  // C for the liquid of 95.82 C): the coldest liquid with the target is
  // bracketed by a scan up to Tc.
  if (p > Pc() && Err.CalcErrorCode != kErrCancelled && misses()) {
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    const Extended lo = std::min(start, kJoinFrom * Tc()), hi = Tc();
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
    if (!ScanBisectOrNewton(valued, lo, EvenGrid(lo, hi, 64), true, lo, hi, accept)) {
      if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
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
    if (Failed()) return;
    if (!found) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
    }
  }
  if (Failed()) return;
  TLiquidAt l;
  if (!LiquidAt(t, p, l)) return;
  StoreCompressedLiquid(t, p, l);
}

void CompressedLiquidTP(Extended t, Extended p) {
  StateTX(t, 0);
  if (Failed()) return;
  W.P = p;
  W.h = W.u + Jp * p * W.v;
  W.x = -100;
  const Extended shift = JoinShift(t, p, W.h);
  W.h += shift;
  W.u += shift;
  W.s += shift / t;
}

// How far from 0 a quality found from a liquid's own entropy, energy or
// volume may land by rounding.
constexpr Extended kLiquidEdge = 1e-9L;

// A liquid entropy, energy or enthalpy below the saturated liquid's of its
// temperature: the incompressible liquid has none.
void NoLiquidState() { Err.CalcErrorCode = kErrNotForConditions; }

// The (T, P) call's compressed liquid raises the saturated liquid's
// enthalpy by the flow work of its pressure, so an enthalpy above the
// saturated liquid's also belongs to a liquid, at the pressure that gives
// it. That liquid is the answer while its pressure lies in the range (the
// wet states of small quality share these enthalpies); true when stored.
bool LiquidOfEnthalpy(Extended t, Extended h) {
  TLiquidAt l;
  if (!RawLiquidAt(t, 0, l)) return false;
  const Extended ps = VaporPressureMH(t);
  Extended p = (h - l.u) / (Jp * l.v);
  const Extended pmax = HighestPressure();
  if (Failed()) return false;
  if (t > kJoinFrom * Tc()) {
    // Where the liquid joins the fluid of Tc its enthalpy is no longer
    // linear in P, and falls with P above Pc while it rises below: the
    // pressure is a root of the target between the saturation pressure and
    // the top of the range. Of two roots the lower pressure's is taken:
    // both liquids have the inputs, and that one continues the liquid below
    // Pc.
    auto residual = [&](Extended pp) {
      TLiquidAt j;
      return LiquidAt(t, pp, j) ? j.h - h : kFailed;
    };
    // The roots of the residual over a grid of pressures, lowest first; the
    // first whose liquid has the target (a jump of the joint's enthalpy is
    // no root), or with `firstOnly` the lowest bracket's alone.
    auto rootOver = [&](const std::vector<Extended>& grid, bool firstOnly, Extended& root) {
      Extended lo = grid[0], flo = residual(lo);
      for (size_t i = 1; i < grid.size() && !Failed(); ++i) {
        const Extended hi = grid[i], fhi = residual(hi);
        if ((flo <= 0) != (fhi <= 0)) {
          Extended a = lo, b = hi, fa = flo;
          for (int32_t k = 0; k < 200 && b - a > 1e-13L * b; ++k) {
            const Extended mid = (a + b) / 2, fm = residual(mid);
            if (Failed()) return false;
            if ((fm <= 0) == (fa <= 0)) {
              a = mid;
              fa = fm;
            } else {
              b = mid;
            }
          }
          root = (a + b) / 2;
          TLiquidAt j;
          if (!LiquidAt(t, root, j)) return false;
          if (std::fabs(j.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10)) return true;
          if (firstOnly) return false;
        }
        lo = hi;
        flo = fhi;
      }
      return false;
    };
    constexpr int32_t kSteps = 128;
    std::vector<Extended> grid;
    for (int32_t i = 0; i <= kSteps; ++i) grid.push_back(ps + (pmax - ps) * i / kSteps);
    if (!rootOver(grid, true, p)) {
      if (Failed()) return false;
      // Just above Pc the joint is phased in and the fluid of Tc is steep
      // there, so the enthalpy may reach the target and fall back between
      // two steps of the grid (R14 at 1.02 Pc and 0.96 Tc): a fine grid
      // there, every bracket tried in turn.
      // The lowest bracket may also hold a jump of the joint alone, with the
      // liquid's root in a higher one (Ammonia_mh at 1.6 Pc and 0.96 Tc).
      const Extended from = std::max(ps, Pc()), to = std::min(pmax, 1.05L * Pc());
      std::vector<Extended> fine;
      constexpr int32_t kFine = 200;
      for (int32_t i = 0; to > from && i <= kFine; ++i) fine.push_back(from + (to - from) * i / kFine);
      if (!(fine.size() > 1 && rootOver(fine, false, p)) && !rootOver(grid, false, p)) {
        if (Failed()) return false;
        auto valued = [&](Extended pp, Extended& r) {
          TLiquidAt j;
          if (!LiquidAt(t, pp, j)) return !TrialFailed() && false;
          r = j.h - h;
          return true;
        };
        std::vector<std::pair<Extended, Extended>> points;
        for (const auto* g : {&grid, &fine})
          for (const Extended pp : *g) {
            Extended r = 0;
            if (valued(pp, r)) points.emplace_back(pp, r);
          }
        auto accept = [&](Extended pp) {
          TLiquidAt j;
          if (!LiquidAt(t, pp, j)) return !TrialFailed() && false;
          if (!(std::fabs(j.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10))) return false;
          p = pp;
          return true;
        };
        if (!NewtonFromLeast(valued, std::move(points), ps, pmax, accept)) return false;
      }
    }
    if (!LiquidAt(t, p, l)) return false;
  }
  if (!(p > ps && p <= pmax)) return false;
  l.h = h;
  l.u = h - Jp * p * l.v;
  StoreCompressedLiquid(t, p, l);
  return true;
}

void SinglePhaseTP(Extended t, Extended p) {
  W.v = VolumeMH(t, p);
  W.h = EnthalpyMH(p, W.v, t);
  W.s = EntropyMH(t, W.v);
  W.x = 100;
  W.u = W.h - Jp * p * W.v;
}

void StateTP(Extended t, Extended p) {
  W.T = t;
  W.P = p;
  Extended ps = kFailed;
  if (t < Tc()) {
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
  W.T = t;
  W.P = p;
  const Extended p1 = VaporPressureMH(t);
  const Extended p2 = DewPressureMH(t);
  if (Failed()) return;
  if (p > p1 && t <= Tc()) return CompressedLiquidTP(t, p);
  if (p >= p2 && p <= p1 && t <= Tc()) return StateTX(t, 1 - (p - p2) / (p1 - p2));
  SinglePhaseTP(t, p);
}

void StateTV(Extended t, Extended v) {
  W.T = t;
  W.v = v;
  if (t > Tc() || Call->FluidCvStep) return SinglePhaseTV(t, v);
  const Extended p1 = VaporPressureMH(t);
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  const Extended vg = VolumeMH(t, pd);
  if (v > vg) return SinglePhaseTV(t, v);
  const Extended vf = Vf(t);
  Extended x = (v - vf) / (vg - vf);
  W.x = x;
  // Below the saturated-liquid volume the incompressible liquid has no
  // state: it would take a pressure beyond any.
  if (v < vf * (1 - 1e-9L) && !Call->LiquidCvStep) return PressureOutOfRange();
  if (x < kLiquidEdge) PressureUntold = true;
  if (x < 0) {
    W.x = -100;
    x = 0;
  }
  const Extended p = Glide() ? p1 + x * (pd - p1) : pd;
  const Extended hfg = LatentHeatMH(t, vg, vf, p);
  W.P = p;
  W.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  W.u = W.h - Jp * p * v;
}

// The wet state at t of quality x found from h or u: sets v, s, x and P and
// returns the pressure, which moves with x along a glide.  Below the liquid
// line the state is the saturated liquid with the quality flag -100.
Extended WetAtTemperature(Extended t, Extended x, Extended p1, Extended pd, Extended vg,
                          Extended vf, Extended hfg) {
  Extended p = pd;
  if (Glide()) {
    p = p1 + x * (pd - p1);
    vg = VolumeMH(t, p);
  }
  W.v = vg - (1 - x) * (vg - vf);
  W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  if (x < 0) {
    x = -100;
    W.v = vf;
    W.s = EntropyMH(t, vg) - hfg / t;
  }
  W.x = x;
  W.P = p;
  return p;
}

bool FluidVolumeOfEnthalpy(Extended t, Extended h, Extended& v);

// The fluid at t of enthalpy h as the (T, P) call finds it again: the
// equation's volume of that enthalpy, then the pressure polished on that
// call's own enthalpy. An enthalpy no fluid state at t has lies beyond the
// range's pressures.
void SinglePhaseTH(Extended t, Extended h) {
  W.x = 100;
  Extended v;
  if (!FluidVolumeOfEnthalpy(t, h, v)) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    Err.CalcErrorCode = 0;
    return PressureOutOfRange();
  }
  auto residual = [t, h](Extended pp) {
    return EnthalpyMH(pp, VolumeMH(t, pp), t) - h;
  };
  Extended p1 = MartinHouPressure(t, v);
  if (!PolishOn(residual, p1, std::max<Extended>(std::fabs(h), 10))) {
    if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  // Just below Tc the equation's vapour isotherm may reach the enthalpy only
  // beyond the range's pressures, where the (T, P) call gives the liquid.
  if (t < Tc() && ForwardGivesLiquid(t, p1)) {
    if (!Failed()) PressureOutOfRange();
    return;
  }
  W.P = p1;
  W.v = VolumeMH(t, p1);
  W.s = EntropyMH(t, W.v);
  W.u = h - Jp * p1 * W.v;
}

void StateTH(Extended t, Extended h) {
  W.T = t;
  W.h = h;
  if (t > Tc()) return SinglePhaseTH(t, h);
  const Extended p1 = VaporPressureMH(t);
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  const Extended vg = VolumeMH(t, pd);
  const Extended hg = EnthalpyMH(pd, vg, t);
  const Extended vf = Vf(t);
  const Extended hfg = h > hg ? 0 : LatentHeatMH(t, vg, vf, pd);
  if (Failed()) return;
  // Above the vapour's enthalpy, or where the latent heat has turned negative
  // just below Tc, the fluid; failing it, the liquid compressed to that
  // enthalpy (above Pc, where the joint with the fluid of Tc gives way near
  // the top pressure, the liquid's flow work takes it past the vapour's).
  if (h > hg || !(hfg > 0)) {
    SinglePhaseTH(t, h);
    if (!Failed() || Cancelled()) return;
    const TErrorState fluidFailed = Err;
    Err.CalcErrorCode = 0;
    if (LiquidOfEnthalpy(t, h) || Cancelled()) return;
    Err = fluidFailed;
    return;
  }
  const Extended x = 1 - (hg - h) / hfg;
  if (std::fabs(x) > kLiquidEdge && LiquidOfEnthalpy(t, h)) return;
  if (Failed()) return;
  if (x < -kLiquidEdge) return NoLiquidState();
  const Extended p = WetAtTemperature(t, x, p1, pd, vg, vf, hfg);
  W.u = h - Jp * p * W.v;
}

bool FluidOfTemperatureEntropy(Extended t, Extended s);

// The liquid at t whose entropy or energy is the target where it joins the
// fluid of Tc above Pc: there both move with the pressure by the joint's
// shift, so a value below the saturated liquid's is still a liquid's. The
// lowest pressure of the range that has it; true when stored.
bool JointLiquidAt(Extended t, bool entropy, Extended target) {
  if (!(t > kJoinFrom * Tc()) || t > Tc()) return false;
  auto residual = [&](Extended p, Extended& r) {
    TLiquidAt l;
    if (!LiquidAt(t, p, l)) {
      TrialFailed();
      return false;
    }
    r = (entropy ? l.s : l.u) - target;
    return true;
  };
  const Extended pc = Pc(), pmax = HighestPressure();
  std::vector<Extended> grid;
  // Just above Pc the joint is phased in: a fine grid there.
  constexpr int32_t kFine = 100, kSteps = 512;
  for (int32_t i = 1; i <= kFine; ++i) grid.push_back(pc + 0.05L * pc * i / kFine);
  for (int32_t i = 1; i <= kSteps; ++i) grid.push_back(1.05L * pc + (pmax - 1.05L * pc) * i / kSteps);
  auto accept = [&](Extended p) {
    TLiquidAt l;
    if (LiquidAt(t, p, l) && std::fabs((entropy ? l.s : l.u) - target) <=
                                 1e-9L * std::max<Extended>(std::fabs(target), entropy ? 0.1L : 10)) {
      StoreCompressedLiquid(t, p, l);
      return true;
    }
    TrialFailed();
    return false;
  };
  return ScanBisectOrNewton(residual, pc, grid, false, pc * (1 + 1e-12L), pmax, accept);
}

// The fluid at t of entropy s, or the range's message when its pressure
// would lie beyond the range.
void FluidStateTS(Extended t, Extended s) {
  if (FluidOfTemperatureEntropy(t, s) || Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
  PressureOutOfRange();
}

// Above the saturated vapour's entropy: the fluid, or else the liquid where
// it joins the fluid of Tc (whose entropy above Pc the joint raises).
void FluidOrJointTS(Extended t, Extended s) {
  if (FluidOfTemperatureEntropy(t, s) || Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (JointLiquidAt(t, true, s) || Cancelled()) return;
  Err.CalcErrorCode = 0;
  PressureOutOfRange();
}

void StateTS(Extended t, Extended s) {
  W.T = t;
  W.s = s;
  // Above Tc there is the fluid alone: the vapour pressure's extrapolation
  // there gave wet states of qualities far above 1.
  if (t >= Tc()) return FluidStateTS(t, s);
  const Extended p1 = VaporPressureMH(t);
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  Extended vg = VolumeMH(t, pd);
  const Extended sg = EntropyMH(t, vg);
  const Extended vf = Vf(t);
  if (s > sg) return FluidOrJointTS(t, s);
  Extended p = pd;
  const Extended hfg = LatentHeatMH(t, vg, vf, p);
  // Just below Tc the saturated liquid's volume may pass the vapour's and
  // the latent heat turn negative: no wet state lies there.
  if (!(hfg > 0)) return FluidOrJointTS(t, s);
  Extended x = 1 - (sg - s) / (hfg / t);
  if (x < kLiquidEdge) {
    // The liquid's entropy is the saturated liquid's; below it no state but
    // the joint's.
    if (x < -kLiquidEdge) {
      if (JointLiquidAt(t, true, s) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      return NoLiquidState();
    }
    PressureUntold = true;
  }
  if (Glide()) {
    p = p1 + x * (pd - p1);
    vg = VolumeMH(t, p);
  }
  W.v = vg - (1 - x) * (vg - vf);
  const Extended hg = EnthalpyMH(p, vg, t);
  W.h = hg - (1 - x) * hfg;
  if (x < 0) {
    x = -100;
    W.v = vf;
    W.h = hg - hfg;
  }
  W.x = x;
  W.P = p;
  W.u = W.h - Jp * p * W.v;
}

void SinglePhaseTU(Extended t, Extended u) {
  W.x = 100;
  // Started on the vapour pressure itself, the first difference step would
  // land in the liquid and the search would stop there; just below it the
  // search stays on the vapour side.
  Extended p = t < Tc() ? 0.999L * W.P : W.P;
  SolveMartinHouRoot(
      p,
      [t, u](Extended pp) {
        const Extended vp = VolumeMH(t, pp);
        return u - (EnthalpyMH(pp, vp, t) - Jp * pp * vp);
      },
      1e-5L);
  if (Failed()) return;
  // An energy above what the vapour can hold at this temperature drives the
  // search through zero pressure: there is no such state.
  if (!(p > 0)) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  W.P = p;
  W.v = VolumeMH(t, p);
  W.h = u + Jp * p * W.v;
  W.s = EntropyMH(t, W.v);
}

void StateTU(Extended t, Extended u) {
  W.T = t;
  W.u = u;
  W.P = VaporPressureMH(t);
  if (Failed()) return;
  const Extended p1 = W.P;
  const Extended pd = Glide() ? DewPressureMH(t) : p1;
  if (Failed()) return;
  const Extended vg = VolumeMH(t, pd);
  const Extended hg = EnthalpyMH(pd, vg, t);
  const Extended ug = hg - Jp * pd * vg;
  // Above Tc there is the fluid alone: the vapour pressure's extrapolation
  // there made wet states of any energy below the "vapour's" (R508B at 25 C
  // and -1E7 kJ/kg answered 5021 kPa).
  if (u > ug || t > Tc()) return SinglePhaseTU(t, u);
  const Extended vf = Vf(t);
  const Extended hfg = LatentHeatMH(t, vg, vf, pd);
  const Extended ufg = hfg - Jp * (vg - vf) * pd;
  const Extended x = 1 - (ug - u) / ufg;
  if (x < kLiquidEdge) {
    // The liquid's energy is the saturated liquid's; below it no state but
    // the joint's.
    if (x < -kLiquidEdge) {
      if (JointLiquidAt(t, false, u) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      return NoLiquidState();
    }
    PressureUntold = true;
  }
  const Extended p = WetAtTemperature(t, x, p1, pd, vg, vf, hfg);
  W.h = u + Jp * p * W.v;
}

// ---- pairs with P ---------------------------------------------------------

void StatePX(Extended p, Extended x) {
  W.P = p;
  W.x = x;
  if (QualityError(x)) return;
  if (p > Pc()) return AboveCritical();
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  if (Failed()) return;
  const Extended t = t1 + x * (t2 - t1);
  const Extended vf = Vf(t1);
  const Extended vg = VolumeMH(t, p);
  const Extended hfg = LatentHeatMH(t, vg, vf, p);
  W.T = t;
  W.v = vg - (1 - x) * (vg - vf);
  W.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  W.u = W.h - Jp * p * W.v;
}

void StateVX(Extended v, Extended x) {
  W.v = v;
  W.x = x;
  if (QualityError(x)) return;
  const bool two = MartinHouHasTwoCurves();
  auto residual = [v, x, two](Extended t) {
    const Extended p = SaturationPressureAt(t, x, two);
    if (Failed()) return kFailed;
    const Extended vg = VolumeMH(t, p);
    const Extended vf = Vf(t);
    return vf + x * (vg - vf) - v;
  };
  Extended t = StartScan(residual, 0.05L, 16);
  SolveMartinHouRoot(t, residual, 1e-5L);
  if (Failed()) return;
  const Extended p = SaturationPressureAt(t, x, Glide());
  if (Failed()) return;
  const Extended vg = VolumeMH(t, p);
  const Extended vf = Vf(t);
  const Extended hfg = LatentHeatMH(t, vg, vf, p);
  W.T = t;
  W.P = p;
  W.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  W.u = W.h - Jp * p * v;
}

void SinglePhasePV(Extended p, Extended v) {
  W.x = 100;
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
  W.T = t;
  W.h = EnthalpyMH(p, v, t);
  W.s = EntropyMH(t, v);
  W.u = W.h - Jp * p * v;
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
  if (!TrialFailed() && flo <= 0 && fhi >= 0 && BracketedRoot(residual, tlo, flo, thi, fhi, 1e-15L, t))
    roots.push_back(t);
  if (TrialFailed() && Cancelled()) return roots;
  constexpr int32_t kEven = 64, kHalvings = 24;
  std::vector<Extended> grid;
  for (int32_t i = 0; i < kEven; ++i) grid.push_back(tlo + (thi - tlo) * i / kEven);
  for (int32_t i = 1; i <= kHalvings; ++i)
    grid.push_back(thi - (thi - grid[kEven - 1]) * std::ldexp(Extended{1}, -i));
  grid.push_back(thi);
  Extended a = grid[0], fa = residual(a);
  bool validA = !TrialFailed();
  for (size_t i = 1; i < grid.size() && !Cancelled(); ++i) {
    const Extended b = grid[i], fb = residual(b);
    const bool validB = !TrialFailed();
    if (validA && validB && (fa < 0) != (fb < 0) && BracketedRoot(residual, a, fa, b, fb, 1e-15L, t) &&
        std::none_of(roots.begin(), roots.end(),
                     [t](Extended r) { return std::fabs(r - t) <= 1e-12L * t; }))
      roots.push_back(t);
    TrialFailed();
    a = b;
    fa = fb;
    validA = validB;
  }
  return roots;
}

// Above Pc: the fluid above Tc, whose volume under p rises with T, or the
// liquid below it, whose volume is the saturated liquid's of its
// temperature.
void StatePVAbovePc(Extended p, Extended v) {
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
    if (valid0 && valid1 && (r0 < 0) != (r1 < 0) && BracketedRoot(fluid, t0, r0, t1, r1, 1e-15L, t) &&
        std::fabs(fluid(t)) <= 1e-9L * v && !Failed()) {
      W.T = t;
      W.P = p;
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
  if (!liquids.empty()) {
    CompressedLiquidTP(liquids.front(), p);
    return;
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
}

void StatePV(Extended p, Extended v) {
  W.P = p;
  W.v = v;
  if (p > Pc()) return StatePVAbovePc(p, v);
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  if (Failed()) return;
  const Extended vg = VolumeMH(t2, p);
  if (v > vg) {
    SinglePhasePV(p, v);
    if (Failed() || !(W.T < t2)) return;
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
    W.T = t;
    W.h = EnthalpyMH(p, v, t);
    W.s = EntropyMH(t, v);
    W.u = W.h - Jp * p * v;
    return;
  }
  const Extended vf = Vf(t1);
  const Extended x = (v - vf) / (vg - vf);
  const Extended t = t1 + x * (t2 - t1);
  const Extended hfg = LatentHeatMH(t, vg, vf, p);
  W.T = t;
  W.x = x;
  W.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
  W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  if (x >= 0 && vg >= vf) {
    W.u = W.h - Jp * p * v;
    return;
  }
  StateVX(v, 0);
  if (Failed()) return;
  if (p > W.P) {
    W.x = -100;
    W.P = p;
    W.h = W.u + Jp * p * v;
  }
}

void CompressedLiquidPH(Extended t, Extended p, Extended h) {
  SolveCompressedLiquid(t, p, [](const TLiquidAt& l) { return l.h; }, h);
  if (Failed()) return;
  W.h = h;
  W.u = h - Jp * p * W.v;
}

void CompressedLiquidPS(Extended t, Extended p, Extended s) {
  SolveCompressedLiquid(t, p, [](const TLiquidAt& l) { return l.s; }, s);
  if (Failed()) return;
  W.s = s;
}

void StateSX(Extended s, Extended x);
void StateHX(Extended h, Extended x);

// Above Pc the (T, P) call gives the incompressible liquid below Tc and the
// equation's fluid above it.  The two do not meet at Tc (the liquid keeps the
// saturated liquid's volume, the equation finds its own), so an entropy or
// enthalpy between the fluid's and the liquid's at Tc belongs to both.  The
// fluid keeps such a value, as it always has; one below the fluid's at Tc is
// the liquid's.  True when the liquid has been stored.
bool CompressedLiquidAbovePc(Extended p, Extended target, bool enthalpy) {
  const Extended v = VolumeMH(Tc(), p);
  const Extended atTc = enthalpy ? EnthalpyMH(p, v, Tc()) : EntropyMH(Tc(), v);
  if (!Failed() && target < atTc) {
    // The saturated liquid of the target starts the search; where there is
    // none (the liquid joining the fluid lies above it) 0.9 Tc does.
    if (enthalpy) StateHX(target, 0); else StateSX(target, 0);
    Extended start = W.T;
    if (Failed() && Err.CalcErrorCode != kErrCancelled) {
      Err.CalcErrorCode = 0;
      start = kJoinFrom * Tc();
    }
    if (!Failed()) {
      if (enthalpy) CompressedLiquidPH(start, p, target); else CompressedLiquidPS(start, p, target);
    }
    if (!Failed() && W.T <= Tc()) return true;
  }
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return false;
}

// Above Pc the fluid's root lies above Tc (the caller has settled that the
// target is not below the fluid's value at Tc).  Below Tc the equation is
// evaluated at the liquid's volume, and a search that wandered there may
// have stopped on a root of that; the root is then found between Tc and a
// temperature above it by regula falsi.
template <class Residual>
void FluidRootAboveTc(Extended p, Extended& t, Residual&& residual) {
  if (p <= Pc() || Err.CalcErrorCode == kErrCancelled) return;
  if (!Failed() && t >= Tc()) return;
  Err.CalcErrorCode = 0;
  Extended lo = Tc(), hi = Tc() + 10;
  Extended flo = residual(lo), fhi = residual(hi);
  for (int32_t i = 0; i < 20 && !Failed() && fhi < 0; ++i) {
    lo = hi;
    flo = fhi;
    hi = Tc() + 2 * (hi - Tc());
    fhi = residual(hi);
  }
  if (Failed()) return;
  if (!(flo <= 0 && fhi >= 0)) {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
    return;
  }
  t = lo;
  int32_t side = 0;
  for (int32_t i = 0; i < 200 && fhi - flo > 0 && hi - lo > 1e-12L * hi; ++i) {
    CheckUserBreak();
    t = lo - flo * (hi - lo) / (fhi - flo);
    const Extended f = residual(t);
    if (Failed()) return;
    if (f == 0) break;
    if (f < 0) {
      lo = t;
      flo = f;
      if (side == -1) fhi /= 2;
      side = -1;
    } else {
      hi = t;
      fhi = f;
      if (side == 1) flo /= 2;
      side = 1;
    }
  }
}

// The Newton search on T stops on the size of its step, not on its
// residual: where the fluid's value at the temperature it found, as the (T,
// P) call gives it, misses the target (the steep fluid of R508B near 4 Pc
// and 1.1 Tc), secant steps take it to the last digits; failing that, the
// fluid's roots over the range's temperatures are bracketed and the first
// the (T, P) call finds again is the state. False, with 210, when none is.
template <class Value>
bool FluidTemperatureMeets(Extended p, Value&& value, Extended target, Extended scale, Extended& t) {
  auto residual = [&](Extended tt) { return value(tt) - target; };
  const Extended r = residual(t);
  if (Failed()) return false;
  if (std::fabs(r) <= 1e-9L * scale) return true;
  Extended polished = t;
  if (PolishOn(residual, polished, scale) && !ForwardGivesLiquid(polished, p)) {
    t = polished;
    return true;
  }
  if (Cancelled()) return false;
  Err.CalcErrorCode = 0;
  const Extended tlo = LowestTemperature(), thi = 2 * Tc();
  constexpr int32_t kSteps = 80;
  Extended a = tlo, fa = 0;
  bool validA = false;
  for (int32_t i = 0; i <= kSteps; ++i) {
    const Extended b = tlo + (thi - tlo) * i / kSteps;
    const bool liquid = ForwardGivesLiquid(b, p);
    const Extended fb = liquid ? 0 : residual(b);
    const bool validB = !liquid && !TrialFailed();
    if (Cancelled()) return false;
    Extended root;
    if (validA && validB && (fa < 0) != (fb < 0) &&
        BracketedRoot(residual, a, fa, b, fb, 1e-15L, root) &&
        std::fabs(residual(root)) <= 1e-9L * scale && !Failed() && !ForwardGivesLiquid(root, p)) {
      t = root;
      return true;
    }
    if (TrialFailed() && Cancelled()) return false;
    a = b;
    fa = fb;
    validA = validB;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
  return false;
}

void SinglePhasePS(Extended p, Extended s) {
  W.x = 100;
  Extended t = Tc() + 10;
  auto residual = [p, s](Extended tt) {
    const bool liquid = IsCompressedLiquid(tt, p);
    if (Failed()) return kFailed;
    if (!liquid) return EntropyMH(tt, VolumeMH(tt, p)) - s;
    TLiquidAt l;
    if (!LiquidAt(tt, p, l)) return kFailed;
    return l.s - s;
  };
  SolveMartinHouRoot(t, residual, 1e-5L);
  FluidRootAboveTc(p, t, residual);
  if (Failed()) return;
  if (IsCompressedLiquid(t, p)) return CompressedLiquidPS(t, p, s);
  if (Failed()) return;
  if (!FluidTemperatureMeets(
          p, [p](Extended tt) { return EntropyMH(tt, VolumeMH(tt, p)); }, s,
          std::max<Extended>(std::fabs(s), 0.1L), t))
    return;
  W.T = t;
  W.v = VolumeMH(t, p);
  W.h = EnthalpyMH(p, W.v, t);
  W.u = W.h - Jp * p * W.v;
}

void StatePS(Extended p, Extended s) {
  W.P = p;
  W.s = s;
  if (p < 0) {
    Err.CalcErrorCode = kErrNegativePressure;
    return;
  }
  if (p > Pc() && CompressedLiquidAbovePc(p, s, false)) return;
  if (Failed()) return;
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  const Extended vg = VolumeMH(t2, p);
  const Extended sg = EntropyMH(t2, vg);
  if (s > sg || p > Pc()) {
    Err.CalcErrorCode = 0;
    return SinglePhasePS(p, s);
  }
  if (Failed()) return;
  const Extended vf = Vf(t1);
  const Extended hfg = LatentHeatMH(t1, vg, vf, p);
  const Extended x = 1 - (sg - s) / (hfg / t1);
  W.v = vf + x * (vg - vf);
  W.T = t1 + x * (t2 - t1);
  W.x = x;
  W.h = EnthalpyMH(p, vg, W.T) - (1 - x) * hfg;
  if (x >= 0 && vf <= vg) {
    W.u = W.h - Jp * p * W.v;
    return;
  }
  // The liquid's entropy is that of the saturated liquid at its temperature,
  // whatever the pressure, so the saturated liquid of entropy s has it. Near
  // Tc that entropy turns, and its search may end above Tc: the liquid is
  // then sought from the saturation temperature of P.
  StateSX(s, 0);
  if (Cancelled()) return;
  const Extended start = Failed() ? t1 : W.T;
  Err.CalcErrorCode = 0;
  CompressedLiquidPS(start, p, s);
}

void SinglePhasePH(Extended p, Extended h) {
  W.x = 100;
  Extended t = W.T;
  auto residual = [p, h](Extended tt) {
    const bool liquid = IsCompressedLiquid(tt, p);
    if (Failed()) return kFailed;
    if (!liquid) return EnthalpyMH(p, VolumeMH(tt, p), tt) - h;
    TLiquidAt l;
    if (!LiquidAt(tt, p, l)) return kFailed;
    return l.h - h;
  };
  SolveMartinHouRoot(t, residual, 1e-5L);
  FluidRootAboveTc(p, t, residual);
  if (Failed()) return;
  if (IsCompressedLiquid(t, p)) return CompressedLiquidPH(t, p, h);
  if (Failed()) return;
  if (!FluidTemperatureMeets(
          p, [p](Extended tt) { return EnthalpyMH(p, VolumeMH(tt, p), tt); }, h,
          std::max<Extended>(std::fabs(h), 10), t))
    return;
  W.T = t;
  W.v = VolumeMH(t, p);
  W.s = EntropyMH(t, W.v);
  W.u = h - Jp * p * W.v;
}

// Above Pc there is no saturation state to compare with: the saturation
// temperature extrapolated past Tc led to two-phase answers.
void SupercriticalPH(Extended p, Extended h) {
  if (CompressedLiquidAbovePc(p, h, true)) return;
  if (Failed()) return;
  W.T = Tc() + 10;
  SinglePhasePH(p, h);
}

void StatePH(Extended p, Extended h) {
  W.P = p;
  W.h = h;
  if (p < 0) {
    Err.CalcErrorCode = kErrNegativePressure;
    return;
  }
  if (p > Pc()) return SupercriticalPH(p, h);
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  const Extended vg = VolumeMH(t1, p);
  const Extended hg = EnthalpyMH(p, vg, t1);
  if (h > hg) {
    W.T = t1;
    return SinglePhasePH(p, h);
  }
  const Extended t = t1 > Tc() ? 0.99L * Tc() : t1;
  const Extended ps = VaporPressureMH(t);
  if (Failed()) return;
  const Extended vf = Vf(t);
  const Extended hfg = LatentHeatMH(t, vg, vf, ps);
  const Extended x = 1 - (hg - h) / hfg;
  W.T = t;
  W.x = x;
  W.v = vf + x * (vg - vf);
  W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  if (x >= 0) {
    W.u = h - Jp * p * W.v;
    return;
  }
  // The saturated liquid of enthalpy h starts the search: the liquid under p
  // is colder by the flow work of the pressure above saturation.
  StateHX(h, 0);
  if (Failed()) return;
  CompressedLiquidPH(W.T, p, h);
}

void StatePHGlide(Extended p, Extended h) {
  W.P = p;
  W.h = h;
  if (p < 0) {
    Err.CalcErrorCode = kErrNegativePressure;
    return;
  }
  if (p > Pc()) return SupercriticalPH(p, h);
  Extended t1, t2;
  SaturationTemperaturesMH(p, Glide(), t1, t2);
  Extended vg = VolumeMH(t2, p);
  const Extended hg = EnthalpyMH(p, vg, t2);
  if (h > hg) {
    W.T = t2;
    return SinglePhasePH(p, h);
  }
  Extended x = 1;
  for (int32_t pass = 0; pass < 3; ++pass) {
    if (x < 0) x = 0;
    Extended t = t1 + x * (t2 - t1);
    if (t > Tc()) t = 0.99L * Tc();
    vg = VolumeMH(t, p);
    if (Failed()) return;
    const Extended vf = Vf(t);
    const Extended hfg = LatentHeatMH(t, vg, vf, p);
    x = 1 - (hg - h) / hfg;
    W.T = t;
    W.v = vf + x * (vg - vf);
    W.s = EntropyMH(t, vg) - (1 - x) * hfg / t;
  }
  W.x = x;
  if (x >= 0) {
    W.u = h - Jp * p * W.v;
    return;
  }
  StateHX(h, 0);
  if (Failed()) return;
  CompressedLiquidPH(W.T, p, h);
}

// ---- pairs with x ---------------------------------------------------------

// The residual of a saturated state of quality x at T, for the (s, x),
// (h, x) and (u, x) searches.
struct TSaturatedAt {
  Extended P, vg, vf, hfg;
};
bool SaturatedAt(Extended t, Extended x, bool twoCurves, TSaturatedAt& r) {
  r.P = SaturationPressureAt(t, x, twoCurves);
  if (Failed()) return false;
  r.vg = VolumeMH(t, r.P);
  r.vf = Vf(t);
  r.hfg = LatentHeatMH(t, r.vg, r.vf, r.P);
  return true;
}

void StateSX(Extended s, Extended x) {
  W.s = s;
  W.x = x;
  if (QualityError(x)) return;
  const bool two = MartinHouHasTwoCurves();
  auto residual = [s, x, two](Extended t) {
    TSaturatedAt r;
    if (!SaturatedAt(t, x, two, r)) return kFailed;
    return EntropyMH(t, r.vg) - (1 - x) * r.hfg / t - s;
  };
  Extended t = StartScan(residual, 0.05L, 16);
  SolveMartinHouRoot(t, residual, 1e-5L);
  if (Failed()) return;
  if (t > Tc()) return AboveCritical();
  TSaturatedAt r;
  if (!SaturatedAt(t, x, Glide(), r)) return;
  W.T = t;
  W.P = r.P;
  W.v = r.vg - (1 - x) * (r.vg - r.vf);
  W.h = EnthalpyMH(r.P, r.vg, t) - (1 - x) * r.hfg;
  W.u = W.h - Jp * r.P * W.v;
}

void StateHX(Extended h, Extended x) {
  W.h = h;
  W.x = x;
  if (QualityError(x)) return;
  const bool two = MartinHouHasTwoCurves();
  auto residual = [h, x, two](Extended t) {
    TSaturatedAt r;
    if (!SaturatedAt(t, x, two, r)) return kFailed;
    return EnthalpyMH(r.P, r.vg, t) - (1 - x) * r.hfg - h;
  };
  Extended t = StartScan(residual, 0.1L, 9);
  SolveMartinHouRoot(t, residual, 1e-5L);
  if (Failed()) return;
  TSaturatedAt r;
  if (!SaturatedAt(t, x, Glide(), r)) return;
  W.T = t;
  W.P = r.P;
  W.v = r.vg - (1 - x) * (r.vg - r.vf);
  W.s = EntropyMH(t, r.vg) - (1 - x) * r.hfg / t;
  W.u = h - Jp * r.P * W.v;
}

void StateUX(Extended u, Extended x) {
  W.u = u;
  W.x = x;
  if (QualityError(x)) return;
  const bool two = MartinHouHasTwoCurves();
  auto residual = [u, x, two](Extended t) {
    TSaturatedAt r;
    if (!SaturatedAt(t, x, two, r)) return kFailed;
    const Extended vm = (1 - x) * r.vf + x * r.vg;
    return EnthalpyMH(r.P, r.vg, t) - (1 - x) * r.hfg - (u + Jp * r.P * vm);
  };
  Extended t = 0.8L * Tc();
  SolveMartinHouRoot(t, residual, 1e-5L);
  if (Failed()) return;
  TSaturatedAt r;
  if (!SaturatedAt(t, x, Glide(), r)) return;
  W.T = t;
  W.P = r.P;
  W.v = r.vg - (1 - x) * (r.vg - r.vf);
  W.s = EntropyMH(t, r.vg) - (1 - x) * r.hfg / t;
  W.h = u + Jp * r.P * W.v;
}

// Above Pc, the liquid between 0.9 Tc and Tc whose energy under p is u:
// the joint with the fluid of Tc moves the liquid's energy there with the
// pressure, so the saturated liquid of u is not it. A scan of the band
// brackets it, or Newton steps from the scan's least residuals find it where
// the joint jumps; true when stored.
bool JointLiquidOfPressureEnergy(Extended p, Extended u) {
  const Extended tc = Tc(), t0 = kJoinFrom * tc;
  const Extended scale = std::max<Extended>(std::fabs(u), 10);
  auto residual = [&](Extended t, Extended& r) {
    TLiquidAt l;
    if (!LiquidAt(t, p, l)) return !TrialFailed() && false;
    r = l.u - u;
    return true;
  };
  auto accept = [&](Extended t) {
    TLiquidAt l;
    if (!LiquidAt(t, p, l)) return !TrialFailed() && false;
    if (!(std::fabs(l.u - u) <= 1e-9L * scale) || !TPCallGivesLiquid(t, p)) return !TrialFailed() && false;
    StoreCompressedLiquid(t, p, l);
    return true;
  };
  return ScanBisectOrNewton(residual, t0, EvenGrid(t0, tc, 200), true, t0, tc, accept);
}

// The fluid's energy under p at t, as the (T, P) call gives it.
Extended FluidEnergyAt(Extended t, Extended p) {
  const Extended v = VolumeMH(t, p);
  return EnthalpyMH(p, v, t) - Jp * p * v;
}

// Above Pc: the incompressible liquid below 0.9 Tc, whose energy is the
// saturated liquid's at any pressure; the joined liquid up to Tc where u is
// below the fluid's at Tc (the fluid keeps an energy both have, as (P, h)
// and (P, s) do); else the fluid above Tc.
void SupercriticalPU(Extended p, Extended u) {
  StateUX(u, 0);
  if (!Failed() && W.T < kJoinFrom * Tc()) {
    W.x = -100;
    W.P = p;
    W.h = u + Jp * p * W.v;
    return;
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  W.P = p;
  W.u = u;
  const Extended uTc = FluidEnergyAt(Tc(), p);
  if (Failed()) return;
  if (u < uTc && (JointLiquidOfPressureEnergy(p, u) || Cancelled())) return;
  Err.CalcErrorCode = 0;
  W.P = p;
  W.u = u;
  W.x = 100;
  auto residual = [p, u](Extended tt) { return FluidEnergyAt(tt, p) - u; };
  Extended t = Tc() + 10;
  SolveMartinHouRoot(t, residual, 1e-5L);
  FluidRootAboveTc(p, t, residual);
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (!(t > Tc())) t = Tc() + 10;
  if (!FluidTemperatureMeets(
          p, [p](Extended tt) { return FluidEnergyAt(tt, p); }, u, std::max<Extended>(std::fabs(u), 10), t))
    return;
  W.T = t;
  W.v = VolumeMH(t, p);
  W.h = u + Jp * p * W.v;
  W.s = EntropyMH(t, W.v);
}

// A fluid of two curves is wet under p from its bubble temperature t1 to
// its dew temperature t2, its quality the share of the way from the bubble
// pressure to the dew pressure at T that p lies; the energy of that mixture
// rises with T, and the one of u is bracketed there. True when stored.
bool GlideWetOfPressureEnergy(Extended p, Extended u, Extended t1, Extended t2) {
  if (!(t2 > t1)) return false;
  Extended x = 0;
  auto residual = [&](Extended t, Extended& r) {
    const Extended p1 = VaporPressureMH(t), p2 = DewPressureMH(t);
    if (TrialFailed() || !(p2 != p1)) return false;
    x = std::clamp<Extended>((p - p1) / (p2 - p1), 0, 1);
    const Extended vf = Vf(t), vg = VolumeMH(t, p);
    const Extended hfg = LatentHeatMH(t, vg, vf, p);
    const Extended h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
    r = h - Jp * p * (vf + x * (vg - vf)) - u;
    return !TrialFailed() && std::isfinite(r);
  };
  Extended r1 = 0, r2 = 0;
  if (!residual(t1, r1) || !residual(t2, r2) || (r1 < 0) == (r2 < 0)) return false;
  Extended t = 0, r = 0;
  if (!BisectSignChange(residual, t1, t2, r1, t) || !residual(t, r) ||
      !(std::fabs(r) <= 1e-9L * std::max<Extended>(std::fabs(u), 10)))
    return false;
  SaturatedMixture(t, p, x);
  if (Failed()) return false;
  W.u = u;
  W.h = u + Jp * p * W.v;
  return true;
}

void StatePU(Extended p, Extended u) {
  if (p > Pc()) return SupercriticalPU(p, u);
  // An energy beyond every saturated liquid's leaves that search without a
  // state: the vapour's is then looked for.
  StateUX(u, 0);
  if (Cancelled()) return;
  // A saturated liquid of u colder than the range is no liquid of the
  // range: the energy lies below every liquid's, which is told with the
  // range's temperatures as (P, h) tells it.
  const bool liquidFound = !Failed() && W.T >= LowestTemperature() * (1 - 1e-9L);
  Err.CalcErrorCode = 0;
  if (liquidFound && W.P < p) {
    W.x = -100;
    W.P = p;
    W.h = u + Jp * p * W.v;
    return;
  }
  W.P = p;
  W.u = u;
  Extended t;
  Extended t1 = 0, t2 = 0;
  if (p >= Pc()) {
    t = Tc();
  } else {
    SaturationTemperaturesMH(p, Glide(), t1, t2);
    if (Failed()) return;
    t = t2;
    // Between the liquid and the vapour of a fluid without glide the residual
    // below jumps at the saturation temperature and has no root: the state
    // is the mixture of the two at that temperature (the (T, x) call's, also
    // for a fluid whose set has a dew curve but no glide).
    if (!Glide()) {
      const Extended vf = Vf(t1);
      const Extended vg = VolumeMH(t1, p);
      const Extended hfg = LatentHeatMH(t1, vg, vf, p);
      const Extended hg = EnthalpyMH(p, vg, t1);
      const Extended ug = hg - Jp * p * vg;
      const Extended uf = hg - hfg - Jp * p * vf;
      if (Failed()) return;
      const Extended x = (u - uf) / (ug - uf);
      // An energy below the saturated liquid's (beyond rounding) is a
      // liquid's, and the search above found none: no state has it. One a
      // rounding above the vapour's is the saturated vapour's (the search
      // below took it, on a set with a dew curve, for a mixture between
      // the curves 6 K above).
      const bool wet = ug > uf && x <= 1 + kLiquidEdge;
      if (wet && x < -kLiquidEdge) {
        Err.CalcErrorCode = kErrPropertyNoConvergence;
        return;
      }
      if (wet) {
        SaturatedMixture(t1, p, std::clamp<Extended>(x, 0, 1));
        W.u = u;
        W.h = u + Jp * p * W.v;
        return;
      }
    } else if (Glide() && GlideWetOfPressureEnergy(p, u, t1, t2)) {
      return;
    }
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
  }
  t += 1;
  W.x = 100;
  // Between the curves only with glide, as the (T, P) call has it: a set
  // with a dew curve but no glide has its vapour up to the first curve (its
  // vapour at -28.27 C, 1254.9 kPa came back as a mixture with x = 0.995).
  const bool two = Glide();
  SolveMartinHouRoot(
      t,
      [p, u, two](Extended tt) {
        const Extended p1 = VaporPressureMH(tt);
        const Extended p2 = two ? DewPressureMH(tt) : p1;
        if (Failed()) return kFailed;
        Extended hT, vT = W.v;
        if (p > p1) {
          const Extended vg = VolumeMH(tt, p1);
          hT = EnthalpyMH(p1, vg, tt) - LatentHeatMH(tt, vg, Vf(tt), p1);
        } else if (p < p2) {
          vT = VolumeMH(tt, p);
          W.v = vT;
          hT = EnthalpyMH(p, vT, tt);
        } else {
          W.x = (p - p1) / (p2 - p1);
          const Extended vg = VolumeMH(tt, p);
          hT = EnthalpyMH(p, vg, tt) - LatentHeatMH(tt, vg, Vf(tt), p);
        }
        return u - (hT - Jp * p * vT);
      },
      1e-5L);
  // The search stops on its step: a vapour it found is brought to the (T, P)
  // call's own energy to the last digits, and where it found none the
  // vapour's temperatures are scanned.
  if (Cancelled()) return;
  const bool vapour = W.x == 100 && (Failed() || t >= t2);
  if (vapour && t2 > 0) {
    Err.CalcErrorCode = 0;
    if (!(t >= t2)) t = t2 + 1;
    if (!FluidTemperatureMeets(
            p, [p](Extended tt) { return FluidEnergyAt(tt, p); }, u,
            std::max<Extended>(std::fabs(u), 10), t))
      return;
    if (t < t2 * (1 - 1e-12L)) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
    }
  }
  if (Failed()) return;
  W.T = t;
  W.v = VolumeMH(t, p);
  W.h = u + Jp * p * W.v;
  W.s = EntropyMH(t, W.v);
}

// ---- pairs of h, u, s and v -----------------------------------------------

// One step of the two-dimensional Newton iterations: the step from the
// residuals and the partial derivatives by Cramer's rule.
bool CramerStep(Extended a11, Extended a12, Extended a21, Extended a22, Extended r1, Extended r2,
                Extended& d1, Extended& d2) {
  const Extended det = a11 * a22 - a12 * a21;
  if (det == 0 || !std::isfinite(det)) return false;
  d1 = (r1 * a22 - a12 * r2) / det;
  d2 = (a11 * r2 - r1 * a21) / det;
  return true;
}

// ---- (h, s) ----------------------------------------------------------------

// A failure met at a trial point of a search is the trial's, not the
// answer's: it is cleared, a cancel excepted.
bool TrialFailed() {
  if (!Failed()) return false;
  if (Err.CalcErrorCode != kErrCancelled) Err.CalcErrorCode = 0;
  return true;
}
bool Cancelled() { return Err.CalcErrorCode == kErrCancelled; }

// Regula falsi (Illinois) for a root of f between a and b, where f(a) and
// f(b) differ in sign; false when f fails on the way.
template <class F>
bool BracketedRoot(F&& f, Extended a, Extended fa, Extended b, Extended fb, Extended tol,
                   Extended& root) {
  int32_t side = 0;
  root = a;
  if (fa != 0 && fb != 0 && (fa < 0) == (fb < 0)) return false;
  for (int32_t i = 0; i < 200; ++i) {
    if (fa == 0) return root = a, true;
    if (fb == 0) return root = b, true;
    if (std::fabs(b - a) <= tol * std::max(std::fabs(a), std::fabs(b))) break;
    Extended c = b - fb * (b - a) / (fb - fa);
    // A step that lands on an end or outside is taken as a bisection.
    if (!(c > std::min(a, b) && c < std::max(a, b))) c = (a + b) / 2;
    const Extended fc = f(c);
    if (Failed()) return false;
    if ((fc < 0) == (fb < 0)) {
      b = c;
      fb = fc;
      if (side == 1) fa /= 2;
      side = 1;
    } else {
      a = c;
      fa = fc;
      if (side == -1) fb /= 2;
      side = -1;
    }
    if (i % 16 == 15) CheckUserBreak();
  }
  root = std::fabs(fa) < std::fabs(fb) ? a : b;
  return true;
}

// The volume of the fluid (vapour, or above Tc the fluid up to the top of
// the range's pressure) at t whose entropy is s; false when no volume of the
// fluid at t has it.
template <class Quantity>
bool FluidVolumeOf(Extended t, Quantity&& quantity, Extended target, Extended& v) {
  Extended vlo = 0;
  if (t < Tc()) {
    const Extended pd = Glide() ? DewPressureMH(t) : VaporPressureMH(t);
    if (TrialFailed()) return false;
    vlo = VolumeMH(t, pd);
  }
  // Out to about a thousandth of a psia, where the equation's volume
  // spread is still held (see Spread).
  const Extended vhi = 9e4L;
  if (t >= Tc()) {
    // Above Tc the fluid reaches to the top of the range's pressure, or to
    // where its isotherm stops rising on the way there.
    const Extended pmax = HighestPressure() * (1 + 1e-6L);
    auto pf = [t, pmax](Extended lnv) { return MartinHouPressure(t, std::exp(lnv)) - pmax; };
    Extended b = std::log(vhi), fb = pf(b);
    vlo = 0;
    // Steps of 0.7 from vhi down to the co-volume; one at or below zero
    // would have no end, and 200 steps reach 1e-26.
    for (int32_t step = 0; step < 200 && b > std::log(MH(mhB0) + 1e-5L); ++step) {
      const Extended a = b + std::log(0.7L), fa = pf(a);
      if (fa >= 0) {
        Extended lnv;
        if (!BracketedRoot(pf, a, fa, b, fb, 1e-15L, lnv)) return !TrialFailed() && false;
        vlo = std::exp(lnv);
        break;
      }
      if (fa < fb) {
        // The top of the isotherm lies between the steps on either side of
        // b: a fluid there (R508B at 1.5 Tc and 3.5 Pc, whose isotherm tops
        // out just above its pressure) lies below b.
        TGolden g{a, std::min(std::log(vhi), b - std::log(0.7L))};
        GoldenSection(
            pf, g, [](Extended fc, Extended fd) { return fc > fd; }, 1e-12L,
            [](const TGolden&) { return false; }, [] { return false; });
        vlo = std::exp(std::min(b, (g.Lo + g.Hi) / 2));
        break;
      }
      b = a;
      fb = fa;
    }
  }
  if (TrialFailed() || !(vlo > MH(mhB0))) return false;
  auto f = [&](Extended lnv) { return quantity(t, std::exp(lnv)) - target; };
  // Down from the dilute end: at small volumes the entropy of some sets
  // turns and rises again, so the largest volume of that entropy is the
  // fluid's.
  const Extended bottom = std::log(vlo);
  Extended b = std::log(vhi), fb = f(b);
  if (TrialFailed() || !(fb >= 0)) return false;
  Extended a = b, fa = fb;
  // The step with the least value, for a dip between two steps.
  Extended least = b, leastF = fb;
  while (fa > 0) {
    if (a <= bottom) {
      // Near the top of the range the fluid's enthalpy may rise again as it
      // is compressed (R12 at 1.04 Tc and 4 Pc), and dip to the target and
      // back between two steps: the least value, by golden section around
      // the least step, brackets the larger volume's root.
      TGolden g{std::max(bottom, least + std::log(0.8L)), std::min(std::log(vhi), least - std::log(0.8L))};
      if (!GoldenSection(
              f, g, [](Extended fc, Extended fd) { return fc < fd; }, 1e-15L,
              [](const TGolden& at) { return at.Fc <= 0 || at.Fd <= 0; }, [] { return TrialFailed(); }))
        return false;
      if (TrialFailed() || !(g.Fc <= 0 || g.Fd <= 0)) return false;
      a = g.Fd <= 0 ? g.D : g.C;
      fa = g.Fd <= 0 ? g.Fd : g.Fc;
      b = std::min(std::log(vhi), least - std::log(0.8L));
      fb = f(b);
      if (TrialFailed() || !(fb > 0)) return false;
      break;
    }
    b = a;
    fb = fa;
    a = std::max(bottom, a + std::log(0.8L));
    fa = f(a);
    if (TrialFailed()) return false;
    if (fa < leastF) {
      least = a;
      leastF = fa;
    }
  }
  Extended lnv;
  if (!BracketedRoot(f, a, fa, b, fb, 1e-15L, lnv)) return !TrialFailed() && false;
  v = std::exp(lnv);
  return true;
}

bool FluidVolumeOfEntropy(Extended t, Extended s, Extended& v) {
  return FluidVolumeOf(t, [](Extended tt, Extended vv) { return EntropyMH(tt, vv); }, s, v);
}

// At one temperature the fluid's enthalpy falls as it is compressed from
// the dilute end, as its entropy does.
bool FluidVolumeOfEnthalpy(Extended t, Extended h, Extended& v) {
  return FluidVolumeOf(
      t, [](Extended tt, Extended vv) { return EnthalpyMH(MartinHouPressure(tt, vv), vv, tt); }, h,
      v);
}

// The fluid at t of entropy s as the (T, P) call finds it again: the
// equation's volume of that entropy, then the pressure polished on that
// call's own entropy.
bool FluidOfTemperatureEntropy(Extended t, Extended s) {
  Extended v;
  if (!FluidVolumeOfEntropy(t, s, v)) return false;
  auto residual = [t, s](Extended pp) { return EntropyMH(t, VolumeMH(t, pp)) - s; };
  Extended p1 = MartinHouPressure(t, v);
  if (!PolishOn(residual, p1, std::max<Extended>(std::fabs(s), 0.1L))) {
    TrialFailed();
    return false;
  }
  if (ForwardGivesLiquid(t, p1)) return !TrialFailed() && false;
  W.T = t;
  W.P = p1;
  W.x = 100;
  W.v = VolumeMH(t, p1);
  W.s = s;
  W.h = EnthalpyMH(p1, W.v, t);
  W.u = W.h - Jp * p1 * W.v;
  return !Failed();
}

// The (T, P) call takes the fluid's volume from VolumeMH, whose iteration
// stops a little short of the equation's own root at low pressures; the
// state that call gives back for h and s is found by Newton steps on its own
// values from the equation's root (t, p). True when h and s are met.
template <class Residuals>
bool PolishFluid(Residuals&& residuals, Extended scale1, Extended scale2, Extended& t, Extended& p) {
  Extended r1, r2;
  residuals(t, p, r1, r2);
  for (int32_t i = 0; i < 12 && !Failed(); ++i) {
    if (std::fabs(r1) <= 1e-12L * scale1 && std::fabs(r2) <= 1e-12L * scale2) break;
    const Extended dt = 1e-7L * t, dp = 1e-7L * p;
    Extended r1T, r2T, r1P, r2P;
    residuals(t + dt, p, r1T, r2T);
    residuals(t, p + dp, r1P, r2P);
    Extended stepT, stepP;
    if (Failed() || !CramerStep((r1T - r1) / dt, (r1P - r1) / dp, (r2T - r2) / dt, (r2P - r2) / dp,
                                r1, r2, stepT, stepP))
      break;
    const Extended tn = t - stepT, pn = p - stepP;
    if (!(pn > 0) || !(tn > 0)) break;
    Extended r1n, r2n;
    residuals(tn, pn, r1n, r2n);
    if (Failed() || !(std::fabs(r1n) / scale1 + std::fabs(r2n) / scale2 <
                      std::fabs(r1) / scale1 + std::fabs(r2) / scale2))
      break;
    t = tn;
    p = pn;
    r1 = r1n;
    r2 = r2n;
  }
  return !Failed() && std::fabs(r1) <= 1e-9L * scale1 && std::fabs(r2) <= 1e-9L * scale2;
}

bool PolishFluidHS(Extended h, Extended s, Extended& t, Extended& p) {
  auto residuals = [h, s](Extended tt, Extended pp, Extended& rh, Extended& rs) {
    const Extended v = VolumeMH(tt, pp);
    rh = EnthalpyMH(pp, v, tt) - h;
    rs = EntropyMH(tt, v) - s;
  };
  return PolishFluid(residuals, std::max<Extended>(std::fabs(h), 10),
                     std::max<Extended>(std::fabs(s), 0.1L), t, p);
}

// The fluid state of enthalpy h and entropy s. Along an isentrope of the
// fluid h rises with T; a scan over the range's temperatures brackets the
// root (at the vapour line too, where the fluid begins), regula falsi
// refines it, and the state counts only when the (T, P) call finds it again.
// The roots of g over the range's temperatures where g is defined (evaluate
// says so), bracketed by a scan that also takes in the temperature where g
// begins to be defined between two points, each refined by regula falsi and
// offered to `found` until it takes one.
template <class Evaluate, class Found>
bool ScanFluidTemperatures(Evaluate&& evaluate, Found&& found) {
  struct TPoint {
    Extended T, g;
    bool Valid;
  };
  auto point = [&](Extended t) {
    TPoint p{t, 0, false};
    p.Valid = evaluate(t, p.g);
    return p;
  };
  const Extended tlo = LowestTemperature(), thi = 2 * Tc();
  constexpr int32_t kSteps = 40;
  std::vector<TPoint> points;
  for (int32_t i = 0; i <= kSteps; ++i) {
    const Extended t = tlo + (thi - tlo) * i / kSteps;
    if (!points.empty() && points.back().T < Tc() && t > Tc()) points.push_back(point(Tc()));
    points.push_back(point(t));
    if (Cancelled()) return false;
  }
  std::vector<TPoint> scan;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].Valid != points[i - 1].Valid) {
      Extended good = points[i].Valid ? points[i].T : points[i - 1].T;
      Extended bad = points[i].Valid ? points[i - 1].T : points[i].T;
      for (int32_t k = 0; k < 60 && std::fabs(good - bad) > 1e-13L * good; ++k) {
        const Extended mid = (good + bad) / 2;
        Extended g;
        (evaluate(mid, g) ? good : bad) = mid;
      }
      if (Cancelled()) return false;
      const TPoint edge = point(good);
      if (edge.Valid) scan.push_back(edge);
    }
    scan.push_back(points[i]);
  }
  std::stable_sort(scan.begin(), scan.end(),
                   [](const TPoint& a, const TPoint& b) { return a.T < b.T; });
  for (size_t i = 1; i < scan.size(); ++i) {
    const TPoint &a = scan[i - 1], &b = scan[i];
    if (!a.Valid || !b.Valid || (a.g < 0) == (b.g < 0)) continue;
    auto g = [&](Extended t) {
      Extended r = 0;
      if (!evaluate(t, r) && !Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
      return r;
    };
    Extended t;
    if (!BracketedRoot(g, a.T, a.g, b.T, b.g, 1e-15L, t)) {
      if (TrialFailed() && Cancelled()) return false;
      continue;
    }
    if (found(t)) return true;
    if (TrialFailed() && Cancelled()) return false;
  }
  return false;
}

// The fluid state of enthalpy h and entropy s. Along an isentrope of the
// fluid h rises with T; the state counts only when the (T, P) call finds it
// again.
bool FluidOfEnthalpyEntropy(Extended h, Extended s) {
  auto evaluate = [h, s](Extended t, Extended& g) {
    Extended v;
    if (!FluidVolumeOfEntropy(t, s, v)) return false;
    g = EnthalpyMH(MartinHouPressure(t, v), v, t) - h;
    return !TrialFailed() && std::isfinite(g);
  };
  auto found = [h, s](Extended t) {
    Extended v;
    if (!FluidVolumeOfEntropy(t, s, v)) return false;
    Extended p = MartinHouPressure(t, v);
    if (!PolishFluidHS(h, s, t, p) || ForwardGivesLiquid(t, p)) return false;
    v = VolumeMH(t, p);
    W.T = t;
    W.P = p;
    W.v = v;
    W.x = 100;
    W.h = h;
    W.s = s;
    W.u = h - Jp * p * v;
    return !Failed();
  };
  return ScanFluidTemperatures(evaluate, found);
}

// The fluid state of volume v and enthalpy, energy or entropy (`code`):
// at one volume each rises with T.
bool FluidOfVolumeAnd(int32_t code, Extended target, Extended v) {
  const Extended pmax = HighestPressure() * (1 + 1e-6L);
  auto value = [code](Extended t, Extended p, Extended vv) {
    if (code == kMhS) return EntropyMH(t, vv);
    const Extended h = EnthalpyMH(p, vv, t);
    return code == kMhH ? h : h - Jp * p * vv;
  };
  auto evaluate = [&](Extended t, Extended& g) {
    if (t < Tc()) {
      const Extended pd = Glide() ? DewPressureMH(t) : VaporPressureMH(t);
      const Extended vg = VolumeMH(t, pd);
      if (TrialFailed() || !(v > vg)) return false;
    }
    const Extended p = MartinHouPressure(t, v);
    if (!(p > 0 && p <= pmax)) return false;
    g = value(t, p, v) - target;
    return !TrialFailed() && std::isfinite(g);
  };
  const Extended scale = std::max<Extended>(std::fabs(target), code == kMhS ? 0.1L : 10);
  auto found = [&](Extended t) {
    Extended p = MartinHouPressure(t, v);
    auto residuals = [&](Extended tt, Extended pp, Extended& rv, Extended& rq) {
      const Extended vv = VolumeMH(tt, pp);
      rv = vv - v;
      rq = value(tt, pp, vv) - target;
    };
    if (!PolishFluid(residuals, v, scale, t, p) || ForwardGivesLiquid(t, p)) return false;
    const Extended vv = VolumeMH(t, p);
    W.T = t;
    W.P = p;
    W.v = vv;
    W.x = 100;
    W.s = EntropyMH(t, vv);
    W.h = EnthalpyMH(p, vv, t);
    W.u = W.h - Jp * p * vv;
    if (code == kMhH) {
      W.h = target;
      W.u = target - Jp * p * vv;
    } else if (code == kMhU) {
      W.u = target;
      W.h = target + Jp * p * vv;
    } else {
      W.s = target;
    }
    return !Failed();
  };
  return ScanFluidTemperatures(evaluate, found);
}
bool FluidOfEnthalpyVolume(Extended h, Extended v) { return FluidOfVolumeAnd(kMhH, h, v); }

// The temperatures of the range where two qualities of a wet state agree:
// residual(t) is their difference, accept(t) stores the state of a root.
template <class Residual, class Accept>
bool ScanWetTemperatures(Residual&& residual, Accept&& accept) {
  const Extended tlo = LowestTemperature(), thi = Tc() * (1 - 1e-9L);
  // Even steps, and in the last of them steps that halve towards Tc: there
  // the latent heat vanishes, both qualities turn steeply, and a root lies
  // between points closer than an even step.
  constexpr int32_t kEven = 32, kHalvings = 24, kSteps = kEven + kHalvings;
  Extended ts[kSteps + 1], rs[kSteps + 1];
  bool valid[kSteps + 1];
  for (int32_t i = 0; i <= kSteps; ++i) {
    if (i < kEven)
      ts[i] = tlo + (thi - tlo) * i / kEven;
    else if (i < kSteps)
      ts[i] = thi - (thi - ts[kEven - 1]) * std::ldexp(Extended{1}, -(i - kEven + 1));
    else
      ts[i] = thi;
    rs[i] = residual(ts[i]);
    valid[i] = !TrialFailed();
    if (Cancelled()) return false;
  }
  for (int32_t i = 1; i <= kSteps; ++i) {
    if (!valid[i - 1] || !valid[i]) continue;
    if ((rs[i - 1] < 0) != (rs[i] < 0)) {
      Extended t;
      if (BracketedRoot(residual, ts[i - 1], rs[i - 1], ts[i], rs[i], 1e-15L, t) && accept(t))
        return true;
      if (TrialFailed() && Cancelled()) return false;
    } else if (i < kSteps && valid[i + 1] && (rs[i] < 0) == (rs[i + 1] < 0) &&
               std::fabs(rs[i]) < std::fabs(rs[i - 1]) && std::fabs(rs[i]) < std::fabs(rs[i + 1])) {
      // The residual may dip to zero and back between two points (near the
      // liquid line of a cold state): a finer scan of the dip brackets it.
      constexpr int32_t kFine = 64;
      Extended fa = ts[i - 1], ra = rs[i - 1];
      for (int32_t k = 1; k <= kFine; ++k) {
        const Extended fb = ts[i - 1] + (ts[i + 1] - ts[i - 1]) * k / kFine, rb = residual(fb);
        if (TrialFailed()) break;
        Extended t;
        if ((ra < 0) != (rb < 0) && BracketedRoot(residual, fa, ra, fb, rb, 1e-15L, t) &&
            accept(t))
          return true;
        if (TrialFailed() && Cancelled()) return false;
        fa = fb;
        ra = rb;
      }
      Extended a = fa, b = fa;
      if (Cancelled()) return false;
      if (accept((a + b) / 2)) return true;
      if (TrialFailed() && Cancelled()) return false;
    }
  }
  return false;
}

// The wet state of enthalpy h and entropy s (or volume v): the temperature
// of the range at which the qualities the two give agree, bracketed by a
// scan and found to the last digits.
bool WetOfEnthalpyAnd(Extended h, Extended second, bool volume, bool uGiven = false);
bool WetOfEnthalpyEntropy(Extended h, Extended s) { return WetOfEnthalpyAnd(h, s, false); }

// With `uGiven` h is the energy u, whose enthalpy at t is u + J' P v (v
// the given one, or the mixture's of the quality from s).
bool WetOfEnthalpyAnd(Extended h, Extended second, bool volume, bool uGiven) {
  Extended vg = 0, vf = 0, hfg = 0, sg = 0, x = 0, p = 0;
  auto residual = [&](Extended t) {
    p = VaporPressureMH(t);
    if (Failed()) return kFailed;
    vg = VolumeMH(t, p);
    vf = Vf(t);
    sg = EntropyMH(t, vg);
    hfg = LatentHeatMH(t, vg, vf, p);
    const Extended x2 = volume ? (second - vf) / (vg - vf) : (second - (sg - hfg / t)) / (hfg / t);
    const Extended vx = volume ? second : (1 - x2) * vf + x2 * vg;
    const Extended target = uGiven ? h + Jp * p * vx : h;
    const Extended xh = (target - (EnthalpyMH(p, vg, t) - hfg)) / hfg;
    x = (xh + x2) / 2;
    return xh - x2;
  };
  auto accept = [&](Extended t) {
    const Extended r = residual(t);
    if (Failed() || std::fabs(r) > 1e-9L || x < -1e-12L || x > 1 + 1e-12L) return false;
    x = std::clamp<Extended>(x, 0, 1);
    W.T = t;
    W.P = p;
    W.x = x;
    W.v = volume ? second : (1 - x) * vf + x * vg;
    W.h = uGiven ? h + Jp * p * W.v : h;
    W.s = volume ? sg - (1 - x) * hfg / t : second;
    W.u = W.h - Jp * p * W.v;
    if (uGiven) W.u = h;
    return true;
  };
  return ScanWetTemperatures(residual, accept);
}

// The wet state of entropy s and volume v, as WetOfEnthalpyAnd finds one
// of h and s or v: the secant of the (s, v) pair stops short of it near Tc,
// where both qualities turn steeply (R500 at 0.999 Tc).
bool WetOfEntropyVolume(Extended s, Extended v) {
  Extended vg = 0, vf = 0, hfg = 0, sg = 0, x = 0, p = 0;
  auto residual = [&](Extended t) {
    p = VaporPressureMH(t);
    if (Failed()) return kFailed;
    vg = VolumeMH(t, p);
    vf = Vf(t);
    sg = EntropyMH(t, vg);
    hfg = LatentHeatMH(t, vg, vf, p);
    const Extended xs = (s - (sg - hfg / t)) / (hfg / t);
    const Extended xv = (v - vf) / (vg - vf);
    x = (xs + xv) / 2;
    return xs - xv;
  };
  auto accept = [&](Extended t) {
    const Extended r = residual(t);
    if (Failed() || std::fabs(r) > 1e-9L || x < -1e-12L || x > 1 + 1e-12L) return false;
    x = std::clamp<Extended>(x, 0, 1);
    W.T = t;
    W.P = p;
    W.x = x;
    W.v = v;
    W.s = s;
    W.h = EnthalpyMH(p, vg, t) - (1 - x) * hfg;
    W.u = W.h - Jp * p * v;
    return true;
  };
  return ScanWetTemperatures(residual, accept);
}

// The temperature of the saturated liquid of entropy s, polished from t to
// the last digits: near Tc the liquid's entropy is steep in T, and the
// search's tolerance leaves it far from s.
void PolishSaturatedLiquidEntropy(Extended& t, Extended s) {
  auto residual = [s](Extended tt) {
    TSaturatedAt r;
    if (!SaturatedAt(tt, 0, false, r)) return kFailed;
    return EntropyMH(tt, r.vg) - r.hfg / tt - s;
  };
  Extended t0 = t, r0 = residual(t0), t1 = t * (1 + 1e-7L), r1 = residual(t1);
  for (int32_t i = 0; i < 30 && !Failed() && r1 != r0 && r1 != 0; ++i) {
    const Extended tn = t1 - r1 * (t1 - t0) / (r1 - r0);
    if (!std::isfinite(tn) || std::fabs(tn - t) > 1e-3L * t) return;
    const bool settled = std::fabs(tn - t1) < 1e-14L * t1;
    t0 = t1;
    r0 = r1;
    t1 = tn;
    r1 = residual(tn);
    if (settled) break;
  }
  if (!Failed()) t = t1;
}

// The fluid of enthalpy h and entropy s where the equation's entropy turns
// with volume on an isotherm, so that the largest volume of s is not the
// state (R508B at 3 Pc and 1.08 Tc, where the (T, P) call still gives one):
// along the fluid of enthalpy h, as the (P, h) call finds it, the entropy
// is bracketed over the range's pressures, and the state counts only when
// the (T, P) call finds it again.
bool FluidOfEnthalpyEntropyByPressure(Extended h, Extended s) {
  auto entropyAt = [h](Extended lnp, Extended& g) {
    Err.CalcErrorCode = 0;
    const Extended p = std::exp(lnp);
    if (Glide()) StatePHGlide(p, h); else StatePH(p, h);
    if (TrialFailed() || W.x != 100) return false;
    g = W.s;
    return true;
  };
  const Extended top = std::log(HighestPressure()), bottom = top - std::log(1e6L);
  constexpr int32_t kSteps = 48;
  Extended a = bottom, fa = 0;
  bool validA = entropyAt(a, fa);
  if (validA) fa -= s;
  for (int32_t i = 1; i <= kSteps && !Cancelled(); ++i) {
    Extended b = bottom + (top - bottom) * i / kSteps, fb = 0;
    const bool validB = entropyAt(b, fb);
    if (validB) fb -= s;
    if (Cancelled()) return false;
    if (validA && validB && (fa < 0) != (fb < 0)) {
      Extended lo = a, hi = b, flo = fa;
      bool ok = true;
      for (int32_t k = 0; k < 200 && hi - lo > 1e-15L * std::fabs(hi) && ok; ++k) {
        const Extended mid = (lo + hi) / 2;
        Extended fm = 0;
        ok = entropyAt(mid, fm);
        fm -= s;
        if ((fm < 0) == (flo < 0)) {
          lo = mid;
          flo = fm;
        } else {
          hi = mid;
        }
      }
      Extended g;
      if (ok && entropyAt((lo + hi) / 2, g)) {
        const Extended t = W.T, p = W.P, v = VolumeMH(t, p);
        const Extended hf = EnthalpyMH(p, v, t), sf = EntropyMH(t, v);
        if (!Failed() && !ForwardGivesLiquid(t, p) &&
            std::fabs(hf - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10) &&
            std::fabs(sf - s) <= 1e-9L * std::max<Extended>(std::fabs(s), 0.1L)) {
          W.v = v;
          W.h = h;
          W.s = s;
          W.u = h - Jp * p * v;
          return true;
        }
      }
      if (TrialFailed() && Cancelled()) return false;
    }
    a = b;
    fa = fb;
    validA = validB;
  }
  return false;
}

// The liquid of enthalpy h and entropy s where it joins the fluid of Tc
// above Pc: there its entropy moves with its pressure, so the saturated
// liquid of s gives no temperature. h - T s is the liquid's own, whatever
// the joint's shift, and at each temperature gives the pressure; the
// enthalpy at that pressure brackets the temperature.
bool JointLiquidOfEnthalpyEntropy(Extended h, Extended s) {
  const Extended tc = Tc(), t0 = kJoinFrom * tc, pc = Pc(), pmax = HighestPressure();
  Extended p = 0;
  auto residual = [&](Extended t, Extended& r) {
    TLiquidAt l;
    if (!RawLiquidAt(t, 0, l)) {
      TrialFailed();
      return false;
    }
    p = (h - t * s - (l.u - t * l.s)) / (Jp * l.v);
    if (!(p > pc && p <= pmax * (1 + 1e-9L))) return false;
    if (!LiquidAt(t, p, l)) {
      TrialFailed();
      return false;
    }
    r = l.h - h;
    return true;
  };
  auto accept = [&](Extended t) {
    Extended r = 0;
    TLiquidAt l;
    if (residual(t, r) && LiquidAt(t, p, l) &&
        std::fabs(l.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10) &&
        std::fabs(l.s - s) <= 1e-9L * std::max<Extended>(std::fabs(s), 0.1L)) {
      StoreCompressedLiquid(t, p, l);
      W.h = h;
      W.s = s;
      return true;
    }
    TrialFailed();
    return false;
  };
  return ScanBisectOrNewton(residual, t0, EvenGrid(t0, tc, 400), false, t0, tc, accept);
}

// (h, s): a wet state, a compressed liquid (its entropy, the saturated
// liquid's, gives its temperature and the enthalpy its pressure) or the
// fluid; never a state whose h and s are not the inputs. A state found
// beyond the range is answered only when none lies inside, and the range
// check refuses it.
void StateHS(Extended h, Extended s) {
  TWork outside, joined;
  bool beyond = false, join = false;
  auto inRange = [&]() {
    const Extended tmin = LowestTemperature(), pmax = HighestPressure();
    if (W.T >= tmin * (1 - 1e-9L) && W.T <= 2 * Tc() && W.P > 0 && W.P <= pmax * (1 + 1e-9L))
      return true;
    if (!beyond) outside = W;
    beyond = true;
    return false;
  };
  if (WetOfEnthalpyEntropy(h, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  StateSX(s, 0);
  if (Cancelled()) return;
  if (!Failed()) {
    Extended t = W.T;
    PolishSaturatedLiquidEntropy(t, s);
    TLiquidAt l;
    // The liquid counts only where its own h and s are the inputs (near Tc
    // the liquid's entropy is too steep to find a temperature for some s).
    if (!Failed() && LiquidOfEnthalpy(t, h) && LiquidAt(W.T, W.P, l) &&
        std::fabs(l.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10) &&
        std::fabs(l.s - s) <= 1e-9L * std::max<Extended>(std::fabs(s), 0.1L)) {
      W.s = s;
      W.h = h;
      if (inRange()) {
        // The liquid where it joins the fluid of Tc may share its h and s
        // with the fluid, which is then the answer.
        if (!(W.P > Pc() && W.T > kJoinFrom * Tc())) return;
        joined = W;
        join = true;
      }
    }
    if (Cancelled()) return;
  }
  Err.CalcErrorCode = 0;
  // A state of the joint is answered before the fluid above Tc: at high
  // pressures the two share some h and s, as the liquid of 0.9 Tc and the
  // fluid of Tc leave no path between them along which dh = T ds holds with
  // T rising and h rising with it.
  if (!join && JointLiquidOfEnthalpyEntropy(h, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (FluidOfEnthalpyEntropy(h, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (join || beyond) {
    W = join ? joined : outside;
    return;
  }
  if (FluidOfEnthalpyEntropyByPressure(h, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// (h, v): a wet state, a compressed liquid (the saturated liquid's volume
// gives its temperature, the enthalpy its pressure) or the fluid; never a
// state whose h and v are not the inputs.
void StateHV(Extended h, Extended v) {
  W.h = h;
  W.v = v;
  if (WetOfEnthalpyAnd(h, v, true) || Cancelled()) return;
  Err.CalcErrorCode = 0;
  TWork joined;
  bool join = false;
  for (const Extended t : LiquidTemperaturesOfVolume(v)) {
    if (Cancelled()) return;
    TLiquidAt l;
    if (LiquidOfEnthalpy(t, h) && LiquidAt(W.T, W.P, l) &&
        std::fabs(l.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10)) {
      // The liquid where it joins the fluid of Tc may share its h and v with
      // the fluid, which is then the answer.
      if (!(W.P > Pc() && W.T > kJoinFrom * Tc())) return;
      joined = W;
      join = true;
      break;
    }
    TrialFailed();
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (FluidOfEnthalpyVolume(h, v) || Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (join) {
    W = joined;
    return;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// The fluid state of energy u and entropy s: along an isentrope of the
// fluid u rises with T; the state counts only when the (T, P) call finds it
// again.
bool FluidOfEnergyEntropy(Extended u, Extended s) {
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
    if (!PolishFluid(residuals, std::max<Extended>(std::fabs(u), 10), std::max<Extended>(std::fabs(s), 0.1L),
                     t, p) ||
        ForwardGivesLiquid(t, p))
      return false;
    v = VolumeMH(t, p);
    W.T = t;
    W.P = p;
    W.v = v;
    W.x = 100;
    W.u = u;
    W.s = s;
    W.h = u + Jp * p * v;
    return !Failed();
  };
  return ScanFluidTemperatures(evaluate, found);
}

// The liquid between 0.9 Tc and Tc above Pc of energy u and entropy s. The
// joint moves the liquid's energy by its shift and its entropy by the shift
// over T, so u - T s is the saturated liquid's at any pressure: it tells the
// temperature, and the entropy then the pressure. True when stored.
bool JointLiquidOfEnergyEntropy(Extended u, Extended s) {
  // Just short of Tc, where the (T, P) call still gives the liquid.
  const Extended tc = Tc() * (1 - 1e-9L), t0 = kJoinFrom * Tc();
  auto residual = [&](Extended t, Extended& r) {
    TLiquidAt l;
    if (!RawLiquidAt(t, 0, l)) return !TrialFailed() && false;
    r = (l.u - t * l.s) - (u - t * s);
    return std::isfinite(r);
  };
  auto accept = [&](Extended t) {
    if (!JointLiquidAt(t, true, s)) return !TrialFailed() && false;
    if (std::fabs(W.u - u) <= 1e-9L * std::max<Extended>(std::fabs(u), 10) &&
        TPCallGivesLiquid(W.T, W.P)) {
      W.u = u;
      W.s = s;
      return true;
    }
    return false;
  };
  constexpr int32_t kSteps = 200;
  Extended a = t0, ra = 0;
  bool validA = residual(a, ra);
  for (int32_t i = 1; i <= kSteps && !Cancelled(); ++i) {
    const Extended b = t0 + (tc - t0) * i / kSteps;
    Extended rb = 0;
    const bool validB = residual(b, rb);
    if (validA && validB && (ra < 0) != (rb < 0)) {
      Extended t = 0;
      if (BisectSignChange(residual, a, b, ra, t) && accept(t)) return true;
      if (TrialFailed() && Cancelled()) return false;
    }
    a = b;
    ra = rb;
    validA = validB;
  }
  return false;
}

// (u, s): a wet state (the incompressible liquid's energy and entropy are
// the saturated liquid's of its temperature, so its own is the wet state of
// quality 0), the liquid joining the fluid of Tc, or the fluid; each to the
// (T, P) or (T, x) call's own values.
void StateUS(Extended u, Extended s) {
  W.u = u;
  W.s = s;
  TWork outside;
  bool beyond = false;
  auto inRange = [&]() {
    if (WithinRange(W.T, W.P)) return true;
    if (!beyond) outside = W;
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
    Extended t = W.T;
    PolishSaturatedLiquidEntropy(t, s);
    if (!Failed()) StateTX(t, 0);
    if (!Failed() && std::fabs(W.u - u) <= 1e-9L * std::max<Extended>(std::fabs(u), 10) && inRange()) {
      W.u = u;
      W.s = s;
      PressureUntold = true;
      return;
    }
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (JointLiquidOfEnergyEntropy(u, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (FluidOfEnergyEntropy(u, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (beyond) {
    W = outside;
    return;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

// The liquid of volume v where it joins the fluid of Tc above Pc, whose
// entropy or energy there moves with the pressure; true when stored.
bool JointLiquidOfVolume(bool entropy, Extended target, Extended v) {
  for (const Extended t : LiquidTemperaturesOfVolume(v)) {
    if (JointLiquidAt(t, entropy, target)) return true;
    if (Cancelled()) return false;
    Err.CalcErrorCode = 0;
  }
  return false;
}

void StateHVUV(Extended energy, Extended v, bool hGiven) {
  W.v = v;
  if (hGiven) W.h = energy; else W.u = energy;
  Extended vg = 0, vf = 0, hfg = 0;
  auto residual = [&](Extended t) {
    const Extended p = VaporPressureMH(t);
    if (Failed()) return kFailed;
    vg = VolumeMH(t, p);
    vf = Vf(t);
    hfg = LatentHeatMH(t, vg, vf, p);
    const Extended xv = (v - vf) / (vg - vf);
    const Extended target = hGiven ? energy : energy + Jp * p * v;
    const Extended hf = EnthalpyMH(p, vg, t) - hfg;
    const Extended xh = (target - hf) / hfg;
    W.x = (xh + xv) / 2;
    W.P = p;
    return xh - xv;
  };
  Extended t0 = StartScan(residual, 0.05L, 16);
  int32_t iteration = 0;
  Extended t1 = 1.05L * t0;
  if (std::isfinite(t0)) {
    Extended r0 = residual(t0);
    Extended r1 = residual(t1);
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
  } else {
    Err.CalcErrorCode = kErrPropertyNoConvergence;
  }
  if (iteration <= 50 && t1 <= Tc() && W.x <= 1 && !Failed()) {
    // The secant stops at a quality difference of 1E-5: the qualities are
    // brought together to the last digits.
    Extended t = t1;
    if (PolishOn(residual, t, 1e-3L)) t1 = t;
    TrialFailed();
    residual(t1);
    if (Failed()) return;
    // Beyond the liquid line: where the liquid joins the fluid of Tc above
    // Pc its energy moves with the pressure, and that liquid has u and v.
    if (!hGiven && W.x < -kLiquidEdge) {
      if (JointLiquidOfVolume(false, energy, v) || Cancelled()) return;
      // Nor the fluid, whose state the secant passed on its way.
      if (FluidOfVolumeAnd(kMhU, energy, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      residual(t1);
      if (Failed()) return;
    }
    const Extended x = W.x;
    const Extended sg = EntropyMH(t1, vg);
    W.T = t1;
    W.s = (1 - x) * (sg - hfg / t1) + x * sg;
    if (hGiven) W.u = energy - Jp * W.P * v; else W.h = energy + Jp * W.P * v;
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
    Err.CalcErrorCode = 0;
    if (!hGiven && (JointLiquidOfVolume(false, energy, v) || Cancelled())) return;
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
  W.T = t;
  W.P = p;
  W.s = EntropyMH(t, v);
  W.x = 100;
  if (hGiven) W.u = energy - Jp * p * v; else W.h = energy + Jp * p * v;
}

void StateSV(Extended s, Extended v) {
  W.s = s;
  W.v = v;
  Extended vg = 0, hfg = 0;
  auto residual = [&](Extended t) {
    const Extended p = VaporPressureMH(t);
    if (Failed()) return Extended{1};
    vg = VolumeMH(t, p);
    const Extended vf = Vf(t);
    const Extended sg = EntropyMH(t, vg);
    hfg = LatentHeatMH(t, vg, vf, p);
    const Extended xs = (s - (sg - hfg / t)) / (hfg / t);
    const Extended xv = (v - vf) / (vg - vf);
    W.x = (xs + xv) / 2;
    W.P = p;
    return xs - xv;
  };
  Extended t0 = StartScan(residual, 0.05L, 16);
  Extended t1 = 1.05L * t0;
  Extended r0 = residual(t0), r1 = residual(t1);
  int32_t iteration = 0;
  while (std::fabs(r1) >= 1e-5L && iteration <= 50 && !Failed()) {
    ++iteration;
    const Extended t = t1 - r1 * (t1 - t0) / (r1 - r0);
    t0 = t1;
    r0 = r1;
    t1 = t;
    r1 = residual(t);
  }
  // A secant that ran above Tc, on the vapour pressure's extrapolation there,
  // found no wet state.
  if (iteration > 50 || W.x > 1 || Err.CalcErrorCode != 0 || !std::isfinite(r1) || !(t1 < Tc())) {
    Err.CalcErrorCode = 0;
    Extended t = 0.8L * Tc();
    SolveMartinHouRoot(t, [s, v](Extended tt) { return EntropyMH(tt, v) - s; }, 1e-5L);
    if (Failed()) {
      if (Cancelled()) return;
      const TErrorState searchFailed = Err;
      Err.CalcErrorCode = 0;
      if (JointLiquidOfVolume(true, s, v) || Cancelled()) return;
      if (FluidOfVolumeAnd(kMhS, s, v) || Cancelled()) return;
      Err = searchFailed;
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
      // Not the (T, P) call's state: the liquid joining the fluid of Tc, or
      // the fluid the scan of its temperatures finds, or the wet state the
      // secant missed near Tc. The equation's state at (T, v) is no answer
      // where the (T, P) call gives the liquid.
      TrialFailed();
      if (JointLiquidOfVolume(true, s, v) || Cancelled()) return;
      if (FluidOfVolumeAnd(kMhS, s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      if (WetOfEntropyVolume(s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      if (ForwardGivesLiquid(t, p)) {
        if (!Failed()) Err.CalcErrorCode = kErrPropertyNoConvergence;
        return;
      }
    }
    TrialFailed();
    W.T = t;
    W.P = p;
    W.h = EnthalpyMH(W.P, v, t);
    W.x = 100;
  } else {
    // The secant stops at a quality difference of 1E-5, some hundredths of
    // a kelvin: the qualities are brought together to the last digits.
    Extended t = t1;
    if (PolishOn(residual, t, 1e-3L)) t1 = t;
    TrialFailed();
    residual(t1);
    if (Failed()) return;
    // Beyond the liquid line: where the liquid joins the fluid of Tc above
    // Pc its entropy moves with the pressure, and that liquid has s and v.
    if (W.x < -kLiquidEdge) {
      if (JointLiquidOfVolume(true, s, v) || Cancelled()) return;
      // Nor the fluid, whose state the secant passed on its way.
      if (FluidOfVolumeAnd(kMhS, s, v) || Cancelled()) return;
      Err.CalcErrorCode = 0;
      residual(t1);
      if (Failed()) return;
    }
    W.T = t1;
    W.h = EnthalpyMH(W.P, vg, t1) - (1 - W.x) * hfg;
  }
  W.u = W.h - Jp * W.P * v;
}

void RunPair(int32_t code1, int32_t code2, Extended a, Extended b) {
  switch (code1 * 10 + code2) {
    case 12: return Glide() ? StateTPGlide(a, b) : StateTP(a, b);
    case 13: return StateTH(a, b);
    case 14: return StateTU(a, b);
    case 15: return StateTS(a, b);
    case 16: return StateTV(a, b);
    case 17: return StateTX(a, b);
    case 23: return Glide() ? StatePHGlide(a, b) : StatePH(a, b);
    case 24: return StatePU(a, b);
    case 25: return StatePS(a, b);
    case 26: return StatePV(a, b);
    case 27: return StatePX(a, b);
    case 34: Err.CalcErrorCode = kErrNoPair; return;
    case 35: return StateHS(a, b);
    case 36: return StateHV(a, b);
    case 37: return StateHX(a, b);
    case 45: return StateUS(a, b);
    case 46: return StateHVUV(a, b, false);
    case 47: return StateUX(a, b);
    case 56: return StateSV(a, b);
    case 57: return StateSX(a, b);
    case 67: return StateVX(a, b);
    default: Err.CalcErrorCode = kErrPropertyIndicator; return;
  }
}

Extended WorkValue(int32_t code) {
  switch (code) {
    case kMhT: return W.T;
    case kMhP: return W.P;
    case kMhH: return W.h;
    case kMhU: return W.u;
    case kMhS: return W.s;
    default: return W.v;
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
    return !Failed() && std::fabs(WorkValue(code2) - value2) <= 1e-7L * std::max(std::fabs(value2), floor);
  };
  for (const Extended x : {0.0L, 1.0L}) {
    if (code1 == kMhT || code1 == kMhP) {
      if (code1 == kMhT) StateTX(value1, x); else StatePX(value1, x);
    } else {
      // The saturated states of this end with the first input, over the
      // range's temperatures: its curve of h, s or v may turn (a vapour's
      // enthalpy near the bottom of a set's range), where the searches of
      // quality find a temperature below the range.
      const Extended scale1 = std::max(std::fabs(value1), code1 == kMhS ? 0.1L : code1 == kMhV ? 0 : 10);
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
        case kMhH: W.h = value2; break;
        case kMhU: W.u = value2; break;
        case kMhS: W.s = value2; break;
        case kMhV: W.v = value2; break;
        default: break;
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
  last.fill(EmptyValue);
  W.P = p;
  last[5] = VolumeMH(t, p);
  last[7] = t < Tc() ? VaporPressureMH(t) : 9.99E99L;
}

const char* OutputName(int32_t code) {
  constexpr const char* kNames[] = {"",       "Temperature", "Pressure", "Enthalpy",
                                    "IntEnergy", "Entropy",  "Volume",   "Quality"};
  return code >= 1 && code <= kMhX ? kNames[code] : "";
}

bool SameInputValue(Extended a, Extended b) { return SameCachedInput(a, b); }

}  // namespace

bool MartinHouJoinedLiquidCv(Extended t, Extended p, Extended& cv) {
  const Extended tc = Tc(), pc = Pc(), t0 = kJoinFrom * tc;
  if (!(p > pc) || !(t > t0) || t > tc) return false;
  // The liquid's own cv, as the quotient of the saturated liquids' energies
  // at one volume gives it below the joint.
  constexpr Extended dT = 0.018L;
  auto liquidCv = [](Extended tt) {
    TLiquidAt a, b;
    const Extended pa = VaporPressureMH(tt), pb = VaporPressureMH(tt + dT);
    if (!RawLiquidAt(tt, 0, a) || !RawLiquidAt(tt + dT, 0, b)) return kFailed;
    const Extended ha = a.u + Jp * pa * a.v, hb = b.u + Jp * pb * b.v;
    return ((hb - Jp * pb * a.v) - (ha - Jp * pa * a.v)) / dT;
  };
  // The fluid's cv at Tc as the quotient of the (T, P) state and its
  // neighbour at the same volume gives it just above Tc.
  const Extended v = VolumeMH(tc, p);
  const Extended pBelow = MartinHouPressure(tc - dT, v);
  const Extended cvFluid = ((EnthalpyMH(p, v, tc) - Jp * p * v) -
                            (EnthalpyMH(pBelow, v, tc - dT) - Jp * pBelow * v)) / dT;
  const Extended cvFrom = liquidCv(t0);
  if (Failed()) return false;
  // Across the joint cv goes in a straight line from the liquid's to the
  // fluid's. Unlike the enthalpy it is not phased in above Pc: the liquid's
  // own cv below Tc grows without bound and would leave a jump at Tc.
  const Extended q = (t - t0) / (tc - t0);
  cv = (1 - q) * cvFrom + q * cvFluid;
  return true;
}

void SolveMartinHouState(const TMartinHouCall& call, int32_t inputCount, int32_t outputCode,
                         int32_t code1, int32_t code2, Extended value1, Extended value2) {
  if (inputCount != 2) {
    Err.CalcErrorCode = code1 == 0 ? kErrPropertyIndicator : kErrTwoNeeded;
    Err.CalcErrorContext = kContextTwoNeeded;
    return;
  }
  if (code1 == code2) {
    Err.CalcErrorCode = kErrSameInput;
    return;
  }
  if (outputCode == code1 || outputCode == code2) {
    Err.CalcErrorCode = kErrOutputIsInput;
    Err.CalcErrorContext = kContextTwoNeeded;
    return;
  }
  if (call.CheckOnly) return;
  if (code2 < code1) {
    std::swap(code1, code2);
    std::swap(value1, value2);
  }
  Call = &call;
  if (outputCode >= kMhVolumeOnly) {
    VolumeAtTP(value1, value2);
    SubstanceContext.MartinHouLastFluid = -99;
    return;
  }
  if (code1 < 1 || code2 > kMhX) {
    Err.CalcErrorCode = kErrPropertyIndicator;
    return;
  }
  TLastState& last = SubstanceContext.MartinHouLastState;
  if (SubstanceContext.MartinHouLastFluid == SubstanceContext.MartinHouCurrentFluid &&
      SameInputValue(value1, last[code1 - 1]) && SameInputValue(value2, last[code2 - 1]) &&
      !(code1 == kMhT && code2 == kMhP) && last[6] >= 0 &&
      // A wet state's (T, h) may be a compressed liquid's, which (T, h) answers.
      !(code1 == kMhT && code2 == kMhH && last[6] <= 1))
    return;
  if (code1 != kMhX) UserToEnglishUnits(code1, value1, call.MolWeight);
  if (code2 != kMhX) UserToEnglishUnits(code2, value2, call.MolWeight);
  // An absolute temperature below zero the conversion refused (143): no
  // search may run on it.
  if (Err.CalcErrorCode == kErrNegativeT) return;
  if (code1 == kMhT && Err.CalcErrorCode <= 0 && !TemperatureInRange(value1)) return;
  // A volume at or below zero would take a pressure beyond any.
  if ((code1 == kMhV && value1 <= 0) || (code2 == kMhV && value2 <= 0)) return PressureOutOfRange();
  // Nor does any state of the equations have a volume beyond the thinnest
  // vapour's: the searches answered such a volume with their floor.
  if (Err.CalcErrorCode <= 0 && code2 == kMhV && value2 > MH(mhB0) + 1e5L) {
    if (code1 == kMhT && BeyondThinnestVapour(value1, kMhV, value2)) return;
    if (Err.CalcErrorCode <= 0 && BeyondEveryState(kMhV, value2)) return;
  }
  for (const auto& [code, value] : {std::pair{code1, value1}, std::pair{code2, value2}}) {
    if (code != kMhP || Err.CalcErrorCode > 0) continue;
    // No state has a pressure of zero; a negative one the conversion refused.
    if (value == 0) {
      Err.CalcErrorCode = kErrNegativeP;
      return;
    }
    if (!PressureInRange(value)) return;
  }
  PressureUntold = false;
  const TErrorState before = Err;
  RunPair(code1, code2, value1, value2);
  // (T, P) on the saturation line names no end: it stays refused.
  const bool onLine = (code1 == kMhT && code2 == kMhP) || (code1 == kMhP && code2 == kMhT);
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
  if (stop == kErrPropertyNoConvergence || stop == kErrLogOfNonPositive || stop == kErrHsInconsistent || stop == kErrAboveCritical ||
      stop == kErrNotForConditions) {
    const TErrorState failed = Err;
    Err = before;
    const bool atT = code1 == kMhT;
    if (!BeyondEveryState(code1, value1) && (Err = before, !BeyondEveryState(code2, value2, atT)))
      Err = failed;
  }
  if (Err.CalcErrorCode > 0) return;
  // Whatever pair reached it, a state beyond the sets' range is not stored.
  if (!TemperatureInRange(W.T) || !PressureInRange(W.P)) return;
  if (PressureUntold && (outputCode == kMhP || outputCode == kMhH)) {
    SetError(kErrNotForConditions, OutputName(outputCode));
    return;
  }
  TWork w = W;
  EnglishToUserUnits(1, w.T, call.MolWeight);
  if (call.MaxPressure > 0 && w.P > call.MaxPressure) {
    Err.MessageArgs[0] =
        "0 to " + FormatValue(PackDisplayFormat(kStyleAutomatic, 4), call.MaxPressure) + " [psia]";
    Err.CalcErrorText = GetMessageText(kErrPressureRange);
    AddWarning(Err.CalcErrorText);
  }
  EnglishToUserUnits(2, w.P, call.MolWeight);
  EnglishToUserUnits(3, w.h, call.MolWeight);
  EnglishToUserUnits(4, w.u, call.MolWeight);
  EnglishToUserUnits(5, w.s, call.MolWeight);
  EnglishToUserUnits(6, w.v, call.MolWeight);
  last[0] = w.T;
  last[1] = w.P;
  last[2] = w.h;
  last[3] = w.u;
  last[4] = w.s;
  last[5] = w.v;
  last[6] = w.x;
  // A liquid whose pressure the inputs do not tell is not kept for a repeat
  // call, which may ask for the pressure.
  SubstanceContext.MartinHouLastFluid =
      PressureUntold ? 0 : SubstanceContext.MartinHouCurrentFluid;
  if (w.x == -100 && Err.CalcErrorCode <= 0) {
    Err.MessageArgs[0] = MartinHouFluidName(SubstanceContext.MartinHouCurrentFluid);
    Err.CalcErrorText = GetMessageText(kMsgSubcooled);
    AddWarning(Err.CalcErrorText);
    Err.CalcErrorCode = 0;
  }
}

}  // namespace kyv
