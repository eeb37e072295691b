// Opening a model whose Diagram holds a large picture and a large formatted
// text, as a user meets it: the window program started with the model to its
// first painted window (the Diagram window shown in front, the picture and
// the text drawn), and kyv-solve opening and solving it. Each run is a
// process of its own; counters as bench_kyv_solve's (bench/process_run.h).
//
// The picture is a metafile of 43,000 brush creations that are never deleted
// (602 KB), the text 54 KB of piled tab stops: both used to take seconds to
// draw or read.
//
// With the player's free slots in a heap and the tab stops kept as a bounded
// set (RelWithDebInfo, pinned, load about 4, three repetitions): to first
// paint cpu_ms 139-226 (smallest run 130; a start with "x = 1" alone takes
// about 100), max resident set 41 MB; kyv-solve 12-20 ms (smallest 10.7),
// 8 MB. Before those two changes the picture alone took 8.2 s to open and
// show, and the text 10.7 s and 294 MB to open, show and solve.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/heavy_pictures.h"
#include "bench/process_run.h"
#include "compiler/equation_document.h"
#include "core/startup_state.h"
#include "diagram/diagram_model.h"
#include "files/model_file.h"
#include "model/program_units.h"

namespace {

using namespace kyv;
using namespace kyv::bench;

// The model file, written once per run of the benchmark program and removed
// when it ends.
struct TModelFile {
  std::string Path;
  ~TModelFile() { std::filesystem::remove(Path); }
};

const std::string& HeavyDiagramModel() {
  static const TModelFile model{[] {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("kyv_heavy_diagram_" + std::to_string(getpid()) + ".kyv"))
                                 .string();
    Startup.VersionText = kVersionText;
    CreateMainProgramUnit();
    static TTextEquationDocument doc("x = 2\r\ny = x + 1");
    SetEquationDocument(&doc);
    Diagram = TDiagramModel{};
    TDrawingObject picture;
    picture.Kind = okPicture;
    picture.Rect = {10, 10, 210, 110};
    picture.Picture = BrushWmf(43000);
    TDrawingObject text;
    text.Kind = okFormattedText;
    text.Rect = {10, 130, 300, 400};
    text.RichText = PiledTabs();
    Diagram.Objects = {picture, text};
    Diagram.DiagramEmpty = false;
    Diagram.Shown = true;
    std::ofstream(file, std::ios::binary) << EncodeModelFile(false);
    return file;
  }()};
  return model.Path;
}

void BM_OpenHeavyDiagramToFirstPaint(benchmark::State& state) {
  const std::string& model = HeavyDiagramModel();
  MeasureRuns(state,
              [&] {
                return RunProcess(KYV_PROGRAM_FILE, {model},
                                  {"QT_QPA_PLATFORM=offscreen",
                                   std::string("LD_PRELOAD=") + KYV_FIRST_PAINT_PROBE});
              },
              1000, "the program did not reach its first paint");
}
BENCHMARK(BM_OpenHeavyDiagramToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SolveHeavyDiagramModel(benchmark::State& state) {
  const std::string& model = HeavyDiagramModel();
  MeasureRuns(state, [&] { return RunProcess(KYV_SOLVE, {model}); }, 1000,
              "the model was not solved");
}
BENCHMARK(BM_SolveHeavyDiagramModel)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
