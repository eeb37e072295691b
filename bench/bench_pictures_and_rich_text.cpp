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

#include "diagram/rich_text.h"
#include "platform/qt/metafile_player.h"

namespace {

using namespace kyv;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_pictures_and_rich_text";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A placeable WMF of `records` solid-brush creations, none deleted, then the
// first brush (black) filling the picture.
std::string BrushWmf(int64_t records) {
  std::vector<uint16_t> words{0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 96, 0, 0};
  uint16_t sum = 0;
  for (uint16_t w : words) sum ^= w;
  words.push_back(sum);
  const auto total = static_cast<uint32_t>(9 + records * 7 + 4 + 7 + 3);
  for (uint16_t w : {uint16_t{1}, uint16_t{9}, uint16_t{0x0300}, static_cast<uint16_t>(total & 0xFFFF),
                     static_cast<uint16_t>(total >> 16), uint16_t{1}, uint16_t{7}, uint16_t{0},
                     uint16_t{0}})
    words.push_back(w);
  for (int64_t k = 0; k < records; ++k)
    for (uint16_t w : {uint16_t{7}, uint16_t{0}, uint16_t{0x02FC}, uint16_t{0},
                       static_cast<uint16_t>(k & 0xFFFF), uint16_t{0}, uint16_t{0}})
      words.push_back(w);
  for (uint16_t w : {uint16_t{4}, uint16_t{0}, uint16_t{0x012D}, uint16_t{0}, uint16_t{7}, uint16_t{0},
                     uint16_t{0x041B}, uint16_t{100}, uint16_t{200}, uint16_t{0}, uint16_t{0}})
    words.push_back(w);
  for (uint16_t w : {uint16_t{3}, uint16_t{0}, uint16_t{0}}) words.push_back(w);
  std::string s;
  for (uint16_t w : words) s += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  return s;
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

// 54 KB: "\tx1" 6000 times, then 6000 paragraphs.
std::string PiledTabs() {
  std::string rtf = "{\\rtf1\\ansi ";
  for (int k = 0; k < 6000; ++k) rtf += "\\tx1";
  rtf += " a";
  for (int k = 0; k < 6000; ++k) rtf += "\\par";
  return rtf + "}";
}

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
