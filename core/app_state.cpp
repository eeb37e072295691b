// The one instance of the process-wide application state that the engine reads.

#include "core/app_state.h"

namespace kyv {

TAppState AppState;

}  // namespace kyv
