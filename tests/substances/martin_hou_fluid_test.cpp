// The Martin-Hou fluid types: constants, derived and transport properties,
// surface tension and the refusals of the fluids without data.

#include <cmath>
#include <memory>

#include "core/property_units.h"
#include "substances/martin_hou_support.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"

namespace kyv {
namespace {

// Fluid-table indices.
constexpr int32_t kAmmonia = 3, kR11 = 15, kR14 = 20, kR500 = 23, kR134a = 19, kR717 = 41,
                  kR141b = 38, kR407C = 44, kR410A = 45, kR404A = 46, kR507A = 63, kPropane = 32,
                  kR290 = 39;

class MartinHouFluidTest : public MartinHouTest {
 protected:
  void SetUp() override {
    MartinHouTest::SetUp();
    PropertyUnits.PropertyUnitConversion = true;
  }
  void TearDown() override {
    PropertyUnits.PropertyUnitConversion = false;
    MartinHouTest::TearDown();
  }
  static std::unique_ptr<TMartinHouFluid> Make(int32_t index) {
    return std::unique_ptr<TMartinHouFluid>(static_cast<TMartinHouFluid*>(MakeMartinHouFluid(index)));
  }
  // Sets the object's inputs: (code, value) pairs.
  static TPropertyInputs Inputs(TSubstance& o, int32_t c1, Extended v1, int32_t c2 = 0,
                                Extended v2 = 0) {
    o.InputCount = c2 ? 2 : 1;
    o.InputCodes = {c1, c2, 0};
    return {v1, v2, 0};
  }
  static std::string Pending() { return GetMessageText(Err.CalcErrorCode); }
};

TEST_F(MartinHouFluidTest, Constants) {
  auto r134a = Make(kR134a);
  EXPECT_TRUE(Near(0.326773L, r134a->AcentricFactor(), 1e-6L));
  EXPECT_TRUE(Near(213.98L, r134a->TCrit(), 1e-9L));
  auto ammonia = Make(kAmmonia), r717 = Make(kR717);
  EXPECT_EQ(static_cast<double>(ammonia->MolarMass()), 17.031);
  EXPECT_EQ(static_cast<double>(r717->MolarMass()), 17.031);
  EXPECT_EQ(r717->Coefficients, ammonia->Coefficients);
}

// The fitted sets, ammonia and propane under both names and the five
// fluids fitted to reference tables: the saturated liquid at -40 F is
// their reference state, at compile time they check their inputs only.
TEST_F(MartinHouFluidTest, FittedFluidsStartFromTheirReferenceState) {
  for (int32_t index : {kAmmonia, kR717, kPropane, kR290, kR141b, kR407C, kR410A, kR404A, kR507A}) {
    auto fluid = Make(index);
    TPropertyInputs in = Inputs(*fluid, kMhT, -40, kMhX, 0);
    fluid->CheckOnly = true;
    ClearError();
    fluid->Enthalpy(in);
    EXPECT_EQ(Err.CalcErrorCode, 0) << index << " " << Pending();
    fluid->CheckOnly = false;
    ClearError();
    EXPECT_NEAR(static_cast<double>(fluid->Enthalpy(in)), 0, 1e-9) << index;
    EXPECT_NEAR(static_cast<double>(fluid->Entropy(in)), 0, 1e-12) << index;
    EXPECT_EQ(Err.CalcErrorCode, 0) << Pending();
  }
}

TEST_F(MartinHouFluidTest, SurfaceTension) {
  UnitSystem.English = 0;
  UnitSystem.AbsTemperature = 1;
  auto r134a = Make(kR134a);
  TPropertyInputs in = Inputs(*r134a, kMhT, 300);
  EXPECT_TRUE(Near(0.00784170L, r134a->SurfaceTension(in), 1e-6L));
  EXPECT_EQ(Err.CalcErrorCode, 0);
  in = Inputs(*r134a, kMhP, 300);
  r134a->SurfaceTension(in);
  EXPECT_EQ(Pending(), GetMessageText(136));
  EXPECT_EQ(Err.MessageArgs[0], "SurfaceTension");
  ClearError();
  auto r11 = Make(kR11);
  in = Inputs(*r11, kMhT, 300);
  r11->SurfaceTension(in);
  EXPECT_EQ(Pending(), "Surface tension data are not available for this substance.");
}

TEST_F(MartinHouFluidTest, TransportWithoutDataIsRefused) {
  auto r500 = Make(kR500);
  TPropertyInputs in = Inputs(*r500, kMhT, 100, kMhP, 20);  // vapour
  r500->Conductivity(in);
  EXPECT_EQ(Pending(), "Conductivity data are not available for this substance.");
  ClearError();
  auto r14 = Make(kR14);
  in = Inputs(*r14, kMhT, -200, kMhP, 100);  // liquid
  r14->Viscosity(in);
  EXPECT_EQ(Pending(), "Viscosity data are not available for this substance.");
}

TEST_F(MartinHouFluidTest, DerivedPropertiesRefuseTwoPhaseStates) {
  auto r134a = Make(kR134a);
  using Op = Extended (TMartinHouFluid::*)(TPropertyInputs&);
  const struct {
    Op Operation;
    const char* Name;
  } cases[] = {{&TMartinHouFluid::SpecHeat, "SpecHeat"},
               {&TMartinHouFluid::Cv, "Cv"},
               {&TMartinHouFluid::SoundSpeed, "SoundSpeed"},
               {&TMartinHouFluid::Viscosity, "Viscosity"},
               {&TMartinHouFluid::VolExpCoef, "VolExpCoef"}};
  for (const auto& c : cases) {
    ClearError();
    TPropertyInputs in = Inputs(*r134a, kMhT, 40, kMhX, 0.5L);
    EXPECT_EQ(((*r134a).*c.Operation)(in), -999);
    EXPECT_EQ(Err.CalcErrorCode, 214);
    EXPECT_EQ(Pending(), std::string(c.Name) + " can not be determined for a two-phase state with a quality of 0.5.");
  }
}

// cp is the slope of the enthalpy at constant pressure; transport values of
// R134a vapour and liquid lie where published tables put them.
TEST_F(MartinHouFluidTest, SpecificHeatAndTransport) {
  auto r134a = Make(kR134a);
  TPropertyInputs in = Inputs(*r134a, kMhT, 150, kMhP, 100);
  const Extended cp = r134a->SpecHeat(in);
  TPropertyInputs up = Inputs(*r134a, kMhT, 150.5L, kMhP, 100);
  const Extended h2 = r134a->Enthalpy(up);
  TPropertyInputs down = Inputs(*r134a, kMhT, 149.5L, kMhP, 100);
  const Extended h1 = r134a->Enthalpy(down);
  EXPECT_TRUE(Near((h2 - h1) / 1, cp, 1e-4L));
  EXPECT_EQ(in[0], 150);  // the inputs are the caller's again
  UnitSystem.English = 0;
  UnitSystem.AbsTemperature = 1;
  in = Inputs(*r134a, kMhT, 300, kMhP, 100);  // vapour at 1 bar
  EXPECT_NEAR(1.2e-5, static_cast<double>(r134a->Viscosity(in)), 0.1e-5);
  EXPECT_NEAR(0.0140, static_cast<double>(r134a->Conductivity(in)), 0.002);
  in = Inputs(*r134a, kMhT, 300, kMhX, 0);
  EXPECT_NEAR(0.000241, static_cast<double>(r134a->Viscosity(in)), 0.00005);
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// A liquid's volume from the density correlation sits where the equation's
// isotherm rises: no speed of sound there, while a vapour has one.
TEST_F(MartinHouFluidTest, SoundSpeed) {
  auto r134a = Make(kR134a);
  TPropertyInputs in = Inputs(*r134a, kMhT, 150, kMhP, 100);
  EXPECT_NEAR(529.17, static_cast<double>(r134a->SoundSpeed(in)), 0.01);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  in = Inputs(*r134a, kMhT, 40, kMhX, 0);
  EXPECT_EQ(r134a->SoundSpeed(in), -999);
  EXPECT_EQ(Pending(), "SoundSpeed data are not available for these conditions.");
}

// The fugacity divides by the absolute temperature whatever scale the user
// reads: F and R give the same value, below the pressure for a vapour.
TEST_F(MartinHouFluidTest, FugacityDoesNotDependOnTheTemperatureScale) {
  auto r134a = Make(kR134a);
  TPropertyInputs in = Inputs(*r134a, kMhT, 150, kMhP, 100);
  const Extended inF = r134a->Fugacity(in);
  UnitSystem.AbsTemperature = 1;
  in = Inputs(*r134a, kMhT, 609.67L, kMhP, 100);
  const Extended inR = r134a->Fugacity(in);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(Near(inR, inF, 1e-9L));
  EXPECT_GT(inF, 85);
  EXPECT_LT(inF, 100);
  EXPECT_EQ(r134a->InputCodes[1], kMhP);
}

}  // namespace
}  // namespace kyv
