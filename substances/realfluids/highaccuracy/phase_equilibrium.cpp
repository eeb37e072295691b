// The saturated state of a high-accuracy fluid on its own equation of state.
// The ancillary equations are fits of the saturation line good to a few
// parts in 10^4 (R134a's vapour pressure is 0.07 % high at 0 C), to a few
// per cent for some older equations; a density
// sharpened onto an ancillary pressure lies on the equation but not at phase
// equilibrium. Newton's method on the two coexisting densities, from the
// ancillaries, takes the line to the equation's own.

#include <algorithm>
#include <array>
#include <cmath>

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

namespace {

// z = delta (1 + delta phir_d), the reduced pressure P/(rhoc R T), with its
// slope (by a central difference where the fluid gives no second
// derivative), and g, the reduced Gibbs energy g/(R T).
struct TPhaseTerms {
  Extended z = 0, dz = 0, g = 0;
};

TPhaseTerms PhaseTerms(THighAccuracyFluid& f, Extended tau, Extended delta, bool logDelta) {
  TPhiSelect all;
  all.Value = all.D = all.DD = true;
  const TPhiResult r = f.ResidualParts(tau, delta, all);
  TPhaseTerms t;
  t.z = delta * (1 + delta * r.D);
  // Only the difference of g between the phases counts.
  t.g = (logDelta ? std::log(delta)
                             : f.IdealParts(tau, delta, PhiOnly(&TPhiSelect::Value)).Value) +
        r.Value + delta * r.D;
  if (r.DD != 0) {
    t.dz = 1 + 2 * delta * r.D + delta * delta * r.DD;
    return t;
  }
  // No second derivative supplied (the engine's defaults leave it 0).
  const Extended hi = delta * (1 + 1e-6L), lo = delta * (1 - 1e-6L);
  const TPhiSelect d = PhiOnly(&TPhiSelect::D);
  const Extended zHi = hi * (1 + hi * f.ResidualParts(tau, hi, d).D);
  const Extended zLo = lo * (1 + lo * f.ResidualParts(tau, lo, d).D);
  t.dz = (zHi - zLo) / (hi - lo);
  return t;
}

// Newton on the reduced densities from dl and dv; on success they hold the
// coexisting densities and P the pressure (kPa).
// `early` lets a well-separated pair stop a step sooner (below) and spares
// the ideal part where it adds nothing to the difference. The search for the
// highest coexistence keeps the strict form: near the critical point which
// temperatures converge turns on the last digits.
bool Coexistence(THighAccuracyFluid& f, Extended T, Extended& dl, Extended& dv, Extended& P,
                 bool early = false) {
  if (!(dv > 0 && dl > dv) || !std::isfinite(dl)) return false;
  const Extended tau = f.CritTemperature / T;
  const bool logDelta = early && f.IdealIsLogDelta();
  TPhaseTerms l, v;
  Extended sv = 0;
  bool converged = false;
  for (int it = 0; it < 40 && !converged; ++it) {
    l = PhaseTerms(f, tau, dl, logDelta);
    v = PhaseTerms(f, tau, dv, logDelta);
    const Extended f1 = l.z - v.z, f2 = l.g - v.g;
    // d g/d delta = (d z/d delta)/delta on either side.
    const Extended a11 = l.dz, a12 = -v.dz, a21 = l.dz / dl, a22 = -v.dz / dv;
    const Extended det = a11 * a22 - a12 * a21;
    if (!std::isfinite(det) || det == 0) return false;
    Extended sl = (f1 * a22 - f2 * a12) / det;
    sv = (a11 * f2 - a21 * f1) / det;
    if (!std::isfinite(sl) || !std::isfinite(sv)) return false;
    // Damped so that each density stays positive and on its own side.
    bool damped = false;
    for (int k = 0; k < 60 && (dl - sl <= 0 || dv - sv <= 0 || dl - sl <= dv - sv); ++k) {
      sl /= 2;
      sv /= 2;
      damped = true;
    }
    dl -= sl;
    dv -= sv;
    // Newton leaves an error of the order of the step squared: where the
    // phases are well apart, a full step below 1E-9 is the last one needed
    // (near the critical point the steps can wander and look small by
    // chance).
    const Extended step = std::fabs(sl) / dl + std::fabs(sv) / dv;
    converged = step < 1e-11L || (early && step < 1e-9L && !damped && dl > 2 * dv);
  }
  if (!converged) return false;
  // The terms before the last step, carried along it to first order, are
  // the solution's to far below the precision of the numbers.
  // A solution is the two phases only where both are mechanically stable and
  // distinct; the trivial one (dl = dv) and roots in the unstable branch are
  // no saturated state.
  P = (v.z - v.dz * sv) / f.CritVolume * f.R() * T;
  return l.dz > 0 && v.dz > 0 && dl > dv * (1 + 1e-6L) && P > 0 && std::isfinite(P);
}

// Where the searches for the highest coexistence start: below it the
// equation's own coexistence is the saturation line of every fluid.
Extended JoinSearchStart(const THighAccuracyFluid& f) {
  return std::max(0.9L * f.CritTemperature, f.MinTemperature);
}

}  // namespace

const THighAccuracyFluid::TCoexistenceLimit& THighAccuracyFluid::CoexistenceLimit() {
  if (limit_.Searched) return limit_;
  limit_.Searched = true;
  const Extended Tc = CritTemperature, vc = CritVolume;
  Extended lo = JoinSearchStart(*this);
  if (!(lo > 0 && lo < Tc)) return limit_;
  Extended dl = SatLiquidDensity(lo) * vc, dv = SatVaporDensity(lo) * vc, P = 0;
  if (!Coexistence(*this, lo, dl, dv, P)) return limit_;
  // Up towards Tc, each step from the last solution, halving the distance;
  // then bisection between the last success and the first failure.
  Extended hi = Tc;
  while (Tc - lo > 1e-9L * Tc) {
    const Extended T = Tc - (Tc - lo) / 2;
    Extended l = dl, v = dv, p = P;
    if (!Coexistence(*this, T, l, v, p)) {
      hi = T;
      break;
    }
    limit_.Steps.push_back({lo, dl, dv});
    lo = T, dl = l, dv = v, P = p;
  }
  while (hi - lo > 1e-9L * Tc) {
    const Extended T = (lo + hi) / 2;
    Extended l = dl, v = dv, p = P;
    if (Coexistence(*this, T, l, v, p)) {
      limit_.Steps.push_back({lo, dl, dv});
      lo = T, dl = l, dv = v, P = p;
    } else {
      hi = T;
    }
  }
  limit_.Steps.push_back({lo, dl, dv});
  limit_.Found = true;
  limit_.T = lo;
  limit_.P = P;
  limit_.Liquid = dl / vc;
  limit_.Vapor = dv / vc;

  // The join. Just below the highest coexistence Newton meets the flat
  // critical isotherm, and which temperatures still converge there turns on
  // the last digits of the arithmetic; where the equation's own critical
  // point lies below CritTemperature (older equations, by up to a few K),
  // its coexistence heads for that point rather than for Tc. So the lines
  // above a state well inside the coexistence, four times as far from Tc
  // as the highest one, are a closure fitted to it: the mean density goes on
  // along its slope (the rectilinear diameter) and the half gap shrinks as
  // a power of the distance to Tc whose exponent continues its slope. Both
  // densities are then monotonic up to Tc, where they meet, and join the
  // coexistence with no step, however the search above ended.
  limit_.JoinT = limit_.T;
  limit_.JoinP = limit_.P;
  limit_.Mean = (limit_.Liquid + limit_.Vapor) / 2;
  limit_.HalfGap = (limit_.Liquid - limit_.Vapor) / 2;
  limit_.GapPower = 1.0L / 3;
  limit_.MeanSlope = 0;
  const Extended joinT = std::max(JoinSearchStart(*this), Tc - 4 * (Tc - lo));
  const Extended h = 1e-3L * (Tc - joinT);
  std::array<Extended, 3> l{}, v{}, p{};
  for (int k = 0; k < 3; ++k) {
    if (!CoexistenceFromSteps(joinT + (k - 1) * h, l[k], v[k], p[k])) return limit_;
  }
  const Extended gap = (l[1] - v[1]) / 2 / vc;
  const Extended gapSlope = ((l[2] - v[2]) - (l[0] - v[0])) / 2 / vc / (2 * h);
  const Extended power = -(Tc - joinT) * gapSlope / gap;
  if (!(gap > 0 && std::isfinite(power))) return limit_;
  limit_.JoinT = joinT;
  limit_.JoinP = p[1];
  limit_.Mean = (l[1] + v[1]) / 2 / vc;
  limit_.MeanSlope = ((l[2] + v[2]) - (l[0] + v[0])) / 2 / vc / (2 * h);
  limit_.HalfGap = gap;
  // Real fluids close with an exponent of about 1/3: one far below it
  // (an equation whose own coexistence still gapes at Tc) is held at 0.3,
  // and one above 1 would let the gap close with a flat tangent, so that
  // the vapour's entropy turned back just below Tc.
  limit_.GapPower = std::clamp<Extended>(power, 0.3L, 1);
  return limit_;
}

bool THighAccuracyFluid::CoexistenceFromSteps(Extended T, Extended& dl, Extended& dv, Extended& P) {
  const TCoexistenceLimit& limit = CoexistenceLimit();
  if (!limit.Found || T > limit.T) return false;
  std::array<Extended, 3> from = limit.Steps.front();
  for (const auto& step : limit.Steps)
    if (step[0] <= T) from = step;
  Extended Tfrom = from[0];
  dl = from[1];
  dv = from[2];
  // Below the first step (the search's start) it is close enough to start
  // from directly.
  if (Tfrom > T) return Coexistence(*this, T, dl, dv, P);
  // From the highest solution below T, towards T, halving the remaining
  // step wherever Newton does not converge.
  const Extended Tc = CritTemperature;
  for (int k = 0; k < 60 && Tfrom <= T; ++k) {
    Extended Tm = T, l = dl, v = dv, p = P;
    while (!Coexistence(*this, Tm, l, v, p) && Tm - Tfrom > 1e-12L * Tc) {
      Tm = (Tfrom + Tm) / 2;
      l = dl, v = dv;
    }
    if (!(Tm - Tfrom > 1e-12L * Tc) && Tm != T) return false;
    Tfrom = Tm, dl = l, dv = v, P = p;
    if (Tm == T) return true;
  }
  return false;
}

const THighAccuracyFluid::TSaturatedState& THighAccuracyFluid::Ancillary(Extended T,
                                                                       bool densities) {
  for (const TSaturatedState& kept : saturated_)
    if (kept.Searched && kept.T == T) return kept;
  if (ancillary_.T != T) {
    TSaturatedState a;
    a.T = T;
    a.P = a.AncillaryP = SatPressure(T, 0);
    ancillary_ = a;
  }
  if (densities && !ancillary_.HasDensities) {
    ancillary_.Liquid = ancillary_.AncillaryLiquid = SatLiquidDensity(T);
    ancillary_.Vapor = ancillary_.AncillaryVapor = SatVaporDensity(T);
    ancillary_.HasDensities = true;
  }
  return ancillary_;
}

const THighAccuracyFluid::TSaturatedState& THighAccuracyFluid::SaturatedState(Extended T,
                                                                            bool solve) {
  for (TSaturatedState& kept : saturated_)
    if (kept.Searched && kept.T == T) {
      kept.Used = ++saturatedClock_;
      return kept;
    }
  if (!solve) return Ancillary(T, true);
  Ancillary(T, true);
  TSaturatedState* oldest = &saturated_[0];
  for (TSaturatedState& kept : saturated_)
    if (kept.Used < oldest->Used) oldest = &kept;
  TSaturatedState& saturated = *oldest;
  saturated = ancillary_;
  saturated.Used = ++saturatedClock_;
  saturated.Searched = true;
  const TSaturatedState s = saturated;
  if (!(T > 0 && T < CritTemperature)) return saturated;
  const Extended vc = CritVolume, Tc = CritTemperature;
  if (T > JoinSearchStart(*this)) {
    const TCoexistenceLimit& limit = CoexistenceLimit();
    if (limit.Found && T > limit.JoinT) {
      // The ancillary pressure, moved by its departure from the coexistence
      // at the join, fading to nothing at Tc, so that the line stays
      // continuous; the densities from the closure fitted there.
      const Extended w = (Tc - T) / (Tc - limit.JoinT);
      saturated.P = s.P * (1 + w * (limit.JoinP / SatPressure(limit.JoinT, 0) - 1));
      const Extended mean = limit.Mean + limit.MeanSlope * (T - limit.JoinT);
      const Extended gap = limit.HalfGap * std::pow(w, limit.GapPower);
      saturated.Liquid = mean + gap;
      saturated.Vapor = mean - gap;
      saturated.Solved = true;
      return saturated;
    }
  }
  Extended dl = s.Liquid * vc, dv = s.Vapor * vc, P = 0;
  // The ancillaries' departure from the equation changes slowly along the
  // line: carried over from the solutions close by (on the line through the
  // nearest two), it leaves Newton a step or two instead of four or five.
  const TSaturatedState *near = nullptr, *next = nullptr;
  for (const TSaturatedState& kept : saturated_) {
    if (!kept.Coexisting || !(std::fabs(kept.T - T) < 0.02L * Tc)) continue;
    if (!near || std::fabs(kept.T - T) < std::fabs(near->T - T)) {
      next = near;
      near = &kept;
    } else if (!next || std::fabs(kept.T - T) < std::fabs(next->T - T)) {
      next = &kept;
    }
  }
  bool solved = false;
  if (near) {
    Extended liquid = near->Liquid / near->AncillaryLiquid;
    Extended vapor = near->Vapor / near->AncillaryVapor;
    // Carried no farther than the two lie apart: a search leaves solutions a
    // few units of the last digit apart, whose rounding, carried over a
    // larger distance, can start Newton towards another coexistence.
    const Extended w = next ? (T - near->T) / (near->T - next->T) : 0;
    if (next && std::fabs(w) <= 1) {
      liquid += w * (liquid - next->Liquid / next->AncillaryLiquid);
      vapor += w * (vapor - next->Vapor / next->AncillaryVapor);
    }
    dl *= liquid;
    dv *= vapor;
    solved = Coexistence(*this, T, dl, dv, P, true);
    if (!solved) dl = s.Liquid * vc, dv = s.Vapor * vc;
  }
  if (!solved) solved = Coexistence(*this, T, dl, dv, P);
  // Close to the critical point the ancillaries can be too poor a start;
  // the solutions on the way up to the highest coexistence are better ones.
  if (!solved) solved = CoexistenceFromSteps(T, dl, dv, P);
  if (!solved) return saturated;
  saturated.Coexisting = true;
  saturated.P = P;
  saturated.Liquid = dl / vc;
  saturated.Vapor = dv / vc;
  saturated.Solved = true;
  return saturated;
}

bool THighAccuracyFluid::IdealIsLogDelta() {
  if (idealLogDelta_ < 0) {
    idealLogDelta_ = 1;
    const TPhiSelect value = PhiOnly(&TPhiSelect::Value);
    for (const Extended tau : {1.0L / 0.6L, 1.1L, 0.5L}) {
      const Extended base = IdealParts(tau, 1, value).Value;
      for (const Extended delta : {1e-4L, 0.3L, 2.5L}) {
        const Extended rest = IdealParts(tau, delta, value).Value - base - std::log(delta);
        if (!(std::fabs(rest) < 1e-13L * (1 + std::fabs(base)))) idealLogDelta_ = 0;
      }
    }
  }
  return idealLogDelta_ == 1;
}

bool THighAccuracyFluid::EquilibriumPressureAbove(Extended T, Extended P) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine || !(T > 0 && T < CritTemperature)) return false;
  const Extended window = 0.02L * CritTemperature;
  const TSaturatedState *near = nullptr, *next = nullptr;
  for (const TSaturatedState& kept : saturated_) {
    if (!kept.Coexisting || !(std::fabs(kept.T - T) < window)) continue;
    if (!near || std::fabs(kept.T - T) < std::fabs(near->T - T)) {
      next = near;
      near = &kept;
    } else if (!next || std::fabs(kept.T - T) < std::fabs(next->T - T)) {
      next = &kept;
    }
  }
  if (!near || !next || next->T == near->T) return false;
  // The departure's change between the two solved states, carried over the
  // distance to T four times over, bounds its change up to T (some fluids'
  // ancillaries are tens of per cent off at low temperatures and wander
  // fast): checked on every fluid, the bound is never reached by half.
  const Extended offset = std::log(near->P / near->AncillaryP);
  const Extended drift = std::fabs(offset - std::log(next->P / next->AncillaryP));
  const Extended margin =
      0.005L + 4 * drift * std::max<Extended>(1, std::fabs(T - near->T) / std::fabs(near->T - next->T));
  return std::log(P / AncillaryPressure(T)) < offset - margin;
}

Extended THighAccuracyFluid::EquilibriumPressure(Extended T, Extended x) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return SatPressure(T, x);
  const TSaturatedState& s = SaturatedState(T);
  return s.Solved ? s.P : SatPressure(T, x);
}

Extended THighAccuracyFluid::AncillaryWindow() {
  if (ancillaryWindow_ >= 0) return ancillaryWindow_;
  ancillaryWindow_ = 0.1L;
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return ancillaryWindow_;
  // Solved apart from the kept saturated states, so that what the engine
  // keeps (and starts from) is the same whether or not this ran.
  const Extended Tc = CritTemperature, Tlow = std::max(MinTemperature, 0.3L * Tc);
  Extended largest = 0;
  for (int i = 0; i <= 12; ++i) {
    const Extended T = Tlow + i * (0.95L * Tc - Tlow) / 12;
    if (!(T > 0 && T < Tc)) continue;
    const Extended Pa = SatPressure(T, 0);
    Extended dl = SatLiquidDensity(T) * CritVolume, dv = SatVaporDensity(T) * CritVolume, P = 0;
    if (Pa > 0 && Coexistence(*this, T, dl, dv, P))
      largest = std::max(largest, std::fabs(std::log(P / Pa)));
  }
  ancillaryWindow_ = std::max(ancillaryWindow_, 2 * largest);
  return ancillaryWindow_;
}

Extended THighAccuracyFluid::OwnEquilibriumPressure(Extended T) {
  if (SolvesPhaseEquilibrium || SeparateDewLine) return EquilibriumPressure(T, 1);
  const TSaturatedState& s = SaturatedState(T);
  return s.Solved ? s.P : SatPressure(T, 1);
}

Extended THighAccuracyFluid::EquilibriumLiquidDensity(Extended T) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return SatLiquidDensity(T);
  return SaturatedState(T).Liquid;
}

Extended THighAccuracyFluid::EquilibriumVaporDensity(Extended T) {
  if (!SolvesPhaseEquilibrium || SeparateDewLine) return SatVaporDensity(T);
  return SaturatedState(T).Vapor;
}

}  // namespace kyv
