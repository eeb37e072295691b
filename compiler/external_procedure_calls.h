// CALL of a procedure of the user's external libraries: one equation per
// output, each reading that output of one run of the routine.
#pragma once

#include <string>
#include <vector>

#include "compiler/infix_to_postfix.h"

namespace kyv {

// True when a loaded external procedure has this upper-case name.
bool IsExternalProcedureName(const std::string& upperName);

// Adds the built-in external procedure KYVREFP6 to the list; installed by
// the user library, called when a model first names it.
extern void (*RegisterBuiltInProcedure)();

// Compiles "CALL name(inputs : outputs)" for the external procedure `upperName`.
void CompileExternalProcedureCall(const std::string& upperName,
                                  const std::vector<std::string>& inputs,
                                  const std::vector<std::string>& outputs, bool hasColon);

// The recognizer of the procedure's name in the equations that a CALL wrote.
bool CompileExternalProcedureName(TNameOperand& name);

}  // namespace kyv
