#include "substances/realfluids/highaccuracy/fluid_parts.h"

namespace kyv {

long double RefineAncillaryDensity(const THelmholtzModel& f, long double T, long double rho,
                                   long double P) {
  const long double tau = f.CritTemperature / T, RT = f.R() * T;
  TPhiSelect sel;
  sel.D = true;
  auto excess = [&](long double r) {
    const long double delta = r * f.CritVolume;
    return r * RT * (1.0L + delta * f.Residual(tau, delta, sel).D) - P;
  };
  long double r0 = rho, r1 = 1.001L * rho;
  long double F0 = excess(r0), F1 = excess(r1);
  for (int step = 0; step < 15; ++step) {
    if (std::fabs(F1) < 0.001L) return r1;
    if (F1 == F0) return rho;
    long double r2 = r1 - F1 * (r1 - r0) / (F1 - F0);
    // A step through zero restarts from a tiny density rather than a random
    // one, so the same input always gives the same state.
    if (r2 < 0) r2 = 5e-7L;
    r0 = r1;
    F0 = F1;
    r1 = r2;
    F1 = excess(r1);
  }
  return std::fabs(F1) < 0.001L ? r1 : rho;
}

}  // namespace kyv
