// Min/Max on the one-block non-linear chain of 50, 200 and 1,000 unknowns,
// y[i-1] - 2*y[i] + y[i+1] - h^2*(y[i]^3 + y[i]) + h^2*s[k] = 0 with the
// sources s[1..m] free (m = 2 or 10, each over its share of the chain) and
// J = (y[mid] - 0.06)^2 + 1E-3*sum((s[k] - 1)^2) minimised over s in [0, 5],
// with the direct search and the variable-metric search. Each evaluation is
// a whole solve of the chain: the time should follow the number of solves,
// and what an evaluation costs beyond its solve should stay small.
// Counters: solves per optimisation, the milliseconds in the solves and the
// microseconds per evaluation outside them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/engine_hooks.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "solver/min_max.h"
#include "solver/solve_sequence.h"
#include "solver/solver_services.h"

namespace {

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string SourceChain(int n, int m) {
  const double h2 = 1.0 / ((n + 1.0) * (n + 1.0));
  auto y = [n](int i) {
    return i < 1 || i > n ? std::string("0") : "y[" + std::to_string(i) + "]";
  };
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const int k = 1 + (i - 1) * m / n;
    text += y(i - 1) + " + " + y(i + 1) + " - 2*" + y(i) + " - " + Number(h2) + "*(" + y(i) +
            "^3 + " + y(i) + ") + " + Number(h2) + "*s[" + std::to_string(k) + "] = 0\n";
  }
  text += "J = (" + y((n + 1) / 2) + " - 0.06)^2";
  for (int k = 1; k <= m; ++k) text += " + 1E-3*(s[" + std::to_string(k) + "] - 1)^2";
  return text + "\n";
}

int16_t IndexOf(const std::string& name) {
  kyv::TProgramUnit& main = *kyv::Model.MainProgramUnit;
  for (int32_t k = 1; k <= main.VariableCount(); ++k)
    if (main.Variable(k).Name == name) return static_cast<int16_t>(k);
  return 0;
}

void BM_MinMaxChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const int16_t method = static_cast<int16_t>(state.range(2));
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  kyv::InstallEngineHooks();
  // Only the optimisation is timed: no Arrays table after it.
  kyv::SolveSteps.BuildArraysTable = nullptr;
  kyv::TTextEquationDocument document;
  kyv::SetEquationDocument(&document);
  document.SetText(SourceChain(n, m));
  // The optimisation alone, without the compile before it: from the dialog's
  // question to the end of the solve.
  std::chrono::steady_clock::time_point asked;
  kyv::MinMaxHooks.Dialog = [m, method, &asked](bool) {
    asked = std::chrono::steady_clock::now();
    kyv::MinMaxSetup = kyv::TMinMaxSetup{};
    kyv::MinMaxSetup.MaxIterations = 30000;
    kyv::MinMaxSetup.Algorithm = method;
    kyv::MinMaxSetup.Variable = IndexOf("J");
    for (int k = 1; k <= m; ++k) {
      const int16_t index = IndexOf("s[" + std::to_string(k) + "]");
      kyv::MinMaxSetup.Independent[k - 1] = index;
      kyv::TVariableRecord& v = kyv::Model.MainProgramUnit->Variable(index);
      v.Lower = 0;
      v.Upper = 5;
      v.Guess = v.Value = 1;
    }
    return kyv::ValidateBounds();
  };
  double runSeconds = 0;
  double solves = 0, solveSeconds = 0;
  for (auto _ : state) {
    kyv::CreateMainProgramUnit();
    kyv::Compile.ReusableEquations.reset();
    kyv::Solver.MinMaxMode = true;
    kyv::Compile.CheckMode = false;
    kyv::CompileEquations(false, true);
    runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    if (kyv::Err.CalcErrorCode > 0) {
      state.SkipWithError(("code " + std::to_string(kyv::Err.CalcErrorCode)).c_str());
      break;
    }
    solves += kyv::MinMaxRun.Calls;
    solveSeconds += kyv::MinMaxRun.SolveSeconds;
  }
  using benchmark::Counter;
  const double runs = static_cast<double>(state.iterations());
  state.counters["solves"] = solves / runs;
  state.counters["solve_ms"] = 1E3 * solveSeconds / runs;
  state.counters["optimise_ms"] = 1E3 * runSeconds / runs;
  state.counters["beyond_solve_us_per_eval"] =
      solves > 0 ? 1E6 * (runSeconds - solveSeconds) / solves : 0;
  std::printf("n=%d m=%d method=%d: %.0f solves per optimisation\n", n, m, method, solves / runs);
  kyv::MinMaxHooks = kyv::TMinMaxHooks{};
  kyv::SetEquationDocument(nullptr);
}

}  // namespace

BENCHMARK(BM_MinMaxChain)
    ->ArgsProduct({{50, 200, 1000}, {2, 10}, {1, 2}})
    ->ArgNames({"unknowns", "independent", "method"})
    ->Unit(benchmark::kMillisecond);
