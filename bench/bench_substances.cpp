// Cost of property calls (Air and the ideal gases, moist air, JANAF, Water
// and Steam) with inputs that change every call: the direct getters, the
// iterations and the transport record lookup. The counters show heap
// allocations per call (none expected) and, for a 1,000-equation model,
// objects constructed while it is evaluated (none expected: objects are made
// once per compile).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/substance_types.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "core/property_tables.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "solver/solver_services.h"
#include "substances/basic/core/substance_context.h"
#include "substances/basic/idealgas/air_h2o.h"
#include "substances/basic/idealgas/ideal_gas.h"
#include "substances/basic/janaf/janaf.h"
#include "substances/basic/steam/steam_nbs.h"
#include "substances/basic/water/water_fluid.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"

namespace {

std::atomic<long long> Allocations{0};

}  // namespace

// The replaced global allocation pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using kyv::Extended;

// One Air object as the compiler leaves it, with the evaluator's unit flag.
kyv::TIdealGas& Air(int32_t code1, int32_t code2) {
  static kyv::TIdealGas* air = nullptr;
  if (!air) {
    kyv::UnitSystem = kyv::TUnitSystem{};
    kyv::UnitSystem.AbsTemperature = 1;
    air = new kyv::TIdealGas;
  }
  air->CheckOnly = false;
  air->InputCount = code2 ? 2 : 1;
  air->InputCodes = {code1, code2, 0};
  kyv::PropertyUnits.PropertyUnitConversion = true;
  kyv::ClearError();
  return *air;
}

template <typename Call>
void RunCalls(benchmark::State& state, Call call) {
  Extended t = 300;
  long long before = Allocations.load();
  for (auto _ : state) {
    t = t < 1990 ? t + 0.37L : 300;  // inside every range: no warnings
    benchmark::DoNotOptimize(call(t));
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(Allocations.load() - before) / static_cast<double>(state.iterations()));
  if (kyv::Err.CalcErrorCode > 0) state.SkipWithError("a call failed");
}

void BM_AirEnthalpyT(benchmark::State& state) {
  kyv::TIdealGas& air = Air(1, 0);
  RunCalls(state, [&](Extended t) {
    kyv::TPropertyInputs in{t, 0, 0};
    return air.Enthalpy(in);
  });
}

void BM_AirTemperatureFromH(benchmark::State& state) {
  kyv::TIdealGas& air = Air(3, 0);
  RunCalls(state, [&](Extended t) {
    kyv::TPropertyInputs in{t, 0, 0};  // an enthalpy near t kJ/kg
    return air.Temperature(in);
  });
}

void BM_AirTemperatureFromPS(benchmark::State& state) {
  kyv::TIdealGas& air = Air(2, 5);
  RunCalls(state, [&](Extended t) {
    kyv::TPropertyInputs in{100, 5.5L + t / 1000, 0};
    return air.Temperature(in);
  });
}

void BM_AirEntropyTP(benchmark::State& state) {
  kyv::TIdealGas& air = Air(1, 2);
  RunCalls(state, [&](Extended t) {
    kyv::TPropertyInputs in{t, 100 + t / 10, 0};
    return air.Entropy(in);
  });
}

void BM_AirViscosityT(benchmark::State& state) {
  kyv::TIdealGas& air = Air(1, 0);
  RunCalls(state, [&](Extended t) {
    kyv::TPropertyInputs in{t, 0, 0};
    return air.Viscosity(in);
  });
}

// A model of 1,000 property calls evaluated again and again.
void BM_EvaluatePropertyModel(benchmark::State& state) {
  const int equations = static_cast<int>(state.range(0));
  kyv::BuildFunctionTable();
  if (kyv::PropertyTables.FluidTable.empty()) kyv::BuildPropertyTables();
  kyv::InstallSubstanceTypes();
  kyv::UnitSystem = kyv::TUnitSystem{};
  kyv::UnitSystem.AbsTemperature = 1;
  std::string text;
  for (int i = 1; i <= equations; ++i) {
    const std::string n = std::to_string(i);
    text += "h" + n + " = Enthalpy(Air, T=300 + " + n + ") + Viscosity(N2, T=400) + Entropy(CO2, T=500, P=" +
            n + ")\r\n";
  }
  kyv::CreateMainProgramUnit();
  kyv::TTextEquationDocument document;
  document.SetText(text);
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
  const long long constructed = kyv::SubstanceContext.IdealGasConstructions;
  for (auto _ : state) {
    Extended sum = 0;
    for (kyv::TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
      sum += kyv::EvaluateEquation(*e);
    if (kyv::Err.CalcErrorCode > 0) state.SkipWithError("an equation failed to evaluate");
    benchmark::DoNotOptimize(sum);
  }
  state.counters["objects_constructed"] =
      static_cast<double>(kyv::SubstanceContext.IdealGasConstructions - constructed);
  state.SetItemsProcessed(state.iterations() * equations);
  kyv::SetEquationDocument(nullptr);
}

// Moist air in C and kPa on a 50 x 50 grid of T = -10..50 C and R = 0.05..1,
// a new point every call.
template <typename Call>
void RunMoistAirGrid(benchmark::State& state, int32_t code1, int32_t code2, int32_t code3,
                     Call call) {
  static kyv::TAirH2O* air = nullptr;
  kyv::UnitSystem = kyv::TUnitSystem{};
  if (!air) air = new kyv::TAirH2O;
  air->CheckOnly = false;
  air->InputCount = 3;
  air->InputCodes = {code1, code2, code3};
  kyv::ClearError();
  int i = 0, j = 0;
  const long long before = Allocations.load();
  for (auto _ : state) {
    if (++i == 50) {
      i = 0;
      j = (j + 1) % 50;
    }
    const Extended t = -10 + 60.0L * i / 49;
    const Extended r = 0.05L + 0.95L * j / 49;
    benchmark::DoNotOptimize(call(*air, t, r));
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(Allocations.load() - before) / static_cast<double>(state.iterations()));
  if (kyv::Err.CalcErrorCode > 0) state.SkipWithError("a call failed");
}

void BM_MoistAirWetBulb(benchmark::State& state) {
  RunMoistAirGrid(state, 1, 2, 14, [](kyv::TAirH2O& air, Extended t, Extended r) {
    kyv::TPropertyInputs in{t, 101.325L, r};
    return air.WetBulb(in);
  });
}

void BM_MoistAirDewPoint(benchmark::State& state) {
  RunMoistAirGrid(state, 1, 2, 14, [](kyv::TAirH2O& air, Extended t, Extended r) {
    kyv::TPropertyInputs in{t, 101.325L, r};
    return air.DewPoint(in);
  });
}

void BM_MoistAirRelHum(benchmark::State& state) {
  // The humidity ratio of the grid point (R times saturation, near enough).
  RunMoistAirGrid(state, 1, 2, 13, [](kyv::TAirH2O& air, Extended t, Extended r) {
    kyv::TPropertyInputs in{t, 101.325L, r * 0.003L * (1 + (t + 10) / 12)};
    return air.RelHum(in);
  });
}

// A full chart: defaults, saturation line, five humidity lines and six
// wet-bulb lines.
void BM_PsychrometricChart(benchmark::State& state) {
  kyv::UnitSystem = kyv::TUnitSystem{};
  kyv::TAirH2O air;
  std::vector<Extended> x, y;
  for (auto _ : state) {
    kyv::TPlotValueList values{};
    int32_t count = 0, points = 0;
    air.PlotCurve(50, count, values, points, x, y);
    const kyv::TPlotValueList defaults = values;
    air.PlotCurve(51, count, values, points, x, y);
    for (Extended r : {0.1L, 0.3L, 0.5L, 0.7L, 0.9L}) {
      values[7] = r;
      count = 7;
      air.PlotCurve(52, count, values, points, x, y);
    }
    for (int32_t k = 1; k <= 6; ++k) {
      values = defaults;
      count = k;
      air.PlotCurve(53, count, values, points, x, y);
      benchmark::DoNotOptimize(points);
    }
  }
}

// CALL JANAF on the shipped file: the record area is read on every call.
void BM_JanafCall(benchmark::State& state) {
  const std::string folder = std::string(KYV_PROGRAM_DIR) + "/USERLIB";
  if (chdir(folder.c_str()) != 0) {
    state.SkipWithError("no USERLIB/JANAF.DLP");
    return;
  }
  char text[256];
  double out[3];
  double t = 300;
  for (auto _ : state) {
    std::strcpy(text, "CO2");
    t = t < 5000 ? t + 1.3 : 300;
    kyv::CallJanafProcedure(text, 0, &t, 1, out, 3);
    benchmark::DoNotOptimize(out[0]);
  }
  if (text[0]) state.SkipWithError(text);
}

}  // namespace

BENCHMARK(BM_MoistAirWetBulb);
BENCHMARK(BM_MoistAirDewPoint);
BENCHMARK(BM_MoistAirRelHum);
BENCHMARK(BM_PsychrometricChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JanafCall);
BENCHMARK(BM_AirEnthalpyT);
BENCHMARK(BM_AirTemperatureFromH);
BENCHMARK(BM_AirTemperatureFromPS);
BENCHMARK(BM_AirEntropyTP);
BENCHMARK(BM_AirViscosityT);
BENCHMARK(BM_EvaluatePropertyModel)->Arg(1000)->Unit(benchmark::kMillisecond);

namespace {

// Water and NBS steam on a 100 x 100 grid, T = 300..900 K, P = 10..20,000
// kPa: h from (T, P), then T back from (P, h). Counters: calls per second of
// each direction and the largest |T' - T| in K.
template <typename Fluid>
void WaterGrid(benchmark::State& state, bool inverse) {
  kyv::UnitSystem = kyv::TUnitSystem{};
  kyv::UnitSystem.AbsTemperature = 1;
  kyv::PropertyUnits.PropertyUnitConversion = true;
  Fluid fluid;
  fluid.CheckOnly = false;
  fluid.InputCount = 2;
  std::vector<Extended> ts, ps, hs;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const Extended t = 300 + 600 * i / 99.0L, p = 10 + (20000 - 10) * j / 99.0L;
      kyv::ClearError();
      fluid.InputCodes = {1, 2, 0};
      kyv::TPropertyInputs in{t, p, 0};
      const Extended h = fluid.Enthalpy(in);
      if (kyv::Err.CalcErrorCode != 0) continue;  // beyond a correlation's range
      ts.push_back(t);
      ps.push_back(p);
      hs.push_back(h);
    }
  Extended worst = 0;
  std::size_t calls = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < ts.size(); ++k) {
      kyv::ClearError();
      if (inverse) {
        fluid.InputCodes = {2, 3, 0};
        kyv::TPropertyInputs in{ps[k], hs[k], 0};
        const Extended t = fluid.Temperature(in);
        if (kyv::Err.CalcErrorCode == 0) worst = std::max(worst, std::fabs(t - ts[k]));
      } else {
        fluid.InputCodes = {1, 2, 0};
        kyv::TPropertyInputs in{ts[k], ps[k], 0};
        benchmark::DoNotOptimize(fluid.Enthalpy(in));
      }
    }
    calls += ts.size();
  }
  state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
  state.counters["max|dT|"] = static_cast<double>(worst);
  state.counters["states"] = static_cast<double>(ts.size());
}

void BM_WaterEnthalpyTP(benchmark::State& s) { WaterGrid<kyv::TWaterFluid>(s, false); }
void BM_WaterTemperaturePH(benchmark::State& s) { WaterGrid<kyv::TWaterFluid>(s, true); }
void BM_SteamNBSEnthalpyTP(benchmark::State& s) { WaterGrid<kyv::TSteamNBS>(s, false); }
void BM_SteamNBSTemperaturePH(benchmark::State& s) { WaterGrid<kyv::TSteamNBS>(s, true); }

}  // namespace

BENCHMARK(BM_WaterEnthalpyTP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterTemperaturePH)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteamNBSEnthalpyTP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteamNBSTemperaturePH)->Unit(benchmark::kMillisecond);

namespace {

// A default T-s plot of NBS steam: the dome and four default isobars.
void BM_SteamNBSDefaultTsPlot(benchmark::State& state) {
  kyv::UnitSystem = kyv::TUnitSystem{};
  kyv::UnitSystem.AbsTemperature = 1;
  kyv::TSteamNBS steam;
  int32_t count = 0, points = 0;
  kyv::TPlotValueList values{};
  std::vector<Extended> x, y;
  for (auto _ : state) {
    kyv::ClearError();
    count = 4;
    for (int i = 1; i <= 4; ++i) values[i] = i / 7.0L;
    steam.PlotCurve(10, count, values, points, x, y);
    const kyv::TPlotValueList isobars = values;
    steam.PlotCurve(11, count, values, points, x, y);
    steam.PlotCurve(12, count, values, points, x, y);
    for (int i = 1; i <= 4; ++i) {
      count = 1;
      values[1] = isobars[i];
      steam.PlotCurve(13, count, values, points, x, y);
    }
  }
}

}  // namespace

BENCHMARK(BM_SteamNBSDefaultTsPlot)->Unit(benchmark::kMillisecond);

// ---- Martin-Hou refrigerants ----------------------------------------------

namespace {

constexpr int32_t kR134aIndex = 19;

struct TMartinHouBench {
  TMartinHouBench() {
    kyv::ResetSubstanceContext();
    kyv::UnitSystem = kyv::TUnitSystem{};
    kyv::UnitSystem.English = 1;
    kyv::Err = kyv::TErrorState{};
    fluid.reset(static_cast<kyv::TMartinHouFluid*>(kyv::MakeMartinHouFluid(kR134aIndex)));
  }
  Extended Call(Extended (kyv::TMartinHouFluid::*op)(kyv::TPropertyInputs&), int32_t c1,
                Extended v1, int32_t c2, Extended v2) {
    fluid->InputCount = 2;
    fluid->InputCodes = {c1, c2, 0};
    kyv::TPropertyInputs in{v1, v2, 0};
    kyv::Err.CalcErrorCode = 0;
    return (fluid.get()->*op)(in);
  }
  std::unique_ptr<kyv::TMartinHouFluid> fluid;
};

// Superheated R134a (F, psia): 50 to 300 F, 10 to 150 psia, with h and s.
struct TSuperheated {
  Extended T, P, h, s;
};
const std::vector<TSuperheated>& SuperheatedGrid() {
  static const std::vector<TSuperheated> grid = [] {
    TMartinHouBench b;
    std::vector<TSuperheated> g;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const Extended t = 50 + 250.0L * i / 19, p = 10 + 140.0L * j / 19;
        const Extended h = b.Call(&kyv::TMartinHouFluid::Enthalpy, 1, t, 2, p);
        const Extended s = b.Call(&kyv::TMartinHouFluid::Entropy, 1, t, 2, p);
        const Extended x = b.Call(&kyv::TMartinHouFluid::Quality, 1, t, 2, p);
        if (kyv::Err.CalcErrorCode == 0 && x == 100) g.push_back({t, p, h, s});
      }
    return g;
  }();
  return grid;
}

void BM_R134aEnthalpyTP(benchmark::State& state) {
  const auto& g = SuperheatedGrid();
  TMartinHouBench b;
  std::size_t k = 0;
  for (auto _ : state) {
    const TSuperheated& p = g[k++ % g.size()];
    benchmark::DoNotOptimize(b.Call(&kyv::TMartinHouFluid::Enthalpy, 1, p.T, 2, p.P));
  }
}

void BM_R134aTemperaturePH(benchmark::State& state) {
  const auto& g = SuperheatedGrid();
  TMartinHouBench b;
  std::size_t k = 0;
  for (auto _ : state) {
    const TSuperheated& p = g[k++ % g.size()];
    benchmark::DoNotOptimize(b.Call(&kyv::TMartinHouFluid::Temperature, 2, p.P, 3, p.h));
  }
}

void BM_R134aTemperaturePS(benchmark::State& state) {
  const auto& g = SuperheatedGrid();
  TMartinHouBench b;
  std::size_t k = 0;
  for (auto _ : state) {
    const TSuperheated& p = g[k++ % g.size()];
    benchmark::DoNotOptimize(b.Call(&kyv::TMartinHouFluid::Temperature, 2, p.P, 5, p.s));
  }
}

// The same (P, h) asked again, as the evaluator asks each getter of one
// state: served by the repeat cache, with no root search after the first.
void BM_R134aRepeatedPH(benchmark::State& state) {
  const TSuperheated& p = SuperheatedGrid()[7];
  TMartinHouBench b;
  b.Call(&kyv::TMartinHouFluid::Temperature, 2, p.P, 3, p.h);
  const int64_t before = kyv::SubstanceContext.MartinHouRootSearches;
  for (auto _ : state)
    benchmark::DoNotOptimize(b.Call(&kyv::TMartinHouFluid::Entropy, 2, p.P, 3, p.h));
  state.counters["root_searches"] =
      static_cast<double>(kyv::SubstanceContext.MartinHouRootSearches - before);
}

// 1,000 vapour-compression cycles (evaporator -20 to 40 F, condenser
// 100 F): saturated vapour, isentropic compression, saturated liquid,
// throttling; each state asked for two properties as a model would.
void BM_R134aCycleSweep(benchmark::State& state) {
  TMartinHouBench b;
  using F = kyv::TMartinHouFluid;
  for (auto _ : state) {
    Extended sum = 0;
    for (int i = 0; i < 1000; ++i) {
      const Extended tEvap = -20 + 60.0L * i / 999;
      const Extended p1 = b.Call(&F::Pressure, 1, tEvap, 7, 1);
      const Extended h1 = b.Call(&F::Enthalpy, 1, tEvap, 7, 1);
      const Extended s1 = b.Call(&F::Entropy, 1, tEvap, 7, 1);
      const Extended p3 = b.Call(&F::Pressure, 1, 100, 7, 0);
      const Extended h3 = b.Call(&F::Enthalpy, 1, 100, 7, 0);
      const Extended h2 = b.Call(&F::Enthalpy, 2, p3, 5, s1);
      const Extended t2 = b.Call(&F::Temperature, 2, p3, 5, s1);
      const Extended x4 = b.Call(&F::Quality, 2, p1, 3, h3);
      sum += (h1 - h3) / (h2 - h1) + t2 + x4;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_R134aEnthalpyTP);
BENCHMARK(BM_R134aTemperaturePH);
BENCHMARK(BM_R134aTemperaturePS);
BENCHMARK(BM_R134aRepeatedPH);
BENCHMARK(BM_R134aCycleSweep)->Unit(benchmark::kMillisecond);
