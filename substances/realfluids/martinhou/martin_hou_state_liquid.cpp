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
