// The vocabulary of built-in functions: for each name the opcode the
// compiler emits, the sub-code that selects one function among those sharing
// an opcode, the argument count it checks, a help context, an example call
// and a typesetting class. Built once at start-up, read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/kyv_types.h"

namespace kyv {

struct TBuiltInFunctionRecord {
  std::string Name;       // as listed; upper case except "Duplicate"
  std::string UpperName;  // the search key
  int32_t ArgCount = 0;   // > 0 a count, 0 no argument list, -2 variable
  int32_t HelpContext = 0;
  uint8_t Opcode = 0;
  int32_t SubCode = 0;
  std::string Usage;      // an example call (property records: the property code)
  Extended Value = 0;     // only PI
  int32_t Category = 0;   // typesetting class for the LaTeX report
};

inline constexpr int32_t kBuiltInFunctionCount = 85;
inline constexpr int32_t kVariableArgCount = -2;

struct TBuiltInFunctionTables {
  // Rows 1 to 85 (entry 0 unused), grouped by initial letter.
  std::vector<TBuiltInFunctionRecord> BuiltInFunctionTable;
  // Entry k (0 for A .. 25 for Z): the first row of that letter, or the next
  // row after it when the letter has none; entry 26 holds 0.
  std::array<uint8_t, 27> BuiltInFunctionIndex{};
  // The arguments UNITSYSTEM accepts, read by position.
  std::array<std::string, 14> UnitSystemKeywords;
};

extern TBuiltInFunctionTables BuiltInFunctions;

void BuildFunctionTable();

// The row of an identifier already in upper case, 0 when it is no built-in
// function. Only the rows of its initial letter are compared, exactly.
int32_t FindBuiltInFunction(std::string_view upperName);

const TBuiltInFunctionRecord& BuiltInFunction(int32_t index);

}  // namespace kyv
