// Property calls at run time, on test substances registered for two fluids
// of the substance table: the value of each kind of call, the object that
// serves each call, and the rebinding of a substance named by a string
// variable.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/string_values.h"
#include "core/text_helpers.h"
#include "solver/evaluator.h"
#include "solver_fixture.h"
#include "substances/basic/substance.h"

namespace kyv {
namespace {

// Ideal-gas-like values that tell the two fluids and the inputs apart.
class TTestFluid : public TSubstance {
 public:
  // The offset goes into most results, so a value tells which fluid's object served the call: 1000
  // from MakeFirst, 2000 from MakeSecond.
  explicit TTestFluid(Extended offset) : offset_(offset) {}
  // Counted by the two factories, not by the constructor, and shared by all tests, so SetUp has to
  // zero it.
  static inline int Made = 0;
  Extended Enthalpy(TPropertyInputs& in) override { return offset_ + in[0]; }
  // No offset here: T=6, P=3 gives exactly 2, and its reciprocal exactly 0.5, so both can be
  // compared without a tolerance.
  Extended Volume(TPropertyInputs& in) override { return in[0] / in[1]; }
  Extended DerivedProperty(TDerivedId id, TPropertyInputs& in) override {
    switch (id) {
      case TDerivedId::Viscosity:
        return offset_ + 2 * in[0];
      case TDerivedId::Cv:
        return offset_ + 3 * in[0];
      // The product needs all three inputs: 2 * 3 * 5 gives 30 only if each one arrives.
      case TDerivedId::RelHum:
        return in[0] * in[1] * in[2];
      default:
        return TSubstance::DerivedProperty(id, in);
    }
  }
  Extended ConstantProperty(TConstantId id) override {
    return id == TConstantId::MolarMass ? 100 + offset_ : TSubstance::ConstantProperty(id);
  }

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
// Pairs with the plain new in the factories. Deleting through the base pointer relies on
// TSubstance having a virtual destructor.
void FreeFluid(TSubstance* s) { delete s; }

class PropertyOpcodeTest : public testing::SolverTest {
 protected:
  // The order matters: FluidIndex searches the fluid table, so the table must be filled before any
  // type is registered.
  void SetUp() override {
    SolverTest::SetUp();
    // The tables are global and outlive a single test, hence they are built only when still empty.
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    RegisterSubstanceType(FluidIndex("R134A"), {&MakeFirst, &FreeFluid});
    RegisterSubstanceType(FluidIndex("WATER"), {&MakeSecond, &FreeFluid});
    RegisterSubstanceType(FluidIndex("AIRH2O"), {&MakeFirst, &FreeFluid});
    TTestFluid::Made = 0;
  }
  // Undoes SetUp in reverse, so the test factories are gone before the base fixture is taken down.
  void TearDown() override {
    ClearSubstanceTypes();
    SolverTest::TearDown();
  }
  // Row 0 holds no function, so the search starts at 1 and 0 can stand for a miss. ADD_FAILURE
  // does not stop the test; the caller goes on with row 0.
  static int32_t FunctionRow(const std::string& name) {
    const auto& table = PropertyTables.PropertyFunctionTable;
    for (int32_t i = 1; i < static_cast<int32_t>(table.size()); ++i)
      if (table[i].Name == UpperCase(name)) return i;
    ADD_FAILURE() << name << " is no property function";
    return 0;
  }
  // The name must already be in upper case, since it is compared as it stands. FluidCount is
  // itself a valid index, hence the inclusive bound.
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
  // 2000 + 2 * 4: the offset shows Water's object, the factor 2 the viscosity branch.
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

  // The lookup uses the equation's text without the blanks typed in the model.
  TEquationRecord* e = EquationWithText("h=Enthalpy(F$,T=5,P=2)");
  ASSERT_NE(e, nullptr);
  // Only the variable's value changes, with no new compile, so the next evaluation itself has to
  // notice the new name.
  Var("F$")->Value = StoreStringValue("Water");
  // The residual is left side minus right side: h still holds 1005 from the solve, while Water at
  // T=5 gives 2000 + 5.
  EXPECT_EQ(EvaluateEquation(*e, 0), 1005 - 2005);
  // The name is unchanged since the last evaluation, so the object just bound must serve again.
  EXPECT_EQ(EvaluateEquation(*e, 0), 1005 - 2005);
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  // Two objects from the solve plus one for Water. The MolarMass equation is not evaluated again,
  // so its call makes no new object.
  EXPECT_EQ(TTestFluid::Made, 3);
}

// Answers each operation with a number of its own and notes which operation
// the compile-time check called.
class TOperationFluid : public TSubstance {
 public:
  // Static because the objects are made by the factory, out of the test's reach. It keeps its
  // entries until a test clears it.
  static inline std::vector<std::string> Checked;
#define KYV_STATE_OPERATION(name, number) \
  Extended name(TPropertyInputs&) override { return Answer(#name, number); }
  KYV_STATE_OPERATION(Temperature, 1)
  KYV_STATE_OPERATION(Pressure, 2)
  KYV_STATE_OPERATION(Enthalpy, 3)
  KYV_STATE_OPERATION(IntEnergy, 4)
  KYV_STATE_OPERATION(Entropy, 5)
  KYV_STATE_OPERATION(Volume, 6)
  KYV_STATE_OPERATION(Quality, 7)
#undef KYV_STATE_OPERATION
  // In the order of TDerivedId and TConstantId.
  Extended DerivedProperty(TDerivedId id, TPropertyInputs&) override {
    // Indexed by the enum value, so a new id needs its entry at the same place. The numbers follow
    // the test's case list instead, which is why they jump.
    static constexpr std::pair<const char*, int> kAnswers[] = {
        {"SpecHeat", 8},  {"Cv", 9},          {"Viscosity", 10},      {"Conductivity", 11},
        {"Prandtl", 16},  {"SoundSpeed", 17}, {"SurfaceTension", 18}, {"VolExpCoef", 19},
        {"Fugacity", 20}, {"WetBulb", 12},    {"DewPoint", 13},       {"HumRat", 14},
        {"RelHum", 15}};
    const auto& [name, number] = kAnswers[static_cast<int>(id)];
    return Answer(name, number);
  }
  Extended ConstantProperty(TConstantId id) override {
    static constexpr std::pair<const char*, int> kAnswers[] = {
        {"IsIdealGas", 25}, {"MolarMass", 21}, {"TCrit", 22},
        {"PCrit", 23},      {"VCrit", 24},     {"AcentricFactor", 26}};
    const auto& [name, number] = kAnswers[static_cast<int>(id)];
    return Answer(name, number);
  }

 private:
  Extended Answer(const char* name, Extended number) {
    // Ordinary evaluations leave no entry, so repeated passes of the solver do not lengthen the
    // list.
    if (CheckOnly) Checked.push_back(name);
    return number;
  }
};

TSubstance* MakeOperationFluid(int32_t) { return new TOperationFluid; }

TEST_F(PropertyOpcodeTest, EachPropertyFunctionCallsTheOperationItsNameMeans) {
  // Replaces the factory that SetUp registered for this fluid, and must come before Solve, which
  // creates the objects.
  RegisterSubstanceType(FluidIndex("AIRH2O"), {&MakeOperationFluid, &FreeFluid});
  TOperationFluid::Checked.clear();
  struct Case {
    const char* function;
    const char* operation;
    Extended value;
  };
  // Density expects the Volume operation and the reciprocal of its answer, 1/6; Cp and SpecHeat
  // share one operation.
  const Case cases[] = {
      {"Temperature", "Temperature", 1},
      {"Pressure", "Pressure", 2},
      {"Enthalpy", "Enthalpy", 3},
      {"IntEnergy", "IntEnergy", 4},
      {"Entropy", "Entropy", 5},
      {"Volume", "Volume", 6},
      {"Density", "Volume", 1.0L / 6},
      {"Quality", "Quality", 7},
      {"SpecHeat", "SpecHeat", 8},
      {"Cp", "SpecHeat", 8},
      {"Cv", "Cv", 9},
      {"Viscosity", "Viscosity", 10},
      {"Conductivity", "Conductivity", 11},
      {"WetBulb", "WetBulb", 12},
      {"DewPoint", "DewPoint", 13},
      {"HumRat", "HumRat", 14},
      {"RelHum", "RelHum", 15},
      {"Prandtl", "Prandtl", 16},
      {"SoundSpeed", "SoundSpeed", 17},
      {"SurfaceTension", "SurfaceTension", 18},
      {"VolExpCoef", "VolExpCoef", 19},
      {"Fugacity", "Fugacity", 20},
      {"MolarMass", "MolarMass", 21},
      {"T_crit", "TCrit", 22},
      {"P_crit", "PCrit", 23},
      {"v_crit", "VCrit", 24},
      {"isIdealGas", "IsIdealGas", 25},
      {"AcentricFactor", "AcentricFactor", 26},
  };
  // Every property function of the table, none left out.
  ASSERT_EQ(std::size(cases) + 1, PropertyTables.PropertyFunctionTable.size());
  std::string text;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A Usage of "-1" marks a function that takes the substance alone; the others are given three
    // inputs.
    const bool constant =
        PropertyTables.PropertyFunctionTable[FunctionRow(cases[i].function)].Usage == "-1";
    // One equation per case, in case order, so that entry i of Checked belongs to x followed by i.
    text += "x" + std::to_string(i) + " = " + cases[i].function +
            (constant ? "(AirH2O)\n" : "(AirH2O, T=1, P=2, R=0.5)\n");
  }
  Solve(text);
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  // Exactly one check per call. A fatal assertion, because the loop below indexes Checked by case
  // number.
  ASSERT_EQ(TOperationFluid::Checked.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(TOperationFluid::Checked[i], cases[i].operation) << cases[i].function;
    EXPECT_EQ(Value("x" + std::to_string(i)), cases[i].value) << cases[i].function;
  }
}

TEST_F(PropertyOpcodeTest, UnknownSubstanceNameGivesMessage29) {
  Solve("F$ = 'Kryptonite'\nh = Enthalpy(F$, T=5, P=2)\n");
  EXPECT_EQ(Err.CalcErrorCode, 29);
  // Only the number is passed in, so the name in the text comes from what the failed solve left
  // behind, in upper case.
  EXPECT_EQ(GetMessageText(29), "KRYPTONITE is not a recognized substance name.");
}

}  // namespace
}  // namespace kyv
