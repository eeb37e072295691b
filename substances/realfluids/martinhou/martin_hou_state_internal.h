// What the files of the Martin-Hou state solver share: the work state, the
// call being solved, the searches and the compressed liquid.
#pragma once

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
#include "substances/basic/core/bracketed_root.h"
#include "substances/basic/core/golden_section.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/martinhou/martin_hou_equations.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"
#include "substances/realfluids/martinhou/martin_hou_state.h"

namespace kyv {
namespace mh_state {

constexpr Extended Jp = kMartinHouJPair;
// The user-unit conversion's own factor: a limit told in kPa is the one the
// inputs are checked against.
constexpr Extended kPsiaPerKPa = 1 / 6.894758L;
constexpr Extended kFailed = -999;

// The solve under way is in the family's record (substance_context.h): its
// work state (SubstanceContext.MartinHouWork), the call being solved
// (MartinHouCall) and MartinHouPressureUntold, set by the (T, s), (T, u)
// and (T, v) routines for a liquid: these pairs fix the state but not its
// pressure (nor the enthalpy, which follows it).
using TWork = TMartinHouWork;

// The compressed liquid as the (T, P) call makes it: the saturated liquid of
// t (on the bubble curve of a blend) at its own volume, its enthalpy raised
// by the flow work of the pressure above saturation and its entropy left as
// it is.  The inverse calls that land in the liquid solve against the same
// state so that they undo the forward call.
struct TLiquidAt {
  Extended h, u, s, v;
};

// From this fraction of Tc up the saturated liquid's values may turn or
// steep, so the searches of a liquid's temperature there scan in steps that
// halve towards Tc.
constexpr Extended kNearTcFrom = 0.9L;
// Below this fraction of Tc no set's vapour pressure reaches Pc: above it
// (Propane_mh from 0.9994 Tc) the (T, P) call may give the fluid above Pc.
constexpr Extended kVapourPressurePassesPcFrom = 0.99L;

// How far from 0 a quality found from a liquid's own entropy, energy or
// volume may land by rounding.
constexpr Extended kLiquidEdge = 1e-9L;

// ---- pairs with x ---------------------------------------------------------

// The residual of a saturated state of quality x at T, for the (s, x),
// (h, x) and (u, x) searches.
struct TSaturatedAt {
  Extended P, vg, vf, hfg;
};

// A fluid of two curves is wet at t from its bubble pressure (x = 0) to its
// dew pressure (x = 1), its vapour's pressure moving with x, so that its
// entropy, enthalpy, energy or volume (`code`) rises with x on no straight
// line: the quality whose wet state has `value`, bracketed between the
// ends; below the bubble end, minus the shortfall over the size of `width`
// (the change from end to end), as a fluid of one curve would have it;
// kFailed with the error where a saturated state fails.
Extended GlideQualityOfValue(Extended t, int32_t code, Extended value, Extended width);

// The searches that bracket their roots (defined with the (h, s) pair).
bool TrialFailed();
bool Cancelled();
std::vector<Extended> EvenGrid(Extended from, Extended to, int32_t steps);
Extended SaturationPressureAt(Extended t, Extended x, bool twoCurves);
void SaturatedMixture(Extended t, Extended p, Extended x);
void SinglePhaseTV(Extended t, Extended v);
bool QualityError(Extended x);
void AboveCritical();
Extended LowestTemperature();
void RangeContext();
bool TemperatureInRange(Extended t);
void PressureOutOfRange();
bool PressureInRange(Extended p);
bool WithinRange(Extended t, Extended p);
Extended SaturatedLiquidValue(Extended t, int32_t code);
bool BeyondThinnestVapour(Extended t, int32_t code, Extended value);
bool BeyondTemperatureRange(Extended p, int32_t code, Extended value);
bool BeyondEveryState(int32_t code, Extended value, bool atTemperature = false);
bool BeyondRangeAtVolume(int32_t code, Extended value, Extended v);
void StateTX(Extended t, Extended x);
bool LiquidAt(Extended t, Extended p, TLiquidAt& l);
bool JoinLiquidToFluid(Extended t, Extended p, TLiquidAt& l);
// Above the vapour pressure of Tc, within some kelvins below Tc (more the
// higher P), where the liquid is joined to the equation's fluid of Tc.
bool InLiquidJoin(Extended t, Extended p);
// The scale of an input's tolerance: the input itself, or 10 Btu/lb for an
// energy and 0.1 Btu/lb-R for an entropy near their reference zero.
Extended InputScale(int32_t code, Extended value);
// Above Pc, or above the vapour pressure of Tc where that lies below it:
// an isobar there runs from the liquid through Tc into the fluid without a
// wet state.
bool AboveLiquidJoinFloor(Extended p);
// Where the join leaves the rule's liquid at p: Tc where it has none.
Extended LiquidJoinFrom(Extended p);
// Where the joined liquid at p has h or s (`code`) `target` inside the band,
// a temperature near its own, interpolated between the band's ends; false,
// the error as it was, elsewhere.
bool JoinedLiquidStart(Extended p, int32_t code, Extended target, Extended& t);
// The joined liquid whose values are the inputs (any pair but (T, P) and
// those with x), found on its own: the searches of the pairs are built on
// the rule's liquid. True when stored.
bool JoinedLiquidOf(int32_t code1, Extended value1, int32_t code2, Extended value2);
bool IsCompressedLiquid(Extended t, Extended p);
bool ForwardGivesLiquid(Extended t, Extended p);
bool TPCallGivesLiquid(Extended t, Extended p);
void StoreCompressedLiquid(Extended t, Extended p, const TLiquidAt& l);
void CompressedLiquidTP(Extended t, Extended p);
// With `joined` (the (T, h) pair's own search) the liquid joined to the
// fluid of Tc where the rule's pressure of h lies in the band.
bool LiquidOfEnthalpy(Extended t, Extended h, bool joined = false);
void SinglePhaseTP(Extended t, Extended p);
void StateTP(Extended t, Extended p);
void StateTPGlide(Extended t, Extended p);
void StateTV(Extended t, Extended v);
Extended WetAtTemperature(Extended t, Extended x, Extended p1, Extended pd, Extended vg,
                          Extended vf, Extended hfg);

bool FluidVolumeOfEnthalpy(Extended t, Extended h, Extended& v);
std::vector<Extended> FluidVolumesOfEnergy(Extended t, Extended u);
void SinglePhaseTH(Extended t, Extended h, Extended dew);
void StateTH(Extended t, Extended h);

bool FluidOfTemperatureEntropy(Extended t, Extended s);
void FluidStateTS(Extended t, Extended s);
void StateTS(Extended t, Extended s);
void SinglePhaseTU(Extended t, Extended u);
void StateTU(Extended t, Extended u);
void StatePX(Extended p, Extended x);
void StateVX(Extended v, Extended x);
void SinglePhasePV(Extended p, Extended v);
std::vector<Extended> LiquidTemperaturesOfVolume(Extended v);
void StatePVAbovePc(Extended p, Extended v);
void StatePV(Extended p, Extended v);
void CompressedLiquidPH(Extended t, Extended p, Extended h);
void CompressedLiquidPS(Extended t, Extended p, Extended s);

// `alone` when the pair is the call's own: a value no saturated liquid has
// is then refused, where the (P, h) and (P, s) searches take the
// temperature the search ended on as their start.
void StateSX(Extended s, Extended x, bool alone = false);
std::vector<Extended> LiquidTemperaturesOfEntropy(Extended s);
void StateHX(Extended h, Extended x, bool alone = false);
bool CompressedLiquidAbovePc(Extended p, Extended target, bool enthalpy);
void SinglePhasePS(Extended p, Extended s);
void StatePS(Extended p, Extended s);
void SinglePhasePH(Extended p, Extended h);
void SupercriticalPH(Extended p, Extended h);
void StatePH(Extended p, Extended h);
void StatePHGlide(Extended p, Extended h);
bool SaturatedAt(Extended t, Extended x, bool twoCurves, TSaturatedAt& r);
void StateUX(Extended u, Extended x, bool scanBelowTc = true);
bool LiquidOfPressureEnergy(Extended p, Extended u, Extended near);
Extended FluidEnergyAt(Extended t, Extended p);
void SupercriticalPU(Extended p, Extended u);
bool GlideWetOfPressureEnergy(Extended p, Extended u, Extended t1, Extended t2);
void StatePU(Extended p, Extended u);
bool CramerStep(Extended a11, Extended a12, Extended a21, Extended a22, Extended r1, Extended r2,
                Extended& d1, Extended& d2);
bool FluidVolumeOfEntropy(Extended t, Extended s, Extended& v);
bool PolishFluidHS(Extended h, Extended s, Extended& t, Extended& p);
bool FluidOfEnergyEntropyByNewton(Extended e, Extended s, bool enthalpy, Extended& t, Extended& p,
                                  bool dense = false);
// Keeps the fluid state at (t, p) found for an energy e (h when `enthalpy`,
// else u) and entropy s: the given values stand, the other energy from P v.
void StoreFluidOfEnergyEntropy(Extended t, Extended p, Extended e, Extended s, bool enthalpy);
bool FluidOfEnthalpyEntropy(Extended h, Extended s);
bool FluidOfVolumeAnd(int32_t code, Extended target, Extended v);

// The wet state of enthalpy h and entropy s (or volume v): the temperature
// of the range at which the qualities the two give agree, bracketed by a
// scan and found to the last digits.
bool WetOfEnthalpyAnd(Extended h, Extended second, bool volume, bool uGiven = false);
bool WetOfEntropyVolume(Extended s, Extended v);
void PolishSaturatedLiquidEntropy(Extended& t, Extended s);
bool FluidOfEnthalpyEntropyByPressure(Extended h, Extended s);
void StateHS(Extended h, Extended s);
void StateHV(Extended h, Extended v);
bool FluidOfEnergyEntropy(Extended u, Extended s);
void StateUS(Extended u, Extended s);
void StateHVUV(Extended energy, Extended v, bool hGiven);
void StateSV(Extended s, Extended v);
void SearchPair(int32_t code1, int32_t code2, Extended a, Extended b);
void VolumeAtTP(Extended t, Extended p);
// The state in hand's value of an input code (T to v).
Extended WorkValue(int32_t code);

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

// The state of a pair's inputs (martin_hou_candidates.cpp): the pair's
// search, then the candidates its row of the pair table lists, each taken
// only through the one check of a state. `before`: the error record as the
// solve began.
void RunPair(int32_t code1, Extended value1, int32_t code2, Extended value2,
             const TErrorState& before, TWorkLimit& limit);
// Why a pair is refused: the range inputs beyond it leave, or the range a
// state found leaves, or the output a liquid of no told pressure cannot
// give; nothing where the state stands.
void ExplainRefusal(int32_t code1, Extended value1, int32_t code2, Extended value2,
                    int32_t outputCode, const TErrorState& before);

// The work record with a pair's two inputs in place, where its search
// begins.
inline TWork& WorkWithInputs(Extended TWork::*first, Extended a, Extended TWork::*second,
                             Extended b) {
  TWork& w = SubstanceContext.MartinHouWork;
  w.*first = a;
  w.*second = b;
  return w;
}

inline bool Failed() { return Err.CalcErrorCode > 0; }
inline Extended Tc() { return MH(mhTc); }
inline Extended Pc() { return MH(mhPc); }
// The saturated liquid's volume: the correlation's, closing on the
// saturated vapour's at Tc (martin_hou_state_liquid.cpp).
Extended Vf(Extended t);
// The latent heat the saturated states are built with: LatentHeatMH, but
// that where a set's own polynomial does not reach 0 at Tc (the glide
// blends', R508B's), the liquid's rise over the last part below Tc is
// scaled to end on the vapour of the bubble pressure at Tc, so that the
// latent heat goes to nothing there.
Extended Hfg(Extended t, Extended vg, Extended vf, Extended p);
inline bool Glide() { return SubstanceContext.MartinHouCall->GlideFlag; }
// The top of the family's range, and of the current fluid's, which may stop
// below it.
inline Extended FamilyHighestPressure() { return 4 * Pc(); }
inline Extended HighestPressure() {
  const Extended top = SubstanceContext.MartinHouCall->PressureTop;
  return top > 0 ? top : FamilyHighestPressure();
}

inline std::string Format4(Extended x) {
  return FormatValue(PackDisplayFormat(kStyleAutomatic, 4), x);
}

// A liquid entropy, energy or enthalpy below the saturated liquid's of its
// temperature: the incompressible liquid has none.
inline void NoLiquidState() { Err.CalcErrorCode = kErrNotForConditions; }
inline bool Cancelled() { return Err.CalcErrorCode == kErrCancelled; }
inline bool FluidOfEnthalpyVolume(Extended h, Extended v) { return FluidOfVolumeAnd(kMhH, h, v); }
inline bool WetOfEnthalpyEntropy(Extended h, Extended s) { return WetOfEnthalpyAnd(h, s, false); }

// Halves [lo, hi], over which residual changes sign (rlo at lo), down to
// rounding; root is the middle of the last interval. False when residual
// failed at a trial value.
template <class Residual>
bool BisectSignChange(const Residual& residual, Extended lo, Extended hi, Extended rlo,
                      Extended& root) {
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
// kept within [lo, hi], until `accept` takes where one ends. The saturated
// liquid's values step near Tc where the vapour's volume moves between
// roots of the equation's loop: a root may then lie between two points of a
// scan that have one sign, or a bisection end on a step, while the piece
// that holds the root is smooth. Residual: bool(x, r), false where it has
// no value.
template <class Residual, class Accept>
bool NewtonFromLeast(const Residual& residual, std::vector<std::pair<Extended, Extended>> points,
                     Extended lo, Extended hi, const Accept& accept) {
  std::sort(points.begin(), points.end(),
            [](const auto& a, const auto& b) { return std::fabs(a.second) < std::fabs(b.second); });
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

// Temperatures from tlo to thi: `even` equal steps, then steps that halve
// `halvings` times towards thi, where the saturated liquid's properties turn;
// thi itself last when `withEnd`.
inline std::vector<Extended> GridHalvingTowards(Extended tlo, Extended thi, int32_t even,
                                                int32_t halvings, bool withEnd) {
  std::vector<Extended> grid;
  for (int32_t i = 0; i < even; ++i) grid.push_back(tlo + (thi - tlo) * i / even);
  for (int32_t i = 1; i <= halvings; ++i)
    grid.push_back(thi - (thi - grid[even - 1]) * std::ldexp(Extended{1}, -i));
  if (withEnd) grid.push_back(thi);
  return grid;
}

// Adds to roots every root of f that neighbours on the grid bracket and
// that roots does not hold yet; a failed trial brackets nothing.
template <class F>
void AddRootsOnGrid(F&& f, const std::vector<Extended>& grid, std::vector<Extended>& roots) {
  Extended a = grid[0], fa = f(a);
  bool validA = !TrialFailed();
  for (size_t i = 1; i < grid.size() && !Cancelled(); ++i) {
    const Extended b = grid[i], fb = f(b);
    const bool validB = !TrialFailed();
    Extended t;
    if (validA && validB && (fa < 0) != (fb < 0) && BracketedRoot(f, a, fa, b, fb, 1e-15L, t) &&
        std::none_of(roots.begin(), roots.end(),
                     [t](Extended r) { return std::fabs(r - t) <= 1e-12L * t; }))
      roots.push_back(t);
    TrialFailed();
    a = b;
    fa = fb;
    validA = validB;
  }
}

// The temperatures of the range where a wet state's residual vanishes
// (two qualities' difference, or a quality's value less the input), the
// coldest first: accept(t) stores the state of a root. `even` equal steps,
// and in the last of them steps that halve towards Tc: there the latent
// heat vanishes, the values turn steeply, and a root lies between points
// closer than an even step.
template <class Residual, class Accept>
bool ScanWetTemperatures(Residual&& residual, Accept&& accept, int32_t even = 32) {
  const std::vector<Extended> ts =
      GridHalvingTowards(LowestTemperature(), Tc() * (1 - 1e-9L), even, 24, true);
  const size_t n = ts.size();
  std::vector<Extended> rs(n);
  std::vector<bool> valid(n);
  for (size_t i = 0; i < n; ++i) {
    rs[i] = residual(ts[i]);
    valid[i] = !TrialFailed();
    if (Cancelled()) return false;
  }
  // The residual may dip to zero and back between two points (near the
  // liquid line of a cold state): a finer scan of the dip brackets it.
  // Through fa, ra the scan's last point.
  Extended fa = 0, ra = 0;
  auto dip = [&](Extended lo, Extended rlo, Extended hi) {
    constexpr int32_t kFine = 64;
    fa = lo;
    ra = rlo;
    for (int32_t k = 1; k <= kFine; ++k) {
      const Extended fb = lo + (hi - lo) * k / kFine, rb = residual(fb);
      if (TrialFailed()) break;
      Extended t;
      if ((ra < 0) != (rb < 0) && BracketedRoot(residual, fa, ra, fb, rb, 1e-15L, t) && accept(t))
        return true;
      if (TrialFailed() && Cancelled()) return false;
      fa = fb;
      ra = rb;
    }
    return false;
  };
  // A dip at the bottom of the range, below the first even step (Propane_mh
  // at x 0.004 and 181 K, 0.6 K above the bottom).
  if (valid[0] && valid[1] && (rs[0] < 0) == (rs[1] < 0) && std::fabs(rs[0]) < std::fabs(rs[1])) {
    if (dip(ts[0], rs[0], ts[1])) return true;
    if (Cancelled()) return false;
  }
  for (size_t i = 1; i < n; ++i) {
    if (!valid[i - 1] || !valid[i]) continue;
    if ((rs[i - 1] < 0) != (rs[i] < 0)) {
      Extended t;
      if (BracketedRoot(residual, ts[i - 1], rs[i - 1], ts[i], rs[i], 1e-15L, t) && accept(t))
        return true;
      if (TrialFailed() && Cancelled()) return false;
      // A bracket that closed on a step of the values near Tc (R12 at x 0.8
      // by (u, s): a root 0.1 K from a step in one interval) holds the root
      // in a finer scan of it.
      if (dip(ts[i - 1], rs[i - 1], ts[i])) return true;
      if (Cancelled()) return false;
    } else if (i + 1 < n && valid[i + 1] && (rs[i] < 0) == (rs[i + 1] < 0) &&
               std::fabs(rs[i]) < std::fabs(rs[i - 1]) && std::fabs(rs[i]) < std::fabs(rs[i + 1])) {
      if (dip(ts[i - 1], rs[i - 1], ts[i + 1])) return true;
      if (Cancelled()) return false;
      if (accept(fa)) return true;
      if (TrialFailed() && Cancelled()) return false;
    }
  }
  return false;
}

// The wet states of quality x whose residual (the value less the input)
// meets the input, on the scan of the range's temperatures above with 96
// even steps: the searches from 0.95 Tc down may run past Tc or stall where
// the value of a quality turns with T, and so belongs to two temperatures
// (R12's entropy at x 0.84 near the bottom of the range: 209; Propane_mh's
// enthalpy at x 0.12, two roots 0.4 K below Tc; Ammonia_mh's at x 0.95,
// which dips to the input and back over 0.2 K, 1.7 K below Tc). True with
// t set.
template <class Residual>
bool WetOfValueOverRange(Residual&& residual, Extended scale, Extended& t) {
  auto meets = [&](Extended root) {
    const Extended r = residual(root);
    if (TrialFailed() || !(std::fabs(r) <= 1e-9L * scale)) return false;
    t = root;
    return true;
  };
  return ScanWetTemperatures(residual, meets, 96);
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

// Near Tc the saturated vapour's volume, on which the liquid's values are
// built, steps between roots of the equation's loop from one temperature to
// the next, so those values are smooth in T only in pieces some 1E-4 K wide
// (R13 at 0.9999 Tc): a bisection ends on a step, and a root at the end of
// a piece lies between grid points of one sign. Secant steps from points
// closely around `near`, nearest first, stay within their piece and end on
// its root where it has one; true when `accept` takes one.
template <class Residual, class Accept>
bool RootOnPieces(Residual&& residual, Extended near, Extended scale, const Accept& accept) {
  constexpr int32_t kPoints = 40;
  const Extended step = 4e-7L * near;
  for (int32_t k = 0; k <= 2 * kPoints && !Cancelled(); ++k) {
    Extended t = near + step * ((k + 1) / 2) * (k % 2 ? 1 : -1);
    if (PolishOn(residual, t, scale) && accept(t)) return true;
    if (TrialFailed() && Cancelled()) return false;
  }
  return false;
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

// Above Pc the fluid's root lies above Tc (the caller has settled that the
// target is not below the fluid's value at Tc).  Below Tc the equation is
// evaluated at the liquid's volume, and a search that wandered there may
// have stopped on a root of that; the root is then found between Tc and a
// temperature above it by the Illinois search.
template <class Residual>
void FluidRootAboveTc(Extended p, Extended& t, Residual&& residual) {
  if (Err.CalcErrorCode == kErrCancelled) return;
  if (p <= Pc()) {
    TErrorProbe probe;
    if (!AboveLiquidJoinFloor(p)) return;
  }
  if (!Failed() && t >= Tc()) return;
  // Just below Tc the vapour pressure may pass P (Propane_mh at Pc from
  // 96.46 C): there the (T, P) call gives the fluid, and a root of the
  // fluid's value is its state.
  if (!Failed() && t > kVapourPressurePassesPcFrom * Tc() && !TPCallGivesLiquid(t, p) && !Failed())
    return;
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
  // An end that is itself the root is the answer.
  t = flo == 0 ? lo : hi;
  if (flo == 0 || fhi == 0) return;
  TIllinois b{lo, flo, hi, fhi};
  IllinoisSearch(
      b, 200, TSecantFrom::LowOnEnds, TSlope::Rising,
      [&](Extended x, Extended& f) {
        CheckUserBreak();
        f = residual(x);
        if (Failed()) return TIllinoisTrial::Fail;
        return f == 0 ? TIllinoisTrial::Stop : TIllinoisTrial::Step;
      },
      [](const TIllinois& e, bool) { return !(e.Hi - e.Lo > 1e-12L * e.Hi); });
  t = b.X;
}

// Walks the temperatures of `walk` in order, passing over those `skip`
// takes, and brackets each change of the residual's sign; true with t set at
// the first root `accept` takes.
template <class Residual, class Skip, class Accept>
bool BracketFirstOnWalk(Residual& residual, const std::vector<Extended>& walk, Skip&& skip,
                        Accept&& accept, Extended& t) {
  Extended a = 0, fa = 0;
  bool validA = false;
  for (const Extended b : walk) {
    const bool skipped = skip(b);
    const Extended fb = skipped ? 0 : residual(b);
    const bool validB = !skipped && !TrialFailed();
    if (Cancelled()) return false;
    Extended root;
    if (validA && validB && (fa < 0) != (fb < 0) &&
        (a < b ? BracketedRoot(residual, a, fa, b, fb, 1e-15L, root)
               : BracketedRoot(residual, b, fb, a, fa, 1e-15L, root)) &&
        accept(root)) {
      t = root;
      return true;
    }
    if (TrialFailed() && Cancelled()) return false;
    a = b;
    fa = fb;
    validA = validB;
  }
  return false;
}

// The Newton search on T stops on the size of its step, not on its
// residual: where the fluid's value at the temperature it found, as the (T,
// P) call gives it, misses the target (the steep fluid of R508B near 4 Pc
// and 1.1 Tc), secant steps take it to the last digits; failing that, the
// fluid's roots over the range's temperatures are bracketed and the first
// the (T, P) call finds again is the state. False, with 210, when none is.
template <class Value>
bool FluidTemperatureMeets(Extended p, Value&& value, Extended target, Extended scale,
                           Extended& t) {
  auto residual = [&](Extended tt) { return value(tt) - target; };
  const Extended r = residual(t);
  if (Failed()) return false;
  const Extended tlo = LowestTemperature(), thi = 2 * Tc();
  // Beyond the top of the range the ideal gas's extrapolated heat capacity
  // may turn a thin gas's value back to the target (R114 at 0.015 kPa and
  // 826 K: a search from its saturation temperature ended at 1519 K): a
  // root there counts only where the range holds none.
  const Extended beyond = t > thi ? t : 0;
  if (!beyond && std::fabs(r) <= 1e-9L * scale) return true;
  Extended polished = t;
  if (PolishOn(residual, polished, scale) && !ForwardGivesLiquid(polished, p) &&
      !(polished > thi)) {
    t = polished;
    return true;
  }
  if (Cancelled()) return false;
  Err.CalcErrorCode = 0;
  constexpr int32_t kSteps = 80;
  std::vector<Extended> walk;
  for (int32_t i = 0; i <= kSteps; ++i) walk.push_back(tlo + (thi - tlo) * i / kSteps);
  auto liquid = [p](Extended tt) { return ForwardGivesLiquid(tt, p); };
  auto fluidMeets = [&](Extended root) {
    return std::fabs(residual(root)) <= 1e-9L * scale && !Failed() && !ForwardGivesLiquid(root, p);
  };
  if (BracketFirstOnWalk(residual, walk, liquid, fluidMeets, t)) return true;
  if (Cancelled()) return false;
  Err.CalcErrorCode = 0;
  if (beyond && std::fabs(r) <= 1e-9L * scale) {
    // The state beyond the range, which the range's check then tells.
    t = beyond;
    return true;
  }
  Err.CalcErrorCode = kErrPropertyNoConvergence;
  return false;
}

// Just below Tc the vapour pressure may pass P (Propane_mh at Pc from 96.46
// C), and the (T, P) call gives the fluid from there up to Tc: its
// temperature of the value target is bracketed on a scan of that band, as
// the searches from above Tc or from the saturation temperature miss it.
// True with t set when one is found, the error left as it was otherwise.
template <class Value>
bool FluidJustBelowTc(Extended p, Value&& value, Extended target, Extended scale, Extended& t) {
  if (Cancelled()) return false;
  TErrorProbe probe;
  Err.CalcErrorCode = 0;
  // The band's lower end, where the vapour pressure meets p.
  Extended lo = kVapourPressurePassesPcFrom * Tc(), hi = Tc() * (1 - 1e-12L);
  auto above = [p](Extended tt) { return VaporPressureMH(tt) - p; };
  const Extended flo = above(lo), fhi = above(hi);
  if (TrialFailed() || !(fhi > 0)) return false;
  if (flo < 0) {
    Extended edge;
    if (!BracketedRoot(above, lo, flo, hi, fhi, 1e-15L, edge) || Failed()) return false;
    lo = edge;
  }
  auto residual = [&](Extended tt) { return value(tt) - target; };
  constexpr int32_t kSteps = 40;
  std::vector<Extended> walk = {hi};
  for (int32_t i = kSteps - 1; i >= 0; --i) walk.push_back(lo + (hi - lo) * i / kSteps);
  auto fluidMeets = [&](Extended root) {
    return std::fabs(residual(root)) <= 1e-9L * scale && !Failed() && !TPCallGivesLiquid(root, p) &&
           !Failed();
  };
  auto none = [](Extended) { return false; };
  if (!BracketFirstOnWalk(residual, walk, none, fluidMeets, t)) return false;
  probe.Keep();
  return true;
}

// Regula falsi (Illinois) for a root of f between a and b, where f(a) and
// f(b) differ in sign; false when f fails on the way.
template <class F>
bool BracketedRoot(F&& f, Extended a, Extended fa, Extended b, Extended fb, Extended tol,
                   Extended& root) {
  root = a;
  if (fa != 0 && fb != 0 && (fa < 0) == (fb < 0)) return false;
  // An end of value zero is the root; a bracket closed to tol, its better end.
  auto ends = [tol](TIllinois& k) {
    if (k.FLo == 0) return k.X = k.Lo, true;
    if (k.FHi == 0) return k.X = k.Hi, true;
    if (std::fabs(k.Hi - k.Lo) > tol * std::max(std::fabs(k.Lo), std::fabs(k.Hi))) return false;
    k.X = std::fabs(k.FLo) < std::fabs(k.FHi) ? k.Lo : k.Hi;
    return true;
  };
  TIllinois k{a, fa, b, fb};
  if (ends(k)) return root = k.X, true;
  int32_t steps = 0;
  const int32_t end = IllinoisSearch(
      k, 200, TSecantFrom::High, TSlope::AsFound,
      [&](Extended x, Extended& fx) {
        fx = f(x);
        if (Failed()) return TIllinoisTrial::Fail;
        // A trial keeps b's end where its value has b's sign as `< 0`
        // tells it: a value without a sign goes where it always went.
        if (!std::isnan(fx) && !std::isnan(k.FHi)) return TIllinoisTrial::Step;
        if ((fx < 0) == (k.FHi < 0)) {
          k.Hi = x;
          k.FHi = fx;
          if (k.Side > 0) k.FLo /= 2;
          k.Side = 1;
        } else {
          k.Lo = x;
          k.FLo = fx;
          if (k.Side < 0) k.FHi /= 2;
          k.Side = -1;
        }
        return TIllinoisTrial::Again;
      },
      [&](TIllinois& m, bool) {
        if (++steps % 16 == 0) CheckUserBreak();
        return ends(m);
      });
  if (end < 0) return false;
  root = end > 0 ? k.X : std::fabs(k.FLo) < std::fabs(k.FHi) ? k.Lo : k.Hi;
  return true;
}

// The (T, P) call takes the fluid's volume from VolumeMH, whose iteration
// stops a little short of the equation's own root at low pressures; the
// state that call gives back for h and s is found by Newton steps on its own
// values from the equation's root (t, p). True when h and s are met.
template <class Residuals>
bool PolishFluid(Residuals&& residuals, Extended scale1, Extended scale2, Extended& t,
                 Extended& p) {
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
    Extended tn = t - stepT, pn = p - stepP;
    if (!(pn > 0) || !(tn > 0)) break;
    Extended r1n, r2n;
    residuals(tn, pn, r1n, r2n);
    auto size = [&](Extended a1, Extended a2) {
      return std::fabs(a1) / scale1 + std::fabs(a2) / scale2;
    };
    const Extended before = size(r1, r2), after = size(r1n, r2n);
    // Close below Tc by the dew line the rows of h and s are all but
    // parallel (dh = T ds along an isobar), and the rounding of VolumeMH in
    // the differences makes a full step overshoot: both residuals flip and
    // barely shrink, and twelve steps stop short (R141b at 0.993 Tc). The
    // step is then cut back to where the larger residual vanishes along it.
    if (!Failed() && after > before / 2 && (r1n < 0) != (r1 < 0) && (r2n < 0) != (r2 < 0)) {
      const bool first = std::fabs(r1) / scale1 >= std::fabs(r2) / scale2;
      Extended r1c = r1n, r2c = r2n;
      auto along = [&](Extended cut) {
        residuals(t - cut * stepT, p - cut * stepP, r1c, r2c);
        return first ? r1c : r2c;
      };
      Extended cut;
      if (BracketedRoot(along, 0, first ? r1 : r2, 1, first ? r1n : r2n, 1e-12L, cut) &&
          (along(cut), !Failed()) && size(r1c, r2c) < after) {
        tn = t - cut * stepT;
        pn = p - cut * stepP;
        r1n = r1c;
        r2n = r2c;
      }
    }
    if (Failed() || !(size(r1n, r2n) < before)) break;
    t = tn;
    p = pn;
    r1 = r1n;
    r2 = r2n;
  }
  return !Failed() && std::fabs(r1) <= 1e-9L * scale1 && std::fabs(r2) <= 1e-9L * scale2;
}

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
    // Tc, and from 1E-7 to 1E-3 of it above: the fluid there runs on from
    // Tc's line, which it leaves within a step of the even scan (Ammonia_mh
    // at 1.0000002 Tc and 1.0017 Pc by (u, s): 210).
    if (!points.empty() && points.back().T < Tc() && t > Tc()) {
      points.push_back(point(Tc()));
      for (Extended d = 1e-7L; d < 2e-3L && Tc() * (1 + d) < t; d *= 10)
        points.push_back(point(Tc() * (1 + d)));
    }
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

}  // namespace mh_state
}  // namespace kyv
