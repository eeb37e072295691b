// Compiling with reference states: a directive that changes an option
// after its fluid's objects were made compiles the model a second time;
// the list of directives follows the equations, the option outlives them.

#include <gtest/gtest.h>

#include "app/substance_types.h"
#include "compiler/reference_compile.h"
#include "core/property_tables.h"
#include "core/reference_states.h"
#include "solver/solver_fixture.h"

namespace kyv {
namespace {

class ReferenceCompileTest : public testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    BuildPropertyTables();
    InstallSubstanceTypes();
    ResetReferenceStates();
  }
  void TearDown() override {
    ResetReferenceStates();
    SolverTest::TearDown();
  }
  // Solves as the Solve command does; returns the compiles it took.
  int64_t SolveCounting(const std::string& text) {
    doc.SetText(text);
    Compile.CheckMode = false;
    const int64_t before = ReferenceStates.CompileRuns;
    CompileWithReferenceStates(false, true);
    return ReferenceStates.CompileRuns - before;
  }
  const TFluidEntry& R134a() {
    for (int32_t k = 1; k <= PropertyTables.FluidCount; ++k)
      if (PropertyTables.FluidTable[k].Name == "R134a") return PropertyTables.FluidTable[k];
    ADD_FAILURE();
    return PropertyTables.FluidTable[0];
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (const auto& d : ReferenceStates.ReferenceDirectiveList) names.push_back(d.Name);
    return names;
  }
};

TEST_F(ReferenceCompileTest, ChangedOptionsCompileTwiceAndTheListFollowsTheDirectives) {
  const std::string below = "h = Enthalpy(R134a, T=0, x=0)\n$REFERENCE R134a IIR\n";
  EXPECT_EQ(SolveCounting(below), 2);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Value("h")), 200, 1e-9);
  EXPECT_EQ(R134a().ReferenceOption, kReferenceIIR);
  EXPECT_EQ(Listed(), std::vector<std::string>{"R134A"});

  // The same directive again: nothing changed, one compile.
  EXPECT_EQ(SolveCounting(below), 1);
  EXPECT_NEAR(static_cast<double>(Value("h")), 200, 1e-9);

  // Without the directive the option stays, the entry goes.
  EXPECT_EQ(SolveCounting("h = Enthalpy(R134a, T=0, x=0)\n"), 1);
  EXPECT_NEAR(static_cast<double>(Value("h")), 200, 1e-9);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(R134a().ReferenceOption, kReferenceIIR);

  // DFT is an option like the others: its entry also leaves with its line.
  EXPECT_EQ(SolveCounting("$REFERENCE R134a DFT\nh = Enthalpy(R134a, T=-40, x=0)\n"), 2);
  EXPECT_NEAR(static_cast<double>(Value("h")), 0, 1e-9);
  SolveCounting("h = Enthalpy(R134a, T=-40, x=0)\n");
  EXPECT_TRUE(Listed().empty());
}

TEST_F(ReferenceCompileTest, AFailedCompileKeepsTheOptionItSet) {
  SolveCounting("$REFERENCE R134a NBP\n$REFERENCE R22 XYZ\nh = Enthalpy(R134a, P=101.3, x=0)\n");
  EXPECT_EQ(Err.CalcErrorCode, 672);
  EXPECT_EQ(R134a().ReferenceOption, kReferenceNBP);
}

}  // namespace
}  // namespace kyv
