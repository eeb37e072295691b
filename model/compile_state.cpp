#include "model/compile_state.h"

namespace kyv {

TCompileState Compile;

}  // namespace kyv
