#include "substances/realfluids/real_fluid_state.h"

namespace kyv {

TRealFluidState RealFluidState;

}  // namespace kyv
