// Methane's Helmholtz parts and saturation ancillaries, for the high-accuracy
// fluid family.

#include "substances/realfluids/highaccuracy/methane.h"

#include "substances/realfluids/highaccuracy/alkane_reference_transport.h"
#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/methane_residual.inc"
}  // namespace

using namespace methane;

// The logarithmic term alone gives cv = 3.0016 R, from cv/R = -tau^2 phi_tautau. The Planck terms
// add the vibrations, which fade as T falls and tau grows.
TPhiResult MethaneIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(9.91243972L, -6.33270087L);
  s.LogTau(3.0016L);
  s.Planck(0.008449L, 3.4004324L);
  s.Planck(4.6942L, 10.26951575L);
  s.Planck(3.4865L, 20.43932747L);
  s.Planck(1.6572L, 29.93744884L);
  s.Planck(1.4115L, 79.13351945L);
  return s.r;
}

TPhiResult MethaneResidual(long double tau, long double delta, TPhiSelect sel) {
  return MethaneResidualEquation().Evaluate(tau, delta, sel);
}

// At Tc theta is 0 and the result is kPc.
long double MethaneSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  return kPc * std::exp(kTc / T *
                        (-6.036219L * th + 1.409353L * RealPow(th, 1.5L) - 0.4945199L * th * th -
                         1.443048L * RealPow(th, 4.5L)));
}

long double MethaneSatLiquidDensity(long double T) {
  // Continuous with the formula: its exponent is 0 at Tc, which also gives 1/kVc, about 162.66
  // kg/m3.
  if (T >= kTc) return 1.0L / kVc;
  const long double th = 1.0L - T / kTc;
  return std::exp(1.9906389L * RealPow(th, 0.354L) - 0.78756197L * RealPow(th, 0.5L) +
                  0.036976723L * RealPow(th, 2.5L)) /
         kVc;
}

// Every term carries a positive power of theta, so at Tc this meets the liquid density at 1/kVc.
long double MethaneSatVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  return std::exp(-1.880284L * RealPow(th, 0.354L) - 2.8526531L * RealPow(th, 5.0L / 6.0L) -
                  3.000648L * RealPow(th, 1.5L) - 5.251169L * RealPow(th, 2.5L) -
                  13.191859L * RealPow(th, 25.0L / 6.0L) - 37.553961L * RealPow(th, 47.0L / 6.0L)) /
         kVc;
}

// Built on the first call and then shared by all callers, so it does not depend on the order in
// which static objects of other sources are initialized. The reference stays valid until the
// program ends.
const TResidualEquation& MethaneResidualEquation() {
  static const TResidualEquation equation(kMethaneRows);
  return equation;
}

// The base class gets the two Helmholtz parts as plain function pointers. The constants are passed
// by position, so their order must match BasicConstants.
TMethane::TMethane() : TReferenceFluid(&MethaneIdeal, &MethaneResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 90.1L, 188.15L,
                                     {0.037555L, 0, 0}, {1.2102L, 1, 1}, kGasConstant, kTc, kPc,
                                     kVc, kMolWeight, kTMin, kTMax, kPMax));
  // Only the address is kept, so the referenced object has to outlive the fluid.
  AlkaneTransport = &ReferenceAlkaneTransport(kFluidNumber);
}

// The second argument has no effect on a pure fluid's saturation pressure and is ignored.
Extended TMethane::SatPressure(Extended T, Extended) { return MethaneSatPressure(T); }
Extended TMethane::SatLiquidDensity(Extended T) { return MethaneSatLiquidDensity(T); }
Extended TMethane::SatVaporDensity(Extended T) { return MethaneSatVaporDensity(T); }

// The index is ignored because this maker serves one fluid. The caller receives a newly allocated
// object.
TSubstance* MakeMethane(int32_t) { return new TMethane; }

}  // namespace kyv
