// Cost of turning values into display text and typed text into values, over
// a spread of magnitudes from tiny to the infinite mark. The result windows
// and tables format every visible cell on each repaint.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/char_conventions.h"
#include "core/kyv_types.h"
#include "core/number_format.h"

namespace {

using kyv::Extended;

std::vector<Extended> Spread(std::size_t count) {
  std::vector<Extended> values;
  values.reserve(count);
  Extended x = 1.234567890123456789E-12L;
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back((i % 3 == 0) ? -x : x);
    x *= 7.3L;
    if (x > 1E15L) x = 3.3E-13L;
  }
  values[count / 2] = 0;
  values[count / 3] = kyv::EmptyValue;
  values[count / 4] = kyv::InfiniteValue;
  return values;
}

void RunFormat(benchmark::State& state, int32_t format, char separator) {
  kyv::SetDecimalSeparator(separator);
  const auto values = Spread(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (Extended v : values) {
      std::string s = kyv::FormatValue(format, v);
      benchmark::DoNotOptimize(s);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  kyv::SetDecimalSeparator('.');
}

void BM_FormatValueAutomatic(benchmark::State& state) {
  RunFormat(state, kyv::PackDisplayFormat(kyv::kStyleAutomatic, 0), '.');
}

void BM_FormatValueAutomaticComma(benchmark::State& state) {
  RunFormat(state, kyv::PackDisplayFormat(kyv::kStyleAutomatic, 0), ',');
}

void BM_FormatValueFixed4(benchmark::State& state) {
  RunFormat(state, kyv::PackDisplayFormat(kyv::kStyleFixed, 4), '.');
}

void BM_FormatValueExponential6(benchmark::State& state) {
  RunFormat(state, kyv::PackDisplayFormat(kyv::kStyleExponential, 6), '.');
}

void BM_StrToValue(benchmark::State& state) {
  const auto values = Spread(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (Extended v : values)
    texts.push_back(kyv::FormatNumber(kyv::PackDisplayFormat(kyv::kStyleExponential, 17), v));
  texts.push_back("-inf");
  texts.push_back(" 1 234,5 ");
  for (auto _ : state) {
    for (const auto& t : texts) {
      bool ok;
      benchmark::DoNotOptimize(kyv::StrToValue(t, ok));
      benchmark::DoNotOptimize(ok);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

BENCHMARK(BM_FormatValueAutomatic)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_FormatValueAutomaticComma)->Arg(512);
BENCHMARK(BM_FormatValueFixed4)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_FormatValueExponential6)->RangeMultiplier(8)->Range(8, 4096);
BENCHMARK(BM_StrToValue)->RangeMultiplier(8)->Range(8, 4096);

}  // namespace
