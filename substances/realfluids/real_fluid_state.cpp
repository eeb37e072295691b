// The instance of the real-fluid families' state that the program resets.

#include "substances/realfluids/real_fluid_state.h"

#include "substances/basic/core/substance_context.h"

namespace kyv {

TRealFluidState RealFluidState{SubstanceContext.MartinHouLastState,
                               SubstanceContext.HighAccuracyLastState};

}  // namespace kyv
