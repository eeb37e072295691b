// The tabulated high-accuracy fluids on the engine: states from (T, P),
// (P, h) and (h, s) over grids of single-phase states for an analytic refrigerant
// (R134a), an alkane whose coefficients live in the instance
// (Propane), a fluid on numeric derivatives (n-pentane) and xenon, whose
// grid crosses its region boundaries; saturated states from (T, x) over the
// dome; and a refrigeration-cycle sweep over
// 1,000 (T_evap, T_cond) pairs of R134a. The pair benchmarks count the
// Helmholtz evaluations of the states' own (saturation searches aside).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"

namespace {

using namespace kyv;

THighAccuracyFluid& Fluid(int index) {
  static std::unique_ptr<TSubstance> made[80];
  if (!made[index]) made[index].reset(MakeTabulatedHighAccuracyFluid(index));
  return static_cast<THighAccuracyFluid&>(*made[index]);
}

struct GridPoint {
  Extended T, P, h, s;
};

// Single-phase states of the fluid between Tlow and Thigh, 1 % of their
// saturation pressure away from it.
std::vector<GridPoint> MakeGrid(THighAccuracyFluid& f, Extended Tlow, Extended Thigh, Extended Pmax) {
  std::vector<GridPoint> g;
  for (int i = 0; i < 40; ++i) {
    const Extended T = Tlow + (Thigh - Tlow) * i / 39;
    for (int j = 0; j < 40; ++j) {
      const Extended P = std::exp(std::log(10.0L) + std::log(Pmax / 10) * j / 39);
      if (T < f.CritTemperature && std::fabs(P - f.SatPressure(T, 0)) < 0.01L * P) continue;
      THelmholtzState st;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyTP(f, T, P, st);
      if (Err.CalcErrorCode == 0) g.push_back({T, P, st.h, st.s});
    }
  }
  return g;
}

int64_t Solved = 0;
void Solve(THighAccuracyFluid& f, int c1, Extended v1, int c2, Extended v2) {
  Err.CalcErrorCode = 0;
  int out = 1;
  while (out == c1 || out == c2) ++out;
  SolveHighAccuracyState(f, 2, out, c1, c2, v1, v2);
  if (Err.CalcErrorCode == 0) ++Solved;
}

// The share of calls that found a state, and the Helmholtz evaluations
// (either part at one point) a call took.
int64_t EvaluationsAtStart = 0;
void StartCounting() {
  Solved = 0;
  EvaluationsAtStart = SubstanceContext.HelmholtzEvaluations;
}

void ReportSolved(benchmark::State& state) {
  const double n = static_cast<double>(state.iterations());
  state.counters["solved"] = static_cast<double>(Solved) / n;
  state.counters["evaluations"] =
      static_cast<double>(SubstanceContext.HelmholtzEvaluations - EvaluationsAtStart) / n;
  Solved = 0;
}

struct Case {
  int index;
  Extended Tlow, Thigh, Pmax;
};
// R134a, Propane, n-pentane, Xenon.
constexpr Case kCases[] = {{47, 200, 450, 60000}, {52, 150, 550, 60000}, {35, 200, 550, 50000},
                           {75, 165, 600, 100000}};

const std::vector<GridPoint>& Grid(int c) {
  static std::vector<GridPoint> grids[4];
  if (grids[c].empty())
    grids[c] = MakeGrid(Fluid(kCases[c].index), kCases[c].Tlow, kCases[c].Thigh, kCases[c].Pmax);
  return grids[c];
}

void BM_TP(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  THighAccuracyFluid& f = Fluid(kCases[c].index);
  const auto& g = Grid(c);
  size_t k = 0;
  StartCounting();
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    Solve(f, 1, p.T, 2, p.P);
  }
  ReportSolved(state);
}
BENCHMARK(BM_TP)->DenseRange(0, 3)->ArgName("fluid");

void BM_Ph(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  THighAccuracyFluid& f = Fluid(kCases[c].index);
  const auto& g = Grid(c);
  size_t k = 0;
  StartCounting();
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    Solve(f, 2, p.P, 3, p.h);
  }
  ReportSolved(state);
}
BENCHMARK(BM_Ph)->DenseRange(0, 3)->ArgName("fluid");

void BM_hs(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  THighAccuracyFluid& f = Fluid(kCases[c].index);
  const auto& g = Grid(c);
  size_t k = 0;
  StartCounting();
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    Solve(f, 3, p.h, 5, p.s);
  }
  ReportSolved(state);
}
BENCHMARK(BM_hs)->DenseRange(0, 3)->ArgName("fluid");

// Saturated states from (T, x) at temperatures spread over the dome, each
// new to the fluid: the cost of solving the line at a temperature.
void BM_Tx(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  THighAccuracyFluid& f = Fluid(kCases[c].index);
  const Extended Tlow = kCases[c].Tlow, Thigh = 0.97L * f.CritTemperature;
  size_t k = 0;
  StartCounting();
  for (auto _ : state) {
    // 97 is prime: no temperature comes back within a cycle of the grid.
    const Extended T = Tlow + (Thigh - Tlow) * static_cast<Extended>((k++ * 37) % 97) / 96;
    Solve(f, 1, T, 7, 0.5L);
  }
  ReportSolved(state);
}
BENCHMARK(BM_Tx)->DenseRange(0, 3)->ArgName("fluid");

// One ideal vapour-compression cycle per pair: P from (T, x=1), h1 and s1,
// h2s from (P_cond, s1), T2 from (P_cond, h2s), h3 from (T_cond, x=0).
void BM_RefrigerationCycleSweep(benchmark::State& state) {
  THighAccuracyFluid& f = Fluid(47);
  for (auto _ : state) {
    Extended sum = 0;
    for (int i = 0; i < 1000; ++i) {
      const Extended Te = 240 + 30.0L * (i % 40) / 39, Tc = 300 + 40.0L * (i / 40) / 24;
      Solve(f, 1, Tc, 7, 1);
      const Extended Pc = HighAccuracyLastState()[1];
      Solve(f, 1, Te, 7, 1);
      const Extended h1 = HighAccuracyLastState()[2], s1 = HighAccuracyLastState()[4];
      Solve(f, 2, Pc, 5, s1);
      const Extended h2s = HighAccuracyLastState()[2];
      Solve(f, 2, Pc, 3, h2s);
      const Extended T2 = HighAccuracyLastState()[0];
      Solve(f, 1, Tc, 7, 0);
      const Extended h3 = HighAccuracyLastState()[2];
      sum += (h1 - h3) / (h2s - h1) + T2 * 1e-9L;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["solved"] = static_cast<double>(Solved) / (5000.0 * static_cast<double>(state.iterations()));
  Solved = 0;
}
BENCHMARK(BM_RefrigerationCycleSweep)->Unit(benchmark::kMillisecond);

}  // namespace
