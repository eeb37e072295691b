// What the fluids' own transport methods share with the engine.
#pragma once

#include "core/property_units.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

// Solves the fluid's inputs and hands back T (K), rho (kg/m3) and P (kPa);
// false with the error pending after a failure, a two-phase state (214
// naming `name`) or in check-only mode.
bool GetTransportState(THighAccuracyFluid& f, const char* name, TPropertyInputs& in, Extended& T,
                       Extended& rho, Extended& P);

// A transport property of the inputs' state by a correlation of T (K) and
// the molar density (rho / molar mass) in SI, in the user's units of `kind`
// (9 viscosity, 10 conductivity); -999 with the error pending without one.
template <class TCorrelation>
Extended CorrelatedTransport(THighAccuracyFluid& f, const char* name, int32_t kind,
                             TPropertyInputs& in, TCorrelation correlation) {
  Extended T, rho, P;
  if (!GetTransportState(f, name, in, T, rho, P)) return -999;
  Extended value = correlation(T, rho / f.MolWeight);
  SIToUserUnits(kind, value);
  return value;
}

// The dense-gas excess of the generic correlations at the reduced density
// rhor = vc/v over a dilute value in Pa s or W/(m K); 140 above rhor 2.6
// (viscosity), 141 above 2.8 (conductivity).
Extended DenseGasViscosity(THighAccuracyFluid& f, Extended eta0, Extended rhor);
Extended DenseGasConductivity(THighAccuracyFluid& f, Extended lambda0, Extended rhor);

// Helium's liquid conductivity (W/(m K)) from its table, 2.2 K to 5.1 K.
Extended HeliumLiquidConductivity(Extended T);

}  // namespace kyv
