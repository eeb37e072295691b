// Creating variables while compiling: a new variable takes the defaults of
// its initial letter, an array element the units of its array.

#include "model/variables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/default_var_info.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/message_ids.h"
#include "core/slot_pool.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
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
// The record stays within the size its pool and its comment count on.
static_assert(sizeof(TVariableRecord) == 224);

// Never destroyed: records held by static objects may be freed after every
// other static is gone.
TVariablePool& VariablePool() {
  static TVariablePool* const pool = new TVariablePool;
  return *pool;
}

constexpr int32_t kHelpTooManyVariables = 17;

// Whether a name holds a "$" at all, which a new variable's name mostly does
// not: a name of at most 30 characters is read eight bytes at a time, the
// last word overlapping the one before, instead of a call to memchr.
[[gnu::always_inline]] inline bool HoldsDollar(std::string_view name) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kDollars = kOnes * '$';
  // A byte of the word is '$' exactly where the word xor the dollars holds a zero byte.
  auto holds = [](uint64_t word) {
    word ^= kDollars;
    return ((word - kOnes) & ~word & (kOnes << 7)) != 0;
  };
  auto load = [&name]<typename Word>(std::size_t at, Word) {
    Word word;
    std::memcpy(&word, name.data() + at, sizeof word);
    return word;
  };
  const std::size_t n = name.size();
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 <= n; at += 8)
      if (holds(load(at, uint64_t{}))) return true;
    return n % 8 != 0 && holds(load(n - 8, uint64_t{}));
  }
  if (n >= 4) return holds(load(0, uint32_t{}) | static_cast<uint64_t>(load(n - 4, uint32_t{})) << 32);
  for (const char c : name)
    if (c == '$') return true;
  return false;
}

// Where an element's subscript starts; the name's length when it has none.
[[gnu::always_inline]] inline std::size_t SubscriptStart(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == '[') return i;
  return name.size();
}

[[gnu::always_inline]] inline bool IsElementOf(const TVariableRecord& v, std::string_view arrayName) {
  const std::string& upper = v.UpperName;
  return upper.size() > arrayName.size() && upper[arrayName.size()] == '[' &&
         SameBytes(upper.data(), arrayName.data(), arrayName.size());
}

// A new element of a numeric array takes the units of the first element the
// unit already has.
void ShareArrayUnits(TProgramUnit& unit, TVariableRecord& element, int32_t index) {
  // The array's name is copied only when the unit meets its first element.
  const std::string_view upper = element.UpperName;
  const std::string_view arrayName = upper.substr(0, SubscriptStart(upper));
  // The entry met last answers for the elements of one array that come one
  // after another, without a look-up in the table.
  int16_t* cached = nullptr;
  if (auto* last = unit.LastArrayEntry;
      last && last->first.size() == arrayName.size() &&
      SameBytes(last->first.data(), arrayName.data(), arrayName.size())) {
    cached = &last->second;
  } else if (auto found = unit.ArrayElementIndex.find(arrayName); found != unit.ArrayElementIndex.end()) {
    unit.LastArrayEntry = &*found;
    cached = &found->second;
  }
  int32_t first = 0;
  if (cached && *cached >= 1 && *cached < index && IsElementOf(unit.Variable(*cached), arrayName)) {
    first = *cached;
  } else {
    for (int32_t i = 1; i < index && first == 0; ++i)
      if (IsElementOf(unit.Variable(i), arrayName)) first = i;
  }
  const auto value = static_cast<int16_t>(first ? first : index);
  if (cached)
    *cached = value;
  else
    unit.LastArrayEntry = &*unit.ArrayElementIndex.emplace(std::string(arrayName), value).first;
  if (first == 0) return;
  element.Units = unit.Variable(first).Units;
  element.UnitsTaken = 0;
}

// What AddToVariableOrder does with a variable of the current unit.
[[gnu::always_inline]] inline void TakeNextOrder(TProgramUnit& unit, TVariableRecord& v, int32_t index) {
  if (v.Order != 0) return;
  const auto entry = static_cast<int16_t>(index);
  // Where both lists have room the appends cannot fail: no guard is set up.
  if (unit.UnknownOrder.size() < unit.UnknownOrder.capacity() &&
      unit.ListedOrder.size() < unit.ListedOrder.capacity()) {
    unit.UnknownOrder.push_back(entry);
    unit.ListedOrder.push_back(entry);
  } else if (!WithMemoryGuard([&] {
               unit.UnknownOrder.push_back(entry);
               unit.ListedOrder.push_back(entry);
             })) {
    return;
  }
  v.Order = static_cast<int16_t>(unit.UnknownCount());
  v.DisplayOnly = 0;
}

}  // namespace

namespace {

// The limit counts the variables of the model, not the records that only
// the display of a DUPLICATE's line made (its index, names written with
// it). Those may pass the limit while the hash table has room.
bool RoomForModelVariable(const TProgramUnit& unit) {
  if (Compile.FormattingOnly || unit.VariableCount() >= kVariableHashSize - 1) return false;
  int32_t count = 0;
  for (const auto& v : unit.Variables)
    if (!v->DisplayOnly) ++count;
  return count < VariableLimit;
}

// freeSlot, when not 0, is the free slot a look-up of the same name has just
// found: a new variable of a large model is then not looked for twice.
// upperName, when not empty, is the name already upper-cased and cut, and
// upperHash, when upperName is given, its hash from that look-up.
int32_t AddVariableAt(std::string_view name, int32_t freeSlot, std::string_view upperName = {},
                      uint32_t upperHash = 0) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return 0;
  if (unit->VariableCount() >= VariableLimit && !RoomForModelVariable(*unit)) {
    SetError(kErrTooManyVariables, std::to_string(VariableLimit));
    Err.CalcErrorContext = kHelpTooManyVariables;
    return 0;
  }
  // Every field has its initial value in the record's definition: the record
  // is not zeroed first as make_unique's value-initialisation would.
  const std::string_view written = CutToCharacters(name, kNameLength);
  const bool upperGiven = upperName.size() == written.size();
  std::unique_ptr<TVariableRecord> record;
  const std::string_view key = upperGiven ? upperName : std::string_view{};
  if (!WithMemoryGuard([&] { record.reset(new TVariableRecord(written, key)); })) return 0;
  TVariableRecord& v = *record;
  if (!upperGiven) v.UpperName = UpperCase(v.Name);
  // Most names hold no dollar sign: the test in line answers them.
  v.IsString = HoldsDollar(v.Name) && IsStringVariableName(v.Name);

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
  v.DisplayOnly = Compile.FormattingOnly ? 1 : 0;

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
  if (!unit->VarInfoEntries.empty() || (main && !main->VarInfoEntries.empty()))
    TakePendingVarInfo(*unit, v);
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
  if (!HoldsDollar(name)) return false;
  return name.back() == '$' || name.find("$[") != std::string_view::npos;
}

void AddToVariableOrder(int32_t index, std::string_view name) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit || index < 1 || index > unit->VariableCount()) return;
  TVariableRecord& v = unit->Variable(index);
  if (!Compile.FormattingOnly) {
    if (v.Order != 0) return;
    TakeNextOrder(*unit, v, index);
    if (v.Order == 0) return;
  }
  // The spelling of the first use in a compile is the one shown.
  if (!name.empty()) v.Name.assign(CutToCharacters(name, kNameLength));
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
  const std::string_view written = CutToCharacters(name, kNameLength);
  const bool upperKnown = upperName.size() == name.size();
  // Case keeps each letter's size: the key is cut where the name is.
  const std::string_view upper =
      upperKnown ? upperName.substr(0, written.size()) : std::string_view{};
  uint32_t hash = 0;
  int32_t index =
      upperKnown ? FindUpperVariableIndex(upper, slot, hash) : FindVariableIndex(written, slot);
  if (Err.CalcErrorCode > 0) return 0;
  if (index == 0) {
    index = AddVariableAt(written, slot, upper, hash);
    // The new record has this spelling already.
    if (index != 0 && !Compile.FormattingOnly) {
      TProgramUnit& unit = *Model.CurrentProgramUnit;
      TakeNextOrder(unit, unit.Variable(index), index);
    }
    // Only a name given upper-cased goes into the slot found for it.
    if (index == 0 || !upperKnown || upper.empty()) slot = 0;
    return index;
  }
  return ReferToFoundVariable(index, written, textPosition);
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
