// Finding variables by name, reading string variables, setting guess values
// and the report of the numbers of equations and variables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/kyv_types.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "model/variable_record.h"

namespace kyv {

// The slot of a unit's hash table that holds an upper-case name, or the free
// slot where it would go (0 only when the table has no free slot left).
int32_t FindVariableSlot(const TProgramUnit& unit, std::string_view upperName);
// The same in the current program unit.
int32_t FindVariableSlot(std::string_view upperName);

// The index of the current unit's variable of this name, 0 when there is
// none. In a MODULE or SUBPROGRAM a variable named like the unit also leaves
// message 253.
int32_t FindVariableIndex(std::string_view name);
// The same, also giving the slot that holds the name or, when there is no
// such variable, the free slot where it would go.
int32_t FindVariableIndex(std::string_view name, int32_t& slot);
// The same for a name already upper-cased and cut to 30 characters.
int32_t FindUpperVariableIndex(std::string_view upperName, int32_t& slot);
// The same, giving also the name's hash for entering it where it is missing.
// In line: every new name of a large model is looked for here.
[[gnu::always_inline]] inline int32_t FindUpperVariableIndex(std::string_view upperName, int32_t& slot,
                                                             uint32_t& hash);

// Message 253 when a MODULE's or SUBPROGRAM's name is spelled like the unit.
void NoteNamedLikeUnit(const TProgramUnit& unit, std::string_view upperName);

[[gnu::always_inline]] inline int32_t FindUpperVariableIndex(std::string_view upperName, int32_t& slot,
                                                             uint32_t& hash) {
  slot = 0;
  hash = VariableNameHash(upperName);
  TProgramUnit* unit = Model.CurrentProgramUnit;
  if (!unit) return 0;
  slot = VariableSlotOf(*unit, upperName, hash);
  const int32_t index = slot > 0 ? std::max<int32_t>(unit->VariableHash[slot], 0) : 0;
  if (unit != Model.MainProgramUnit) NoteNamedLikeUnit(*unit, upperName);
  return index;
}

// The main program's variable at the index `FindVariableIndex` gives for the
// name; nullptr when there is none.
TVariableRecord* MainVariableNamed(std::string_view name);

// The slot of routine n's local table that holds an upper-case name, or the
// free slot where it would go; 0 when the routine has no usable table (the
// caller then walks the locals).
int32_t FindRoutineVariableSlot(std::string_view upperName, int32_t routine);
int32_t FindRoutineVariableSlot(const TRoutineRecord& routine, std::string_view upperName);

// Makes the routine's table of locals by name from all its locals, with room
// to grow: a body that fills an array at run time enters each element.
void BuildRoutineNameTable(TRoutineRecord& routine);
// The routine's local of this upper-case name, or null.
TLocalVariableRecord* FindRoutineLocal(TRoutineRecord& routine, std::string_view upperName);
// Enters a local just appended to the routine's locals in its name table,
// growing the table while it is more than half full.
void EnterRoutineLocal(TRoutineRecord& routine, TLocalVariableRecord& local);

// Element `subscript` of the routine's one-dimensional array `base` (any
// case) as the body last found it, or null.
TLocalVariableRecord* KnownArrayElement(TRoutineRecord& routine, std::string_view base,
                                        int64_t subscript);
// Remembers that element `subscript` of array `base` is `local`. Subscripts
// far apart from the others are left to the name table.
void RememberArrayElement(TRoutineRecord& routine, std::string_view base, int64_t subscript,
                          TLocalVariableRecord& local);

// The text of a string variable of the current unit, else the name itself.
std::string ResolveStringVariable(std::string_view name);
// The same for a string variable of routine n (1-based); n = 0 is the form above.
std::string ResolveStringVariable(std::string_view name, int32_t routine);

// Routine n's variable of that name (cut to 30 characters, any case): its
// position among the routine's locals (1-based), 0 when absent; `index` and
// `value` get its local number and value.
int32_t FindSubprogramVariable(std::string_view name, int32_t routine, int32_t& index, Extended& value);

// The display form of a hidden name "@unit\rest": the unit's name, then the
// rest with its first "." shown as ": ".
std::string ExpandUnitPrefixedName(std::string_view name);

// The number of equations in the unit's chain.
int32_t CountUnitEquations(const TProgramUnit& unit);

// Copies the last values into the guesses of program unit n (1-based
// position in ProgramUnitList), or of every unit for -1. A value that was
// never computed leaves the guess alone.
void UpdateGuessValues(int32_t unit);

// A guess the user gives main-program variable k (a variable information
// line, the Variable Information dialog, a macro) is also the guess of every
// variable that a MODULE or SUBPROGRAM called once links to k. `linksKnown`:
// the links are those of the text as compiled, so the guess is carried at
// once; otherwise it waits for the end of the next compile.
void GiveMainGuess(int32_t k, bool linksKnown);
// Carries the guesses that wait to the linked variables and forgets them.
void CarryGivenGuesses();

// Gives variable k of the unit (every variable when k is out of range) the
// guess and limits of the default entry of its initial letter.
void ResetGuessesFromDefaults(TProgramUnit& unit, int32_t variable);
// The same for every unit that is in use and not from a library.
void ResetAllGuesses(int32_t variable);

// Takes variable k out of the current unit's order of unknowns.
void RemoveFromVariableOrder(int32_t variable);

}  // namespace kyv
