// The input-pair rules shared by the water families (Water and Steam): two
// inputs, different ones, neither the property asked for.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "core/message_ids.h"

namespace kyv {

// True when the pair may be solved; otherwise the error is left pending.
inline bool AcceptWaterPair(int32_t inputCount, int32_t outputCode, int32_t code1,
                            int32_t code2) {
  constexpr int32_t kContextTwoNeeded = 129;
  if (inputCount != 2) {
    Err.CalcErrorCode = code1 == 0 ? kErrPropertyIndicator : kErrTwoNeeded;
    Err.CalcErrorContext = kContextTwoNeeded;
    return false;
  }
  // The moist-air indicators index no state of water: never read them.
  if (code1 < 1 || code1 > 7 || code2 < 1 || code2 > 7) {
    Err.CalcErrorCode = kErrPropertyIndicator;
    Err.CalcErrorContext = kContextTwoNeeded;
    return false;
  }
  if (code1 == code2) {
    Err.CalcErrorCode = kErrSameInput;
    return false;
  }
  if (outputCode == code1 || outputCode == code2) {
    Err.CalcErrorCode = kErrOutputIsInput;
    Err.CalcErrorContext = kContextTwoNeeded;
    return false;
  }
  return true;
}

}  // namespace kyv
