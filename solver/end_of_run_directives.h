// What $INTEGRALTABLE, $SAVELOOKUP and $EXPORT asked for, carried out after
// the compile and after each solution or table run, and the index-range
// reading they share with $COMMON and $IMPORT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/index_ranges.h"

namespace kyv {

// Gives the named integration variable's slot its Integral table columns and
// output increment, and asks for the table window.
void SetUpIntegralTable();

// Writes one line of values per $EXPORT (run 0: after a single solve).
void RunExportDirective(int32_t run);

// Saves the Lookup tables the $SAVELOOKUP directives name.
void RunSaveLookupDirective();

}  // namespace kyv
