// Plots made from and refreshed from table columns: a new plot of two
// columns of a 32,767-row table (both scale suggestions and the curve), and
// re-reading ten linked curves of that many points when a plot is shown.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/program_units.h"
#include "model/variables.h"
#include "plots/hot_wire.h"
#include "plots/plot_lines.h"
#include "plots/plot_scale.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"

namespace {

using namespace kyv;

constexpr int32_t kRows = kMaxCurvePoints;
constexpr int32_t kColumns = 11;

std::vector<int16_t> MakeTable() {
  DisposeTableWindows();
  CreateMainProgramUnit();
  std::vector<int16_t> vars;
  for (int32_t i = 1; i <= kColumns; ++i)
    vars.push_back(static_cast<int16_t>(FindOrAddVariable("v" + std::to_string(i), 0)));
  NewTable(tkParametric, kRows, kColumns, "Table 1", vars);
  for (int32_t c = 1; c <= kColumns; ++c)
    for (int32_t r = 1; r <= kRows; ++r) SetmyCell(tkParametric, 0, -1, 0, c, r, r * 0.5L + c * r % 7);
  return vars;
}

TPlotCurve Template(const std::vector<int16_t>& vars, int32_t y) {
  TPlotCurve t;
  t.XColumn = vars[0];
  t.YColumn = vars[y];
  t.XName = "v1";
  t.YName = "v" + std::to_string(y + 1);
  t.FirstRow = 1;
  t.LastRow = kRows;
  t.AutoUpdate = 1;
  return t;
}

void BM_NewPlotFromColumns(benchmark::State& state) {
  const std::vector<int16_t> vars = MakeTable();
  const TTableEntry& table = *Tables.Display(tkParametric).Shown;
  for (auto _ : state) {
    TPlotCurve t = Template(vars, 1);
    ApplyScale(t, 1, ScaleMinMax(DataRange(tkParametric, {table.Columns[0].get()}, kRows), false));
    ApplyScale(t, 2, ScaleMinMax(DataRange(tkParametric, {table.Columns[1].get()}, kRows), false));
    TMPR plot;
    benchmark::DoNotOptimize(NewPlotLine(plot, t, {}));
  }
}
BENCHMARK(BM_NewPlotFromColumns)->Unit(benchmark::kMillisecond);

void BM_CheckHotWireTenCurves(benchmark::State& state) {
  const std::vector<int16_t> vars = MakeTable();
  TMPR plot;
  for (int32_t y = 1; y <= 10; ++y) {
    TPlotLineSetup setup;
    setup.OverlayMode = y > 1;
    NewPlotLine(plot, Template(vars, y), setup);
  }
  plot.Descriptor.AutoRescale = {0, 1, 1, 1};
  for (auto _ : state) benchmark::DoNotOptimize(CheckHotWire(plot));
}
BENCHMARK(BM_CheckHotWireTenCurves)->Unit(benchmark::kMillisecond);

}  // namespace
