// "Steam_IAPWS": ordinary water by the IAPWS-95 formulation, the IAPWS 1992
// saturation equations and IAPS 1985 transport.
#pragma once

#include "substances/realfluids/highaccuracy/reference_fluid.h"

namespace kyv {

class TSteamIAPWS : public TReferenceFluid {
 public:
  TSteamIAPWS();

  // cp and cv from the formulation's own derivatives, and the 1994
  // surface tension; the rest as every high-accuracy fluid.
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended Transport(bool viscosity, TPropertyInputs& in) override;

  Extended SatPressure(Extended T, Extended x) override;
  Extended SatTemperatureStart(Extended P, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;

  // cv of the last SpecHeat, in the user's units.
  Extended LastCv = 0;

 private:
  // cp of the inputs' state, leaving its cv in LastCv.
  Extended HeatCapacities(TPropertyInputs& in);
  Extended SurfaceTensionOf(TPropertyInputs& in);
  // Both transport values of the inputs' state (SI), or -999 with an error.
  void TransportValues(const char* name, TPropertyInputs& in, Extended& viscosity,
                       Extended& conductivity);
};

inline constexpr int32_t kSteamIAPWSFluidNumber = 56;

TSubstance* MakeSteamIAPWS(int32_t fluidIndex);
void FreeHighAccuracyFluid(TSubstance* object);

}  // namespace kyv
