/*
 * Checks CheckUserEqn, which compiles a typed line such as y = a0 + a1*x against two axis names
 * and fills a TUserEquation with a callable model, the number of coefficients and the map from
 * slots to coefficient numbers. That result feeds doCurveFit directly. The tests run with a
 * one-equation model already compiled, to show that checking a typed line leaves it alone, and
 * they read refusals from the fake user interface.
 */
#include "plots/curve_fit_user_equation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/engine_hooks.h"
#include "compiler/compile_fixture.h"
#include "core/errors.h"
#include "model/program_units.h"
#include "solver/solver_services.h"
#include "support/fake_user_interface.h"

namespace kyv::testing {
namespace {

class UserEquationCheckTest : public CompileTest {
 protected:
  FakeUserInterface ui;
  void SetUp() override {
    CompileTest::SetUp();
    CurveFitSettings = TCurveFitSettings{};
    InstallEngineHooks();
    // Gives the tests a compiled model to start from. Its report box is cleared below so that
    // later counts of boxes start at zero.
    ASSERT_NE(Check("b = 2"), "");
    ui.boxes.clear();  // the count report
  }
  void TearDown() override {
    CurveFitSettings = TCurveFitSettings{};
    CompileTest::TearDown();
  }
};

TEST_F(UserEquationCheckTest, TypedLineFitsWithoutBecomingPartOfTheModel) {
  TUserEquation ue;
  ASSERT_TRUE(CheckUserEqn("y = a0 + a1*x", "x", "y", ue)) << ui.boxes.size();
  EXPECT_EQ(ue.M, 2);
  EXPECT_EQ(ue.SlotMap[0], 0);
  EXPECT_EQ(ue.SlotMap[1], 1);
  std::vector<Extended> x{0, 1, 2, 3, 4, 5};
  std::vector<Extended> y{1.1L, 2.9L, 5.2L, 6.8L, 9.1L, 10.9L};
  TCurveFit fit;
  fit.FitType = kCurveFitUserEquation;
  fit.X = x.data();
  fit.Y = y.data();
  fit.N = 6;
  // The fit points into ue, which must therefore outlive it.
  fit.Model = &ue.Model;
  fit.M = ue.M;
  doCurveFit(fit);
  EXPECT_EQ(Err.CalcErrorCode, 0);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_NEAR(static_cast<double>(fit.Coefficients[0]), 1.057142857142857, 1E-6);
  EXPECT_NEAR(static_cast<double>(fit.Coefficients[1]), 1.977142857142857, 1E-6);
  // The model's own equations are untouched.
  const TProgramUnit& main = *Model.MainProgramUnit;
  ASSERT_NE(main.FirstEquation, nullptr);
  // One equation with no successor: the typed line was not linked into the main program.
  EXPECT_EQ(main.FirstEquation->Next, nullptr);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the report and ignores what follows it.
  EXPECT_EQ(Check("b = 2").rfind("There is one equation and one variable.", 0), 0u);
}

TEST_F(UserEquationCheckTest, SkippedCoefficientNumbersLeaveNoSlot) {
  TUserEquation ue;
  ASSERT_TRUE(CheckUserEqn("y = a0 + a2*x", "x", "y", ue));
  // Two slots are used although the highest number is a2: slots are packed, and SlotMap[1] = 2
  // records which name the second one has.
  EXPECT_EQ(ue.M, 2);
  EXPECT_EQ(ue.SlotMap[0], 0);
  EXPECT_EQ(ue.SlotMap[1], 2);
}

// The axes' names are found in the typed equation as the compiler finds a
// name: a letter of any script in either case, as a Latin one.
TEST_F(UserEquationCheckTest, AxisNamesAreFoundInEitherCaseInEveryScript) {
  struct Case {
    const char* script;
    const char* x;
    const char* y;
    const char* typed;
  };
  // The typed line swaps the case of the axis names. The last pair lies beyond 16 bits, where
  // U+10400 and U+10428 are the capital and small form of one letter, so folding by 16-bit units
  // would miss it.
  for (const Case& c : {Case{"plain", "T_in", "Q_out", "q_OUT = a0 + a1*t_IN"},
                        Case{"Latin-1", "T_été", "Q_Été", "q_été = a0 + a1*t_ÉTÉ"},
                        Case{"Greek", "T_Δ", "Q_Ω", "q_ω = a0 + a1*t_δ"},
                        Case{"Cyrillic", "T_Вход", "Q_выход", "q_ВЫХОД = a0 + a1*t_вход"},
                        Case{"beyond U+FFFF", "T_\U00010400", "Q_\U00010401",
                             "q_\U00010429 = a0 + a1*t_\U00010428"}}) {
    SCOPED_TRACE(c.script);
    ui.boxes.clear();
    TUserEquation ue;
    ASSERT_TRUE(CheckUserEqn(c.typed, c.x, c.y, ue)) << (ui.boxes.empty() ? "" : ui.boxes[0].text);
    EXPECT_NE(ue.XVariable, 0);
    EXPECT_NE(ue.YVariable, 0);
    EXPECT_EQ(ue.M, 2);
  }
}

TEST_F(UserEquationCheckTest, RefusalsShowTheirTexts) {
  // One case for each refusal: an unknown name on the right, no use of x, an unknown name on the
  // left where y is expected, and no coefficient at all. Each must return false and show exactly
  // one box.
  struct Case { const char* text; const char* box; } cases[] = {
      {"y = a0 + a1*Z", "Unrecognized variable: Z"},
      {"y = a0 + a1", "Equation does not use independent variable X."},
      {"q = a0 + a1*x", "Unrecognized variable: q"},
      {"y = 2*x", "There are no parameters in this equation.  Parameter names must be a0, a1, ... a9."},
  };
  for (const Case& c : cases) {
    ui.boxes.clear();
    TUserEquation ue;
    EXPECT_FALSE(CheckUserEqn(c.text, "x", "y", ue)) << c.text;
    ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
    EXPECT_EQ(ui.boxes[0].text, c.box);
  }
}

}  // namespace
}  // namespace kyv::testing
