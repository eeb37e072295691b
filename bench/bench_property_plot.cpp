// Default property plots built from the dialog's choices: the substance's
// property calls dominate, one object per plot.

#include <benchmark/benchmark.h>

#include "app/substance_types.h"
#include "core/property_tables.h"
#include "plots/property_plot_model.h"

namespace {

using namespace kyv;

void PlotOf(benchmark::State& state, const char* name, uint8_t plotType) {
  if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
  InstallSubstanceTypes();
  TPropPlotModel model;
  model.FormActivate();
  for (size_t i = 0; i < model.Items.size(); ++i)
    if (model.Items[i] == name) model.Selected = static_cast<int32_t>(i);
  model.ListBox1Click();
  if (model.PlotType != plotType) model.ChoosePlotType(plotType);
  for (auto _ : state) {
    std::unique_ptr<TMPR> plot;
    TPropPlotModel copy = model;
    if (copy.OKBtnClick(0, plot) != TPropPlotModel::TOkResult::Plotted) state.SkipWithError("no plot");
    benchmark::DoNotOptimize(plot);
  }
}

void BM_WaterTs(benchmark::State& s) { PlotOf(s, "Water", kPlotTS); }
void BM_R22Ph(benchmark::State& s) { PlotOf(s, "R22_mh", kPlotPH); }
void BM_NitrogenTs(benchmark::State& s) { PlotOf(s, "Nitrogen", kPlotTS); }
void BM_Psychrometric(benchmark::State& s) { PlotOf(s, "AirH2O", kPlotPsy); }

BENCHMARK(BM_WaterTs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_R22Ph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NitrogenTs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Psychrometric)->Unit(benchmark::kMillisecond);

}  // namespace
