#include "substances/basic/substance.h"

namespace kyv {

TSubstanceState SubstanceState;

}  // namespace kyv
