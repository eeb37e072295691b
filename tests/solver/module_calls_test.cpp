// MODULE calls copied into the main program and solved there: property
// calls and integrals of the body, variables tied by $COMMON, and what the
// last parameter equation keeps of the CALL for display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/substance_factory.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "core/property_tables.h"
#include "solver_fixture.h"
#include "substances/basic/substance.h"

namespace kyv {
namespace {

// Enthalpy is three times the first input, whatever the fluid. Only its type matters to the tests
// here, since they compile the property call without solving it.
class TTripleSubstance : public TSubstance {
 public:
  Extended Enthalpy(TPropertyInputs& inputs) override { return 3 * inputs[0]; }
};

// Registered together with FreeTriple, so that what `new` makes here is released by the matching
// `delete`.
TSubstance* MakeTriple(int32_t) { return new TTripleSubstance; }
void FreeTriple(TSubstance* s) { delete s; }

// Registers the test substance for R134A before each test body compiles anything, and removes it
// again afterwards.
class ModuleCallTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    // The tables outlive a test, so they are built only when still empty.
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    for (int32_t k = 1; k <= PropertyTables.FluidCount; ++k)
      if (PropertyTables.FluidTable[k].UpperName == "R134A") fluid_ = k;
    // Index 0 means the name was not found. The assertion leaves SetUp before a type could be
    // registered under that index.
    ASSERT_GT(fluid_, 0);
    RegisterSubstanceType(fluid_, {&MakeTriple, &FreeTriple});
  }
  void TearDown() override {
    ClearSubstanceTypes();
    SolverTest::TearDown();
  }
  // The main program's equations whose text begins with `prefix`.
  std::vector<TEquationRecord*> EquationsFrom(const std::string& prefix) {
    std::vector<TEquationRecord*> found;
    // The list keeps ownership. The pointers are collected afresh after each compile, as a later
    // one may change the list.
    for (TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      if (e->Text.rfind(prefix, 0) == 0) found.push_back(e);
    return found;
  }
  int32_t fluid_ = 0;
};

TEST_F(ModuleCallTest, EachCallHasPropertyCallsOfItsOwn) {
  const std::string text =
      "MODULE hh(t : h)\r\nh = enthalpy(R134a, T=t)\r\nEND\r\n"
      "CALL hh(10 : h1)\r\nCALL hh(20 : h2)\r\n";
  for (int pass = 0; pass < 2; ++pass) {
    // The second compile takes the copies over and still gives each call
    // its own record per property call; the substance's object is shared.
    CompileOnly(text);
    ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
    // The copies' texts start with the module's unit number and then the number of the call:
    // `@1\1:` for the first CALL, `@1\2:` for the second.
    const auto first = EquationsFrom("@1\\1:");
    const auto second = EquationsFrom("@1\\2:");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(first[0]->Substances.size(), 1u);
    ASSERT_EQ(second[0]->Substances.size(), 1u);
    EXPECT_NE(&first[0]->Substances[0], &second[0]->Substances[0]);
    EXPECT_EQ(first[0]->Substances[0].Object, second[0]->Substances[0].Object);
    const TPropertyCall& call = second[0]->Substances[0];
    // The cast succeeds only if the object came from the type registered in SetUp.
    EXPECT_NE(dynamic_cast<const TTripleSubstance*>(call.Object.get()), nullptr);
    EXPECT_EQ(call.Object->FluidIndex, fluid_);
    EXPECT_EQ(call.PropertyOpcode, op::kEnthalpy);
    EXPECT_EQ(call.InputCount, 1);
    // The copy's input codes must equal those of the equation in the module's own body, unit 1.
    EXPECT_EQ(call.InputCodes,
              Model.ProgramUnitList[1]->FirstEquation->Substances[0].InputCodes);
  }
}

TEST_F(ModuleCallTest, IntegralsOfEachCallStepInTheMainProgram) {
  // The second solve takes the copied equations over from the first.
  for (int pass = 0; pass < 2; ++pass) {
    Solve(
        "MODULE ii(a : s)\r\ns = INTEGRAL(a*t, t, 0, 2, 0.5)\r\nEND\r\n"
        "CALL ii(3 : y)\r\nCALL ii(1 : z)\r\nw = INTEGRAL(q, q, 0, 1, 0.25)\r\n");
    ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
    // The integral of a*t from 0 to 2 is 2a: 6 for a = 3 and 2 for a = 1. That of q from 0 to 1 is
    // 0.5.
    EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
    EXPECT_NEAR(static_cast<double>(Value("z")), 2, 1e-9);
    EXPECT_NEAR(static_cast<double>(Value("w")), 0.5, 1e-9);
    // One integral for each of the two calls and one written in the main program. The first call's
    // t appears under its copied name.
    EXPECT_EQ(Main().IntegrationCount, 3);
    EXPECT_EQ(Main().Variable(Main().IntegrationVariables[0].VariableIndex).Name, "@1\\1.t");
  }
}

TEST_F(ModuleCallTest, CommonVariablesReadTheMainProgram) {
  Solve("MODULE m(a : b)\r\n$COMMON g\r\nb = a*g\r\nEND\r\ng = 2\r\nCALL m(3 : y)\r\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
  // b = a*g = 3*2 = 6, which needs the copy's g to hold the main program's 2.
  EXPECT_NEAR(static_cast<double>(Value("y")), 6, 1e-9);
  EXPECT_NEAR(static_cast<double>(Value("@1\\1.g")), 2, 1e-9);
}

TEST_F(ModuleCallTest, LastParameterEquationKeepsTheCallForDisplay) {
  CompileOnly("MODULE m(a, b : c)\r\nc = a*b\r\nEND\r\nx = 4\r\nCALL m(2.5, x : y)\r\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
  TEquationRecord* last = EquationWithText("~@1\\1.c=y");
  ASSERT_NE(last, nullptr);
  const TProgramUnit& m = *Model.ProgramUnitList[1];
  // A MODULE's number is stored negated here, whereas a copied SUBPROGRAM call keeps a positive
  // one, as the last test checks.
  EXPECT_EQ(last->CalledUnit, -m.UnitNumber);
  const int32_t x = FindVariableIndex("x");
  const int32_t y = FindVariableIndex("y");
  const int32_t copy = FindVariableIndex("@1\\1.c");
  // Up to kCallEnd stands the equation c = y. After it come the CALL's arguments in written order:
  // 2.5, x, y. The constant has no index in the code; its value is in Consts.
  const std::vector<int32_t> code{op::kVariable, copy, op::kVariable, y, op::kEquals,
                                  op::kCallEnd, op::kConstant, op::kVariable, x,
                                  op::kVariable, y, op::kCallArgumentsEnd};
  EXPECT_EQ(last->Code, code);
  EXPECT_EQ(last->Consts, std::vector<Extended>{2.5L});
  // Evaluation stops at the CALL's end: the residual is c - y alone.
  Solve("MODULE m(a, b : c)\r\nc = a*b\r\nEND\r\nx = 4\r\nCALL m(2.5, x : y)\r\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
  EXPECT_NEAR(static_cast<double>(Value("y")), 10, 1e-9);
}

TEST_F(ModuleCallTest, CopiedCallOfASubprogramStillNamesIt) {
  CompileOnly(
      "SUBPROGRAM sq(a : b)\r\nb = a^2\r\nEND\r\n"
      "MODULE cube(a : b)\r\nCALL sq(a : q)\r\nb = q*a\r\nEND\r\nCALL cube(2 : z)\r\n");
  ASSERT_EQ(Err.CalcErrorCode, 0) << LastErrorReport.Text;
  const auto copied = EquationsFrom("@2\\1:");
  // Only the two equations of cube's body carry this prefix, not those tying its parameters to the
  // CALL's arguments.
  ASSERT_EQ(copied.size(), 2u);
  // The first copy is the CALL and still refers to sq, unit 1. The second, b = q*a, calls nothing
  // and holds 0.
  EXPECT_EQ(copied[0]->CalledUnit, 1);
  EXPECT_EQ(copied[1]->CalledUnit, 0);
}

}  // namespace
}  // namespace kyv
