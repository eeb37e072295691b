// Cost of the Martin-Hou inverse calls a user types most, per fluid: the
// temperature of a vapour and of a fluid above Tc from its h and s, and of
// vapours, compressed liquids and fluids above Tc from P with h or s. The
// states are drawn from a fixed seed and their inputs typed to 12 digits
// from the build's own (T, P) calls, so that two builds time the same
// states; each benchmark asks every state of its kind once per pass.
// KYV_BENCH_ANSWERS=FILE also writes each state's inputs and answers, one
// line a call, to compare two builds' answers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "core/property_units.h"
#include "core/unit_system.h"
#include "model/warnings.h"
#include "substances/basic/core/substance_context.h"
#include "substances/realfluids/martinhou/martin_hou_fluid.h"
#include "substances/realfluids/martinhou/martin_hou_sets.h"
#include "substances/realfluids/martinhou/r508b.h"

namespace {

using kyv::Extended;
using kyv::TMartinHouFluid;

constexpr int32_t kT = 1, kP = 2, kH = 3, kS = 5, kX = 7;
constexpr int kStatesPerKind = 150;

struct TBenchFluid {
  const char* Name;
  int32_t Index;
};
constexpr TBenchFluid kFluids[] = {{"R11", 15},       {"R12", 16},        {"R13", 18},
                                   {"R14", 20},       {"R22_mh", 21},     {"R114", 22},
                                   {"R500", 23},      {"R502", 24},       {"R134a_mh", 19},
                                   {"Ammonia_mh", 3}, {"Propane_mh", 32}, {"R508B", 76}};

enum TKind { kVapour, kLiquid, kAboveTc };
const char* const kKindName[] = {"vapour", "liquid", "aboveTc"};

struct TState {
  Extended T, P, h, s;
};

Extended Typed(Extended value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12Lg", value);
  return std::strtold(text, nullptr);
}

void SetUnits() {
  kyv::ResetSubstanceContext();
  kyv::UnitSystem = kyv::TUnitSystem{};
  kyv::UnitSystem.English = 0;
  kyv::PropertyUnits.PropertyUnitConversion = true;
  kyv::Options.DisplayWarnings = 0;
  kyv::SetupForWarnings();
}

struct TFluidCalls {
  explicit TFluidCalls(const TBenchFluid& f) {
    Fluid.reset(static_cast<TMartinHouFluid*>(f.Index == 76 ? kyv::MakeR508B(f.Index)
                                                            : kyv::MakeMartinHouFluid(f.Index)));
  }
  // T (C) or P (kPa) of the pair, as a fresh model asks it.
  Extended Call(int32_t output, int32_t c1, Extended v1, int32_t c2, Extended v2) {
    kyv::SubstanceContext.MartinHouLastState.Owner = 0;
    kyv::ClearError();
    Fluid->InputCount = 2;
    Fluid->InputCodes = {c1, c2, 0};
    kyv::TPropertyInputs in{v1, v2, 0};
    switch (output) {
      case kT:
        return Fluid->Temperature(in);
      case kP:
        return Fluid->Pressure(in);
      case kH:
        return Fluid->Enthalpy(in);
      case kS:
        return Fluid->Entropy(in);
      default:
        return Fluid->Quality(in);
    }
  }
  std::unique_ptr<TMartinHouFluid> Fluid;
};

// The states of one fluid and kind: vapours from a thousandth of the dew
// pressure up to it, compressed liquids from just above the vapour pressure
// to 4 Pc (or the range's top), fluids from 1.01 to 2 Tc at 0.01 to 4 Pc.
std::vector<TState> MakeStates(const TBenchFluid& f, TKind kind) {
  SetUnits();
  TFluidCalls c(f);
  const Extended tc = c.Fluid->TCrit() + 273.15L, pc = c.Fluid->PCrit();
  const Extended tmin = kyv::MartinHouLowestTemperature(c.Fluid->FluidNumber, 1.8L * tc) / 1.8L;
  const Extended stated = c.Fluid->MaxPressure;
  const Extended pmax = stated > 0 ? std::min(4 * pc, stated * 6.894757293168L) : 4 * pc;
  std::mt19937_64 random(117 + static_cast<unsigned long long>(f.Index) * 3 + kind);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<TState> states;
  for (int tries = 0; tries < 20 * kStatesPerKind && states.size() < kStatesPerKind; ++tries) {
    Extended t = 0, p = 0;
    if (kind == kAboveTc) {
      t = tc * (1.01L + 0.99L * unit(random));
      p = pc * std::pow(10.0L, -2 + std::log10(400.0L) * unit(random));
    } else {
      t = tmin + ((kind == kVapour ? 0.98L : 0.99L) * tc - tmin) * unit(random);
      const Extended sat = c.Call(kP, kT, t - 273.15L, kX, kind == kVapour ? 1 : 0);
      if (kyv::Err.CalcErrorCode > 0) continue;
      p = kind == kVapour ? sat * std::pow(10.0L, -3 * unit(random)) * (1 - 1e-3L)
                          : sat * 1.01L + (pmax - sat * 1.01L) * unit(random);
    }
    if (!(p > 0 && p <= pmax)) continue;
    TState st{Typed(t - 273.15L), Typed(p), 0, 0};
    st.h = Typed(c.Call(kH, kT, st.T, kP, st.P));
    if (kyv::Err.CalcErrorCode > 0) continue;
    st.s = Typed(c.Call(kS, kT, st.T, kP, st.P));
    if (kyv::Err.CalcErrorCode > 0) continue;
    states.push_back(st);
  }
  return states;
}

const std::vector<TState>& StatesOf(int fluid, TKind kind) {
  static std::map<std::pair<int, int>, std::vector<TState>> made;
  auto key = std::make_pair(fluid, static_cast<int>(kind));
  auto found = made.find(key);
  if (found == made.end()) found = made.emplace(key, MakeStates(kFluids[fluid], kind)).first;
  return found->second;
}

// The pair's answer for each state, written once per fluid, kind and pair.
void WriteAnswers(int fluid, TKind kind, int32_t c1, int32_t c2,
                  const std::vector<TState>& states) {
  const char* path = std::getenv("KYV_BENCH_ANSWERS");
  if (!path) return;
  FILE* out = std::fopen(path, "a");
  if (!out) return;
  SetUnits();
  TFluidCalls c(kFluids[fluid]);
  for (size_t i = 0; i < states.size(); ++i) {
    const TState& st = states[i];
    const Extended a = c1 == kH ? st.h : st.P, b = c2 == kH ? st.h : st.s;
    const Extended t = c.Call(kT, c1, a, c2, b);
    const int32_t code = kyv::Err.CalcErrorCode;
    const Extended p = c.Call(kP, c1, a, c2, b);
    std::fprintf(out, "%s %s %c%c %zu T=%.12Lg P=%.12Lg in=%.12Lg,%.12Lg -> %d T=%.12Lg P=%.12Lg\n",
                 kFluids[fluid].Name, kKindName[kind], c1 == kH ? 'h' : 'P', c2 == kH ? 'h' : 's',
                 i, st.T, st.P, a, b, code, t, p);
  }
  std::fclose(out);
}

void BM_Inverse(benchmark::State& state, int fluid, TKind kind, int32_t c1, int32_t c2) {
  const std::vector<TState>& states = StatesOf(fluid, kind);
  if (states.empty()) {
    state.SkipWithError("no states");
    return;
  }
  WriteAnswers(fluid, kind, c1, c2, states);
  SetUnits();
  TFluidCalls c(kFluids[fluid]);
  size_t i = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    const TState& st = states[i];
    i = (i + 1) % states.size();
    const Extended a = c1 == kH ? st.h : st.P, b = c2 == kH ? st.h : st.s;
    benchmark::DoNotOptimize(c.Call(kT, c1, a, c2, b));
    if (kyv::Err.CalcErrorCode > 0) ++failed;
  }
  state.counters["failed"] = static_cast<double>(failed);
}

// Each benchmark runs its states once per repetition, in the same order in
// every build.
const bool kRegistered = [] {
  for (int f = 0; f < static_cast<int>(std::size(kFluids)); ++f) {
    const std::string name = kFluids[f].Name;
    auto add = [&](TKind kind, int32_t c1, int32_t c2) {
      const std::string pair = c1 == kH ? "hs" : c2 == kH ? "Ph" : "Ps";
      benchmark::RegisterBenchmark(
          ("BM_MartinHou" + pair + "/" + name + "/" + kKindName[kind]).c_str(), BM_Inverse, f, kind,
          c1, c2)
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(kStatesPerKind);
    };
    add(kVapour, kH, kS);
    add(kAboveTc, kH, kS);
    for (const TKind kind : {kVapour, kLiquid, kAboveTc}) {
      add(kind, kP, kH);
      add(kind, kP, kS);
    }
  }
  return true;
}();

}  // namespace
