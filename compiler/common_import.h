// Values from outside the equations at compile time: $COMMON links a unit's
// variables to the main program's, $IMPORT reads values from a file or the
// clipboard, and the Diagram's input fields and drop-down lines.
#pragma once

#include <string>

namespace kyv {

// A "$COMMON" statement of a Module, Subprogram, Function or Procedure.
bool HandleCommonStatement(std::string& statement);

// The arguments of "$IMPORT source item item ...".
void ImportValues(const std::string& arguments);

// Fixes the variables of the Diagram's input fields and queues the
// statements of the selected drop-down lines; message 177 on a variable set
// twice.
void ApplyDiagramInputs();

}  // namespace kyv
