#include "core/automation_state.h"

namespace kyv {

TAutomationState Automation;

}  // namespace kyv
