// The JANAF data procedure: cp, h and s of a gas at a temperature from the
// NASA seven-coefficient polynomials stored in "JANAF.DLP" of the current
// folder. The procedure of that name in the user library is served here;
// its shared object only lists the name.
#pragma once

#include <cstdint>

namespace kyv {

inline constexpr int32_t kJanafRecordSize = 149;

// `text` (256 bytes) carries the substance name in and the message out, empty
// on success; mode -1 asks for the usage text. Outputs cp, h, s per kmol
// (R = 8.314), T in kelvin.
void CallJanafProcedure(char* text, int32_t mode, const double* inputs, int32_t inputCount,
                        double* outputs, int32_t outputCount);

}  // namespace kyv
