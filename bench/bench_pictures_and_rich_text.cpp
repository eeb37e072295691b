// Drawing a metafile that creates many objects and never deletes them, and
// reading and writing a formatted text that piles up tab stops: both used to
// grow with the square of their size. Before and after the free slots kept
// in a heap and the tab stops kept as a bounded set (CPU ms; before at load
// about 20, after pinned at load about 1): the WMF of 65,536 records 2,073 ->
// 44.1, of 200,000 10,522 -> 44.6 (a full table refuses the rest at once);
// the 54 KB of piled tab stops read 1,331 -> 0.52 and written 7,810 -> 0.25,
// its output 144 MB -> 84 KB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "bench/heavy_pictures.h"
#include "diagram/rich_text.h"
#include "platform/qt/metafile_player.h"

namespace {

using namespace kyv;
using kyv::bench::BrushWmf;
using kyv::bench::PiledTabs;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_pictures_and_rich_text";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

void BM_DrawWmfOfUndeletedObjects(benchmark::State& state) {
  App();
  const std::string bytes = BrushWmf(state.range(0));
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawMetafile(painter, bytes, QRectF(0, 0, 200, 100));
  }
  if (image.pixel(100, 50) != qRgb(0, 0, 0)) state.SkipWithError("the picture did not play through");
  for (auto _ : state) {
    QPainter painter(&image);
    DrawMetafile(painter, bytes, QRectF(0, 0, 200, 100));
  }
}
BENCHMARK(BM_DrawWmfOfUndeletedObjects)->Arg(65536)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ReadPiledTabs(benchmark::State& state) {
  const std::string rtf = PiledTabs();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRichText(rtf));
}
BENCHMARK(BM_ReadPiledTabs)->Unit(benchmark::kMillisecond);

void BM_WritePiledTabs(benchmark::State& state) {
  const TRichDocument doc = ReadRichText(PiledTabs());
  std::size_t bytes = 0;
  for (auto _ : state) bytes = WriteRichText(doc).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WritePiledTabs)->Unit(benchmark::kMillisecond);

}  // namespace
