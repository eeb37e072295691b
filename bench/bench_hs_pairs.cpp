// (h, s) calls, as a model makes them, on fixed states of R134a,
// CarbonDioxide, Steam_IAPWS and Water (the correlations): one call per
// state, the temperature asked of the fluid's object with h and s in either
// order, SI units (K, kPa, kJ/kg). The states: single-phase states on a grid
// of T and P, 1 % of their saturation pressure away from it, and wet states
// of five qualities; an iteration asks every state once. Counters: the
// time a call, the high-accuracy fluids' evaluations of their equation a
// call, the share of calls answered and the largest |T' - T| in K. `KYV_BENCH_ANSWERS=FILE`
// writes each call's answer, to compare two builds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/substance.h"
#include "substances/basic/water/water_fluid.h"
#include "substances/realfluids/highaccuracy/co2.h"
#include "substances/realfluids/highaccuracy/steam_iapws.h"
#include "substances/realfluids/highaccuracy/tabulated_fluids.h"

namespace {

using namespace kyv;

constexpr int32_t cT = 1, cP = 2, cH = 3, cS = 5, cX = 7;

struct TFluidCase {
  const char* Name;
  TSubstance* (*Make)(int32_t);
  int32_t Index;
  Extended Tlow, Thigh, Plow, Phigh, Tc;
};

constexpr TFluidCase kFluids[] = {
    {"R134a", MakeTabulatedHighAccuracyFluid, 47, 200, 450, 10, 20000, 374.21L},
    {"CarbonDioxide", MakeCarbonDioxide, 29, 220, 800, 10, 60000, 304.128L},
    {"Steam_IAPWS", MakeSteamIAPWS, 56, 280, 1200, 1, 100000, 647.096L},
    {"Water", MakeWater, 30, 280, 900, 1, 19000, 647.1L},
};

void UseSI() {
  UnitSystem = TUnitSystem{};
  UnitSystem.AbsTemperature = 1;
  PropertyUnits.PropertyUnitConversion = true;
}

Extended Call(TSubstance& f, Extended (TSubstance::*op)(TPropertyInputs&), int32_t c1, Extended v1,
              int32_t c2, Extended v2) {
  ClearError();
  f.CheckOnly = false;
  f.InputCount = 2;
  f.InputCodes = {c1, c2, 0};
  TPropertyInputs in{v1, v2, 0};
  return (f.*op)(in);
}

struct TState {
  Extended T, h, s;
};

struct TFluidStates {
  std::unique_ptr<TSubstance> Fluid;
  std::vector<TState> States;
};

TFluidStates& States(int c) {
  static TFluidStates made[std::size(kFluids)];
  TFluidStates& m = made[c];
  if (m.Fluid) return m;
  const TFluidCase& k = kFluids[c];
  ResetSubstanceContext();
  UseSI();
  m.Fluid.reset(k.Make(k.Index));
  TSubstance& f = *m.Fluid;
  auto keep = [&](int32_t c2, Extended T, Extended v2) {
    const Extended h = Call(f, &TSubstance::Enthalpy, cT, T, c2, v2);
    if (Err.CalcErrorCode > 0) return;
    const Extended s = Call(f, &TSubstance::Entropy, cT, T, c2, v2);
    if (Err.CalcErrorCode > 0) return;
    m.States.push_back({T, h, s});
  };
  for (int i = 0; i < 20; ++i) {
    const Extended T = k.Tlow + (k.Thigh - k.Tlow) * i / 19;
    for (int j = 0; j < 20; ++j) {
      const Extended P = k.Plow * std::pow(k.Phigh / k.Plow, Extended(j) / 19);
      if (T < k.Tc) {
        const Extended ps = Call(f, &TSubstance::Pressure, cT, T, cX, 0);
        if (Err.CalcErrorCode > 0 || std::fabs(P - ps) < 0.01L * P) continue;
      }
      keep(cP, T, P);
    }
  }
  for (int i = 0; i < 10; ++i) {
    const Extended T = k.Tlow + (0.98L * k.Tc - k.Tlow) * i / 9;
    for (const Extended x : {0.01L, 0.25L, 0.5L, 0.75L, 0.99L}) keep(cX, T, x);
  }
  return m;
}

void BM_TemperatureFromHS(benchmark::State& state) {
  const int c = static_cast<int>(state.range(0));
  const bool sFirst = state.range(1) != 0;
  TFluidStates& m = States(c);
  UseSI();
  TSubstance& f = *m.Fluid;
  const auto& states = m.States;
  std::vector<Extended> answers(states.size());
  int64_t answered = 0;
  Extended worst = 0;
  const int64_t evaluationsAtStart = SubstanceContext.HelmholtzEvaluations;
  // Every state once an iteration: the same calls in every run and build.
  for (auto _ : state) {
    for (size_t i = 0; i < states.size(); ++i) {
      const TState& st = states[i];
      const Extended T = sFirst ? Call(f, &TSubstance::Temperature, cS, st.s, cH, st.h)
                                : Call(f, &TSubstance::Temperature, cH, st.h, cS, st.s);
      answers[i] = Err.CalcErrorCode > 0 ? -Err.CalcErrorCode : T;
      if (Err.CalcErrorCode <= 0) {
        ++answered;
        worst = std::max(worst, std::fabs(T - st.T));
      }
    }
  }
  const double calls = static_cast<double>(states.size()) * static_cast<double>(state.iterations());
  state.counters["answered"] = static_cast<double>(answered) / calls;
  // The high-accuracy fluids' evaluations of the equation (either part at
  // one point) a call: a count that the machine's load leaves alone.
  state.counters["evaluations"] =
      static_cast<double>(SubstanceContext.HelmholtzEvaluations - evaluationsAtStart) / calls;
  state.counters["s/call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["max|dT|"] = static_cast<double>(worst);
  state.counters["states"] = static_cast<double>(states.size());
  state.SetLabel(kFluids[c].Name);
  if (const char* file = std::getenv("KYV_BENCH_ANSWERS")) {
    if (FILE* out = std::fopen(file, "a")) {
      for (size_t i = 0; i < states.size(); ++i)
        std::fprintf(out, "%s %s %zu %.15Lg\n", kFluids[c].Name, sFirst ? "sh" : "hs", i,
                     answers[i]);
      std::fclose(out);
    }
  }
}
BENCHMARK(BM_TemperatureFromHS)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"fluid", "s_first"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
