// The reference state of a high-accuracy fluid as two offsets of its fluid
// entry: the state solver adds them to h, u and s inputs (in SI units, per
// unit mass) and subtracts them from h, u and s results, so that every
// object of the fluid reports on the scale its option chose.
#pragma once

#include <cstdint>

#include "core/kyv_types.h"

namespace kyv {

class THighAccuracyFluid;

// Fills the offsets of the object's fluid entry from the entry's option:
// DFT keeps the formulation's zero (for "R134a" alone: saturated liquid at
// 233.15 K has h = s = 0); NBP, ASH and IIR put saturated liquid at
// 101.3 kPa, 233.15 K and 273.15 K at 0, 0 and 200 kJ/kg with 1 kJ/kg-K.
// An option the fluid's critical point excludes sets error 674 and leaves
// the offsets 0. Run for every object made of a high-accuracy fluid.
void ComputeReferenceOffsets(THighAccuracyFluid& fluid);

// Code 3 (h) or 4 (u): the enthalpy offset; 5 (s): the entropy offset;
// any other code: nothing. `value` in SI units per unit mass.
void AddReferenceOffset(int32_t code, Extended& value, const THighAccuracyFluid& fluid);
void SubtractReferenceOffset(int32_t code, Extended& value, const THighAccuracyFluid& fluid);

// The option the fluid's states are solved under (the cache marker).
int32_t ReferenceOptionOf(const THighAccuracyFluid& fluid);

}  // namespace kyv
