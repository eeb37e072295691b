#pragma once
// Ammonia ("Ammonia_ha"): the equation of Tillner-Roth, Harms-Watzenberg and Baehr (1993).
// Engine units: K, kPa, kg/m3.

#include "substances/realfluids/highaccuracy/helmholtz_state.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace ammonia {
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
long double AmmoniaSatLiquidDensity(long double T);
long double AmmoniaSatVaporDensity(long double T);
const TResidualEquation& AmmoniaResidualEquation();
const THelmholtzModel& AmmoniaModel();

}  // namespace kyv
