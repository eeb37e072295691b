// Cost of calling a Function from an equation: with the inputs unchanged
// since the last call the saved results serve and no body runs (body_runs,
// the body's runs per evaluation, is 0); what remains is one comparison per
// local with its saved copy. With a new input at every call the body runs,
// and the time grows with its statements.

#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "solver/evaluator.h"
#include "solver/solver_services.h"

namespace {

// A Function of `statements` assignments, each reading the one before.
std::string Model(int statements) {
  std::string text = "FUNCTION f(a)\r\nt1 := a + 1\r\n";
  for (int i = 2; i <= statements; ++i)
    text += "t" + std::to_string(i) + " := t" + std::to_string(i - 1) + "*0.5 + a\r\n";
  text += "f := t" + std::to_string(statements) + "\r\nEND\r\ny = f(x)\r\n";
  return text;
}

// Compiles the model of `document` as Check does; the main program's first
// equation, null when the model did not compile.
kyv::TEquationRecord* CompileModel(kyv::TTextEquationDocument& document, const std::string& text) {
  kyv::BuildFunctionTable();
  kyv::CreateMainProgramUnit();
  document.SetText(text);
  kyv::SetEquationDocument(&document);
  kyv::Compile.CheckMode = true;
  kyv::CompileEquations(false, false);
  kyv::Model.CurrentProgramUnit = kyv::Model.MainProgramUnit;
  return kyv::Err.CalcErrorCode == 0 ? kyv::Model.MainProgramUnit->FirstEquation.get() : nullptr;
}

void CallFunction(benchmark::State& state, bool newInput) {
  const int statements = static_cast<int>(state.range(0));
  kyv::TTextEquationDocument document;
  kyv::TEquationRecord* equation = CompileModel(document, Model(statements));
  kyv::TProgramUnit& main = *kyv::Model.MainProgramUnit;
  const int32_t x = kyv::FindVariableIndex("x");
  if (kyv::Err.CalcErrorCode != 0 || !equation || x <= 0) {
    state.SkipWithError("the generated model did not compile");
    kyv::SetEquationDocument(nullptr);
    return;
  }
  main.Variable(x).Value = 2;
  kyv::EvaluateEquation(*equation);
  const uint64_t runsBefore = kyv::Evaluator.RoutineBodyRuns;
  for (auto _ : state) {
    if (newInput) main.Variable(x).Value += 1e-6L;
    benchmark::DoNotOptimize(kyv::EvaluateEquation(*equation));
  }
  if (kyv::Err.CalcErrorCode > 0) state.SkipWithError("the call failed");
  state.counters["body_runs"] =
      benchmark::Counter(static_cast<double>(kyv::Evaluator.RoutineBodyRuns - runsBefore),
                         benchmark::Counter::kAvgIterations);
  state.SetComplexityN(statements);
  kyv::SetEquationDocument(nullptr);
}

void BM_FunctionSameInputs(benchmark::State& state) { CallFunction(state, false); }
void BM_FunctionNewInputs(benchmark::State& state) { CallFunction(state, true); }

BENCHMARK(BM_FunctionSameInputs)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_FunctionNewInputs)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

}  // namespace

namespace {

// A Function that fills a local array of n elements through a run-time
// subscript and sums it: each element is found by name at every
// assignment and every read, so the cost per element must not grow with n.
std::string ArrayModel(int elements) {
  return "FUNCTION fillsum(n, z)\r\nk := 0\r\nREPEAT\r\nk := k + 1\r\na[k] := k*2\r\n"
         "UNTIL (k >= n)\r\ns := 0\r\nk := 0\r\nREPEAT\r\nk := k + 1\r\ns := s + a[k]\r\n"
         "UNTIL (k >= n)\r\nfillsum := s\r\nEND\r\ny = fillsum(" +
         std::to_string(elements) + ", x)\r\n";
}

void BM_FunctionFillsLocalArray(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  kyv::TTextEquationDocument document;
  kyv::TEquationRecord* equation = CompileModel(document, ArrayModel(elements));
  kyv::TProgramUnit& main = *kyv::Model.MainProgramUnit;
  const int32_t x = kyv::FindVariableIndex("x");
  const int32_t y = kyv::FindVariableIndex("y");
  if (kyv::Err.CalcErrorCode != 0 || !equation || x <= 0 || y <= 0) {
    state.SkipWithError("the generated model did not compile");
    kyv::SetEquationDocument(nullptr);
    return;
  }
  main.Variable(x).Value = 1;
  main.Variable(y).Value = 0;
  // The first call makes the locals; the timed ones find them.
  kyv::EvaluateEquation(*equation);
  for (auto _ : state) {
    main.Variable(x).Value += 1;  // a new input: the body runs at every call
    benchmark::DoNotOptimize(kyv::EvaluateEquation(*equation));
  }
  // y - fillsum: the sum of 2k over k = 1..n is n(n+1).
  const long double expected = static_cast<long double>(elements) * (elements + 1);
  if (kyv::Err.CalcErrorCode > 0 || kyv::EvaluateEquation(*equation) != -expected)
    state.SkipWithError("the call failed or summed wrongly");
  state.SetComplexityN(elements);
  kyv::SetEquationDocument(nullptr);
}

BENCHMARK(BM_FunctionFillsLocalArray)
    ->Arg(2000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
