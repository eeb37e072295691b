#pragma once
// What $INTEGRALTABLE, $SAVELOOKUP and $EXPORT asked for, carried out after
// the compile and after each solution or table run, and the index-range
// reading they share with $COMMON and $IMPORT.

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

// Gives the named integration variable's slot its Integral table columns and
// output increment, and asks for the table window.
void SetUpIntegralTable();

// Writes one line of values per $EXPORT (run 0: after a single solve).
void RunExportDirective(int32_t run);

// Saves the Lookup tables the $SAVELOOKUP directives name.
void RunSaveLookupDirective();

// The Integral table window is built for `slot` (1-based) with the slot's
// columns; set by the table windows, unset without them.
extern void (*BuildIntegralTableWindow)(int32_t slot);

}  // namespace kyv
