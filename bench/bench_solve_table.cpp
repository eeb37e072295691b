// Solve Table over 10, 100 and 1,000 runs of a one-block model of 50
// unknowns (the scaled non-linear chain with its source term c as a table
// column), with the same entered column in every run and with runs that
// alternately enter c and the middle value y[25], which makes every run
// block the model anew. Counters: the share of the time spent blocking and
// solving the runs (the rest is the runs' own work: restoring the unknowns,
// clearing and writing cells, guesses, progress), seconds per run, and
// blockings per call.

#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "solver/solve_table.h"
#include "solver/solver_services.h"
#include "tables/table_cells.h"

namespace {

constexpr int kUnknowns = 50;

// (y[i-1] - 2*y[i] + y[i+1])*K - (y[i]^3 + y[i]) + c = 0, K = (n-1)^2, ends 0.
std::string ChainWithSource(int n) {
  const std::string k = std::to_string((n - 1) * (n - 1));
  auto y = [n](int i) {
    return i < 1 || i > n ? std::string("0") : "y[" + std::to_string(i) + "]";
  };
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += "(" + y(i - 1) + " - 2*" + y(i) + " + " + y(i + 1) + ")*" + k + " - (" + y(i) +
            "^3 + " + y(i) + ") + c = 0\n";
  return text;
}

void BM_SolveTable(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  const bool alternating = state.range(1) != 0;
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  kyv::TTextEquationDocument document;
  kyv::SetEquationDocument(&document);
  document.SetText(ChainWithSource(kUnknowns));
  kyv::CreateMainProgramUnit();
  kyv::Compile.CheckMode = true;
  kyv::CompileEquations(false, false);
  kyv::Compile.CheckMode = false;
  const auto c = static_cast<int16_t>(kyv::FindVariableIndex("c"));
  const auto middle = static_cast<int16_t>(kyv::FindVariableIndex("y[25]"));
  kyv::NewTable(kyv::tkParametric, runs, 2, "Table 1", {c, middle});
  kyv::TableRunSettings.UpdateGuesses = true;

  // The middle value that c = 1 gives, so that entering it instead keeps the runs alike.
  kyv::SetmyCell(kyv::tkParametric, 0, -1, 1, 1, 1, 1);
  kyv::Tables.ParametricRunRange = {1, 1};
  kyv::SolveTable();
  const kyv::Extended middleValue =
      kyv::Tables.Display(kyv::tkParametric).Shown->Columns[1]->Values[0];
  for (int r = 1; r <= runs; ++r) {
    if (alternating && r % 2 == 0)
      kyv::SetmyCell(kyv::tkParametric, 0, -1, 1, 2, r, middleValue);
    else
      kyv::SetmyCell(kyv::tkParametric, 0, -1, 1, 1, r, 1 + 0.001L * (r % 7));
  }

  double solveSeconds = 0;
  int64_t blockings = 0;
  for (auto _ : state) {
    kyv::ClearError();
    kyv::Tables.ParametricRunRange = {1, runs};
    kyv::SolveTable();
    if (kyv::Err.CalcErrorCode != 0 || kyv::SolveTableState.RunsSolved != runs) {
      state.SkipWithError(("the runs failed with code " + std::to_string(kyv::Err.CalcErrorCode))
                              .c_str());
      break;
    }
    solveSeconds += kyv::SolveTableState.SolveSeconds;
    blockings += kyv::SolveTableState.Blockings;
  }
  using benchmark::Counter;
  state.counters["runs"] = runs;
  state.counters["s_per_run"] =
      Counter(static_cast<double>(runs) * state.iterations(),
              Counter::kIsRate | Counter::kInvert);
  state.counters["solve_s"] = Counter(solveSeconds, Counter::kAvgIterations);
  state.counters["blockings"] = Counter(static_cast<double>(blockings), Counter::kAvgIterations);
  state.SetComplexityN(runs);
  kyv::DisposeAll(kyv::tkParametric);
  kyv::SetEquationDocument(nullptr);
}

}  // namespace

BENCHMARK(BM_SolveTable)
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->ArgNames({"runs", "alternating"})
    ->Unit(benchmark::kMillisecond);
