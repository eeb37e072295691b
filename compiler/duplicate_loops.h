// DUPLICATE index = first, last ... END: the enclosed lines are collected
// and, at the outermost END, compiled once per index value with the index
// names replaced by their values. One loop may nest in another.
#pragma once

#include <string>
#include <string_view>

namespace kyv {

// Takes a DUPLICATE header, a line inside an open loop or the END that
// closes one; false for any other line.
bool ExpandDuplicateLoop(std::string& line);

// A loop is still open after the last line (message 222).
bool DuplicateLoopOpen();

// Frees the loops of this compile.
void FreeDuplicateRecords();

// The name is the index of a loop being collected or expanded.
bool IsDuplicateIndex(std::string_view upperName);

}  // namespace kyv
