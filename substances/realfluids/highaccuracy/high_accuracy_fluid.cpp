// The family base of the high-accuracy fluids: critical values, the property
// functions and the derived properties over each fluid's Helmholtz energy.

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"

namespace kyv {

Extended THighAccuracyFluid::CriticalInUserUnits(TConstantId id, const TCriticalPoint& point) {
  // A critical temperature is converted even where property units are not.
  if (id == TConstantId::TCrit) PropertyUnits.PropertyUnitConversion = true;
  return CriticalConstant(id, point, TSolverUnits::SI, MolWeight);
}

// Central differences divided by the difference of the arguments as
// computed, so that rounding of the perturbed argument does not bias them.
Extended THighAccuracyFluid::PhiResidualDelta(Extended tau, Extended delta) {
  const Extended hi = 1.001L * delta, lo = 0.999L * delta;
  return (PhiResidual(tau, hi) - PhiResidual(tau, lo)) / (hi - lo);
}

Extended THighAccuracyFluid::PhiIdealTau(Extended tau, Extended delta) {
  const Extended hi = 1.0001L * tau, lo = 0.9999L * tau;
  return (PhiIdeal(hi, delta) - PhiIdeal(lo, delta)) / (hi - lo);
}

Extended THighAccuracyFluid::PhiResidualTau(Extended tau, Extended delta) {
  const Extended hi = 1.001L * tau, lo = 0.999L * tau;
  return (PhiResidual(hi, delta) - PhiResidual(lo, delta)) / (hi - lo);
}

TPhiResult THighAccuracyFluid::IdealParts(Extended tau, Extended delta, TPhiSelect sel) {
  TPhiResult r;
  if (sel.Value) r.Value = PhiIdeal(tau, delta);
  if (sel.D) r.D = 1 / delta;
  if (sel.DD) r.DD = -1 / (delta * delta);
  if (sel.T) r.T = PhiIdealTau(tau, delta);
  return r;
}

TPhiResult THighAccuracyFluid::ResidualParts(Extended tau, Extended delta, TPhiSelect sel) {
  TPhiResult r;
  if (sel.Value) r.Value = PhiResidual(tau, delta);
  if (sel.D) r.D = PhiResidualDelta(tau, delta);
  if (sel.T) r.T = PhiResidualTau(tau, delta);
  return r;
}

// Central differences of the first derivatives with a small relative step:
// in extended precision they keep about ten digits.
void THighAccuracyFluid::AllParts(Extended tau, Extended delta, TPhiResult& ideal,
                                  TPhiResult& residual) {
  TPhiSelect first;
  first.Value = first.D = first.T = true;
  ideal = IdealParts(tau, delta, first);
  residual = ResidualParts(tau, delta, first);
  const Extended h = 1e-5L;
  const Extended tHi = tau * (1 + h), tLo = tau * (1 - h);
  const Extended dHi = delta * (1 + h), dLo = delta * (1 - h);
  const TPhiResult iHi = IdealParts(tHi, delta, first), iLo = IdealParts(tLo, delta, first);
  const TPhiResult rtHi = ResidualParts(tHi, delta, first), rtLo = ResidualParts(tLo, delta, first);
  const TPhiResult rdHi = ResidualParts(tau, dHi, first), rdLo = ResidualParts(tau, dLo, first);
  ideal.DD = -1 / (delta * delta);
  ideal.TT = (iHi.T - iLo.T) / (tHi - tLo);
  residual.TT = (rtHi.T - rtLo.T) / (tHi - tLo);
  residual.DT = (rtHi.D - rtLo.D) / (tHi - tLo);
  residual.DD = (rdHi.D - rdLo.D) / (dHi - dLo);
}

namespace {
// The secant search of SatTemperature on P - pressure(T), from T1 and T2,
// to within 1E-6 kPa or a step of 1E-3 K. With `precise` the search goes on
// from there while a step shrinks the miss, to 1E-13 of P: at a few Pa
// 1E-6 kPa leaves T some 1E-3 K off the line, and the saturated ends at
// that temperature are another pressure's (R123's vapour end at 0.008 kPa
// took an entropy 2.4E-6 below its own, so that a wet state of the dew
// point's neighbourhood seemed a vapour).
template <typename Pressure>
Extended SecantOnPressure(Extended Tc, Extended P, Extended T1, Extended T2, Pressure pressure,
                          bool precise = false) {
  auto r = [&](Extended T) { return T > Tc ? Extended(9.99E9L) : P - pressure(T); };
  Extended r1 = r(T1), r2 = r(T2);
  Extended Tn = T2, rn = r2;
  int n = 0;
  for (;;) {
    ++n;
    Extended d = (T2 - T1) * r2 / (r2 - r1);
    Tn = T2 - d;
    rn = r(Tn);
    for (int k = 0; k < 10 && (std::fabs(rn) > std::fabs(r2) || Tn > Tc); ++k) {
      d /= 2;
      Tn = T2 - d;
      rn = r(Tn);
    }
    const Extended previous = T2;
    T1 = T2;
    r1 = r2;
    T2 = Tn;
    r2 = rn;
    if (std::fabs(rn) < 1e-6L || std::fabs(Tn - previous) < 0.001L) break;
    if (n > 100) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      break;
    }
  }
  if (!precise || Err.CalcErrorCode > 0) return Tn;
  for (int k = 0; k < 10 && r2 != r1 && std::fabs(r2) > 1e-13L * P; ++k) {
    const Extended t = T2 - (T2 - T1) * r2 / (r2 - r1);
    if (!(t > 0 && t < Tc) || !(std::fabs(t - T2) > 1e-15L * T2)) break;
    Extended rt = 0;
    bool failed = false;
    {
      // A step that fails leaves the last good one standing.
      TErrorProbe probe;
      rt = r(t);
      failed = Err.CalcErrorCode > 0;
    }
    if (failed) break;
    if (!(std::fabs(rt) < std::fabs(r2))) break;
    T1 = T2, r1 = r2;
    T2 = t, r2 = rt;
  }
  return T2;
}
}  // namespace

Extended THighAccuracyFluid::AncillarySatTemperature(Extended P) {
  const Extended T1 = 0.7L * CritTemperature;
  return SecantOnPressure(CritTemperature, P, T1, 1.01L * T1,
                          [&](Extended T) { return SatPressure(T, 0); });
}

Extended THighAccuracyFluid::SatTemperatureStart(Extended P, Extended x) {
  const Extended T1 = 0.7L * CritTemperature;
  return SecantOnPressure(CritTemperature, P, T1, 1.01L * T1,
                          [&](Extended T) { return SatPressure(T, x); });
}

// The search runs on the ancillary pressure, then on the equation's own
// from there, where a few steps suffice.
Extended THighAccuracyFluid::SatTemperature(Extended P, Extended x) {
  Err.CalcErrorCode = 0;
  if (P == satTemperature_.P && x == satTemperature_.x) return satTemperature_.T;
  const Extended Tc = CritTemperature;
  const Extended Ta = SatTemperatureStart(P, x);
  if (Err.CalcErrorCode > 0) return Ta;
  const Extended T2 = std::min(Ta, Tc * (1 - 1e-7L));
  // A line of the ancillaries themselves is met on them, to the same precision.
  const bool ownLine = SolvesPhaseEquilibrium && !SeparateDewLine;
  const Extended T = SecantOnPressure(
      Tc, P, T2, T2 * (1 - 1e-5L),
      [&](Extended T) { return ownLine ? EquilibriumPressure(T, x) : SatPressure(T, x); }, true);
  if (Err.CalcErrorCode == 0) satTemperature_ = {P, x, T};
  return T;
}

Extended RefineSatDensity(THighAccuracyFluid& f, Extended T, Extended rho0, Extended x) {
  const Extended Ps = f.SatPressure(T, x), tau = f.CritTemperature / T;
  const Extended RT = f.R() * T;
  auto r = [&](Extended rho) {
    const Extended delta = rho * f.CritVolume;
    return (1 + delta * f.PhiResidualDelta(tau, delta)) * RT * rho - Ps;
  };
  Extended rho1 = rho0, r1 = r(rho1), rho2 = 1.001L * rho1, rhon = rho2;
  int k = 0;
  do {
    ++k;
    const Extended r2 = r(rho2);
    if (r2 == r1) return rho0;
    rhon = rho2 - r2 / (r2 - r1) * (rho2 - rho1);
    if (rhon < 0) {
      // xorshift64: a fixed-seed source owned by the substance context.
      uint64_t& s = SubstanceContext.HighAccuracyRandom;
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      rhon = static_cast<Extended>(s >> 11) / 9007199254740992.0L * 1e-6L;
    }
    rho1 = rho2;
    r1 = r2;
    rho2 = rhon;
  } while (k <= 15 && std::fabs(r1) >= 0.001L);
  if (k > 15) return rho0;
  // Near the critical point the pressure hardly changes with density and the
  // secant can settle on the other phase's root: a liquid denser than the
  // vapour is kept only on its own side of the critical density.
  const Extended rhoc = 1 / f.CritVolume;
  if ((x == 0 && rhon < rhoc) || (x != 0 && rhon > rhoc)) return rho0;
  return rhon;
}

}  // namespace kyv
