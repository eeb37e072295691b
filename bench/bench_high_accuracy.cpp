// Steam_IAPWS's Helmholtz state: one (T, rho) evaluation of the full state,
// one density search and one full state from (T, P), over a 100 x 100 grid
// of single-phase states (280..1000 K, 1..50,000 kPa), the inputs changing
// every call.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/errors.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"

namespace {

using namespace kyv;

struct GridPoint {
  long double T, P, rho;
};

// Single-phase grid points with their densities, found once.
const std::vector<GridPoint>& Grid() {
  static const std::vector<GridPoint> grid = [] {
    std::vector<GridPoint> g;
    static TSteamIAPWS f;
    for (int i = 0; i < 100; ++i) {
      const long double T = 280.0L + 720.0L * i / 99;
      for (int j = 0; j < 100; ++j) {
        const long double P = std::exp(std::log(1.0L) + std::log(50000.0L) * j / 99);
        if (T < iapws95::kTc && std::fabs(P - IAPWS95SatPressure(T)) < 0.01L * P) continue;
        const bool liquid = T < iapws95::kTc && P > IAPWS95SatPressure(T);
        THelmholtzState st;
        Err.CalcErrorCode = 0;
        const long double vs = liquid ? 1.0L / IAPWS95SatLiquidDensity(T) : f.R() * T / P;
        const long double delta = DensityFromTP(f, T, P, vs, st);
        if (Err.CalcErrorCode == 0 && st.DensitySteps < 50) g.push_back({T, P, delta * iapws95::kRhoc});
      }
    }
    return g;
  }();
  return grid;
}

void BM_StateFromTV(benchmark::State& state) {
  const auto& g = Grid();
  static TSteamIAPWS f;
  size_t k = 0;
  THelmholtzState st;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    StateFromTV(f, p.rho / iapws95::kRhoc, iapws95::kTc / p.T, st);
    benchmark::DoNotOptimize(st.s);
  }
}
BENCHMARK(BM_StateFromTV);

void BM_DensityFromTP(benchmark::State& state) {
  const auto& g = Grid();
  static TSteamIAPWS f;
  size_t k = 0;
  THelmholtzState st;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    const bool liquid = p.T < iapws95::kTc && p.P > IAPWS95SatPressure(p.T);
    const long double vs = liquid ? 1.0L / IAPWS95SatLiquidDensity(p.T) : f.R() * p.T / p.P;
    benchmark::DoNotOptimize(DensityFromTP(f, p.T, p.P, vs, st));
  }
}
BENCHMARK(BM_DensityFromTP);

void BM_SolveTP(benchmark::State& state) {
  const auto& g = Grid();
  static TSteamIAPWS f;
  size_t k = 0;
  THelmholtzState st;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    SolveHighAccuracyTP(f, p.T, p.P, st);
    benchmark::DoNotOptimize(st.h);
  }
}
BENCHMARK(BM_SolveTP);

}  // namespace
