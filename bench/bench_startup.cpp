// The window program from its start to its first painted main window, as a
// user starting it meets it: a process of its own each time, offscreen, the
// loader, Qt's start-up, the program's windows and its first paint. The
// first_paint_probe library, preloaded, ends the process right after that
// paint. Counters as bench_kyv_solve's: cpu_ms (mean) and cpu_ms_min, the
// process's CPU time; max_rss_mb, its largest peak resident set.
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
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct TRun {
  int Status = -1;
  double WallMs = 0;
  double CpuMs = 0;
  double MaxRssMb = 0;
};

// The program to measure: the one built beside this benchmark, or the one
// KYV_PROGRAM names (an earlier build, for figures side by side).
const char* Program() {
  const char* other = std::getenv("KYV_PROGRAM");
  return other && *other ? other : KYV_PROGRAM_FILE;
}

TRun RunToFirstPaint(const std::string& model) {
  TRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LD_PRELOAD", KYV_FIRST_PAINT_PROBE, 1);
    const char* program = Program();
    if (model.empty()) execl(program, program, static_cast<char*>(nullptr));
    execl(program, program, model.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
      run.CpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
      run.MaxRssMb = static_cast<double>(usage.ru_maxrss) / 1024;
    }
  }
  run.WallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return run;
}

void Measure(benchmark::State& state, const std::string& model) {
  double cpu = 0;
  double fastest = 0;
  double rss = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const TRun run = RunToFirstPaint(model);
    if (run.Status != 0) {
      state.SkipWithError("the program did not reach its first paint");
      return;
    }
    state.SetIterationTime(run.WallMs / 1e3);
    cpu += run.CpuMs;
    fastest = runs == 0 ? run.CpuMs : std::min(fastest, run.CpuMs);
    rss = std::max(rss, run.MaxRssMb);
    ++runs;
  }
  if (runs == 0) return;
  state.counters["cpu_ms"] = cpu / static_cast<double>(runs);
  state.counters["cpu_ms_min"] = fastest;
  state.counters["max_rss_mb"] = rss;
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
