// The curve fit of a typed equation with three coefficients over 1,000
// points, to convergence, and the polynomial fit as the points grow.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/engine_hooks.h"
#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/program_units.h"
#include "plots/curve_fit.h"
#include "plots/curve_fit_user_equation.h"
#include "solver/solver_services.h"

namespace {

using namespace kyv;

// Fits a model given as a C++ lambda, so the time holds no cost of evaluating a compiled equation.
// The data follow 3*exp(-0.7*x) + 0.5 for x from 0 to just below 5.
void BM_UserEquationFit(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<Extended> x(n), y(n);
  for (int32_t i = 0; i < n; ++i) {
    x[i] = 5.0L * i / n;
    // The small sine term is a repeatable disturbance, which keeps the curve from passing exactly
    // through all points.
    y[i] = 3 * std::exp(-0.7L * x[i]) + 0.5L + 0.001L * std::sin(37.0L * i);
  }
  TUserFitModel model;
  // Limits this wide leave the coefficients practically unbounded.
  model.Lower.fill(-1E3999L);
  model.Upper.fill(1E3999L);
  model.Guess = {1, -0.1L, 0};
  model.Evaluate = [](const Extended* a, Extended v) { return a[0] * std::exp(a[1] * v) + a[2]; };
  for (auto _ : state) {
    // A new record for each pass keeps one fit's results out of the next.
    TCurveFit fit;
    fit.FitType = kCurveFitUserEquation;
    fit.X = x.data();
    fit.Y = y.data();
    fit.N = n;
    fit.Model = &model;
    fit.M = 3;
    doCurveFit(fit);
    if (Err.CalcErrorCode != 0) {
      state.SkipWithError("fit failed");
      break;
    }
    benchmark::DoNotOptimize(fit.Coefficients[0]);
  }
  // Read after the loop, so it reports the iterations of the last fit only.
  state.counters["iterations"] = CurveFitSettings.Iterations;
}
BENCHMARK(BM_UserEquationFit)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same fit with the equation typed, compiled and run by the evaluator.
void BM_CompiledUserEquationFit(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<Extended> x(n), y(n);
  for (int32_t i = 0; i < n; ++i) {
    x[i] = 5.0L * i / n;
    y[i] = 3 * std::exp(-0.7L * x[i]) + 0.5L + 0.001L * std::sin(37.0L * i);
  }
  // The table is shared by the process and may have been built already.
  if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
  InstallEngineHooks();
  TTextEquationDocument document;
  // The document is a local object, so its registration is withdrawn on both ways out of this
  // function.
  SetEquationDocument(&document);
  CreateMainProgramUnit();
  TUserEquation ue;
  if (!CheckUserEqn("y = a0*exp(a1*x) + a2", "x", "y", ue)) {
    state.SkipWithError("the equation did not compile");
    SetEquationDocument(nullptr);
    return;
  }
  // The same start as in the direct version, so that the two timings compare evaluation and not a
  // different path to convergence.
  ue.Model.Guess = {1, -0.1L, 0};
  for (auto _ : state) {
    TCurveFit fit;
    fit.FitType = kCurveFitUserEquation;
    fit.X = x.data();
    fit.Y = y.data();
    fit.N = n;
    fit.Model = &ue.Model;
    fit.M = ue.M;
    doCurveFit(fit);
    if (Err.CalcErrorCode != 0) {
      state.SkipWithError("fit failed");
      break;
    }
    benchmark::DoNotOptimize(fit.Coefficients[0]);
  }
  state.counters["iterations"] = CurveFitSettings.Iterations;
  SetEquationDocument(nullptr);
}
BENCHMARK(BM_CompiledUserEquationFit)->Arg(1000)->Unit(benchmark::kMillisecond);

// Fits a fourth-order polynomial to the cosine for x from 1 to just below 4.
void BM_PolynomialFit(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<Extended> x(n), y(n);
  for (int32_t i = 0; i < n; ++i) {
    x[i] = 1 + 3.0L * i / n;
    y[i] = std::cos(x[i]);
  }
  for (auto _ : state) {
    TCurveFit fit;
    fit.FitType = kCurveFitPolynomial;
    fit.Order = 4;
    fit.X = x.data();
    fit.Y = y.data();
    fit.N = n;
    doCurveFit(fit);
    benchmark::DoNotOptimize(fit.Coefficients[0]);
  }
  state.SetComplexityN(n);
}
// Without an argument, Complexity picks the growth law that fits the measured times best.
BENCHMARK(BM_PolynomialFit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
