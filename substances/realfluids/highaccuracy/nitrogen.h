// Nitrogen: the equation of Jacobsen, Stewart and Jahangiri (1986), on IPTS-68.
// Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace nitrogen {
inline constexpr int32_t kFluidNumber = 28;
// Molar value: divided by kMolWeight it gives about 0.2968 kJ/(kg K).
inline constexpr long double kGasConstant = 8.314344L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 28.0134L;
inline constexpr long double kTc = 126.193L;  // K
inline constexpr long double kPc = 3397.8L;  // kPa
// Reciprocal of about 313.1 kg/m3, which is 11.177 kmol/m3 times kMolWeight. It scales both
// saturation densities, so changing it moves them too.
inline constexpr long double kVc = 0.0031938088980319464L;  // m3/kg
// Temperatures are in K and the pressure in kPa, so kPMax is 1000 MPa.
inline constexpr long double kTMin = 63.148L, kTMax = 2000L, kPMax = 1000000L;
inline constexpr long double kPlotTMin = 65L, kPlotTMax = 233.15L;
}  // namespace nitrogen

TPhiResult NitrogenIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult NitrogenResidual(long double tau, long double delta, TPhiSelect sel);
long double NitrogenSatPressure(long double T);
long double NitrogenSatLiquidDensity(long double T);
long double NitrogenSatVaporDensity(long double T);
const TResidualEquation& NitrogenResidualEquation();

// Only the saturation curves are overridden. The Helmholtz parts reach the base through the
// constructor, so a change to the equation belongs in the free functions above.
class TNitrogen : public TReferenceFluid {
 public:
  TNitrogen();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

TSubstance* MakeNitrogen(int32_t fluidIndex);

}  // namespace kyv
