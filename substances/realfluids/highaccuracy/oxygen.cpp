#include "substances/realfluids/highaccuracy/oxygen.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/oxygen_residual.inc"
}  // namespace

using namespace oxygen;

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

long double OxygenSatVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double t4 = th * th * th * th;
  return std::exp(-1.498431L * RealPow(th, 1.0L / 3.0L) - 2.116826L * RealPow(th, 2.0L / 3.0L) -
                  0.905713L * th - 5.65999L * RealPow(th, 5.0L / 3.0L) - 18.90964L * t4 -
                  53.780774L * t4 * t4 * th) /
         kVc;
}

const TResidualEquation& OxygenResidualEquation() {
  static const TResidualEquation equation(kOxygenRows);
  return equation;
}

const THelmholtzModel& OxygenModel() {
  static const THelmholtzModel model{oxygen::kGasConstant, oxygen::kMolWeight, oxygen::kTc, oxygen::kVc,
                                     &OxygenIdeal,          &OxygenResidual,       &OxygenSatPressure,
                                     &OxygenSatLiquidDensity, &OxygenSatVaporDensity};
  return model;
}

}  // namespace kyv
