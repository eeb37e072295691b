// "Steam_IAPWS": ordinary water by the IAPWS-95 formulation, the IAPWS 1992
// saturation equations and IAPS 1985 transport.
#pragma once

#include "substances/realfluids/highaccuracy/reference_fluid.h"

namespace kyv {

class TSteamIAPWS : public TReferenceFluid {
 public:
  TSteamIAPWS();

  Extended SpecHeat(TPropertyInputs& in) override;
  Extended Cv(TPropertyInputs& in) override;
  Extended Viscosity(TPropertyInputs& in) override;
  Extended Conductivity(TPropertyInputs& in) override;
  Extended SurfaceTension(TPropertyInputs& in) override;

  Extended SatPressure(Extended T, Extended x) override;
  Extended SatTemperatureStart(Extended P, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;

  // cv of the last SpecHeat, in the user's units.
  Extended LastCv = 0;

 private:
  // Both transport values of the inputs' state (SI), or -999 with an error.
  void Transport(const char* name, TPropertyInputs& in, Extended& viscosity, Extended& conductivity);
};

inline constexpr int32_t kSteamIAPWSFluidNumber = 56;

TSubstance* MakeSteamIAPWS(int32_t fluidIndex);
void FreeHighAccuracyFluid(TSubstance* object);

}  // namespace kyv
