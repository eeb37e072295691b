#include "core/app_state.h"

namespace kyv {

TAppState AppState;

}  // namespace kyv
