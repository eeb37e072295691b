#pragma once
// What the fluids' own transport methods share with the engine.

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

// Solves the fluid's inputs and hands back T (K), rho (kg/m3) and P (kPa);
// false with the error pending after a failure, a two-phase state (214
// naming `name`) or in check-only mode.
bool GetTransportState(THighAccuracyFluid& f, const char* name, TPropertyInputs& in, Extended& T,
                       Extended& rho, Extended& P);

// Helium's liquid conductivity (W/(m K)) from its table, 2.2 K to 5.1 K.
Extended HeliumLiquidConductivity(Extended T);

}  // namespace kyv
