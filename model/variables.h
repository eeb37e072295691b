// Creating and registering the variables of the current program unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text_letters.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_record.h"

namespace kyv {

// The index of a variable of the current program unit, created with its
// defaults when absent, and registered as used in this compile. 0 on failure
// (CalcErrorCode says why).
int32_t FindOrAddVariable(std::string_view name, int32_t textPosition);
// The same when the compiler already holds the name upper-cased
// (`upperName`, as long as `name`): the name is not upper-cased again.
int32_t FindOrAddVariable(std::string_view name, std::string_view upperName,
                          int32_t textPosition);
// The same, giving also the slot of the unit's name table that holds the
// name (0 where it holds none).
int32_t FindOrAddVariable(std::string_view name, std::string_view upperName,
                          int32_t textPosition, int32_t& slot);
// What FindOrAddVariable does for a name it finds, for a caller that knows
// the index already (a name met earlier in the same statement). In line:
// the compiler asks it for most references of a large model.
inline int32_t ReferToFoundVariable(int32_t index, std::string_view name, int32_t textPosition);

// Appends a new variable with the defaults of its initial letter; message 70
// beyond VariableLimit. Returns its index, 0 on failure.
int32_t AddVariable(std::string_view name);

// A name ending in "$", or an element of such an array, holds text.
bool IsStringVariableName(std::string_view name);

// The first use of a variable in this compile gives it the next order and a
// place in the display list; a given name becomes the spelling shown.
void AddToVariableOrder(int32_t index, std::string_view name);

// A variable whose limits come from other variables takes their current values.
void CopyLinkedLimits(TVariableRecord& variable);

// With "Display uniform case for variable names" on, rewrites the name
// written at a text position of the Equations window to the stored spelling:
// the compiler's RespellVariableName, installed at start-up.
extern void (*NormalizeVariableNameCase)(std::string_view storedName, int32_t textPosition);

inline int32_t ReferToFoundVariable(int32_t index, std::string_view name, int32_t textPosition) {
  TVariableRecord& variable = Model.CurrentProgramUnit->Variable(index);
  // Most references meet a variable already ordered in this compile, which
  // keeps its order and spelling: no call for them.
  if (Compile.FormattingOnly || variable.Order == 0)
    AddToVariableOrder(index, CutToCharacters(name, kNameLength));
  if (NormalizeVariableNameCase) NormalizeVariableNameCase(variable.Name, textPosition);
  return index;
}

}  // namespace kyv
