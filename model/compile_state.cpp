// The one instance of the compiler state that lives from compile to compile.

#include "model/compile_state.h"

namespace kyv {

TCompileState Compile;

}  // namespace kyv
