// The substance factory: the object that serves a property call for a
// substance of the fluid table, made by the constructor its type registered,
// and the rebinding of a call whose substance a string variable names.
#pragma once

#include <cstdint>
#include <memory>

#include "model/equation_record.h"

namespace kyv {

// Makes a new object of a substance type for a fluid-table index, and frees
// one it made.
struct TSubstanceType {
  TSubstance* (*Make)(int32_t fluidIndex) = nullptr;
  void (*Free)(TSubstance* object) = nullptr;
};

// Registers the type that serves the built-in substance `fluidIndex` (1 to
// the last built-in one). The user property files' entries are served by
// the types registered for their kind (real fluid or ideal gas).
void RegisterSubstanceType(int32_t fluidIndex, TSubstanceType type);
void RegisterUserSubstanceTypes(TSubstanceType realFluid, TSubstanceType idealGas);
// Forgets every registration (tests).
void ClearSubstanceTypes();

// The object for a fluid-table index, with its fluid index, help number and
// an empty next link; a null object when no type serves the index yet. The
// constructors' errors and warnings are left in CalcErrorCode.
SubstancePtr CreateFluidObject(int32_t fluidIndex);

// The object that the property calls of a compile share for a fluid-table
// index: made by CreateFluidObject on first use, with the warning its making
// left repeated for every later call (an error leaves nothing to share).
// Placeholders (index 0) are never shared.
std::shared_ptr<TSubstance> SharedFluidObject(int32_t fluidIndex);
// A new compile makes its objects anew: the reference state or the user's
// property files may have changed. Objects still held stay with their holders.
void ForgetSharedFluidObjects();

// The object of `call` with the call's fields copied in, ready to answer it.
TSubstance& BindCall(const TPropertyCall& call);

// Gives `call` an object of its own for the substance that string
// `stringIndex` names; message 29 (the old object stays) when it names none.
void ResolveDeferredFluid(int32_t stringIndex, TPropertyCall& call);

}  // namespace kyv
