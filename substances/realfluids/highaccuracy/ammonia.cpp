#include "substances/realfluids/highaccuracy/ammonia.h"

#include "substances/realfluids/highaccuracy/fluid_parts.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/ammonia_residual.inc"
}  // namespace

using namespace ammonia;

TPhiResult AmmoniaIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(-15.81502L, 4.255726L);
  s.LogTau(-1.0L);
  s.Power(11.47433985L, 1.0L / 3.0L);
  s.Power(-1.296211L, -1.5L);
  s.Power(0.5706757L, -1.75L);
  return s.r;
}

TPhiResult AmmoniaResidual(long double tau, long double delta, TPhiSelect sel) {
  return AmmoniaResidualEquation().Evaluate(tau, delta, sel);
}

long double AmmoniaSatPressure(long double T) {
  const long double th = 1.0L - T / kTc;
  return kPc * std::exp(14.23649L - 3592.871L / T - 0.02202347L * T + 2.162013e-05L * T * T +
                        0.2515515L * RealPow(th, 1.5L));
}

long double AmmoniaSatLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double c = RealPow(th, 1.0L / 3.0L);
  const long double rho = 224.7745L + 470.4293L * c + 110.8694L * c * c + 115.0308L * th;
  return RefineAncillaryDensity(AmmoniaModel(), T, rho, AmmoniaSatPressure(T));
}

long double AmmoniaSatVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  const long double c = RealPow(th, 1.0L / 3.0L);
  const long double Z = 0.3785464L - 0.8049173L * c + 4.48494L * c * c - 3.132017L * th;
  const long double Ps = AmmoniaSatPressure(T);
  const long double rho = Ps / (kGasConstant / kMolWeight * T * Z);
  return RefineAncillaryDensity(AmmoniaModel(), T, rho, Ps);
}

const TResidualEquation& AmmoniaResidualEquation() {
  static const TResidualEquation equation(kAmmoniaRows);
  return equation;
}

const THelmholtzModel& AmmoniaModel() {
  static const THelmholtzModel model{ammonia::kGasConstant, ammonia::kMolWeight, ammonia::kTc, ammonia::kVc,
                                     &AmmoniaIdeal,          &AmmoniaResidual,       &AmmoniaSatPressure,
                                     &AmmoniaSatLiquidDensity, &AmmoniaSatVaporDensity};
  return model;
}

}  // namespace kyv
