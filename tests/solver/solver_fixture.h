#pragma once
// Solving compiled text as the Solve command does, with a clock and a
// random source that the test controls, and an optional fake progress window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_hooks.h"
#include "compiler/compile_fixture.h"
#include "core/builtin_functions.h"
#include "core/stop_criteria.h"
#include "solver/block_partition.h"
#include "solver/first_pass.h"
#include "solver/newton.h"
#include "solver/progress.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"
#include "solver/sparse_lu.h"

namespace kyv::testing {

// Records what the solver asks of the Calculation Progress window.
class FakeProgressView : public TProgressView {
 public:
  struct Log {
    int activations = 0;
    std::vector<int64_t> draws;
    int waits = 0;
    // The summary line as the completed window would show it.
    std::string summary;
    // Set CancelRequested at this draw (1-based), as an Abort click would.
    int abortAtDraw = 0;
  };
  explicit FakeProgressView(Log& log) : log_(log) {}
  void Activate() override { ++log_.activations; }
  void Draw(int64_t tick) override {
    log_.draws.push_back(tick);
    if (log_.abortAtDraw == static_cast<int>(log_.draws.size())) Err.CancelRequested = true;
  }
  void WaitEvent() override {
    ++log_.waits;
    log_.summary = ProgressSummaryText(*Model.MainProgramUnit);
  }

 private:
  Log& log_;
};

class SolverTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    savedStop_ = StopCriteria;
    StopCriteria = TStopCriteria{};
    Solver = TSolverState{};
    SolveSteps = TSolveSteps{};
    InstallEngineHooks();
    Progress.CreateWindow = nullptr;
    Progress.Window.reset();
    ResetSolverEnvironment();
    SolverEnvironment.NowMs = [this] { return clock += clockStep; };
    SolverEnvironment.Uniform = [this] {
      // A fixed sequence that covers [0, 1).
      random = (random * 37 + 11) % 100;
      return static_cast<Extended>(random) / 100;
    };
  }
  void TearDown() override {
    Progress.CreateWindow = nullptr;
    Progress.Window.reset();
    SolveSteps = TSolveSteps{};
    CompileSteps.BlockUnits = nullptr;
    CompileSteps.CountIntegrationSlots = nullptr;
    CompileSteps.SolveModel = nullptr;
    FreeIncidenceLists();
    ResetSolverEnvironment();
    StopCriteria = savedStop_;
    Solver = TSolverState{};
    CompileTest::TearDown();
  }

  // Compiles and solves the text as the Solve command does.
  void Solve(const std::string& text) {
    doc.SetText(text);
    Compile.CheckMode = false;
    CompileEquations(false, true);
  }

  // Compiles without solving, as Check does, but without the report box.
  void CompileOnly(const std::string& text) {
    doc.SetText(text);
    Compile.CheckMode = true;
    CompileEquations(false, false);
    Model.CurrentProgramUnit = Model.MainProgramUnit;
  }

  Extended Value(const std::string& name) { return Var(name)->Value; }

  // The equation whose text (blanks removed) is `text`.
  TEquationRecord* EquationWithText(const std::string& text) {
    for (TEquationRecord* e = Main().FirstEquation.get(); e; e = e->Next.get())
      if (e->Text == text) return e;
    return nullptr;
  }

  // Installs a fake progress window whose calls land in `progress`.
  void UseProgressWindow() {
    Progress.CreateWindow = [this] { return std::make_unique<FakeProgressView>(progress); };
  }

  int64_t clock = 1'000'000;
  int64_t clockStep = 1;
  int32_t random = 0;
  FakeProgressView::Log progress;

 private:
  TStopCriteria savedStop_;
};

}  // namespace kyv::testing
