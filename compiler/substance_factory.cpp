// Makes the substance object that serves a property call, by the constructor
// each fluid type registered.

#include "compiler/substance_factory.h"

#include <array>
#include <string>

#include "core/errors.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/reference_offsets.h"

namespace kyv {

namespace {

constexpr int32_t kErrUnknownSubstance = 29;
constexpr int32_t kErrNotOfEquation = 353;
// Entries from this index on pass no help number to their objects.
constexpr int32_t kFirstWithoutHelp = 65;

struct TFactoryState {
  std::array<TSubstanceType, kMaxFluidTableSize + 1> Types{};
  TSubstanceType UserRealFluid;
  TSubstanceType UserIdealGas;
};

TFactoryState Factory;

void FreePlaceholder(TSubstance* object) { delete object; }
void FreeNothing(TSubstance*) {}

SubstancePtr NoObject() { return SubstancePtr(nullptr, &FreeNothing); }

const TSubstanceType* TypeFor(int32_t fluidIndex) {
  if (fluidIndex <= kBuiltInFluidCount) return &Factory.Types[fluidIndex];
  const TFluidEntry& entry = PropertyTables.FluidTable[fluidIndex];
  const bool realFluid = entry.Kind == kFluidReal || entry.Kind == -kFluidReal;
  return realFluid ? &Factory.UserRealFluid : &Factory.UserIdealGas;
}

}  // namespace

void RegisterSubstanceType(int32_t fluidIndex, TSubstanceType type) {
  if (fluidIndex >= 1 && fluidIndex <= kBuiltInFluidCount) Factory.Types[fluidIndex] = type;
}

void RegisterUserSubstanceTypes(TSubstanceType realFluid, TSubstanceType idealGas) {
  Factory.UserRealFluid = realFluid;
  Factory.UserIdealGas = idealGas;
}

void ClearSubstanceTypes() { Factory = TFactoryState{}; }

SubstancePtr CreateFluidObject(int32_t fluidIndex) {
  if (fluidIndex < 0 || fluidIndex > PropertyTables.FluidCount ||
      fluidIndex >= static_cast<int32_t>(PropertyTables.FluidTable.size()))
    return NoObject();
  SubstancePtr object = NoObject();
  if (fluidIndex == 0) {
    object = SubstancePtr(new TSubstance, &FreePlaceholder);
  } else {
    const TSubstanceType* type = TypeFor(fluidIndex);
    if (!type->Make || !type->Free) return NoObject();
    TSubstance* made = type->Make(fluidIndex);
    if (!made) return NoObject();
    object = SubstancePtr(made, type->Free);
  }
  object->FluidIndex = fluidIndex;
  object->HelpId =
      fluidIndex < kFirstWithoutHelp ? PropertyTables.FluidTable[fluidIndex].HelpContext : 0;
  // Each object of a high-accuracy fluid fixes the offsets of the fluid's
  // reference state (error 674 when the option does not suit the fluid).
  if (auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get())) ComputeReferenceOffsets(*fluid);
  return object;
}

void ResolveDeferredFluid(int32_t stringIndex, TEquationRecord& equation, TSubstance*& object) {
  std::string name = UpperCase(GetStringValue(stringIndex));
  TrimShortStr(name);
  int32_t found = 0;
  for (int32_t k = 1; k <= PropertyTables.FluidCount; ++k)
    if (PropertyTables.FluidTable[k].UpperName == name) {
      found = k;
      break;
    }
  SubstancePtr made = found ? CreateFluidObject(found) : NoObject();
  if (!made) {
    if (Err.CalcErrorCode <= 0) SetError(kErrUnknownSubstance, name);
    return;
  }
  made->PropertyOpcode = object->PropertyOpcode;
  made->InputCount = object->InputCount;
  made->InputCodes = object->InputCodes;
  made->CheckOnly = object->CheckOnly;
  made->FluidNameIndex = stringIndex;
  if (TEquationExtras* extras = equation.ExistingExtras())
    for (SubstancePtr& held : extras->Substances)
      if (held.get() == object) {
        held = std::move(made);
        object = held.get();
        return;
      }
  SetError(kErrNotOfEquation);
}

}  // namespace kyv
