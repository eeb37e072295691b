// Finding variables by name through each unit's hash table, reading string
// variables and setting guesses, for the compiler, solver and windows.

#include "model/variable_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/app_state.h"
#include "core/char_conventions.h"
#include "core/default_var_info.h"
#include "core/errors.h"
#include "core/message_ids.h"
#include "core/string_values.h"
#include "core/text_codec.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/solve_state.h"

namespace kyv {

// The hash of the name picks where the probing starts, so the name must come in already
// upper-cased; callers with a name in any case go through FindVariableIndex.
int32_t FindVariableSlot(const TProgramUnit& unit, std::string_view upperName) {
  return VariableSlotOf(unit, upperName, VariableNameHash(upperName));
}

// Without a current unit the answer is 0, the same value callers read as no slot, because slots
// count from 1.
int32_t FindVariableSlot(std::string_view upperName) {
  return Model.CurrentProgramUnit ? FindVariableSlot(*Model.CurrentProgramUnit, upperName) : 0;
}

int32_t FindVariableIndex(std::string_view name) {
  int32_t slot = 0;
  return FindVariableIndex(name, slot);
}

int32_t FindVariableIndex(std::string_view name, int32_t& slot) {
  slot = 0;
  if (!Model.CurrentProgramUnit) return 0;
  // Called for every name of every equation: upper-cased on the stack.
  char buffer[kNameLength * (kUnheldDigits + 1)];
  // The cut counts characters while the buffer counts bytes, with kUnheldDigits + 1 bytes for each
  // character. It has to come before the copy, as it is what bounds the memcpy.
  const std::size_t length = CutToCharacters(name, kNameLength).size();
  std::memcpy(buffer, name.data(), length);
  UpperLettersInPlace(buffer, length);
  return FindUpperVariableIndex(std::string_view(buffer, length), slot);
}

int32_t FindUpperVariableIndex(std::string_view upper, int32_t& slot) {
  uint32_t hash = 0;
  return FindUpperVariableIndex(upper, slot, hash);
}

// Out of line: the main program's look-ups, most of them, need none of it.
void NoteNamedLikeUnit(const TProgramUnit& unit, std::string_view upperName) {
  if (upperName == unit.UpperName)
    SetError(kMsgNamedLikeUnit, (unit.IsSubprogram ? "Subprogram " : "Module ") + unit.Name, unit.Name);
}

int32_t FindRoutineVariableSlot(std::string_view upperName, int32_t routine) {
  const TRoutineRecord* r = Routine(routine);
  return r ? FindRoutineVariableSlot(*r, upperName) : 0;
}

// Linear probing over slots 1..HashSize, wrapping from the last to 1: with 16 slots, a name that
// starts at 16 tries 1 next. A positive result is either the name's slot or the empty slot where
// it would go, so the caller must look at the entry to tell which. 0 means there is no usable
// table, or that every slot holds another name.
int32_t FindRoutineVariableSlot(const TRoutineRecord& r, std::string_view upperName) {
  if (r.HashSize < 5 || static_cast<int32_t>(r.LocalHash.size()) <= r.HashSize) return 0;
  int32_t slot = FirstVariableSlot(VariableNameHash(upperName), r.HashSize);
  for (int32_t probes = 0; probes < r.HashSize; ++probes) {
    const TLocalVariableRecord* entry = r.LocalHash[slot];
    if (!entry || entry->UpperName == upperName) return slot;
    slot = slot == r.HashSize ? 1 : slot + 1;
  }
  return 0;
}

namespace {

// A table at most half full keeps the probes short.
int32_t NameTableSizeFor(std::size_t locals) {
  // Three locals get the minimum of 16 slots and ten get 40, a quarter full, which leaves room to
  // add names before EnterRoutineLocal has to rebuild.
  return static_cast<int32_t>(std::max<std::size_t>(16, 4 * locals));
}

// HashSize and LocalHash are set before the loop because FindRoutineVariableSlot, which places
// each name, reads both. The extra entry is slot 0, which stays unused.
void FillNameTable(TRoutineRecord& r, int32_t size) {
  r.HashSize = size;
  r.LocalHash.assign(static_cast<std::size_t>(size) + 1, nullptr);
  r.HashCount = 0;
  for (const auto& local : r.Locals) {
    if (!local) continue;
    const int32_t slot = FindRoutineVariableSlot(r, local->UpperName);
    // A name given twice keeps its first local, which a walk would find.
    if (slot > 0 && !r.LocalHash[slot]) {
      r.LocalHash[slot] = local.get();
      ++r.HashCount;
    }
  }
}

bool SameNameAnyCase(std::string_view upper, std::string_view name) {
  return upper.size() == name.size() && SameLettersNoCase(upper, name);
}

// The pointer leads into the ArrayElements vector, so it holds only until another array is added
// there.
TArrayElementSlots* ArraySlotsOf(TRoutineRecord& r, std::string_view base) {
  for (TArrayElementSlots& slots : r.ArrayElements)
    if (SameNameAnyCase(slots.UpperBase, base)) return &slots;
  return nullptr;
}

}  // namespace

void BuildRoutineNameTable(TRoutineRecord& r) {
  FillNameTable(r, NameTableSizeFor(r.Locals.size()));
}

// Once the table is usable, an empty slot ends the search with null and the list is not walked. A
// local added to Locals must therefore go through EnterRoutineLocal or a rebuild to be found. The
// walk serves a routine whose table is not built yet.
TLocalVariableRecord* FindRoutineLocal(TRoutineRecord& r, std::string_view upperName) {
  if (const int32_t slot = FindRoutineVariableSlot(r, upperName); slot > 0)
    return r.LocalHash[slot];
  for (const LocalVariablePtr& local : r.Locals)
    if (local && local->UpperName == upperName) return local.get();
  return nullptr;
}

// The local must already stand in r.Locals: a rebuild enters what it finds there and does not look
// at the argument.
void EnterRoutineLocal(TRoutineRecord& r, TLocalVariableRecord& local) {
  // Keeps the table at most half full. With 40 slots and 20 names taken, one more gives 2 * 21 =
  // 42 > 40, so the table is made anew from the present number of locals.
  if (r.HashSize < 5 || 2 * (r.HashCount + 1) > r.HashSize) {
    FillNameTable(r, NameTableSizeFor(r.Locals.size()));
    return;
  }
  const int32_t slot = FindRoutineVariableSlot(r, local.UpperName);
  if (slot > 0 && !r.LocalHash[slot]) {
    r.LocalHash[slot] = &local;
    ++r.HashCount;
  }
}

// Null says only that the element has not been remembered, not that the routine lacks it. With Low
// 3 and five slots, subscript 5 reads entry 2, while 8 would be entry 5 and gives null.
TLocalVariableRecord* KnownArrayElement(TRoutineRecord& r, std::string_view base,
                                        int64_t subscript) {
  TArrayElementSlots* slots = ArraySlotsOf(r, base);
  if (!slots || subscript < slots->Low) return nullptr;
  const uint64_t at = static_cast<uint64_t>(subscript - slots->Low);
  return at < slots->Locals.size() ? slots->Locals[at] : nullptr;
}

void RememberArrayElement(TRoutineRecord& r, std::string_view base, int64_t subscript,
                          TLocalVariableRecord& local) {
  // A span of subscripts more than this much wider than the elements found
  // would hold mostly empty slots.
  constexpr int64_t kSpareSlots = 1024;
  TArrayElementSlots* slots = ArraySlotsOf(r, base);
  if (!slots) {
    TArrayElementSlots made;
    made.UpperBase = UpperCase(std::string(base));
    made.Low = subscript;
    r.ArrayElements.push_back(std::move(made));
    // Taken after the push_back, which may move the vector's elements.
    slots = &r.ArrayElements.back();
  }
  const int64_t size = static_cast<int64_t>(slots->Locals.size());
  const int64_t low = std::min(slots->Low, subscript);
  const int64_t high = std::max(slots->Low + size, subscript + 1);
  // The span counts every subscript from the lowest to the highest. With one element found at 1,
  // the limit is 2 * 2 + 1024 = 1028: subscript 1028 is still taken, but 2000 is not remembered
  // and KnownArrayElement keeps giving null for it. The first element of an array spans 1 and
  // always fits.
  if (high - low > 2 * (slots->Found + 1) + kSpareSlots) return;
  // Growing downwards shifts the entries already held. With Low 5 and slots for 5..7, subscript 3
  // puts two nulls in front, so element 5 moves from entry 0 to entry 2, and Low must become 3 to
  // match.
  if (low < slots->Low)
    slots->Locals.insert(slots->Locals.begin(), static_cast<std::size_t>(slots->Low - low),
                         nullptr);
  slots->Low = low;
  if (high - low > static_cast<int64_t>(slots->Locals.size()))
    slots->Locals.resize(static_cast<std::size_t>(high - low), nullptr);
  TLocalVariableRecord*& entry = slots->Locals[static_cast<std::size_t>(subscript - low)];
  // Found counts filled slots, so remembering the same subscript again replaces the pointer
  // without raising the limit above.
  if (!entry) ++slots->Found;
  entry = &local;
}

TVariableRecord* MainVariableNamed(std::string_view name) {
  const int32_t index = FindVariableIndex(name);
  TProgramUnit* main = Model.MainProgramUnit;
  if (index <= 0 || !main || index > main->VariableCount()) return nullptr;
  return &main->Variable(index);
}

// A string variable's value is the number of its text in the string store. A name that does not
// end in "$", is not found or has a number outside 2..StringValueCount comes back as its own text,
// cut to kNameLength, so the caller cannot tell a failed look-up from a literal name.
std::string ResolveStringVariable(std::string_view name) {
  std::string text = CutToCharacters(std::string(name), kNameLength);
  if (text.size() < 2 || text.back() != '$') return text;
  int32_t index = FindVariableIndex(text);
  if (index <= 0) return text;
  Extended n = std::nearbyint(Model.CurrentProgramUnit->Variable(index).Value);
  if (n < 2 || n > StringValueCount()) return text;
  return CutToCharacters(GetStringValue(static_cast<int32_t>(n)), kNameLength);
}

// Returns the position in Locals counted from 1, or 0 when the routine or the name is not found;
// index and value are then left untouched. index receives the LocalNumber, which is not that
// position and may be negative.
int32_t FindSubprogramVariable(std::string_view name, int32_t routine, int32_t& index, Extended& value) {
  const TRoutineRecord* r = Routine(routine);
  if (!r) return 0;
  const std::string key = UpperCase(CutToCharacters(std::string(name), kNameLength));
  for (std::size_t k = 0; k < r->Locals.size(); ++k) {
    const TLocalVariableRecord* local = r->Locals[k].get();
    if (!local || local->UpperName != key) continue;
    index = local->LocalNumber;
    value = local->Value;
    return static_cast<int32_t>(k) + 1;
  }
  return 0;
}

// Routine 0 means the current program unit. For any other number only that routine's locals are
// searched, and a name missing there is returned as it is.
std::string ResolveStringVariable(std::string_view name, int32_t routine) {
  if (routine == 0) return ResolveStringVariable(name);
  std::string text = CutToCharacters(std::string(name), kNameLength);
  if (text.size() < 2 || text.back() != '$') return text;
  int32_t index = 0;
  Extended value = 0;
  if (FindSubprogramVariable(text, routine, index, value) == 0) return text;
  const Extended n = std::nearbyint(value);
  if (n < 2 || n > StringValueCount()) return text;
  return CutToCharacters(GetStringValue(static_cast<int32_t>(n)), kNameLength);
}

// Turns "@Pump\T.in" into "Pump\T: in". Only the first dot after the backslash is replaced, and a
// name without the leading "@" or without a backslash is returned unchanged and uncut.
std::string ExpandUnitPrefixedName(std::string_view name) {
  if (name.empty() || name.front() != '@') return std::string(name);
  auto slash = name.find('\\');
  if (slash == std::string_view::npos) return std::string(name);
  std::string digits(name.substr(1, slash - 1));
  std::string unitName = digits;
  char* end = nullptr;
  long number = std::strtol(digits.c_str(), &end, 10);
  // The whole prefix must be a number. The test for empty digits matters because strtol would read
  // an empty text as 0 and the name would then be taken from entry 0.
  if (!digits.empty() && *end == '\0' && number >= 0 &&
      number < static_cast<long>(Model.ProgramUnitList.size()) && Model.ProgramUnitList[number])
    unitName = Model.ProgramUnitList[number]->Name;
  std::string rest(name.substr(slash));
  if (auto dot = rest.find('.'); dot != std::string::npos) rest.replace(dot, 1, ": ");
  return CutToCharacters(unitName + rest, kNameLength);
}

int32_t CountUnitEquations(const TProgramUnit& unit) {
  int32_t count = 0;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get()) ++count;
  // Counting also clears the compile's current equation, so a caller that still needs it must save
  // it first.
  Compile.CurrentEquation = nullptr;
  return count;
}

// unitNumber counts from 1, and -1 takes every unit. The main program's guesses become its own
// values; a unit called exactly once takes the values of the main variables it is linked to. Other
// variables keep their guesses.
void UpdateGuessValues(int32_t unitNumber) {
  auto& list = Model.ProgramUnitList;
  const int32_t count = static_cast<int32_t>(list.size());
  int32_t first = unitNumber == -1 ? 1 : unitNumber;
  int32_t last = unitNumber == -1 ? count : unitNumber;
  const TProgramUnit* main = Model.MainProgramUnit;
  for (int32_t n = std::max(first, 1); n <= std::min(last, count); ++n) {
    TProgramUnit* unit = list[n - 1].get();
    if (!unit || !unit->SolvedSeparately) continue;
    const bool isMain = unit == main;
    for (auto& v : unit->Variables) {
      Extended remembered = v->Guess;
      if (isMain) {
        v->Guess = v->Value;
      } else if (unit->CallCount == 1 && main && v->Link >= 1 && v->Link <= main->VariableCount()) {
        v->Guess = main->Variable(v->Link).Value;
      }
      // A value within 1 of EmptyValue is no result to start from, so the former guess is put
      // back.
      if (std::fabs(v->Guess - EmptyValue) < 1) v->Guess = remembered;
    }
  }
}

namespace {

void CarryGuessToLinks(const TProgramUnit& main, int32_t k) {
  if (k < 1 || k > main.VariableCount()) return;
  const Extended guess = main.Variable(k).Guess;
  for (auto& unit : Model.ProgramUnitList) {
    if (!unit || unit.get() == &main || unit->CallCount != 1) continue;
    for (auto& v : unit->Variables)
      if (v && v->Link == k && !v->IsString) v->Guess = guess;
  }
}

}  // namespace

// Before the links are known, only the variable's number is queued, once. CarryGivenGuesses reads
// the guess itself later, so a change made in between is carried too.
void GiveMainGuess(int32_t k, bool linksKnown) {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main || k < 1 || k > main->VariableCount()) return;
  if (linksKnown) {
    CarryGuessToLinks(*main, k);
    return;
  }
  auto& given = main->GivenGuesses;
  if (std::find(given.begin(), given.end(), k) == given.end()) given.push_back(static_cast<int16_t>(k));
}

void CarryGivenGuesses() {
  TProgramUnit* main = Model.MainProgramUnit;
  if (!main) return;
  for (int16_t k : main->GivenGuesses) CarryGuessToLinks(*main, k);
  main->GivenGuesses.clear();
}

// A number outside 1..VariableCount, such as 0, resets every variable of the unit.
void ResetGuessesFromDefaults(TProgramUnit& unit, int32_t variable) {
  auto reset = [](TVariableRecord& v) {
    char initial = v.UpperName.empty() ? '\0' : v.UpperName.front();
    // Hidden names and other non-letters have no default entry: keep them.
    if (initial < 'A' || initial > 'Z') return;
    const TDefaultVarInfo& info = DefaultVarInfoFor(initial);
    v.Guess = info.Guess;
    v.Lower = info.Lower;
    v.Upper = info.Upper;
    v.GuessSource = v.LowerSource = v.UpperSource = 0;
  };
  if (variable >= 1 && variable <= unit.VariableCount()) {
    reset(unit.Variable(variable));
    return;
  }
  for (auto& v : unit.Variables) reset(*v);
}

void ResetAllGuesses(int32_t variable) {
  for (auto& unit : Model.ProgramUnitList)
    if (unit && !unit->FromLibrary && unit->InUse) ResetGuessesFromDefaults(*unit, variable);
}

// With the order 4, 7, 2, 9, removing 7 leaves 4, 2, 9, and variables 2 and 9 get Order 2 and 3.
// The removed variable's own Order is not changed here.
void RemoveFromVariableOrder(int32_t variable) {
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return;
  auto& order = unit->UnknownOrder;
  for (auto pos = static_cast<int32_t>(order.size()); pos >= 1; --pos) {
    if (order[pos - 1] != variable) continue;
    order.erase(order.begin() + (pos - 1));
    for (auto i = pos; i <= static_cast<int32_t>(order.size()); ++i) {
      int16_t moved = order[i - 1];
      if (moved >= 1 && moved <= unit->VariableCount())
        unit->Variable(moved).Order = static_cast<int16_t>(i);
    }
    return;
  }
}

}  // namespace kyv
