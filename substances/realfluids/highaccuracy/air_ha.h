// Dry air as a pseudo-pure fluid ("Air_ha"): the equation of Lemmon,
// Jacobsen, Penoncello and Friend (2000). It reduces with the maximum
// condensation point (kTc, kPc here) but reports the critical point, and its
// bubble and dew lines differ. Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace air_ha {
inline constexpr int32_t kFluidNumber = 74;
inline constexpr long double kGasConstant = 8.31451L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 28.9586L;
inline constexpr long double kTc = 132.6312L;  // K
inline constexpr long double kPc = 3785.02L;  // kPa
inline constexpr long double kVc = 0.09571484632981422L / kMolWeight;  // m3/kg
inline constexpr long double kTMin = 60L, kTMax = 2000L, kPMax = 2000000L;
inline constexpr long double kPlotTMin = 70L, kPlotTMax = 240L;
// The reported critical point, not the reducing one.
inline constexpr long double kTCritReported = 132.5306L;
inline constexpr long double kPCritReported = 3786.0L;
inline constexpr long double kVCritReported = 0.08446088616361763L / kMolWeight;
}  // namespace air_ha

TPhiResult AirIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult AirResidual(long double tau, long double delta, TPhiSelect sel);
long double AirSatPressure(long double T);
const TResidualEquation& AirResidualEquation();

class TAirHA : public TReferenceFluid {
 public:
  TAirHA();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  Extended ConstantProperty(TConstantId id) override;
  Extended BubblePressure(Extended T) override;
  Extended DewPressure(Extended T) override;
};

TSubstance* MakeAirHA(int32_t fluidIndex);

// SatPressure is the bubble line; the dew line is its own.
long double AirBubblePressure(long double T);
long double AirDewPressure(long double T);
// The ancillary densities before their refinement onto the bubble and dew
// pressures (SatLiquidDensity and SatVaporDensity refine them).
long double AirAncillaryLiquidDensity(long double T);
long double AirAncillaryVaporDensity(long double T);
// (1 - x) bubble + x dew.
long double AirSatPressure(long double T, long double x);

}  // namespace kyv
