// The last pass of a block that Newton's iteration leaves unsolved: steps
// confined to a trust region, each a dogleg between the Newton step and the
// steepest descent of the weighted sum of squared residuals.
#pragma once

#include <cstdint>

namespace kyv {

// Iterates the current block from the values its unknowns have now. Leaves
// Newton.BlockConverged set when the block's stop test holds; otherwise the
// unknowns are where the pass gave up, and an error may be pending.
void IterateBlockInTrustRegion(int32_t block);

}  // namespace kyv
