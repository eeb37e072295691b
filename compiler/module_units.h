// MODULE and SUBPROGRAM units: the header opens a program unit of its own,
// whose equations are compiled into it until END, which settles the unit's
// inputs and outputs and checks its counts.
#pragma once

#include <string>

namespace kyv {

// A MODULE or SUBPROGRAM header, or the END of an open unit; false for any
// other statement.
bool BeginModule(std::string& statement);

// After the text: a unit or routine still open is message 30.
void CheckUnitsAtEnd();

// After the text: hands the main program's reusable records back when the
// compile stopped inside a unit's body.
void DisposeOpenUnit();

}  // namespace kyv
