// "Steam", "Steam_NBS" and "R718": every state from the Haar-Gallagher-Kell
// equation of state, solved from any two of T, P, h, u, s, v and x.
#pragma once

#include <cstdint>

#include "substances/basic/water/water_fluid.h"

namespace kyv {

// Solves the state of two inputs (codes 1 T .. 7 x, values in the user's
// units) into WaterLastState, its Variant the ice flag (a cached state of
// "Steam_NBS" never answers for "Ice"). Errors in Err.CalcErrorCode.
void SolveSteamNBSState(bool checkOnly, int32_t inputCount, int32_t outputCode, int32_t code1,
                        int32_t code2, Extended value1, Extended value2, bool ice = false);

inline constexpr Extended kNbsWaterMolarMass = 18.016L;

// Keeps the Water type's surface tension, acentric factor and fugacity (on
// the Water correlations).
class TSteamNBS : public TWaterFluid {
 public:
  TSteamNBS();
  Extended Quality(TPropertyInputs& in) override { return StateValue(7, in); }
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended ConstantProperty(TConstantId id) override;
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;

  // 1 for "Ice": the solid below 273.15 K, set right after construction.
  uint8_t IceFlag = 0;

 protected:
  // The equation's part of the state protocol.
  TStateRules StateRules() override;
  bool RecordAnswers(const TLastState& record, const TStatePair& pair) override;
  bool SolvePair(TStatePair& pair) override;
  void StoreState(TLastState& record, const TStatePair& pair) override;
  bool IncompressibleLiquid() const override { return false; }
  Extended Transport(bool viscosity, TPropertyInputs& in) override;

 private:
  enum class TDerived { Done, Failed, Ice };
  // cp, cv and w of the inputs' state in SI units: Ice for a solid state,
  // which the base type's differences answer.
  TDerived Derived(const char* function, TPropertyInputs& in, Extended& cp, Extended& cv, Extended& w);
};

TSubstance* MakeSteamNBS(int32_t fluidIndex);
TSubstance* MakeIce(int32_t fluidIndex);
void FreeSteamNBS(TSubstance* object);

}  // namespace kyv
