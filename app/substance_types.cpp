#include "app/substance_types.h"

#include "compiler/substance_factory.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/idealgas/ideal_gas.h"

namespace kyv {

namespace {
constexpr int32_t kAirIndex = 1;
}  // namespace

void InstallSubstanceTypes() {
  ResetSubstanceContext();
  RegisterSubstanceType(kAirIndex, {&MakeAir, &FreeIdealGas});
}

}  // namespace kyv
