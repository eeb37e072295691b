// Propane, isobutane and n-butane on the wide-range equation of Younglove and
// Ely (1987): the coefficients live in one record per fluid, and one shared
// implementation of each Helmholtz and ancillary operation reads them.
#pragma once

#include "substances/realfluids/highaccuracy/high_accuracy_fluids.h"

namespace kyv {

struct TAlkaneCoefficients {
  long double TripleTemperature = 0;    // K
  long double TriplePressure = 0;       // MPa
  long double TripleLiquidDensity = 0;  // mol/L
  long double TripleVaporDensity = 0;   // mol/L
  long double LJSigma = 0;              // nm
  long double LJEpsilon = 0;            // K
  long double DiluteViscFactor = 0;
  long double VapDensExponent = 0;
  long double VapPressCoef[5] = {};
  long double VapPressExponent = 0;
  long double VapDensCoef[6] = {};
  long double LiqDensCoef[7] = {};
  long double ViscFirstDensCoef[4] = {};
  long double ViscExcessCoef[7] = {};  // j1, j4, j2, j3, j5, j6, j7
  long double CondDensCoef[8] = {};
  long double EuckenCoef[2] = {};
  long double IdealCpCoef[9] = {};
  long double IdealCoef[5] = {};
  long double IdealPowerCoef[5] = {};
  long double IdealEinsteinTemp = 0;
  long double IdealPowerExp[5] = {3, 2, -1, -2, -3};
  long double ResidualCoef[37] = {};
};

// The record of an alkane fluid of this group ("Propane", "Isobutane",
// "n-Butane", "R600"), or nullptr.
const TAlkaneCoefficients* FindAlkaneCoefficients(std::string_view name);

TPhiResult AlkanePhiIdeal(const TAlkaneCoefficients& a, long double tau, long double delta,
                          TPhiSelect sel);
long double AlkaneSatPressure(const TAlkaneCoefficients& a, const THighAccuracyConstants& k,
                              long double T);
long double AlkaneSatLiquidDensity(const TAlkaneCoefficients& a, const THighAccuracyConstants& k,
                                   long double T);
long double AlkaneSatVaporDensity(const TAlkaneCoefficients& a, const THighAccuracyConstants& k,
                                  long double T);

// The transport shared by the wide-equation alkanes, in SI: T in K, rho in
// mol/L; Pa s and W/(m K).
long double AlkaneCollisionIntegral(long double Tstar);
long double AlkaneDiluteViscosity(const TAlkaneCoefficients& a, long double T);  // micro Pa s
long double AlkaneViscositySI(const TAlkaneCoefficients& a, const THighAccuracyConstants& k,
                              long double T, long double rho);
long double AlkaneConductivitySI(const TAlkaneCoefficients& a, const THighAccuracyConstants& k,
                                 long double T, long double rho);

}  // namespace kyv
