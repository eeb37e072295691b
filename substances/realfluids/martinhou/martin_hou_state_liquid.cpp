// The compressed liquid of the Martin-Hou state solver: as the (T, P) call
// makes it, and found from its enthalpy.

#include "substances/realfluids/martinhou/martin_hou_state_internal.h"

namespace kyv {
namespace mh_state {

bool LiquidAt(Extended t, Extended p, TLiquidAt& l) {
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
  if (t > Tc()) return false;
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
}

// The (T, P) call's compressed liquid raises the saturated liquid's
// enthalpy by the flow work of its pressure, so an enthalpy above the
// saturated liquid's also belongs to a liquid, at the pressure that gives
// it. That liquid is the answer while its pressure lies in the range (the
// wet states of small quality share these enthalpies); true when stored.
bool LiquidOfEnthalpy(Extended t, Extended h) {
  TLiquidAt l;
  if (!LiquidAt(t, 0, l)) return false;
  const Extended ps = VaporPressureMH(t);
  Extended p = (h - l.u) / (Jp * l.v);
  const Extended pmax = HighestPressure();
  if (Failed()) return false;
  if (!(p > ps && p <= pmax)) return false;
  l.h = h;
  l.u = h - Jp * p * l.v;
  StoreCompressedLiquid(t, p, l);
  return true;
}

}  // namespace mh_state
}  // namespace kyv
