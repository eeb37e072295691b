// (h, s) and (u, s) of the high-accuracy fluids: Newton from the saturated
// liquid or the dilute gas, the search on the volume, the isentrope and the
// dome walked where they miss.

#include <cmath>
#include <utility>

#include "core/errors.h"
#include "core/message_ids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_pair_parts.h"

namespace kyv::ha_pairs {

// (h, s), (u, s) along the isentrope: h and u rise with the pressure at
// constant s (dh = v dP, du = P v kappa_s dP), through the dome as well, so
// a bracketed search on ln P over the (P, s) routine, between the range's
// pressures, meets the state wherever there is one. An isentrope that
// leaves the temperature range at a trial pressure tells the side: below
// MinTemperature the pressure is too low, above MaxTemperature too high.
bool StateYSOnIsentrope(THighAccuracyFluid& f, int y, Extended given, Extended s,
                        THelmholtzState& st) {
  const Extended scale = std::max(std::fabs(given), f.R() * f.CritTemperature);
  THelmholtzState best;
  Extended bestMiss = -1;
  // -1 too low, +1 too high, 0 no answer at this pressure; the residual
  // beside it where known.
  auto side = [&](Extended lnP, Extended& r, bool& known) {
    THelmholtzState t;
    t.P = std::exp(lnP);
    t.s = s;
    known = false;
    Err.CalcErrorCode = 0;
    StatePY(f, cS, t);
    if (Err.CalcErrorCode > 0) {
      if (Err.CalcErrorCode == kErrCancelled) return 0;
      // Where the search from this pressure fails, the range's edges tell
      // the side: s below the state at MinTemperature needs a higher T.
      Err.CalcErrorCode = 0;
      THelmholtzState edge;
      SolveHighAccuracyTP(f, f.MinTemperature, t.P, edge);
      const bool below = Err.CalcErrorCode <= 0 && s < edge.s;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyTP(f, f.MaxTemperature, t.P, edge);
      const bool above = Err.CalcErrorCode <= 0 && s > edge.s;
      Err.CalcErrorCode = 0;
      return below ? -1 : above ? 1 : 0;
    }
    if (!std::isfinite(t.T) || t.T < f.MinTemperature) return -1;
    if (t.T > f.MaxTemperature) return 1;
    r = Field(t, y) - given;
    known = true;
    if (bestMiss < 0 || std::fabs(r) < bestMiss) {
      bestMiss = std::fabs(r);
      best = t;
    }
    return r < 0 ? -1 : r > 0 ? 1 : 2;
  };
  Extended lo = std::log(1e-6L), hi = std::log(f.MaxPressure), rLo = 0, rHi = 0;
  bool knownLo = false, knownHi = false;
  int sLo = side(lo, rLo, knownLo);
  // Within 1E-7 kPa of the line the (T, P) search tells no phase, a band
  // that holds a vapour just above the line at a few mPa: a low end whose
  // side is unknown moves up a decade at a time.
  for (int k = 0; k < 6 && sLo == 0 && Err.CalcErrorCode != kErrCancelled; ++k) {
    lo += std::log(10.0L);
    sLo = side(lo, rLo, knownLo);
  }
  if (sLo == 2) {
    st = best;
    return true;
  }
  if (sLo != -1) return false;
  int sHi = side(hi, rHi, knownHi);
  if (sHi == 2) {
    st = best;
    return true;
  }
  if (sHi == -1 && Err.CalcErrorCode != kErrCancelled) {
    Extended r = 0;
    bool known = false;
    const Extended ceiling = LnPressureCeiling(f);
    const int sCeiling = side(ceiling, r, known);
    if (sCeiling == 2) {
      st = best;
      return true;
    }
    if (sCeiling == 1) hi = ceiling, rHi = r, knownHi = known, sHi = 1;
  }
  if (sHi != 1) {
    // An isentrope that cools as it is compressed leaves the range on both
    // sides (Methanol near its triple point is in it only from about 250 to
    // 350 MPa): a scan on ln P finds that band and brackets the state in it.
    constexpr int kScan = 400;
    // At a pressure where s rises with T at every one of a dozen
    // temperatures across the range, an s beyond its values at the ends
    // has no state in the range there, which the (P, s) search finds only
    // after walking the whole isobar (Ethane at h = 1E7 kJ/kg and s = 1
    // kJ/kg-K took a minute). Where it does not (Methanol's heat capacity
    // is negative near its lowest temperature at hundreds of MPa), the
    // search tells.
    auto outsideIsobar = [&](Extended lnP) {
      constexpr int kGrid = 12;
      const Extended margin = 1e-6L * std::max(std::fabs(s), f.R());
      Extended first = 0, last = 0;
      for (int i = 0; i < kGrid; ++i) {
        THelmholtzState t;
        Err.CalcErrorCode = 0;
        TErrorProbe probe;
        SolveHighAccuracyTP(f,
                            f.MinTemperature * std::pow(f.MaxTemperature / f.MinTemperature,
                                                        Extended(i) / (kGrid - 1)),
                            std::exp(lnP), t);
        if (Err.CalcErrorCode > 0 || !std::isfinite(t.s) || (i > 0 && !(t.s > last))) return false;
        if (i == 0) first = t.s;
        last = t.s;
      }
      return s < first - margin || s > last + margin;
    };
    Extended prevZ = lo, prevR = 0;
    bool prevKnown = false, found = false, exact = false;
    // The band's edge between a point inside it and one outside, closed in
    // on by halving: the state can lie between the last point of the scan
    // inside the band and its edge (Methanol's isentrope of s = -4.739
    // kJ/kg-K leaves the range near 421 MPa, its state at 411.8 MPa between
    // the scan's last point inside and the edge: 213).
    auto closeInOnEdge = [&](Extended in, Extended rIn, Extended out) {
      for (int n = 0; n < 60 && std::fabs(out - in) > 1e-12L; ++n) {
        const Extended m = (in + out) / 2;
        Extended r = 0;
        bool known = false;
        const int sm = side(m, r, known);
        if (Err.CalcErrorCode == kErrCancelled) return;
        if (sm == 2) {
          exact = true;
          return;
        }
        if (!known) {
          out = m;
          continue;
        }
        if ((r < 0) != (rIn < 0)) {
          lo = std::min(in, m), hi = std::max(in, m);
          rLo = in < m ? rIn : r, rHi = in < m ? r : rIn;
          knownLo = knownHi = found = true;
          return;
        }
        in = m, rIn = r;
      }
    };
    for (int k = 0; k <= kScan && !found && !exact; ++k) {
      const Extended z = lo + (hi - lo) * k / kScan;
      Extended r = 0;
      bool known = false;
      const int sz = outsideIsobar(z) ? 0 : side(z, r, known);
      if (Err.CalcErrorCode == kErrCancelled) return false;
      if (sz == 2) {
        st = best;
        return true;
      }
      if (known && prevKnown && (r < 0) != (prevR < 0)) {
        lo = prevZ, rLo = prevR, knownLo = true;
        hi = z, rHi = r, knownHi = true;
        found = true;
      } else if (k > 0 && known != prevKnown) {
        const Extended zIn = known ? z : prevZ, rIn = known ? r : prevR;
        closeInOnEdge(zIn, rIn, known ? prevZ : z);
        if (Err.CalcErrorCode == kErrCancelled) return false;
      }
      prevZ = z, prevR = r, prevKnown = known;
    }
    if (exact) {
      st = best;
      return true;
    }
    if (!found) return false;
  }
  // Illinois steps where both ends are known, halving otherwise.
  int lastSide = 0;
  for (int n = 0; n < 200 && hi - lo > 1e-12L; ++n) {
    Extended z = (lo + hi) / 2;
    if (knownLo && knownHi) z = (lo * rHi - hi * rLo) / (rHi - rLo);
    if (!(z > lo && z < hi)) z = (lo + hi) / 2;
    Extended r = 0;
    bool known = false;
    int sz = side(z, r, known);
    if (sz == 0 && Err.CalcErrorCode != kErrCancelled) {
      // A liquid whose isentrope meets its line lies in that band too:
      // stepped out of it towards the larger part of the bracket.
      const Extended out = 2 * std::log1p(1e-7L / std::exp(z));
      const Extended moved = hi - z > z - lo ? z + out : z - out;
      if (moved > lo && moved < hi) {
        z = moved;
        sz = side(z, r, known);
      }
    }
    if (sz == 0) return false;
    if (sz == 2 || (known && std::fabs(r) < 1e-12L * scale)) break;
    if (sz < 0) {
      lo = z, rLo = r, knownLo = known;
      if (lastSide < 0 && knownHi) rHi /= 2;
    } else {
      hi = z, rHi = r, knownHi = known;
      if (lastSide > 0 && knownLo) rLo /= 2;
    }
    lastSide = sz;
  }
  if (bestMiss < 0) return false;
  // The (P, s) routine meets s to 1E-7 only: Newton on both inputs takes a
  // single-phase state the rest of the way.
  st = best;
  if (std::fabs(st.x) == kVapourQuality) MeetInputs(f, y, given, cS, s, st);
  return InputMiss(f, st, y, given) <= kInputTolerance &&
         InputMiss(f, st, cS, s) <= kInputTolerance;
}

namespace {

// (h, s), (u, s) of a wet state as (T, v) gives it, by a walk on ln T
// along the dome, the quality at each T the one of the given s. A mixture's
// isentrope, whose wet states have ends at two temperatures, can leave the
// range where the (T, v) state of the same h and s lies inside it (Air_ha
// near its lowest temperature).
bool StateYSInDome(THighAccuracyFluid& f, int y, Extended given, Extended s, THelmholtzState& st) {
  auto at = [&](Extended lnT) {
    TWalkPoint p;
    p.z = lnT;
    Err.CalcErrorCode = 0;
    TErrorProbe probe;
    const Extended T = std::exp(lnT);
    const TEnds e = SaturatedEnds(f, T);
    const Extended x = e.g.s > e.f.s ? (s - e.f.s) / (e.g.s - e.f.s) : -1;
    p.ok = Err.CalcErrorCode <= 0 && x >= 0 && x <= 1;
    if (p.ok) {
      // A mixture's wet state as (T, x) draws it, at the pressure of its
      // quality: (T, v) takes the dew pressure and mixes u, not h, which
      // gives another u by x (1 - x) (Pb - Pd) (vg - vf).
      p.state.T = T;
      if (f.SeparateDewLine) {
        p.state.x = x;
        StateTX(f, p.state);
      } else {
        p.state.v = e.f.v + x * (e.g.v - e.f.v);
        StateTV(f, p.state);
      }
      p.ok = Err.CalcErrorCode <= 0 && std::isfinite(Field(p.state, y)) && p.state.x >= 0 &&
             p.state.x <= 1;
    }
    p.r = p.ok ? Field(p.state, y) - given : 0;
    return p;
  };
  const auto noDome = [](const TWalkPoint&, const TWalkPoint&, THelmholtzState&) { return false; };
  const Extended Thigh = std::min(f.MaxTemperature, f.CritTemperature * (1 - 1e-6L));
  if (!(Thigh > f.MinTemperature)) return false;
  THelmholtzState walked;
  if (!WalkForState(std::log(f.MinTemperature), std::log(Thigh), at, noDome, walked) ||
      !(InputMiss(f, walked, y, given) <= kInputTolerance) ||
      !(InputMiss(f, walked, cS, s) <= kInputTolerance))
    return false;
  st = walked;
  return true;
}
bool MixtureSinglePhaseYS(THighAccuracyFluid& f, int y, Extended given, Extended s,
                          const THelmholtzState& wet, THelmholtzState& st) {
  return SinglePhaseBesideTheLine(f, y, given, cS, s, wet, st);
}

bool SaturatedEndOfHS(THighAccuracyFluid& f, int y, Extended given, Extended s,
                      THelmholtzState& st) {
  return SaturatedEndOfPair(f, y, given, cS, s, st);
}

// A wet state of the given h (or u) and s found along an isobar has the
// line's temperature from its pressure, which near a triple point is known
// only to 1E-3 K: its quality from s at that temperature then gives
// another h. Secant steps on T, the quality at each the one of s, take it
// to the temperature at which the lever rule gives both values. So too a
// state the search met to 1E-9 of the values alone, more than their typed
// digits: its quality was the volume's, not the one of s (R134a's liquid
// 0.05 % above its line at 213 K by (u, s): a wet state 2.6E-10 kJ/kg-K
// off s).
void MeetWetYS(THighAccuracyFluid& f, int y, Extended given, Extended s, THelmholtzState& st,
               bool atDewPressure = false) {
  const Extended scale = std::max(std::fabs(given), f.R() * f.CritTemperature);
  TEnds e;
  Extended q = 0;
  auto r = [&](Extended T) {
    e = SaturatedEnds(f, T);
    q = e.g.s > e.f.s ? (s - e.f.s) / (e.g.s - e.f.s) : 0;
    return Field(e.f, y) + q * (Field(e.g, y) - Field(e.f, y)) - given;
  };
  const THelmholtzState found = st;
  TErrorProbe probe;
  Extended t1 = st.T, r1 = r(t1);
  if (Err.CalcErrorCode > 0 || std::fabs(r1) <= 1e-13L * scale) return;
  Extended t0 = t1 * (1 + 1e-7L), r0 = r(t0);
  for (int k = 0; k < 30 && Err.CalcErrorCode <= 0 && r1 != r0 && std::fabs(r1) > 1e-13L * scale;
       ++k) {
    const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
    if (!(t2 > 0 && t2 < f.CritTemperature) || (atDewPressure && !(t2 >= f.MinTemperature))) break;
    t0 = t1, r0 = r1;
    t1 = t2, r1 = r(t2);
  }
  if (Err.CalcErrorCode <= 0) r1 = r(t1);
  // An end's own values give a quality a rounding beyond it.
  if (q < 0 && q > -1e-9L) q = 0;
  if (q > 1 && q < 1 + 1e-9L) q = 1;
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) <= 1e-12L * scale) || q < 0 || q > 1) {
    st = found;
    return;
  }
  probe.Keep();
  Mix(e, q, atDewPressure ? e.g.P : f.EquilibriumPressure(t1, q), st);
  st.T = t1;
  st.s = s;
  Field(st, y) = given;
  if (y == cH)
    st.u = st.h - st.P * st.v;
  else
    st.h = st.P * st.v + st.u;
}

// The single-phase state of the given h (or u) and s by Newton from (tau0,
// delta0), kept only where (T, P) at the state met finds that same state
// inside the range.
bool SinglePhaseYSFrom(THighAccuracyFluid& f, int y, Extended given, Extended s, Extended tau0,
                       Extended delta0, THelmholtzState& st) {
  THelmholtzState met;
  if (!StateFromPair(f, y, given, cS, s, tau0, delta0, met)) return false;
  if (!(met.T >= f.MinTemperature && met.T <= f.MaxTemperature && met.P >= 1e-6L &&
        met.P <= f.MaxPressure))
    return false;
  THelmholtzState tp;
  SolveHighAccuracyTP(f, met.T, met.P, tp);
  if (Err.CalcErrorCode > 0 || !(std::fabs(tp.v - met.v) <= 1e-6L * met.v)) return false;
  met.x = tp.x;
  st = met;
  return true;
}

// A compressed liquid's entropy lies close to the saturated liquid's at its
// temperature: Newton on both inputs from the ancillary saturated liquid of
// the given entropy meets it in a few steps, where the volume search from
// vc/2 fails after hundreds of trials and the isentrope is walked after it.
// Kept only where (T, P) at the state met finds that same state.
bool LiquidYSByNewton(THighAccuracyFluid& f, int y, Extended given, Extended s,
                      THelmholtzState& st) {
  const Extended Tc = f.CritTemperature, vc = f.CritVolume;
  auto sLiquid = [&](Extended T, Extended& delta) {
    delta = vc * f.AncillaryLiquidDensity(T);
    THelmholtzState q;
    SinglePhaseFromTV(f, delta, Tc / T, q);
    return q.s - s;
  };
  Extended a = f.MinTemperature, b = 0.98L * Tc, da = 0, db = 0;
  Extended ra = sLiquid(a, da), rb = sLiquid(b, db);
  if (Err.CalcErrorCode > 0 || !(rb > 0) || !std::isfinite(ra)) return false;
  Extended T = a, delta = da;
  // Illinois steps to a start within 1E-3 K; a liquid below the saturated
  // liquid's entropy at the lowest temperature starts from there.
  for (int k = 0, side = 0; ra < 0 && k < 60 && b - a > 1e-3L; ++k) {
    T = (a * rb - b * ra) / (rb - ra);
    if (!(T > a && T < b)) T = (a + b) / 2;
    const Extended r = sLiquid(T, delta);
    if (Err.CalcErrorCode > 0 || !std::isfinite(r)) return false;
    if (r < 0) {
      a = T, ra = r;
      if (side < 0) rb /= 2;
      side = -1;
    } else {
      b = T, rb = r;
      if (side > 0) ra /= 2;
      side = 1;
    }
  }
  return SinglePhaseYSFrom(f, y, given, s, Tc / T, delta, st);
}

// A gas's h lies close to the ideal gas's at its temperature, and its s
// falls with R ln(delta) from the ideal gas's at a low density: Newton on
// both inputs from there meets most gases in a few steps.
bool GasYSByNewton(THighAccuracyFluid& f, int y, Extended given, Extended s, THelmholtzState& st) {
  const Extended Tc = f.CritTemperature, R = f.R();
  constexpr Extended kDilute = 1e-6L;
  THelmholtzState q;
  auto yIdeal = [&](Extended T) {
    SinglePhaseFromTV(f, kDilute, Tc / T, q);
    return Field(q, y) - given;
  };
  Extended t1 = std::max(f.MinTemperature, 0.9L * Tc), r1 = yIdeal(t1);
  Extended t0 = 1.01L * t1, r0 = yIdeal(t0);
  for (int k = 0; k < 30 && r1 != r0 && std::fabs(r1) > 1e-6L * R * Tc; ++k) {
    const Extended t2 = t1 - r1 * (t1 - t0) / (r1 - r0);
    if (!(t2 > 0) || !std::isfinite(t2)) return false;
    t0 = t1, r0 = r1;
    t1 = t2, r1 = yIdeal(t2);
  }
  if (Err.CalcErrorCode > 0 || !(std::fabs(r1) <= 1e-6L * R * Tc) || t1 < f.MinTemperature)
    return false;
  const Extended delta = kDilute * std::exp((q.s - s) / R);
  if (!(delta > 0 && delta < 1) || !std::isfinite(delta)) return false;
  return SinglePhaseYSFrom(f, y, given, s, Tc / t1, delta, st);
}

// Newton on both inputs from the saturated liquid, then the dilute gas, of
// the given entropy meets most single-phase states in a few steps, where the
// volume search from vc/2 and the isentrope's after it take a thousand
// evaluations of the equation or more; a state it meets is kept only where
// (T, P) there gives it back, which (h, s) of a stable state is then (h
// rises with P at constant s). The searches answer the rest, and a
// mixture's: between its bubble and dew lines (T, P) gives the equation's
// root, which Newton meets for the values of a bubble point.
void StateYSBySearch(THighAccuracyFluid& f, int y, THelmholtzState& st, Extended v0) {
  if (!f.SeparateDewLine)
    for (auto byNewton : {LiquidYSByNewton, GasYSByNewton}) {
      {
        TErrorProbe probe;
        if (byNewton(f, y, Field(st, y), st.s, st)) return probe.Keep();
      }
      if (CancelPending()) return;
    }
  const Extended given = Field(st, y), s = st.s;
  auto r = [&](Extended v) {
    st = THelmholtzState{};
    Field(st, y) = given;
    st.v = v;
    StateYV(f, y, st);
    return s - st.s;
  };
  const auto guard = [](Extended& z, Extended prev, int, Extended&) {
    if (z < 0) z = prev / 2;
  };
  const TSearch search = RunSearch(v0, 1.05L * v0, false, r, guard);
  // The volume search can settle on a state far outside the equation's
  // range (a liquid's h and s met again near 40 K): that is no answer.
  // A wet state met only to the search's 1E-7 may stand for a liquid just
  // beside the line, whose h and s differ from it by less; so may one on a
  // line below the range's pressures (Propane near its triple point), where
  // that liquid lies inside them.
  auto missed = [&] {
    return InputMiss(f, st, y, given) > kInputTolerance ||
           InputMiss(f, st, cS, s) > kInputTolerance;
  };
  // A wet state inside the range met to the search's 1E-7 alone is taken to
  // the inputs along the line first (a vapour end near 222 K of n-Hexane
  // whose quality from s lies a rounding above 1 was refused).
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && std::fabs(st.x) != kVapourQuality &&
      !f.SeparateDewLine && st.P >= 1e-6L && st.T >= f.MinTemperature && missed())
    MeetWetYS(f, y, given, s, st);
  const bool wetMissed =
      Err.CalcErrorCode <= 0 && std::fabs(st.x) != kVapourQuality && (missed() || st.P < 1e-6L);
  // At a few kPa a liquid's u hardly moves with its pressure at constant s
  // (du = T ds - P dv): the volume search can stop at a liquid of another
  // pressure whose s misses by 1E-8, and Newton, whose Jacobian vanishes
  // with P, may not mend it. The isentrope's search on ln P does; else that
  // liquid stays the answer.
  bool singleMissed = false;
  THelmholtzState searched;
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && std::fabs(st.x) == kVapourQuality &&
      st.T >= f.MinTemperature && st.T <= f.MaxTemperature && missed()) {
    MeetInputs(f, y, given, cS, s, st);
    if (Err.CalcErrorCode == kErrCancelled) return;
    singleMissed = Err.CalcErrorCode <= 0 && missed();
    searched = st;
  }
  // So may a state it took for a saturated end, its volume within 1E-9 of
  // the end's: the end itself ((T, x) there) then misses them.
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && (st.x == 0 || st.x == 1) &&
      !f.SeparateDewLine && st.T >= f.MinTemperature && st.T < f.CritTemperature) {
    {
      TErrorProbe probe;
      const TEnds e = SaturatedEnds(f, st.T);
      const THelmholtzState& end = st.x == 0 ? e.f : e.g;
      singleMissed = Err.CalcErrorCode <= 0 && (InputMiss(f, end, y, given) > kInputTolerance ||
                                                InputMiss(f, end, cS, s) > kInputTolerance);
    }
    if (CancelPending()) return;
    searched = st;
  }
  // A root of the equation beyond the line, which (T, P) there does not
  // give, is no state (n-Hexane's wet state of quality 0.04 at 0.992 Tc met
  // a liquid 0.45 K above the line's temperature of its pressure).
  bool beyondLine = false;
  if (Err.CalcErrorCode <= 0 && search.Steps <= 50 && std::fabs(st.x) == kVapourQuality &&
      !f.SeparateDewLine && st.T < f.CritTemperature && st.P < f.CritPressure && st.P > 0) {
    {
      TErrorProbe probe;
      const TTPPhase phase = PhaseAtTP(f, st.T, st.P);
      beyondLine = Err.CalcErrorCode <= 0 && !phase.OnLine && phase.Liquid != (st.x < 0);
    }
    if (CancelPending()) return;
  }
  if (Err.CalcErrorCode > 0 || search.Steps > 50 || st.T < f.MinTemperature ||
      st.T > f.MaxTemperature || wetMissed || singleMissed || beyondLine) {
    if (Err.CalcErrorCode == kErrCancelled) return;
    // A value beyond every corner of the range by the whole span between
    // them names no state: the walks below would take up to a second to
    // find none (Hydrogen at h = -1E7 kJ/kg), and the range is told after.
    if (!f.NoRangeCheck)
      for (const auto& [c, value] : {std::pair{y, given}, std::pair{cS, s}}) {
        Extended low = 0, high = 0;
        if (!CornerSpan(f, c, low, high)) {
          if (Err.CalcErrorCode == kErrCancelled) return;
          continue;
        }
        if (value < low - (high - low) || value > high + (high - low))
          return Fail(kErrHsInconsistent);
      }
    // From a volume of vc/2 the search misses most gases at low pressure
    // and many liquids; the isentrope finds them.
    for (auto candidate : {StateYSOnIsentrope, StateYSInDome, SaturatedEndOfHS, LiquidYSByNewton}) {
      Err.CalcErrorCode = 0;
      if (candidate(f, y, given, s, st)) return;
      if (CancelPending()) return;
    }
    Err.CalcErrorCode = 0;
    if (singleMissed)
      st = searched;
    else
      Fail(kErrHsInconsistent);
  }
}

}  // namespace

// (h, s), (u, s): a search on the volume over the (h, v) or (u, v) routine.
void StateYS(THighAccuracyFluid& f, int y, THelmholtzState& st, Extended v0) {
  const Extended given = Field(st, y), s = st.s;
  StateYSBySearch(f, y, st, v0);
  if (Err.CalcErrorCode > 0 || std::fabs(st.x) == kVapourQuality) return;
  if (!f.SeparateDewLine) return MeetWetYS(f, y, given, s, st);
  // Its u and s mix the ends' as (T, v) mixes them, at the dew pressure:
  // the search met u only to 1E-9 of itself, more than its typed digits
  // (Air_ha at 70.3 K, 5E-8 kJ/kg), and is taken to the rounding.
  if (y == cU) MeetWetYS(f, y, given, s, st, true);
  if (Err.CalcErrorCode == kErrCancelled) return;
  // A mixture's wet state of the volume search has both ends at its
  // temperature and the dew pressure, as (T, v) draws it: it can meet the
  // h and s of a bubble point at another temperature (Air_ha's at 65.1 K
  // from one at 63.0 K), whose own (T, x) values are not the inputs. A
  // saturated end whose own values they are answers.
  THelmholtzState end;
  if (SaturatedEndOfHS(f, y, given, s, end)) {
    st = end;
    return;
  }
  if (Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
  THelmholtzState single;
  if (MixtureSinglePhaseYS(f, y, given, s, st, single)) st = single;
  if (Err.CalcErrorCode == kErrCancelled) return;
  Err.CalcErrorCode = 0;
}

}  // namespace kyv::ha_pairs
