// "Water": states from the English-unit correlations; a compressed liquid
// is estimated as incompressible at the saturation values of its
// temperature.
#pragma once

#include <array>
#include <cstdint>

#include "substances/basic/substance.h"

namespace kyv {

// The owners of WaterLastState: the correlations of "Water" and the
// equation of NBS steam.
inline constexpr int32_t kWaterCorrelationsOwner = 1;
inline constexpr int32_t kSteamNBSOwner = -1;

// Solves the state of two inputs (codes 1 T .. 7 x, user units) into
// WaterLastState. A failed solution leaves the record alone.
void SolveWaterState(bool checkOnly, int32_t inputCount, int32_t outputCode, int32_t code1, int32_t code2,
                     Extended value1, Extended value2);

class TWaterFluid : public TSubstance {
 public:
  Extended Quality(TPropertyInputs& in) override;
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended ConstantProperty(TConstantId id) override;
  void PlotCurve(int32_t kind, int32_t& valueCount, TPlotValueList& values, int32_t& pointCount,
                 std::vector<Extended>& x, std::vector<Extended>& y) override;
  // The viscosity or conductivity of the inputs' state.
  virtual Extended Transport(bool viscosity, TPropertyInputs& in);

 protected:
  // The output code of a derived property that is never one of the inputs.
  int32_t DerivedOutputCode() const { return (InputCodes[0] == 4 || InputCodes[1] == 4) ? 3 : 4; }
  // The correlations' part of the state protocol. They solve every call
  // again, so that a repeated call raises its warnings again.
  TStateRules StateRules() override;
  bool SolvePair(TStatePair& pair) override;
  void StoreState(TLastState& record, const TStatePair& pair) override;
  // The single-phase state of a transport call's inputs; false, with the
  // refusal pending (the two-phase one with its help context), when none.
  bool TransportState(bool viscosity, int32_t conductivityContext, TPropertyInputs& in);
  // Runs `body` with the inputs replaced, then puts the inputs back.
  template <typename Body>
  Extended WithInputs(TPropertyInputs& in, Body body);
  bool RefuseTwoPhase(const char* function, Extended x, int32_t context);
  // The correlations estimate a compressed liquid at its saturation values:
  // such a liquid has no compressibility, hence no speed of sound.
  virtual bool IncompressibleLiquid() const { return true; }

 private:
  // The other derived properties, for AnswerDerivedProperty (water_fluid.cpp).
  struct TProperties;
};

TSubstance* MakeWater(int32_t fluidIndex);
void FreeWater(TSubstance* object);

}  // namespace kyv
