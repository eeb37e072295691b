// Ammonia ("Ammonia"): the equation of Tillner-Roth, Harms-Watzenberg and Baehr (1993).
// Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace ammonia {
inline constexpr int32_t kFluidNumber = 50;
inline constexpr long double kGasConstant = 8.3144L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 17.03L;
inline constexpr long double kTc = 405.4L;  // K
inline constexpr long double kPc = 11333L;  // kPa
inline constexpr long double kVc = 0.0044444444444444444L;  // m3/kg
inline constexpr long double kTMin = 195.495L, kTMax = 700L, kPMax = 100000L;
inline constexpr long double kPlotTMin = 220L, kPlotTMax = 550L;
}  // namespace ammonia

TPhiResult AmmoniaIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult AmmoniaResidual(long double tau, long double delta, TPhiSelect sel);
long double AmmoniaSatPressure(long double T);
// The ancillary densities; the type refines them onto the equation.
long double AmmoniaAncillaryLiquidDensity(long double T);
long double AmmoniaAncillaryVaporDensity(long double T);
const TResidualEquation& AmmoniaResidualEquation();

class TAmmoniaHA : public TReferenceFluid {
 public:
  TAmmoniaHA();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

TSubstance* MakeAmmoniaHA(int32_t fluidIndex);

}  // namespace kyv
