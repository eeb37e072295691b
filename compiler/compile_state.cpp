#include "compiler/compile_state.h"

namespace kyv {

TCompileState Compile;

}  // namespace kyv
