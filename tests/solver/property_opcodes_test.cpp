// Property calls at run time, on test substances registered for two fluids
// of the substance table: the value of each kind of call, the object that
// serves each call, and the rebinding of a substance named by a string
// variable.

#include <gtest/gtest.h>

#include <string>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "solver/evaluator.h"
#include "solver_fixture.h"
#include "substances/basic/substance.h"

namespace kyv {
namespace {

// Ideal-gas-like values that tell the two fluids and the inputs apart.
class TTestFluid : public TSubstance {
 public:
  explicit TTestFluid(Extended offset) : offset_(offset) {}
  static inline int Made = 0;
  Extended MolarMass() override { return 100 + offset_; }
  Extended Enthalpy(TPropertyInputs& in) override { return offset_ + in[0]; }
  Extended Volume(TPropertyInputs& in) override { return in[0] / in[1]; }
  Extended Viscosity(TPropertyInputs& in) override { return offset_ + 2 * in[0]; }
  Extended Cv(TPropertyInputs& in) override { return offset_ + 3 * in[0]; }
  Extended RelHum(TPropertyInputs& in) override { return in[0] * in[1] * in[2]; }

 private:
  Extended offset_;
};

TSubstance* MakeFirst(int32_t) {
  ++TTestFluid::Made;
  return new TTestFluid(1000);
}
TSubstance* MakeSecond(int32_t) {
  ++TTestFluid::Made;
  return new TTestFluid(2000);
}
void FreeFluid(TSubstance* s) { delete s; }

class PropertyOpcodeTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    RegisterSubstanceType(FluidIndex("R134A"), {&MakeFirst, &FreeFluid});
    RegisterSubstanceType(FluidIndex("WATER"), {&MakeSecond, &FreeFluid});
    RegisterSubstanceType(FluidIndex("AIRH2O"), {&MakeFirst, &FreeFluid});
    TTestFluid::Made = 0;
  }
  void TearDown() override {
    ClearSubstanceTypes();
    SolverTest::TearDown();
  }
  static int32_t FluidIndex(const std::string& upper) {
    for (int32_t k = 0; k <= PropertyTables.FluidCount; ++k)
      if (PropertyTables.FluidTable[k].UpperName == upper) return k;
    return -1;
  }
};

TEST_F(PropertyOpcodeTest, EachCallTakesItsInputsAndItsOwnObject) {
  Solve(
      "h1 = Enthalpy(R134a, T=5, P=2)\n"
      "h2 = Enthalpy(Water, T=7, P=2) + Enthalpy(R134a, T=9, P=2)\n"
      "v = Volume(R134a, T=6, P=3)\n"
      "rho = Density(R134a, T=6, P=3)\n"
      "mu = Viscosity(Water, T=4, P=1)\n"
      "cvv = Cv(R134a, T=4, P=1)\n"
      "m = MolarMass(Water)\n"
      "phi = RelHum(AirH2O, T=2, w=3, P=5)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  EXPECT_EQ(Value("h1"), 1005);
  // Two calls of one opcode, evaluated with their objects in chain order.
  EXPECT_EQ(Value("h2"), 2007 + 1009);
  EXPECT_EQ(Value("v"), 2);
  // Density is the reciprocal of the volume the same object gives.
  EXPECT_EQ(Value("rho"), 0.5);
  EXPECT_EQ(Value("mu"), 2008);
  EXPECT_EQ(Value("cvv"), 1012);
  EXPECT_EQ(Value("m"), 2100);
  EXPECT_EQ(Value("phi"), 30);
}

TEST_F(PropertyOpcodeTest, StringVariableRebindsOncePerChangeOfItsValue) {
  Solve("F$ = 'R134a'\nh = Enthalpy(F$, T=5, P=2)\nm = MolarMass(F$)\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  EXPECT_EQ(Value("h"), 1005);
  EXPECT_EQ(Value("m"), 1100);
  // One object per call, though the first pass evaluated each several times.
  EXPECT_EQ(TTestFluid::Made, 2);

  TEquationRecord* e = EquationWithText("h=Enthalpy(F$,T=5,P=2)");
  ASSERT_NE(e, nullptr);
  Var("F$")->Value = StoreStringValue("Water");
  EXPECT_EQ(EvaluateEquation(*e, 0), 1005 - 2005);
  EXPECT_EQ(EvaluateEquation(*e, 0), 1005 - 2005);
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  EXPECT_EQ(TTestFluid::Made, 3);
}

TEST_F(PropertyOpcodeTest, UnknownSubstanceNameGivesMessage29) {
  Solve("F$ = 'Kryptonite'\nh = Enthalpy(F$, T=5, P=2)\n");
  EXPECT_EQ(Err.CalcErrorCode, 29);
  EXPECT_EQ(GetMessageText(29), "KRYPTONITE is not a recognized substance name.");
}

}  // namespace
}  // namespace kyv
