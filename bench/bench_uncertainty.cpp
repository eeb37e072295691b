// Uncertainty propagation on the one-block scaled chain of 50, 200 and 1,000
// unknowns whose source term is shared out among 1, 10 and 30 measured
// variables: a propagation solves the model 2m + 1 times, so its time should
// grow linearly in m at a cost per solve close to that of the plain solve.
// Counters: solves per propagation and milliseconds per solve.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/solve_state.h"
#include "model/variable_lookup.h"
#include "solver/first_pass.h"
#include "solver/newton.h"
#include "solver/solver_services.h"
#include "solver/uncertainty.h"

namespace {

// (y[i-1] - 2*y[i] + y[i+1])*K - (y[i]^3 + y[i]) + p_j = 0 with j = i mod m,
// and p_j = 1 measured with 1 % relative uncertainty.
std::string Model(int n, int m) {
  const std::string k = std::to_string((n - 1) * (n - 1));
  auto y = [n](int i) { return i < 1 || i > n ? std::string("0") : "y[" + std::to_string(i) + "]"; };
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += "(" + y(i - 1) + " - 2*" + y(i) + " + " + y(i + 1) + ")*" + k + " - (" + y(i) + "^3 + " + y(i) +
            ") + p" + std::to_string(i % m + 1) + " = 0\n";
  for (int j = 1; j <= m; ++j) text += "p" + std::to_string(j) + " = 1\n";
  return text;
}

void BM_Uncertainty(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  kyv::TTextEquationDocument document;
  kyv::SetEquationDocument(&document);
  document.SetText(Model(n, m));
  double total = 0;
  int64_t propagations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kyv::ClearError();
    kyv::CreateMainProgramUnit();
    kyv::ResetUncertaintySettings();
    kyv::Compile.ReusableEquations.reset();
    kyv::Solver.UncertaintyRunning = true;
    kyv::Compile.CheckMode = false;
    kyv::CompileEquations(false, false);
    kyv::Model.CurrentProgramUnit = kyv::Model.MainProgramUnit;
    kyv::SolveSingleUnknownEquations(1);
    if (kyv::Err.CalcErrorCode > 0 || kyv::Model.MainProgramUnit->UnknownCount() != n) {
      state.SkipWithError("the generated model did not compile as intended");
      break;
    }
    std::vector<int32_t> measured;
    for (int j = 1; j <= m; ++j) {
      const int32_t index = kyv::FindVariableIndex("p" + std::to_string(j));
      kyv::Model.MainProgramUnit->Variable(index).Uncertainty = 0.01L;
      kyv::Model.MainProgramUnit->Variable(index).Relative = 1;
      measured.push_back(index);
    }
    kyv::SetUncertaintySetup(kyv::FindVariableIndex("y[" + std::to_string(n / 2) + "]"), measured);
    state.ResumeTiming();

    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = kyv::PropagateUncertainty();
    const auto t1 = std::chrono::steady_clock::now();

    state.PauseTiming();
    if (!ok) {
      state.SkipWithError(("the propagation failed with code " + std::to_string(kyv::Err.CalcErrorCode)).c_str());
      break;
    }
    total += std::chrono::duration<double, std::milli>(t1 - t0).count();
    ++propagations;
    kyv::Solver.UncertaintyRunning = false;
    state.ResumeTiming();
  }
  const double solves = 2.0 * m + 1;
  state.counters["solves"] = solves;
  if (propagations > 0) state.counters["ms_per_solve"] = total / propagations / solves;
}

BENCHMARK(BM_Uncertainty)
    ->ArgsProduct({{50, 200, 1000}, {1, 10, 30}})
    ->ArgNames({"unknowns", "measured"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
