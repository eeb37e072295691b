// Cost of the table cells as table runs write them, and of painting the
// table window, for Parametric tables of growing length. A run's writes
// must cost the same however many runs the table has, and a paint only
// what is in view.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "core/options.h"
#include "model/program_units.h"
#include "model/variables.h"
#include "tables/table_cells.h"
#include "tables/table_model.h"
#include "tables/ui/table_window.h"

namespace {

constexpr int32_t kColumns = 20;

void MakeTable(int32_t runs) {
  kyv::DisposeTableWindows();
  kyv::CreateMainProgramUnit();
  kyv::Options.TableSumRow = 1;
  std::vector<int16_t> vars;
  for (int32_t i = 1; i <= kColumns; ++i)
    vars.push_back(static_cast<int16_t>(kyv::FindOrAddVariable("v" + std::to_string(i), 0)));
  kyv::NewTable(kyv::tkParametric, runs, kColumns, "Table 1", vars);
}

// One table run's writes: the run cleared, then a result in every column.
void BM_SetmyCellPerRun(benchmark::State& state) {
  const auto runs = static_cast<int32_t>(state.range(0));
  MakeTable(runs);
  for (auto _ : state)
    for (int32_t run = 1; run <= runs; ++run) {
      kyv::ClearTableRun(0, run);
      for (int32_t c = 1; c <= kColumns; ++c)
        kyv::SetmyCell(kyv::tkParametric, 0, kyv::tkParametric, 0, c, run, run + c);
    }
  state.SetItemsProcessed(state.iterations() * runs * kColumns);
  state.SetComplexityN(runs);
}

BENCHMARK(BM_SetmyCellPerRun)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity();

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_tables";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// Painting the window scrolled to its middle: only the rows in view are drawn.
void BM_PaintTableWindow(benchmark::State& state) {
  App();
  kyv::InstallTableWindows(nullptr);
  const auto runs = static_cast<int32_t>(state.range(0));
  MakeTable(runs);
  for (int32_t run = 1; run <= runs; ++run)
    for (int32_t c = 1; c <= kColumns; ++c)
      kyv::SetmyCell(kyv::tkParametric, 0, -1, 0, c, run, run * 0.5 + c);
  kyv::TTableForm* form = kyv::TableWindow(kyv::tkParametric);
  form->resize(900, 700);
  form->show();
  form->SelectCell(1, runs / 2);
  QImage image(form->Grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    form->Grid->viewport()->render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetComplexityN(runs);
  kyv::DisposeTableWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BENCHMARK(BM_PaintTableWindow)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
