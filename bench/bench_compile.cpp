// Cost of compiling the Equations text of generated models as Check does,
// for models of growing size: the time per equation should not grow with
// the number of equations. Each line mixes the things the reader and the
// compiler meet: comments, powers, parentheses, several statements on a
// line, an array element and a constant that is fixed at once.

#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "tests/support/scaled_models.h"

namespace {

// A chain of n equations in n variables: equation i ties variable i to
// variable i + 1 and the last one fixes variable n.
std::string Model(int equations) {
  auto name = [](int i) {
    return i % 10 == 0 ? "T[" + std::to_string(i / 10) + "]" : "x" + std::to_string(i);
  };
  std::string text = "{Generated model}\r\n";
  for (int i = 1; i < equations; ++i) {
    text += name(i) + " + 2*" + name(i + 1) + "^2 - (" + name(i) + "/3) = " + std::to_string(i) + ".5";
    if (i % 7 == 0)
      text += " ; ";
    else
      text += (i % 3 == 0) ? " \"a comment\"\r\n" : "\r\n";
  }
  text += name(equations) + " = 1 {[m]}\r\n";
  return text;
}

void Prepare(kyv::TTextEquationDocument& document, int equations) {
  kyv::CreateMainProgramUnit();
  document.SetText(Model(equations));
  kyv::SetEquationDocument(&document);
  kyv::Compile.CheckMode = true;
}

void Compile(benchmark::State& state) {
  kyv::CompileEquations(false, false);
  if (kyv::Err.CalcErrorCode != 0) state.SkipWithError("the generated model did not compile");
}

// Every statement compiled from its text, into a model with no variables yet.
void BM_CompileNewModel(benchmark::State& state) {
  kyv::TTextEquationDocument document;
  const int equations = static_cast<int>(state.range(0));
  Prepare(document, equations);
  for (auto _ : state) {
    state.PauseTiming();
    kyv::ClearUnitVariables(*kyv::Model.MainProgramUnit);
    kyv::DisposeUnitEquations(*kyv::Model.MainProgramUnit);
    kyv::Compile.ReusableEquations.reset();
    state.ResumeTiming();
    Compile(state);
  }
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
  kyv::SetEquationDocument(nullptr);
}

// The same text compiled again: every record is taken over. Measured
// (Release, CPU time, median of five, load about 10 on 8 cores) before the
// index of reusable records was built once per compile in flat arrays keyed
// by the stored texts, and after: 100 / 1,000 / 10,000 equations 0.053 /
// 0.934 / 14.8 ms -> 0.029 / 0.326 / 4.14 ms (target under 5 ms at 10,000).
void BM_RecompileUnchanged(benchmark::State& state) {
  kyv::TTextEquationDocument document;
  const int equations = static_cast<int>(state.range(0));
  Prepare(document, equations);
  kyv::CompileEquations(false, false);
  for (auto _ : state) Compile(state);
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
  kyv::SetEquationDocument(nullptr);
}

// Every line changed since the last compile: no record can be taken over.
void BM_RecompileAllChanged(benchmark::State& state) {
  kyv::TTextEquationDocument document;
  const int equations = static_cast<int>(state.range(0));
  Prepare(document, equations);
  const std::string first = Model(equations);
  std::string second = first;
  for (char& c : second)
    if (c == '+') c = '-';
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();
    document.SetText(flip ? first : second);
    flip = !flip;
    state.ResumeTiming();
    Compile(state);
  }
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
  kyv::SetEquationDocument(nullptr);
}

// The two large models whose whole solve is timed as a process: the scaled
// non-linear chain, and the chain x[i] = 1.0001*x[i-1] + 1 typed from its
// last equation to its first. Compiled as Check does, into a new model each
// time; items per second are equations per second. Measured (Release, CPU
// time, median of five) before the reading, syntax check and name look-up
// were folded into fewer passes over kept buffers, and after: scaled chain
// of 10,000 32.8 ms -> 14.6 ms, reverse chain of 10,000 21.6 ms -> 9.3 ms;
// instructions of "kyv-solve --check" on the scaled chain 422 M -> 201 M.
// Later, with the blank strip, the statement reader and its handlers cut
// and the file read eight bytes a step (bench/bench_kyv_solve.cpp), in a
// program folder of its own: 75.0 M -> 68.1 M.
void CompileText(benchmark::State& state, const std::string& text, int equations) {
  kyv::TTextEquationDocument document;
  kyv::CreateMainProgramUnit();
  document.SetText(text);
  kyv::SetEquationDocument(&document);
  kyv::Compile.CheckMode = true;
  for (auto _ : state) {
    state.PauseTiming();
    kyv::ClearUnitVariables(*kyv::Model.MainProgramUnit);
    kyv::DisposeUnitEquations(*kyv::Model.MainProgramUnit);
    kyv::Compile.ReusableEquations.reset();
    state.ResumeTiming();
    Compile(state);
  }
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
  kyv::SetEquationDocument(nullptr);
}

void BM_CompileScaledChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CompileText(state, kyv::testing::ScaledChain(n), n);
}

void BM_CompileReverseChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CompileText(state, kyv::testing::ReverseChain(n), n);
}

BENCHMARK(BM_CompileScaledChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileReverseChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CompileNewModel)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecompileUnchanged)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecompileAllChanged)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
