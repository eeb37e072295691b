// The $REFERENCE directive: the reference state a high-accuracy fluid reports
// in, kept in the fluid table for the run.

#include "core/reference_states.h"

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/property_tables.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"

namespace kyv {

// Reads a directive, finds its fluid by name and writes the option into the fluid table, then
// notes it in the directive list. The table holds the option in force; the list serves to tell
// whether a directive brought something new. Every error returns before either is written, so a
// rejected directive leaves both as they were.
TReferenceStates ReferenceStates;
THighAccuracySubstanceTest HighAccuracySubstanceHook = nullptr;

namespace {

constexpr int32_t kHelpReference = 409;
constexpr int32_t kHelpSubstanceName = 360;

std::string WithoutLeadingBlanks(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

// The range check comes first, so the hook only gets an index that exists in the table. An
// installed hook overrides the table's kind altogether.
bool IsHighAccuracySubstance(int32_t fluidIndex) {
  const auto& table = PropertyTables.FluidTable;
  if (fluidIndex < 1 || fluidIndex >= static_cast<int32_t>(table.size())) return false;
  if (HighAccuracySubstanceHook) return HighAccuracySubstanceHook(fluidIndex);
  return table[fluidIndex].Kind == kFluidHighAccuracy;
}

void HandleReferenceDirective(const std::string& text) {
  const std::size_t firstBlank = text.find(' ');
  if (firstBlank == std::string::npos) return;
  // "REFERENCE R134A IIR" leaves "R134A IIR" here, which splits into the name "R134A" and the
  // designation "IIR".
  const std::string rest = WithoutLeadingBlanks(text.substr(firstBlank + 1));
  const std::size_t blank = rest.find(' ');
  if (blank == std::string::npos) {
    SetError(kErrReferenceFormat);
    Err.CalcErrorContext = kHelpReference;
    return;
  }
  const std::string name = CutToCharacters(UpperCase(rest.substr(0, blank)), kNameLength);
  auto& table = PropertyTables.FluidTable;
  // 0 means not found, since the search starts at entry 1.
  int32_t index = 0;
  for (int32_t k = 1; k <= PropertyTables.FluidCount; ++k)
    if (table[k].UpperName == name) {
      index = k;
      break;
    }
  if (index == 0) {
    SetError(kErrUnknownSubstance, name);
    Err.CalcErrorContext = kHelpSubstanceName;
    return;
  }
  TFluidEntry& entry = table[index];
  if (!IsHighAccuracySubstance(index)) {
    SetError(kErrNotChangeable, entry.Name);
    Err.CalcErrorContext = kHelpReference;
    return;
  }
  // For ASH only the first three letters count, so "ASHRAE" is accepted too; the other
  // designations must match whole.
  const std::string designation = UpperCase(WithoutLeadingBlanks(rest.substr(blank + 1)));
  int32_t option;
  if (designation == "DFT") option = kReferenceDFT;
  else if (designation == "NBP") option = kReferenceNBP;
  else if (designation.compare(0, 3, "ASH") == 0) option = kReferenceASH;
  else if (designation == "IIR") option = kReferenceIIR;
  else {
    SetError(kErrUnknownDesignation, designation);
    Err.CalcErrorContext = kHelpReference;
    return;
  }
  entry.ReferenceOption = static_cast<uint8_t>(option);

  for (TReferenceDirective& listed : ReferenceStates.ReferenceDirectiveList) {
    if (listed.Name != name) continue;
    // Repeating the same option leaves the flag as it stands; it is never lowered here, so an
    // earlier change is not lost.
    if (listed.Option != option) ReferenceStates.ReferencesChanged = true;
    listed.Option = option;
    listed.Seen = true;
    return;
  }
  ReferenceStates.ReferenceDirectiveList.push_back({name, option, true});
  // A fluid's first directive counts as a change whatever its option, DFT included.
  ReferenceStates.ReferencesChanged = true;
}

void ResetReferenceStates() {
  ReferenceStates.ReferenceDirectiveList.clear();
  ReferenceStates.ReferencesChanged = false;
  for (TFluidEntry& e : PropertyTables.FluidTable) {
    // 0 is kReferenceDFT. The offsets go back to zero with the option so that none outlives the
    // state it belonged to.
    e.ReferenceOption = 0;
    e.EnthalpyOffset = 0;
    e.EntropyOffset = 0;
  }
}

}  // namespace kyv
