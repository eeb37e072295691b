// Oxygen's Helmholtz parts and saturation ancillaries, for the high-accuracy
// fluid family.

#include "substances/realfluids/highaccuracy/oxygen.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/oxygen_residual.inc"
}  // namespace

using namespace oxygen;

// Adds up the ideal-gas part term by term in s.r, with sel saying which of the value and
// derivatives are wanted. tau is kTc / T and delta is density times kVc, so both are 1 at the
// critical point.
TPhiResult OxygenIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(9.95768889L, -6.75959023L);
  s.LogTau(2.50042L);
  s.Planck(1.01258L, 14.506634062401L);
  s.Power(-0.00074077505597521L, 1.5L);
  s.Power(-6.6493012875835e-05L, -2);
  return s.r;
}

TPhiResult OxygenResidual(long double tau, long double delta, TPhiSelect sel) {
  return OxygenResidualEquation().Evaluate(tau, delta, sel);
}

// Works on th, the relative distance below kTc. At T = kTc th is 0, the exponent vanishes and the
// result is exactly kPc, 5043 kPa; above kTc th turns negative and its power 1.5 has no real
// value.
long double OxygenSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double t3 = th * th * th, t7 = t3 * t3 * th;
  return kPc * std::exp(kTc / T *
                        (-6.043938L * th + 1.175627L * RealPow(th, 1.5L) - 0.994086L * t3 -
                         3.456781L * t7 + 3.361499L * t7 * th * th));
}

long double OxygenSatLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  return (1.0L + 1.507678L * RealPow(th, 0.3333333333L) + 0.85810805L * RealPow(th, 0.6666666667L) +
          0.19035504L * th * th * th) /
         kVc;
}

// Fits the logarithm of the reduced density, so the result stays positive at low T. At kTc the sum
// is 0 and this returns 1 / kVc, as OxygenSatLiquidDensity does, so the two phases meet there.
long double OxygenSatVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double t4 = th * th * th * th;
  return std::exp(-1.498431L * RealPow(th, 1.0L / 3.0L) - 2.116826L * RealPow(th, 2.0L / 3.0L) -
                  0.905713L * th - 5.65999L * RealPow(th, 5.0L / 3.0L) - 18.90964L * t4 -
                  53.780774L * t4 * t4 * th) /
         kVc;
}

// Built on the first call and shared by later ones, so the reference outlives the caller.
const TResidualEquation& OxygenResidualEquation() {
  static const TResidualEquation equation(kOxygenRows);
  return equation;
}


TOxygen::TOxygen() : TReferenceFluid(&OxygenIdeal, &OxygenResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 54.4L, 154.5L,
                                     {0.0382261L, 0.0056313L, -0.0077405L}, {1.25L, 2.25L, 3.25L},
                                     kGasConstant, kTc, kPc, kVc, kMolWeight, kTMin, kTMax, kPMax));
  SetGenericTransport({2, 80, 700, -0.0013986L, 0.00011014L, -6.4598e-08L, 3.0189e-11L, 80, 155, 0.52979L, -0.0089903L, 7.3444e-05L, -2.2999e-07L, 21, 80, 700, -330434.1911L, 86192.15L, -61.64704L, 0.02539L, 80, 155, 2279.7144L, -49.88729L, 0.39235L, -0.00106L});
}

// The second argument is ignored: SatPressure(T, 0) and SatPressure(T, 1) agree for this pure
// fluid.
Extended TOxygen::SatPressure(Extended T, Extended) { return OxygenSatPressure(T); }
Extended TOxygen::SatLiquidDensity(Extended T) { return OxygenSatLiquidDensity(T); }
Extended TOxygen::SatVaporDensity(Extended T) { return OxygenSatVaporDensity(T); }

// Ignores its argument; the caller takes ownership of the new object.
TSubstance* MakeOxygen(int32_t) { return new TOxygen; }

}  // namespace kyv
