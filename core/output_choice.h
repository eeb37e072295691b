// Whether a table or a plot is printed by the Print dialog and put into the
// report, kept in the item itself so that it goes with it, and the copy that
// a Cancel of a choosing dialog puts back.
#pragma once

#include <cstdint>

namespace kyv {

struct TOutputChoice {
  uint8_t Flag = 0;
  uint8_t Saved = 0;
};

}  // namespace kyv
