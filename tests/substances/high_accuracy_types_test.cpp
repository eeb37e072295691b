// The high-accuracy fluid types as the factory makes them: the critical
// point in the user's units, and form codes the transport sets can read.

#include <gtest/gtest.h>

#include <cmath>

#include "app/substance_types.h"
#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/realfluids/highaccuracy/high_accuracy_fluid.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"

namespace kyv {
namespace {

class HighAccuracyTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    InstallSubstanceTypes();
    ClearError();
    saved_ = UnitSystem;
  }
  void TearDown() override {
    UnitSystem = saved_;
    PropertyUnits.PropertyUnitConversion = false;
  }
  TUnitSystem saved_;
};

// TCrit turns the property unit conversion on for the calls after it; VCrit
// on a molar basis is vc M in the user's volume unit; MolarMass is never
// converted.
TEST_F(HighAccuracyTypes, CriticalPointInTheUsersUnits) {
  SubstancePtr steam = CreateFluidObject(kSteamIAPWSFluidNumber);
  ASSERT_TRUE(steam);
  PropertyUnits.PropertyUnitConversion = false;
  UnitSystem = TUnitSystem{};  // C, kPa, mass
  EXPECT_NEAR(static_cast<double>(steam->TCrit()), 647.096 - 273.15, 1e-12);
  EXPECT_TRUE(PropertyUnits.PropertyUnitConversion);
  UnitSystem.PressureCode = 1;
  EXPECT_NEAR(static_cast<double>(steam->PCrit()), 220.64, 1e-12);
  UnitSystem.Molar = 1;
  EXPECT_NEAR(static_cast<double>(steam->VCrit()), 18.015268 / 322, 1e-15);
  UnitSystem.English = 1;
  EXPECT_EQ(steam->MolarMass(), 18.015268L);
}

// The viscosity form code carries the gas form in its tens and the liquid
// form in its units; a units digit of 5 or more would round into the tens
// and change the gas form.
TEST_F(HighAccuracyTypes, ViscosityFormCodesDecodeUnambiguously) {
  int fluids = 0;
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i) {
    if (PropertyTables.FluidTable[i].Kind != kFluidHighAccuracy) continue;
    SubstancePtr object = CreateFluidObject(i);
    auto* fluid = dynamic_cast<THighAccuracyFluid*>(object.get());
    if (!fluid) continue;
    ++fluids;
    EXPECT_EQ(fluid->FluidNumber, i);
    if (fluid->TransportSet == 0) continue;
    const Extended k = fluid->TransportCoef[13];
    EXPECT_LT(std::nearbyint(k) - 10 * std::trunc(std::nearbyint(k) / 10), 5) << i;
  }
  EXPECT_GE(fluids, 1);
}

}  // namespace
}  // namespace kyv
