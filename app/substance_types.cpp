// Enters every substance type of the property library into the substance
// factory at start-up.

#include "app/substance_types.h"

#include <utility>

#include "compiler/substance_factory.h"
#include "core/reference_states.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/idealgas/air_h2o.h"
#include "substances/basic/idealgas/builtin_gases.h"
#include "substances/basic/idealgas/ideal_gas.h"
#include "substances/basic/idealgas/user_ideal_gas.h"
#include "substances/basic/steam/steam_nbs.h"
#include "substances/basic/water/water_fluid.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"
#include "substances/realfluids/martinhou/r508b.h"
#include "substances/realfluids/highaccuracy/air_ha.h"
#include "substances/realfluids/highaccuracy/ammonia.h"
#include "substances/realfluids/highaccuracy/argon.h"
#include "substances/realfluids/highaccuracy/co2.h"
#include "substances/realfluids/highaccuracy/ethane.h"
#include "substances/realfluids/highaccuracy/helium.h"
#include "substances/realfluids/highaccuracy/methane.h"
#include "substances/realfluids/highaccuracy/nitrogen.h"
#include "substances/realfluids/highaccuracy/oxygen.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"

namespace kyv {

namespace {
// Binds fluid indices to pairs of functions, one that makes a substance object and one that frees
// it. InstallSubstanceTypes does the binding, taking single fluids and small groups from the
// constants here and larger families from index lists that their own modules supply.
// ServedByHighAccuracyType reads the same high-accuracy sources and is handed out through a hook,
// so registration and that answer agree as long as both walk the same lists.
constexpr int32_t kAirIndex = 1;
constexpr int32_t kAirH2OIndex = 2;
constexpr int32_t kSteamIndices[] = {26, 36, 42};  // Steam, Steam_NBS, R718
constexpr int32_t kWaterIndex = 30;
constexpr int32_t kIceIndex = 77;

// The reference-equation fluids; "R744" (43) is CarbonDioxide's own type.
const std::pair<int32_t, TSubstance* (*)(int32_t)> kReferenceFluids[] = {
    {28, &MakeNitrogen}, {29, &MakeCarbonDioxide}, {31, &MakeOxygen},
    {33, &MakeHelium},   {43, &MakeCarbonDioxide}, {48, &MakeEthane},
    {50, &MakeAmmoniaHA}, {51, &MakeMethane},      {59, &MakeArgon},
    {74, &MakeAirHA}};

// Every index served by a high-accuracy type, whichever kind the table gives.
bool ServedByHighAccuracyType(int32_t index) {
  // The three sources tested here are the ones InstallSubstanceTypes registers with
  // FreeHighAccuracyFluid; a new source has to be added in both places.
  if (index == kSteamIAPWSFluidNumber) return true;
  int32_t count = 0;
  const int32_t* tabulated = TabulatedHighAccuracyFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    if (tabulated[k] == index) return true;
  // Index 43, for example, matches the {43, &MakeCarbonDioxide} entry at the latest here, while an
  // index found in none of the sources falls through to false.
  for (const auto& entry : kReferenceFluids)
    if (entry.first == index) return true;
  return false;
}
}  // namespace

void InstallSubstanceTypes() {
  ResetSubstanceContext();
  RegisterSubstanceType(kAirIndex, {&MakeAir, &FreeIdealGas});
  RegisterSubstanceType(kAirH2OIndex, {&MakeAirH2O, &FreeIdealGas});
  int32_t count = 0;
  // The call fills count with the list's length. The same variable is reused for the later lists,
  // so each loop must finish before the next list is fetched.
  const int32_t* gases = BuiltInGasFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    RegisterSubstanceType(gases[k], {&MakeBuiltInIdealGas, &FreeIdealGas});
  RegisterSubstanceType(kWaterIndex, {&MakeWater, &FreeWater});
  for (int32_t index : kSteamIndices) RegisterSubstanceType(index, {&MakeSteamNBS, &FreeSteamNBS});
  const int32_t* martinHou = MartinHouFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    RegisterSubstanceType(martinHou[k], {&MakeMartinHouFluid, &FreeMartinHouFluid});
  // R508B has a maker of its own but shares the release function of the Martin-Hou family.
  RegisterSubstanceType(kR508BFluidIndex, {&MakeR508B, &FreeMartinHouFluid});
  // Ice is released by the steam function although its maker differs; the pair must stay matched
  // if either changes.
  RegisterSubstanceType(kIceIndex, {&MakeIce, &FreeSteamNBS});
  RegisterSubstanceType(kSteamIAPWSFluidNumber, {&MakeSteamIAPWS, &FreeHighAccuracyFluid});
  const int32_t* tabulated = TabulatedHighAccuracyFluidIndices(count);
  for (int32_t k = 0; k < count; ++k)
    RegisterSubstanceType(tabulated[k], {&MakeTabulatedHighAccuracyFluid, &FreeHighAccuracyFluid});
  // One entry added to kReferenceFluids is both registered here and recognised by
  // ServedByHighAccuracyType.
  for (const auto& [index, make] : kReferenceFluids)
    RegisterSubstanceType(index, {make, &FreeHighAccuracyFluid});
  HighAccuracySubstanceHook = &ServedByHighAccuracyType;
  // User-defined fluids have no fixed index here, so their two pairs are passed together,
  // Martin-Hou first and ideal gas second.
  RegisterUserSubstanceTypes({&MakeUserMartinHouFluid, &FreeMartinHouFluid},
                             {&MakeUserIdealGas, &FreeIdealGas});
}

}  // namespace kyv
