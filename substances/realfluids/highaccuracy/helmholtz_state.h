#pragma once
// Thermodynamic states from a reduced Helmholtz energy phi(tau, delta) =
// phi0 + phir, in the engine's units: K, kPa, m3/kg, kJ/kg, kJ/(kg K).

#include "substances/realfluids/highaccuracy/iapws95.h"

namespace kyv {

// What the state relations need of one fluid: its reducing constants, its
// two Helmholtz parts and its ancillary saturation equations.
struct THelmholtzModel {
  long double GasConstant;  // kJ/(kmol K)
  long double MolWeight;    // kg/kmol
  long double CritTemperature;
  long double CritVolume;  // m3/kg
  TPhiResult (*Ideal)(long double tau, long double delta, TPhiSelect sel);
  TPhiResult (*Residual)(long double tau, long double delta, TPhiSelect sel);
  long double (*SatPressure)(long double T);
  long double (*SatLiquidDensity)(long double T);
  long double (*SatVaporDensity)(long double T);
  bool SeparateDewLine = false;
  long double (*DewPressure)(long double T) = nullptr;

  long double R() const { return GasConstant / MolWeight; }
};

// The working state of one solve.
struct THelmholtzState {
  long double T = 0, P = 0, v = 0, u = 0, h = 0, s = 0, x = 0;
  int DensitySteps = 0;
  int ErrorCode = 0;  // 204 when the density search cannot tell the phase
};

// Full state at (delta, tau); inside the ancillary dome the lever-rule mixture.
void StateFromTV(const THelmholtzModel& f, long double delta, long double tau,
                 THelmholtzState& st);
// u, h, s at (delta, tau) with the working state's T and P.
void StateEnergies(const THelmholtzModel& f, long double delta, long double tau,
                   THelmholtzState& st);
// Reduced density at which the equation gives P at T, starting from the
// volume vs; writes st.v and st.DensitySteps, may set st.ErrorCode = 204.
long double DensityFromTP(const THelmholtzModel& f, long double T, long double P, long double vs,
                          THelmholtzState& st);

// The IAPWS-95 fluid with the program's constants (R = 8.3144, M = 18.015268).
const THelmholtzModel& SteamIAPWSModel();

}  // namespace kyv
