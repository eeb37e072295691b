// Steam_IAPWS's Helmholtz state: one (T, rho) evaluation of the full state,
// one density search and one full state from (T, P), over a 100 x 100 grid
// of single-phase states (280..1000 K, 1..50,000 kPa), the inputs changing
// every call. Carbon dioxide from (T, P) and (P, h) on a grid across its
// critical region (290..320 K, 5,000..10,000 kPa; points within 0.98..1.02 Tc
// apart), and argon, whose first derivatives cost two residual sums each.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/errors.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/argon.h"
#include "substances/realfluids/highaccuracy/co2.h"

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

namespace {

using namespace kyv;

struct TStatePoint {
  Extended T, P, h;
};

// Points (T, P) away from the ancillary saturation line with their h (kJ/kg,
// the default SI units); `nearCritical` picks the points inside (1) or
// outside (0) 0.98..1.02 Tc, or all (-1).
std::vector<TStatePoint> StateGrid(THighAccuracyFluid& f, Extended T0, Extended T1, Extended P0,
                                   Extended P1, int nearCritical) {
  std::vector<TStatePoint> g;
  for (int i = 0; i < 40; ++i) {
    const Extended T = T0 + (T1 - T0) * i / 39;
    const bool near = std::fabs(T / f.CritTemperature - 1) < 0.02L;
    if (nearCritical >= 0 && near != (nearCritical == 1)) continue;
    for (int j = 0; j < 40; ++j) {
      const Extended P = P0 + (P1 - P0) * j / 39;
      if (T < f.CritTemperature && std::fabs(P - f.SatPressure(T, 0)) < 0.01L * P) continue;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyState(f, 2, 3, 1, 2, T, P);
      if (Err.CalcErrorCode == 0) g.push_back({T, P, HighAccuracyLastState()[2]});
    }
  }
  return g;
}

// One full state per call through the two-property solver.
void SolvePairs(benchmark::State& state, THighAccuracyFluid& f, const std::vector<TStatePoint>& g,
                bool ph) {
  size_t k = 0;
  for (auto _ : state) {
    const TStatePoint& p = g[k++ % g.size()];
    Err.CalcErrorCode = 0;
    if (ph)
      SolveHighAccuracyState(f, 2, 1, 2, 3, p.P, p.h);
    else
      SolveHighAccuracyState(f, 2, 3, 1, 2, p.T, p.P);
    benchmark::DoNotOptimize(HighAccuracyLastState()[0]);
  }
}

TCarbonDioxide& CarbonDioxide() {
  static TCarbonDioxide f;
  return f;
}

void BM_CarbonDioxideTP(benchmark::State& state) {
  static const auto g = StateGrid(CarbonDioxide(), 290, 320, 5000, 10000, 0);
  SolvePairs(state, CarbonDioxide(), g, false);
}
BENCHMARK(BM_CarbonDioxideTP);

void BM_CarbonDioxideTPNearCritical(benchmark::State& state) {
  static const auto g = StateGrid(CarbonDioxide(), 290, 320, 5000, 10000, 1);
  SolvePairs(state, CarbonDioxide(), g, false);
}
BENCHMARK(BM_CarbonDioxideTPNearCritical);

void BM_CarbonDioxidePH(benchmark::State& state) {
  static const auto g = StateGrid(CarbonDioxide(), 290, 320, 5000, 10000, -1);
  SolvePairs(state, CarbonDioxide(), g, true);
}
BENCHMARK(BM_CarbonDioxidePH);

void BM_ArgonTP(benchmark::State& state) {
  static TArgon f;
  static const auto g = StateGrid(f, 90, 600, 100, 50000, -1);
  SolvePairs(state, f, g, false);
}
BENCHMARK(BM_ArgonTP);

void BM_ArgonPH(benchmark::State& state) {
  static TArgon f;
  static const auto g = StateGrid(f, 90, 600, 100, 50000, -1);
  SolvePairs(state, f, g, true);
}
BENCHMARK(BM_ArgonPH);

void BM_CarbonDioxideResidualAll(benchmark::State& state) {
  long double tau = 1.0L;
  for (auto _ : state) {
    tau = tau > 1.1L ? 0.95L : tau + 1e-4L;
    benchmark::DoNotOptimize(CarbonDioxideResidual(tau, 1.05L, TPhiSelect::All()));
  }
}
BENCHMARK(BM_CarbonDioxideResidualAll);

}  // namespace
