#pragma once
// The eighteen gases besides Air that are built in as ideal gases. Each
// differs from Air only in its constructor values, its transport record and
// its specific-heat correlation; enthalpies and entropies are absolute
// (enthalpy of formation and third-law entropy at 298.15 K).

#include <cstdint>

#include "substances/basic/idealgas/ideal_gas.h"

namespace kyv {

struct TBuiltInGasData;

class TBuiltInIdealGas : public TIdealGas {
 public:
  explicit TBuiltInIdealGas(const TBuiltInGasData& gas);

  Extended SpecHeat(TPropertyInputs& in) override;
  Extended EnthalpyT(Extended t) override;
  Extended EntropyT(Extended t) override;

 private:
  const TBuiltInGasData& Gas;
};

// The built-in gas of a fluid-table index, or null when the index is not one.
const TBuiltInGasData* BuiltInGasForFluid(int32_t fluidIndex);
// The fluid-table indices of the eighteen gases.
const int32_t* BuiltInGasFluidIndices(int32_t& count);

TSubstance* MakeBuiltInIdealGas(int32_t fluidIndex);

}  // namespace kyv
