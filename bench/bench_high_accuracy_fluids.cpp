// The reference-equation fluids' full state from (T, P): carbon dioxide on a
// grid across its critical region (290..320 K, 5,000..10,000 kPa; points
// within 0.98..1.02 Tc counted apart) and argon, whose first derivatives cost
// two residual sums each. The inputs change every call.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "substances/realfluids/highaccuracy/argon.h"
#include "substances/realfluids/highaccuracy/co2.h"
#include "substances/realfluids/highaccuracy/high_accuracy_pairs.h"

namespace {

using namespace kyv;

struct TPoint {
  long double T, P;
};

// A grid of (T, P) away from the ancillary saturation line; `nearCritical`
// chooses the points inside or outside 0.98..1.02 Tc.
std::vector<TPoint> Grid(const THelmholtzModel& f, long double T0, long double T1,
                         long double P0, long double P1, int nearCritical) {
  std::vector<TPoint> g;
  for (int i = 0; i < 40; ++i) {
    const long double T = T0 + (T1 - T0) * i / 39;
    const bool near = std::fabs(T / f.CritTemperature - 1) < 0.02L;
    if (nearCritical >= 0 && near != (nearCritical == 1)) continue;
    for (int j = 0; j < 40; ++j) {
      const long double P = P0 + (P1 - P0) * j / 39;
      if (T < f.CritTemperature && std::fabs(P - f.SatPressure(T)) < 0.01L * P) continue;
      g.push_back({T, P});
    }
  }
  return g;
}

void SolveGrid(benchmark::State& state, const THelmholtzModel& f, long double Pc,
               const std::vector<TPoint>& g) {
  size_t k = 0;
  THelmholtzState st;
  for (auto _ : state) {
    const TPoint& p = g[k++ % g.size()];
    SolveHighAccuracyTP(f, Pc, p.T, p.P, st);
    benchmark::DoNotOptimize(st.h);
  }
}

void BM_CarbonDioxideTP(benchmark::State& state) {
  static const auto g = Grid(CarbonDioxideModel(), 290, 320, 5000, 10000, 0);
  SolveGrid(state, CarbonDioxideModel(), carbon_dioxide::kPc, g);
}
BENCHMARK(BM_CarbonDioxideTP);

void BM_CarbonDioxideTPNearCritical(benchmark::State& state) {
  static const auto g = Grid(CarbonDioxideModel(), 290, 320, 5000, 10000, 1);
  SolveGrid(state, CarbonDioxideModel(), carbon_dioxide::kPc, g);
}
BENCHMARK(BM_CarbonDioxideTPNearCritical);

void BM_ArgonTP(benchmark::State& state) {
  static const auto g = Grid(ArgonModel(), 90, 600, 100, 50000, -1);
  SolveGrid(state, ArgonModel(), argon::kPc, g);
}
BENCHMARK(BM_ArgonTP);

void BM_CarbonDioxideResidualAll(benchmark::State& state) {
  long double tau = 1.0L;
  for (auto _ : state) {
    tau = tau > 1.1L ? 0.95L : tau + 1e-4L;
    benchmark::DoNotOptimize(CarbonDioxideResidual(tau, 1.05L, TPhiSelect::All()));
  }
}
BENCHMARK(BM_CarbonDioxideResidualAll);

}  // namespace
