// Methane and ethane: their transport through the wide-range alkane correlations.
#pragma once

#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/wide_alkanes.h"

namespace kyv {

// The transport record of "Methane" or "Ethane" (fluid number 51 or 48): only
// the triple-point, Lennard-Jones and transport fields are filled, their
// equations of state being their own.
const TAlkaneCoefficients& ReferenceAlkaneTransport(int32_t fluidNumber);

// Viscosity and conductivity of an alkane-variant fluid through the shared
// correlations, in user units; -999 after a reported error.
Extended AlkaneFluidViscosity(THighAccuracyFluid& f, const TAlkaneCoefficients& a,
                              TPropertyInputs& in);
Extended AlkaneFluidConductivity(THighAccuracyFluid& f, const TAlkaneCoefficients& a,
                                 TPropertyInputs& in);

}  // namespace kyv
