// Array index ranges in directive lists ($EXPORT, $INTEGRALTABLE, $COMMON,
// $IMPORT): items end at a blank or list separator outside brackets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyv {

// The 1-based position of the first blank or list separator outside square
// brackets; length + 1 when there is none.
int32_t FindTopLevelSeparator(std::string_view text);

// An array index bound: a whole number, or a variable fixed while compiling
// (its value rounded). Message 265 otherwise; a name not found gives 0.
int32_t IndexBoundValue(std::string_view text);

// The ranges of an index text (what follows '[', the ']' included), e.g.
// "1..2,3]". Leaves message 3 or 265 on failure.
void ParseIndexRanges(std::string text, int32_t& count, std::vector<int32_t>& lower,
                      std::vector<int32_t>& upper);

// The element names of an item "name[range, ...]", the last index running
// fastest; false with message 3, 265 or 266 (more than three ranges) set.
bool ExpandIndexRangeItem(const std::string& item, std::vector<std::string>& names);

}  // namespace kyv
