// Oxygen: the equation of Schmidt and Wagner (1985). Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace oxygen {
inline constexpr int32_t kFluidNumber = 31;
// Per kmol, while kVc is per kg: divided by kMolWeight it gives about 0.25983 kJ/(kg K).
inline constexpr long double kGasConstant = 8.31434L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 31.9988L;
inline constexpr long double kTc = 154.581L;  // K
inline constexpr long double kPc = 5043L;  // kPa
// Its reciprocal, about 436.14 kg/m3, is the density both saturation fits reach at kTc, so a
// change here rescales both lines.
inline constexpr long double kVc = 0.00229282282257495L;  // m3/kg
// The temperature range runs past kTc: the saturation functions apply only up to 154.581 K, though
// kTMax is 300 K.
inline constexpr long double kTMin = 54.36L, kTMax = 300L, kPMax = 82000L;
inline constexpr long double kPlotTMin = 60L, kPlotTMax = 300L;
}  // namespace oxygen

TPhiResult OxygenIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult OxygenResidual(long double tau, long double delta, TPhiSelect sel);
long double OxygenSatPressure(long double T);
long double OxygenSatLiquidDensity(long double T);
long double OxygenSatVaporDensity(long double T);
const TResidualEquation& OxygenResidualEquation();

class TOxygen : public TReferenceFluid {
 public:
  TOxygen();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

TSubstance* MakeOxygen(int32_t fluidIndex);

}  // namespace kyv
