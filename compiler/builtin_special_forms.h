// Built-in functions whose arguments are resolved while compiling: ERROR and
// WARNING take their text out of the argument list, MIN, MAX, AVERAGE and
// the list form of SUM count their values, SUM and PRODUCT over an index are
// expanded term by term, UNITSYSTEM, CONVERTTEMP and UNCERTAINTY turn their
// names and units into codes. Like the plain calls, each ends as the
// function's opcode character followed by its rewritten argument list.
#pragma once

#include <string_view>

#include "compiler/infix_to_postfix.h"
#include "core/builtin_functions.h"

namespace kyv {

struct TBuiltInCallState {
  // An equation of the last compile (outside Check) calls UNCERTAINTY.
  bool UncertaintyUsed = false;
};

extern TBuiltInCallState BuiltInCalls;

// Compiles the call of built-in function `f` whose name the scanner has
// read. True when it took the call, also when it then set CalcErrorCode;
// false for the forms that other services compile (unit conversion, tables,
// lookups, integrals, routine array elements), so that the name goes on
// down the chain of recognizers.
bool CompileBuiltInSpecialForm(TNameOperand& name, const TBuiltInFunctionRecord& f);

}  // namespace kyv
