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
  // A number shown in the style of a string would show another value, and a
  // string in a number's style its index: only a style of its kind is taken.
  if (f.Style >= 0 && (f.Style == kFormatString) == (v.IsString != 0)) v.Format = static_cast<uint8_t>(f.Style);
  if (f.Digits >= 0) v.Digits = f.Digits;
  if (f.HasAttributes) v.Attributes = f.Attributes;
  if (f.HasUnits) v.Units = f.Units;
}

void TakePendingVarInfo(TProgramUnit& unit, TVariableRecord& v) {
  auto take = [&v](TProgramUnit& holder, const std::string& key) {
    const auto entry = holder.VarInfoEntries.find(key);
    if (entry == holder.VarInfoEntries.end() || !entry->second.Pending) return false;
    entry->second.Pending = false;
    ApplyVarInfoFields(v, entry->second.Fields, false);
    return true;
  };
  if (take(unit, v.UpperName)) {
    // The variable just made is the unit's last.
    if (&unit == Model.MainProgramUnit && unit.VariableCount() > 0 && &unit.Variable(unit.VariableCount()) == &v)
      GiveMainGuess(unit.VariableCount(), false);
    return;
  }
  // A file read for the main program before this unit existed keeps its
  // lines there, under the unit's name.
  TProgramUnit* main = Model.MainProgramUnit;
  if (main && main != &unit && !main->VarInfoEntries.empty())
    take(*main, unit.UpperName + "/" + v.UpperName);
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
      // A line the main program keeps for another unit: "UNIT/NAME".
      const std::size_t slash = main ? name.find('/') : std::string::npos;
      const TProgramUnit* owner = unit.get();
      std::string own = name;
      if (slash != std::string::npos) {
        owner = nullptr;
        for (const auto& other : Model.ProgramUnitList)
          if (other && other != unit && other->UpperName == name.substr(0, slash)) owner = other.get();
        own = name.substr(slash + 1);
      }
      const int32_t slot = owner ? FindVariableSlot(*owner, own) : 0;
      const int32_t index = slot > 0 ? owner->VariableHash[slot] : 0;
      if (index > 0 && index <= owner->VariableCount() && owner->Variable(index).Order != 0) continue;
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

void AddVarInfoNote(const std::string& line) {
  if (std::find(Notes.begin(), Notes.end(), line) == Notes.end()) Notes.push_back(line);
}

void ClearVarInfoNotes() { Notes.clear(); }

}  // namespace kyv
