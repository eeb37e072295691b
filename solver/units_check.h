// The units check of one compiled equation: it walks the postfix code as the
// evaluator does, carrying units instead of numbers, and stops at the first
// inconsistency. The outcome is the pending error state: CalcErrorCode 0 for
// no problem, 100 with the whole message in CalcErrorText for a unit
// problem, or the number of a message about unreadable units or malformed
// code. The equation and its variables are never changed.
#pragma once

#include <cstdint>

namespace kyv {

struct TEquationRecord;

// helpContext: what the messages carry (the Debug window passes 259, the
// Solution and Residuals windows 0). routine: 0 for an equation of a program
// unit, else the number of the Function or Procedure whose body holds it.
void CheckEquationUnits(TEquationRecord* equation, int32_t helpContext, int32_t routine);

}  // namespace kyv
