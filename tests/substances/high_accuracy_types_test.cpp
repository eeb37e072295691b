// The high-accuracy fluid types as the factory makes them: the critical
// point in the user's units, form codes the transport sets can read, the
// second derivatives the derived properties take and the phase of
// compressed liquids.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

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
    BuildPropertyTables();  // other tests of the program leave tables of their own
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

// Every high-accuracy fluid the factory makes, with its table index.
std::vector<std::pair<int32_t, SubstancePtr>> AllFluids() {
  std::vector<std::pair<int32_t, SubstancePtr>> fluids;
  for (int32_t i = 1; i <= PropertyTables.FluidCount; ++i) {
    if (PropertyTables.FluidTable[i].Kind != kFluidHighAccuracy) continue;
    SubstancePtr object = CreateFluidObject(i);
    if (dynamic_cast<THighAccuracyFluid*>(object.get())) fluids.emplace_back(i, std::move(object));
  }
  return fluids;
}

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

// The second derivatives of each fluid's AllParts are those of its own first
// derivatives (and these of its values): a fluid whose evaluator left one
// out, or got one wrong, would give wrong cp, cv and speeds of sound.
TEST_F(HighAccuracyTypes, AllPartsAreConsistentDerivatives) {
  const auto fluids = AllFluids();
  ASSERT_GE(fluids.size(), 30u);
  for (const auto& [index, object] : fluids) {
    auto& f = dynamic_cast<THighAccuracyFluid&>(*object);
    for (Extended tau : {0.8L, 1.5L, 2.5L}) {
      for (Extended delta : {0.02L, 0.6L, 2.2L}) {
        TPhiResult i, r, iT1, iT0, rT1, rT0, iD, rD1, rD0;
        const Extended h = 1e-6L;
        f.AllParts(tau, delta, i, r);
        f.AllParts(tau * (1 + h), delta, iT1, rT1);
        f.AllParts(tau * (1 - h), delta, iT0, rT0);
        f.AllParts(tau, delta * (1 + h), iD, rD1);
        f.AllParts(tau, delta * (1 - h), iD, rD0);
        const Extended dt = 2 * h * tau, dd = 2 * h * delta;
        const struct {
          const char* what;
          Extended analytic, difference;
        } checks[] = {
            {"phi0_tau", i.T, (iT1.Value - iT0.Value) / dt},
            {"phi0_tautau", i.TT, (iT1.T - iT0.T) / dt},
            {"phir_delta", r.D, (rD1.Value - rD0.Value) / dd},
            {"phir_tau", r.T, (rT1.Value - rT0.Value) / dt},
            {"phir_deltadelta", r.DD, (rD1.D - rD0.D) / dd},
            {"phir_tautau", r.TT, (rT1.T - rT0.T) / dt},
            {"phir_deltatau", r.DT, (rT1.D - rT0.D) / dt},
        };
        for (const auto& c : checks)
          EXPECT_NEAR(static_cast<double>(c.analytic), static_cast<double>(c.difference),
                      1e-6 * (1 + std::fabs(static_cast<double>(c.difference))))
              << PropertyTables.FluidTable[index].Name << " " << c.what << " tau " << static_cast<double>(tau)
              << " delta " << static_cast<double>(delta);
      }
    }
  }
}

// Below the critical temperature a pressure above the saturation pressure is
// a liquid and one below it a vapour, also just off the line and above the
// critical pressure, where the density may lie on either side of the
// ancillary liquid density.
TEST_F(HighAccuracyTypes, QualityOfSinglePhaseStatesFollowsTheSaturationPressure) {
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;  // K, kPa
  PropertyUnits.PropertyUnitConversion = true;
  for (const auto& [index, object] : AllFluids()) {
    auto& f = dynamic_cast<THighAccuracyFluid&>(*object);
    const std::string name = PropertyTables.FluidTable[index].Name;
    auto get = [&](Extended (THighAccuracyFluid::*getter)(TPropertyInputs&), int32_t code2,
                   Extended T, Extended second) {
      f.InputCount = 2;
      f.InputCodes = {1, code2, 0};
      TPropertyInputs in{T, second, 0};
      ClearError();
      const Extended value = (f.*getter)(in);
      EXPECT_LE(Err.CalcErrorCode, 0) << name << " T " << static_cast<double>(T);
      return value;
    };
    for (Extended fraction : {0.2L, 0.5L, 0.8L, 0.95L}) {
      const Extended T =
          f.MinTemperature + fraction * (f.CritTemperature - f.MinTemperature);
      const Extended bubble = get(&THighAccuracyFluid::Pressure, 7, T, 0);
      const Extended dew = get(&THighAccuracyFluid::Pressure, 7, T, 1);
      for (Extended P : {1.02L * bubble, 3 * bubble, 2 * f.CritPressure}) {
        if (P > f.MaxPressure) continue;
        EXPECT_EQ(get(&THighAccuracyFluid::Quality, 2, T, P), -100)
            << name << " T " << static_cast<double>(T) << " P " << static_cast<double>(P);
      }
      if (0.98L * dew > 1e-6L) {
        EXPECT_EQ(get(&THighAccuracyFluid::Quality, 2, T, 0.98L * dew), 100)
            << name << " T " << static_cast<double>(T) << " P " << static_cast<double>(0.98L * dew);
      }
    }
  }
}

}  // namespace
}  // namespace kyv
