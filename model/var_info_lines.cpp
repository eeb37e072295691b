// Lines of variable information files kept for variables not made yet, and
// the report of the names no equation used.

#include "model/var_info_lines.h"

#include <algorithm>

#include "core/string_values.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"

namespace kyv {

namespace {

// Each line once: a file an $INCLUDE names is read again by every compile.
std::vector<std::string> Notes;

}  // namespace

void ApplyVarInfoFields(TVariableRecord& v, const TVarInfoFields& f, bool ctrlHeld) {
  if (f.HasStringValue) v.Value = StoreStringValue(f.StringValue);
  if (f.HasGuess) {
    v.Guess = f.Guess;
    if (ctrlHeld) v.GuessSource = 0;
  }
  if (f.HasLower) {
    v.Lower = f.Lower;
    if (ctrlHeld) v.LowerSource = 0;
  }
  if (f.HasUpper) {
    v.Upper = f.Upper;
    if (ctrlHeld) v.UpperSource = 0;
  }
  if (f.Style >= 0) v.Format = static_cast<uint8_t>(f.Style);
  if (f.Digits >= 0) v.Digits = f.Digits;
  if (f.HasAttributes) v.Attributes = f.Attributes;
  if (f.HasUnits) v.Units = f.Units;
}

void TakePendingVarInfo(TProgramUnit& unit, TVariableRecord& v) {
  const auto entry = unit.VarInfoEntries.find(v.UpperName);
  if (entry == unit.VarInfoEntries.end() || !entry->second.Pending) return;
  entry->second.Pending = false;
  ApplyVarInfoFields(v, entry->second.Fields, false);
}

void ForgetIncludedVarInfo() {
  for (auto& unit : Model.ProgramUnitList)
    if (unit) std::erase_if(unit->VarInfoEntries, [](const auto& e) { return !e.second.FromOpen; });
}

void NoteUnusedVarInfo() {
  for (auto& unit : Model.ProgramUnitList) {
    if (!unit || unit->VarInfoEntries.empty()) continue;
    const bool main = unit.get() == Model.MainProgramUnit;
    for (const auto& [name, entry] : unit->VarInfoEntries) {
      const int32_t slot = FindVariableSlot(*unit, name);
      const int32_t index = slot > 0 ? unit->VariableHash[slot] : 0;
      if (index > 0 && index <= unit->VariableCount() && unit->Variable(index).Order != 0) continue;
      const std::string shown = main ? name : unit->UpperName + "/" + name;
      std::string line = entry.File + ": " + shown +
                         " is in no equation, so its guess and limits were not used.";
      if (std::find(Notes.begin(), Notes.end(), line) == Notes.end()) Notes.push_back(std::move(line));
    }
    unit->VarInfoEntries.clear();
  }
}

std::vector<std::string> TakeVarInfoNotes() {
  std::vector<std::string> taken;
  taken.swap(Notes);
  return taken;
}

void ClearVarInfoNotes() { Notes.clear(); }

}  // namespace kyv
