// Cost of the Tables menu's reshaping on a large Parametric table (100,000
// runs by 20 columns, Sum row shown): inserting and deleting 1,000 runs
// through the Insert/Delete Runs model, and Alter Values filling a column,
// which empties the computed cells of every run it writes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/options.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "tables/table_cells.h"
#include "tables/table_commands.h"
#include "tables/table_edit.h"
#include "tables/table_model.h"

namespace {

constexpr int32_t kColumns = 20;

void MakeParametric(int32_t runs) {
  kyv::DisposeTableWindows();
  kyv::CreateMainProgramUnit();
  kyv::Options.TableSumRow = 1;
  std::vector<int16_t> vars;
  for (int32_t c = 1; c <= kColumns; ++c)
    vars.push_back(static_cast<int16_t>(kyv::FindOrAddVariable("v" + std::to_string(c), 0)));
  kyv::NewTable(kyv::tkParametric, runs, kColumns, "Big", vars);
  for (int32_t c = 1; c <= kColumns; ++c) {
    kyv::TTableColumn& col = *kyv::DisplayedColumn(kyv::tkParametric, c);
    for (int32_t r = 0; r < runs; ++r) {
      col.Values[r] = r * 0.5 + c;
      col.Entered[r] = c == 1;
    }
  }
}

void BM_InsertThenDeleteRuns(benchmark::State& state) {
  MakeParametric(100000);
  kyv::TInsertRunsModel m;
  kyv::InsertRunsOpen(m, kyv::tkParametric);
  m.Mode = kyv::pmAfter;
  m.After = 50000;
  m.Count = 1000;
  for (auto _ : state) {
    m.Insert = true;
    kyv::InsertRunsOK(m);
    m.Insert = false;
    kyv::InsertRunsOK(m);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InsertThenDeleteRuns)->Unit(benchmark::kMillisecond);

void BM_FillTable(benchmark::State& state) {
  const auto runs = static_cast<int32_t>(state.range(0));
  MakeParametric(runs);
  for (auto _ : state)
    kyv::FillTable(1, 1, runs, true, 1.0L, 0.5L, kyv::fmIncrement);
  state.SetItemsProcessed(state.iterations() * runs);
  state.SetComplexityN(runs);
}
BENCHMARK(BM_FillTable)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
