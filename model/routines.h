// User Functions and Procedures: their records, local variables and the
// table that numbers them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/kyv_types.h"
#include "model/equation_record.h"

namespace kyv {

// A local variable or parameter of a Function or Procedure body.
struct TLocalVariableRecord {
  std::string Name;
  std::string UpperName;            // the search key
  Extended Value = 0;
  std::string Units;
  uint8_t FormatStyle = 3;
  uint8_t Digits = 4;
  int16_t Attributes = 1;
  int32_t LocalNumber = 0;          // negative: a main-program variable brought in
  int32_t State = 0;                // -1 once fixed while compiling
  int32_t RoutineNumber = 0;
  uint8_t IsString = 0;
  uint8_t UserFormat = 0;           // the user set the display format
  uint8_t Selected = 0;             // selected in the Solution window
  TRect Rect;
  uint8_t UnitsSet = 0;             // the user typed its units
  // A kept setting of a routine the text no longer holds: it comes back with
  // the routine, but a model file does not carry it.
  uint8_t OfRemovedRoutine = 0;
};

using LocalVariablePtr = std::unique_ptr<TLocalVariableRecord>;

// The elements of one array of a routine's body that the body found through
// a run-time subscript, by subscript: element Low + i is Locals[i] (null until
// found). A loop over the array then finds each element without building and
// hashing its name.
struct TArrayElementSlots {
  std::string UpperBase;  // the array's name without its subscript
  int64_t Low = 0;
  int64_t Found = 0;  // non-null entries
  std::vector<TLocalVariableRecord*> Locals;
};

struct TRoutineRecord {
  std::string Name;
  std::string UpperName;            // the search key
  std::string HeaderText;
  // Where the header stands in the text of the current compile.
  int32_t HeaderStart = 0;
  int32_t HeaderEnd = 0;
  EquationPtr Body;                 // the first body statement
  // The routine's own name (local 0), the parameters, then the body's locals.
  std::vector<LocalVariablePtr> Locals;
  std::vector<LocalVariablePtr> SavedLocals;  // the locals after the last run
  std::vector<std::string> SavedWarnings;     // the warnings the last run raised
  int32_t InputCount = 0;
  int32_t OutputCount = 0;          // 0 for a Function
  // A Procedure's header is kept in Function form: where its colon stood,
  // counted from 1 after "FUNCTION " (0: none).
  int32_t ColonPosition = 0;
  uint8_t ResultAssigned = 0;       // the body refers to the routine's own name
  uint8_t IsCalled = 0;             // an equation of the current compile calls it
  uint8_t IsLibrary = 0;
  // The text of the current compile holds its header; until the next compile
  // starts, the text of the last one did.
  uint8_t InCurrentText = 0;
  // A library routine's file and help file ("$" when the file has none).
  std::string LibraryFile;
  std::string HelpFile;
  uint8_t Private = 0;              // $PRIVATE in its body
  uint8_t UsesCommon = 0;           // $COMMON in its body
  // Locals by local number, and the open-addressing table of their upper-case
  // names (slots 1..HashSize, HashCount of them taken; see
  // FindRoutineVariableSlot).
  std::vector<TLocalVariableRecord*> LocalArray;
  std::vector<TLocalVariableRecord*> LocalHash;
  int32_t HashSize = 0;
  int32_t HashCount = 0;
  // One-dimensional arrays the body subscripts at run time; forgotten at
  // every compile, as the locals may then be made anew.
  std::vector<TArrayElementSlots> ArrayElements;
  CallRecordPtr CallTemplate;
  // The routine ran in the last solution: the Solution window offers its locals.
  uint8_t Evaluated = 0;
  // The main-program variables a run of its body reads, directly through
  // $COMMON or through the routines and units it calls; found at the first
  // solve after a compile. Their values at the last saved run.
  std::vector<int16_t> GlobalReads;
  bool GlobalReadsKnown = false;
  std::vector<Extended> SavedGlobalValues;
  // Found with GlobalReads, through the calls too: a run reads TABLERUN#
  // (every call runs the body), or table cells (the last run holds while
  // TRoutineState::TableChanges is what it was before that run).
  bool ReadsTableRun = false;
  bool ReadsTables = false;
  // A run draws from RANDOM: every call runs the body, for a new number.
  bool DrawsRandom = false;
  uint64_t SavedTableChanges = 0;
};

struct TRoutineState {
  // Routine n is RoutineTable[n - 1]; an entry is empty after its routine is disposed.
  std::vector<std::unique_ptr<TRoutineRecord>> RoutineTable;
  // Display settings of routine variables kept across compiles; each copy's
  // UpperName holds its routine's name.
  std::vector<TLocalVariableRecord> SavedLocalVariableFormats;
  // Counts the changes of table cells that a solve makes while the compiled
  // equations stand (a LOOKUP cell a body assigns, a lookup file read again
  // after it changed on disk); a compile forgets every remembered run anyway.
  uint64_t TableChanges = 0;
  // Library routines that a routine of the Equations window of the same name
  // took the place of: each comes back to its slot when that routine goes,
  // and at the start of every compile, until the text names it again.
  std::vector<std::unique_ptr<TRoutineRecord>> ShadowedLibraryRoutines;
  // In a compile, the routines of the window set aside for those: each takes
  // its slot again when the text meets its header, or goes at the end.
  std::vector<std::unique_ptr<TRoutineRecord>> WaitingWindowRoutines;
};

extern TRoutineState Routines;

inline constexpr int32_t RoutineLimit = 300;

// The number of argument groups (header parameters) that the inputs fill.
int32_t InputGroupCount(const TRoutineRecord& routine);

// Routine n (1-based), or null.
TRoutineRecord* Routine(int32_t n);
int32_t RoutineCount();

// A routine that equations may call: from a library, or defined by the text
// being compiled (by the last compile's text between compiles).
inline bool RoutineInText(const TRoutineRecord& routine) {
  return routine.IsLibrary || routine.InCurrentText;
}

// Disposes routine n, keeping the display settings its user set on locals.
void DisposeRoutine(int32_t n);
// Sets library routine n aside for the routine of the window of its name
// whose header the text meets: the slot gets that routine's record of the
// last compile (set aside at the start of this one), or is left empty for
// a new one.
void ShadowLibraryRoutine(int32_t n);
// At the start of a compile of the window's text: every library routine
// set aside takes its slot again, and the routine of the window that stood
// in for it waits for its header.
void BringBackLibraryRoutines();
// Disposes every routine, not from a library, whose header the compile did
// not meet; a library routine it stood in for takes its slot again. The
// other routines keep their numbers, which the compiled code holds: the
// emptied entries stay, but for those at the end of the table.
// allHeadersRead: the compile read every header of its text, so the kept
// settings of the disposed routines belong to no routine of the model.
void DropRoutinesNotInText(bool allHeadersRead);
// Disposes every routine that is not from a library (every one at exit),
// the library routines they stood in for taking their slots again, and
// moves the rest to the front in their order.
void PurgeRoutines();
// Frees the texts of routine n's body statements.
void FreeRoutineEquationTexts(int32_t n);

// Orders the table by upper-case name, after library files are loaded.
// Every routine number that compiled code, call records and locals hold is
// moved with its routine, so whatever was compiled keeps calling the routine
// it named.
void SortRoutineTable();

}  // namespace kyv
