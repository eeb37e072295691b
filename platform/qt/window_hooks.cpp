// The instances of the hooks through which the main window reaches the others.

#include "platform/qt/window_hooks.h"

namespace kyv {

TCalculationHooks CalculationHooks;
TPreferencesHooks PreferencesHooks;

}  // namespace kyv
