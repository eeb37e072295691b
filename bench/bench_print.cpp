// Print layout: lines through the engine onto a surface that draws nothing,
// so that what is measured is the page accounting (breaks, headers, ranges).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "printing/print_engine.h"

namespace kyv {
namespace {

class NullSurface : public TPrintSurface {
 public:
  int32_t Begin(const std::string&, int32_t) override { return 0; }
  int32_t PageWidthPixels() const override { return 5100; }
  int32_t PageHeightPixels() const override { return 6600; }
  double PhysicalWidthMM() const override { return 215.9; }
  double PhysicalHeightMM() const override { return 279.4; }
  bool Landscape() const override { return false; }
  void SelectFont(const TPrintFont&) override {}
  TPrintTextMetrics TextMetrics() const override { return {92, 0, 40}; }
  int32_t TextWidth(const std::string& text) const override {
    return static_cast<int32_t>(text.size()) * 40;
  }
  void DrawText(int32_t x, int32_t y, const std::string& text) override {
    benchmark::DoNotOptimize(x + y + text.size());
  }
  void NewPage() override {}
  void ErasePage() override {}
  void Abort() override {}
  void End() override {}
};

void BM_PrintEquationLines(benchmark::State& state) {
  CreatePrintSurface = [](bool) { return std::make_unique<NullSurface>(); };
  PrintDateTimeText = [] { return std::string("1/1/2026 12:00"); };
  PrintState.PrintAllPages = false;
  PrintState.PageRangeText = "2-5, 9";
  const std::string line = "h_2 = h_1 + W_dot / m_dot   {the energy balance of the pump}";
  for (auto _ : state) {
    BeginPrintJob("bench", 1);
    for (int64_t i = 0; i < state.range(0); ++i) {
      AdvancePrintLine(1);
      PrintState.Surface->DrawText(PrintState.LeftMargin, PrintState.PrintLine * PrintState.PrintLineHeight,
                                   line);
    }
    EndPrintJob();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintEquationLines)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace kyv
