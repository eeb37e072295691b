// Cost of laying out the Formatted Equations window for models of growing
// size: a first paint typesets every equation, a repaint of one screen band
// only those near it, so its cost should hardly grow with the model.

#include <benchmark/benchmark.h>

#include <string>

#include "compiler/compile_driver.h"
#include "compiler/equation_document.h"
#include "core/builtin_functions.h"
#include "core/errors.h"
#include "model/compile_state.h"
#include "model/program_units.h"
#include "results/format_list.h"

namespace {

// Every character 6 wide and 16 high: the layout's own cost, not a font's.
class FixedPitch : public kyv::TFormatMetrics {
 public:
  // The halving is an integer division, so sizes 12 and 13 both give 6 per character; the height,
  // size + 3, tells them apart as 15 and 16.
  int32_t TextWidth(const std::string& text, int32_t size, int32_t) override {
    return static_cast<int32_t>(text.size()) * (size / 2);
  }
  int32_t TextHeight(const std::string&, int32_t size, int32_t) override { return size + 3; }
};

// Equation i links x(i) to x(i+1) and the last one sets its variable to 1, so n equations hold
// exactly n variables. With 3, the text defines x1 from x2, x2 from x3, and x3 = 1.
std::string Model(int equations) {
  std::string text = "{Generated model}\r\n";
  for (int i = 1; i < equations; ++i) {
    const std::string x = "x" + std::to_string(i), y = "x" + std::to_string(i + 1);
    text += x + " = sin(" + y + ")^2 + " + y + "/(3 + " + x + ") - sqrt(" + y + "^2 + 1)";
    text += (i % 5 == 0) ? " \"a comment\"\r\n" : "\r\n";
  }
  text += "x" + std::to_string(equations) + " = 1\r\n";
  return text;
}

// Compiles the model once, in the constructor, so that the timed loops measure layout alone. The
// document is registered globally by address, so this object must stay alive while passes run, and
// the destructor withdraws the pointer before the member goes away.
struct TPrepared {
  kyv::TTextEquationDocument document;
  FixedPitch metrics;
  explicit TPrepared(int equations) {
    if (kyv::BuiltInFunctions.BuiltInFunctionTable.empty()) kyv::BuildFunctionTable();
    kyv::CreateMainProgramUnit();
    document.SetText(Model(equations));
    kyv::SetEquationDocument(&document);
    kyv::Compile.CheckMode = true;
    kyv::CompileEquations(false, false);
  }
  ~TPrepared() { kyv::SetEquationDocument(nullptr); }
  // Layout, canvas and result are new on every call, so a pass takes no cursor position or height
  // from the one before.
  kyv::TFormatPassResult Pass(bool all, int32_t band_top) {
    kyv::TFormatLayout layout;
    layout.Metrics = &metrics;
    kyv::SetupFormatLayout(layout, 0);
    layout.LineCursor = 5;
    kyv::TFormatCanvas canvas(layout);
    kyv::TFormatPassOptions options;
    options.FormatAll = all;
    options.BandTop = band_top;
    options.BandBottom = band_top + 800;
    options.Text = document.Text();
    kyv::TFormatPassResult result;
    kyv::DrawFormatEqns(layout, canvas, options, result);
    return result;
  }
};

void BM_FormatEveryEquation(benchmark::State& state) {
  const int equations = static_cast<int>(state.range(0));
  TPrepared model(equations);
  // The constructor has already compiled the model, so its error code can be tested here; after
  // SkipWithError the loop below runs no iterations.
  if (kyv::Err.CalcErrorCode != 0) state.SkipWithError("the generated model did not compile");
  for (auto _ : state) benchmark::DoNotOptimize(model.Pass(true, 0));
  state.SetItemsProcessed(state.iterations() * equations);
  state.SetComplexityN(equations);
}

void BM_RepaintOneBand(benchmark::State& state) {
  const int equations = static_cast<int>(state.range(0));
  TPrepared model(equations);
  if (kyv::Err.CalcErrorCode != 0) state.SkipWithError("the generated model did not compile");
  // One untimed full pass finds the total height, and the band then starts halfway down: a height
  // of 40000 repaints 20000 to 20800.
  const int32_t height = model.Pass(true, 0).Height;
  for (auto _ : state) benchmark::DoNotOptimize(model.Pass(false, height / 2));
  state.SetComplexityN(equations);
}

BENCHMARK(BM_FormatEveryEquation)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// Without an argument, Complexity picks the best-fitting curve instead of assuming linear growth
// as above.
BENCHMARK(BM_RepaintOneBand)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
