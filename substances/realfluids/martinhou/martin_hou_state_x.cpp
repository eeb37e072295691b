// The Martin-Hou input pairs with x, (s, x), (h, x) and (u, x), and (P, u).

#include <limits>

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

bool SaturatedAt(Extended t, Extended x, bool twoCurves, TSaturatedAt& r) {
  r.P = SaturationPressureAt(t, x, twoCurves);
  if (Failed()) return false;
  r.vg = VolumeMH(t, r.P);
  r.vf = Vf(t);
  r.hfg = Hfg(t, r.vg, r.vf, r.P);
  return true;
}

// The entropy, enthalpy, energy or volume (`code`) of the saturated state
// of quality x at t that `r` holds.
static Extended WetValue(Extended t, Extended x, int32_t code, const TSaturatedAt& r) {
  if (code == kMhV) return (1 - x) * r.vf + x * r.vg;
  if (code == kMhS) return EntropyMH(t, r.vg) - (1 - x) * r.hfg / t;
  const Extended h = EnthalpyMH(r.P, r.vg, t) - (1 - x) * r.hfg;
  if (code == kMhH) return h;
  return h - Jp * r.P * ((1 - x) * r.vf + x * r.vg);
}

Extended GlideQualityOfValue(Extended t, int32_t code, Extended value, Extended width) {
  auto residual = [&](Extended x, Extended& r) {
    TSaturatedAt at;
    if (!SaturatedAt(t, x, true, at)) return false;
    r = WetValue(t, x, code, at) - value;
    if (!Failed() && !std::isfinite(r)) Err.CalcErrorCode = kErrPropertyNoConvergence;
    return !Failed();
  };
  Extended bubble = 0, dew = 0;
  if (!residual(0, bubble)) return kFailed;
  if (!(bubble < 0)) return -bubble / std::fabs(width);
  if (!residual(1, dew)) return kFailed;
  if (!(dew > 0)) return 1;
  Extended x = 0;
  if (!BisectSignChange(residual, 0, 1, bubble, x)) return kFailed;
  return x;
}

// The root search stops on the size of its step: near Tc, where the
// saturated values are steep in T, that leaves them some 1E-9 off the input
// (in the user's units, a few times that). Secant steps take t on to the
// last digits; true when the residual at t, polished or as it was, meets
// the input (t then at most Tc).
template <class Residual>
bool MeetsAfterPolish(Residual&& residual, Extended& t, Extended scale) {
  if (!(t <= Tc())) return false;
  const Extended r = residual(t);
  if (TrialFailed()) return false;
  bool met = std::fabs(r) <= 1e-12L * scale;
  if (!met) {
    Extended polished = t;
    met = PolishOn(residual, polished, scale) && polished <= Tc();
    TrialFailed();
    if (met) t = polished;
    met = met || std::fabs(r) <= 1e-9L * scale;
  }
  // Below the range the correlations' extrapolation may give a quality's
  // value a second temperature (R12's entropy at x 0.5: 145.5 K for 167 K).
  return met && !(t < LowestTemperature() * (1 - 1e-9L));
}

// Just below Tc the saturated liquid's entropy, enthalpy and energy turn
// (Propane_mh: they top out 0.2 K below Tc), so that a value belongs to two
// temperatures and the search may stop between them, on the turn, or run
// past Tc. The liquid's temperatures of the value from 0.9 Tc to Tc are
// bracketed by a scan, and the coldest whose value meets the input is
// taken (Tc itself where its value does); true when t is set.
template <class Residual>
bool SaturatedLiquidOfValue(Residual&& residual, Extended& t, Extended scale) {
  std::vector<Extended> roots;
  const Extended tc = Tc();
  // The least residual the scan meets just below Tc, where the values step.
  Extended least = std::numeric_limits<Extended>::infinity();
  auto scanned = [&](Extended tt) {
    const Extended r = residual(tt);
    if (tt > kVapourPressurePassesPcFrom * tc && !Failed()) least = std::min(least, std::fabs(r));
    return r;
  };
  AddRootsOnGrid(scanned, GridHalvingTowards(kNearTcFrom * tc, tc, 32, 24, true), roots);
  if (Cancelled()) return false;
  roots.push_back(tc);
  for (Extended root : roots) {
    if (MeetsAfterPolish(residual, root, scale)) {
      t = root;
      return true;
    }
    if (Cancelled()) return false;
  }
  // Brackets that ended on a step of the values near Tc: the root of a
  // piece close by, where a saturated liquid there comes near the input (the
  // steps are some tenths of a percent of the values; a vapour's value stays
  // far from every liquid's, and the secant steps from 81 points around each
  // root more than doubled the cost of its (h, s) call).
  if (!(least <= 0.01L * scale)) return false;
  auto meets = [&](Extended tt) {
    if (!(tt <= tc)) return false;
    const Extended r = residual(tt);
    return !TrialFailed() && std::fabs(r) <= 1e-9L * scale;
  };
  roots.insert(roots.begin(), t);
  for (const Extended root : roots) {
    if (!(root > kVapourPressurePassesPcFrom * tc)) continue;
    Extended found = root;
    if (RootOnPieces(residual, root, scale, [&](Extended tt) { return meets(found = tt); })) {
      t = found;
      return true;
    }
    if (Cancelled()) return false;
  }
  return false;
}

// The saturated state of quality x whose residual is the search's: the root
// found from t polished, and for the saturated liquid a root of the scan
// where the search found none that meets the input. With `refuse`, a liquid
// the search ended on without the value, or above Tc beyond rounding (whose
// (T, x) call is refused), where the scan finds none, is no state (209);
// otherwise the search's own outcome stands, as the start the (P, h) and
// (P, s) searches take. Without `scan`, the liquids the search missed are
// not looked for.
template <class Residual>
void SettleSaturated(Residual&& residual, Extended x, Extended scale, bool refuse, Extended& t,
                     bool scan = true) {
  if (Cancelled()) return;
  const int32_t code = Err.CalcErrorCode;
  Err.CalcErrorCode = 0;
  if (code <= 0 && MeetsAfterPolish(residual, t, scale)) return;
  if (Cancelled()) return;
  Extended found = t;
  if (x == 0 && scan && SaturatedLiquidOfValue(residual, found, scale)) {
    t = found;
    return;
  }
  if (Cancelled()) return;
  if (refuse && x > 0) {
    Err.CalcErrorCode = 0;
    if (WetOfValueOverRange(residual, scale, found)) {
      t = found;
      return;
    }
    if (Cancelled()) return;
  }
  Err.CalcErrorCode = code;
  if (refuse && x == 0 && code <= 0 && !(t > Tc() && t <= Tc() * (1 + 1e-6L))) AboveCritical();
}

// The wet state of quality x at t that a search of its entropy, enthalpy
// or energy (`given`) settled: its other values from the (T, x) call's
// saturated ends, the given one the input itself.
static void StoreWetOf(Extended t, Extended x, int32_t given, Extended value) {
  TWork& w = SubstanceContext.MartinHouWork;
  TSaturatedAt r;
  if (!SaturatedAt(t, x, Glide(), r)) return;
  w.T = t;
  w.P = r.P;
  w.v = r.vg - (1 - x) * (r.vg - r.vf);
  if (given != kMhS) w.s = EntropyMH(t, r.vg) - (1 - x) * r.hfg / t;
  if (given == kMhS) {
    w.h = EnthalpyMH(r.P, r.vg, t) - (1 - x) * r.hfg;
    w.u = w.h - Jp * r.P * w.v;
  } else if (given == kMhH) {
    w.u = value - Jp * r.P * w.v;
  } else {
    w.h = value + Jp * r.P * w.v;
  }
}

// The wet state of quality x whose entropy, enthalpy or energy (`code`)
// is value; `refuse` and `scan` as SettleSaturated takes them.
static void StateOfValueAndQuality(int32_t code, Extended value, Extended x, bool refuse,
                                   bool scan) {
  TWork& w = SubstanceContext.MartinHouWork;
  (code == kMhS ? w.s : code == kMhH ? w.h : w.u) = value;
  w.x = x;
  if (QualityError(x)) return;
  // The saturation pressure of x as the (T, x) call takes it: a set with a
  // dew curve but no glide (R508B) has the bubble pressure at every x.
  const bool two = Glide();
  auto residual = [code, value, x, two](Extended t) {
    TSaturatedAt r;
    if (!SaturatedAt(t, x, two, r)) return kFailed;
    return WetValue(t, x, code, r) - value;
  };
  Extended t = code == kMhS   ? StartScan(residual, 0.05L, 16)
               : code == kMhH ? StartScan(residual, 0.1L, 9)
                              : 0.8L * Tc();
  SolveMartinHouRoot(t, residual, 1e-5L);
  const Extended scale = std::max<Extended>(std::fabs(value), code == kMhS ? 1 : 10);
  SettleSaturated(residual, x, scale, refuse, t, scan);
  if (Failed()) return;
  // The correlations' extrapolation above Tc holds no wet state (the
  // saturated liquid a rounding above Tc is Tc's, but for its entropy).
  if ((code == kMhS || x > 0) && t > Tc()) return AboveCritical();
  StoreWetOf(t, x, code, value);
}

void StateSX(Extended s, Extended x, bool alone) {
  StateOfValueAndQuality(kMhS, s, x, alone, true);
}

void StateHX(Extended h, Extended x, bool alone) {
  StateOfValueAndQuality(kMhH, h, x, alone, true);
}

void StateUX(Extended u, Extended x, bool scanBelowTc) {
  StateOfValueAndQuality(kMhU, u, x, true, scanBelowTc);
}

// Above Pc, the liquid between 0.9 Tc and Tc whose energy under p is u:
// near Tc the saturated liquid's energy may turn or step, so the search of
// the saturated liquid of u may miss it. A scan of the band brackets it, or
// Newton steps from the scan's least residuals find it where the liquid's
// values step; true when stored.
bool LiquidOfPressureEnergy(Extended p, Extended u, Extended near) {
  const Extended tc = Tc(), t0 = kNearTcFrom * tc;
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
  if (ScanBisectOrNewton(residual, t0, EvenGrid(t0, tc, 200), true, t0, tc, accept)) return true;
  // The saturated liquid of u may lie within the steps of the liquid's
  // energy just below Tc (R13 at 0.9999 Tc): the root of a piece close to
  // it.
  if (Cancelled() || !(near > kVapourPressurePassesPcFrom * tc && near <= tc)) return false;
  auto value = [&](Extended t) {
    Extended r = 0;
    return residual(t, r) ? r : kFailed;
  };
  return RootOnPieces(value, near, scale, accept);
}

// The fluid's energy under p at t, as the (T, P) call gives it.
Extended FluidEnergyAt(Extended t, Extended p) {
  const Extended v = VolumeMH(t, p);
  return EnthalpyMH(p, v, t) - Jp * p * v;
}

// Above Pc: the incompressible liquid, whose energy is the saturated
// liquid's at any pressure, below 0.9 Tc, and up to Tc where u is below the
// fluid's at Tc (the fluid keeps an energy both have, as (P, h) and (P, s)
// do); else the fluid above Tc.
void SupercriticalPU(Extended p, Extended u) {
  TWork& w = SubstanceContext.MartinHouWork;
  StateUX(u, 0);
  const Extended saturated = Failed() ? 0 : w.T;
  if (!Failed() && w.T < kNearTcFrom * Tc()) {
    w.x = -100;
    w.P = p;
    w.h = u + Jp * p * w.v;
    return;
  }
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  w.P = p;
  w.u = u;
  const Extended uTc = FluidEnergyAt(Tc(), p);
  if (Failed()) return;
  if (u < uTc && (LiquidOfPressureEnergy(p, u, saturated) || Cancelled())) return;
  Err.CalcErrorCode = 0;
  w.P = p;
  w.u = u;
  w.x = 100;
  auto residual = [p, u](Extended tt) { return FluidEnergyAt(tt, p) - u; };
  Extended t = Tc() + 10;
  SolveMartinHouRoot(t, residual, 1e-5L);
  FluidRootAboveTc(p, t, residual);
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  // A root below Tc is the fluid's only where the vapour pressure passes P.
  if (!(t > Tc()) && ForwardGivesLiquid(t, p)) t = Tc() + 10;
  if (Failed()) return;
  const Extended scale = std::max<Extended>(std::fabs(u), 10);
  auto energy = [p](Extended tt) { return FluidEnergyAt(tt, p); };
  if (!FluidTemperatureMeets(p, energy, u, scale, t) && !FluidJustBelowTc(p, energy, u, scale, t)) {
    if (Cancelled()) return;
    const int32_t code = Err.CalcErrorCode;
    Err.CalcErrorCode = 0;
    // At Pc the liquid of Tc has the saturated liquid's volume, below the
    // fluid's there, and so an energy above the fluid's at Tc, which the
    // fluid's energy jumps past just above Tc: the (T, P) call's state at
    // Tc and Pc (R134a_mh).
    if (!(u < uTc) && LiquidOfPressureEnergy(p, u, saturated)) return;
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
    // An energy a rounding below the fluid's at Tc (R13 at Pc): the
    // equation's root lies a hair below Tc, where the (T, P) call gives the
    // liquid, and the fluid just above Tc has the energy to the last digits.
    const Extended above = Tc() * (1 + 1e-13L);
    const Extended uAbove = FluidEnergyAt(above, p);
    if (Failed() || !(std::fabs(uAbove - u) <= 1e-9L * scale)) {
      if (!Cancelled()) Err.CalcErrorCode = code;
      return;
    }
    t = above;
  }
  w.T = t;
  w.v = VolumeMH(t, p);
  w.h = u + Jp * p * w.v;
  w.s = EntropyMH(t, w.v);
}

// A fluid of two curves is wet under p from its bubble temperature t1 to
// its dew temperature t2, its quality the share of the way from the bubble
// pressure to the dew pressure at T that p lies; the energy of that mixture
// rises with T, and the one of u is bracketed there. True when stored.
bool GlideWetOfPressureEnergy(Extended p, Extended u, Extended t1, Extended t2) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (!(t2 > t1)) return false;
  Extended x = 0;
  auto residual = [&](Extended t, Extended& r) {
    const Extended p1 = VaporPressureMH(t), p2 = DewPressureMH(t);
    if (TrialFailed() || !(p2 != p1)) return false;
    x = std::clamp<Extended>((p - p1) / (p2 - p1), 0, 1);
    const Extended vf = Vf(t), vg = VolumeMH(t, p);
    const Extended hfg = Hfg(t, vg, vf, p);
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
  w.u = u;
  w.h = u + Jp * p * w.v;
  return true;
}

// Just below Tc the saturated liquid's energy turns, so that the saturated
// liquid of u found may lie above the vapour pressure of p while another of
// the same energy lies below it (R12 at 0.99 Pc: 111.44 C for the liquid of
// 111.40 C): that one, the (T, P) call's liquid under p. True when stored.
static bool OtherLiquidOfEnergy(Extended p, Extended u) {
  TWork& w = SubstanceContext.MartinHouWork;
  TErrorProbe probe;
  Err.CalcErrorCode = 0;
  const bool two = MartinHouHasTwoCurves();
  auto residual = [u, two](Extended t) {
    TSaturatedAt r;
    if (!SaturatedAt(t, 0, two, r)) return kFailed;
    return EnthalpyMH(r.P, r.vg, t) - r.hfg - (u + Jp * r.P * r.vf);
  };
  const Extended tc = Tc(), scale = std::max<Extended>(std::fabs(u), 10);
  std::vector<Extended> roots;
  AddRootsOnGrid(residual, GridHalvingTowards(kNearTcFrom * tc, tc, 32, 24, true), roots);
  for (Extended root : roots) {
    if (Cancelled()) return false;
    if (!MeetsAfterPolish(residual, root, scale) || !TPCallGivesLiquid(root, p) || Failed()) {
      TrialFailed();
      continue;
    }
    CompressedLiquidTP(root, p);
    if (!Failed() && std::fabs(w.u - u) <= 1e-9L * scale) {
      probe.Keep();
      return true;
    }
    TrialFailed();
  }
  return false;
}

void StatePU(Extended p, Extended u) {
  TWork& w = SubstanceContext.MartinHouWork;
  if (p > Pc()) return SupercriticalPU(p, u);
  // Between the vapour pressure of Tc and Pc (below it) the isobar runs
  // from the joined liquid through Tc into the fluid as above Pc; the
  // search below it is taken where that finds nothing.
  if (AboveLiquidJoinFloor(p)) {
    SupercriticalPU(p, u);
    if (!Failed() || Cancelled()) return;
    Err.CalcErrorCode = 0;
  }
  if (Failed()) return;
  // An energy beyond every saturated liquid's leaves that search without a
  // state: the vapour's is then looked for. The liquids that only a scan
  // from 0.9 Tc finds lie above P unless P is near Pc, and the scan would
  // run whole for every vapour.
  const Extended pNearTc = SaturationPressureAt(kNearTcFrom * Tc(), 0, MartinHouHasTwoCurves());
  const bool nearPc = TrialFailed() || !(p <= pNearTc);
  StateUX(u, 0, nearPc);
  if (Cancelled()) return;
  // A saturated liquid of u colder than the range is no liquid of the
  // range: the energy lies below every liquid's, which is told with the
  // range's temperatures as (P, h) tells it.
  const bool liquidFound = !Failed() && w.T >= LowestTemperature() * (1 - 1e-9L);
  Err.CalcErrorCode = 0;
  if (liquidFound && w.P < p) {
    w.x = -100;
    w.P = p;
    w.h = u + Jp * p * w.v;
    return;
  }
  if (liquidFound && w.T > kVapourPressurePassesPcFrom * Tc() && OtherLiquidOfEnergy(p, u)) return;
  if (Cancelled()) return;
  Err.CalcErrorCode = 0;
  w.P = p;
  w.u = u;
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
      const Extended hfg = Hfg(t1, vg, vf, p);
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
      // As for (P, h): above the vapour pressure of Tc no wet state (R500 at
      // 4427.03 kPa: x 0.038 at 105.5157 C, above Tc, for its fluid at
      // 105.5115 C).
      if (wet && t1 > Tc()) return SupercriticalPU(p, u);
      if (wet) {
        SaturatedMixture(t1, p, std::clamp<Extended>(x, 0, 1));
        w.u = u;
        w.h = u + Jp * p * w.v;
        return;
      }
    } else if (Glide() && GlideWetOfPressureEnergy(p, u, t1, t2)) {
      return;
    }
    if (Cancelled()) return;
    Err.CalcErrorCode = 0;
  }
  t += 1;
  w.x = 100;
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
        Extended hT, vT = w.v;
        // Above Tc a blend is the fluid, as its (T, P) call has it: the
        // curves' extrapolations there put wet energies between them
        // (R407C from Tc to 0.4 K above it at 4566 kPa), and the search
        // stalled on their step.
        // A trial between the curves leaves its quality: a later one in
        // the fluid takes it back (the fluid just above Tc came back with
        // the quality 0.59 of a trial below it).
        if ((two && tt > Tc()) || (!(p > p1) && p < p2)) {
          vT = VolumeMH(tt, p);
          w.v = vT;
          w.x = 100;
          hT = EnthalpyMH(p, vT, tt);
        } else if (p > p1) {
          const Extended vg = VolumeMH(tt, p1);
          hT = EnthalpyMH(p1, vg, tt) - Hfg(tt, vg, Vf(tt), p1);
        } else {
          w.x = (p - p1) / (p2 - p1);
          const Extended vg = VolumeMH(tt, p);
          hT = EnthalpyMH(p, vg, tt) - Hfg(tt, vg, Vf(tt), p);
        }
        return u - (hT - Jp * p * vT);
      },
      1e-5L);
  // The search stops on its step: a vapour it found is brought to the (T, P)
  // call's own energy to the last digits, and where it found none the
  // vapour's temperatures are scanned.
  if (Cancelled()) return;
  const bool vapour = w.x == 100 && (Failed() || t >= t2);
  auto energy = [p](Extended tt) { return FluidEnergyAt(tt, p); };
  const Extended scale = std::max<Extended>(std::fabs(u), 10);
  // Where the vapour pressure passes P just below Tc, the vapour there that
  // neither search reached.
  bool belowTc = false;
  if (vapour && t2 > 0) {
    Err.CalcErrorCode = 0;
    if (!(t >= t2)) t = t2 + 1;
    if (!FluidTemperatureMeets(p, energy, u, scale, t)) {
      belowTc = FluidJustBelowTc(p, energy, u, scale, t);
      if (!belowTc) return;
    }
    if (!belowTc && t < t2 * (1 - 1e-12L)) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
    }
  }
  if (Failed() && !belowTc) belowTc = FluidJustBelowTc(p, energy, u, scale, t);
  if (Failed()) return;
  if (belowTc) w.x = 100;
  w.T = t;
  w.v = VolumeMH(t, p);
  w.h = u + Jp * p * w.v;
  w.s = EntropyMH(t, w.v);
}

}  // namespace mh_state
}  // namespace kyv
