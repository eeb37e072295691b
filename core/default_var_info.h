// The default variable information: one entry per initial letter A to Z,
// from which a new variable takes its guess, limits, display format and units.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/kyv_types.h"

namespace kyv {

struct TDefaultVarInfo {
  Extended Guess = 1;
  Extended Lower = -InfiniteValue;
  Extended Upper = InfiniteValue;
  uint8_t DisplayStyle = 3;  // automatic
  int16_t Digits = 4;
  std::string Units;         // at most 30 characters

  static constexpr int kStoredSize = 64;  // 3 extended, byte, int16, String[30]
};

using TDefaultVarInfoTable = std::array<TDefaultVarInfo, 26>;

// Current table and the stored copy (written to the defaults file).
extern TDefaultVarInfoTable DefaultVarInfoTable;
extern TDefaultVarInfoTable StoredDefaultVarInfo;

// The entry for a name's initial letter (A to Z; any other initial uses A's).
const TDefaultVarInfo& DefaultVarInfoFor(char initial);

}  // namespace kyv
