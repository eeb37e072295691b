// Steam_IAPWS on the high-accuracy engine, over a 100 x 100 grid of
// single-phase states (280..1000 K, 1..50,000 kPa) and saturation states
// for the quality pairs, the inputs changing every call: one (T, rho)
// evaluation of the full state, the state from each kind of input pair
// (and from (T, P) over a liquid heat exchanger's states),
// the derived properties and the default T-s property plot. Carbon dioxide
// from (T, P) and (P, h) on a grid across its critical region (290..320 K,
// 5,000..10,000 kPa; points within 0.98..1.02 Tc apart), carbon dioxide
// from (h, s) over its single-phase states and its compressed liquids, and
// argon, whose first derivatives cost two residual sums each.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/substance_types.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "plots/property_plot_driver.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/highaccuracy/high_accuracy_solver.h"
#include "substances/realfluids/highaccuracy/iapws95.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/realfluids/highaccuracy/argon.h"
#include "substances/realfluids/highaccuracy/co2.h"

namespace {

using namespace kyv;

TSteamIAPWS& Steam() {
  static TSteamIAPWS f;
  return f;
}

// A solved single-phase state with every property, found once.
struct GridPoint {
  Extended T, P, h, s, rho;
};

const std::vector<GridPoint>& Grid() {
  static const std::vector<GridPoint> grid = [] {
    std::vector<GridPoint> g;
    for (int i = 0; i < 100; ++i) {
      const Extended T = 280.0L + 720.0L * i / 99;
      for (int j = 0; j < 100; ++j) {
        const Extended P = std::exp(std::log(50000.0L) * j / 99);
        if (T < iapws95::kTc && std::fabs(P - IAPWS95SatPressure(T)) < 0.01L * P) continue;
        THelmholtzState st;
        Err.CalcErrorCode = 0;
        SolveHighAccuracyTP(Steam(), T, P, st);
        if (Err.CalcErrorCode == 0) g.push_back({T, P, st.h, st.s, 1 / st.v});
      }
    }
    return g;
  }();
  return grid;
}

// Solves one pair as a property call would; a new state every call. The
// share of calls that found a state is reported as "solved".
int64_t Solved = 0;
void Solve(int c1, Extended v1, int c2, Extended v2) {
  Err.CalcErrorCode = 0;
  int out = 1;
  while (out == c1 || out == c2) ++out;
  SolveHighAccuracyState(Steam(), 2, out, c1, c2, v1, v2);
  if (Err.CalcErrorCode == 0) ++Solved;
}

void ReportSolved(benchmark::State& state) {
  state.counters["solved"] = static_cast<double>(Solved) / static_cast<double>(state.iterations());
  Solved = 0;
}

void BM_StateFromTV(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  THelmholtzState st;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    StateFromTV(Steam(), p.rho / iapws95::kRhoc, iapws95::kTc / p.T, st);
    benchmark::DoNotOptimize(st.s);
  }
}
BENCHMARK(BM_StateFromTV);

void BM_PairTP(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  Solved = 0;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    Solve(1, p.T, 2, p.P);
  }
  ReportSolved(state);
}
BENCHMARK(BM_PairTP);

// Liquid water from (T, P) as a heat exchanger's model asks for it: 293 to
// 423 K at 300 and 500 kPa, with the residual evaluations per call.
void BM_PairTPLiquid(benchmark::State& state) {
  size_t k = 0;
  const int64_t before = SubstanceContext.HelmholtzEvaluations;
  for (auto _ : state) {
    const size_t i = k++ % 2000;
    Solve(1, 293.15L + 130.0L * static_cast<Extended>(i / 2) / 1000, 2, i % 2 ? 500 : 300);
  }
  const int64_t evaluations = SubstanceContext.HelmholtzEvaluations - before;
  state.counters["evaluations"] =
      static_cast<double>(evaluations) / static_cast<double>(state.iterations());
  ReportSolved(state);
}
BENCHMARK(BM_PairTPLiquid);

void BM_PairPH(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  Solved = 0;
  for (auto _ : state) {
    const GridPoint& p = g[(k += 37) % g.size()];
    Solve(2, p.P, 3, p.h);
  }
  ReportSolved(state);
}
BENCHMARK(BM_PairPH);

void BM_PairPS(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  Solved = 0;
  for (auto _ : state) {
    const GridPoint& p = g[(k += 37) % g.size()];
    Solve(2, p.P, 5, p.s);
  }
  ReportSolved(state);
}
BENCHMARK(BM_PairPS);

void BM_PairHS(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  Solved = 0;
  for (auto _ : state) {
    const GridPoint& p = g[(k += 37) % g.size()];
    Solve(3, p.h, 5, p.s);
  }
  ReportSolved(state);
}
BENCHMARK(BM_PairHS);

void BM_PairTX(benchmark::State& state) {
  size_t k = 0;
  Solved = 0;
  for (auto _ : state) {
    ++k;
    Solve(1, 280 + (k % 3600) * 0.1L, 7, (k % 11) / 10.0L);
  }
  ReportSolved(state);
}
BENCHMARK(BM_PairTX);

void BM_PairPX(benchmark::State& state) {
  size_t k = 0;
  Solved = 0;
  for (auto _ : state) {
    ++k;
    Solve(2, 1 + (k % 2200) * 10.0L, 7, (k % 11) / 10.0L);
  }
  ReportSolved(state);
}
BENCHMARK(BM_PairPX);

template <int Slot>
void Derived(benchmark::State& state) {
  const auto& g = Grid();
  TSteamIAPWS& f = Steam();
  f.InputCount = 2;
  f.InputCodes = {1, 2, 0};
  size_t k = 0;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    TPropertyInputs in{p.T, p.P, 0};
    Err.CalcErrorCode = 0;
    benchmark::DoNotOptimize(Slot == 13 ? f.SpecHeat(in) : Slot == 22 ? f.SoundSpeed(in) : f.VolExpCoef(in));
  }
}
// Slots 13 SpecHeat, 22 SoundSpeed, 24 VolExpCoef from (T, P).
BENCHMARK_TEMPLATE(Derived, 13)->Name("BM_SpecHeat");
BENCHMARK_TEMPLATE(Derived, 22)->Name("BM_SoundSpeed");
BENCHMARK_TEMPLATE(Derived, 24)->Name("BM_VolExpCoef");

// The default T-s plot: the dome, four isobars, six isochores and the
// qualities 0.1 to 0.9.
void BM_DefaultTsPlot(benchmark::State& state) {
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  InstallSubstanceTypes();
  TPropertyPlotDefaults d;
  PropertyPlotDefaults(kSteamIAPWSFluidNumber, 1, d);
  TPropertyPlotRequest r;
  r.FluidIndex = kSteamIAPWSFluidNumber;
  r.PlotType = 1;
  r.First = d.First;
  r.Second = d.Second;
  for (int k = 1; k <= d.FirstCount; ++k) r.FirstSelected.push_back(k);
  for (int k = 1; k <= d.SecondCount; ++k) r.SecondSelected.push_back(k);
  for (int k = 1; k <= 9; ++k) {
    r.Qualities[k] = k / 10.0L;
    r.QualitySelected.push_back(k);
  }
  for (auto _ : state) {
    TPlotValueList setup{};
    std::vector<TPropertyPlotLine> lines;
    SubstanceContext.HighAccuracyLastState.Forget(0);
    PropertyPlotLines(r, setup, lines);
    benchmark::DoNotOptimize(lines.size());
  }
}
BENCHMARK(BM_DefaultTsPlot)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The two Helmholtz parts alone: every derivative, and d/ddelta only (the
// density search's need).
void BM_ResidualAll(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    benchmark::DoNotOptimize(IAPWS95Residual(iapws95::kTc / p.T, p.rho / iapws95::kRhoc, TPhiSelect::All()));
  }
}
BENCHMARK(BM_ResidualAll);

void BM_ResidualDelta(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  TPhiSelect sel;
  sel.D = true;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    benchmark::DoNotOptimize(IAPWS95Residual(iapws95::kTc / p.T, p.rho / iapws95::kRhoc, sel));
  }
}
BENCHMARK(BM_ResidualDelta);

void BM_IdealAll(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    benchmark::DoNotOptimize(IAPWS95Ideal(iapws95::kTc / p.T, p.rho / iapws95::kRhoc, TPhiSelect::All()));
  }
}
BENCHMARK(BM_IdealAll);

void BM_Ancillaries(benchmark::State& state) {
  const auto& g = Grid();
  size_t k = 0;
  for (auto _ : state) {
    const GridPoint& p = g[k++ % g.size()];
    const Extended T = 273.16L + std::fmod(p.T, 370.0L);
    benchmark::DoNotOptimize(IAPWS95SatPressure(T) + IAPWS95SatLiquidDensity(T) + IAPWS95SatVaporDensity(T));
  }
}
BENCHMARK(BM_Ancillaries);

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

// Carbon dioxide from (h, s): single-phase states from 220 to 1100 K and 10
// to 100,000 kPa (1 % of the saturation pressure apart from it), and the
// compressed liquids among them alone, the same states every run.
struct THSPoint {
  Extended h, s;
};

std::vector<THSPoint> CarbonDioxideHSGrid(bool liquids) {
  TCarbonDioxide& f = CarbonDioxide();
  std::vector<THSPoint> g;
  for (int i = 0; i < 20; ++i) {
    const Extended T = liquids ? 220 + 80.0L * i / 19 : 220 + 880.0L * i / 19;
    for (int j = 0; j < 20; ++j) {
      const Extended P = std::exp(std::log(10.0L) + std::log(10000.0L) * j / 19);
      const bool below = T < f.CritTemperature;
      if (below && std::fabs(P - f.SatPressure(T, 0)) < 0.01L * P) continue;
      if (liquids && !(below && P > f.SatPressure(T, 0))) continue;
      Err.CalcErrorCode = 0;
      SolveHighAccuracyState(f, 2, 3, 1, 2, T, P);
      const TLastState& last = HighAccuracyLastState();
      if (Err.CalcErrorCode == 0) g.push_back({last[2], last[4]});
    }
  }
  return g;
}

void SolveHS(benchmark::State& state, const std::vector<THSPoint>& g) {
  size_t k = 0;
  int64_t solved = 0;
  for (auto _ : state) {
    const THSPoint& p = g[k++ % g.size()];
    Err.CalcErrorCode = 0;
    // A new state every call: the last one would answer the same inputs.
    HighAccuracyLastState().Forget(999);
    SolveHighAccuracyState(CarbonDioxide(), 2, 1, 3, 5, p.h, p.s);
    if (Err.CalcErrorCode == 0) ++solved;
    benchmark::DoNotOptimize(HighAccuracyLastState()[0]);
  }
  state.counters["solved"] = static_cast<double>(solved) / static_cast<double>(state.iterations());
}

void BM_CarbonDioxideHS(benchmark::State& state) {
  static const auto g = CarbonDioxideHSGrid(false);
  SolveHS(state, g);
}
BENCHMARK(BM_CarbonDioxideHS)->Unit(benchmark::kMillisecond);

void BM_CarbonDioxideHSLiquid(benchmark::State& state) {
  static const auto g = CarbonDioxideHSGrid(true);
  SolveHS(state, g);
}
BENCHMARK(BM_CarbonDioxideHSLiquid)->Unit(benchmark::kMillisecond);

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
