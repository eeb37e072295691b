// Ethane: the equation of Friend, Ingham and Ely (1991).
// Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace ethane {
inline constexpr int32_t kFluidNumber = 48;
inline constexpr long double kGasConstant = 8.3144L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 30.07L;
inline constexpr long double kTc = 305.33L;  // K
inline constexpr long double kPc = 4871.8L;  // kPa
// The equation reduces with its published 6.87 mol/L (206.5809 kg/m3); with
// 206.5904 kg/m3 every pressure would lie 4.6E-5 off the equation's tables.
inline constexpr long double kVc = 1.0L / (6.87L * 30.07L);  // m3/kg
inline constexpr long double kTMin = 90.348L, kTMax = 623L, kPMax = 69000L;
inline constexpr long double kPlotTMin = 100L, kPlotTMax = 400L;
}  // namespace ethane

TPhiResult EthaneIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult EthaneResidual(long double tau, long double delta, TPhiSelect sel);
long double EthaneSatPressure(long double T);
long double EthaneSatLiquidDensity(long double T);
long double EthaneSatVaporDensity(long double T);
const TResidualEquation& EthaneResidualEquation();

class TEthane : public TReferenceFluid {
 public:
  TEthane();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

TSubstance* MakeEthane(int32_t fluidIndex);

}  // namespace kyv
