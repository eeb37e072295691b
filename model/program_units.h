// Program units: the main program and one unit per MODULE and SUBPROGRAM,
// each owning its variables and compiled equations.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/kyv_types.h"
#include "core/text_helpers.h"
#include "model/equation_record.h"
#include "model/integration_records.h"
#include "model/var_info_lines.h"
#include "model/variable_record.h"

namespace kyv {

// Slots 1..kVariableHashSize of a unit's hash table of variable names.
inline constexpr int32_t kVariableHashSize = 14000;

// The hash of an upper-case variable name. Every character of the name takes
// part, so that the elements of one array, which differ only in their
// subscripts, spread over the table instead of piling up in one run. The
// name is read eight bytes at a time (a short one in two overlapping words)
// and the result mixed so that the first slot and the tag both depend on
// every bit: a byte at a time cost a third of every look-up.
inline uint32_t VariableNameHash(std::string_view upperName) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  const char* p = upperName.data();
  std::size_t n = upperName.size();
  auto load = [p]<typename Word>(std::size_t at, Word) {
    Word word;
    std::memcpy(&word, p + at, sizeof word);
    return static_cast<uint64_t>(word);
  };
  uint64_t h = n * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= n; at += 8) h = (h ^ load(at, uint64_t{})) * kMultiplier, h ^= h >> 29;
  const std::size_t rest = n - at;
  uint64_t last = 0;
  if (rest >= 4)
    last = load(at, uint32_t{}) | load(n - 4, uint32_t{}) << 32;
  else if (rest > 0)
    last = static_cast<uint64_t>(static_cast<unsigned char>(p[at])) |
           static_cast<uint64_t>(static_cast<unsigned char>(p[at + rest / 2])) << 8 |
           static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
  h = (h ^ last) * 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

// The tag a slot keeps of its name's hash: bits the first slot hardly
// depends on, so that names in one run of slots seldom share a tag.
inline uint16_t VariableNameTag(uint32_t hash) { return static_cast<uint16_t>(hash >> 16); }

// The first slot (1-based) to probe for a name in a table of this size.
inline int32_t FirstVariableSlot(uint32_t hash, int32_t tableSize) {
  return static_cast<int32_t>(hash % static_cast<uint32_t>(tableSize)) + 1;
}

// A slot of a unit's table of variable names.
struct TVariableSlot {
  // 0 free, a positive entry a variable index, a negative entry passed over
  // by the search.
  int16_t Index = 0;
  // The tag of the name the variable was entered under. A search reads a
  // variable's record only where the tags agree: the records lie apart on
  // the heap, and a new name among 10,000 passes about six occupied slots
  // before it meets a free one, each a cache miss when its record was read
  // (measured on 10,000 equations making 50,000 look-ups: the look-up's
  // share of the CPU time fell from 4.7 % to 3.0 %).
  uint16_t Tag = 0;
};

// Open addressing on upper-case names. A slot is written only through Enter,
// PassOver and Clear, so that no writer can leave a slot with another name's
// tag.
class TVariableHashTable {
 public:
  // The entry of a slot (1..kVariableHashSize): see TVariableSlot::Index.
  int16_t operator[](int32_t slot) const { return Slots[static_cast<std::size_t>(slot)].Index; }
  const TVariableSlot* Data() const { return Slots.get(); }
  // Puts variable `index` in a slot under its upper-case name.
  void Enter(int32_t slot, int32_t index, std::string_view upperName) {
    EnterHashed(slot, index, VariableNameHash(upperName));
  }
  // The same with the name's hash that a look-up has just computed.
  void EnterHashed(int32_t slot, int32_t index, uint32_t hash) {
    Written = true;
    Slots[static_cast<std::size_t>(slot)] = TVariableSlot{static_cast<int16_t>(index), VariableNameTag(hash)};
  }
  // Gives up a slot whose name went: searches pass over it.
  void PassOver(int32_t slot) {
    Written = true;
    Slots[static_cast<std::size_t>(slot)] = TVariableSlot{-1, 0};
  }
  // A free slot is all zero bytes: the table is made and emptied in one
  // write each, and one that nothing was entered in since is left as it is
  // (the loop over its slots, made and emptied again before the first model,
  // cost a one-equation model a sixth of its own start-up).
  void Clear() {
    if (Written) std::memset(static_cast<void*>(Slots.get()), 0, kSlotBytes);
    Written = false;
  }

  TVariableHashTable()
      : Slots(static_cast<TVariableSlot*>(std::calloc(kVariableHashSize + 1, sizeof(TVariableSlot)))) {
    if (!Slots) throw std::bad_alloc();
  }

 private:
  static_assert(std::is_trivially_copyable_v<TVariableSlot> &&
                std::is_trivially_destructible_v<TVariableSlot>);
  static constexpr std::size_t kSlotBytes = sizeof(TVariableSlot) * (kVariableHashSize + 1);
  struct TFree {
    void operator()(TVariableSlot* table) const { std::free(table); }
  };
  std::unique_ptr<TVariableSlot[], TFree> Slots;
  bool Written = false;
};

inline constexpr int32_t kBlockValueCount = 300;

// The hash of the table of array names, which takes views of names as keys.
struct TArrayNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return VariableNameHash(name); }
};

struct TProgramUnit {
  std::string Name;                // as written; the main program is "Main"
  std::string UpperName;           // the search key
  uint8_t FromLibrary = 0;         // survives the reset, except at exit
  // A library unit's file and help file (empty when the file has none).
  std::string LibraryFile;
  std::string HelpFile;
  uint8_t SolvedSeparately = 0;    // solved as a problem of its own
  uint8_t IsSubprogram = 0;        // 1 SUBPROGRAM, 0 MODULE
  int16_t UnitNumber = 0;          // its position in ProgramUnitList (0: main)
  int16_t CallerUnit = 0;          // the unit whose CALL made this instance
  int16_t ParameterCount = 0;
  std::string CallerName;          // the calling program shown with the unit
  bool HasEquations = false;

  EquationPtr FirstEquation;
  // The equation appended last while compiling, or being evaluated while
  // solving: the one an error report highlights.
  TEquationRecord* LastEquation = nullptr;

  int16_t CallCount = 0;           // CALL statements that call the unit
  // The text of each CALL of a Module as written, by call number from 1,
  // for the Solution window's headers and its copied text.
  std::vector<std::string> CallTexts;
  const std::string& CallText(int32_t call) const {
    static const std::string none;
    return call >= 1 && static_cast<std::size_t>(call) <= CallTexts.size()
               ? CallTexts[static_cast<std::size_t>(call - 1)]
               : none;
  }

  // Variable i is Variables[i - 1].
  std::vector<std::unique_ptr<TVariableRecord>> Variables;
  // The variables by name.
  TVariableHashTable VariableHash;
  // Indices of the variables that appear in equations, in order of first
  // appearance (the display order).
  std::vector<int16_t> ListedOrder;
  // Indices of the used variables; a variable's order is its position here.
  std::vector<int16_t> UnknownOrder;
  // Upper-case array name to the index of an element met before, so that a
  // new element finds its array's units without a scan. Looked up by a view
  // of the element's name, without a copy.
  std::unordered_map<std::string, int16_t, TArrayNameHash, std::equal_to<>> ArrayElementIndex;
  // The entry of ArrayElementIndex met last (nullptr: none), which the
  // elements of one array, mostly made one after another, find without a
  // look-up. Emptying the table forgets it.
  std::pair<const std::string, int16_t>* LastArrayEntry = nullptr;

  std::array<Extended, kBlockValueCount> BlockValues;  // per block, for the solver
  uint8_t InUse = 0;               // the unit occurs in the text being compiled
  std::array<TIntegrationVariable, kIntegrationSlots> IntegrationVariables;
  int32_t IntegrationCount = 0;
  uint8_t ComplexMode = 0;
  uint8_t Private = 0;             // $PRIVATE in a Module or Subprogram
  // The variables $COMMON linked to the main program in this compile.
  std::vector<int16_t> CommonVariables;
  // The unit's parameter list.
  CallRecordPtr CallRecord;
  // The header as written (a SUBPROGRAM's begins with MODULE) and the
  // parameters it names: variable indexes, inputs then outputs.
  std::string HeaderText;
  uint8_t HasOutputs = 0;          // a colon separates inputs from outputs
  int16_t InputCount = 0;
  int16_t OutputCount = 0;
  std::vector<int16_t> Parameters;
  std::vector<int16_t> Outputs;
  uint8_t Closed = 0;              // its END was read in this compile
  uint8_t CountMismatch = 0;       // its END found message 251
  // The main-program variables that a solve of the unit reads: the sources
  // of its $COMMON variables and of those of the routines and units its
  // equations call. Found at the first solve after a compile.
  std::vector<int16_t> GlobalReads;
  bool GlobalReadsKnown = false;
  // A SUBPROGRAM's last solve: its inputs then its outputs, and the values
  // of its GlobalReads; empty until a solve of this compile succeeded.
  std::vector<Extended> SavedCallValues;
  std::vector<Extended> SavedCommonValues;
  std::vector<std::string> SavedWarnings;  // the warnings that solve raised
  // As a routine's (model/routines.h): found with GlobalReads, through its
  // calls too.
  bool ReadsTableRun = false;
  bool ReadsTables = false;
  bool DrawsRandom = false;
  uint64_t SavedTableChanges = 0;
  // The names variable information files gave the unit (upper case), until
  // a compile of the whole text has seen whether its equations use them.
  std::map<std::string, TVarInfoEntry, std::less<>> VarInfoEntries;
  // The main program's variables whose guess the user gave (a variable
  // information line, the dialog, a macro) before a compile made the links
  // that carry it to a unit called once.
  std::vector<int16_t> GivenGuesses;

  TProgramUnit() { BlockValues.fill(EmptyValue); }

  int32_t VariableCount() const { return static_cast<int32_t>(Variables.size()); }
  int32_t ListedCount() const { return static_cast<int32_t>(ListedOrder.size()); }
  int32_t UnknownCount() const { return static_cast<int32_t>(UnknownOrder.size()); }
  // Variable by 1-based index.
  TVariableRecord& Variable(int32_t index) { return *Variables[index - 1]; }
  const TVariableRecord& Variable(int32_t index) const { return *Variables[index - 1]; }
};

struct TModel {
  // In creation order; entry 0 is always the main program.
  std::vector<std::unique_ptr<TProgramUnit>> ProgramUnitList;
  TProgramUnit* MainProgramUnit = nullptr;
  // The unit being compiled, solved or shown.
  TProgramUnit* CurrentProgramUnit = nullptr;
};

extern TModel Model;

// The slot of the unit's table that holds an upper-case name of this hash,
// or the free slot where it would go (0 only when no slot is free). Every
// reference of every equation searches here: kept in line.
[[gnu::always_inline]] inline int32_t VariableSlotOf(const TProgramUnit& unit, std::string_view upperName,
                                                     uint32_t hash) {
  const uint16_t tag = VariableNameTag(hash);
  // Not "slots": a window's file sees that word as Qt's.
  const TVariableSlot* table = unit.VariableHash.Data();
  const int32_t count = unit.VariableCount();
  int32_t slot = FirstVariableSlot(hash, kVariableHashSize);
  for (int32_t probes = 0; probes < kVariableHashSize; ++probes) {
    const TVariableSlot entry = table[slot];
    if (entry.Index == 0) return slot;
    if (entry.Tag == tag && entry.Index > 0 && entry.Index <= count) {
      const std::string& stored = unit.Variable(entry.Index).UpperName;
      if (stored.size() == upperName.size() && SameBytes(stored.data(), upperName.data(), upperName.size()))
        return slot;
    }
    slot = slot == kVariableHashSize ? 1 : slot + 1;
  }
  return 0;
}

// The main program's variable by 1-based index; nullptr outside the range
// or without a main program.
TVariableRecord* MainVariable(int32_t index);

// Appends a new unit with its starting values; it is not named yet.
TProgramUnit* NewProgramUnit();

// Makes a fresh list holding only the main program, current and main.
void CreateMainProgramUnit();

// The MODULE or SUBPROGRAM unit of this name (never the main program),
// created when there is none.
TProgramUnit* FindOrCreateProgramUnit(std::string_view name);

// Disposes every variable of the unit.
void ClearUnitVariables(TProgramUnit& unit);

// Disposes a unit and empties its list entry.
void DisposeProgramUnit(std::unique_ptr<TProgramUnit>& unit);
// Disposes every unit but the main program that is not from a library
// (every one at exit) and packs the list.
void PurgeProgramUnits();

// Empties every Module and Subprogram, not from a library, whose header the
// compile did not meet: it keeps no equations, variables or calls, and no
// name by which a statement could find it. Units keep their numbers, which
// the compiled equations and the names of a Module's variables in the main
// program hold, so an emptied unit stays in the list but for those at its end.
void DropUnitsNotInText();

// Disposes a unit's compiled equations.
void DisposeUnitEquations(TProgramUnit& unit);

// Keeps the comments the user moved for the next compile and empties the list.
void SaveFormatOffsets();

// Whether the reset of a model disposes the unit: every unit not from a
// library, and every unit at exit.
bool DisposedByReset(const TProgramUnit& unit);

// A cancelled calculation highlights no equation: forgets the current
// unit's last equation.
void ForgetLastEquation();

}  // namespace kyv
