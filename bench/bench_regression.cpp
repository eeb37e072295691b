// Multiple linear regression over a 10-column table: six independent
// columns at order 2 with cross terms (28 terms), as the rows grow.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tables/linear_regression.h"

namespace {

// Times repeated DoFit calls on one generated table; the data and the term list are built once,
// before the timed loop, so only ClearError and the fit are measured.
void BM_RegressionOrder2Cross(benchmark::State& state) {
  using namespace kyv;
  const int32_t rows = static_cast<int32_t>(state.range(0));
  std::vector<std::vector<Extended>> cols(10, std::vector<Extended>(rows));
  // Pseudo-random columns: trigonometric ones would make products of
  // columns linearly dependent.
  uint64_t seed = 12345;
  auto next = [&seed] {
    // The unsigned product wraps modulo 2^64, and the fixed seed gives the same table at every
    // run.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 53 bits and the divisor is 2^53, so the result lies in [0, 1).
    return static_cast<Extended>(seed >> 11) / 9007199254740992.0L;
  };
  for (int32_t r = 0; r < rows; ++r) {
    Extended y = 1;
    for (int c = 0; c < 9; ++c) {
      cols[c][r] = 10 * next() + c;
      // Columns 6 to 8 are filled but do not enter y.
      if (c < 6) y += (c + 1) * cols[c][r] + 0.1L * cols[c][r] * cols[c][r];
    }
    cols[9][r] = y + 0.001L * std::cos(0.9L * r);
  }
  // Both indices arrive counted from 1: row 1 reads element 0.
  const TRegressionCellReader read = [&cols](int32_t column, int32_t row) {
    return cols[column - 1][row - 1];
  };
  TRegression reg;
  reg.Dependent = 9;
  reg.IndependentCount = 6;
  for (int v = 0; v < 6; ++v) reg.Independent[v] = v;
  reg.Order = 2;
  reg.CrossTerms = true;
  BuildTerms(reg);
  reg.FirstRow = 1;
  reg.LastRow = rows;
  for (auto _ : state) {
    ClearError();
    if (!DoFit(reg, read, 0)) {
      state.SkipWithError(("fit failed: " + std::to_string(Err.CalcErrorCode)).c_str());
      break;
    }
    benchmark::DoNotOptimize(reg.Coefficients[0]);
  }
  // LastTerm counts from 0: 1 constant + 6 linear + 6 squares + 15 cross products = 28 terms.
  state.counters["terms"] = reg.LastTerm + 1;
  state.SetComplexityN(rows);
}
BENCHMARK(BM_RegressionOrder2Cross)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
