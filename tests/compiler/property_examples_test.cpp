// The example calls that Function Information shows for each property and
// kind of substance: the catalogue holds an argument tail for each, and each
// makes a call the compiler takes as it stands, so that Paste never puts into
// the equations a text that is not one.

#include <gtest/gtest.h>

#include "app/substance_types.h"
#include "compiler/function_info.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "solver/solver_fixture.h"

namespace kyv {
namespace {

class PropertyExamplesTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    BuildPropertyTables();
    InstallSubstanceTypes();
  }
  static int32_t Fluid(const std::string& name) {
    for (int32_t k = 1; k <= PropertyTables.FluidCount; ++k)
      if (PropertyTables.FluidTable[k].Name == name) return k;
    ADD_FAILURE() << name;
    return 0;
  }
};

// Each argument tail, 1001 to 1048, is the tail of every property of its code
// for a kind of substance: the first property of each code calls it.
TEST_F(PropertyExamplesTest, EveryArgumentTailMakesACallTheCompilerTakes) {
  // An ideal gas, a real fluid of each family and moist air.
  for (const char* name : {"Air", "Steam", "R134a", "AirH2O"}) {
    const int32_t fluid = Fluid(name);
    int32_t calls = 0;
    for (int32_t code = 1; code <= 16; ++code) {
      int32_t p = 1;
      while (p <= kPropertyFunctionCount &&
             PropertyTables.PropertyFunctionTable[p].Usage != std::to_string(code))
        ++p;
      ASSERT_LE(p, kPropertyFunctionCount) << code;
      const std::string example = PropertyExample(p, fluid);
      SCOPED_TRACE(std::string(name) + ", code " + std::to_string(code) + ": " + example);
      ASSERT_NE(example, "not available");
      if (example == "not applicable") continue;
      ++calls;
      CompileOnly("x = " + example);
      EXPECT_LE(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
      ClearError();
    }
    // Most codes have a call for every kind of substance.
    EXPECT_GE(calls, 9) << name;
  }
}

TEST_F(PropertyExamplesTest, TheKindOfSubstanceChoosesTheArguments) {
  const int32_t enthalpy = 6, quality = 9, relHum = 16, molarMass = 1;
  struct Case {
    int32_t property;
    const char* fluid;
    const char* example;
  } cases[] = {
      {enthalpy, "Air", "ENTHALPY(Air,T=T1)"},
      {enthalpy, "Steam", "ENTHALPY(Steam,T=T1,P=P1)"},
      {enthalpy, "AirH2O", "ENTHALPY(AirH2O,T=T1,P=P1,w=w1)"},
      {quality, "Air", "not applicable"},
      {relHum, "R134a", "not applicable"},
      {molarMass, "R134a", "MOLARMASS(R134a)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PropertyExample(c.property, Fluid(c.fluid)), c.example) << c.fluid;
}

}  // namespace
}  // namespace kyv
