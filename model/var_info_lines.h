// What a line of a variable information file (".VAR") gives a variable, kept
// on its unit while the variable does not exist yet: a text model has no
// variables until it is compiled. The file reader (results/) fills it; the
// variable's creation and the compile driver use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TProgramUnit;
struct TVariableRecord;

// The fields of one line that were read; a field that did not read ended the
// line there, and the fields before it still apply.
struct TVarInfoFields {
  bool HasStringValue = false;  // a string variable's text
  std::string StringValue;
  bool HasGuess = false;
  Extended Guess = 0;
  bool HasLower = false;
  Extended Lower = 0;
  bool HasUpper = false;
  Extended Upper = 0;
  int16_t Style = -1;   // -1: left as it is
  int16_t Digits = -1;  // -1: left as it is
  bool HasAttributes = false;
  int16_t Attributes = 1;
  bool HasUnits = false;
  std::string Units;
};

// A name a file gave the unit: its line waits for the variable while
// `Pending`, and after the compile says whether an equation used it.
struct TVarInfoEntry {
  std::string File;       // the file's name, for the report
  bool FromOpen = false;  // read with the model, not by an $INCLUDE of this compile
  bool Pending = false;   // no variable has taken the fields yet
  TVarInfoFields Fields;
};

// ctrlHeld: a guess or limit read no longer comes from another variable.
void ApplyVarInfoFields(TVariableRecord& v, const TVarInfoFields& fields, bool ctrlHeld);

// Gives a variable just created the line waiting for its name in its unit.
void TakePendingVarInfo(TProgramUnit& unit, TVariableRecord& v);

// At the start of a compile: the $INCLUDE lines of the last one are read again.
void ForgetIncludedVarInfo();

// After a compile of the whole text: a line for every name a file gave
// that no equation uses, and the names are let go.
void NoteUnusedVarInfo();

// The lines since the model was read or the list was last taken, for a run
// with nobody at the screen; taking them empties the list.
std::vector<std::string> TakeVarInfoNotes();
// Adds a line of the reading itself (characters a file could not give).
void AddVarInfoNote(const std::string& line);
void ClearVarInfoNotes();

}  // namespace kyv
