// What the Function Information dialog lists and the example calls it
// pastes: the units text of each property function in the current unit
// system, and the example of a built-in function, a property call or a
// library routine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/unit_system.h"

namespace kyv {

// The units of property function `index` (1 to 28, the table's order);
// "" for 0, AcentricFactor and any other index.
std::string PropFuncUnits(int32_t index, const TUnitSystem& units);

// A property function's line in the list: its name, a blank when the name is
// shorter than 16 characters, and its units.
std::string PropertyFunctionListText(int32_t index, const TUnitSystem& units);

// The Usage text of a built-in function (1 to 85).
std::string MathFunctionExample(int32_t index);

// A property call for substance `fluid` of the fluid table: the name, "(",
// the substance and the argument tail that suits the kind of substance;
// "not applicable" where the property does not apply to it.
std::string PropertyExample(int32_t property, int32_t fluid);

// The example of a library Function or Procedure from its stored header (in
// FUNCTION form): the text after "FUNCTION "; a Procedure gets its colon back
// at `colonPosition` (counted after the keyword and one blank) and "CALL " in
// front. Without a library file: "not available".
std::string LibraryRoutineExample(const std::string& header, int32_t colonPosition,
                                  int32_t outputCount, bool hasLibraryFile);

// A library Module or Subprogram: its stored "MODULE" header as a CALL.
std::string LibraryUnitExample(const std::string& header);

// An external routine as the dialog lists it: under the file of its library
// (without folder; empty for one built into the program), by name.
struct TExternalRoutineItem {
  std::string File;
  std::string Name;
  bool Procedure = false;
  int32_t Index = 0;  // in its list, from 0
};

// The loaded external functions and procedures, sorted by name followed by
// "F" or "P".
std::vector<TExternalRoutineItem> ExternalRoutineItems();

// Commas become the list separator (";" with a decimal comma).
std::string WithListSeparator(std::string example);

}  // namespace kyv
