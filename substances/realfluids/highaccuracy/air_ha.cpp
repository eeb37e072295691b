// Dry air as a pseudo-pure high-accuracy fluid ("Air_ha"): its Helmholtz
// parts and its bubble and dew lines.

#include "substances/realfluids/highaccuracy/air_ha.h"

#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/realfluids/highaccuracy/fluid_parts.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"

namespace kyv {

namespace {
#include "substances/realfluids/highaccuracy/air_residual.inc"

// Reducing density rho_j = 10.4477 kmol/m3 in kg/m3.
constexpr long double kRhoj = 1.0L / air_ha::kVc;
}  // namespace

using namespace air_ha;

// Terms accumulate in s, and s.r is read only after the last one is added. The coefficients belong
// to tau reduced with kTc, so they cannot be kept if that point changes.
TPhiResult AirIdeal(long double tau, long double delta, TPhiSelect sel) {
  TIdealSum s(tau, delta, sel);
  s.Linear(-13.841928076L, 17.275266575L);  // N4 tau^0 and N5 tau^1
  s.Power(6.057194e-08L, -3);
  s.Power(-2.10274769e-05L, -2);
  s.Power(-0.000158860716L, -1);
  s.Power(-0.00019536342L, 1.5L);
  s.LogTau(2.490888032L);
  s.Planck(0.791309509L, 25.36365L);
  s.Planck(0.212236768L, 16.90741L);
  s.LogSumExp(-0.197938904L, 2.0L / 3.0L, 87.31279L);
  return s.r;
}

TPhiResult AirResidual(long double tau, long double delta, TPhiSelect sel) {
  return AirResidualEquation().Evaluate(tau, delta, sel);
}

// With th the square root of 1 - T/kTc, the four terms are its powers 0.5, 1, 2.5 and 4. At 100 K
// th is 0.4960, the bracket is -1.4308 and the result is about 567.4 kPa.
long double AirDewPressure(long double T) {
  // Above kTc the square root would get a negative argument; kPc is also what the formula reaches
  // at kTc, so the curve stays continuous.
  if (T >= kTc) return kPc;
  const long double th = std::sqrt(1.0L - T / kTc);
  const long double t2 = th * th, t4 = t2 * t2;
  return kPc * std::exp(kTc / T *
                        (-0.1567266L * th - 5.539635L * t2 + 0.7567212L * t4 * th -
                         3.514322L * t4 * t4));
}

long double AirBubblePressure(long double T) {
  if (T > kTc) return kPc;
  static constexpr long double N[6] = {0.2260724L, -7.080499L, 5.700283L,
                                       -12.44017L, 17.81926L,  -10.81364L};
  const long double th = std::sqrt(1.0L - T / kTc);
  long double sum = 0, p = 1.0L;
  // p is multiplied before use, so N[0] goes with th and N[5] with its sixth power. At 100 K the
  // sum is -1.3133, giving about 663.1 kPa, above the dew pressure.
  for (long double n : N) {
    p *= th;
    sum += n * p;
  }
  return kPc * std::exp(kTc / T * sum);
}

long double AirSatPressure(long double T) { return AirBubblePressure(T); }

// x is not clamped to 0..1. At 100 K and x = 0.25 the result is 0.75 * 663.1 + 0.25 * 567.4, about
// 639.2 kPa.
long double AirSatPressure(long double T, long double x) {
  return (1.0L - x) * AirBubblePressure(T) + x * AirDewPressure(T);
}

// The large power coefficients nearly cancel, adding up to only about 1.07, so their digits
// matter. At kTc the logarithm also vanishes and the density meets kRhoj.
long double AirAncillaryLiquidDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  if (th < 0) return kRhoj;
  return kRhoj * (1.0L + 44.3413L * RealPow(th, 0.65L) - 240.073L * RealPow(th, 0.85L) +
               285.139L * RealPow(th, 0.95L) - 88.3366L * RealPow(th, 1.1L) -
               0.892181L * std::log(T / kTc));
}

long double AirAncillaryVaporDensity(long double T) {
  const long double th = 1.0L - T / kTc;
  if (th < 0) return kRhoj;
  return kRhoj * std::exp(-2.0466L * RealPow(th, 0.41L) - 4.752L * th - 13.259L * RealPow(th, 2.8L) -
                          47.652L * RealPow(th, 6.5L));
}



// The equation is built from its rows on the first call and then shared, so the reference stays
// valid between calls.
const TResidualEquation& AirResidualEquation() {
  static const TResidualEquation equation(kAirRows);
  return equation;
}


TAirHA::TAirHA() : TReferenceFluid(&AirIdeal, &AirResidual) {
  UseConstants(*this, BasicConstants(kFluidNumber, kPlotTMin, kPlotTMax, 70L, 130L,
                                     {0.0293215L, 0, 0}, {1.23034L, 1, 1}, kGasConstant, kTc, kPc,
                                     kVc, kMolWeight, kTMin, kTMax, kPMax));
  SetGenericTransport({2, 75, 1500, 0.001002328L, 9.043956e-05L, -2.902134e-08L, 4.639952e-12L, 60, 130, 0.2877264L, -0.001807363L, 3.296703e-07L, 0, 51, 75, 1005, -8.075522e-06L, 1.423553e-06L, 8.800868e-09L, -1.246198e-10L, 75, 125, 3239.758L, -81.70078L, 0.7106294L, -0.002094794L});
  // Bubble and dew pressures differ for this fluid, so SatPressure depends on x here; the
  // single-pressure fluids ignore it.
  SeparateDewLine = 1;
}

// The reported critical point is the fluid's, not the reducing point.
Extended TAirHA::ConstantProperty(TConstantId id) {
  // Only these three ids are diverted. The saturation formulas keep kTc, so between 132.5306 K and
  // 132.6312 K they still give two distinct lines.
  if (id != TConstantId::TCrit && id != TConstantId::PCrit && id != TConstantId::VCrit)
    return TReferenceFluid::ConstantProperty(id);
  return CriticalInUserUnits(id, {kTCritReported, kPCritReported, kVCritReported});
}

Extended TAirHA::SatPressure(Extended T, Extended x) { return AirSatPressure(T, x); }
Extended TAirHA::BubblePressure(Extended T) { return AirBubblePressure(T); }
Extended TAirHA::DewPressure(Extended T) { return AirDewPressure(T); }

Extended TAirHA::SatLiquidDensity(Extended T) {
  // Beyond the reducing temperature there is no saturation state to refine onto, so the reducing
  // density is returned directly.
  if (T > kTc) return kRhoj;
  return RefineSatDensity(*this, T, AirAncillaryLiquidDensity(T), 0);
}

Extended TAirHA::SatVaporDensity(Extended T) {
  if (T > kTc) return kRhoj;
  return RefineSatDensity(*this, T, AirAncillaryVaporDensity(T), 1);
}

TSubstance* MakeAirHA(int32_t) { return new TAirHA; }

}  // namespace kyv
