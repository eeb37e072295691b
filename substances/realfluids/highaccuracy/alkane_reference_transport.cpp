// Methane and ethane keep their own equations of state but take their
// viscosity and conductivity from the wide-range alkane correlations.

#include <array>

#include "core/property_units.h"
#include "substances/realfluids/highaccuracy/high_accuracy_transport.h"
#include "substances/realfluids/highaccuracy/alkane_reference_transport.h"

namespace kyv {

namespace {

// Field order of the alkane layout: triple point, Lennard-Jones constants,
// dilute-viscosity factor; then the first-density and excess viscosity, the
// conductivity density terms, the Eucken factor and the ideal-gas cp.
TAlkaneCoefficients Transport(std::array<long double, 7> head, std::array<long double, 30> tail) {
  TAlkaneCoefficients a;
  a.TripleTemperature = head[0];
  a.TriplePressure = head[1];
  a.TripleLiquidDensity = head[2];
  a.TripleVaporDensity = head[3];
  a.LJSigma = head[4];
  a.LJEpsilon = head[5];
  a.DiluteViscFactor = head[6];
  const long double* t = tail.data();
  for (long double& c : a.ViscFirstDensCoef) c = *t++;
  for (long double& c : a.ViscExcessCoef) c = *t++;
  for (long double& c : a.CondDensCoef) c = *t++;
  for (long double& c : a.EuckenCoef) c = *t++;
  for (long double& c : a.IdealCpCoef) c = *t++;
  return a;
}

// The correlations read only the gas constant, molar mass and critical
// volume of the constants record.
THighAccuracyConstants ConstantsOf(const THighAccuracyFluid& f) {
  THighAccuracyConstants k;
  k.GasConstant = f.GasConstant;
  k.MolWeight = f.MolWeight;
  k.CriticalVolume = f.CritVolume;
  return k;
}

}  // namespace

const TAlkaneCoefficients& ReferenceAlkaneTransport(int32_t fluidNumber) {
  static const TAlkaneCoefficients methane = Transport(
      {90.68L, 0.011744L, 28.147L, 0.015679L, 0.3758L, 148.6L, 0.106925257L},
      {0.16969859271L, -0.013337234608L, 1.4L, 168L, -16.20427429L, 427.0589027L, 14.02597278L,
       -3916.837745L, -0.0347709909L, 21.36542674L, 1436.802482L, 0.002325800819L,
       -0.2477927999L, 38.80593713L, -1.579519146e-07L, 0.003717991328L, -0.9616989434L,
       -0.0301735277L, 0.4298153386L, 1.346953698L, -0.3254677753L, -1804475.0507L,
       77426.666393L, -1324.165875L, 15.438149595L, -0.051479005257L, 0.00010809172196L,
       -6.5501783437e-08L, -6.7490056171L, 3000L});
  static const TAlkaneCoefficients ethane = Transport(
      {90.348L, 1.1308e-06L, 21.68L, 1.5154e-06L, 0.44011L, 240L, 0.146388493L},
      {2.102436247L, -1.065920192L, 1.4L, 305.33L, -19.03481042L, 1799.260494L, 15.61316986L,
       -14972.21136L, 0.1130374601L, -21.86440756L, 8235.954037L, 0.002863803648L,
       -0.459858003L, 77.72750057L, 1.38460594e-06L, 0.018740040714L, -3.009947821L,
       -0.04225741011L, 1.028764297L, 1.545691277L, -0.5086287855L, -693414.06909L,
       31534.834135L, -610.3375287L, 9.9507922459L, -0.028657877948L, 9.0922897821e-05L,
       -5.2750109915e-08L, -14.243593411L, 3000L});
  return fluidNumber == 51 ? methane : ethane;
}

Extended AlkaneFluidViscosity(THighAccuracyFluid& f, const TAlkaneCoefficients& a,
                              TPropertyInputs& in) {
  return CorrelatedTransport(f, "Viscosity", 9, in, [&](Extended T, Extended rho) {
    return AlkaneViscositySI(a, ConstantsOf(f), T, rho);
  });
}

Extended AlkaneFluidConductivity(THighAccuracyFluid& f, const TAlkaneCoefficients& a,
                                 TPropertyInputs& in) {
  return CorrelatedTransport(f, "Conductivity", 10, in, [&](Extended T, Extended rho) {
    return AlkaneConductivitySI(a, ConstantsOf(f), T, rho);
  });
}

}  // namespace kyv
