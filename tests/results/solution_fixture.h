#pragma once
// A compiled model whose values the test sets by hand, as a solve would
// leave them, with the settings the Solution window reads restored after
// each test.

#include <string>

#include "compiler/compile_fixture.h"
#include "core/unit_system.h"
#include "results/solution_text.h"
#include "solver/evaluator.h"
#include "solver/solver_services.h"

namespace kyv::testing {

class SolutionTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    savedOptions_ = Options;
    savedUnits_ = UnitSystem;
    Options.ShowLocalValues = 0;
    Options.UseArraysWindow = 0;
    Options.ShowSubscripts = 0;
    Options.AutoCheckUnits = 0;
    Options.ComplexMode = 0;
    Evaluator.UnitDependentCall = false;
    SolutionServices = TSolutionServices{};
    UnitSystem = TUnitSystem{};
  }
  void TearDown() override {
    Options = savedOptions_;
    UnitSystem = savedUnits_;
    SolutionServices = TSolutionServices{};
    Evaluator.UnitDependentCall = false;
    Automation = TAutomationState{};
    CompileTest::TearDown();
  }

  // Compiles the text (without solving) and fails the test on an error.
  void Compiled(const std::string& text) {
    Check(text);
    ASSERT_LE(Err.CalcErrorCode, 0) << LastBox();
    // The count report's box belongs to the compile, not to what is tested.
    ui.boxes.clear();
  }

  // Gives a variable a value and a format as a solve and the user would.
  TVariableRecord& Set(const std::string& name, Extended value, uint8_t style = 3,
                       int16_t digits = 4) {
    TVariableRecord* v = Var(name);
    EXPECT_NE(v, nullptr) << name;
    static TVariableRecord none;
    if (!v) return none;
    v->Value = value;
    v->Format = style;
    v->Digits = digits;
    return *v;
  }

 private:
  TOptions savedOptions_;
  TUnitSystem savedUnits_;
};

}  // namespace kyv::testing
