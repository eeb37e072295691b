// The IAPWS-95 reduced Helmholtz energy of ordinary water and its ancillary
// saturation equations (IAPWS 1992). Engine units: K, kPa, kg/m3.
#pragma once

#include "substances/realfluids/highaccuracy/phi_parts.h"

namespace kyv {

// Ideal part phi0(tau, delta); unselected results stay 0.
TPhiResult IAPWS95Ideal(long double tau, long double delta, TPhiSelect sel);
// Residual part phir(tau, delta), all 56 terms in one pass.
TPhiResult IAPWS95Residual(long double tau, long double delta, TPhiSelect sel);

namespace iapws95 {
inline constexpr long double kTc = 647.096L;        // K
inline constexpr long double kPc = 22064.0L;        // kPa
inline constexpr long double kRhoc = 322.0L;        // kg/m3
inline constexpr long double kGasConstant = 8.3144L;  // kJ/(kmol K)
inline constexpr long double kMolWeight = 18.015268L;
// The formulation's own specific gas constant, for cp, cv and transport.
inline constexpr long double kRSpecific = 0.46151805L;  // kJ/(kg K)
}  // namespace iapws95

// Ancillaries of Wagner and Pruss; above Tc they give the critical values.
long double IAPWS95SatPressure(long double T);
long double IAPWS95SatLiquidDensity(long double T);
long double IAPWS95SatVaporDensity(long double T);

}  // namespace kyv

namespace kyv {
// cp and cv in kJ/(kg K) at (T, rho) from the derivatives, with the
// formulation's own gas constant.
struct THeatCapacities {
  long double cp, cv;
};
THeatCapacities IAPWS95HeatCapacities(long double T, long double rho);
}  // namespace kyv

namespace kyv {
// Saturation temperature (K) of the vapour-pressure equation at P (kPa), by
// Newton in 1/Tr; `error` becomes 210 when 200 steps do not converge (the
// last estimate is returned).
long double IAPWS95SatTemperature(long double P, int& error);
}  // namespace kyv
