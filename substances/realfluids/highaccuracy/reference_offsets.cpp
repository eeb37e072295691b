// The reference-state offsets of a high-accuracy fluid's h, u and s,
// computed for the option $REFERENCE chose and applied by the state solver.

#include "substances/realfluids/highaccuracy/reference_offsets.h"

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_tables.h"
#include "core/reference_states.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"

namespace kyv {

namespace {

constexpr Extended kNormalPressure = 101.3L;  // kPa
constexpr Extended kAshraeTemperature = 233.15L;
constexpr Extended kIirTemperature = 273.15L;
// Written to the cached state's Variant as a marker that stands for no option, so the next solve
// cannot take the cached state for its own.
constexpr int32_t kNoOption = 999;

// Entry 0 counts as no entry, like a negative index or one past the table. The callers then leave
// their values and offsets alone.
TFluidEntry* EntryOf(const THighAccuracyFluid& fluid) {
  const int32_t index = fluid.FluidIndex;
  if (index < 1 || index >= static_cast<int32_t>(PropertyTables.FluidTable.size())) return nullptr;
  return &PropertyTables.FluidTable[index];
}

}  // namespace

int32_t ReferenceOptionOf(const THighAccuracyFluid& fluid) {
  const TFluidEntry* entry = EntryOf(fluid);
  return entry ? entry->ReferenceOption : 0;
}

void AddReferenceOffset(int32_t code, Extended& value, const THighAccuracyFluid& fluid) {
  const TFluidEntry* entry = EntryOf(fluid);
  if (!entry) return;
  // One offset serves h and u: shifting both by the same amount leaves h - u = p v intact.
  if (code == 3 || code == 4) value += entry->EnthalpyOffset;
  else if (code == 5) value += entry->EntropyOffset;
}

void SubtractReferenceOffset(int32_t code, Extended& value, const THighAccuracyFluid& fluid) {
  const TFluidEntry* entry = EntryOf(fluid);
  if (!entry) return;
  if (code == 3 || code == 4) value -= entry->EnthalpyOffset;
  else if (code == 5) value -= entry->EntropyOffset;
}

// Clears the offsets, picks a reference point, solves h and s there and stores them. The offsets
// must be zero before solving, otherwise the old ones would enter the new result.
void ComputeReferenceOffsets(THighAccuracyFluid& fluid) {
  TFluidEntry* entry = EntryOf(fluid);
  if (!entry) return;
  TLastState& last = SubstanceContext.HighAccuracyLastState;
  entry->EnthalpyOffset = 0;
  entry->EntropyOffset = 0;
  last.Variant = kNoOption;

  // The reference point, as (code, value) of saturated liquid in K or kPa.
  int32_t code = 0;
  Extended value = 0;
  const char* invalid = nullptr;
  switch (entry->ReferenceOption) {
    case kReferenceDFT:
      // For any other fluid code stays 0 and the function returns with zero offsets.
      if (entry->Name == "R134a") code = 1, value = kAshraeTemperature;
      break;
    case kReferenceNBP:
      // Equality is refused as well: at the critical point there is no separate saturated liquid
      // to refer to.
      if (fluid.CritPressure <= kNormalPressure) invalid = "NBP";
      else code = 2, value = kNormalPressure;
      break;
    case kReferenceASH:
      if (fluid.CritTemperature <= kAshraeTemperature) invalid = "ASH";
      else code = 1, value = kAshraeTemperature;
      break;
    // Takes every option not named above, IIR among them.
    default:
      if (fluid.CritTemperature <= kIirTemperature) invalid = "IIR";
      else code = 1, value = kIirTemperature;
      break;
  }
  if (invalid) {
    SetError(kErrOptionNotValid, entry->Name, invalid);
    return;
  }
  if (code == 0) return;

  // The offsets are SI values per unit mass whatever the user works in:
  // solve the reference point in K, kPa and kJ/kg.
  const TUnitSystem saved = UnitSystem;
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  const auto savedCodes = fluid.InputCodes;
  const int32_t savedCount = fluid.InputCount;
  const bool savedCheckOnly = fluid.CheckOnly;
  // Input code 7 with value 0 selects the saturated liquid at the given temperature or pressure.
  fluid.InputCodes = {code, 7, 0};
  fluid.InputCount = 2;
  fluid.CheckOnly = false;
  TPropertyInputs in{value, 0, 0};
  const Extended h = fluid.Enthalpy(in);
  Extended s = 0;
  if (Err.CalcErrorCode <= 0) {
    in = {value, 0, 0};
    s = fluid.Entropy(in);
  }
  fluid.InputCodes = savedCodes;
  fluid.InputCount = savedCount;
  fluid.CheckOnly = savedCheckOnly;
  UnitSystem = saved;
  // The cached state was solved with zero offsets, so it must not be reused once they are set.
  last.Variant = kNoOption;
  if (Err.CalcErrorCode > 0) return;
  const bool iir = entry->ReferenceOption == kReferenceIIR;
  // The offset is subtracted from results. If the raw h is 250, IIR stores 50 and reports 250 - 50
  // = 200; the other options store 250 and report 0.
  entry->EnthalpyOffset = iir ? h - 200 : h;
  entry->EntropyOffset = iir ? s - 1 : s;
}

}  // namespace kyv
