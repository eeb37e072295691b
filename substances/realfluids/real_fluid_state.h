#pragma once
// State of the real-fluid families that the rest of the program resets.

#include "substances/basic/substance.h"

namespace kyv {

struct TRealFluidState {
  TLastState MartinHouLastState{};
};

extern TRealFluidState RealFluidState;

}  // namespace kyv
