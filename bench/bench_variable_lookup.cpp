// Cost of finding a variable by name as the compiler does for every
// variable reference, for units of growing size. The elements of one large
// array are the hard case: their names differ only in the subscript.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/program_units.h"
#include "model/variable_lookup.h"
#include "model/variables.h"

namespace {

std::vector<std::string> Names(int count, bool array) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i)
    names.push_back(array ? "T[" + std::to_string(i) + "]" : "x" + std::to_string(i));
  return names;
}

void LookUpAll(benchmark::State& state, bool array) {
  kyv::CreateMainProgramUnit();
  const auto names = Names(static_cast<int>(state.range(0)), array);
  for (const auto& name : names) kyv::AddVariable(name);
  for (auto _ : state)
    for (const auto& name : names) benchmark::DoNotOptimize(kyv::FindVariableIndex(name));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
  state.SetComplexityN(state.range(0));
}

void BM_LookupScalars(benchmark::State& state) { LookUpAll(state, false); }
void BM_LookupArrayElements(benchmark::State& state) { LookUpAll(state, true); }

BENCHMARK(BM_LookupScalars)->RangeMultiplier(4)->Range(64, 8192)->Complexity();
BENCHMARK(BM_LookupArrayElements)->RangeMultiplier(4)->Range(64, 8192)->Complexity();

}  // namespace
