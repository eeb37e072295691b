#include "platform/qt/window_hooks.h"

namespace kyv {

TCalculationHooks CalculationHooks;
TPreferencesHooks PreferencesHooks;

}  // namespace kyv
