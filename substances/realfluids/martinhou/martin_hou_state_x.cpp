// The Martin-Hou input pairs with x, (s, x), (h, x) and (u, x), and (P, u).

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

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
  if (x == 0 && !Cancelled() && (Failed() || t > Tc())) {
    // Just below Tc the saturated liquid's entropy turns (Propane_mh: it
    // tops out 0.2 K below Tc), and the search may run past Tc: the coldest
    // liquid of s is bracketed by a scan.
    const int32_t code = Err.CalcErrorCode;
    Err.CalcErrorCode = 0;
    const std::vector<Extended> liquids = LiquidTemperaturesOfEntropy(s);
    if (Cancelled()) return;
    Err.CalcErrorCode = liquids.empty() ? code : 0;
    if (!liquids.empty()) t = liquids.front();
  }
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
    if (!(std::fabs(l.u - u) <= 1e-9L * scale) || !TPCallGivesLiquid(t, p))
      return !TrialFailed() && false;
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
          p, [p](Extended tt) { return FluidEnergyAt(tt, p); }, u,
          std::max<Extended>(std::fabs(u), 10), t))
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

}  // namespace mh_state
}  // namespace kyv
