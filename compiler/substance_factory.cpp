// Makes the substance object that serves a property call, by the constructor
// each fluid type registered.

#include "compiler/substance_factory.h"

#include <array>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "substances/basic/substance.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/reference_offsets.h"

namespace kyv {

namespace {

// Entries from this index on pass no help number to their objects.
constexpr int32_t kFirstWithoutHelp = 65;

// Types is indexed directly by fluid-table index, which starts at 1, so slot 0 is never filled.
struct TFactoryState {
  std::array<TSubstanceType, kMaxFluidTableSize + 1> Types{};
  TSubstanceType UserRealFluid;
  TSubstanceType UserIdealGas;
};

TFactoryState Factory;

// A shared object and the warning that making it left.
struct TSharedObject {
  // A weak reference: the list doesn't keep a fluid alive, so the object goes when its last user
  // drops it and the next request makes a new one.
  std::weak_ptr<TSubstance> Object;
  int32_t Code = 0;
  int32_t Context = 0;
  std::string Text;
};

// By fluid-table index.
std::vector<TSharedObject> SharedObjects;

void FreePlaceholder(TSubstance* object) { delete object; }
void FreeNothing(TSubstance*) {}

// The deleter is a plain function pointer, so even an empty pointer has to be given one.
SubstancePtr NoObject() { return SubstancePtr(nullptr, &FreeNothing); }

// Built-in fluids have a slot each; later table entries share one of two user types, chosen by the
// entry's Kind, where a negated real-fluid kind still counts as real.
const TSubstanceType* TypeFor(int32_t fluidIndex) {
  if (fluidIndex <= kBuiltInFluidCount) return &Factory.Types[fluidIndex];
  const TFluidEntry& entry = PropertyTables.FluidTable[fluidIndex];
  const bool realFluid = entry.Kind == kFluidReal || entry.Kind == -kFluidReal;
  return realFluid ? &Factory.UserRealFluid : &Factory.UserIdealGas;
}

}  // namespace

// An index outside the built-in range is ignored without a message.
void RegisterSubstanceType(int32_t fluidIndex, TSubstanceType type) {
  if (fluidIndex >= 1 && fluidIndex <= kBuiltInFluidCount) Factory.Types[fluidIndex] = type;
}

void RegisterUserSubstanceTypes(TSubstanceType realFluid, TSubstanceType idealGas) {
  Factory.UserRealFluid = realFluid;
  Factory.UserIdealGas = idealGas;
}

void ClearSubstanceTypes() {
  Factory = TFactoryState{};
  // Later requests must go through the newly registered types. Objects still held elsewhere live
  // on, each carrying its own deleter.
  ForgetSharedFluidObjects();
}

// Returns an empty pointer for an index outside the table, a type lacking either function, or a
// failed making. Index 0 gives a bare placeholder.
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
  // Index 64 still takes its table entry's help number; index 65 gets 0.
  object->HelpId =
      fluidIndex < kFirstWithoutHelp ? PropertyTables.FluidTable[fluidIndex].HelpContext : 0;
  // Each object of a high-accuracy fluid fixes the offsets of the fluid's
  // reference state (error 674 when the option does not suit the fluid).
  if (auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get())) ComputeReferenceOffsets(*fluid);
  return object;
}

// While anyone holds the fluid's object, further requests get that same one. If making fluid 12
// left warning -3, a second request returns the held object and sets -3 again, so each caller sees
// the warning as if it had made the object.
std::shared_ptr<TSubstance> SharedFluidObject(int32_t fluidIndex) {
  // A message already pending could not be told from the making's own.
  const bool shareable = fluidIndex > 0 && fluidIndex <= kMaxFluidTableSize && Err.CalcErrorCode == 0;
  if (shareable && fluidIndex < static_cast<int32_t>(SharedObjects.size())) {
    const TSharedObject& shared = SharedObjects[fluidIndex];
    if (std::shared_ptr<TSubstance> held = shared.Object.lock()) {
      // Sharing requires that no message is pending, so this replay overwrites nothing.
      if (shared.Code != 0) {
        Err.CalcErrorCode = shared.Code;
        Err.CalcErrorContext = shared.Context;
        Err.CalcErrorText = shared.Text;
      }
      return held;
    }
  }
  SubstancePtr made = CreateFluidObject(fluidIndex);
  if (!made) return nullptr;
  // The object must be freed by its own type's function, so the deleter moves along with it into
  // the shared pointer.
  const auto deleter = made.get_deleter();
  std::shared_ptr<TSubstance> object(made.release(), deleter);
  // A positive code is an error: that object is returned but not remembered, so the next request
  // makes it anew and meets the error itself.
  if (shareable && Err.CalcErrorCode <= 0) {
    if (fluidIndex >= static_cast<int32_t>(SharedObjects.size())) SharedObjects.resize(fluidIndex + 1);
    TSharedObject& shared = SharedObjects[fluidIndex];
    shared.Object = object;
    shared.Code = Err.CalcErrorCode;
    shared.Context = Err.CalcErrorContext;
    shared.Text = Err.CalcErrorCode != 0 ? Err.CalcErrorText : std::string();
  }
  return object;
}

void ForgetSharedFluidObjects() { SharedObjects.clear(); }

// One object may serve several calls, so the call's data must be written into it before each use.
// The call must already have an object.
TSubstance& BindCall(const TPropertyCall& call) {
  TSubstance& object = *call.Object;
  object.PropertyOpcode = call.PropertyOpcode;
  object.FluidNameIndex = call.FluidNameIndex;
  object.InputCount = call.InputCount;
  object.InputCodes = call.InputCodes;
  object.CheckOnly = false;
  return object;
}

// Looks the name up at run time, in upper case and trimmed; the lowest matching index wins. The
// call gets an object of its own, not the shared one, and stays unchanged on failure.
void ResolveDeferredFluid(int32_t stringIndex, TPropertyCall& call) {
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
    // An error already raised while making the object is kept, being more specific than the
    // unknown name; a warning is replaced.
    if (Err.CalcErrorCode <= 0) SetError(kErrUnknownSubstance, name);
    return;
  }
  const auto deleter = made.get_deleter();
  call.Object = std::shared_ptr<TSubstance>(made.release(), deleter);
  call.FluidNameIndex = stringIndex;
}

}  // namespace kyv
