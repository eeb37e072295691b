// Water and ice in English units (F, psia, Btu/lbm, Btu/lbm-R, ft3/lbm):
// the Keenan-Keyes vapour-pressure and superheated-steam equations, fitted
// polynomials for the saturated states and Hyland-Wexler over ice.
#pragma once

#include "core/kyv_types.h"

namespace kyv {

inline constexpr Extended kWaterJ = 0.18509L;  // psia ft3/lbm in Btu/lbm

Extended WaterSatPressure(Extended t);
Extended WaterSatTemperature(Extended p);
Extended WaterSatLiquidEnthalpy(Extended t);
Extended WaterSatLiquidEntropy(Extended t);
Extended WaterSatLiquidVolume(Extended t);
Extended WaterSatLiquidEnergy(Extended t);
Extended WaterIceEnthalpy(Extended t);
Extended WaterIceEntropy(Extended t);
Extended WaterSatVaporEnthalpy(Extended t);
Extended WaterSatVaporEntropy(Extended t);
Extended WaterSatVaporEnergy(Extended t);
Extended WaterSatVaporEnthalpyAtP(Extended p);
Extended WaterSatVaporEntropyAtP(Extended p);
Extended WaterVaporEnthalpy(Extended t, Extended p);
Extended WaterVaporEntropy(Extended t, Extended p);
Extended WaterVaporVolume(Extended t, Extended p);
Extended WaterVaporEnergy(Extended t, Extended p);
Extended WaterColdVaporEntropy(Extended t, Extended p);
Extended WaterVaporTemperature(Extended h, Extended p);
Extended WaterEnthalpyEstimate(Extended s, Extended p);
Extended WaterVaporEnthalpyFromS(Extended s, Extended p);
Extended WaterVirialB(Extended tk);
Extended WaterVirialBDeriv(Extended tk);
Extended WaterVirialC(Extended tk);
Extended WaterVirialCDeriv(Extended tk);

}  // namespace kyv
