// The eighteen gases besides Air that are built in as ideal gases. Each
// differs from Air only in its constructor values, its transport record and
// its specific-heat correlation; enthalpies and entropies are absolute
// (enthalpy of formation and third-law entropy at 298.15 K).
#pragma once

#include <cstdint>

#include "substances/basic/idealgas/ideal_gas.h"

namespace kyv {

struct TBuiltInGasData;

class TBuiltInIdealGas : public TIdealGas {
 public:
  explicit TBuiltInIdealGas(const TBuiltInGasData& gas);

  // cp of a gas whose correlation is hyperbolic: from its own derivative.
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override;
  Extended EnthalpyT(Extended t) override;
  Extended EntropyT(Extended t) override;

 private:
  const TBuiltInGasData& Gas;
};

// One type per gas, named after it.
#define KYV_BUILT_IN_GAS(Type)                                   \
  class Type final : public TBuiltInIdealGas {                   \
   public:                                                       \
    Type();                                                      \
  };
KYV_BUILT_IN_GAS(TIdealGasCH4)
KYV_BUILT_IN_GAS(TIdealGasC2H6)
KYV_BUILT_IN_GAS(TIdealGasC3H8)
KYV_BUILT_IN_GAS(TIdealGasC4H10)
KYV_BUILT_IN_GAS(TIdealGasN2)
KYV_BUILT_IN_GAS(TIdealGasO2)
KYV_BUILT_IN_GAS(TIdealGasCO2)
KYV_BUILT_IN_GAS(TIdealGasCO)
KYV_BUILT_IN_GAS(TIdealGasH2)
KYV_BUILT_IN_GAS(TIdealGasH2O)
KYV_BUILT_IN_GAS(TIdealGasNO2)
KYV_BUILT_IN_GAS(TIdealGasSO2)
KYV_BUILT_IN_GAS(TIdealGasNO)
KYV_BUILT_IN_GAS(TIdealGasC2H4)
KYV_BUILT_IN_GAS(TIdealGasC2H2)
KYV_BUILT_IN_GAS(TIdealGasC8H18)
KYV_BUILT_IN_GAS(TIdealGasC6H14)
KYV_BUILT_IN_GAS(TIdealGasC2H5OH)
#undef KYV_BUILT_IN_GAS

// The record of gas 202 to 219 in GasTransportCache, made on first use.
const TGasTransportRecord* GetIdealGasCoefficients(int32_t gasNumber);

// The built-in gas of a fluid-table index, or null when the index is not one.
const TBuiltInGasData* BuiltInGasForFluid(int32_t fluidIndex);
// The fluid-table indices of the eighteen gases.
const int32_t* BuiltInGasFluidIndices(int32_t& count);

TSubstance* MakeBuiltInIdealGas(int32_t fluidIndex);

}  // namespace kyv
