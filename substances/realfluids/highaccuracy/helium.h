// Helium-4: the equation of McCarty and Arp (1990) in reduced Helmholtz form.
// Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace helium {
inline constexpr int32_t kFluidNumber = 33;
inline constexpr long double kGasConstant = 8.31431L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 4.0026L;
// Reduces the equation and the pressure ancillary. The density ancillaries end 1E-6 K higher, so
// at exactly kTc the liquid one still evaluates its formula.
inline constexpr long double kTc = 5.1953L;  // K
inline constexpr long double kPc = 227.46L;  // kPa
// The reciprocal, 69.641 kg/m3, equals 17.399 kmol/m3 times kMolWeight. The density ancillaries
// write 17.399 out, so a change here alone would part them from the equation's critical density.
inline constexpr long double kVc = 0.01435930832555827L;  // m3/kg
inline constexpr long double kTMin = 2.1768L, kTMax = 1500L, kPMax = 100000L;
inline constexpr long double kPlotTMin = 2.2L, kPlotTMax = 10L;
}  // namespace helium

TPhiResult HeliumIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult HeliumResidual(long double tau, long double delta, TPhiSelect sel);
// T must be above zero, as the sum starts with the reciprocal of T / kTc.
long double HeliumSatPressure(long double T);
long double HeliumSatLiquidDensity(long double T);
long double HeliumSatVaporDensity(long double T);
const TResidualEquation& HeliumResidualEquation();

class THelium : public TReferenceFluid {
 public:
  THelium();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

TSubstance* MakeHelium(int32_t fluidIndex);

}  // namespace kyv
