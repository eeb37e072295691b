// Cost of a fixed-step INTEGRAL over 100, 1,000 and 10,000 steps. Each step
// solves the non-linear equation y^3 + y = t for the integrand. The second
// model adds a 50-unknown non-linear chain that depends only on the
// integral: it is solved once after the stepping, so its cost must not grow
// with the steps. Counters: steps and Newton iterations per solve.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "app/engine_hooks.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "solver/newton.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"

namespace {

std::string Integral(int steps) {
  return "y^3 + y = t\nD = INTEGRAL(y, t, 0, 1, " + std::to_string(1.0 / steps) + ")\n";
}

// y2[i-1] - 2*y2[i] + y2[i+1] - h^2*(y2[i]^3 + y2[i]) + h^2*D = 0, fixed ends.
std::string ChainOnTheIntegral(int n) {
  const double h2 = 1.0 / ((n + 1.0) * (n + 1.0));
  auto y = [n](int i) {
    return i < 1 || i > n ? std::string("0") : "z[" + std::to_string(i) + "]";
  };
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += y(i - 1) + " + " + y(i + 1) + " - 2*" + y(i) + " - " + std::to_string(h2) + "*(" +
            y(i) + "^3 + " + y(i) + ") + " + std::to_string(h2) + "*D = 0\n";
  return text;
}

void SolveIntegral(benchmark::State& state, const std::string& text) {
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  kyv::InstallEngineHooks();
  // The integration is timed, not the Arrays table after it.
  kyv::SolveSteps.BuildArraysTable = nullptr;
  kyv::TTextEquationDocument document;
  kyv::SetEquationDocument(&document);
  document.SetText(text);
  int64_t iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kyv::CreateMainProgramUnit();
    kyv::Compile.ReusableEquations.reset();
    kyv::Compile.CheckMode = true;
    kyv::CompileEquations(false, false);
    kyv::Compile.CheckMode = false;
    if (kyv::Err.CalcErrorCode != 0) {
      state.SkipWithError("the model did not compile");
      break;
    }
    state.ResumeTiming();
    kyv::SolveEquations();
    state.PauseTiming();
    if (kyv::Err.CalcErrorCode != 0 || !kyv::Solver.SolutionConverged) {
      state.SkipWithError(
          ("the solve failed with code " + std::to_string(kyv::Err.CalcErrorCode)).c_str());
      break;
    }
    iterations += kyv::Newton.TotalIterations;
    state.ResumeTiming();
  }
  using benchmark::Counter;
  state.counters["steps"] = static_cast<double>(state.range(0));
  state.counters["iterations"] = Counter(static_cast<double>(iterations), Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
  kyv::SetEquationDocument(nullptr);
}

void BM_FixedStepIntegral(benchmark::State& state) {
  SolveIntegral(state, Integral(static_cast<int>(state.range(0))));
}

void BM_FixedStepIntegralWithChainAfter(benchmark::State& state) {
  SolveIntegral(state, Integral(static_cast<int>(state.range(0))) + ChainOnTheIntegral(50));
}

}  // namespace

BENCHMARK(BM_FixedStepIntegral)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FixedStepIntegralWithChainAfter)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
