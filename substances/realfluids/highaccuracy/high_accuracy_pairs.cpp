/*
 * Finds a fluid's state from temperature and pressure or from temperature and volume. The first
 * routine guesses a volume, lets DensityFromTP refine it and, if that fails, starts again from up
 * to six other volumes; the second evaluates the model directly at the given volume. Both reset
 * the caller's state before anything else, so old values in it are lost.
 */
#include "substances/realfluids/highaccuracy/high_accuracy_pairs.h"

#include <cmath>
#include <initializer_list>

namespace kyv {

namespace {
constexpr int kErrNegativeT = 143;
constexpr int kErrNegativeP = 144;
constexpr int kErrOnSaturation = 204;
constexpr int kErrNoConvergence = 210;

bool Converged(const THelmholtzState& st) { return st.DensitySteps < 50 && st.ErrorCode <= 0; }
}  // namespace

void SolveHighAccuracyTP(const THelmholtzModel& f, long double critPressure, long double T,
                         long double P, THelmholtzState& st) {
  st = THelmholtzState{};
  if (T <= 0) {
    st.ErrorCode = kErrNegativeT;
    return;
  }
  if (P <= 0) {
    st.ErrorCode = kErrNegativeP;
    return;
  }
  const long double Tc = f.CritTemperature, RT = f.R() * T;
  long double Z = 0.91L;
  // At T = Tc and 20 times the critical pressure this gives Z = 1 + 0.1 * 0.698 * 10, about 1.70.
  if (P / critPressure > 10) Z = 1.0L + 0.1L * std::exp(-0.36L * T / Tc) * (P / critPressure - 10);
  long double vs = Z * RT / P;
  if (T < Tc) {
    const long double Ps = f.SatPressure(T);
    // On the saturation line T and P leave the quality open, so no single state can be returned.
    if (std::fabs(P - Ps) < 1e-7L) {
      st.ErrorCode = kErrOnSaturation;
      return;
    }
    if (P > Ps) vs = 1.0L / f.SatLiquidDensity(T);
  }
  const long double tau = Tc / T;
  auto finish = [&](long double delta, long double vLiquidLimit) {
    // The single-phase values at the caller's pressure, never the lever rule:
    // a (T, P) state off the saturation line is one phase by definition.
    const long double t = tau == 1.0L ? 0.999999L : tau;
    // Exactly at Tc the state is evaluated a hair above it, and st.T carries that shifted
    // temperature.
    st.T = Tc / t;
    st.v = f.CritVolume / delta;
    st.P = P;
    StateEnergies(f, delta, t, st);
    st.x = 100;
    if (T < Tc && P < critPressure && st.v < vLiquidLimit) st.x = -100;
  };
  long double delta = DensityFromTP(f, T, P, vs, st);
  if (Converged(st)) {
    finish(delta, T < Tc ? 1.0L / f.SatLiquidDensity(T) : 0.0L);
    return;
  }
  for (long double z : {0.9L, 0.8L, 0.7L, 0.6L, 0.5L, 0.4L}) {
    // Converged reads the error code, so the failed try's code must go first.
    st.ErrorCode = 0;
    delta = DensityFromTP(f, T, P, z * RT / P, st);
    if (Converged(st)) {
      finish(delta, T < Tc ? 1.0L / f.SatVaporDensity(T) : 0.0L);
      return;
    }
  }
  st.ErrorCode = kErrNoConvergence;
}

void SolveHighAccuracyTV(const THelmholtzModel& f, long double T, long double v,
                         THelmholtzState& st) {
  st = THelmholtzState{};
  const long double tau = f.CritTemperature / T;
  StateFromTV(f, f.CritVolume / v, tau, st);
  st.x = 100;
  if (T <= f.CritTemperature) {
    // With vf = 0.001, vg = 0.101 and v = 0.051 the quality is 0.05 / 0.1 = 0.5.
    const long double vf = 1.0L / f.SatLiquidDensity(T), vg = 1.0L / f.SatVaporDensity(T);
    if (vf <= v && v <= vg)
      st.x = vg > vf ? (v - vf) / (vg - vf) : 1.0L;
    else if (v <= vg)
      st.x = -100;
  }
}

}  // namespace kyv
