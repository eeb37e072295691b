// Creating variables while compiling: a new variable takes the defaults of
// its initial letter, an array element the units of its array.

#include "model/variables.h"

#include <cstddef>
#include <new>

#include "core/default_var_info.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/slot_pool.h"
#include "core/text_helpers.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/var_info_lines.h"
#include "model/variable_lookup.h"
#include "model/variable_record.h"

namespace kyv {

TRect DefaultVariableRect;
void (*NormalizeVariableNameCase)(std::string_view storedName, int32_t textPosition) = nullptr;

namespace {

// Variable records taken from slots: one allocation with its header for
// each of 10,000 records was 160 KB more of a large model's peak.
using TVariablePool = TSlotPool<sizeof(TVariableRecord), alignof(TVariableRecord)>;
static_assert(sizeof(TVariablePool::TSlot) == sizeof(TVariableRecord));

// Never destroyed: records held by static objects may be freed after every
// other static is gone.
TVariablePool& VariablePool() {
  static TVariablePool* const pool = new TVariablePool;
  return *pool;
}

constexpr int32_t kMsgTooManyVariables = 70;
constexpr int32_t kHelpTooManyVariables = 17;

bool IsElementOf(const TVariableRecord& v, std::string_view arrayName) {
  return v.UpperName.size() > arrayName.size() && v.UpperName.compare(0, arrayName.size(), arrayName) == 0 &&
         v.UpperName[arrayName.size()] == '[';
}

// A new element of a numeric array takes the units of the first element the
// unit already has.
void ShareArrayUnits(TProgramUnit& unit, TVariableRecord& element, int32_t index) {
  // The array's name is copied only when the unit meets its first element.
  const std::string_view upper = element.UpperName;
  const std::string_view arrayName = upper.substr(0, upper.find('['));
  int32_t first = 0;
  auto cached = unit.ArrayElementIndex.find(arrayName);
  if (cached != unit.ArrayElementIndex.end() && cached->second >= 1 && cached->second < index &&
      IsElementOf(unit.Variable(cached->second), arrayName)) {
    first = cached->second;
  } else {
    for (int32_t i = 1; i < index && first == 0; ++i)
      if (IsElementOf(unit.Variable(i), arrayName)) first = i;
  }
  const auto value = static_cast<int16_t>(first ? first : index);
  if (cached != unit.ArrayElementIndex.end())
    cached->second = value;
  else
    unit.ArrayElementIndex.emplace(std::string(arrayName), value);
  if (first == 0) return;
  element.Units = unit.Variable(first).Units;
  element.UnitsTaken = 0;
}

}  // namespace

namespace {

// freeSlot, when not 0, is the free slot a look-up of the same name has just
// found: a new variable of a large model is then not looked for twice.
// upperName, when not empty, is the name already upper-cased and cut, and
// upperHash, when upperName is given, its hash from that look-up.
int32_t AddVariableAt(std::string_view name, int32_t freeSlot, std::string_view upperName = {},
                      uint32_t upperHash = 0) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return 0;
  if (unit->VariableCount() >= VariableLimit) {
    SetError(kMsgTooManyVariables, std::to_string(VariableLimit));
    Err.CalcErrorContext = kHelpTooManyVariables;
    return 0;
  }
  std::unique_ptr<TVariableRecord> record;
  if (!WithMemoryGuard([&] { record = std::make_unique<TVariableRecord>(); })) return 0;
  TVariableRecord& v = *record;
  v.Name.assign(name.substr(0, kNameLength));
  const bool upperGiven = upperName.size() == v.Name.size();
  if (upperGiven)
    v.UpperName.assign(upperName);
  else
    v.UpperName = UpperCase(v.Name);
  v.IsString = IsStringVariableName(v.Name);

  const TDefaultVarInfo& info = DefaultVarInfoFor(v.UpperName.empty() ? 'A' : v.UpperName.front());
  v.Guess = info.Guess;
  v.Lower = info.Lower;
  v.Upper = info.Upper;
  v.Format = info.DisplayStyle;
  v.Digits = info.Digits;
  v.Units = info.Units;
  if (Compile.IncludeFileActive || info.DisplayStyle == kFormatHidden) {
    v.Attributes = 0;
    v.Format = kFormatAutomatic;
  }
  if (v.IsString) {
    v.Format = kFormatString;
    v.Digits = 0;
    v.Value = 1;  // "??": not set
    v.Guess = 1;
  }
  v.Rect = DefaultVariableRect;

  if (!WithMemoryGuard([&] { unit->Variables.push_back(std::move(record)); })) return 0;
  const int32_t index = unit->VariableCount();
  if (!v.IsString && !v.Name.empty() && v.Name.back() == ']') ShareArrayUnits(*unit, v, index);
  if (freeSlot > 0 && upperGiven && !upperName.empty())
    unit->VariableHash.EnterHashed(freeSlot, index, upperHash);
  else if (int32_t slot = freeSlot > 0 ? freeSlot : FindVariableSlot(*unit, v.UpperName); slot > 0)
    unit->VariableHash.Enter(slot, index, v.UpperName);

  // A variable of a MODULE or SUBPROGRAM starts like the main program's
  // variable of the same name.
  TProgramUnit* main = Model.MainProgramUnit;
  if (main && unit != main) {
    int32_t slot = FindVariableSlot(*main, v.UpperName);
    int32_t mainIndex = slot > 0 ? main->VariableHash[slot] : 0;
    if (mainIndex > 0) {
      const TVariableRecord& m = main->Variable(mainIndex);
      v.Guess = m.Guess;
      v.Lower = m.Lower;
      v.Upper = m.Upper;
      v.Units = m.Units;
      v.UnitsTaken = 0;
    }
  }
  // A variable information file read before the variable existed.
  if (!unit->VarInfoEntries.empty()) TakePendingVarInfo(*unit, v);
  return index;
}

}  // namespace

// A class made from the record would be of another size: it takes the
// general heap.
void* TVariableRecord::operator new(std::size_t size) {
  return size == sizeof(TVariableRecord) ? VariablePool().Take() : ::operator new(size);
}

void TVariableRecord::operator delete(void* record, std::size_t size) noexcept {
  if (record == nullptr) return;
  if (size == sizeof(TVariableRecord))
    VariablePool().Give(record);
  else
    ::operator delete(record, size);
}

int32_t AddVariable(std::string_view name) { return AddVariableAt(name, 0); }

bool IsStringVariableName(std::string_view name) {
  // Asked of every new variable, which mostly holds no "$" at all.
  if (name.find('$') == std::string_view::npos) return false;
  return name.back() == '$' || name.find("$[") != std::string_view::npos;
}

void AddToVariableOrder(int32_t index, std::string_view name) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || index < 1 || index > unit->VariableCount()) return;
  TVariableRecord& v = unit->Variable(index);
  if (!Compile.FormattingOnly) {
    if (v.Order != 0) return;
    if (!WithMemoryGuard([&] {
          unit->UnknownOrder.push_back(static_cast<int16_t>(index));
          unit->ListedOrder.push_back(static_cast<int16_t>(index));
        }))
      return;
    v.Order = static_cast<int16_t>(unit->UnknownCount());
  }
  // The spelling of the first use in a compile is the one shown.
  if (!name.empty()) v.Name.assign(name.substr(0, kNameLength));
}

int32_t FindOrAddVariable(std::string_view name, int32_t textPosition) {
  return FindOrAddVariable(name, {}, textPosition);
}

int32_t FindOrAddVariable(std::string_view name, std::string_view upperName,
                          int32_t textPosition) {
  int32_t slot = 0;
  return FindOrAddVariable(name, upperName, textPosition, slot);
}

int32_t FindOrAddVariable(std::string_view name, std::string_view upperName,
                          int32_t textPosition, int32_t& slot) {
  slot = 0;
  if (Err.CalcErrorCode > 0) return 0;
  const std::string_view written = name.substr(0, kNameLength);
  const bool upperKnown = upperName.size() == name.size();
  const std::string_view upper = upperKnown ? upperName.substr(0, kNameLength) : std::string_view{};
  uint32_t hash = 0;
  int32_t index =
      upperKnown ? FindUpperVariableIndex(upper, slot, hash) : FindVariableIndex(written, slot);
  if (Err.CalcErrorCode > 0) return 0;
  if (index == 0) {
    index = AddVariableAt(written, slot, upper, hash);
    // The new record has this spelling already.
    if (index != 0) AddToVariableOrder(index, {});
    // Only a name given upper-cased goes into the slot found for it.
    if (index == 0 || !upperKnown || upper.empty()) slot = 0;
    return index;
  }
  return ReferToFoundVariable(index, written, textPosition);
}

int32_t ReferToFoundVariable(int32_t index, std::string_view name, int32_t textPosition) {
  TVariableRecord& variable = Model.CurrentProgramUnit->Variable(index);
  // Most references meet a variable already ordered in this compile, which
  // keeps its order and spelling: no call for them.
  if (Compile.FormattingOnly || variable.Order == 0)
    AddToVariableOrder(index, name.substr(0, kNameLength));
  if (NormalizeVariableNameCase) NormalizeVariableNameCase(variable.Name, textPosition);
  return index;
}

void CopyLinkedLimits(TVariableRecord& variable) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  auto valueOf = [&](int16_t source) { return unit->Variable(source).Value; };
  if (variable.LowerSource >= 1 && variable.LowerSource <= unit->VariableCount())
    variable.Lower = valueOf(variable.LowerSource);
  if (variable.UpperSource >= 1 && variable.UpperSource <= unit->VariableCount())
    variable.Upper = valueOf(variable.UpperSource);
}

}  // namespace kyv
