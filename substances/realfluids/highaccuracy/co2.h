#pragma once
// Carbon dioxide ("CarbonDioxide", "R744"): the equation of Span and Wagner (1996).
// Engine units: K, kPa, kg/m3.

#include "substances/realfluids/highaccuracy/helmholtz_state.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace carbon_dioxide {
inline constexpr long double kGasConstant = 8.3144L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 44.01L;
inline constexpr long double kTc = 304.128L;  // K
inline constexpr long double kPc = 7377.3L;  // kPa
inline constexpr long double kVc = 0.00213857998289136L;  // m3/kg
inline constexpr long double kTMin = 216.591L, kTMax = 1100L, kPMax = 800000L;
inline constexpr long double kPlotTMin = 220L, kPlotTMax = 400L;
}  // namespace carbon_dioxide

TPhiResult CarbonDioxideIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult CarbonDioxideResidual(long double tau, long double delta, TPhiSelect sel);
long double CarbonDioxideSatPressure(long double T);
long double CarbonDioxideSatLiquidDensity(long double T);
long double CarbonDioxideSatVaporDensity(long double T);
const TResidualEquation& CarbonDioxideResidualEquation();
const THelmholtzModel& CarbonDioxideModel();

// phir (kind 0), its tau derivative (1) or its delta derivative (2); any
// other kind gives 0.
long double CarbonDioxideResidualPart(int kind, long double tau, long double delta);

}  // namespace kyv

namespace kyv {
// The blended viscosity of carbon dioxide (Pa s) at rho (kg/m3) and T (K);
// outside 200 K to 1500 K it sets error 137 and returns -999.
long double CarbonDioxideViscosityCorrelation(long double rho, long double T, int& error);
}  // namespace kyv
