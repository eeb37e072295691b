// Cost of solving generated models, phase by phase, at 100, 1,000 and
// 10,000 unknowns:
//   (a) a chain x[i] = 1.0001*x[i-1] + 1, typed forward and backward, which
//       the first pass solves alone;
//   (b) a non-linear chain y[i-1] - 2*y[i] + y[i+1] - h^2*(y[i]^3 + y[i]) +
//       h^2 = 0 with fixed ends, one block;
//   (c) a k-by-k grid of the same stencil, one block;
//   (d) the k-by-k grid scaled so that the default tolerances mean
//       something, (sum of neighbours - 4*u)*(k-1)^2 - (u^3 + u) + 1 = 0,
//       at k = 30, 70 and 100: the whole solve, and one factorisation of
//       its Jacobian at the guesses repeated (time and fill-ins per
//       factorisation, as the Newton steps after the first meet it).
// The phases run as the solve sequence runs them: the first pass (with the
// guess check and blocking that precede it), the guess check and blocking
// of what is left, and the Newton solving of the blocks. Counters: walks of
// the first pass, blocks, Newton iterations, fill-ins of the LU.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "solver/block_partition.h"
#include "solver/first_pass.h"
#include "solver/newton.h"
#include "solver/ordered_lu.h"
#include "solver/solver_services.h"
#include "solver/sparse_lu.h"
#include "tests/support/scaled_models.h"

namespace {

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

std::string Chain(int n, bool backwards) {
  std::string text;
  auto line = [](int i) {
    return i == 1 ? std::string("x[1] = 1.0001*2 + 1")
                  : "x[" + std::to_string(i) + "] = 1.0001*x[" + std::to_string(i - 1) + "] + 1";
  };
  for (int k = 1; k <= n; ++k) text += line(backwards ? n + 1 - k : k) + "\n";
  return text;
}

// The stencil around one unknown; neighbours beyond the ends are 0.
std::string Stencil(const std::string& centre, const std::string& neighbours, int count,
                    double h2) {
  return neighbours + " - " + std::to_string(count) + "*" + centre + " - " + Number(h2) + "*(" +
         centre + "^3 + " + centre + ") + " + Number(h2) + " = 0\n";
}

std::string NonlinearChain(int n) {
  const double h = 1.0 / (n + 1);
  auto y = [n](int i) {
    return i < 1 || i > n ? std::string("0") : "y[" + std::to_string(i) + "]";
  };
  std::string text;
  for (int i = 1; i <= n; ++i) text += Stencil(y(i), y(i - 1) + " + " + y(i + 1), 2, h * h);
  return text;
}

std::string Grid(int k) {
  const double h = 1.0 / (k + 1);
  auto u = [k](int i, int j) {
    return i < 1 || i > k || j < 1 || j > k
               ? std::string("0")
               : "u[" + std::to_string(i) + "," + std::to_string(j) + "]";
  };
  std::string text;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      text += Stencil(u(i, j),
                      u(i - 1, j) + " + " + u(i + 1, j) + " + " + u(i, j - 1) + " + " + u(i, j + 1),
                      4, h * h);
  return text;
}


int GridSide(int unknowns) { return static_cast<int>(std::lround(std::sqrt(unknowns))); }

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void Solve(benchmark::State& state, const std::string& text, int unknowns) {
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  kyv::TTextEquationDocument document;
  kyv::SetEquationDocument(&document);
  document.SetText(text);
  double firstPass = 0, blocking = 0, newton = 0;
  int64_t walks = 0, blocks = 0, iterations = 0, fillIns = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    state.PauseTiming();
    kyv::CreateMainProgramUnit();
    kyv::Compile.ReusableEquations.reset();
    kyv::Compile.CheckMode = true;
    kyv::CompileEquations(false, false);
    kyv::Compile.CheckMode = false;
    kyv::Model.CurrentProgramUnit = kyv::Model.MainProgramUnit;
    if (kyv::Err.CalcErrorCode != 0 || kyv::Model.MainProgramUnit->UnknownCount() != unknowns) {
      state.SkipWithError("the generated model did not compile as intended");
      break;
    }
    kyv::SparseLu.FillIns = 0;
    kyv::Solver.SolveStartTick = kyv::SolverNow();
    state.ResumeTiming();

    const auto t0 = clock::now();
    kyv::SolveSingleUnknownEquations(1);
    const auto t1 = clock::now();
    if (kyv::Model.MainProgramUnit->UnknownCount() > 0) {
      kyv::CheckAllGuessLimits();
      kyv::BlockAllProgramUnits();
      blocks += kyv::Blocks.BlockCount;
    }
    const auto t2 = clock::now();
    if (kyv::Model.MainProgramUnit->UnknownCount() > 0) kyv::SolveProgramUnit();
    const auto t3 = clock::now();

    state.PauseTiming();
    if (kyv::Err.CalcErrorCode != 0) {
      state.SkipWithError(
          ("the solve failed with code " + std::to_string(kyv::Err.CalcErrorCode)).c_str());
      break;
    }
    firstPass += Milliseconds(t1 - t0);
    blocking += Milliseconds(t2 - t1);
    newton += Milliseconds(t3 - t2);
    walks += kyv::FirstPass.Passes;
    iterations += kyv::Newton.TotalIterations;
    fillIns += kyv::SparseLu.FillIns;
    kyv::FreeIncidenceLists();
    state.ResumeTiming();
  }
  using benchmark::Counter;
  state.counters["first_pass_ms"] = Counter(firstPass, Counter::kAvgIterations);
  state.counters["blocking_ms"] = Counter(blocking, Counter::kAvgIterations);
  state.counters["newton_ms"] = Counter(newton, Counter::kAvgIterations);
  state.counters["walks"] = Counter(static_cast<double>(walks), Counter::kAvgIterations);
  state.counters["blocks"] = Counter(static_cast<double>(blocks), Counter::kAvgIterations);
  state.counters["iterations"] = Counter(static_cast<double>(iterations), Counter::kAvgIterations);
  state.counters["fill_ins"] = Counter(static_cast<double>(fillIns), Counter::kAvgIterations);
  state.SetComplexityN(unknowns);
  kyv::SetEquationDocument(nullptr);
}

void BM_ChainForward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solve(state, Chain(n, false), n);
}

void BM_ChainBackward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solve(state, Chain(n, true), n);
}

void BM_NonlinearChainOneBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solve(state, NonlinearChain(n), n);
}

void BM_GridOneBlock(benchmark::State& state) {
  const int k = GridSide(static_cast<int>(state.range(0)));
  Solve(state, Grid(k), k * k);
}

void BM_ScaledGridSolve(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  Solve(state, kyv::testing::ScaledGrid(k), k * k);
}

// One block's Jacobian at the guesses, factorised again and again with the
// residuals as right-hand side.
void BM_ScaledGridFactorisation(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
  kyv::TTextEquationDocument document;
  kyv::SetEquationDocument(&document);
  document.SetText(kyv::testing::ScaledGrid(k));
  kyv::CreateMainProgramUnit();
  kyv::Compile.ReusableEquations.reset();
  kyv::Compile.CheckMode = true;
  kyv::CompileEquations(false, false);
  kyv::Compile.CheckMode = false;
  kyv::Model.CurrentProgramUnit = kyv::Model.MainProgramUnit;
  kyv::CheckAllGuessLimits();
  kyv::BlockAllProgramUnits();
  if (kyv::Err.CalcErrorCode != 0 || kyv::Blocks.BlockCount != 1) {
    state.SkipWithError("the grid did not compile into one block");
    return;
  }
  const int32_t n = kyv::Blocks.Positions();
  kyv::Blocks.BlockFirst = 1;
  kyv::Blocks.BlockLast = n;
  kyv::Newton.CurrentBlockNumber = 1;
  kyv::Newton.Step.assign(n + 1, 0);
  kyv::ComputeBlockResiduals(true);
  kyv::FormBlockJacobian();
  const std::vector<kyv::Extended> residuals = kyv::Newton.Step;
  kyv::SparseLu.FillIns = 0;
  int64_t factorisations = 0;
  for (auto _ : state) {
    kyv::Newton.Step = residuals;
    const int64_t before = kyv::SparseLu.FillIns;
    kyv::NewtonStep();
    if (kyv::Err.CalcErrorCode != 0) {
      state.SkipWithError("the factorisation failed");
      break;
    }
    ++factorisations;
    state.counters["fill_ins"] = static_cast<double>(kyv::SparseLu.FillIns - before);
  }
  state.counters["factorisations"] = static_cast<double>(factorisations);
  state.counters["lu_entries"] = static_cast<double>(kyv::OrderedLuCounters.Entries);
  state.counters["reused"] = static_cast<double>(kyv::OrderedLuCounters.Reused);
  kyv::FreeIncidenceLists();
  kyv::SetEquationDocument(nullptr);
}

// The scaled non-linear chain, one block, as "kyv-solve" meets it. Whole
// process, Release, before and after the values were printed without
// printf, the unseen Arrays table and the freeing at exit were skipped, the
// blocking was no longer repeated after a first pass that solved nothing,
// the first pass and the blocking read each equation once, the evaluator ran
// its common real-mode codes in a tight loop and the Newton sweeps asked for
// the coming rows' records ahead (instructions by callgrind; task-clock
// median of 21 alternating runs on a machine shared with other builds, load
// about 13, where the old program took 62 and 30 ms when the machine was
// quiet): chain of 10,000 472 M -> 393 M instructions, 79 -> 65 ms;
// reverse-typed chain of 10,000 234 M -> 161 M instructions, 37 -> 31 ms.
// The Newton phase is not bound by memory: per unknown it cost the same at
// 1,000 unknowns, whose records fit the caches, as at 10,000 (2.50 and 25.2
// ms), and the reads ahead of the rows, once the rows ran from direct
// forms, cost more than they saved. It is bound by instructions and by the
// waits of the extended arithmetic, most of them the interpreter's (about
// 1,000 instructions a difference quotient, 130,000 evaluations in three
// iterations). Before and after the residuals, the difference quotients
// and the first pass's secant steps ran plain equations from a direct form
// (resolved operands, operands fused into their operators, powers by whole
// constants taken directly, the top of the stack in a register, the fault
// flags read only after a value that is not finite) and the reads ahead
// were dropped (Release; phases as minimum of 24 runs, whole process as
// task-clock minimum and median of 21 alternating runs, machine shared with
// other builds, load about 7): chain of 10,000, Newton 24.6 -> 14.6 ms,
// 394 M -> 330 M instructions, whole process 59.1 -> 49.8 ms (median 62.8
// -> 55.8); reverse-typed chain of 10,000, first pass 6.5 -> 5.2 ms, 162 M
// -> 157 M instructions, whole process 29.0 -> 27.6 ms; grid 100 x 100,
// Newton 113.7 -> 95.4 ms, whole process 173.6 -> 154.4 ms.
// Before and after "kyv-solve" grew its heap in one step of huge pages and
// kept freed blocks (whole process, task-clock minimum and median of 11
// alternating runs, load about 9): chain of 10,000 51.6 -> 44.1 ms (median
// 55.2 -> 49.8), page faults 5,801 -> 491; reverse-typed chain 28.8 -> 24.6
// ms (median 30.7 -> 25.4), page faults 4,262 -> 542.
// With that and the smaller start-up items after it (a new variable looked
// up once, plain ASCII messages taken as they are, the C++ runtime linked
// statically, the model file read in one go, the output written unlocked),
// measured against the program before all of them (Release, task-clock
// minimum and median of 21 alternating runs, load about 8): chain of 10,000
// 49.9 -> 41.3 ms (median 54.2 -> 43.5), 330.5 M -> 325.4 M instructions;
// reverse-typed chain of 10,000 27.4 -> 21.8 ms (median 29.3 -> 23.5),
// 157.3 M -> 152.3 M instructions; grid 100 x 100 152.8 -> 131.6 ms
// (median of 15, 156.1 -> 140.3); a one-equation model 2.81 -> 2.22 ms.
// What is left of the chain's 40 ms: compile about 13 ms (about 15,000
// instructions an equation over several passes of its characters), first
// pass and blocking about 5 ms, Newton about 15 ms (three factorisations
// and 120,000 row evaluations in extended precision), the first touch of
// its 23 MB of heap, start-up and printing the rest.
void BM_ScaledChainSolve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Solve(state, kyv::testing::ScaledChain(n), n);
}

// Blocks of two coupled equations, x^2 + y = 4 + s and x + y^2 = 2 + s^2 with
// a root at (2, s): many small blocks, each solved by a few Newton steps, where
// what a block's solve costs besides its iterations shows. With one block,
// the same model solved again and again as a Parametric table solves it run
// by run. Before and after the block restart kept the random source at its
// first draw instead of copying it for every block (RelWithDebInfo;
// instructions of SolveProgramUnit for one iteration by callgrind; CPU time as
// the median of three alternating rounds of 10 repetitions, machine shared with
// other builds, load about 15): 1,000 blocks 28.56 M -> 27.91 M instructions,
// 4.51 -> 4.19 ms; one block 36,963 -> 35,342 instructions, 8.8 -> 9.2 us
// (within the noise). Whole "kyv-solve" runs of the 1,000 blocks: 42.04 M ->
// 41.38 M instructions.
std::string CoupledPairs(int blocks) {
  std::string text;
  for (int i = 1; i <= blocks; ++i) {
    const std::string n = std::to_string(i);
    const double s = 1 + i / 1000.0;
    text += "x[" + n + "]^2 + y[" + n + "] = " + Number(4 + s) + "\n";
    text += "x[" + n + "] + y[" + n + "]^2 = " + Number(2 + s * s) + "\n";
  }
  return text;
}

void BM_CoupledPairBlocks(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  Solve(state, CoupledPairs(blocks), 2 * blocks);
}

BENCHMARK(BM_ScaledChainSolve)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoupledPairBlocks)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaledGridSolve)->Arg(30)->Arg(70)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledGridFactorisation)->Arg(30)->Arg(70)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ChainForward)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ChainBackward)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_NonlinearChainOneBlock)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_GridOneBlock)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
