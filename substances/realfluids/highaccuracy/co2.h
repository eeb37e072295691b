// Carbon dioxide ("CarbonDioxide", "R744"): the equation of Span and Wagner (1996).
// Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace carbon_dioxide {
inline constexpr int32_t kFluidNumber = 29;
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
// The ancillary densities; the type refines them onto the equation.
long double CarbonDioxideAncillaryLiquidDensity(long double T);
long double CarbonDioxideAncillaryVaporDensity(long double T);
const TResidualEquation& CarbonDioxideResidualEquation();

class TCarbonDioxide : public TReferenceFluid {
 public:
  TCarbonDioxide();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  Extended Transport(bool viscosity, TPropertyInputs& in) override;
  Extended PhiResidual(Extended tau, Extended delta) override;
  Extended PhiResidualDelta(Extended tau, Extended delta) override;
  Extended PhiResidualTau(Extended tau, Extended delta) override;
  // The three residual slots run through this one (CarbonDioxideResidualPart).
  Extended ResidualPart(int32_t kind, Extended tau, Extended delta);
};

TSubstance* MakeCarbonDioxide(int32_t fluidIndex);

// phir (kind 0), its tau derivative (1) or its delta derivative (2); any
// other kind gives 0.
long double CarbonDioxideResidualPart(int kind, long double tau, long double delta);

}  // namespace kyv

namespace kyv {
// The blended viscosity of carbon dioxide (Pa s) at rho (kg/m3) and T (K);
// outside 200 K to 1500 K it sets error 137 and returns -999.
long double CarbonDioxideViscosityCorrelation(long double rho, long double T, int& error);
}  // namespace kyv
