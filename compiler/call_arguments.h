// What the compile-time forms of function calls share: the argument list of
// a call found in the rewritten equation text, and the rewrite of the name
// into its opcode character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/infix_to_postfix.h"
#include "core/builtin_functions.h"

namespace kyv {

// The argument list of a call: its parentheses and each argument as
// [begin, end) in the text.
struct TCall {
  std::size_t Open = 0;
  std::size_t Close = 0;
  std::vector<std::pair<std::size_t, std::size_t>> Args;

  std::string Arg(const std::string& text, std::size_t i) const {
    return text.substr(Args[i].first, Args[i].second - Args[i].first);
  }
};

// Fills `call` from the "(" at `open`; separators count at the call's own
// depth, outside brackets and quotes. False when the list is not closed.
bool ScanCall(const std::string& text, std::size_t open, TCall& call);

// A number as the rewritten text writes it: a minus sign would read as an
// operator, so a negative number takes the unary-minus character.
std::string NumberText(int64_t value);

// The name becomes the opcode character, the sub-code (when there is one)
// the first argument; the scanner reads on at the opcode character.
void WriteOpcode(TNameOperand& name, int32_t opcode, int32_t subCode);

// Message 312 for a call of `f` with the wrong number of arguments.
void ArgumentCountError(const TBuiltInFunctionRecord& f);

// The next compile compiles the current equation anew instead of taking
// its record over.
void MarkNotReusable();

// The element names of an argument written with subscript ranges, "x[1..3]"
// or "b[1..2,1..2]": every range expands, the first outermost, so that a
// range stands for the product of its extents. Any other text stands for
// itself. The bounds are whole numbers, expressions of them or variables
// known while compiling; message 227 otherwise.
void ExpandRangeArgument(const std::string& argument, std::vector<std::string>& elements);

// The same for a parameter of a FUNCTION or PROCEDURE header, whose bounds
// are whole numbers: a lower bound that is none is message 34; an upper
// bound that is none ("x[1..n]") stands for 100 elements and sets
// `unbounded`, but only in a one-dimensional range (message 187).
void ExpandHeaderRange(const std::string& parameter, std::vector<std::string>& elements,
                       bool& unbounded);

}  // namespace kyv
