// Flags that describe the statement being compiled, set by the callers of
// the equation compiler and read by the name and subscript readers.
#pragma once

#include <string>
#include <vector>

namespace kyv {

struct TStatementFlags {
  // A CALL statement's argument list is compiled: array ranges expand and a
  // name may begin with "@".
  bool CallArgumentList = false;
  // A user Function's argument list is compiled: array ranges expand.
  bool FunctionArgumentList = false;
  // The output variable of the CALL being compiled is a string.
  bool StringOutput = false;
  // The uncertainty analysis compiles the equations: a subscript variable
  // that is not fixed is named in its own message.
  bool UncertaintyCompile = false;
  // While one equation is checked: item 0 is its text, items 1, 2, ... the
  // contents of its quoted strings in order.
  std::vector<std::string> HiddenStrings;
};

extern TStatementFlags Statement;

}  // namespace kyv
