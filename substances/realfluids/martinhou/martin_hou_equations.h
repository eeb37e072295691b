// The Martin-Hou equation of state and its companion correlations (vapour
// pressure, saturated-liquid density, ideal-gas cv, latent heat of a blend)
// in English units: T in R, P in psia, v in ft3/lbm, h and u in Btu/lbm,
// s in Btu/(lbm-R). Every routine works on the current fluid of the
// substance context; none keeps anything between calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/errors.h"
#include "core/kyv_types.h"
#include "core/message_ids.h"
#include "substances/basic/core/substance_context.h"

namespace kyv {

// Positions of the coefficients in the block.
enum TMartinHouValue : int32_t {
  mhHeader = 0,
  mhD1 = 1,       // D1..D7 at 1..7
  mhA = 8,        // A, B, C, D, E, F at 8..13
  mhR = 14,
  mhB0 = 15,      // the co-volume b
  mhA2 = 16,      // A2, B2, C2, A3 ... C5 at 16..27
  mhA6 = 28,      // A6, B6, C6 at 28..30
  mhK = 31,
  mhAlpha = 32,
  mhCPrime = 33,
  mhG1 = 34,      // g1..g5 at 34..38
  mhX = 39,
  mhY = 40,
  mhPc = 41,
  mhTc = 42,
  mhVc = 43,
  mhBeta = 45,
  mhADew = 48,    // A'..F' at 48..53
  mhLatentForm = 55,
  mhTau0 = 56,
  mhH1 = 57,      // H1..H5 at 57..61
  mhViscosityGroup = 66,
  mhConductivityGroup = 82,
};

// J in the energy and entropy functions, and the factor between h and u of
// the state solver; both as the stored tables were computed with.
inline constexpr Extended kMartinHouJ = 0.185053L;
inline constexpr Extended kMartinHouJPair = 0.18509L;

// A coefficient of the current fluid.
inline Extended MH(int32_t i) {
  return static_cast<Extended>(SubstanceContext.MartinHouCurrentCoefficients[i]);
}
// The current fluid's blend indicator: a second saturation curve.
inline bool MartinHouHasTwoCurves() { return MH(mhBeta) > 0.001L; }

// Makes fluid `number` with block `block` current; below `denseCut` (in
// ft3/lbm, 0 for none) its isotherms run on the continuation described in
// martin_hou_equations.cpp.
void MakeMartinHouFluidCurrent(int32_t number, const TMartinHouCoefficients& block,
                               Extended denseCut = 0);

// The equations hold the volume's spread beyond the co-volume to this, some
// 1E-28 psia, where the gas is ideal to the last digit: the 1E5 ft3/lb of
// the old limit stopped them at about 10 Pa (R134a at 300 K and 0.001 kPa:
// 29095 m3/kg for 24447, its entropy no longer moving with P).
inline constexpr Extended kMartinHouThinnestSpread = 1e30L;

Extended MartinHouPressure(Extended t, Extended v);
Extended MartinHouDPDV(Extended t, Extended v);
Extended MartinHouDPDT(Extended t, Extended v);
Extended VaporPressureMH(Extended t);
Extended DewPressureMH(Extended t);
Extended SaturatedLiquidDensityMH(Extended t);
// The coldest temperature from lo up to Tc whose saturated liquid has Tc's
// volume: where that volume is held over the last part below Tc, where the
// hold starts; Tc itself where it is not.
Extended LiquidVolumeOfTcFrom(Extended lo);
Extended VolumeMH(Extended t, Extended p);
// VolumeMH of a state its caller has settled is no compressed liquid (T at
// or above Tc, or P not above the vapour pressure): the equation's fluid,
// without the vapour pressure's test.
Extended FluidVolumeMH(Extended t, Extended p);
// The highest pressure of the isotherm at t on its branch that reaches the
// dilute gas, where that branch tops out and falls to zero pressure before
// the co-volume, so that no fluid of the equation lies above it (R508B's
// equation alone from 1.12 Tc up: 1034 psia at 1.13 Tc; its continuation
// reaches any pressure); 0 where the branch reaches any pressure.
Extended MartinHouFluidBranchTop(Extended t);
Extended EnthalpyMH(Extended p, Extended v, Extended t);
Extended EntropyMH(Extended t, Extended v);
Extended LatentHeatMH(Extended t, Extended vg, Extended vf, Extended p);
// Whether the set gives its latent heat as a polynomial in T alone (the
// blends'), not by the volumes and the slope of the vapour pressure.
bool MartinHouLatentHeatIsPolynomial();
// T1 on the first curve and T2 on the second (T1 again without `glide`).
void SaturationTemperaturesMH(Extended p, bool glide, Extended& t1, Extended& t2);
// The first curve's temperature by bracketing; Tc for pressures at or above
// that of Tc - 0.01, where no bracket exists.
Extended SaturationTemperatureMH(Extended p);

// Damped Newton iteration with a difference slope on residual(x); x is the
// start value in and the root out; failures through CalcErrorCode (210 for
// a flat slope or more than 50 iterations).
template <class Residual>
void SolveMartinHouRoot(Extended& x, Residual&& residual, Extended tol) {
  ++SubstanceContext.MartinHouRootSearches;
  Extended f = residual(x);
  if (Err.CalcErrorCode > 0) return;
  int32_t iteration = 0;
  for (;;) {
    ++iteration;
    CheckUserBreak();
    if (Err.CalcErrorCode > 0) return;
    const Extended x0 = x, f0 = f;
    x = x0 + std::fmax(tol, tol * x0);
    const Extended f1 = residual(x);
    const Extended slope = (f1 - f0) / (x - x0);
    if (std::fabs(slope) < 1e-10L) {
      Err.CalcErrorCode = kErrPropertyNoConvergence;
      return;
    }
    if (Err.CalcErrorCode > 0) return;
    Extended s = 2 * f0 / slope;
    for (int trial = 0; trial < 11; ++trial) {
      CheckUserBreak();
      if (Err.CalcErrorCode == kErrCancelled) return;
      s /= 2;
      x = x0 - s;
      Err.CalcErrorCode = 0;
      f = residual(x);
      if (std::fabs(f) < std::fabs(f0) && Err.CalcErrorCode <= 0) break;
    }
    if (std::fabs(s / x) < tol || std::fabs(s) < 1e-6L || iteration > 50 ||
        Err.CalcErrorCode > 0)
      break;
  }
  if (iteration > 50) Err.CalcErrorCode = kErrPropertyNoConvergence;
}

}  // namespace kyv
