// R508B, the Martin-Hou refrigerant of fluid-table entry 76 (set 25).
#pragma once

#include "substances/realfluids/martinhou/martin_hou_fluid.h"

namespace kyv {

inline constexpr int32_t kR508BFluidIndex = 76;

// Fills set 25 into a zeroed block; the values it does not name stay 0.
void SetRefrigerantCoefficients25(TMartinHouCoefficients& block);

// Set 25 carries transport groups of form 3, for which no correlation
// exists, and a liquid-viscosity polynomial that is negative over its own
// range: R508B therefore answers viscosity and conductivity (and Prandtl)
// with message 215 instead of a made-up number.
class TR508B : public TMartinHouFluid {
 public:
  TR508B();

 protected:
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
};

TSubstance* CreateRefrigerant76();
TSubstance* MakeR508B(int32_t fluidIndex);

}  // namespace kyv
