#include "core/unit_system.h"

namespace kyv {

TUnitSystem UnitSystem;
TUnitSystem DefaultUnitSystem;

}  // namespace kyv
