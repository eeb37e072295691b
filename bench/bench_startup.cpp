// The window program from its start to its first painted main window, as a
// user starting it meets it: a process of its own each time, offscreen, the
// loader, Qt's start-up, the program's windows and its first paint. The
// first_paint_probe library, preloaded, ends the process right after that
// paint. Counters as bench_kyv_solve's (bench/process_run.h).
//
// Before and after the program icon drawn once, the default printer asked
// for at the first print job and the Diagram's tool pictures drawn when
// first shown: 212.0 -> 167.4 million instructions (callgrind); pinned to
// one core, load about 1, cpu_ms 110.7-126.3 -> 96.1-111.9 (smallest run
// 104.8 -> 90.7); under Xvfb with a window manager about 150 -> 140 ms.
// What remains is mostly Qt's own: loading and relocating its libraries
// (about 18 %), fontconfig and the font database (about 25 %), which the
// first paint needs anyway.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_run.h"

namespace {

using namespace kyv::bench;

// The program to measure: the one built beside this benchmark, or the one
// KYV_PROGRAM names (an earlier build, for figures side by side).
const char* Program() {
  const char* other = std::getenv("KYV_PROGRAM");
  return other && *other ? other : KYV_PROGRAM_FILE;
}

TRun RunToFirstPaint(const std::string& model) {
  std::vector<std::string> arguments;
  if (!model.empty()) arguments.push_back(model);
  return RunProcess(Program(), arguments,
                    {"QT_QPA_PLATFORM=offscreen", std::string("LD_PRELOAD=") + KYV_FIRST_PAINT_PROBE});
}

void Measure(benchmark::State& state, const std::string& model) {
  MeasureRuns(state, [&] { return RunToFirstPaint(model); }, 0,
              "the program did not reach its first paint");
}

// Started with no model: the program's own greeting model, if it has one.
void BM_StartToFirstPaint(benchmark::State& state) { Measure(state, ""); }
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Started with a one-line model named on the command line.
void BM_StartWithModelToFirstPaint(benchmark::State& state) {
  const std::string model =
      (std::filesystem::temp_directory_path() / ("kyv_startup_" + std::to_string(getpid()) + ".txt"))
          .string();
  std::ofstream(model) << "x = 1\r\n";
  Measure(state, model);
  std::filesystem::remove(model);
}
BENCHMARK(BM_StartWithModelToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
