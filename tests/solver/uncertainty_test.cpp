#include "solver/uncertainty.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "model/variable_lookup.h"
#include "model/solve_state.h"
#include "solver/solver_fixture.h"

namespace kyv::testing {
namespace {

class UncertaintyTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    ResetUncertaintySettings();
  }
  void TearDown() override {
    ResetUncertaintySettings();
    SolverTest::TearDown();
  }
  // Compiles as the Uncertainty Propagation command does and runs the first
  // pass as its dialog does when it opens.
  void Prepare(const std::string& text) {
    doc.SetText(text);
    Solver.UncertaintyRunning = true;
    Compile.CheckMode = false;
    CompileEquations(false, false);
    ASSERT_EQ(Err.CalcErrorCode, 0);
    Model.CurrentProgramUnit = Model.MainProgramUnit;
    SolveSingleUnknownEquations(1);
    ASSERT_LE(Err.CalcErrorCode, 0);
  }
  void Measure(const std::string& name, Extended u, bool relative) {
    Var(name)->Uncertainty = u;
    Var(name)->Relative = relative ? 1 : 0;
  }
  int32_t Index(const std::string& name) { return FindVariableIndex(name); }
};

// The partials and the combined uncertainty of F = k*x^2, the base point's
// values kept afterwards, and the relative and absolute forms of x alike.
TEST_F(UncertaintyTest, SingleFormCombinesPartialsAndKeepsTheBasePoint) {
  struct Case {
    bool relative;
    Extended ux;
  };
  for (const Case c : {Case{true, 0.01L}, Case{false, 0.001L}}) {
    SCOPED_TRACE(c.relative);
    Prepare("F = k*x^2\nk = 50\nx = 0.1\nG = F + 1");
    Measure("k", 2, false);
    Measure("x", c.ux, c.relative);
    SetUncertaintySetup(Index("F"), {Index("k"), Index("x")});
    ASSERT_TRUE(PropagateUncertainty());
    EXPECT_NEAR(Value("F"), 0.5, 1E-12);
    EXPECT_NEAR(Value("G"), 1.5, 1E-12);
    EXPECT_EQ(Value("x"), 0.1L);
    EXPECT_EQ(Value("k"), 50);
    EXPECT_NEAR(UncertaintyPartial(1), 0.01, 1E-7);
    EXPECT_NEAR(UncertaintyPartial(2), 10, 1E-4);
    EXPECT_NEAR(Var("F")->Uncertainty, 0.0223607, 0.0223607 * 1E-5);
    EXPECT_EQ(Var("F")->Relative, 0);
    EXPECT_EQ(Var("F")->MeasuredOrder, 0);
    EXPECT_EQ(Var("x")->MeasuredOrder, 2);
    EXPECT_TRUE(ui.boxes.empty());
  }
}

// A perturbed point that fails inside a Function is reported at the
// Function's statement, then at the equation that called it.
TEST_F(UncertaintyTest, AFailureInsideAFunctionNamesItsStatementAndCall) {
  const std::string text = "FUNCTION f(a)\r\n  f := sqrt(4 - a)\r\nEND\r\nx = 4\r\ny = f(x)\r\n";
  Prepare(text);
  Measure("x", 0.1L, false);
  SetUncertaintySetup(Index("y"), {Index("x")});
  EXPECT_FALSE(PropagateUncertainty());
  ASSERT_EQ(Err.CalcErrorCode, 8);
  EXPECT_EQ(text.substr(static_cast<std::size_t>(LastErrorReport.Start),
                        static_cast<std::size_t>(LastErrorReport.End - LastErrorReport.Start)),
            "f := sqrt(4 - a)");
  EXPECT_EQ(LastErrorReport.Place, "called at line 5: y = f(x)");
}

TEST_F(UncertaintyTest, PerturbationSteps) {
  struct Case {
    Extended x, up, down;
  };
  for (const Case c : {Case{0, 1E-5L, -1E-5L}, Case{2E-5L, 2E-5L * 1.00001L, 2E-5L * 0.99999L},
                       Case{-1E-5L, 0, -2E-5L}, Case{200, 200.002L, 199.998L}}) {
    Extended up = 0, down = 0;
    PerturbMeasured(c.x, up, down);
    EXPECT_NEAR(up, c.up, std::fabs(c.up) * 1E-15L + 1E-25L) << c.x;
    EXPECT_NEAR(down, c.down, std::fabs(c.down) * 1E-15L + 1E-25L) << c.x;
  }
}

// An unspecified uncertainty adds nothing; both steps clamped to one value
// give a partial of 0 rather than a division by zero.
TEST_F(UncertaintyTest, UnspecifiedUncertaintyAndEqualClampedStepsAddNothing) {
  TVariableRecord v;
  v.Value = 200;
  v.Uncertainty = 0.01L;
  v.Relative = 1;
  EXPECT_NEAR(AbsoluteUncertainty(v), 2, 1E-15);
  v.Uncertainty = EmptyValue;
  EXPECT_EQ(AbsoluteUncertainty(v), 0);
  EXPECT_EQ(PartialDerivative(3, 1, 5, 5), 0);
  EXPECT_EQ(PartialDerivative(3, 1, 6, 5), 2);

  Prepare("F = k*x^2\nk = 50\nx = 0.1");
  Measure("x", 0.01L, true);
  SetUncertaintySetup(Index("F"), {Index("k"), Index("x")});
  ASSERT_TRUE(PropagateUncertainty());
  EXPECT_NEAR(Var("F")->Uncertainty, 0.01, 1E-7);
  EXPECT_TRUE(std::isfinite(Var("F")->Uncertainty));
}

// The UNCERTAINTY function returns the new uncertainty after the propagation.
TEST_F(UncertaintyTest, UncertaintyFunctionSeesTheResult) {
  struct Case {
    const char* equation;
    Extended value;
  };
  for (const Case c : {Case{"U = UNCERTAINTY(F)/F", 0.0447214L}, Case{"U = UNCERTAINTY(F)", 0.0223607L},
                       Case{"U = 2*uncertainty('F')", 0.0447214L}}) {
    SCOPED_TRACE(c.equation);
    Prepare(std::string("F = k*x^2\nk = 50\nx = 0.1\n") + c.equation);
    Measure("k", 2, false);
    Measure("x", 0.001L, false);
    SetUncertaintySetup(Index("F"), {Index("k"), Index("x")});
    ASSERT_TRUE(PropagateUncertainty());
    EXPECT_NEAR(Value("U"), c.value, 1E-7);
    EXPECT_NEAR(Value("F"), 0.5, 1E-12);
  }
}

}  // namespace
}  // namespace kyv::testing
