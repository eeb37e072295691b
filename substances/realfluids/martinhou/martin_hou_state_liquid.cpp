// The compressed liquid of the Martin-Hou state solver: as the (T, P) call
// makes it, where it joins the fluid of Tc above Pc, and found from its
// enthalpy.

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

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

Extended JoinPhase(Extended p) {
  const Extended x = std::clamp<Extended>((p - Pc()) / (kJoinPhase * Pc()), 0, 1);
  return x * x * (3 - 2 * x);
}

// Where the saturated liquid's enthalpy may turn down towards Tc.
constexpr Extended kLastRise = 1e-3L;

// The enthalpy of the liquid under p at t (below Tc) as the joint presses
// it: Propane_mh's saturated liquid turns down from 0.99954 Tc and falls by
// 4.6 Btu/lb to Tc, and past that turn the joint takes the largest value up
// to t, rising on from there, so that h keeps rising with T. hRaw is the
// liquid's own at t.
static Extended LiquidPeakUpTo(Extended t, Extended p, Extended hRaw) {
  const Extended tc = Tc(), lo = (1 - kLastRise) * tc;
  if (!(t > lo)) return hRaw;
  auto h = [p](Extended tt) {
    TLiquidAt l;
    return RawLiquidAt(tt, p, l) ? l.h : kFailed;
  };
  // Most sets rise to Tc: a few points below t tell.
  Extended peak = hRaw, at = t;
  for (const Extended below : {kLastRise, 5e-4L, 2e-4L, 5e-5L}) {
    const Extended tt = (1 - below) * tc;
    if (!(tt < t)) break;
    const Extended ht = h(tt);
    if (TrialFailed()) continue;
    if (ht > peak) {
      peak = ht;
      at = tt;
    }
  }
  if (at == t) return hRaw;
  TGolden g{lo, t};
  GoldenSection(
      h, g, [](Extended fc, Extended fd) { return fc > fd; }, 1e-10L * tc,
      [](const TGolden&) { return false; }, [] { return TrialFailed(); });
  TrialFailed();
  if (g.Fc > peak || g.Fd > peak) {
    at = g.Fc > g.Fd ? g.C : g.D;
    peak = std::max(g.Fc, g.Fd);
  }
  // Past the turn the maximum rises on at the liquid's mean slope up to it,
  // so that no two temperatures share an enthalpy.
  const Extended start = h(lo);
  if (TrialFailed() || !(at > lo) || !(peak > start)) return std::max(peak, hRaw);
  return std::max(hRaw, peak + (peak - start) / (at - lo) * (t - at));
}

static bool JointBandAt(Extended p, TJointBand& band) {
  const Extended tc = Tc(), pc = Pc();
  if (!(p > pc)) return false;
  if (JointMemo.Valid && JointMemo.P == p) {
    band = JointMemo.Band;
    return true;
  }
  // The liquid's value as T comes up to Tc: at Tc itself the latent heat's
  // slope of the vapour pressure takes its floor, and the saturated liquid's
  // values step (Ammonia_mh: 3.7 kJ/kg).
  TLiquidAt atTc, atFrom;
  if (!RawLiquidAt(tc * (1 - 1e-9L), p, atTc) || !RawLiquidAt(kJoinFrom * tc, p, atFrom))
    return false;
  const Extended fluid = EnthalpyMH(p, VolumeMH(tc, p), tc);
  if (Failed() || !std::isfinite(fluid)) return false;
  band.Top = LiquidPeakUpTo(tc * (1 - 1e-9L), p, atTc.h);
  // Near the top of the range the fluid of Tc may fall to the liquid of 0.9
  // Tc (R22_mh and Ammonia_mh near 4 Pc): no monotone joint reaches below it,
  // and the band is pressed onto a little above that liquid instead.
  constexpr Extended kLeast = 1e-3L;
  band.Onto = std::max(fluid, atFrom.h + kLeast * (band.Top - atFrom.h));
  band.From = std::max(atFrom.h, band.Top - kJoinWidth * std::fabs(band.Top - band.Onto));
  band.Phase = JoinPhase(p);
  if (Failed()) return false;
  JointMemo = {true, p, band};
  return true;
}

Extended JoinShift(Extended t, Extended p, Extended hRaw) {
  if (!(t > kJoinFrom * Tc()) || t > Tc()) return 0;
  TJointBand band;
  if (!JointBandAt(p, band)) return 0;
  // The liquid of Tc itself is pressed onto the fluid's value there.
  if (t >= Tc()) return band.Phase * (band.Onto - hRaw);
  const Extended rising = LiquidPeakUpTo(t, p, hRaw);
  if (!(rising > band.From)) return 0;
  // A cubic in the liquid's own enthalpy from the band's start (slope 1, so
  // that h runs on smoothly from the liquid below it) to the fluid's value at
  // Tc, its slopes held where it stays monotone.
  const Extended span = band.Top - band.From;
  const Extended secant = (band.Onto - band.From) / span;
  Extended m0 = 1, m1 = secant;
  const Extended size = std::sqrt(m0 * m0 + m1 * m1);
  if (size > 3 * secant) {
    m0 *= 3 * secant / size;
    m1 *= 3 * secant / size;
  }
  const Extended q = std::min<Extended>(1, (rising - band.From) / span);
  const Extended pressed =
      band.From + span * ((q * q * q - 2 * q * q + q) * m0 + (3 * q * q - 2 * q * q * q) * secant +
                          (q * q * q - q * q) * m1);
  return band.Phase * (pressed - hRaw);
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
  // Above Pc the liquid but for the few tenths of a kelvin below Tc where
  // the vapour pressure passes P (whatever a trial before left in the
  // error).
  if (p > Pc()) {
    if (!(t > kVapourPressurePassesPcFrom * Tc())) return true;
    const TErrorState before = Err;
    const bool liquid = TPCallGivesLiquid(t, p) || Failed();
    if (!Cancelled()) Err = before;
    return liquid;
  }
  return IsCompressedLiquid(t, p);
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
  // Up to Pc the joint adds nothing and the enthalpy rises linearly with P,
  // so a pressure of the line between the saturation pressure and Pc is the
  // lowest root: a search there could take the joint's root just above Pc,
  // where the enthalpy falls back through the target within a step of its
  // grid (Ammonia_mh at 0.98 Tc and 0.99 Pc), a liquid of another entropy.
  if (t > kJoinFrom * Tc() && !(p > ps && p <= Pc())) {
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
      for (int32_t i = 0; to > from && i <= kFine; ++i)
        fine.push_back(from + (to - from) * i / kFine);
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

}  // namespace mh_state
}  // namespace kyv
