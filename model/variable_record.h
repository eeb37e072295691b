// One variable of a program unit. Variables are made by their first mention
// and keep their guess, limits, units and display format from compile to
// compile; their order is handed out afresh on first use in each compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/kyv_types.h"

namespace kyv {

inline constexpr int32_t VariableLimit = 10000;

// Display styles of a variable's format byte.
inline constexpr uint8_t kFormatHidden = 2;     // as the default table marks hidden variables
inline constexpr uint8_t kFormatAutomatic = 3;
inline constexpr uint8_t kFormatString = 4;

// The order of a variable fixed to a constant while compiling.
inline constexpr int16_t kOrderFixed = -1;

// The fields are grouped by size so that almost no padding falls between
// them (224 bytes; 240 when they stood in the order of their meaning, 160 kB
// more for 10,000 variables), the ones the compiler and the solver read for
// every unknown first, within 80 bytes.
struct TVariableRecord {
  // Pooled (model/variables.cpp): one allocation with its header for each
  // of 10,000 records was 160 KB more of a large model's peak.
  static void* operator new(std::size_t size);
  static void operator delete(void* record, std::size_t size) noexcept;

  TVariableRecord() = default;
  // A new variable's spelling and key, built in place: assigning them to
  // the empty strings cost a new variable twice as much.
  TVariableRecord(std::string_view name, std::string_view upperName) : Name(name), UpperName(upperName) {}

  Extended Value = EmptyValue;
  Extended Guess = 1;
  Extended Lower = -InfiniteValue;
  Extended Upper = InfiniteValue;
  // Position among the used variables of the current compile (1-based), which
  // is also the unknown number; 0 unused; kOrderFixed fixed while compiling.
  int16_t Order = 0;
  uint8_t Mark = 0;             // work mark of the solver
  uint8_t IsString = 0;
  // Variables whose values supply the guess and the limits; 0: the numbers above.
  int16_t GuessSource = 0;
  int16_t LowerSource = 0;
  int16_t UpperSource = 0;
  // A MODULE's variable and its copy in a caller name each other here; for a
  // MODULE or SUBPROGRAM variable, the main-program variable its CALL binds.
  int16_t Link = 0;
  int16_t ArrayMarker = -32766; // -32766: not marked as an array element
  int16_t ArrayNumber = 0;
  int16_t Attributes = 1;       // display attributes
  int16_t CommonSource = 0;     // a MODULE variable: the main-program variable it stands for
  int16_t Digits = 4;
  int16_t MeasuredOrder = -32760;
  int16_t Partner = 0;          // complex mode: the other part
  uint8_t Format = kFormatAutomatic;
  uint8_t UnitsTaken = 0;       // cleared when the units come from another variable
  uint8_t Relative = 0;         // uncertainty given relative
  uint8_t Part = 0;             // complex mode: 0 real part, 1 imaginary part
  // A string read from a model file, which keeps only its index into the
  // writing run's strings: not known here while the value is still 1 ("??").
  uint8_t TextNotKept = 0;
  // Made by a compile for display only (a DUPLICATE's line as written) and
  // not named by a compile of the model since: no variable of the model.
  uint8_t DisplayOnly = 0;
  TRect Rect;
  Extended Uncertainty = EmptyValue;
  std::string Name;             // as the user spelled it, at most 30 characters
  std::string Units;
  std::string UpperName;        // the key of the unit's hash table
};

// The rectangle a new variable starts with.
extern TRect DefaultVariableRect;

// A string variable whose text is not known until the next solve gives it
// one: a model file keeps only the index of a string that the equations
// compute, which means nothing to another run's strings. It shows nothing
// (not the "??" of a string never set) and a save writes back what the file
// held. A typed string is set again by the compile after opening.
inline bool StringNotYetSolved(const TVariableRecord& v) {
  return v.TextNotKept && v.IsString && v.Value == 1;
}

}  // namespace kyv
