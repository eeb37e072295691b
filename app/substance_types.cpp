#include "app/substance_types.h"

#include "compiler/substance_factory.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/idealgas/air_h2o.h"
#include "substances/basic/idealgas/builtin_gases.h"
#include "substances/basic/idealgas/ideal_gas.h"
#include "substances/basic/idealgas/user_ideal_gas.h"
#include "substances/basic/steam/steam_nbs.h"
#include "substances/basic/water/water_fluid.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"

namespace kyv {

namespace {
constexpr int32_t kAirIndex = 1;
constexpr int32_t kAirH2OIndex = 2;
constexpr int32_t kSteamIndices[] = {26, 36, 42};  // Steam, Steam_NBS, R718
constexpr int32_t kWaterIndex = 30;
}  // namespace

void InstallSubstanceTypes() {
  ResetSubstanceContext();
  RegisterSubstanceType(kAirIndex, {&MakeAir, &FreeIdealGas});
  RegisterSubstanceType(kAirH2OIndex, {&MakeAirH2O, &FreeIdealGas});
  int32_t count = 0;
  const int32_t* gases = BuiltInGasFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    RegisterSubstanceType(gases[k], {&MakeBuiltInIdealGas, &FreeIdealGas});
  RegisterSubstanceType(kWaterIndex, {&MakeWater, &FreeWater});
  for (int32_t index : kSteamIndices) RegisterSubstanceType(index, {&MakeSteamNBS, &FreeSteamNBS});
  const int32_t* martinHou = MartinHouFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    RegisterSubstanceType(martinHou[k], {&MakeMartinHouFluid, &FreeMartinHouFluid});
  RegisterSubstanceType(kSteamIAPWSFluidNumber, {&MakeSteamIAPWS, &FreeHighAccuracyFluid});
  const int32_t* tabulated = TabulatedHighAccuracyFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    RegisterSubstanceType(tabulated[k], {&MakeTabulatedHighAccuracyFluid, &FreeHighAccuracyFluid});
  RegisterUserSubstanceTypes({&MakeUserMartinHouFluid, &FreeMartinHouFluid},
                             {&MakeUserIdealGas, &FreeIdealGas});
}

}  // namespace kyv
