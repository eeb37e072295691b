// Methane: the equation of Setzmann and Wagner (1991). Engine units: K, kPa, kg/m3.
#pragma once

#include <cstdint>

#include "substances/realfluids/highaccuracy/reference_fluid.h"
#include "substances/realfluids/highaccuracy/residual_terms.h"

namespace kyv {

namespace methane {
inline constexpr int32_t kFluidNumber = 51;
inline constexpr long double kGasConstant = 8.3144L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 16.043L;
inline constexpr long double kTc = 190.564L;  // K
inline constexpr long double kPc = 4599.2L;  // kPa
// The reciprocal, about 162.66 kg/m3, is the density that both saturation density equations return
// at kTc.
inline constexpr long double kVc = 0.006147792942333702L;  // m3/kg
// Limits handed to the fluid record in K and kPa; kPMax is 100 MPa.
inline constexpr long double kTMin = 90.7L, kTMax = 625L, kPMax = 100000L;
inline constexpr long double kPlotTMin = 100L, kPlotTMax = 300L;
}  // namespace methane

TPhiResult MethaneIdeal(long double tau, long double delta, TPhiSelect sel);
TPhiResult MethaneResidual(long double tau, long double delta, TPhiSelect sel);
long double MethaneSatPressure(long double T);
long double MethaneSatLiquidDensity(long double T);
long double MethaneSatVaporDensity(long double T);
const TResidualEquation& MethaneResidualEquation();

// Overrides only the saturation ancillaries. The Helmholtz parts reach the base class through its
// constructor, and the three overrides forward to the free functions above, which can be used
// without an object.
class TMethane : public TReferenceFluid {
 public:
  TMethane();
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

TSubstance* MakeMethane(int32_t fluidIndex);

}  // namespace kyv
