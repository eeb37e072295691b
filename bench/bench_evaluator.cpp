// Cost of evaluating the residuals of a compiled model, the work of every
// Newton iteration and Jacobian column: one pass over all equations of
// models of growing size. The time per equation should not grow with the
// number of equations, and it is reported as time_per_equation.

#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "solver/solver_services.h"

namespace {

// A chain of n equations in n variables, mixing the arithmetic, powers,
// functions and list functions of ordinary models; or arithmetic alone,
// which shows the interpreter's own cost.
std::string Model(int equations, bool withFunctions) {
  auto x = [](int i) { return "x" + std::to_string(i); };
  std::string text;
  for (int i = 1; i < equations; ++i) {
    const std::string a = x(i), b = x(i + 1);
    switch (withFunctions ? i % 4 : 0) {
      case 0:
        text += a + " + 2*" + b + "^2 - (" + a + "/3) = " + std::to_string(i) + ".5\r\n";
        break;
      case 1:
        text += a + "*SIN(" + b + ") + EXP(-" + b + "/10) = SQRT(1 + " + a + "^2) - 0.25\r\n";
        break;
      case 2:
        text += "LN(2 + ABS(" + a + ")) + MAX(" + a + ", " + b + ", 0.5) = " + b + "/(1 + " + a +
                "^2)\r\n";
        break;
      default:
        text += a + " = IF(" + b + ", 1, " + b + "*2, 3, COSH(" + b + "/4)) - ERF(" + a + ")\r\n";
        break;
    }
  }
  text += x(equations) + " = 1\r\n";
  return text;
}

void EvaluateResiduals(benchmark::State& state, bool withFunctions) {
  const int equations = static_cast<int>(state.range(0));
  kyv::BuildFunctionTable();
  kyv::CreateMainProgramUnit();
  kyv::TTextEquationDocument document;
  document.SetText(Model(equations, withFunctions));
  kyv::SetEquationDocument(&document);
  kyv::Compile.CheckMode = true;
  kyv::CompileEquations(false, false);
  if (kyv::Err.CalcErrorCode != 0) {
    state.SkipWithError("the generated model did not compile");
    kyv::SetEquationDocument(nullptr);
    return;
  }
  kyv::TProgramUnit& unit = *kyv::Model.MainProgramUnit;
  for (auto& variable : unit.Variables) variable->Value = 0.75L;

  for (auto _ : state) {
    kyv::Extended sum = 0;
    for (kyv::TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
      sum += kyv::EvaluateEquation(*e);
    if (kyv::Err.CalcErrorCode != 0) state.SkipWithError("an equation failed to evaluate");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
  // The inverted rate: seconds per equation, shown with its SI prefix.
  state.counters["time_per_equation"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * equations,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  kyv::SetEquationDocument(nullptr);
}

void BM_EvaluateResiduals(benchmark::State& state) { EvaluateResiduals(state, true); }
void BM_EvaluateArithmetic(benchmark::State& state) { EvaluateResiduals(state, false); }

BENCHMARK(BM_EvaluateResiduals)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateArithmetic)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
