// Argon: the equation of Tegeler, Span and Wagner (1999). Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace argon {
inline constexpr int32_t kFluidNumber = 59;
inline constexpr long double kGasConstant = 8.31451L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 39.948L;
inline constexpr long double kTc = 150.687L;  // K
inline constexpr long double kPc = 4863L;  // kPa
inline constexpr long double kVc = 0.0018670649738610904L;  // m3/kg
inline constexpr long double kTMin = 83.806L, kTMax = 700L, kPMax = 1000000L;
inline constexpr long double kPlotTMin = 60L, kPlotTMax = 300L;
}  // namespace argon

TPhiResult ArgonIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult ArgonResidual(long double tau, long double delta, TPhiSelect sel);
// The same residual part with every derivative analytic.
TPhiResult ArgonAnalyticResidual(long double tau, long double delta, TPhiSelect sel);
long double ArgonSatPressure(long double T);
long double ArgonSatLiquidDensity(long double T);
long double ArgonSatVaporDensity(long double T);
const TResidualEquation& ArgonResidualEquation();

class TArgon : public TReferenceFluid {
 public:
  TArgon();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
};

TSubstance* MakeArgon(int32_t fluidIndex);

}  // namespace kyv

namespace kyv {
// Argon's own transport correlations at molar density rhoMolar (kmol/m3) and
// T (K): a dilute-gas part in T plus four powers of the density over a common
// linear denominator. Viscosity in Pa s, conductivity in W/(m K).
long double ArgonViscosityCorrelation(long double rhoMolar, long double T);
long double ArgonConductivityCorrelation(long double rhoMolar, long double T);
}  // namespace kyv
