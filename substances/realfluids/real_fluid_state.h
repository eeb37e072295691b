// State of the real-fluid families that the rest of the program resets.
#pragma once

#include "substances/basic/substance.h"

namespace kyv {

// The records live in the substance context with the other families'.
struct TRealFluidState {
  TLastState& MartinHouLastState;
  // The high-accuracy family's last state, owned by the fluid number of the
  // cached state; no owner when nothing is cached.
  TLastState& HighAccuracyLastState;
};

extern TRealFluidState RealFluidState;

}  // namespace kyv
