#pragma once
// "Steam", "Steam_NBS" and "R718": every state from the Haar-Gallagher-Kell
// equation of state, solved from any two of T, P, h, u, s, v and x.

#include <cstdint>

#include "substances/basic/substance.h"

namespace kyv {

// Solves the state of two inputs (codes 1 T .. 7 x, values in the user's
// units) into WaterLastState, marker -1. Errors in Err.CalcErrorCode.
void SolveSteamNBSState(bool checkOnly, int32_t inputCount, int32_t outputCode, int32_t code1,
                        int32_t code2, Extended value1, Extended value2);

inline constexpr Extended kWaterMolarMass = 18.016L;

class TSteamNBS : public TSubstance {
 public:
  TSteamNBS();
  Extended IsIdealGas() override { return 0.0; }
  Extended MolarMass() override { return kWaterMolarMass; }
  Extended TCrit() override;
  Extended Temperature(TPropertyInputs& in) override { return Get(1, in); }
  Extended Pressure(TPropertyInputs& in) override { return Get(2, in); }
  Extended Enthalpy(TPropertyInputs& in) override;
  Extended IntEnergy(TPropertyInputs& in) override { return Get(4, in); }
  Extended Entropy(TPropertyInputs& in) override { return Get(5, in); }
  Extended Volume(TPropertyInputs& in) override { return Get(6, in); }
  Extended Quality(TPropertyInputs& in) override { return Get(7, in); }
  Extended Viscosity(TPropertyInputs& in) override { return Transport(true, in); }
  Extended Conductivity(TPropertyInputs& in) override { return Transport(false, in); }

 private:
  Extended Get(int32_t code, TPropertyInputs& in);
  Extended Transport(bool viscosity, TPropertyInputs& in);
};

TSubstance* MakeSteamNBS(int32_t fluidIndex);
void FreeSteamNBS(TSubstance* object);

}  // namespace kyv
