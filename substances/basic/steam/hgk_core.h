// The Haar-Gallagher-Kell equation of state of water (the NBS/NRC steam
// tables): a Helmholtz function of density and temperature, the density
// solver, saturation by equal Gibbs energies and the ice correlations that
// take the place of the liquid below 273.15 K. Working units: K, g/cm3, MPa,
// except where a routine says kPa.
#pragma once

#include <array>
#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

struct THGKCoefficients {
  std::array<Extended, 4> CritTermTemperatures{};
  std::array<Extended, 4> CritTermDensities{};
  std::array<Extended, 4> CritTermTempWidths{};
  std::array<Extended, 4> CritTermDensityWidths{};
  std::array<Extended, 10> BaseBCoefficients{};
  std::array<Extended, 10> BaseVirialCoefficients{};
  std::array<Extended, 40> ResidualCoefficients{};
  std::array<int32_t, 40> ResidualDensityExponents{};
  std::array<int32_t, 40> ResidualTemperatureExponents{};
  std::array<Extended, 18> IdealGasCoefficients{};
  std::array<Extended, 8> VaporPressureCoefficients{};
};

// Made by the first NBS steam object; lives for the whole run.
extern THGKCoefficients* HGKCoefficients;
void InitHGKCoefficients(THGKCoefficients& c);
// Makes and fills the record when it does not exist yet.
void EnsureHGKCoefficients();

Extended SaturationPressureNBS(Extended t);        // MPa
Extended SaturationPressureSlopeNBS(Extended t);   // T dPs/dT, MPa
Extended SublimationTemperatureNBS(Extended p);    // p in MPa
Extended SaturationTemperatureNBS(Extended pKPa);  // errors 208, 209

// Results of the last calls, shared as the formulation's routines do.
struct THGKShared {
  Extended BaseT = 0, b = 0, B = 0, dbdT = 0, dBdT = 0;
  Extended ResT = 0, ResD = 0, Q0 = 0, Q5 = 0, AR = 0, SR = 0, UR = 0;
  Extended IdealT = 0, UI = 0, SI = 0;
  Extended y = 0, Z = 0, dZdy = 0, UB = 0, SB = 0;
};
extern THGKShared HGK;

void IdealGasFunctionsNBS(Extended t);
void HGKBaseCoefficients(Extended t);
void HGKBaseFunction(Extended d, Extended t);
void HGKResidualFunction(Extended t, Extended d);
Extended HGKDensityFromPT(Extended p, Extended d0, Extended t, Extended& dpdd);
void HGKThermoFunctions(Extended d, Extended t, Extended& u, Extended& h, Extended& s);
// cp, cv (kJ/kg-K) and w (m/s) at T (K) and the density d (g/cm3) of one
// phase: every difference runs in T at that density, so none crosses the
// saturation line. False when a value is not finite or the state is not
// mechanically stable (w needs dP/drho > 0).
bool HGKDerivedProperties(Extended t, Extended d, Extended& cp, Extended& cv, Extended& w);
Extended HGKSaturationDensities(Extended t, Extended p, Extended& dl, Extended& dv);
void HGKSaturationPressure(Extended t, Extended& p, Extended& dl, Extended& dv);

Extended IceEnthalpy(Extended t, Extended pMPa);  // kJ/kg
Extended IceEntropy(Extended t, Extended pMPa);   // kJ/kg-K
void IceSaturationState(Extended t, Extended& p, Extended& v, Extended& u, Extended& h, Extended& s);
// Ice at T (K) compressed to pKPa (in and out): below the sublimation
// pressure (or with pKPa = -1) the sublimation state, pKPa then becoming
// that pressure. psatMPa the sublimation pressure in MPa; v m3/kg, h, u
// kJ/kg, s kJ/kg-K.
void IceStateAtPressure(Extended t, Extended& pKPa, Extended& psatMPa, Extended& v, Extended& h,
                        Extended& s, Extended& u);

struct TSaturatedStates {
  Extended P = 0, vf = 0, vg = 0, uf = 0, ug = 0, hf = 0, hg = 0, sf = 0, sg = 0;
};
// P in kPa; the liquid side is ice below 273.15 K. Errors 209, 210.
void SaturatedStatesNBS(Extended t, TSaturatedStates& out);
// P in kPa; x = -100 for a compressed liquid (or ice), 100 otherwise. Below
// 273.15 K a state above the sublimation pressure is ice; with `ice` every
// state below 273.15 K is (below the sublimation pressure the sublimation
// state).
void SinglePhaseStateNBS(Extended pKPa, Extended t, Extended& u, Extended& h, Extended& s, Extended& v,
                         Extended& x, bool ice = false);

}  // namespace kyv
