// The Martin-Hou (h, s) pair and the searches of the fluid and the wet
// state that the pairs of h, u, s and v share.

#include <optional>

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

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

// The volumes of the fluid (vapour, or above Tc the fluid up to the top of
// the range's pressure) at t, down from the dilute end; false when there are
// none.
static bool FluidVolumeSpan(Extended t, Extended& vlo, Extended& vhi) {
  vlo = 0;
  if (t < Tc()) {
    const Extended pd = Glide() ? DewPressureMH(t) : VaporPressureMH(t);
    if (TrialFailed()) return false;
    vlo = VolumeMH(t, pd);
  }
  // Out to about a thousandth of a psia; the searches go on to the thinnest
  // vapour only for a value that lies beyond.
  vhi = 9e4L;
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
  return !TrialFailed() && vlo > MH(mhB0);
}

// The volume of the fluid at t whose entropy is s; false when no volume of
// the fluid at t has it.
template <class Quantity>
bool FluidVolumeOf(Extended t, Quantity&& quantity, Extended target, Extended& v) {
  Extended vlo, vhi;
  if (!FluidVolumeSpan(t, vlo, vhi)) return false;
  auto f = [&](Extended lnv) { return quantity(t, std::exp(lnv)) - target; };
  // Down from the dilute end: at small volumes the entropy of some sets
  // turns and rises again, so the largest volume of that entropy is the
  // fluid's.
  const Extended bottom = std::log(vlo);
  Extended b = std::log(vhi), fb = f(b);
  if (TrialFailed()) return false;
  if (!(fb >= 0)) {
    // Beyond a thousandth of a psia the gas is all but ideal and each value
    // moves one way with the volume.
    const Extended thin = std::log(MH(mhB0) + kMartinHouThinnestSpread), fthin = f(thin);
    Extended lnv;
    if (TrialFailed() || !(fthin >= 0) || !BracketedRoot(f, b, fb, thin, fthin, 1e-15L, lnv))
      return !TrialFailed() && false;
    v = std::exp(lnv);
    return true;
  }
  Extended a = b, fa = fb;
  // The step with the least value, for a dip between two steps.
  Extended least = b, leastF = fb;
  while (fa > 0) {
    if (a <= bottom) {
      // Near the top of the range the fluid's enthalpy may rise again as it
      // is compressed (R12 at 1.04 Tc and 4 Pc), and dip to the target and
      // back between two steps: the least value, by golden section around
      // the least step, brackets the larger volume's root.
      TGolden g{std::max(bottom, least + std::log(0.8L)),
                std::min(std::log(vhi), least - std::log(0.8L))};
      if (!GoldenSection(
              f, g, [](Extended fc, Extended fd) { return fc < fd; }, 1e-15L,
              [](const TGolden& at) { return at.Fc <= 0 || at.Fd <= 0; },
              [] { return TrialFailed(); }))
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
  return FluidVolumeOf(
      t, [](Extended tt, Extended vv) { return EntropyMH(tt, vv); }, s, v);
}

// At one temperature the fluid's enthalpy falls as it is compressed from
// the dilute end, as its entropy does.
bool FluidVolumeOfEnthalpy(Extended t, Extended h, Extended& v) {
  return FluidVolumeOf(
      t, [](Extended tt, Extended vv) { return EnthalpyMH(MartinHouPressure(tt, vv), vv, tt); }, h,
      v);
}

// Every volume of the fluid at t whose energy is u, down from the dilute
// end: well above Tc the energy of some sets rises as the gas is first
// compressed and falls later (R508B, Ammonia_mh), so that two volumes may
// share it, and none need lie below the dilute end's.
std::vector<Extended> FluidVolumesOfEnergy(Extended t, Extended u) {
  std::vector<Extended> roots;
  Extended vlo, vhi;
  if (!FluidVolumeSpan(t, vlo, vhi)) return roots;
  auto f = [t, u](Extended lnv) {
    const Extended v = std::exp(lnv), pv = MartinHouPressure(t, v);
    return EnthalpyMH(pv, v, t) - Jp * pv * v - u;
  };
  constexpr int32_t kSteps = 80;
  const Extended top = std::log(vhi), bottom = std::log(vlo);
  Extended a = top, fa = f(a);
  for (int32_t i = 1; i <= kSteps && !Cancelled(); ++i) {
    const Extended b = top + (bottom - top) * i / kSteps, fb = f(b);
    if (TrialFailed()) return roots;
    Extended lnv;
    if ((fa < 0) != (fb < 0) && BracketedRoot(f, a, fa, b, fb, 1e-15L, lnv))
      roots.push_back(std::exp(lnv));
    TrialFailed();
    a = b;
    fa = fb;
  }
  // Beyond a thousandth of a psia the energy moves one way to the ideal gas's.
  const Extended thin = std::log(MH(mhB0) + kMartinHouThinnestSpread), fthin = f(thin);
  Extended lnv;
  if (roots.empty() && !TrialFailed() && (fthin < 0) != (f(top) < 0) &&
      BracketedRoot(f, top, f(top), thin, fthin, 1e-15L, lnv))
    roots.push_back(std::exp(lnv));
  TrialFailed();
  return roots;
}

// The fluid at t of entropy s as the (T, P) call finds it again: the
// equation's volume of that entropy, then the pressure polished on that
// call's own entropy.
bool FluidOfTemperatureEntropy(Extended t, Extended s) {
  TWork& w = SubstanceContext.MartinHouWork;
  Extended v;
  if (!FluidVolumeOfEntropy(t, s, v)) return false;
  auto residual = [t, s](Extended pp) { return EntropyMH(t, VolumeMH(t, pp)) - s; };
  Extended p1 = MartinHouPressure(t, v);
  if (!PolishOn(residual, p1, std::max<Extended>(std::fabs(s), 0.1L))) {
    TrialFailed();
    return false;
  }
  if (ForwardGivesLiquid(t, p1)) return !TrialFailed() && false;
  w.T = t;
  w.P = p1;
  w.x = 100;
  w.v = VolumeMH(t, p1);
  w.s = s;
  w.h = EnthalpyMH(p1, w.v, t);
  w.u = w.h - Jp * p1 * w.v;
  return !Failed();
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

// The equation's state of entropy s and enthalpy (or, with `enthalpy`
// false, energy) e by Newton steps on T and ln v from the ideal gas of e and
// s (with `dense`, from vc at 1.05 Tc); true with t and p set (p polished
// on the (T, P) call's own values) where it converges to a fluid state of
// the range that that call finds again. A fraction of the cost of a scan
// of the isentrope, which besides misses a window of it that lies between
// two of its temperatures (R114 just below the dew line at 238 K, whose
// isentrope runs into the wet region again 11 K above).
void StoreFluidOfEnergyEntropy(Extended t, Extended p, Extended e, Extended s, bool enthalpy) {
  TWork& w = SubstanceContext.MartinHouWork;
  const Extended v = VolumeMH(t, p);
  w.T = t;
  w.P = p;
  w.v = v;
  w.x = 100;
  w.s = s;
  (enthalpy ? w.h : w.u) = e;
  if (enthalpy)
    w.u = e - Jp * p * v;
  else
    w.h = e + Jp * p * v;
}

bool FluidOfEnergyEntropyByNewton(Extended e, Extended s, bool enthalpy, Extended& t, Extended& p,
                                  bool dense) {
  const Extended hScale = std::max<Extended>(std::fabs(e), 10),
                 sScale = std::max<Extended>(std::fabs(s), 0.1L);
  auto energy = [enthalpy](Extended pv, Extended v, Extended tt) {
    const Extended hh = EnthalpyMH(pv, v, tt);
    return enthalpy ? hh : hh - Jp * pv * v;
  };
  auto residuals = [&](Extended tt, Extended lnv, Extended& rh, Extended& rs) {
    const Extended v = std::exp(lnv), pv = MartinHouPressure(tt, v);
    rh = (energy(pv, v, tt) - e) / hScale;
    rs = (EntropyMH(tt, v) - s) / sScale;
    return !TrialFailed() && std::isfinite(rh) && std::isfinite(rs);
  };
  // The ideal gas of e: its temperature, then the volume whose entropy
  // there is s in the dilute limit (s rising by J R ln v).
  const Extended vThin = 1e8L, lnThin = std::log(vThin);
  auto h0 = [&](Extended tt) { return energy(MartinHouPressure(tt, vThin), vThin, tt) - e; };
  const Extended lnLeast = std::log(MH(mhB0) + 1e-4L);
  Extended lnv;
  if (dense) {
    t = 1.05L * Tc();
    lnv = std::log(MH(mhVc));
  } else {
    const Extended tlo = 0.5L * LowestTemperature(), thi = 3 * Tc();
    const Extended flo = h0(tlo), fhi = h0(thi);
    if (TrialFailed()) return false;
    t = flo >= 0 ? tlo : fhi <= 0 ? thi : 0;
    if (t == 0 && !BracketedRoot(h0, tlo, flo, thi, fhi, 1e-12L, t)) return !TrialFailed() && false;
    const Extended sThin = EntropyMH(t, vThin);
    if (TrialFailed()) return false;
    lnv = lnThin + (s - sThin) / (kMartinHouJ * MH(mhR));
    lnv = std::clamp(lnv, lnLeast, std::log(kMartinHouThinnestSpread));
  }
  Extended rh, rs;
  if (!residuals(t, lnv, rh, rs)) return false;
  bool settled = false;
  for (int32_t i = 0; i < 60 && !settled; ++i) {
    if (Cancelled()) return false;
    const Extended dt = 1e-7L * t, dl = 1e-7L;
    Extended rhT, rsT, rhV, rsV;
    if (!residuals(t + dt, lnv, rhT, rsT) || !residuals(t, lnv + dl, rhV, rsV)) return false;
    Extended stepT, stepV;
    if (!CramerStep((rhT - rh) / dt, (rhV - rh) / dl, (rsT - rs) / dt, (rsV - rs) / dl, rh, rs,
                    stepT, stepV))
      return false;
    // Steps held to a fifth of T and a factor of e in v, halved while they
    // do not lower the residuals.
    const Extended scale = std::max<Extended>({1, std::fabs(stepT) / (0.2L * t), std::fabs(stepV)});
    stepT /= scale;
    stepV /= scale;
    const Extended before = rh * rh + rs * rs;
    bool moved = false;
    for (int32_t k = 0; k < 20 && !moved; ++k) {
      const Extended tn = t - stepT,
                     ln = std::clamp(lnv - stepV, lnLeast, std::log(kMartinHouThinnestSpread));
      Extended rhn, rsn;
      if (tn > 0 && residuals(tn, ln, rhn, rsn) && rhn * rhn + rsn * rsn < before) {
        settled = std::fabs(tn - t) <= 1e-13L * t && std::fabs(ln - lnv) <= 1e-13L;
        t = tn;
        lnv = ln;
        rh = rhn;
        rs = rsn;
        moved = true;
      }
      stepT /= 2;
      stepV /= 2;
    }
    if (!moved) settled = true;
  }
  if (!(std::fabs(rh) <= 1e-10L && std::fabs(rs) <= 1e-10L)) return false;
  p = MartinHouPressure(t, std::exp(lnv));
  if (!(p > 0) || !WithinRange(t, p)) return false;
  auto polished = [&](Extended tt, Extended pp, Extended& r1, Extended& r2) {
    const Extended v = VolumeMH(tt, pp);
    r1 = energy(pp, v, tt) - e;
    r2 = EntropyMH(tt, v) - s;
  };
  if (!PolishFluid(polished, hScale, sScale, t, p)) return !TrialFailed() && false;
  if (!WithinRange(t, p) || ForwardGivesLiquid(t, p)) return !TrialFailed() && false;
  return !TrialFailed();
}

// The fluid state of enthalpy h and entropy s. Along an isentrope of the
// fluid h rises with T; the state counts only when the (T, P) call finds it
// again.
bool FluidOfEnthalpyEntropy(Extended h, Extended s) {
  TWork& w = SubstanceContext.MartinHouWork;
  Extended t, p;
  // Steps from the ideal gas of h and s do not reach a dense fluid a little
  // above Tc (R12 at 1.06 Tc and 1.8 Pc), which the scan below finds at ten
  // times their cost: steps from the critical volume are tried first.
  for (const bool dense : {false, true}) {
    if (FluidOfEnergyEntropyByNewton(h, s, true, t, p, dense)) {
      StoreFluidOfEnergyEntropy(t, p, h, s, true);
      if (!Failed()) return true;
    }
    if (Cancelled()) return false;
    Err.CalcErrorCode = 0;
  }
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
    w.T = t;
    w.P = p;
    w.v = v;
    w.x = 100;
    w.h = h;
    w.s = s;
    w.u = h - Jp * p * v;
    return !Failed();
  };
  return ScanFluidTemperatures(evaluate, found);
}

// The fluid state of volume v and enthalpy, energy or entropy (`code`):
// at one volume each rises with T.
bool FluidOfVolumeAnd(int32_t code, Extended target, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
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
    w.T = t;
    w.P = p;
    w.v = vv;
    w.x = 100;
    w.s = EntropyMH(t, vv);
    w.h = EnthalpyMH(p, vv, t);
    w.u = w.h - Jp * p * vv;
    if (code == kMhH) {
      w.h = target;
      w.u = target - Jp * p * vv;
    } else if (code == kMhU) {
      w.u = target;
      w.h = target + Jp * p * vv;
    } else {
      w.s = target;
    }
    return !Failed();
  };
  return ScanFluidTemperatures(evaluate, found);
}

// The quality x where the two qualities' difference r at a root of the
// scan vanishes, within rounding of the wet states' range: clamped to it.
static bool WetQualityAtRoot(Extended r, Extended& x) {
  if (Failed() || std::fabs(r) > 1e-9L || x < -1e-12L || x > 1 + 1e-12L) return false;
  x = std::clamp<Extended>(x, 0, 1);
  return true;
}

// With `uGiven` h is the energy u, whose enthalpy at t is u + J' P v (v
// the given one, or the mixture's of the quality from s).
bool WetOfEnthalpyAnd(Extended h, Extended second, bool volume, bool uGiven) {
  TWork& w = SubstanceContext.MartinHouWork;
  TSaturatedAt e{};
  Extended sg = 0, x = 0;
  auto residual = [&](Extended t) {
    if (!SaturatedAt(t, 0, false, e)) return kFailed;
    sg = EntropyMH(t, e.vg);
    const Extended x2 =
        volume ? (second - e.vf) / (e.vg - e.vf) : (second - (sg - e.hfg / t)) / (e.hfg / t);
    const Extended vx = volume ? second : (1 - x2) * e.vf + x2 * e.vg;
    const Extended target = uGiven ? h + Jp * e.P * vx : h;
    const Extended xh = (target - (EnthalpyMH(e.P, e.vg, t) - e.hfg)) / e.hfg;
    x = (xh + x2) / 2;
    return xh - x2;
  };
  auto accept = [&](Extended t) {
    if (!WetQualityAtRoot(residual(t), x)) return false;
    // The mixture's own volume is the input's: by quality alone, a liquid
    // compressed a hair above its vapour pressure at a cold temperature,
    // whose enthalpy its flow work moves by 5E-7, passed for the saturated
    // liquid of a temperature 5E-5 K away (the volume of a quality 1E-12
    // there moves by more than the liquid's does).
    const Extended vx = (1 - x) * e.vf + x * e.vg;
    if (volume && !(std::fabs(vx - second) <= 1e-9L * second)) return false;
    w.T = t;
    w.P = e.P;
    w.x = x;
    w.v = volume ? second : vx;
    w.h = uGiven ? h + Jp * e.P * w.v : h;
    w.s = volume ? sg - (1 - x) * e.hfg / t : second;
    w.u = uGiven ? h : w.h - Jp * e.P * w.v;
    return true;
  };
  return ScanWetTemperatures(residual, accept);
}

// The wet state of entropy s and volume v, as WetOfEnthalpyAnd finds one
// of h and s or v: the secant of the (s, v) pair stops short of it near Tc,
// where both qualities turn steeply (R500 at 0.999 Tc).
bool WetOfEntropyVolume(Extended s, Extended v) {
  TWork& w = SubstanceContext.MartinHouWork;
  TSaturatedAt e{};
  Extended x = 0;
  auto residual = [&](Extended t) {
    if (!SaturatedAt(t, 0, false, e)) return kFailed;
    const Extended sg = EntropyMH(t, e.vg);
    const Extended xs = (s - (sg - e.hfg / t)) / (e.hfg / t);
    const Extended xv = (v - e.vf) / (e.vg - e.vf);
    x = (xs + xv) / 2;
    return xs - xv;
  };
  auto accept = [&](Extended t) {
    if (!WetQualityAtRoot(residual(t), x)) return false;
    w.T = t;
    w.P = e.P;
    w.x = x;
    w.v = v;
    w.s = s;
    w.h = EnthalpyMH(e.P, e.vg, t) - (1 - x) * e.hfg;
    w.u = w.h - Jp * e.P * v;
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
  TWork& w = SubstanceContext.MartinHouWork;
  auto entropyAt = [h](Extended lnp, Extended& g) {
    Err.CalcErrorCode = 0;
    const Extended p = std::exp(lnp);
    if (Glide())
      StatePHGlide(p, h);
    else
      StatePH(p, h);
    if (TrialFailed() || w.x != 100) return false;
    g = w.s;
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
        const Extended t = w.T, p = w.P, v = VolumeMH(t, p);
        const Extended hf = EnthalpyMH(p, v, t), sf = EntropyMH(t, v);
        if (!Failed() && !ForwardGivesLiquid(t, p) &&
            std::fabs(hf - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10) &&
            std::fabs(sf - s) <= 1e-9L * std::max<Extended>(std::fabs(s), 0.1L)) {
          w.v = v;
          w.h = h;
          w.s = s;
          w.u = h - Jp * p * v;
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

// The temperatures from 0.9 Tc to Tc whose saturated liquid has entropy s,
// by a scan whose steps halve towards Tc, where the liquid's entropy may turn.
std::vector<Extended> LiquidTemperaturesOfEntropy(Extended s) {
  std::vector<Extended> roots;
  auto residual = [s](Extended t) {
    TLiquidAt l;
    return LiquidAt(t, 0, l) ? l.s - s : kFailed;
  };
  const Extended thi = Tc();
  AddRootsOnGrid(residual, GridHalvingTowards(kNearTcFrom * thi, thi, 32, 24, false), roots);
  return roots;
}

// The highest entropy of a liquid of the range: the saturated liquid's near
// Tc, where it may turn before Tc (Propane_mh).
static Extended LiquidEntropyBound() {
  const Extended tc = Tc();
  Extended most = -1e30L;
  for (const Extended below : {1e-9L, 1e-4L, 5e-4L, 1e-3L, 3e-3L, 1e-2L}) {
    TLiquidAt l;
    if (LiquidAt(tc * (1 - below), 0, l)) most = std::max(most, l.s);
    TrialFailed();
  }
  return most;
}

// A gas away from the critical point whose entropy no liquid has: its h and
// s belong to it alone, as the wet states and the gas meet on their isobars,
// where dh = T ds. The searches of the wet states and the liquid are then
// passed over.
static bool GasAlone(Extended t, Extended p, Extended s) {
  const Extended tc = Tc(), pc = Pc();
  if (!(p < pc) || !(t < 0.95L * tc || t > 1.05L * tc || p < 0.5L * pc)) return false;
  if (t < tc) {
    const Extended pd = Glide() ? DewPressureMH(t) : VaporPressureMH(t);
    if (TrialFailed() || !(p < pd)) return false;
  }
  return s > LiquidEntropyBound() && !Failed();
}

// (h, s): a wet state, a compressed liquid (its entropy, the saturated
// liquid's, gives its temperature and the enthalpy its pressure) or the
// fluid; never a state whose h and s are not the inputs. A state found
// beyond the range is answered only when none lies inside, and the range
// check refuses it.
void StateHS(Extended h, Extended s) {
  TWork& w = SubstanceContext.MartinHouWork;
  TWork outside;
  bool beyond = false;
  auto inRange = [&]() {
    const Extended tmin = LowestTemperature(), pmax = HighestPressure();
    if (w.T >= tmin * (1 - 1e-9L) && w.T <= 2 * Tc() && w.P > 0 && w.P <= pmax * (1 + 1e-9L))
      return true;
    if (!beyond) outside = w;
    beyond = true;
    return false;
  };
  {
    Extended t, p;
    if (FluidOfEnergyEntropyByNewton(h, s, true, t, p) && GasAlone(t, p, s)) {
      StoreFluidOfEnergyEntropy(t, p, h, s, true);
      if (!Failed()) return;
    }
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
  }
  // A blend's wet search takes its quality against the ends at the dew
  // pressure, as on one curve; near the bubble line its answer may be a
  // liquid's inputs taken for a mixture (R407C's liquid at -72.07 C and
  // 86 kPa answered as x = 0.003 at -72.74 C, whose own h and s are others):
  // there the liquid, where one has the inputs, goes first.
  constexpr Extended kGlideNearBubble = 0.1L;
  std::optional<TWork> wet;
  if (WetOfEnthalpyEntropy(h, s) && inRange()) {
    if (!Glide() || !(w.x < kGlideNearBubble)) return;
    wet = w;
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  // The liquid at t, a temperature of the saturated liquid of entropy s,
  // compressed to h; true when it is the answer.
  auto liquidAt = [&](Extended t) {
    TLiquidAt l;
    // The liquid counts only where its own h and s are the inputs (near Tc
    // the liquid's entropy is too steep to find a temperature for some s).
    if (!Failed() && LiquidOfEnthalpy(t, h) && LiquidAt(w.T, w.P, l) &&
        std::fabs(l.h - h) <= 1e-9L * std::max<Extended>(std::fabs(h), 10) &&
        std::fabs(l.s - s) <= 1e-9L * std::max<Extended>(std::fabs(s), 0.1L)) {
      w.s = s;
      w.h = h;
      // Above Pc near Tc the fluid above Tc may have the liquid's h and s
      // too: the liquid, found first, is answered.
      if (inRange()) return true;
    }
    return false;
  };
  StateSX(s, 0);
  if (Cancelled()) return;
  if (!Failed()) {
    Extended t = w.T;
    PolishSaturatedLiquidEntropy(t, s);
    if (liquidAt(t)) return;
    if (Cancelled()) return;
  }
  Err.CalcErrorCode = 0;
  // Just below Tc the saturated liquid's entropy turns and falls towards
  // Tc's, so an entropy there belongs to two temperatures and the search
  // above may find neither (Propane_mh at 0.997 Tc): each temperature of
  // the liquid's entropy in the band is tried in turn.
  for (const Extended t : LiquidTemperaturesOfEntropy(s)) {
    if (Cancelled()) return;
    if (liquidAt(t)) return;
    TrialFailed();
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (wet) {
    w = *wet;
    return;
  }
  if (FluidOfEnthalpyEntropy(h, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  if (beyond) {
    w = outside;
    return;
  }
  if (FluidOfEnthalpyEntropyByPressure(h, s) && inRange()) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = kErrPropertyNoConvergence;
}

}  // namespace mh_state
}  // namespace kyv
