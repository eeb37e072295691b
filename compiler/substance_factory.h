// The substance factory: the object that serves a property call for a
// substance of the fluid table, made by the constructor its type registered,
// and the rebinding of a call whose substance a string variable names.
#pragma once

#include <cstdint>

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

// Replaces `object`, one of the equation's substance objects, by one for the
// substance that string `stringIndex` names; message 29 (the old object
// stays) when it names none, 353 when the object is not the equation's.
void ResolveDeferredFluid(int32_t stringIndex, TEquationRecord& equation, TSubstance*& object);

}  // namespace kyv
